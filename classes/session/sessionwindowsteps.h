#pragma once
// The window steps of the session start-up: icon, logo, status bar, theme colours, placement,
// taskbar identity, foreground, docking and the message to the menu at exit. The start-up
// decides when each step runs; a program with a window installs an implementation that does
// the work, while the plain one (the default, and what tests of the start-up use) does nothing.

#include <string>

class QWidget;

class SessionWindowSteps {
public:
    virtual ~SessionWindowSteps() = default;

    virtual void loadLogo() {}                                   // res_loadLogo
    virtual void setWindowIcon(QWidget* /*window*/) {}           // res_setWindowIcon
    virtual void createStatusBar(QWidget* /*window*/) {}         // statusbar_create
    virtual void setDefaultThemeColors() {}                      // ui_setDefaultThemeColors
    virtual void placeWindow(QWidget* /*window*/) {}             // session_placeWindow(window, 0, 0, 0, 0)
    virtual void setAppUserModelId(const std::string& /*id*/) {} // session_setAppUserModelId
    // The green caption and border of a maker-internal test server.
    virtual void markTestServer(QWidget* /*window*/) {}
    virtual void forceForeground(QWidget* /*window*/) {} // ui_forceForeground
    // Makes dockParent (the handle from QORDOCKMENUHWND) the window's parent and tells the
    // menu (WM_MODULEDOCKED). The start-up empties QORDOCKMENUHWND itself afterwards.
    virtual void dock(QWidget* /*window*/, long long /*dockParent*/, long long /*menuWindow*/) {}
    // The product title of session_windowTitle, for pane 3 of the status bar when it exists.
    virtual void setStatusTitle(const std::string& /*productTitle*/) {}
    // Called from the exit hook when the menu is to be told (WM_MODULEENDED, wParam = pid).
    virtual void postModuleEnded(long long /*menuWindow*/, long long /*processId*/) {}
    // ui_findWindowByTitle, for the PDF viewer's check for an export already open: 0 none,
    // 3 the PDF viewer, 1 another window.
    virtual int findWindowByTitle(const char* /*text*/, int /*flags*/) { return 0; }
};

// The steps the start-up calls. The object is not owned and must live until the process
// ends, since the exit hook calls it; null restores the plain steps.
void session_setWindowSteps(SessionWindowSteps* steps);
SessionWindowSteps& session_windowSteps();
