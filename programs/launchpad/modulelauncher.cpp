/*
 * Starts the menu's module programs as separate processes and keeps the list of those believed to
 * be running. start() first drops ended entries, then switches to a module that is already open,
 * refuses when the list is full, or sets the environment, finds the program file and spawns it. An
 * entry stays until ended() or dropEnded() removes it, and checkRunning() reads the same list to
 * tell whether the client may close. The tables at the top feed the menu's tabs and buttons.
 */
#include "modulelauncher.h"

#include "childprogram.h"
#include "errorreason.h"
#include "msgseam.h"
#include "process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

const MenuTabDef kMenuTabDefs[kMenuTabs] = {
    {"Employees", "employee.ico"},   {"Prepare Payroll", "prepare.ico"}, {"Pay Employees", "process.ico"},
    {"Reports", "report.ico"},       {"Period Closing", "closeout.ico"}, {"Configuration", "config.ico"},
};

// The first number is an index into kMenuTabDefs. The menu makes its buttons in this order and
// uses the position here as the button's index, so a new entry also shifts the index of those
// after it. Entries may share a program and differ in mode, as the two wagerun.qor ones do.
const std::vector<ModuleButtonDef> kModuleButtons = {
    {0, "staffbook.qor", "Employee Maintenance", "Add New or Modify Existing\nEmployees", "employee.ico", ""},
    {0, "leaverform.qor", "Employee ROE", "Issue Record of Employment", "recEmp.ico", ""},
    {1, "hourgrid.qor", "Timesheets", "Enter Employee Hours Worked or Salary Amounts", "timesheet.ico", ""},
    {2, "wagerun.qor", "Calculate Payroll", "Calculate and Print Payments\n (plus Vacation or Bonuses)",
     "cheque.ico", ""},
    {2, "wagerun.qor", "Advances", "Issue Advance Payments", "advance.ico", "A"},
    {2, "banklink.qor", "Auto Deposit", "Auto Deposit Submission", "autodep.ico", ""},
    {2, "payreverse.qor", "Cheque Reversal", "Reverse Payments", "reverse.ico", ""},
    {3, "ledgerprint.qor", "Reports", "Payroll Reports", "report.ico", ""},
    {3, "chequematch.qor", "Cheque Reconcile", "Reconcile Cheques", "reconcile.ico", ""},
    {3, "yearform.qor", "T4 Slips", "Issue Employee T4s", "t4form.ico", ""},
    {3, "filecabinet.qor", "Documents", "View or Email Employee payment stubs and documents", "pdf.ico", ""},
    {4, "periodseal.qor", "Closing - Month End", "Monthly Closing\n\n(After last Payroll of Month)",
     "monthend.ico", "sm"},
    {4, "periodseal.qor", "Closing - Year End", "Year End Closing", "yearend.ico", "sy"},
    {5, "toolbench.qor", "Client Configuration", "Client Configuration", "config.ico", ""},
    {5, "formdesign.qor", "Custom Reports", "Custom Reports Setup", "", ""},
    {5, "massupdate.qor", "Global Changes", "Global Changes", "", ""},
};

CRunningModules& modules_list() {
    static CRunningModules list;
    return list;
}

std::string module_programPath(const std::string& program) {
    // Only a plain file name names a module: never a path that leaves the program folder.
    if (program.empty() || program.find('/') != std::string::npos || program == "." || program == "..")
        return std::string();
    const std::filesystem::path folder = proc_programFolder();
    for (const std::filesystem::path& candidate : {folder / program, folder / "payroll" / program}) {
        // X_OK also holds for a folder that may be entered, so the second test is needed to pass
        // over a folder of that name.
        if (::access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate))
            return candidate.string();
    }
    return std::string();
}

void CRunningModules::dropEnded() {
    // A module that crashed never reports: its place is freed once its process is gone.
    std::erase_if(m_entries, [](const RunningModule& m) { return proc_hasEnded(m.pid); });
}

CRunningModules::Start CRunningModules::start(const std::string& program, const std::string& mode,
                                              const std::string& title, const ModuleContext& context) {
    // Done first, so that a module that has ended is neither switched to nor counted against the
    // limit below.
    dropEnded();
    // The program name alone decides, not the mode: with wagerun.qor open for Calculate Payroll, a
    // press on Advances switches to that process.
    for (const RunningModule& m : m_entries)
        if (m.program == program) {
            char text[160];
            std::snprintf(text, sizeof text, "%s already running, attempting to switch", title.c_str());
            if (m_hooks.showBriefly)
                m_hooks.showBriefly(text);
            if (m_hooks.bringForward)
                m_hooks.bringForward(m.pid);
            return Start::Switched;
        }
    if (static_cast<int>(m_entries.size()) >= kMaxModules) {
        msg_box("Too many windows open, please close and try again");
        return Start::TooMany;
    }

    // The environment has to be complete before the spawn, since the new process takes its values
    // from it. setenv copies its strings, so the temporaries of to_string below may end with their
    // line.
    setenv("QORPAYCL", context.client.c_str(), 1);
    // The variable must be removed and not just skipped: after a start with "sy", a module without
    // a mode would otherwise inherit that value.
    if (mode.empty())
        unsetenv("QORLINENO");
    else
        setenv("QORLINENO", mode.c_str(), 1);
    setenv("QORPAYPATH", context.dataFolder.c_str(), 1);
    setenv("QORPAYALONE", "YES", 1);
    setenv("QORFOCUSMENU", "YES", 1);
    setenv("QORSCR_TOP", std::to_string(context.top).c_str(), 1);
    setenv("QORSCR_LEFT", std::to_string(context.left).c_str(), 1);

    const std::string path = module_programPath(program);
    // An empty path never reaches proc_spawn; ENOENT fills in the reason, so both kinds of failure
    // end in the same message.
    SpawnResult result;
    if (path.empty())
        result.error = ENOENT;
    else
        result = proc_spawn(path);
    if (result.pid <= 0) {
        msg_box(text_startFailure(program, path.empty() ? child_programPlace(program) : path, result.error));
        return Start::Failed;
    }
    // The cut to 60 characters keeps the title well within the 200 byte text of checkRunning().
    m_entries.push_back(RunningModule{result.pid, program.substr(0, 30), title.substr(0, 60)});
    return Start::Started;
}

int CRunningModules::checkRunning() {
    dropEnded();
    if (m_entries.empty())
        return 1;
    char text[200];
    std::snprintf(text, sizeof text, "The %s program is still running\nplease close before continuing",
                  m_entries.front().title.c_str());
    msg_box(text);
    return 0;
}

// False also comes back when dropEnded() removed the entry before the module's message was
// handled.
bool CRunningModules::ended(long long pid) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->pid == pid) {
            // Collected now, so the process leaves no zombie behind.
            proc_hasEnded(it->pid);
            m_entries.erase(it);
            return true;
        }
    return false;
}
