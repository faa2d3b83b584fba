/*
 * Runs one payroll month or year close as a fixed sequence: take the pay-run files, test the
 * employee locks, change the master and job records, rewrite the side files, then age the live
 * flags. The lock tests come first so that a refusal leaves the employee records as they were. The
 * paymast, payytd and payjobm helpers work through shared record slots: a record is read into the
 * slot, altered by field and saved from it, so another read in between replaces its contents.
 * After a failed rewrite the remaining file steps are skipped and the result is 0.
 */
#include "payengine.h"

#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "datapath.h"
#include "fieldlayout.h"
#include "filetext.h"
#include "flatrecordfile.h"
#include "glengine.h"
#include "gllive.h"
#include "groupfile.h"
#include "isam.h"
#include "msgseam.h"
#include "payadepb.h"
#include "payjobm.h"
#include "paymast.h"
#include "payrolllivefile.h"
#include "payrunlines.h"
#include "payytd.h"
#include "sessionenvironment.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int kChequeStatusAt = 31;
constexpr int kBatchNumberAt = 13;

int fieldNamed(const FieldTable& table, const char* name) {
    for (int f = 1; f <= table.fieldCount; ++f)
        if (std::strcmp(table.fields[f].name, name) == 0)
            return f;
    return 0;
}

void status(const char* text, int hold = 0) {
    closeout_postStatus(1, text, 4, hold);
}

std::string payFile(const char* stem) {
    return g_closeout.folder[MODULE_PAY] + "/" + stem + "." + g_closeout.client[MODULE_PAY];
}

bool present(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Drops trailing spaces and leading zeros: "000120 " becomes "120", and a null or all-zero number
// becomes empty text.
std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    size_t first = s.find_first_not_of('0');
    return first == std::string::npos ? std::string() : s.substr(first);
}

// The pay-run files a close holds while it runs, each locked without waiting.
struct PayRunLocks {
    std::array<CFlatRecordFile, 4> files;
    // Opens the files in table order and stops at the first refusal, closing those already taken,
    // so the close holds all four or none.
    bool take() {
        struct Want {
            const char* stem;
            int size;
            const char* empty;
            const char* busy; // null: "<path> is in use by another program"
            bool mustExist;
        };
        const Want wants[] = {
            {"paytp", 1260, "0\n", "Another user is in Pay Employees or Timesheets", false},
            {"paychl", kChequeListRecordSize, "0\n", "Another user is processing payments", true},
            {"payadepb", kDepositBatchRecordSize, "0\n1\n", "Another user is in Pay Employees or Auto Deposits", false},
            {"payglfl", 44, "0\n", nullptr, false},
        };
        for (size_t i = 0; i < files.size(); ++i) {
            const Want& w = wants[i];
            const std::string path = payFile(w.stem);
            if (w.mustExist && !present(path)) {
                msg_box("Could not open " + path);
                release();
                return false;
            }
            CFlatRecordFile::OpenResult r = files[i].open(path, w.size, w.empty);
            if (r != CFlatRecordFile::Opened) {
                msg_box(r == CFlatRecordFile::Locked ? (w.busy ? std::string(w.busy) : path + " is in use by another program")
                                                     : "Could not open " + path);
                release();
                return false;
            }
        }
        return true;
    }
    void release() {
        for (CFlatRecordFile& f : files)
            f.close();
    }
};

void openPaySet() {
    MKN_SETUP(g_closeout.folder[MODULE_PAY].c_str(), g_closeout.client[MODULE_PAY].c_str());
    paymast_openOrCreate();
    payytd_openOrCreate();
    payjobm_openOrCreate();
}

void closePaySet() {
    paymast_close();
    CLSFIL(PAYYTD_KEY, 3);
    CLSFIL(PAYYTD_FILE, 3);
    payjobm_close();
}

// The employee at the address into the procedural slots.
void readEmployee(long address) {
    paymast_record().address = address;
    paymast_record().unpack(1);
}

// Names the employee now in the paymast slot, so readEmployee must have run first. The format
// needs two %s, number before name.
std::string lockedText(const char* format) {
    char text[256];
    std::snprintf(text, sizeof text, format, trimmed(paymast_field(EMP_NUMBER)).c_str(), paymast_field(EMP_NAME));
    return text;
}

// The lock scan before anything changes: 1 all free.
int scanLocks() {
    long n = 0;
    char key[64];
    for (long a = FRSKEY(PAYMAST_ACCOUNT_KEY, key); a != 0; a = NXTKEY(PAYMAST_ACCOUNT_KEY, key)) {
        char text[64];
        std::snprintf(text, sizeof text, "Scanning Employees...%ld", n++);
        status(text);
        closeout_postProgress(1, -1, 0);
        if (LOKREC(PAYMAST_FILE, ISAM_LOCK_NOWAIT, a) != 0) {
            readEmployee(a);
            msg_box(lockedText("Employee %s (%s) is locked by another user, cannot proceed"), "Employee Locked");
            status("");
            return 0;
        }
        // Freed straight after the test, so a pass shows only that the record was free at that
        // moment; closeout_runPAY locks it again before updating.
        LOKREC(PAYMAST_FILE, ISAM_LOCK_FREE, a);
    }
    status("");
    return 1;
}

bool replace(const std::string& path, const std::string& bytes) {
    if (groupfile_replace(path, bytes))
        return true;
    msg_box("Could not write " + path);
    return false;
}

// The first header lines of a flat file (missing lines empty).
std::vector<std::string> headerLines(const std::string& path, int count) {
    // Keeps count entries even when the file is missing or short, so callers may index up to count
    // - 1 without a test.
    std::vector<std::string> lines(static_cast<size_t>(count));
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return lines;
    for (std::string& line : lines)
        if (file_readLine(line, f) != 0)
            break;
    std::fclose(f);
    return lines;
}

} // namespace

// Opens and closes the payroll set itself, so calling it while closeout_runPAY is at work would
// close the set under it.
int closeout_checkEmployeeLocks() {
    openPaySet();
    status("Scanning Employees...");
    int result = scanLocks();
    closePaySet();
    return result;
}

// Filters the list in memory and replaces the file in one step. With a count of 3 and states '0',
// '1' and '3', records 1 and 3 stay in order and the header becomes 2.
bool paychl_keepOutstanding(bool reset) {
    const std::string path = payFile("paychl");
    if (reset)
        return replace(path, "0\n");
    std::string bytes;
    if (!file_readAll(path.c_str(), bytes)) {
        msg_box("Could not open " + path);
        return false;
    }
    const long count = std::atol(bytes.c_str());
    std::string kept;
    long n = 0;
    for (long i = 1; i <= count; ++i) {
        // The header fills the space of one record, so record i starts at i times the record size.
        // A count larger than the file holds ends at the last whole record.
        const size_t at = static_cast<size_t>(i) * kChequeListRecordSize;
        if (at + kChequeListRecordSize > bytes.size())
            break;
        const char state = bytes[at + kChequeStatusAt];
        // Nothing in this system clears a deferred cheque: it stays with the outstanding ones.
        if (state == '0' || state == '3') {
            kept.append(bytes, at, kChequeListRecordSize);
            ++n;
        }
    }
    std::string header = std::to_string(n) + "\n";
    // Padded with zero bytes to a full record, so the first kept cheque lands where record 1 is
    // looked for.
    header.resize(kChequeListRecordSize, '\0');
    return replace(path, header + kept);
}

// A missing batch, or one with a count of 0, is left as it is and counts as success.
bool payadepb_packBatch() {
    const std::string path = payFile("payadepb");
    std::string bytes;
    if (!file_readAll(path.c_str(), bytes))
        return true;
    std::vector<std::string> header = headerLines(path, 2);
    const long count = std::atol(header[0].c_str());
    if (count == 0)
        return true;
    std::string kept;
    long n = 0;
    for (long i = 1; i <= count; ++i) {
        const size_t at = static_cast<size_t>(i) * kDepositBatchRecordSize;
        if (at + kDepositBatchRecordSize > bytes.size())
            break;
        const std::string record = bytes.substr(at, kDepositBatchRecordSize);
        if (record.compare(0, 5, "]]DEL") == 0)
            continue;
        // The number is the 7 characters from offset 13: "0000012" drops the record, while blanks
        // read as 0 and keep it.
        if (std::atol(std::string(record, kBatchNumberAt, 7).c_str()) > 0)
            continue;
        kept += record;
        ++n;
    }
    std::string text = std::to_string(n) + "\n" + header[1] + "\n";
    text.resize(kDepositBatchRecordSize, '\0');
    return replace(path, text + kept);
}

// Ages the flag one step per call: 'Y' becomes 'L', 'L' becomes 'N', and 'N' stays. A current
// transaction thus takes two closes of the same kind to reach 'N', and a second call within one
// close would lose the 'L' stage.
void paylive_rollFlags() {
    const bool year = g_closeout.closeMode == CLOSE_YEAR;
    CPayrollLiveFile live;
    if (!live.OpenFiles((g_closeout.folder[MODULE_PAY] + "/").c_str(), g_closeout.client[MODULE_PAY].c_str()))
        return;
    const int field = fieldNamed(kPayrollLiveRecord, year ? "Current Year" : "Current Month");
    // The flag is changed by its offset in the raw record, so the other bytes are written back
    // just as they were read.
    const int at = layout_fieldOffset(kPayrollLiveRecord, field);
    closeout_postProgress(1, 0, static_cast<int>(std::max<long>(DATENT(CPayrollLiveFile::kDataFile), 1)));
    status("Updating Payroll Live Transactions...", 1);
    std::vector<char> image(kPayrollLiveLength);
    char key[128];
    for (long a = FRSKEY(CPayrollLiveFile::kIdKey, key); a != 0; a = NXTKEY(CPayrollLiveFile::kIdKey, key)) {
        closeout_postProgress(1, -1, 0);
        if (READREC(CPayrollLiveFile::kDataFile, a, image.data()) != 0)
            continue;
        char& flag = image[static_cast<size_t>(at)];
        if (flag == 'N')
            continue;
        flag = flag == 'Y' ? 'L' : 'N';
        // There is no result to tell the caller of a failed write, so the program ends here
        // instead of going on with the close.
        if (WRTREC(CPayrollLiveFile::kDataFile, a, image.data()) != 0) {
            msg_box("Could not write Payroll Live");
            std::exit(1);
        }
    }
    live.CloseFiles();
}

int closeout_runPAY() {
    const bool year = g_closeout.closeMode == CLOSE_YEAR;
    PayRunLocks locks;
    if (!locks.take())
        return 0;
    openPaySet();
    closeout_postProgress(1, 0, static_cast<int>(std::max<long>(DATENT(PAYMAST_FILE), 1)));
    status("Scanning Employees...", 1);
    // A full pass before the update loop lets the close stop while no employee has been altered.
    // After it, a locked record makes the loop retry.
    if (!scanLocks()) {
        closePaySet();
        locks.release();
        return 0;
    }
    status("Updating Employees...", 1);
    const int monthlyFlag = fieldNamed(kEmployeeMasterRecord, "Monthly Flag");
    char key[64];
    // In a year close the employee records stay locked until the files are written, although the
    // figures cleared are in payytd; the addresses are kept for that release.
    std::vector<long> held;
    for (long a = FRSKEY(PAYMAST_ACCOUNT_KEY, key); a != 0; a = NXTKEY(PAYMAST_ACCOUNT_KEY, key)) {
        readEmployee(a);
        while (LOKREC(PAYMAST_FILE, ISAM_LOCK_NOWAIT, a) != 0)
            msg_box(lockedText("Employee %s (%s) is locked by another user, OK to Retry"), "Locked");
        // Read again under the lock: the holder may have changed the record meanwhile.
        readEmployee(a);
        closeout_postProgress(1, -1, 0);
        if (!year) {
            std::snprintf(paymast_field(monthlyFlag), 2, "Y");
            paymast_saveRecord(0);
            continue;
        }
        held.push_back(a);
        std::snprintf(payytd_field(YTD_EMPLOYEE), 16, "%s", paymast_field(EMP_NUMBER));
        // The key is built from the employee number just placed in the payytd slot. An employee
        // without a year record is passed over.
        const std::string ytdKey = payytd_record().slotKeyText(PAYYTD_KEY);
        const long y = EQLKEY(PAYYTD_KEY, ytdKey.c_str());
        if (y == 0)
            continue;
        while (LOKREC(PAYYTD_FILE, ISAM_LOCK_NOWAIT, y) != 0)
            msg_box(lockedText("Employee %s (%s) is locked by another user, OK to Retry"), "Locked");
        // Loading the stored record into the slot lets the fields outside the two cleared ranges
        // be saved back unchanged.
        payytd_record().address = y;
        payytd_record().unpack(1);
        for (int f = YTD_HOURS_1; f <= YTD_HOL_PAY_PAID; ++f)
            std::strcpy(payytd_field(f), "0.00");
        for (int f = YTD_GROSS; f < YTD_EI_PERIOD_1; ++f)
            std::strcpy(payytd_field(f), "0.00");
        payytd_saveRecord(0);
    }
    closeout_postProgress(2, 50, 0);
    for (long a = FRSKEY(PAYJOBM_KEY, key); a != 0; a = NXTKEY(PAYJOBM_KEY, key)) {
        payjobm_record().address = a;
        payjobm_unpackFields(1);
        // One total is cleared per pass: a year close leaves the month's cents to the month close.
        std::strcpy(payjobm_field(year ? JOB_YEAR_CENTS : JOB_MONTH_CENTS), "0");
        payjobm_saveRecord(0);
    }
    bool good = true;
    if (!year) {
        status("Resetting Transaction files...", 1);
        const std::string summary = payFile("paysumtx");
        // The second header number outlives the reset: a file headed 57 and 1057 becomes 0 and
        // 1057, and a missing file starts at 1000.
        std::string second = "1000";
        if (present(summary))
            second = headerLines(summary, 2)[1];
        char text[64];
        std::snprintf(text, sizeof text, "0\n%ld\n", std::atol(second.c_str()));
        good = replace(summary, text) && replace(payFile("paysumc"), "0\n") && paychl_keepOutstanding(false) &&
               payadepb_packBatch();
        if (good && g_session.payAlone)
            good = replace(payFile("payglfl"), "0\n");
        const std::string detail = payFile("payglfld");
        if (good && present(detail)) {
            const std::string first = headerLines(detail, 1)[0];
            // The first header number goes into both lines, so 12 and 5 become 12 and 12.
            good = replace(detail, first + "\n" + first + "\n");
        }
    }
    closeout_postProgress(2, 70, 0);
    if (good && year)
        good = replace(payFile("paysumty"), "0\n") && replace(payFile("payglfld"), "0\n0\n");
    if (good && !g_session.payAlone) {
        gllive_open(g_closeout.folder[MODULE_GL].c_str(), g_closeout.client[MODULE_GL].c_str());
        closeout_rollGlLiveFlags();
        gllive_close();
    }
    if (good)
        paylive_rollFlags();
    for (long a : held)
        LOKREC(PAYMAST_FILE, ISAM_LOCK_FREE, a);
    closePaySet();
    locks.release();
    closeout_postProgress(2, 100, 0);
    // A 0 here comes after records were changed, so the caller must abort its kit group, as
    // payrollclose_run does.
    return good ? 1 : 0;
}
