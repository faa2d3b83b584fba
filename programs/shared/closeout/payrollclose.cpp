/*
 * Prepares and drives the payroll close: it takes the client exclusively, asks about an unfinished
 * month, copies the client's files, writes the close log and runs closeout_runPAY inside a kit
 * group. These are separate steps for a caller, joined by g_closeout, which supplies folder,
 * client and mode. payrollclose_takeClient and payrollclose_releaseClient form a pair, and
 * g_upgraded tells the second whether the first raised the session's own hold. Files are told
 * apart by content when copied: databases go through the kit, the rest as plain bytes.
 */
#include "payrollclose.h"

#include "clientlock.h"
#include "closeoutstate.h"
#include "datetext.h"
#include "filetext.h"
#include "isam.h"
#include "msgseam.h"
#include "payengine.h"
#include "payytd.h"
#include "session.h"
#include "sessionenvironment.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Compares the full 16-byte SQLite header, closing zero byte included. A shorter file, or one that
// does not open, is treated as flat.
bool isKitFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char head[16] = {};
    size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return n == sizeof head && std::memcmp(head, "SQLite format 3", 16) == 0;
}

} // namespace

// Takes the first line as a count: a file headed 57 gives 1, while 0, an empty or missing file, or
// a module outside 1 to 5 gives 0.
int closeout_monthlyTransactionsExist(int module) {
    static const char* const stems[] = {"", "gltr", "artr", "aptr", "invstrl", "paysumtx"};
    if (module < 1 || module > 5)
        return 0;
    const std::string path = g_closeout.folder[static_cast<size_t>(module)] + "/" + stems[module] + "." +
                             g_closeout.client[static_cast<size_t>(module)];
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    std::string line;
    file_readLine(line, f);
    std::fclose(f);
    return std::atol(line.c_str()) != 0 ? 1 : 0;
}

// Client 12 and year 2024 give 12Y2024. Such a copy no longer ends in ".12", so later scans for
// the client's files pass it by.
std::string payrollclose_yearSuffix(int year) {
    return g_closeout.client[MODULE_PAY] + "Y" + std::to_string(year);
}

bool payrollclose_checkYearCopies(const std::string& sourceFolder, const std::string& targetFolder,
                                  int year) {
    const std::string extension = "." + g_closeout.client[MODULE_PAY];
    const std::string suffix = payrollclose_yearSuffix(year);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(sourceFolder, ec)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(ec) || name.size() <= extension.size() ||
            name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
            continue;
        const std::string target = targetFolder + "/" + name.substr(0, name.rfind('.') + 1) + suffix;
        // symlink_status looks at the name itself, so a link that points nowhere also counts as an
        // existing copy.
        if (fs::exists(fs::symlink_status(target, ec))) {
            char text[1024];
            std::snprintf(text, sizeof text,
                          "Year End copies for %d already exist in %s\n\nThey hold the data of an earlier "
                          "close and are kept: this Year End stops.",
                          year, targetFolder.c_str());
            msg_box(text, "Year End");
            return false;
        }
    }
    return true;
}

// For client 12, kind 'Y' with year 2024 writes paymast.12Y2024 into autoback. Another kind, or a
// year of 0, appends the letter to the name instead, as in paymast.12M.
bool payrollclose_safetyCopy(char kind, int year) {
    const std::string folder = g_closeout.folder[MODULE_PAY];
    const std::string suffix = "." + g_closeout.client[MODULE_PAY];
    const std::string backup = folder + "/autoback";
    ::mkdir(backup.c_str(), 0777);
    const bool yearSet = kind == 'Y' && year > 0;
    // Checked for the whole set before the first copy, so a name clash cannot leave a half-written
    // year set.
    if (yearSet && !payrollclose_checkYearCopies(folder, backup, year))
        return false;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(ec) || name.size() <= suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string source = entry.path().string();
        const std::string target =
            backup + "/" +
            (yearSet ? name.substr(0, name.rfind('.') + 1) + payrollclose_yearSuffix(year) : name + kind);
        bool copied;
        if (isKitFile(source)) {
            copied = isam_copyFile(source.c_str(), target.c_str()) == 0;
        } else {
            std::string bytes;
            copied = file_readAll(source.c_str(), bytes) && file_replaceContents(target.c_str(), bytes);
        }
        if (!copied) {
            msg_box("Could not write " + target);
            return false;
        }
    }
    return true;
}

namespace {

// Owned here: the exclusive hold of a close on a program that started without a client hold.
CClientLock& ownHold() {
    static CClientLock lock;
    return lock;
}
bool g_upgraded = false;

} // namespace

bool payrollclose_takeClient(const char* what) {
    const std::string& folder = g_closeout.folder[MODULE_PAY];
    const std::string& client = g_closeout.client[MODULE_PAY];
    CClientLock& session = session_clientLock();
    // Assigns as well as tests: a refused upgrade leaves g_upgraded false, so the release will not
    // downgrade a hold that was never raised.
    const bool taken = session.held() ? (g_upgraded = session.upgrade())
                                      : ownHold().acquire(folder, client, CClientLock::Exclusive);
    if (taken)
        return true;
    const std::vector<std::string> others = CClientLock::holders(folder, client, &session);
    std::string text =
        std::string("The ") + what + " cannot run while other programs are open on client " + client;
    if (others.empty()) {
        text += ".";
    } else {
        text += ":\n";
        for (const std::string& other : others)
            text += "\n" + other;
    }
    text += "\n\nClose them and try again.";
    msg_box(text, "Active Users");
    return false;
}

// A raised session hold is downgraded and not released, so the program keeps the client hold it
// had before the close.
void payrollclose_releaseClient() {
    if (g_upgraded)
        session_clientLock().downgrade();
    g_upgraded = false;
    ownHold().release();
}

// Gives 1 when no monthly transactions are waiting, 2 when there are some and the user picks Yes,
// and 0 for another answer.
int payrollclose_monthGuard() {
    if (!closeout_monthlyTransactionsExist(MODULE_PAY))
        return 1;
    return msg_choose("Warning, a Month End has not been performed\n\nContinue Anyway ?", "Warning",
                      {"Yes", "No"}, 1) == 0
               ? 2
               : 0;
}

bool payrollclose_writeCloseLog(bool month) {
    const std::string path = g_closeout.folder[MODULE_PAY] + "/payclslg." + g_closeout.client[MODULE_PAY];
    char line[160];
    std::snprintf(line, sizeof line, "%s  %s - (%s) \n", date_ctimeNow(), month ? "Month" : "Year",
                  g_session.user.c_str());
    // Appended in the shared data folder: never through a link planted at its name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, file_newFileMode());
    bool written = fd >= 0 && file_writeAll(fd, line, std::strlen(line));
    // Closing can report a write failure too, so its result counts before success is returned.
    if (fd >= 0 && ::close(fd) != 0)
        written = false;
    if (!written)
        msg_box("Could not write " + path);
    return written;
}

int payrollclose_dataYear() {
    return payytd_taxYear(g_closeout.folder[MODULE_PAY], g_closeout.client[MODULE_PAY]);
}

// Copies in name order and stops at the first failure, leaving the copies already made in place.
// The suffix replaces the client extension: paymast.12 with suffix 12Y2024 becomes
// paymast.12Y2024.
bool periodclose_copyClientFiles(const std::string& client, const std::string& suffix, const std::string& sourceFolder,
                                 const std::string& targetFolder) {
    const std::string extension = "." + client;
    std::error_code ec;
    // The list is complete before the first copy, so copies landing in the same folder cannot join
    // it.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(sourceFolder, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && name.size() > extension.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string source = sourceFolder + "/" + name;
        const std::string target = targetFolder + "/" + name.substr(0, name.rfind('.') + 1) + suffix;
        std::string error;
        bool copied;
        int number = 0;
        if (isKitFile(source)) {
            copied = isam_copyFile(source.c_str(), target.c_str()) == 0;
            if (!copied) {
                number = isam_error();
                error = "the kit could not copy the file";
            }
        } else {
            std::string bytes;
            // Cleared so that the number in the message cannot be left over from an earlier call.
            errno = 0;
            copied = file_readAll(source.c_str(), bytes) && file_replaceContents(target.c_str(), bytes, &error);
            number = errno;
            if (!copied && error.empty())
                error = std::strerror(errno);
        }
        if (!copied) {
            char text[2048];
            std::snprintf(text, sizeof text,
                          "Error copying file - Contact System Administrator\n\nSource: %s\nDestination: %s\nError: "
                          "%ld - %s",
                          source.c_str(), target.c_str(), static_cast<long>(number), error.c_str());
            msg_box(text);
            return false;
        }
    }
    return true;
}

// A year close may take two passes: with paysumtx headed 57 the month runs first and then the
// year; headed 0, the year runs alone.
int payrollclose_run(int mode) {
    g_closeout.currentModule = MODULE_PAY;
    // Decided before the loop, because the month pass resets that count to 0.
    const bool monthFirst = mode == CLOSE_YEAR && closeout_monthlyTransactionsExist(MODULE_PAY);
    for (int kind : {CLOSE_MONTH, CLOSE_YEAR}) {
        if (kind != mode && !(kind == CLOSE_MONTH && monthFirst))
            continue;
        // closeout_runPAY reads its mode from g_closeout, so it is set for the pass and the
        // caller's value is put back on each way out.
        g_closeout.closeMode = kind;
        // Each pass has its own group, so a committed month stays even if the year pass then
        // fails. A repeated year close finds the count at 0 and goes straight to the year.
        isam_beginGroup();
        if (closeout_runPAY() != 1) {
            isam_abortGroup();
            g_closeout.closeMode = mode;
            return 0;
        }
        if (isam_commitGroup() != 0) {
            g_closeout.closeMode = mode;
            msg_box("Could not write the payroll files");
            return 0;
        }
    }
    g_closeout.closeMode = mode;
    return 1;
}
