// wagedesk.qor: the program the user starts. Its main window lives for the whole run; every
// module it starts is a program of its own.

#include "bindservices.h"
#include "clientarchive.h"
#include "dataupgrade.h"
#include "deskhooks.h"
#include "isam.h"
#include "maindlg.h"
#include "messageboxes.h"
#include "qorcommon.h"
#include "sessionwindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    messageboxes_install();
    session_installWindowDressing();
    qorcommon_bindServices();
    // The kit serves the client files the window and the stamp check read.
    INTISAM(12, 25, 4);
    CPayrollMainDlg window;
    ClientArchiveHooks hooks;
    hooks.showMessage = [](const std::string& text) { _messagewindow_settext(text.c_str()); };
    hooks.askPassword = [&window](const std::string&) { return desk_typedPassword(&window); };
    archive_setHooks(hooks);
    UpgradeHooks upgrade;
    upgrade.showMessage = [](const std::string& text) { _messagewindow_settext(text.c_str()); };
    upgrade_setHooks(upgrade);
    const int code = window.startUp();
    if (code >= 0)
        return code;
    window.exec();
    return window.exitCode();
}
