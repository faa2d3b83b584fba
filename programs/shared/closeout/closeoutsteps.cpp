/*
 * Carries out the close-out steps that talk to the server: scripts, the automatic backup and the
 * hand-off of a whole close. Each sends one request over its own connection, then reads reply
 * lines until one settles the outcome, passing text and progress to the sink on the way. A stream
 * that stops before that line counts as failure. The hand-off first checks the values that go into
 * its command and turns each reply into a HandoffLine before acting on it. The three steps return
 * 1 for success and 0 for failure.
 */
#include "closeoutsteps.h"

#include "autocopy.h"
#include "closeoutguards.h"
#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "datapath.h"
#include "datetext.h"
#include "hostconnection.h"
#include "msgseam.h"
#include "sessionenvironment.h"

#include <cctype>
#include <ctime>
#include <sys/stat.h>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool startsWith(const char* line, const char* prefix) {
    return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

// An empty value passes, so a field that must be filled needs its own test for that.
bool allOf(const std::string& value, const char* extra, bool letters) {
    for (unsigned char c : value)
        if (!std::isdigit(c) && !(letters && std::isalpha(c)) && !std::strchr(extra, c))
            return false;
    return true;
}

// The value is only pointed to, so the string must outlive the check.
struct Checked {
    const char* field;
    const std::string* value;
    enum Kind { Client, Path, Date, Description } kind;
};

// Client and path must be filled, while a date or description may be empty. No set of allowed
// characters includes the quote mark, since these values are placed between quotes in the command.
bool acceptable(const Checked& c) {
    const std::string& v = *c.value;
    switch (c.kind) {
    case Checked::Client:
        return !v.empty() && allOf(v, "", false);
    case Checked::Path:
        return !v.empty() && allOf(v, "_./-", true);
    case Checked::Date:
        return v.empty() || (v.size() == 6 && allOf(v, "", true) && date_check(v.c_str()) == 0);
    case Checked::Description:
        return allOf(v, " .,-/:#", true);
    }
    return false;
}

} // namespace

HandoffLine closeout_parseHandoffLine(const std::string& text) {
    HandoffLine h;
    const char* line = text.c_str();
    // Tested first, so that such a line is not taken for an error by the search for "Error" at the
    // end.
    if (startsWith(line, "Windows St") || startsWith(line, "Windows En"))
        return h;
    if (startsWith(line, "MESG|")) {
        h.kind = HandoffLine::Message;
        h.style = text.size() > 5 ? std::atoi(line + 5) : 4;
        if (h.style < 0 || h.style > 10)
            h.style = 4;
        h.line = text.size() > 7 && line[7] == '1' ? 1 : 0;
        h.text = text.size() > 9 ? text.substr(9) : std::string();
        return h;
    }
    if (startsWith(line, "PROG|")) {
        h.kind = HandoffLine::Progress;
        h.bar = text.size() > 5 && line[5] == '1' ? 1 : 0;
        // PROG|1|30|200 gives bar 1 at 30 of 200; without the separator after the position, it
        // becomes 1 of 100.
        const char* second = text.size() > 7 ? std::strchr(line + 7, '|') : nullptr;
        if (second) {
            h.position = std::atoi(line + 7);
            h.maximum = std::atoi(second + 1);
        } else {
            h.position = 1;
            h.maximum = 100;
        }
        return h;
    }
    if (startsWith(line, "OK")) {
        h.kind = HandoffLine::Ok;
        return h;
    }
    // This looks anywhere in the line and so comes last: a message whose text contains "Error"
    // stays a message.
    if (std::strstr(line, "Error"))
        h.kind = HandoffLine::Error;
    return h;
}

std::string closeout_handoffCommand() {
    const CloseoutState& s = g_closeout;
    // The inventory client is sent whichever module is being closed.
    const std::string& client = s.client[MODULE_INV];
    const std::string& path = g_session.unixBasePath;
    std::vector<Checked> checks = {{"client", &client, Checked::Client}, {"path", &path, Checked::Path}};
    const bool glUpdate = s.closeMode == CLOSE_HANDOFF;
    if (glUpdate) {
        checks.push_back({"glDate", &s.glEntryDate, Checked::Date});
        checks.push_back({"glSubst", &s.glSubstitute, Checked::Description});
        checks.push_back({"glDesc", &s.glDescription, Checked::Description});
        checks.push_back({"glStart", &s.glRangeStart, Checked::Date});
        checks.push_back({"glEnd", &s.glRangeEnd, Checked::Date});
    }
    // One bad field refuses the whole command; the empty string returned is what tells
    // closeout_serverHandoff to stop.
    for (const Checked& c : checks)
        if (!acceptable(c)) {
            msg_box(std::string("Invalid character in ") + c.field, "Server Handoff");
            return std::string();
        }
    std::string command = "qorClose source=W module=" + std::to_string(s.currentModule) +
                          " type=" + std::to_string(s.closeMode) + " client=\"" + client + "\" path=\"" + path +
                          "\"";
    // The edition is tested first, so the staff check writes its log line only where the option
    // matters.
    if (g_session.flooringEdition && closeout_staffRelaxed("qorLumden"))
        command += " qorLumden=1";
    if (glUpdate) {
        command += " glAudit=" + std::to_string(s.glAudit) + " glDate=\"" + s.glEntryDate + "\" glSubst=\"" +
                   s.glSubstitute + "\" glDesc=\"" + s.glDescription + "\"";
        // Empty range dates are left out altogether. They need no quotes, as the date check lets
        // through only letters and digits.
        if (!s.glRangeStart.empty())
            command += " glStart=" + s.glRangeStart;
        if (!s.glRangeEnd.empty())
            command += " glEnd=" + s.glRangeEnd;
    }
    return command;
}

int closeout_runScript(int kind) {
    const CloseoutState& s = g_closeout;
    // Nothing to run counts as success, so a close without scripts goes on.
    if (!s.scriptFlag || s.currentModule < 1 || s.currentModule > 5)
        return 1;
    const CloseConfig& c = s.config[static_cast<size_t>(s.currentModule)];
    const bool year = s.closeMode == CLOSE_YEAR;
    const std::string& script = kind == 1 ? (year ? c.scriptYePre : c.scriptMePre)
                                          : (year ? c.scriptYePost : c.scriptMePost);
    if (script.empty())
        return 1;
    CHostConnection host;
    if (host.RunScript(g_session.user.c_str(), g_session.password.c_str(), "scripts", script.c_str()) != 0)
        return 0;
    std::string status;
    bool ended = false;
    char line[CHostConnection::kLineSize];
    while (host.ReadLine(line, sizeof line) > 0) {
        if (startsWith(line, "OK")) {
            ended = true;
            break;
        }
        // The mark may stand anywhere in the line, and a later one replaces an earlier one.
        if (const char* mark = std::strstr(line, "QORSTATUS="))
            status = mark + 10;
        if (!startsWith(line, "Windows St") && !startsWith(line, "Windows En") && !startsWith(line, "QORSTATUS="))
            closeout_postScriptText(std::string(" ") + line + "\n");
    }
    host.OpenSession(1);
    closeout_postScriptText(" \n-Script Complete-\n");
    // The hold comes before the text window is cleared, to leave the script's output readable for
    // 3 seconds.
    closeout_postStatus(1, "", 4, 3);
    closeout_postScriptText("");
    if (status.compare(0, 5, "ERROR") == 0) {
        msg_box(status, "Close Out Script");
        return 0;
    }
    // Both are needed: a closing OK line and a status that does not begin with ERROR. A stream
    // that breaks off gives 0 even if no error was reported.
    return ended ? 1 : 0;
}

int closeout_autoBackup(int module, const std::string& client, const std::string& backupClient,
                        const std::string& backupPath, char style) {
    const char* code = closeout_moduleCode(module);
    if (!*code)
        return 0;
    MKN_SETUP(g_closeout.folder[static_cast<size_t>(module)].c_str(), client.c_str());
    if (!autocopy_make())
        return 0;
    // Sets the step bar to a range of 100 once; the lines below then advance it with position -1.
    closeout_postProgress(1, 0, 100);
    closeout_postStatus(1, "Creating Auto Backup...", 4, 2);
    CHostConnection host;
    if (host.ClientCopy(code, client.c_str(), backupClient.c_str(), backupPath.c_str(), style) != 0)
        return 0;
    int result = 0;
    bool failed = false;
    char line[CHostConnection::kLineSize];
    while (host.ReadLine(line, sizeof line) > 0) {
        if (startsWith(line, "END")) {
            result = failed ? 0 : 1;
            break;
        }
        // An error does not end the reading: later lines are still shown, and the failure is
        // remembered until END turns it into 0.
        const bool error = startsWith(line, "Error:");
        failed = failed || error;
        closeout_postStatus(1, line, 4, error ? 3 : 0);
        closeout_postProgress(1, -1, 0);
    }
    // Reached only if the stream stopped before END with no error reported, since END without an
    // error gives 1.
    if (!result && !failed)
        closeout_postStatus(1, "Lost connection to the server", 4, 3);
    host.OpenSession(1);
    return result;
}

int closeout_serverHandoff() {
    const std::string command = closeout_handoffCommand();
    if (command.empty())
        return 0;
    CHostConnection host;
    if (host.RunScript(g_session.user.c_str(), g_session.password.c_str(), "qorClose", command.c_str()) != 0)
        return 0;
    // -1 means undecided; the first line that settles the outcome ends the loop.
    int result = -1;
    char line[CHostConnection::kLineSize];
    while (result < 0 && host.ReadLine(line, sizeof line) > 0) {
        const HandoffLine h = closeout_parseHandoffLine(line);
        switch (h.kind) {
        case HandoffLine::Nothing:
            break;
        case HandoffLine::Message:
            closeout_postStatus(h.line, h.text.c_str(), h.style, 0);
            // Messages of style 0 or 1 end the hand-off as failed, and the user must answer a box;
            // other styles only update the status line.
            if (h.style == 0 || h.style == 1) {
                msg_box(h.text, "Server Handoff");
                result = 0;
            }
            break;
        case HandoffLine::Progress:
            closeout_postProgress(h.bar, h.position, h.maximum);
            break;
        case HandoffLine::Ok:
            result = 1;
            break;
        case HandoffLine::Error:
            closeout_postStatus(1, line, 4, 5);
            result = 0;
            break;
        }
    }
    if (result < 0)
        closeout_postStatus(1, "Lost connection to the server", 4, 3);
    host.OpenSession(1);
    return result > 0 ? 1 : 0;
}

// The date is YYYYMMDD, and -1 is returned when the file or the date cannot be used. Otherwise the
// result is whole days from that date to the file's last change, positive when the file is newer.
int closeout_fileAgeDays(const char* path, const char* date) {
    struct stat st {};
    if (!path || ::stat(path, &st) != 0 || !date || std::strlen(date) < 8)
        return -1;
    const time_t now = date_now();
    std::tm when{};
    // Starts from the current time of day, so the date is compared at this hour: at noon, 20250110
    // against a file changed January 12 at 18:00 is 2.25 days, cut to 2.
    localtime_r(&now, &when);
    when.tm_year = std::atoi(std::string(date, 4).c_str()) - 1900;
    when.tm_mon = std::atoi(std::string(date + 4, 2).c_str()) - 1;
    when.tm_mday = std::atoi(std::string(date + 6, 2).c_str());
    // Lets mktime work out daylight saving for the given date; today's flag could shift the result
    // by an hour.
    when.tm_isdst = -1;
    return static_cast<int>((st.st_mtime - std::mktime(&when)) / 86400);
}
