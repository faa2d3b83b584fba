// cyclelock.qor: the period close program. The menu's mode in QORLINENO picks the one dialog:
// "G" the GL update from payroll, "P" the EI pay period close, "Y" the year end, anything
// else the month end. The program ends when the dialog closes.

#include "bindservices.h"
#include "eipayperiodclosedlg.h"
#include "glupdatedlg.h"
#include "messageboxes.h"
#include "periodclosedlg.h"
#include "sessionwindow.h"

#include <QApplication>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Without a screen nobody can answer a box: the seam's default handler writes the messages to
    // standard error and takes their first button.
    if (QGuiApplication::platformName() != "offscreen")
        messageboxes_install();
    session_installWindowDressing();
    qorcommon_bindServices();
    const char* value = std::getenv("QORLINENO");
    const std::string mode = value ? value : "";
    if (mode == "G") {
        CGLUpdateDlg dialog;
        if (dialog.Start(true))
            dialog.exec();
    } else if (mode == "P") {
        CEIPayPeriodCloseDlg dialog;
        if (dialog.Start())
            dialog.exec();
    } else {
        CPeriodCloseDlg dialog(mode == "Y" ? PERIOD_YEAR : PERIOD_MONTH);
        if (dialog.Start())
            dialog.exec();
    }
    return 0;
}
