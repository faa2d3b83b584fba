#pragma once
// The period close program's close of the payroll month or year, without a window: the file
// set and the close configuration read at start, the description the dialog shows, and the
// close itself (backups, the payroll close-out, the close log and the payroll-closed marker).
// Questions and messages go through the message seam; progress through the message window's
// status lines (closeout_postStatus).

#include <string>

enum PeriodCloseType { PERIOD_MONTH = 1, PERIOD_YEAR = 2 };

struct PeriodCloseState {
    int closeType = PERIOD_MONTH;
    bool payAlone = false;
    bool glFlag = false;    // gllive is in the GL folder
    bool backupDir = false; // "<payroll folder>/BAK" exists
    std::string autoBackupClient; // from pyclose; the client itself when it names none
};

// The payroll client's file set checked, the close configuration and the GL period read into
// g_closeout and the state. 1; 0 after the record-size message of a file that does not fit.
int periodclose_openFiles(PeriodCloseState& state);
// The auto-backup client of a pyclose text ("" when it names none).
std::string periodclose_autoBackupClient(const std::string& configuration);
// The caption and the description text of the dialog.
std::string periodclose_caption(const PeriodCloseState& state);
std::string periodclose_description(const PeriodCloseState& state);
// "DD-Mon-YY" of the close log's last change; "" without a close log.
std::string periodclose_lastMonthEnd();

// "Proceed": 1 closed (log line written, marker written unless payroll-alone); 0 stopped,
// every stop before the close itself leaving the files as they were.
int periodclose_proceed(PeriodCloseState& state);
