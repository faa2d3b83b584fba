/*
 * Starts a program, holds the caller until it ends and passes its answer on through
 * child_setReplyText. child_launchModal prepares the environment that the child inherits, and
 * waitForChild then polls for the end while the parent is disabled or hidden. The parent can be
 * destroyed while events are processed, so after the wait it is reached only through a QPointer.
 * The stored reply is cleared at the start, so an early return leaves it empty.
 */
#include "childlaunch.h"

#include "childprogram.h"
#include "msgseam.h"
#include "process.h"
#include "processwindows.h"
#include "sessionwindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kPollMs = 10;

void showStartError(long error, const char* path) {
    char text[1200];
    std::snprintf(text, sizeof text, "Error :%ld trying to load %s", error, path);
    msg_box(text);
}

// A click on the waiting parent brings the modal child forward, as a modal window of the
// parent's own would come.
class ChildRaiser : public QObject {
public:
    explicit ChildRaiser(pid_t pid) : pid_(pid) {}
    // The click is passed on, not swallowed; raising the child is only a side effect.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::NonClientAreaMouseButtonPress)
            ui_activateProcessWindows(pid_);
        return QObject::eventFilter(watched, event);
    }

private:
    pid_t pid_;
};

// Polls the child every 10 ms; the parent's windows keep repainting and its timers fire.
void waitForChild(pid_t pid, QWidget* parent) {
    // Without an application object no event loop can run, so the wait sleeps between polls.
    if (!QCoreApplication::instance()) {
        while (!proc_hasEnded(pid))
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        return;
    }
    // A child that has already ended needs neither the filter nor the loop.
    if (proc_hasEnded(pid))
        return;
    // The parent is disabled meanwhile: its window, not its widgets, still hears the click.
    ChildRaiser raiser(pid);
    // The handle is null while the parent has no native window; the wait then goes on without the
    // click filter.
    QPointer<QWindow> window = parent && parent->window() ? parent->window()->windowHandle() : nullptr;
    if (window)
        window->installEventFilter(&raiser);
    // Removes the filter when the function is left. It is declared after the raiser and the window
    // pointer and so is destroyed before them, and the window may have gone in the meantime.
    struct Removal {
        QPointer<QWindow>& window;
        ChildRaiser& raiser;
        ~Removal() {
            if (window)
                window->removeEventFilter(&raiser);
        }
    } removal{window, raiser};
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (proc_hasEnded(pid))
            loop.quit();
    });
    poll.start(kPollMs);
    loop.exec();
}

} // namespace

void child_launchModal(const char* programPath, QWidget* parent, int wantReply, int hideParent) {
    child_setReplyText("");
    const char* shown = programPath ? programPath : "";
    std::string program = proc_resolveProgram(shown);
    if (program.empty() || access(program.c_str(), F_OK) != 0) {
        char text[1200];
        std::snprintf(text, sizeof text, "Could not find program %s", shown);
        msg_box(text);
        return;
    }

    std::string replyFile;
    if (wantReply) {
        // The file has to exist before the child starts, because its name is handed over in the
        // environment.
        replyFile = child_createReplyFile();
        if (replyFile.empty()) {
            // errno is read before any other call can overwrite it.
            showStartError(errno, shown);
            return;
        }
    }
    // These set this program's own environment, which the child copies when it starts, so they
    // must come before proc_spawn. The values stay until they are set again.
    setenv("QORPIPENAME", wantReply ? replyFile.c_str() : "NONE", 1);
    setenv("QORFOCUSMENU", "NO", 1);

    SpawnResult child = proc_spawn(program);
    if (child.pid < 0) {
        // No child will write to the reply file, so it is removed here.
        if (!replyFile.empty())
            unlink(replyFile.c_str());
        showStartError(child.error, shown);
        return;
    }

    QPointer<QWidget> guarded(parent);
    // The parent is touched only after a successful start, so a failed one leaves it usable.
    if (parent) {
        if (hideParent)
            parent->hide();
        else
            parent->setEnabled(false);
    }
    waitForChild(child.pid, guarded);
    if (guarded)
        guarded->setEnabled(true);

    if (wantReply) {
        std::string text;
        // A failed read is reported but does not end the function: the parent still has to come to
        // the front, after the message box has closed.
        if (!child_readReplyFile(replyFile, text))
            msg_box("Error reading from pipe");
        child_setReplyText(text);
    }
    if (guarded)
        ui_forceForeground(guarded);
}
