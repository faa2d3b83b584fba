// punchlog.qor: the time clock. It takes no mode; its one window is "Time Cards", usually left
// open on a shared computer, and the program ends when that window closes.

#include "bindservices.h"
#include "messageboxes.h"
#include "sessionwindow.h"
#include "timecardsdlg.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    messageboxes_install();
    session_installWindowDressing();
    qorcommon_bindServices();
    CTimeCardsDlg dialog;
    dialog.exec();
    return 0;
}
