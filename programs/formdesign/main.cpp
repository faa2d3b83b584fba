// formdesign.qor: the custom report setup program. It asks for the report type, then shows
// "Custom Report Setup"; the program ends when that window closes, after a save, or when the
// type is not chosen.

#include "bindservices.h"
#include "customreportdlg.h"
#include "messageboxes.h"
#include "numtext.h"
#include "sessionwindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    num_useCNumericLocale();
    if (QGuiApplication::platformName() != "offscreen")
        messageboxes_install();
    session_installWindowDressing();
    qorcommon_bindServices();
    CCustomReportDlg dialog;
    if (!dialog.Start())
        return 0;
    dialog.exec();
    return 0;
}
