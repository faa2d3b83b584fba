// massupdate.qor: global changes to employee records. It refuses to run while the employees
// program is open; its one window stays until closed.

#include "bindservices.h"
#include "globalchangesdlg.h"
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
    CGlobalChangesDlg dialog;
    if (!dialog.ended())
        dialog.exec();
    return 0;
}
