// periodseal.qor: the close-out program. The menu's mode in QORLINENO picks the one dialog it
// runs; the program ends when that dialog closes.

#include "autocloseconfigdlg.h"
#include "bindservices.h"
#include "closeconfigdlg.h"
#include "closeoutprocedure.h"
#include "eipayperiodclosedlg.h"
#include "glcloselog.h"
#include "isam.h"
#include "messageboxes.h"
#include "moduleclosedlg.h"
#include "msgseam.h"
#include "payrollperiodclosedlg.h"
#include "periodsealmodes.h"
#include "selectmoduledlg.h"
#include "session.h"
#include "sessionenvironment.h"
#include "sessionwindow.h"
#include "updategeneralledgerdlg.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Without a screen nobody can answer a box: the seam's default handler writes the messages to
    // standard error and takes their first button.
    if (QGuiApplication::platformName() != "offscreen")
        messageboxes_install();
    session_installWindowDressing();
    qorcommon_bindServices();
    const char* line = std::getenv("QORLINENO");
    // After a month end the close procedure offers Update General Ledger for its module.
    closeout_setGlUpdateHook([](int module, bool payrollMode) {
        if (payrollMode && g_session.payAlone)
            return;
        CUpdateGeneralLedgerDlg dialog(payrollMode, module, false, QApplication::activeModalWidget());
        if (dialog.Init())
            dialog.exec();
    });
    const PeriodsealChoice choice = periodseal_chooseDialog(line ? line : "");
    switch (choice.dialog) {
    case DLG_UPDATE_GL: {
        CUpdateGeneralLedgerDlg dialog(choice.payrollOnly, 0, true);
        if (dialog.Start())
            dialog.exec();
        return 0;
    }
    case DLG_CONFIGURATION: {
        CCloseConfigDlg dialog;
        if (dialog.Start())
            dialog.exec();
        return 0;
    }
    case DLG_AUTO_CLOSE: {
        CAutoCloseConfigDlg dialog;
        if (dialog.Start())
            dialog.exec();
        return 0;
    }
    case DLG_HISTORY: {
        session_start("INV", nullptr, 0x11);
        INTISAM(12, 10, 4);
        glcloselog_openOrCreate(g_session.glPath.c_str(), g_session.glClient.c_str());
        closeout_showHistory();
        glcloselog_close();
        CLISAM();
        return 0;
    }
    case DLG_EI_PAY_PERIOD: {
        CEIPayPeriodCloseDlg dialog;
        if (dialog.Start())
            dialog.exec();
        return 0;
    }
    case DLG_PAYROLL_PERIOD: {
        CPayrollPeriodCloseDlg dialog(choice.periodMode);
        if (dialog.Start())
            dialog.exec();
        return 0;
    }
    case DLG_CLOSE_OUTS: {
        CModuleCloseDlg dialog(choice.payroll, choice.yearEnd);
        if (dialog.Start())
            dialog.exec();
        return 0;
    }
    }
    return 0;
}
