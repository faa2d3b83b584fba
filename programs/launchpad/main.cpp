// launchpad.qor: the newer menu. Its client-select window lives for the whole run; opening a
// client shows the main menu until the client is closed.

#include "archivedlgs.h"
#include "bindservices.h"
#include "clientselectdlg.h"
#include "messageboxes.h"
#include "modulelauncher.h"
#include "qorcommon.h"
#include "sessionwindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <csignal>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Modules are children the menu never waits for; their exits are collected as they come.
    messageboxes_install();
    session_installWindowDressing();
    qorcommon_bindServices();
    archivedlg_bindHooks();
    CRunningModules::Hooks hooks;
    hooks.showBriefly = [](const std::string& text) {
        _messagewindow_settext(text.c_str());
        QEventLoop wait;
        QTimer::singleShot(1000, &wait, &QEventLoop::quit);
        wait.exec();
        _messagewindow_settext("");
    };
    modules_list().setHooks(hooks);
    QTimer collect;
    QObject::connect(&collect, &QTimer::timeout, [] { modules_list().dropEnded(); });
    collect.start(2000);
    CClientSelectDlg window;
    window.show();
    window.exec();
    return 0;
}
