// pagepeek.qor: the report viewer. A program starts it with the file and the module in the
// environment and, at times, a control file of options; it shows the file and prints it.

#include "bindservices.h"
#include "messageboxes.h"
#include "numtext.h"
#include "sessionwindow.h"
#include "viewerdlg.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    num_useCNumericLocale();
    messageboxes_install();
    session_installWindowDressing();
    qorcommon_bindServices();
    CViewerDlg viewer;
    // A hidden viewer ends with its automatic print; one that was shown ends when it closes.
    if (viewer.options().hideWindow) {
        if (viewer.options().autoPrint)
            viewer.OnPrint();
        return 0;
    }
    viewer.exec();
    return 0;
}
