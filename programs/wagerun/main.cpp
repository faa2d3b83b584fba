// wagerun.qor: the pay run. The menu's mode in QORLINENO picks the dialog: "A" issues advances
// and "B" prints blank cheques; anything else, or none, runs
// the Calculate dialog. The program ends when its dialog closes.

#include "bindservices.h"
#include "blankchequesdlg.h"
#include "calculatedlg.h"
#include "issueadvancesdlg.h"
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
    if (mode == "A") {
        CIssueAdvancesDlg advances;
        if (advances.Start())
            advances.exec();
        return 0;
    }
    if (mode == "B") {
        CBlankChequesDlg blank;
        blank.Start();
        blank.exec();
        return 0;
    }
    CCalculateDlg dialog;
    if (!dialog.Start())
        return 0;
    dialog.exec();
    return 0;
}
