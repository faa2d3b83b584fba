/*
 * Starts and stops an on-screen keyboard program, or passes the request on through the local queue
 * in a remote session. Both functions choose between the two ways by g_session.remoteQueue, and
 * the process id in keyboardPid links a local start to its later stop.
 */
#include "onscreenkeyboard.h"

#include "localqueue.h"
#include "process.h"
#include "session.h"
#include "sessionenvironment.h"

#include <QSettings>
#include <QWidget>
#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

namespace {

// Owned here: the keyboard this program started, 0 when none runs.
pid_t& keyboardPid() {
    static pid_t pid = 0;
    return pid;
}

} // namespace

void osk_open(QWidget* window, int placeBelow) {
    // In a remote session the keyboard belongs on the user's own PC.
    if (!g_session.remoteQueue.empty()) {
        localq_writeRequest("OpenOSK", "", "");
        return;
    }
    QSettings settings("TessalyData", "Payroll");
    QString program = settings.value(kOnScreenKeyboardSetting, "onboard").toString();
    std::vector<std::string> args{program.toStdString()};
    if (placeBelow && window) {
        QRect frame = window->frameGeometry();
        // At least 800 wide: a window 600 wide at y 100 and 300 high gives "-y 400 -s 800x350".
        const int width = std::max(frame.width(), 800);
        const int top = frame.y() + frame.height();
        settings.beginGroup("Osk");
        settings.setValue("UseTextPrediction", 0);
        settings.setValue("ShowClearKeyboard", 0);
        settings.setValue("WindowLeft", frame.x());
        settings.setValue("WindowWidth", width);
        settings.setValue("WindowTop", top);
        settings.setValue("WindowHeight", 350);
        settings.endGroup();
        args.insert(args.end(), {"-x", std::to_string(frame.x()), "-y", std::to_string(top), "-s",
                                 std::to_string(width) + "x350"});
    }
    // Ends the keyboard started earlier, whose process id would otherwise be overwritten and lost.
    osk_close();
    const std::vector<std::string> environment = session_outsideEnvironment();
    SpawnOptions options;
    options.searchPath = true;
    options.detached = true;
    options.environment = &environment;
    SpawnResult r = proc_spawn(args[0], args, options);
    // A failed start is stored as 0, which osk_close takes as nothing to stop.
    keyboardPid() = r.pid > 0 ? r.pid : 0;
}

void osk_close() {
    if (!g_session.remoteQueue.empty()) {
        localq_writeRequest("CloseOSK", "", "");
        return;
    }
    pid_t& pid = keyboardPid();
    // kill with 0 or a negative number would signal a whole process group, hence the test.
    if (pid > 0 && !proc_hasEnded(pid))
        kill(pid, SIGTERM);
    pid = 0;
}
