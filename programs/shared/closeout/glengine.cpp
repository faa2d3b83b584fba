/*
 * Closes a GL month or year: it moves the balances in the account master, resets the period's
 * transaction file, rolls the period flags of the live, summary and reconcile records, and steps
 * the GL period file. closeout_runGL drives the run on the file set in g_files, which
 * closeout_openModuleFiles fills and closeout_closeModuleFiles empties. The roll functions take
 * the close mode from g_closeout and reach their files by number, so the set must be open when
 * they are called. A failed record write ends the program.
 */
#include "glengine.h"

#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "datapath.h"
#include "fieldlayout.h"
#include "glmast.h"
#include "gldate.h"
#include "gllive.h"
#include "glrecords.h"
#include "groupfile.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "setupinf.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Positions in the master's field table. The runs of twelve are addressed as base plus month: the
// prior months take 10 to 21, directly before the opening at 22, and the fiscal months take 35 to
// 46.
enum GlMasterBalance {
    GLM_CURRENT_MONTH = 6,
    GLM_CURRENT_YEAR = 7,
    GLM_ACTIVE = 8,
    GLM_LAST_YEAR = 9,
    GLM_PRIOR_MONTH_1 = 10,
    GLM_PRIOR_YEAR_OPENING = 22,
    GLM_PRIOR_YEAR_ADJUSTING = 23,
    GLM_FISCAL_MONTH_1 = 35,
};

// Owned here: the file set of the module being closed, open between the open and the close.
struct ModuleFiles {
    // The pointers and the two flags tell the close what is open; the flags stand for files opened
    // through plain functions, which leave no object here.
    int module = 0;
    std::unique_ptr<CQOR_CtreeDB> glmast;
    std::unique_ptr<CGlSummaryFile> glsum;
    std::unique_ptr<CGlRecurHeadFile> recur;
    bool gllive = false;
    bool reconcile = false;
};
ModuleFiles g_files;

const std::string& folderOf(int module) {
    return g_closeout.folder[static_cast<size_t>(module)];
}
const std::string& clientOf(int module) {
    return g_closeout.client[static_cast<size_t>(module)];
}

bool present(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

void status(const char* text, int hold = 0) {
    closeout_postStatus(1, text, 4, hold);
}

// Raw access to a live record for the flag rolls: the flags are in no key, so a roll patches
// the byte and writes the record back.
struct LiveImage {
    // The length must be that of the file's record: a read fills the buffer and a write puts all
    // of it back, so the bytes beside the flag stay as read.
    int file;
    std::vector<char> bytes;
    explicit LiveImage(int fileNumber, int length) : file(fileNumber), bytes(static_cast<size_t>(length)) {}
    bool read(long address) { return READREC(file, address, bytes.data()) == 0; }
    char at(int offset) const { return bytes[static_cast<size_t>(offset)]; }
    void set(int offset, char c) { bytes[static_cast<size_t>(offset)] = c; }
    bool write(long address) { return WRTREC(file, address, bytes.data()) == 0; }
};

// A field in the image has a fixed width and need not end in a zero byte, so the width sets its
// end, and trailing blanks and zero bytes are cut.
std::string textAt(const LiveImage& image, int offset, int width) {
    std::string s(image.bytes.data() + offset, static_cast<size_t>(width));
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

// Does not return, so callers need no failure path after it.
void writeFailed(const char* name) {
    char text[160];
    std::snprintf(text, sizeof text, "Could not write %s", name);
    msg_box(text);
    std::exit(1);
}

bool openGlSet() {
    const std::string& folder = folderOf(MODULE_GL);
    const std::string& client = clientOf(MODULE_GL);
    const std::string master = folder + "/glmast." + client;
    if (!present(master)) {
        msg_box("Could not open file " + master);
        return false;
    }
    auto t = std::make_unique<CQOR_CtreeDB>();
    t->SetFile(CLOSE_GLMAST_FILE, "glmast");
    t->SetFieldTable(&kGlMasterRecord);
    t->AddKey(CLOSE_GLIDX_KEY, &kGlMasterRecord.keys[1], "GL Account Key");
    t->AddKey(CLOSE_GLIDXF_KEY, &kGlMasterRecord.keys[2], "GL Suffix Key");
    if (!t->OpenFiles((folder + "/").c_str(), client.c_str())) {
        msg_box("Could not open file " + master);
        return false;
    }
    glmast_checkRecordSize(CLOSE_GLMAST_FILE);
    // Handed over only once it is open, so a failed open leaves no table in g_files for the close
    // to act on.
    g_files.glmast = std::move(t);
    gllive_open(folder.c_str(), client.c_str());
    g_files.gllive = true;
    g_files.glsum = std::make_unique<CGlSummaryFile>();
    g_files.glsum->Open(folder, client);
    // Opened only for a client with this setting on; the flag also decides whether the reconcile
    // roll does anything.
    if (setupinf_isEnabledFor("GL", "GLRECONCILE", client.c_str())) {
        glreconcile_open(folder.c_str(), client.c_str());
        g_files.reconcile = true;
    }
    g_files.recur = std::make_unique<CGlRecurHeadFile>();
    g_files.recur->OpenFiles((folder + "/").c_str(), client.c_str());
    return true;
}

// The GL account's master record through glidx into the table; 0 when there is none.
long findAccount(CQOR_CtreeDB& t, const std::string& account) {
    // The key is seven characters, padded with blanks: "1000" is searched with three blanks after
    // it, and characters past the seventh are cut.
    char key[8] = "       ";
    std::memcpy(key, account.data(), std::min<size_t>(account.size(), 7));
    long address = EQLKEY(CLOSE_GLIDX_KEY, key);
    // When nothing is found the table is not touched and still holds the record read before.
    if (address != 0) {
        t.SetRecordAddress(address);
        t.ReadRecord();
    }
    return address;
}

void rewrite(CQOR_CtreeDB& t) {
    if (!t.WriteRecord(false))
        writeFailed("GL Master");
}

} // namespace

bool closeout_reconcileOn() {
    return g_files.reconcile;
}

int closeout_openModuleFiles(int module) {
    // The set that is open goes first, as g_files holds only one. MODULE_GL is the one module that
    // opens files here; another gets the folder setup and a 0.
    closeout_closeModuleFiles(g_files.module);
    MKN_SETUP(folderOf(module).c_str(), clientOf(module).c_str());
    g_files.module = module;
    g_files.reconcile = false;
    if (module == MODULE_GL)
        return openGlSet() ? 1 : 0;
    return 0;
}

// The argument is ignored: what is marked open is closed. Resetting g_files frees the table
// objects after their CloseFiles and makes a second call do nothing.
void closeout_closeModuleFiles(int) {
    if (g_files.glmast)
        g_files.glmast->CloseFiles();
    if (g_files.glsum)
        g_files.glsum->CloseFiles();
    if (g_files.recur)
        g_files.recur->CloseFiles();
    if (g_files.gllive)
        gllive_close();
    if (g_files.reconcile)
        glreconcile_close();
    g_files = ModuleFiles{};
}

void closeout_rollGlLiveFlags() {
    const int module = g_closeout.currentModule;
    const bool year = g_closeout.closeMode == CLOSE_YEAR;
    // Records are matched by a source digit: the module's own number, or '7' for inventory while
    // fullInventory is off.
    const char source = static_cast<char>('0' + (module == MODULE_INV && !g_closeout.fullInventory ? 7 : module));
    // A month close rolls the month flag. For the year, payroll has a flag of its own, so its year
    // end leaves GLL_CURRENT_YEAR as it is.
    const int flag = layout_fieldOffset(kGlLiveRecord, year ? (module == MODULE_PAY ? GLL_PAYROLL_CURRENT_YEAR
                                                                                     : GLL_CURRENT_YEAR)
                                                             : GLL_CURRENT_MONTH);
    const int sourceAt = layout_fieldOffset(kGlLiveRecord, GLL_SOURCE_MODULE);
    const int typeAt = layout_fieldOffset(kGlLiveRecord, GLL_TYPE);
    closeout_postProgress(1, 0, 1000);
    status("Updating GL Live Transactions");
    LiveImage image(GLLIVE_FILE, kGlLiveLength);
    char key[64];
    long n = 0;
    // Walks back from the latest date so that it can stop early instead of reading the whole file.
    for (long address = LSTKEY(GLLIVE_DATE_ID_KEY, key); address != 0; address = PRVKEY(GLLIVE_DATE_ID_KEY, key)) {
        if (++n % 10 == 0)
            closeout_postProgress(1, -1, 0);
        if (!image.read(address))
            continue;
        const char from = image.at(sourceAt);
        // A GL year end also takes the records of source '5' and rolls GLL_CURRENT_YEAR on them.
        const bool ours = from == source || (module == MODULE_GL && year && from == '5');
        if (!ours)
            continue;
        const char value = image.at(flag);
        if (value == 'N') {
            // An 'N' is taken as the sign that the older records were rolled out before, which
            // ends the walk. For GL only a type 'J' record of source '1' counts as that sign; past
            // another 'N' the walk goes on.
            if (module != MODULE_GL || (image.at(typeAt) == 'J' && from == '1'))
                break;
            continue;
        }
        // A record takes two closes to roll out: 'Y' becomes 'L' at the first and 'L' becomes 'N'
        // at the next.
        const char next = value == 'Y' ? 'L' : 'N';
        if (next == value)
            continue;
        image.set(flag, next);
        if (!image.write(address))
            writeFailed("GL Live");
    }
    status("Updated GL Live Transactions", 1);
}

void closeout_rollGlReconcileFlags() {
    if (!g_files.reconcile || g_closeout.currentModule != MODULE_GL)
        return;
    const bool year = g_closeout.closeMode == CLOSE_YEAR;
    const int flag = layout_fieldOffset(kGlReconcileRecord, year ? GLR_CURRENT_YEAR : GLR_CURRENT_MONTH);
    const int auditAt = layout_fieldOffset(kGlReconcileRecord, GLR_AUDIT);
    const int auditWidth = kGlReconcileRecord.fields[GLR_AUDIT].length;
    // At least 1, so that an empty file does not give the bar a maximum of 0.
    closeout_postProgress(1, 0, static_cast<int>(std::max<long>(DATENT(GLRECONCILE_FILE), 1)));
    status("Scanning GL Reconcile...");
    LiveImage image(GLRECONCILE_FILE, kGlReconcileLength);
    char key[64];
    long n = 0;
    for (long address = FRSKEY(GLRECONCILE_DATE_ID_KEY, key); address != 0;
         address = NXTKEY(GLRECONCILE_DATE_ID_KEY, key)) {
        if (++n % 10 == 0)
            closeout_postProgress(1, -1, 0);
        if (!image.read(address))
            continue;
        const char value = image.at(flag);
        if (value == 'N')
            continue;
        // A 'Y' moves on only when its audit number is not zero; with a blank or zero audit it
        // stays 'Y' and is looked at again by the next close.
        if (value == 'Y' && std::atol(textAt(image, auditAt, auditWidth).c_str()) != 0)
            image.set(flag, 'L');
        else if (value != 'Y')
            image.set(flag, 'N');
        if (!image.write(address))
            writeFailed("GL Reconcile");
    }
    status("Updated GL Reconcile", 1);
}

void closeout_rollGlSummaryFlags() {
    const bool year = g_closeout.closeMode == CLOSE_YEAR;
    const int flag = layout_fieldOffset(kGlSummaryRecord, year ? GLS_CURRENT_YEAR : GLS_CURRENT_MONTH);
    status("Updating GL Summary");
    LiveImage image(GLSUM_FILE, kGlSummaryLength);
    char key[64];
    // Unlike the live roll, this one has no early stop and no source test: each record it can read
    // is written back, an 'N' as 'N'.
    for (long address = LSTKEY(GLSUM_DATE_ID_KEY, key); address != 0; address = PRVKEY(GLSUM_DATE_ID_KEY, key)) {
        if (!image.read(address))
            continue;
        image.set(flag, image.at(flag) == 'Y' ? 'L' : 'N');
        if (!image.write(address))
            writeFailed("GL Summary");
    }
    status("Updated GL Summary", 1);
}

void closeout_resetRecurringHeaders() {
    if (!g_files.recur)
        return;
    status("Updating GL Recurring");
    CGlRecurHeadFile& t = *g_files.recur;
    char key[64];
    for (long address = FRSKEY(GLRECURHEAD_ID_KEY, key); address != 0; address = NXTKEY(GLRECURHEAD_ID_KEY, key)) {
        t.SetRecordAddress(address);
        t.ReadRecord();
        t.SetField(GRC_MONTHLY_PROCESSED, "N");
        if (!t.WriteRecord(false))
            writeFailed("GL Recurring");
    }
    status("Updated GL Recurring", 1);
}

int closeout_runGL() {
    const bool year = g_closeout.closeMode == CLOSE_YEAR;
    const GlPeriod& period = g_closeout.glPeriod;
    // Closing period 12 leads to 13, and from there only the year end leads back to 1. The refusal
    // comes before a file is opened. glPeriod must have been loaded by the caller.
    if (!year && period.period >= 13) {
        msg_box("A GL Year End is required", "GL Period");
        return 0;
    }
    if (closeout_openModuleFiles(MODULE_GL) == 0)
        return 0;
    CQOR_CtreeDB& t = *g_files.glmast;
    const std::string retained = g_closeout.config[MODULE_GL].glRetained;
    if (year) {
        // The retained earnings account must exist and have type '9' before the first balance
        // changes, because the income total is posted to it only after the whole scan.
        const char* problem = nullptr;
        if (findAccount(t, retained) == 0)
            problem = "Invalid GL Account";
        else if (t.GetField(GLM_TYPE_CODE)[0] != '9')
            problem = "GL Account is not Post-able";
        if (problem) {
            msg_box(problem, "Retained Earnings");
            closeout_closeModuleFiles(MODULE_GL);
            return 0;
        }
    }
    const std::string firstIncome = g_closeout.glCompany.firstIncomeAccount();
    closeout_postProgress(1, 0, static_cast<int>(std::max<long>(DATENT(CLOSE_GLMAST_FILE), 1)));
    status("Scanning Accounts");
    double total = 0;
    char key[16];
    char text[32];
    for (long address = FRSKEY(CLOSE_GLIDX_KEY, key); address != 0; address = NXTKEY(CLOSE_GLIDX_KEY, key)) {
        t.SetRecordAddress(address);
        t.ReadRecord();
        if (!year) {
            const int p = period.period;
            if (p == 12) {
                // In period 12 the month is added to what its slot already holds instead of
                // replacing it: 500 with 200 stored gives 700, which the copy below then puts in
                // the slot.
                long sum = std::atol(t.GetField(GLM_CURRENT_MONTH)) + std::atol(t.GetField(GLM_FISCAL_MONTH_1 + 11));
                std::snprintf(text, sizeof text, "%ld", sum);
                t.SetField(GLM_CURRENT_MONTH, text);
            }
            // Period 3 goes to field 37. The copy has to come before the current month is blanked.
            t.SetField(GLM_FISCAL_MONTH_1 + p - 1, t.GetField(GLM_CURRENT_MONTH));
            t.SetField(GLM_CURRENT_MONTH, " ");
            t.SetField(GLM_ACTIVE, " ");
        } else {
            // The older balance moves first: last year has to reach the opening field before the
            // current year overwrites it.
            t.SetField(GLM_PRIOR_YEAR_OPENING, t.GetField(GLM_LAST_YEAR));
            t.SetField(GLM_LAST_YEAR, t.GetField(GLM_CURRENT_YEAR));
            t.SetField(GLM_CURRENT_MONTH, " ");
            t.SetField(GLM_PRIOR_YEAR_ADJUSTING, " ");
            std::string account = t.GetField(GLM_ACCOUNT);
            // Accounts from the first income account on give their year to the total and start
            // again blank; those below it carry their balance on. The comparison is of text, not
            // of numbers.
            if (account >= firstIncome) {
                total += num_parse(t.GetField(GLM_CURRENT_YEAR));
                t.SetField(GLM_CURRENT_YEAR, " ");
            }
            t.SetField(GLM_ACTIVE, " ");
            for (int k = 0; k < 12; ++k) {
                // Saved as the prior year's month before the slot is blanked for the new year.
                t.SetField(GLM_PRIOR_MONTH_1 + k, t.GetField(GLM_FISCAL_MONTH_1 + k));
                t.SetField(GLM_FISCAL_MONTH_1 + k, " ");
            }
        }
        rewrite(t);
        closeout_postProgress(1, -1, 0);
    }
    closeout_postProgress(2, 50, 0);
    status("Scanned Accounts", 1);
    // Balances are in hundredths, so a total of 123456 is shown as 1234.56, and account "3900001"
    // as 3900-001. A total of nothing leaves the account alone.
    if (year && std::fabs(total) >= 0.00001) {
        char line[160];
        std::snprintf(line, sizeof line, "Posting %.2f to retained earnings account %.4s-%s", total * 0.01,
                      retained.c_str(), retained.size() > 4 ? retained.c_str() + 4 : "");
        status(line, 3);
        // Looked up again because the table stands on the last account scanned; this also reads
        // the balance as the scan left it.
        if (findAccount(t, retained) != 0) {
            num_formatTrimmed(text, num_parse(t.GetField(GLM_CURRENT_YEAR)) + total);
            t.SetField(GLM_CURRENT_YEAR, text);
            rewrite(t);
        }
    }
    status("Updating Control Files");
    const std::string& folder = folderOf(MODULE_GL);
    const std::string& client = clientOf(MODULE_GL);
    // A month close restarts gltr, a year close glyltx. The first number in glyltx is its record
    // count, so the zeros leave it without transactions.
    if (!year) {
        if (!groupfile_replace(folder + "/gltr." + client, "0\n0\n"))
            writeFailed("gltr");
    } else if (!groupfile_replace(folder + "/glyltx." + client, "0\n0\n0\n")) {
        writeFailed("glyltx");
    }
    closeout_postProgress(2, 70, 0);
    // The live and reconcile rolls go by g_closeout.currentModule, which must be MODULE_GL here;
    // otherwise the live roll would work on another module's records and the reconcile roll would
    // return at once.
    closeout_rollGlLiveFlags();
    closeout_rollGlSummaryFlags();
    closeout_rollGlReconcileFlags();
    // The monthly marks are cleared for the next month's run; a year end leaves them as they are.
    if (!year)
        closeout_resetRecurringHeaders();
    if (gldate_read(folder, client)) {
        GlPeriod& p = g_closeout.glPeriod;
        if (!year) {
            // 11 becomes 12, and 12 becomes 13, which blocks further month closes until the year
            // end.
            p.period = std::min(p.period + 1, 13);
        } else {
            p.period = 1;
            // The year is kept in two digits: 99 goes on to 0, which glperiod_derive turns into
            // 2000.
            p.fiscalYear = (p.fiscalYear + 1) % 100;
        }
        // Inside the close's group the file changes only at the commit: the values stay in memory.
        glperiod_derive(p);
        if (!gldate_write())
            writeFailed("gldate");
    }
    closeout_closeModuleFiles(MODULE_GL);
    closeout_postProgress(2, 100, 0);
    return 1;
}
