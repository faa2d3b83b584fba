// chequematch.qor: the cheque reconcile program. It takes no mode; its one window holds the
// client's cheque list locked for the whole run and the program ends with it.

#include "bindservices.h"
#include "chequematchdlg.h"
#include "messageboxes.h"
#include "numtext.h"
#include "sessionwindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    num_useCNumericLocale();
    messageboxes_install();
    session_installWindowDressing();
    qorcommon_bindServices();
    CChequeMatchDlg dialog;
    if (!dialog.ended())
        dialog.exec();
    return 0;
}
