#pragma once
// The window steps of the session start-up on Qt: icon, status bar, placement, taskbar
// identity, foreground, docking and the message to the menu at exit.

#include "sessionwindowsteps.h"

#include <string>

class QWidget;

// Places the window on the monitor nearest to (QORSCR_LEFT, QORSCR_TOP), within its work
// area. Width and height: non-zero is used, 0 keeps the current one, -1 the whole work area.
// Modes: 0 centre, 1 left (top) edge, 2 right (bottom) edge, other values keep the position.
void session_placeWindow(QWidget* window, int horizontalMode, int verticalMode, int width, int height);

// The program's identity on the taskbar: the desktop's application id.
void session_setAppUserModelId(const std::string& id);

// Restores, raises and activates the window, and shows it on top once more 10 ms later (a
// hidden window included). The desktop may still refuse to hand over the focus.
bool ui_forceForeground(QWidget* window);

// The Qt implementation of the start-up's window steps.
class SessionWindowDressing : public SessionWindowSteps {
public:
    void loadLogo() override;
    void setWindowIcon(QWidget* window) override;
    void createStatusBar(QWidget* window) override;
    void setDefaultThemeColors() override;
    void placeWindow(QWidget* window) override;
    void setAppUserModelId(const std::string& id) override;
    void markTestServer(QWidget* window) override;
    void forceForeground(QWidget* window) override;
    void dock(QWidget* window, long long dockParent, long long menuWindow) override;
    void setStatusTitle(const std::string& productTitle) override;
    void postModuleEnded(long long menuWindow, long long processId) override;
    int findWindowByTitle(const char* text, int flags) override;
};

// Installs the Qt window steps (and the printers of print jobs) for the rest of the process;
// every program with a window calls it before the session start-up.
void session_installWindowDressing();

