/*
 * Keeps one batch file and one record buffer in a static that the functions reach through state(),
 * except pack and unpack, which work only on their arguments. After payadepb_open, callers use the
 * shared record through payadepb_current() and move it to or from a slot with payadepb_record or
 * payadepb_append. The count and next number are changed in memory; they reach the file through
 * payadepb_writeHeader, which payadepb_close calls and payadepb_abandon skips.
 */
#include "payadepb.h"

#include "datapath.h"
#include "flatrecordfile.h"
#include "msgseam.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

static_assert(std::endian::native == std::endian::little, "the file's numbers are little-endian");

namespace {

// The offsets come to 0, 6, 13, 20, 24 and 32, so the image ends at 36 without gaps. The struct in
// memory is usually padded to 40 bytes because of its double, so the fields are copied one by one.
constexpr int kEmployeeAt = 0;
constexpr int kPayDateAt = kEmployeeAt + static_cast<int>(sizeof DepositBatchRecord::employee);
constexpr int kSubmissionDateAt = kPayDateAt + static_cast<int>(sizeof DepositBatchRecord::payDate);
constexpr int kDepositNumberAt =
    kSubmissionDateAt + static_cast<int>(sizeof DepositBatchRecord::submissionDate);
constexpr int kAmountAt = kDepositNumberAt + 4;
constexpr int kSubmissionNumberAt = kAmountAt + 8;
static_assert(kDepositNumberAt == 20 && kSubmissionNumberAt + 4 == kDepositBatchRecordSize);

// Owned here: the one batch file a program holds and its shared record.
struct BatchFile {
    CFlatRecordFile file;
    long count = 0;
    long next = 1;
    DepositBatchRecord record{};
};

BatchFile& state() {
    static BatchFile s;
    return s;
}

} // namespace

void payadepb_pack(const DepositBatchRecord& r, unsigned char* image) {
    std::memset(image, 0, kDepositBatchRecordSize);
    std::memcpy(image + kEmployeeAt, r.employee, sizeof r.employee);
    std::memcpy(image + kPayDateAt, r.payDate, sizeof r.payDate);
    std::memcpy(image + kSubmissionDateAt, r.submissionDate, sizeof r.submissionDate);
    int32_t deposit = r.depositNumber;
    int32_t submission = r.submissionNumber;
    std::memcpy(image + kDepositNumberAt, &deposit, 4);
    std::memcpy(image + kAmountAt, &r.amount, 8);
    std::memcpy(image + kSubmissionNumberAt, &submission, 4);
}

void payadepb_unpack(const unsigned char* image, DepositBatchRecord& r) {
    std::memcpy(r.employee, image + kEmployeeAt, sizeof r.employee);
    std::memcpy(r.payDate, image + kPayDateAt, sizeof r.payDate);
    std::memcpy(r.submissionDate, image + kSubmissionDateAt, sizeof r.submissionDate);
    // The last byte of each text is forced to a terminator, whatever the slot held: at most five
    // characters of employee and six of each date remain.
    r.employee[sizeof r.employee - 1] = '\0';
    r.payDate[sizeof r.payDate - 1] = '\0';
    r.submissionDate[sizeof r.submissionDate - 1] = '\0';
    int32_t deposit = 0, submission = 0;
    std::memcpy(&deposit, image + kDepositNumberAt, 4);
    std::memcpy(&r.amount, image + kAmountAt, 8);
    std::memcpy(&submission, image + kSubmissionNumberAt, 4);
    r.depositNumber = deposit;
    r.submissionNumber = submission;
}

bool payadepb_open(bool retry) {
    BatchFile& s = state();
    // This close writes no header, so a count or next number not yet written is dropped.
    s.file.close();
    s.count = 0;
    s.next = 1;
    std::string name = db_makeFileName("payadepb.");
    CFlatRecordFile::OpenResult r = s.file.open(name, kDepositBatchRecordSize, "0\n1\n");
    if (r == CFlatRecordFile::CannotCreate) {
        msg_box("Could not write to payadepb.xx, Contact QOR");
        return false;
    }
    // With retry the loop ends only when lock() succeeds; without it the first refusal closes the
    // file again.
    while (r == CFlatRecordFile::Locked) {
        if (!retry) {
            s.file.close();
            msg_box("Another user is in Pay Employees or Auto Deposits");
            return false;
        }
        msg_box("Another Window in Auto Deposits, Please close and click OK to retry");
        r = s.file.lock() ? CFlatRecordFile::Opened : CFlatRecordFile::Locked;
    }
    std::vector<long> header = s.file.readHeader(2);
    s.count = header[0];
    s.next = header[1];
    return true;
}

bool payadepb_record(int n, bool write) {
    BatchFile& s = state();
    unsigned char image[kDepositBatchRecordSize];
    if (write) {
        payadepb_pack(s.record, image);
        return s.file.writeSlot(n, image);
    }
    if (!s.file.readSlot(n, image))
        return false;
    payadepb_unpack(image, s.record);
    return true;
}

bool payadepb_append() {
    BatchFile& s = state();
    // With a count of 4 the record goes to slot 5, and the count becomes 5 only after that write
    // succeeded. The header is left to the caller.
    if (!payadepb_record(static_cast<int>(s.count + 1), true))
        return false;
    ++s.count;
    return true;
}

bool payadepb_writeHeader() {
    BatchFile& s = state();
    if (!s.file.isOpen())
        return false;
    // Two 64-bit numbers take at most 20 characters each, so with two newlines and the terminator
    // 43 bytes are needed.
    char header[48];
    std::snprintf(header, sizeof header, "%ld\n%ld\n", s.count, s.next);
    return s.file.writeHeader(header);
}

void payadepb_abandon() {
    state().file.close();
}

void payadepb_setCount(long count) {
    // Only memory changes: put back to 5 after slots 6 and 7 were appended, the next append uses
    // slot 6 again.
    state().count = count;
}

void payadepb_close() {
    BatchFile& s = state();
    if (!s.file.isOpen())
        return;
    payadepb_writeHeader();
    s.file.close();
}

DepositBatchRecord& payadepb_current() {
    return state().record;
}
long payadepb_count() {
    return state().count;
}
long& payadepb_nextNumber() {
    return state().next;
}
