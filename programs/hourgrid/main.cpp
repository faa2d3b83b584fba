// hourgrid.qor: the time sheets. The menu hands it a mode it does not read; its one window is
// "Time Sheets", and the program ends when that window closes.

#include "bindservices.h"
#include "messageboxes.h"
#include "numtext.h"
#include "sessionwindow.h"
#include "timesheetsdlg.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    num_useCNumericLocale();
    messageboxes_install();
    session_installWindowDressing();
    qorcommon_bindServices();
    CTimeSheetsDlg dialog;
    if (!dialog.ended())
        dialog.exec();
    return 0;
}
