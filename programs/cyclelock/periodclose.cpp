/*
 * Closes the payroll month or year of one client and prepares the texts its dialog shows.
 * periodclose_openFiles must run first: it fills g_closeout, from which the file paths here are
 * built, and the caller's PeriodCloseState. periodclose_proceed then asks its questions, takes the
 * client and hands over to closeHeld, which checks the employee locks, makes the backup copies,
 * runs the payroll close-out and last writes the close log and the GL marker. The copies come
 * before the close-out because they have to hold the data as it was before the close.
 */
#include "periodclose.h"

#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "datapath.h"
#include "datetext.h"
#include "filetext.h"
#include "gldate.h"
#include "isam.h"
#include "msgseam.h"
#include "payengine.h"
#include "payname.h"
#include "payrollclose.h"
#include "sessionenvironment.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace {

// True for a file or a folder alike; a path that cannot be examined for whatever reason counts as
// absent.
bool present(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

const std::string& payFolder() {
    return g_closeout.folder[MODULE_PAY];
}
const std::string& payClient() {
    return g_closeout.client[MODULE_PAY];
}
std::string payFile(const char* stem) {
    return payFolder() + "/" + stem + "." + payClient();
}
// Has the same file name pattern as the payroll's own pyclose configuration, so the two are one
// file when both modules share a folder and a client number.
std::string glMarker() {
    return g_closeout.folder[MODULE_GL] + "/pyclose." + g_closeout.client[MODULE_GL];
}

void status(const char* text) {
    closeout_postStatus(1, text, 4, 0);
}

// Compares device and inode, so two spellings of one path or a link still match. If either file
// cannot be examined, as before the first marker is written, only the path texts are compared.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return a == b;
}

// The days since the close log last changed; -1 without one.
int daysSinceLastClose() {
    struct stat st {};
    if (::stat(payFile("payclslg").c_str(), &st) != 0)
        return -1;
    // Whole days, rounded down: 9 days and 23 hours give 9, which periodclose_proceed still treats
    // as recent.
    return static_cast<int>((date_now() - st.st_mtime) / 86400);
}

// Both safety checks come before the first copy, so a refusal leaves no half-made backup. With a
// BAK folder the copy keeps the client's own number in another folder; without one it lands beside
// the live files and needs a different number, or it would overwrite them. The caller tests the
// result against 0 only.
int closeMonth(PeriodCloseState& s) {
    const std::string& client = payClient();
    if (!s.payAlone) {
        if (s.backupDir && s.autoBackupClient != client) {
            msg_box("When using Backup Directory, client number must match backup Client\n\nPlease contact your System "
                    "Administrator",
                    "Backup Safety");
            return 0;
        }
        if (!s.backupDir && s.autoBackupClient == client) {
            msg_box("Destination Client is same as source Client\n\nPlease contact your System Administrator",
                    "Backup Safety");
            return 0;
        }
    }
    status("Creating Monthly Backup...");
    if (!periodclose_copyClientFiles(client, client + "M", payFolder(), payFolder()))
        return 0;
    if (!s.payAlone) {
        status("Creating Auto Backup...");
        const std::string target = s.backupDir ? payFolder() + "/BAK" : payFolder();
        if (!periodclose_copyClientFiles(client, s.autoBackupClient, payFolder(), target))
            return 0;
    }
    return -1;
}

// 1 ready, 0 stopped; with the month still open, closeMonthFirst is set after its "M" copy.
int closeYear(PeriodCloseState&, bool& closeMonthFirst) {
    // The guard answers 0 to stop and 2 when the month is still open and has to be closed first.
    // That month then gets its "M" copy here, before closeHeld runs the month's close-out.
    const int guard = payrollclose_monthGuard();
    if (guard == 0)
        return 0;
    closeMonthFirst = guard == 2;
    if (closeMonthFirst) {
        status("Creating Monthly Backup...");
        if (!periodclose_copyClientFiles(payClient(), payClient() + "M", payFolder(), payFolder()))
            return 0;
    }
    // Each year end keeps its own copies: the only copy of the year before its close.
    const int year = payrollclose_dataYear();
    // Checked before the yearly copy starts, so copies already there for this year are not
    // overwritten.
    if (!payrollclose_checkYearCopies(payFolder(), payFolder(), year))
        return 0;
    status("Creating Yearly Backup...");
    if (!periodclose_copyClientFiles(payClient(), payrollclose_yearSuffix(year), payFolder(), payFolder()))
        return 0;
    return -1;
}

// The payroll close-out of the close type in one kit group.
int runEngine(int type) {
    // Everything closeout_runPAY writes belongs to one isam group: any result but 1 abandons the
    // group, and success counts only once the commit has worked. A year end that closes the month
    // first uses two groups, so the month is committed before the year begins.
    g_closeout.currentModule = MODULE_PAY;
    g_closeout.closeMode = type == PERIOD_YEAR ? CLOSE_YEAR : CLOSE_MONTH;
    isam_beginGroup();
    if (closeout_runPAY() != 1) {
        isam_abortGroup();
        return 0;
    }
    if (isam_commitGroup() != 0) {
        msg_box("Could not write the payroll files");
        return 0;
    }
    return 1;
}

} // namespace

// Walks the text line by line: a count c, c + 1 lines, a count n, 3 * n lines, then the client.
// For "2, a, b, c, 1, x, y, z, 05 " it skips a to c and x to z and returns "05" without the
// trailing blank. A text that ends early gives "".
std::string periodclose_autoBackupClient(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    auto next = [&] {
        if (!std::getline(in, line))
            return false;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    };
    if (!next())
        return "";
    const long c = std::atol(line.c_str());
    for (long i = 0; i < c + 1; ++i)
        if (!next())
            return "";
    if (!next())
        return "";
    const long n = std::atol(line.c_str());
    for (long i = 0; i < 3 * n; ++i)
        if (!next())
            return "";
    if (!next())
        return "";
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

int periodclose_openFiles(PeriodCloseState& s) {
    g_closeout = CloseoutState{};
    closeout_loadModuleTables();
    s.payAlone = g_session.payAlone;
    // Needs the module tables loaded just above, since payFolder and payClient read them from
    // g_closeout.
    MKN_SETUP(payFolder().c_str(), payClient().c_str());
    payname_loadHeader();
    s.backupDir = present(payFolder() + "/BAK");
    std::string configuration;
    file_readAll(payFile("pyclose").c_str(), configuration);
    s.autoBackupClient = periodclose_autoBackupClient(configuration);
    // Falling back to the client's own number makes closeMonth stop with "Destination Client is
    // same as source Client" when there is no BAK folder, unless payroll runs alone.
    if (s.autoBackupClient.empty())
        s.autoBackupClient = payClient();
    if (!s.payAlone) {
        const std::string& glFolder = g_closeout.folder[MODULE_GL];
        const std::string& glClient = g_closeout.client[MODULE_GL];
        s.glFlag = present(glFolder + "/gllive." + glClient);
        gldate_read(glFolder, glClient);
    }
    return 1;
}

std::string periodclose_caption(const PeriodCloseState& s) {
    return s.closeType == PERIOD_YEAR ? "Year End Closeout" : "Month End Closeout";
}

std::string periodclose_lastMonthEnd() {
    struct stat st {};
    if (::stat(payFile("payclslg").c_str(), &st) != 0)
        return "";
    std::tm when{};
    const time_t t = st.st_mtime;
    localtime_r(&t, &when);
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%s-%02d", when.tm_mday, date_monthName(when.tm_mon + 1),
                  when.tm_year % 100);
    return text;
}

std::string periodclose_description(const PeriodCloseState& s) {
    std::string d;
    if (s.closeType == PERIOD_MONTH) {
        d = "End-of-Month Closeout\n\n"
            "This option will perform the following Operations :\n\n"
            "A. The monthly Payroll Summary Report will be reset to zero.\n\n"
            "B. The monthly Costing Summary Report will be reset to zero.\n\n"
            "C. The 'Monthly Flag' in the employee master file will be reset to 'Y' to indicate the start of a\n"
            "    new cycle for monthly based deductions or benefits.\n\n\n";
    } else {
        d = "End-of-Year Closeout\n\n"
            "This option will perform the following Operations :\n\n"
            "A. The Year to Date Earnings, Hours, and Deductions will be reset to zero.\n\n"
            "B. The Year to Date Summary Report will be reset to zero.\n\n"
            "C. Accrued Holiday Pay will be carried forward\n\n"
            "D. EI Periods will be carried forward\n\n\n";
    }
    const bool noAutoBackup = s.payAlone || s.autoBackupClient.empty();
    d += noAutoBackup ? "Before continuing, it is advisable that you have made a backup of your data and have run all "
                        "necessary reports."
                      : "Before continuing, it is advisable that you have run all necessary reports.\n";
    if (s.closeType == PERIOD_MONTH) {
        const std::string last = periodclose_lastMonthEnd();
        if (!last.empty())
            d += "\n\nLast Month End : " + last;
        if (!s.payAlone)
            d += "\nAuto Backup Client: " + s.autoBackupClient + " " + (s.backupDir ? "(Backup Directory)" : "");
    }
    return d;
}

namespace {
int closeHeld(PeriodCloseState& s);
}

int periodclose_proceed(PeriodCloseState& s) {
    const bool month = s.closeType == PERIOD_MONTH;
    // Without a close log the day count is -1, which is also below 10, so a first month end asks
    // this too.
    if (month && daysSinceLastClose() < 10 &&
        msg_box("Last month end was less than 10 days ago\n\nOverride and Close anyway?", "Warning", MsgYesNo) !=
            AnswerYes)
        return 0;
    char question[80];
    std::snprintf(question, sizeof question, "Proceed with %s End Closeout ?", month ? "Month" : "Year");
    if (msg_box(question, "Confirm", MsgYesNo) != AnswerYes)
        return 0;
    g_closeout.currentModule = MODULE_PAY;
    // Taken after the questions, so the client is not held while the user decides, and released
    // below whether the close succeeded or not.
    if (!payrollclose_takeClient(month ? "Month End" : "Year End"))
        return 0;
    const int closed = closeHeld(s);
    payrollclose_releaseClient();
    return closed;
}

namespace {

// The close itself, with the client held by this program alone.
int closeHeld(PeriodCloseState& s) {
    const bool month = s.closeType == PERIOD_MONTH;
    status("Scanning Employees...");
    if (!closeout_checkEmployeeLocks()) {
        status("");
        return 0;
    }
    bool monthFirst = false;
    const int prepared = month ? closeMonth(s) : closeYear(s, monthFirst);
    // Evaluated left to right: nothing is closed unless the copies succeeded, and the year is not
    // closed unless an open month closed first.
    if (prepared == 0 || (monthFirst && !runEngine(PERIOD_MONTH)) || !runEngine(s.closeType)) {
        status("");
        msg_box(month ? "Month End not completed" : "Year End not completed", month ? "Month End" : "Year End");
        return 0;
    }
    status("");
    payrollclose_writeCloseLog(month);
    if (!s.payAlone) {
        const std::string marker = glMarker();
        // Writing the marker here would destroy the close configuration. The payroll is already
        // committed, so a missing marker is reported but the close still counts as done.
        if (sameFile(marker, payFile("pyclose"))) {
            msg_box("Payroll-closed marker not written: " + marker + " is the close configuration");
        } else {
            // Written new and renamed into place: the GL folder is shared with the GL module.
            std::string error;
            if (!file_replaceContents(marker.c_str(), "1\n", &error))
                msg_box("Payroll-closed marker not written: " + marker + "\n\n" + error);
        }
    }
    return 1;
}

} // namespace
