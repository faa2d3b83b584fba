/*
 * Maps button and command ids to programs and starts those programs as child processes. A start
 * passes its inputs through this process's own environment, so the variables must be set before
 * the spawn, and they keep their values until the next start overwrites them. The exit code is the
 * one result handed back, and it needs a waited start. The time sheet reset starts no program: it
 * rewrites the pay-transaction file from here, between opening and closing it.
 */
#include "modulelaunch.h"

#include "childprogram.h"
#include "datapath.h"
#include "deskstate.h"
#include "errorreason.h"
#include "filetext.h"
#include "msgseam.h"
#include "paytp.h"
#include "process.h"
#include "sessionwindow.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

// Ids must be unique because the lookup stops at the first match. Programs may repeat and then
// differ by mode: 1016 and 1024 both start wagerun.qor, with "0" and "A".
const std::vector<DeskModule> kDeskModules = {
    {1014, "Time Sheet Input", "hourgrid.qor", "0"},
    {1007, "Add/Change/Delete", "staffbook.qor", "R"},
    {1008, "Record of Employment", "leaverform.qor", "0"},
    {1016, "Calculate Payroll", "wagerun.qor", "0"},
    {1024, "Issue Advances", "wagerun.qor", "A"},
    {1025, "Reconcile Cheques", "chequematch.qor", "0"},
    {1026, "Reverse Payments", "payreverse.qor", "0"},
    {1057, "Bank Submission", "banklink.qor", "0"},
    {1018, "Report Viewer", "ledgerprint.qor", "0"},
    {1032, "Issue T4 Slips", "yearform.qor", "0"},
    {1021, "Administration", "toolbench.qor", "0"},
    {1036, "Add New Client", "clientwright.qor", "0"},
    {1042, "Global Changes", "massupdate.qor", "0"},
    {32775, "Monthly Summary", "formdesign.qor", "0"},
    {32776, "Yearly Summary", "formdesign.qor", "Y"},
    {32777, "Employee Report", "formdesign.qor", "E"},
    {32778, "YTD Report", "formdesign.qor", "D"},
    {32792, "Close EI Pay Period", "periodseal.qor", "p"},
    {32793, "Month / Year End", "periodseal.qor", "s"},
};

// Null for an id that is not in the table. The pointer refers into the constant table, so callers
// must not free it.
const DeskModule* desk_module(int id) {
    for (const DeskModule& m : kDeskModules)
        if (m.id == id)
            return &m;
    return nullptr;
}

namespace {

// Only a plain file name in the program folder names a program.
std::string programPath(const std::string& program) {
    if (program.empty() || program.find('/') != std::string::npos || program == "." || program == "..")
        return std::string();
    const std::filesystem::path path = std::filesystem::path(proc_programFolder()) / program;
    std::error_code ec;
    // Folders can pass the X_OK test too, hence the second check. With the error code argument a
    // failing file query gives false instead of throwing.
    if (::access(path.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(path, ec))
        return path.string();
    return std::string();
}

} // namespace

int launch_module(const std::string& program, QWidget* owner, const std::string& mode, bool wait, int* exitCode) {
    // Set before anything can fail, so a failed start, a start without waiting and an abnormal end
    // all leave -1.
    if (exitCode)
        *exitCode = -1;
    DeskState& state = desk_state();
    state.stateLetter = mode;
    setenv("QORPAYCL", state.client.c_str(), 1);
    if (mode.empty())
        unsetenv("QORLINENO");
    else
        setenv("QORLINENO", mode.c_str(), 1);
    setenv("QORPAYPATH", state.dataFolder.c_str(), 1);
    setenv("QORPAYALONE", "YES", 1);
    setenv("QORFOCUSMENU", "YES", 1);
    // This menu hears no module's end: a handle inherited from elsewhere is not handed on.
    unsetenv("QORMENUHWND");

    // An empty path means the name was refused or no executable file was found; both are reported
    // as ENOENT without trying a spawn.
    const std::string path = programPath(program);
    SpawnResult started;
    if (path.empty())
        started.error = ENOENT;
    else
        started = proc_spawn(path);
    if (started.pid <= 0) {
        msg_box(text_startFailure(program, path.empty() ? child_programPlace(program) : path, started.error));
        return 0;
    }
    if (!wait) {
        proc_detach(started.pid);
        return 0;
    }
    if (owner)
        owner->setEnabled(false);
    int status = 0;
    // Events are still handled in this loop, so the disabled owner is what keeps the user from
    // clicking its buttons during the wait.
    while (!proc_hasEnded(started.pid, &status)) {
        // The window keeps painting while it waits.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(100);
    }
    if (owner) {
        owner->setEnabled(true);
        ui_forceForeground(owner);
        owner->raise();
        owner->activateWindow();
    }
    // A child ended by a signal has no exit code, so the -1 from the top stays; one that ends with
    // exit(3) gives 3.
    if (exitCode && WIFEXITED(status))
        *exitCode = WEXITSTATUS(status);
    return 0;
}

bool desk_hasBankSettings() {
    return ::access(db_makeFileName("paydepinfo."), R_OK) == 0;
}

int timesheet_reset() {
    if (!paytp_open())
        return -1;
    // Counted before the table is replaced below, since this is the number the caller gets back.
    const int entries = paytp_count();
    std::string error;
    const bool written = file_replaceContents(db_makeFileName("paytp."), "0\n", &error);
    // The lock ends with the close; nothing in memory is written back over the new file.
    paytp_table().assign(1, PayTransaction{});
    paytp_close();
    // Checked after the close, so the lock is not held while the message box waits for the user.
    if (!written) {
        msg_box("Could not write to paytp.xx, Contact QOR\n\n" + error);
        return -1;
    }
    return entries;
}
