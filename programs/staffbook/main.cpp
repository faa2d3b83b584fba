// staffbook.qor: the employees program. It takes no mode; its one window is "Employees", and
// the program ends when that window closes.

#include "bindservices.h"
#include "employeesdlg.h"
#include "messageboxes.h"
#include "sessionwindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    messageboxes_install();
    session_installWindowDressing();
    qorcommon_bindServices();
    CEmployeesDlg dialog;
    dialog.exec();
    return 0;
}
