#pragma once
// What Select Module shows and checks, and the close-out history: the texts of each module's
// last close-out, the checks of "Next >", and the history rows from the GL close-out log (which
// must be open).

#include <string>
#include <vector>

// "Last Month End was on ... by user ...\nBackup Client: ...\n" with the automatic close-out
// state (AR, INV) or the GL period (GL). mode 1 month, 2 year.
std::string selectmodule_description(int module, int mode);
// "Next >" for the module chosen (0 none) in the mode: true when Select Module may close.
bool selectmodule_checkNext(int module, int mode, const char* today);

struct CloseHistoryRow {
    long drn = 0;
    std::string module, date, runDate, type, user, client, range;
};
// Per module 1 to 5 at most 14 GL updates, 4 year ends and 14 month ends, newest first.
std::vector<CloseHistoryRow> closeout_historyRows();
// "January" to "December"; empty for another number.
const char* closeout_fullMonthName(int month);

// Active Users: the users signed on to the client (a number, compared as one) other than this
// program's own Windows user on this computer: "User", "Time", "Computer". False when the log-in
// file is not open (the users cannot be checked).
struct ActiveUserRow {
    std::string user, time, computer;
};
bool activeusers_rows(const std::string& client, std::vector<ActiveUserRow>& rows);
