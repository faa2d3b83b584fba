// payreverse.qor: the payment reversal. The menu starts it as its summary-edit entry; its one
// window lists an employee's posted payments and reverses one; the program ends with it.

#include "bindservices.h"
#include "messageboxes.h"
#include "numtext.h"
#include "reversepaymentsdlg.h"
#include "sessionwindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    num_useCNumericLocale();
    messageboxes_install();
    session_installWindowDressing();
    qorcommon_bindServices();
    CReversePaymentsDlg dialog;
    if (!dialog.ended())
        dialog.exec();
    return 0;
}
