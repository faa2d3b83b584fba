// fundsweep.qor: the head office's deposit process over several stores. The menu starts it with
// QORLINENO "A" for vendor payments, any other value for employee deposits; the program ends
// when its window closes.

#include "bindservices.h"
#include "depositrun.h"
#include "messageboxes.h"
#include "multistoredepositdlg.h"
#include "numtext.h"
#include "sessionwindow.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    num_useCNumericLocale();
    // Without a screen nobody can answer a box: the seam's default handler writes the messages to
    // standard error and takes their first button.
    if (QGuiApplication::platformName() != "offscreen")
        messageboxes_install();
    session_installWindowDressing();
    qorcommon_bindServices();
    const char* line = std::getenv("QORLINENO");
    CMultiStoreDepositDlg window(CDepositRun::ModeOf(line ? line : ""));
    if (!window.ended())
        window.exec();
    return 0;
}
