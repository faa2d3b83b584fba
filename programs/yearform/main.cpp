// yearform.qor: the T4 slips program. Its one window is "T4 Slips"; the program ends when that
// window closes.

#include "bindservices.h"
#include "messageboxes.h"
#include "sessionwindow.h"
#include "t4slipsdlg.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    messageboxes_install();
    session_installWindowDressing();
    qorcommon_bindServices();
    CT4SlipsDlg dialog;
    dialog.exec();
    return 0;
}
