/*
 * Keeps the pay-transaction file open together with a table of its records in memory, where the
 * index is the slot number. The usual order is paytp_open, which reads only the count, then
 * paytp_readAll, then changes in the table written back one by one, and at last paytp_close, which
 * compacts. The functions share one state object, so a program works on one such file at a time.
 * Additions and compaction run inside an isam group, and memory takes the new count only after the
 * commit.
 */
#include "paytp.h"

#include "datapath.h"
#include "flatrecordfile.h"
#include "isam.h"
#include "msgseam.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

static_assert(std::endian::native == std::endian::little, "the file's numbers are little-endian");

namespace {

// The record's file image: each part follows the one before, with the gaps the file keeps.
constexpr int kEmployeeAt = 0;
constexpr int kDateAt = kEmployeeAt + static_cast<int>(sizeof PayTransaction::employee);
constexpr int kPayCodeAt = kDateAt + static_cast<int>(sizeof PayTransaction::periodDate);
// With 50 lines the codes take 4 * 50 = 200 bytes, and 8 unused bytes follow: 20 + 200 + 8 = 228.
// The rates start likewise at 228 + 400 + 8 = 636, and the jobs at 636 + 400 + 4 = 1040.
constexpr int kHoursAt = kPayCodeAt + 4 * kPayTransactionLines + 8;
constexpr int kRateAt = kHoursAt + 8 * kPayTransactionLines + 8;
constexpr int kJobAt = kRateAt + 8 * kPayTransactionLines + 4;
constexpr int kEiMarkerAt = kJobAt + 4 * kPayTransactionLines;
constexpr int kCppMarkerAt = kEiMarkerAt + 8;
constexpr int kLineCountAt = kCppMarkerAt + 8;
// Pins the offsets to the stored format, so a change to PayTransaction that would move a part
// stops the build instead of misreading existing files.
static_assert(kDateAt == 6 && kPayCodeAt == 20 && kHoursAt == 228 && kRateAt == 636 && kJobAt == 1040);
static_assert(kLineCountAt + 4 == kPayTransactionRecordSize);

// Owned here: the one pay-transaction file a program holds.
struct PayTransactionFile {
    CFlatRecordFile file;
    int count = 0;
    // True only once each slot up to count has been read. Adding and compacting depend on it,
    // because they take slot numbers from the table's size.
    bool readWhole = false;
    std::vector<PayTransaction> table;
};

PayTransactionFile& state() {
    static PayTransactionFile s;
    return s;
}

// The header is the count as decimal text with a newline, the form a new file gets as "0\n".
bool writeCount(PayTransactionFile& s, int count) {
    return s.file.writeHeader(std::to_string(count) + "\n");
}

} // namespace

void paytp_pack(const PayTransaction& r, unsigned char* image) {
    // Zeros the gaps between the parts, which would otherwise carry stray bytes from the caller's
    // buffer into the file.
    std::memset(image, 0, kPayTransactionRecordSize);
    std::memcpy(image + kEmployeeAt, r.employee, sizeof r.employee);
    std::memcpy(image + kDateAt, r.periodDate, sizeof r.periodDate);
    std::memcpy(image + kPayCodeAt, r.payCode, sizeof r.payCode);
    std::memcpy(image + kHoursAt, r.hours, sizeof r.hours);
    std::memcpy(image + kRateAt, r.rate, sizeof r.rate);
    std::memcpy(image + kJobAt, r.job, sizeof r.job);
    std::memcpy(image + kEiMarkerAt, &r.eiMarker, sizeof r.eiMarker);
    std::memcpy(image + kCppMarkerAt, &r.cppMarker, sizeof r.cppMarker);
    std::memcpy(image + kLineCountAt, &r.lineCount, sizeof r.lineCount);
}

void paytp_unpack(const unsigned char* image, PayTransaction& r) {
    std::memcpy(r.employee, image + kEmployeeAt, sizeof r.employee);
    std::memcpy(r.periodDate, image + kDateAt, sizeof r.periodDate);
    // The image may lack terminators, so the last byte of both texts is forced to null before they
    // are used as strings.
    r.employee[sizeof r.employee - 1] = '\0';
    r.periodDate[sizeof r.periodDate - 1] = '\0';
    std::memcpy(r.payCode, image + kPayCodeAt, sizeof r.payCode);
    std::memcpy(r.hours, image + kHoursAt, sizeof r.hours);
    std::memcpy(r.rate, image + kRateAt, sizeof r.rate);
    std::memcpy(r.job, image + kJobAt, sizeof r.job);
    std::memcpy(&r.eiMarker, image + kEiMarkerAt, sizeof r.eiMarker);
    std::memcpy(&r.cppMarker, image + kCppMarkerAt, sizeof r.cppMarker);
    std::memcpy(&r.lineCount, image + kLineCountAt, sizeof r.lineCount);
}

bool paytp_isDeleted(const PayTransaction& record) {
    return std::strncmp(record.employee, kDeletedMark, 5) == 0;
}

// Changes only the copy in memory, and overwrites the first five characters of the employee
// number. The mark reaches the file through paytp_writeRecord; a compaction drops the record
// without that.
void paytp_markDeleted(PayTransaction& record) {
    std::memcpy(record.employee, kDeletedMark, 5);
}

int paytp_open() {
    PayTransactionFile& s = state();
    // A file still open from an earlier call is closed first, without compaction, and the table
    // shrinks to its unused element 0.
    s.file.close();
    s.table.assign(1, PayTransaction{});
    s.count = 0;
    s.readWhole = false;
    std::string name = db_makeFileName("paytp.");
    CFlatRecordFile::OpenResult r = s.file.open(name, kPayTransactionRecordSize, "0\n");
    if (r == CFlatRecordFile::CannotCreate) {
        msg_box("Could not write to paytp.xx, Contact QOR");
        return 0;
    }
    if (r == CFlatRecordFile::Locked) {
        s.file.close();
        msg_box("Another user is in Pay Employees or Timesheets");
        return 0;
    }
    s.count = static_cast<int>(s.file.readHeader(1)[0]);
    if (s.count < 0)
        s.count = 0;
    return 1;
}

// Stops at the first slot that cannot be read: with a count of 5 and slot 4 unreadable it returns
// 3 and leaves readWhole false. Records already in the table are discarded, along with changes not
// yet written.
int paytp_readAll() {
    PayTransactionFile& s = state();
    s.table.assign(1, PayTransaction{});
    s.readWhole = false;
    if (!s.file.isOpen())
        return 0;
    unsigned char image[kPayTransactionRecordSize];
    for (int n = 1; n <= s.count; ++n) {
        if (!s.file.readSlot(n, image))
            return static_cast<int>(s.table.size()) - 1;
        PayTransaction record{};
        paytp_unpack(image, record);
        s.table.push_back(record);
    }
    s.readWhole = true;
    return s.count;
}

int paytp_reread() {
    PayTransactionFile& s = state();
    if (!s.file.isOpen())
        return 0;
    s.count = std::max(0, static_cast<int>(s.file.readHeader(1)[0]));
    return paytp_readAll();
}

// Accepts only slots present in the table and leaves the count in the header alone.
bool paytp_writeRecord(int n) {
    PayTransactionFile& s = state();
    if (n < 1 || n >= static_cast<int>(s.table.size()))
        return false;
    unsigned char image[kPayTransactionRecordSize];
    paytp_pack(s.table[static_cast<size_t>(n)], image);
    return s.file.writeSlot(n, image);
}

int paytp_addRecord(const PayTransaction& record) {
    PayTransactionFile& s = state();
    if (!s.file.isOpen())
        return 0;
    // The new slot number comes from the table's size, so a table read only in part would place
    // the record over an existing one.
    if (!s.readWhole && paytp_readAll() != s.count)
        return 0;
    s.table.push_back(record);
    int n = static_cast<int>(s.table.size()) - 1;
    // The record and the count that takes it in reach the file together.
    isam_beginGroup();
    // Record, count and commit run in that order and the first failure skips the rest. A failed
    // commit may already have ended the group, hence the depth check before the abort.
    if (!paytp_writeRecord(n) || !writeCount(s, n) || isam_commitGroup() != 0) {
        if (isam_groupDepth() > 0)
            isam_abortGroup();
        // Takes the record out of memory again, so table and file still agree after a failure.
        s.table.pop_back();
        return 0;
    }
    s.count = n;
    return n;
}

// Moves the kept records down over the deleted ones: with 5 records and number 2 deleted, 3, 4 and
// 5 go to slots 2, 3 and 4 and the count becomes 4. Slot 5 keeps its old bytes beyond the count.
void paytp_compact() {
    PayTransactionFile& s = state();
    if (!s.file.isOpen())
        return;
    // Records never read into memory would be lost by the rewrite.
    if (!s.readWhole) {
        // paytp_readAll replaces the table, so the entries in memory are set aside and laid over
        // the fresh ones, keeping changes and deletion marks.
        std::vector<PayTransaction> changed = s.table;
        if (paytp_readAll() != s.count)
            return;
        for (size_t n = 1; n < changed.size() && n < s.table.size(); ++n)
            s.table[n] = changed[n];
    }
    std::vector<PayTransaction> kept(1);
    for (size_t n = 1; n < s.table.size(); ++n) {
        if (!paytp_isDeleted(s.table[n]))
            kept.push_back(s.table[n]);
    }
    // Nothing was deleted, so the file is not touched.
    if (kept.size() == s.table.size())
        return;
    // One group: a program ended part way leaves the file as it was, never a record moved down
    // under the old count, where it would stand twice.
    unsigned char image[kPayTransactionRecordSize];
    isam_beginGroup();
    bool written = true;
    for (size_t n = 1; n < kept.size() && written; ++n) {
        paytp_pack(kept[n], image);
        written = s.file.writeSlot(static_cast<int>(n), image);
    }
    int count = static_cast<int>(kept.size()) - 1;
    if (!written || !writeCount(s, count) || isam_commitGroup() != 0) {
        if (isam_groupDepth() > 0)
            isam_abortGroup();
        return;
    }
    // Memory follows only after the commit. Slot numbers taken before a compaction may now mean
    // other records.
    s.table = kept;
    s.count = count;
}

// Compaction needs the open file, so it comes first. If it fails, the file is closed all the same
// and the deleted records stay in it.
void paytp_close() {
    paytp_compact();
    state().file.close();
}

// Hands out the live table itself. Adding, reading again or compacting can move its elements, so
// references to them must not be kept across those calls.
std::vector<PayTransaction>& paytp_table() {
    return state().table;
}

int paytp_count() {
    return state().count;
}
