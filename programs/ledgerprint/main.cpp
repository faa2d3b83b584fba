// ledgerprint.qor: the payroll reports program. Its one window is "Payroll Reports"; the
// program ends when that window closes, or at its start when a data file's record length is
// not the one it knows (exit code 1).

#include "bindservices.h"
#include "messageboxes.h"
#include "numtext.h"
#include "payreportsdlg.h"
#include "sessionwindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    num_useCNumericLocale();
    // Without a screen nobody can answer a box: the seam's default handler writes the messages to
    // standard error.
    if (QGuiApplication::platformName() != "offscreen")
        messageboxes_install();
    session_installWindowDressing();
    qorcommon_bindServices();
    CPayReportsDlg dialog;
    if (!dialog.Start())
        return 1;
    dialog.exec();
    return 0;
}
