#pragma once
// The main window's module starts: every program runs as a process of its own, handed the
// client, its mode and the data folder through the environment. Only the client creator (mode
// "X") and the data-conversion program are waited for, with the window disabled and its events
// still running.

#include <string>
#include <vector>

class QWidget;

struct DeskModule {
    int id; // the button or menu command
    const char* caption;
    const char* program;
    const char* mode;
};
// Every button and pop-up command of the main window that starts a program.
extern const std::vector<DeskModule> kDeskModules;
const DeskModule* desk_module(int id);

// Stores the mode as the state letter, puts QORPAYCL, QORLINENO (removed for an empty mode),
// QORPAYPATH, QORPAYALONE and QORFOCUSMENU and starts the program from the program folder.
// One that cannot be started gives "Error :%ld trying to load %s". With wait the owner is
// disabled until the program ended (polled every 100 ms). Returns 0; exitCode gets the program's
// exit code after a wait, -1 when it could not be started (or did not end normally).
int launch_module(const std::string& program, QWidget* owner, const std::string& mode, bool wait,
                  int* exitCode = nullptr);

// The client's bank settings ("paydepinfo.") exist: "Bank Submission" may be used.
bool desk_hasBankSettings();

// Time Sheet Reset: under the pay-transaction file's lock, the file becomes the single line
// "0\n". The number of entries it held, or -1 when the lock was refused or the file could not be
// rewritten (the message has been shown).
int timesheet_reset();
