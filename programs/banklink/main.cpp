// banklink.qor: the deposit program of one client. Its one window is "Auto Deposit Menu"; the
// program ends when that window closes.

#include "autodepositdlg.h"
#include "bindservices.h"
#include "messageboxes.h"
#include "sessionwindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Without a screen nobody can answer a box: the seam's default handler writes the messages to
    // standard error and takes their first button.
    if (QGuiApplication::platformName() != "offscreen")
        messageboxes_install();
    session_installWindowDressing();
    qorcommon_bindServices();
    CAutoDepositDlg dialog;
    if (dialog.ended())
        return 0;
    dialog.exec();
    return 0;
}
