// leaverform.qor: the Record of Employment program. It takes no mode; its one window is
// "Record of Employment", and the program ends when that window closes.

#include "bindservices.h"
#include "messageboxes.h"
#include "numtext.h"
#include "roedlg.h"
#include "sessionwindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    num_useCNumericLocale();
    messageboxes_install();
    session_installWindowDressing();
    qorcommon_bindServices();
    CRoeDlg dialog;
    dialog.exec();
    return 0;
}
