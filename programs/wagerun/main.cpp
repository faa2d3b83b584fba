// wagerun.qor: the pay run. The menu's mode in QORLINENO picks the dialog: "A" issues advances
// and "B" prints blank cheques (both not part of this program yet); anything else, or none, runs
// the Calculate dialog. The program ends when its dialog closes.

#include "bindservices.h"
#include "calculatedlg.h"
#include "messageboxes.h"
#include "msgseam.h"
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
    const char* line = std::getenv("QORLINENO");
    const std::string mode = line ? line : "";
    if (mode == "A" || mode == "B") {
        msg_box(mode == "A" ? "Issue Advances is not available in this version"
                            : "Blank Cheques is not available in this version",
                "Pay Employees");
        return 0;
    }
    CCalculateDlg dialog;
    if (!dialog.Start())
        return 0;
    dialog.exec();
    return 0;
}
