// toolbench.qor: the payroll's settings program. It takes no mode; its one window is
// "Payroll Utilities", and the program ends when that window closes.

#include "bindservices.h"
#include "messageboxes.h"
#include "payutilitiesdlg.h"
#include "sessionwindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    messageboxes_install();
    session_installWindowDressing();
    qorcommon_bindServices();
    CPayUtilitiesDlg dialog;
    dialog.exec();
    return 0;
}
