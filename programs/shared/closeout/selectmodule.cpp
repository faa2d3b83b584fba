/*
 * Prepares what a user sees and must confirm before closing a module, and lists past closes and
 * signed-on users. The client numbers, the backup clients and the GL period come from g_closeout,
 * and the names that mark this program's own login from g_session. The module description and the
 * history rows are both built from the GL close-out log and hide user names alike for a demo
 * client. The check before a close asks its questions one after another, and a single refusal ends
 * it.
 */
#include "selectmodule.h"

#include "autoclose.h"
#include "closeoutstate.h"
#include "datetext.h"
#include "glcloselog.h"
#include "msgseam.h"
#include "qorlogins.h"
#include "sessionenvironment.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A date that date_toDisplay cannot convert is shown as it stands in the log.
std::string display(const std::string& date) {
    char out[16];
    return date_toDisplay(date.c_str(), out, sizeof out) ? std::string(out) : date;
}

// The log's System Date YYMMDD as MMDDYY.
std::string runDateOf(const GlCloseLogEntry& e) {
    // Turned round so it can be compared with the entry's closeDate: "250131" gives "0131" + "25"
    // = "013125". A system date of another length gives an empty text, shown as "<Unknown>".
    return e.systemDate.size() == 6 ? e.systemDate.substr(2, 4) + e.systemDate.substr(0, 2) : std::string();
}

std::string shownUser(const std::string& user) {
    return g_session.demoClient ? "admin" : user;
}

// The entries are read again on each call, so the state shown is the current one. A client without
// an entry and one whose flag is not 'Y' both count as "Disabled".
std::string autoCloseState(const std::string& client) {
    if (!autoclose_read(""))
        return "Not Configured";
    const AutoCloseEntry* e = autoclose_find(client);
    return e && e->enabled == 'Y' ? "Enabled" : "Disabled";
}

} // namespace

const char* closeout_fullMonthName(int month) {
    static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    // The range check comes before the index is formed, so 0 or 13 never reaches the array.
    return month >= 1 && month <= 12 ? names[month - 1] : "";
}

std::string selectmodule_description(int module, int mode) {
    const char* kind = mode == CLOSE_YEAR ? "Year" : "Month";
    const char type = mode == CLOSE_YEAR ? 'Y' : 'M';
    const std::string& client = g_closeout.client[static_cast<size_t>(module)];
    const CloseConfig& c = g_closeout.config[static_cast<size_t>(module)];
    GlCloseLogEntry e;
    const bool found = glcloselog_lastEntry(type, module, client.c_str(), &e);
    // Without a log entry the run date and the user stay empty and the sentence is still built,
    // reading "on <Unknown> by user" with no name.
    const std::string run = found ? runDateOf(e) : std::string();
    const std::string runText = found && !run.empty() ? display(run) : "<Unknown>";
    const std::string user = found ? shownUser(e.userName) : std::string();
    const std::string& backup = mode == CLOSE_YEAR ? c.yeClient : c.meClient;
    char text[512];
    // The period is named only when it differs from the day the close was run: a close for 013125
    // run on 020325 shows both dates, one run on 013125 itself shows just that day.
    if (found && !e.closeDate.empty() && e.closeDate != run)
        std::snprintf(text, sizeof text, "Last %s End was on %s for period %s by user %s\nBackup Client: %s\n", kind,
                      runText.c_str(), display(e.closeDate).c_str(), user.c_str(), backup.c_str());
    else
        std::snprintf(text, sizeof text, "Last %s End was on %s by user %s\nBackup Client: %s\n", kind,
                      runText.c_str(), user.c_str(), backup.c_str());
    // Copied out here because the GL line below writes into the same buffer.
    std::string out = text;
    if (module == MODULE_AR || module == MODULE_INV)
        out += std::string("Automatic ") + kind + " End: " + autoCloseState(client);
    if (module == MODULE_GL) {
        const GlPeriod& p = g_closeout.glPeriod;
        std::snprintf(text, sizeof text, "Current GL Period is %d (%s)", p.period,
                      closeout_fullMonthName(p.calendarMonth));
        out += text;
    }
    return out;
}

// The checks run in a fixed order and the first one that refuses ends them. Questions about
// automatic close-outs come before those about the GL period, so a user may answer one prompt and
// still be refused by a later check.
bool selectmodule_checkNext(int module, int mode, const char* today) {
    // Has to stand first: the module number is used further down to index the client array.
    if (module < 1) {
        msg_box("Please select a Module", "Module");
        return false;
    }
    const char type = mode == CLOSE_YEAR ? 'Y' : 'M';
    if (module == MODULE_AR) {
        // The inventory close must be of the same kind, month for month and year for year, and at
        // most three days away. Closed on the 28th, the AR close passes on the 31st (3 days) and
        // is refused a day later (4 days).
        const std::string last = glcloselog_lastClose(type, MODULE_INV, g_closeout.client[MODULE_INV].c_str());
        if (last.empty() || std::abs(date_daysBetween(last.c_str(), today)) >= 4) {
            msg_box("Inventory close must take place before AR close", "CloseOut");
            return false;
        }
    }
    if (module == MODULE_AR || module == MODULE_AP || module == MODULE_INV) {
        autoclose_read("");
        const AutoCloseEntry* e = autoclose_find(g_closeout.client[static_cast<size_t>(module)]);
        // The question appears only for an enabled client. Yes is choice 0, so any other answer
        // stops the close.
        if (e && e->enabled == 'Y' &&
            msg_choose("Warning:\nClient is configured for Automatic Close Outs\nManual Close Out is not "
                       "recommended\n\nOverride and Continue ?",
                       "Automatic Close Out Configured", {"Yes", "No"}, 1) != 0)
            return false;
    }
    const int period = g_closeout.glPeriod.period;
    if (mode != CLOSE_YEAR && module == MODULE_GL && period == 12 &&
        msg_box("GL Month End for Fiscal Period 12 will also require Year End.\n\nProceeding with GL Month End "
                "will automatically perform Year End\n\nProceed ?",
                "GL in Last Fiscal Month", MsgYesNo) != AnswerYes)
        return false;
    // Not limited to GL: while the GL stands at period 13, a month end of any module is refused
    // until the year end is done.
    if (mode != CLOSE_YEAR && period == 13) {
        msg_box("A GL Month End was performed in period 12, a GL Year End is required", "GL Period");
        return false;
    }
    // A GL year end expects period 13, the state after the month end of period 12. In any other
    // period the user has to confirm; the year ends of other modules skip this question.
    if (mode == CLOSE_YEAR && module == MODULE_GL && period != 13)
        return msg_choose("A month end has not taken place for fiscal period 12\n\nIgnore and Continue ?",
                          "Year Incomplete", {"Yes", "No"}, 1) == 0;
    return true;
}

std::vector<CloseHistoryRow> closeout_historyRows() {
    std::vector<CloseHistoryRow> rows;
    // Rows come out grouped by module, then GL updates, year ends and month ends, so newest first
    // holds within each group and not over the whole list.
    for (int module = 1; module <= 5; ++module)
        for (auto [type, limit] : {std::pair<char, int>{'G', 14}, {'Y', 4}, {'M', 14}})
            for (const GlCloseLogRow& r : glcloselog_newest(type, module, limit)) {
                const GlCloseLogEntry& e = r.entry;
                CloseHistoryRow row;
                row.drn = r.address;
                row.module = closeout_moduleName(module);
                row.date = e.closeDate;
                char run[40];
                // A system date of "250131" prints as "2025 01-31" followed by the time. The
                // precision in the format cuts each part to two characters, and the length tests
                // keep the pointer from moving past the end of a short date.
                std::snprintf(run, sizeof run, "20%2.2s %2.2s-%2.2s %s", e.systemDate.c_str(),
                              e.systemDate.size() >= 4 ? e.systemDate.c_str() + 2 : "",
                              e.systemDate.size() >= 6 ? e.systemDate.c_str() + 4 : "", e.systemTime.c_str());
                row.runDate = run;
                row.type = type == 'G' ? "Update GL" : std::string(type == 'Y' ? "Year" : "Month") + " End";
                row.user = shownUser(e.userName);
                row.client = e.client;
                // No range at all leaves the column empty. A start that is missing or equal to the
                // close date says nothing of its own, so just the end is shown.
                if (e.rangeStart.empty() && e.rangeEnd.empty())
                    row.range.clear();
                else if (e.rangeStart.empty() || e.rangeStart == e.closeDate)
                    row.range = "Up to " + e.rangeEnd;
                else
                    row.range = e.rangeStart + " " + e.rangeEnd;
                rows.push_back(row);
            }
    return rows;
}

bool activeusers_rows(const std::string& client, std::vector<ActiveUserRow>& rows) {
    // Emptied before the log-in list is read, so a false result leaves no rows of an earlier call
    // behind.
    rows.clear();
    std::vector<QorLoginRecord> records;
    if (!qorlogins_list(records))
        return false;
    // Both calls come before the loop, which compares each login with the names held in g_session.
    session_getWindowsUser();
    session_getComputerName();
    // Compared as numbers, so "0044" and "44" are the same client.
    const int wanted = std::atoi(client.c_str());
    for (const QorLoginRecord& r : records) {
        if (std::atoi(r.client.c_str()) != wanted)
            continue;
        // Both names must match for a login to be left out. The same Windows user on another
        // computer is still listed.
        if (r.windowsUser == g_session.windowsUser && r.computer == g_session.computerName)
            continue;
        char date[16] = "";
        date_toDisplay(r.date.c_str(), date, sizeof date);
        rows.push_back({r.user, std::string(date) + " " + r.time, r.windowsUser + "/" + r.computer});
    }
    return true;
}
