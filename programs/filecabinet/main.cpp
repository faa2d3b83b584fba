// filecabinet.qor: the payroll documents. The menu starts it; its one window lists the stored
// pay stubs and T4 slips, opens and mails them; the program ends with it.

#include "bindservices.h"
#include "filecabinetdlg.h"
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
    CPayrollDocumentsDlg dialog;
    dialog.exec();
    return 0;
}
