// The close-out program's windows as the X server shows them, saved for a person to look at.

#include "autocloseconfigdlg.h"
#include "closeconfigdlg.h"
#include "closereportsdlg.h"
#include "gldate.h"
#include "updategeneralledgerdlg.h"
#include "closeoutfixture.h"
#include "closeoutstate.h"
#include "eipayperiodclosedlg.h"
#include "glcloselog.h"
#include "hostconnection.h"
#include "isam.h"
#include "loginlocks.h"
#include "moduleclosedlg.h"
#include "payrollperiodclosedlg.h"
#include "qorlogins.h"
#include "scriptedmessages.h"
#include "selectmoduledlg.h"
#include "screenshot.h"
#include "sessionenvironment.h"
#include "sessionwindow.h"
#include "tempfolder.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Runs the action on the next modal dialog of the type once it is up.
template <typename Dialog>
void whenModal(std::function<void(Dialog*)> action) {
    // The action has to wait for a dialog that is opened by a later blocking call, so a timer asks
    // every 20 ms whether the active modal widget is of the wanted type. It runs inside that
    // dialog's own event loop. The timer has no parent and frees itself after the first match.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            // The timer is stopped before the action runs, because an action that spins the event
            // loop could otherwise be entered again by the next tick. It is freed with deleteLater
            // since this code runs inside its own signal.
            timer->stop();
            timer->deleteLater();
            action(d);
        }
    });
    timer->start();
}

} // namespace

TEST(PeriodsealScreens, CloseOutsEiPayPeriodAndPayrollPeriodClose) {
    // The skip comes before the directory, the environment or the globals are changed, so there is
    // nothing to put back.
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    TempFolder tmp;
    ScriptedMessages messages;
    const fs::path old = fs::current_path();
    fs::current_path(tmp.path());
    fs::create_directories(tmp.path() / "install");
    CloseoutFixtureOptions o;
    const CloseoutInstallation in = closeoutFixture_createInstallation(tmp.path() / "install", o);
    // The control file maps folder indexes 1 to 5 to gl, ar, ap, inv and pay. The server is set to
    // loopback port 1, and the two second host timeout below keeps a request to it from holding up
    // the test.
    tmp.write("qor.ctl", "winbasepath=" + in.base.string() + "\ngl=" + in.folder[1].string() +
                             "\nar=" + in.folder[2].string() + "\nap=" + in.folder[3].string() +
                             "\ninv=" + in.folder[4].string() + "\npay=" + in.folder[5].string() +
                             "\nserver=127.0.0.1\nserverport=1\n");
    // getpwuid returns null when the user id has no entry, as can happen in a container, so a
    // fixed name stands in.
    const passwd* pw = getpwuid(geteuid());
    setenv("QORUSER", pw ? pw->pw_name : "nouser", 1);
    setenv("QORCTLFILE", tmp.file("qor.ctl").c_str(), 1);
    for (const char* name : {"QORGLCL", "QORARCL", "QORAPCL", "QORINVCL", "QORPAYCL"})
        setenv(name, "01", 1);
    setenv("QORFOCUSMENU", "NO", 1);
    setenv("QORUNIXPATH", "/usr/qor/base", 1);
    session_installWindowDressing();
    HostSettings host;
    host.timeoutSeconds = 2;
    host_setSettings(host);
    {
        CModuleCloseDlg dialog(false, false);
        // The start sequence: Select Module (payables), then Reports.
        whenModal<CSelectModuleDlg>([](CSelectModuleDlg* d) {
            d->moduleButton(MODULE_AP)->click();
            d->accept();
        });
        // Both watchers are set before Start, which opens the dialogs and would block before a
        // later call could be reached. Each one answers to its own dialog type, so they can wait
        // side by side.
        whenModal<CCloseReportsDlg>([](CCloseReportsDlg* d) { d->accept(); });
        ASSERT_TRUE(dialog.Start());
        // The enabled Close button is the sign that the run has ended. The loop allows 1500 waits
        // of 20 ms, about 30 seconds, and qWait keeps events flowing meanwhile. The assertion
        // after it tells a finished run from a timeout.
        for (int waited = 0; waited < 30000 && !dialog.closeButton()->isEnabled(); waited += 20)
            QTest::qWait(20);
        ASSERT_TRUE(dialog.closeButton()->isEnabled());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::qWait(300);
        EXPECT_FALSE(testScreenshot(&dialog, "periodseal-close-outs").empty());
        dialog.EndProgram();
    }
    {
        // Two clients of the automatic close-outs: 01 in the fixture's period 5, 02 at period 12.
        tmp.write("install/inv/invname.02", "Second Store\n\n\n\n\n\n\n\n\n\n\n\n\n02\n" +
                                                in.folder[1].string() + "\n");
        tmp.write("install/gl/gldate.02", "0\n0\n1\n12\n25\n");
        tmp.write("install/base/qorsetup.inf", "AUTOPERIODSEAL 0111\n");
        // One client has enabled=Y and a mail address, the other enabled=T and none, so the
        // picture shows both kinds of row.
        tmp.write("install/base/qorClose/qorClose.config",
                  "<client>\nclient=01\nenabled=Y\ncomment=clerk: every month\nemail=owner@example.com\n</client>\n"
                  "<client>\nclient=02\nenabled=T\ncomment=clerk: tonight only\nemail=\n</client>\n");
        CAutoCloseConfigDlg dialog;
        ASSERT_TRUE(dialog.Start());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // The first row is made current so that the picture is taken with a client selected.
        dialog.list()->setCurrentItem(dialog.list()->topLevelItem(0));
        QTest::qWait(300);
        EXPECT_FALSE(testScreenshot(&dialog, "periodseal-auto-close").empty());
        dialog.done(0);
    }
    // The close-out blocks filled the session from the user name and control file. The payroll
    // dialogs must start from an empty session and find payroll through QORPAYALONE and QORPAYPATH
    // instead.
    g_session = SessionEnvironment{};
    unsetenv("QORUSER");
    unsetenv("QORCTLFILE");
    setenv("QORPAYALONE", "YES", 1);
    setenv("QORPAYPATH", (in.folder[5].string() + "/").c_str(), 1);
    {
        CPayrollPeriodCloseDlg dialog(0);
        ASSERT_TRUE(dialog.Start());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::qWait(300);
        EXPECT_FALSE(testScreenshot(&dialog, "periodseal-payroll-period-close").empty());
        dialog.done(0);
        CLISAM();
    }
    {
        CEIPayPeriodCloseDlg dialog;
        ASSERT_TRUE(dialog.Start());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::qWait(300);
        EXPECT_FALSE(testScreenshot(&dialog, "periodseal-ei-pay-period").empty());
        dialog.reject();
    }
    // Environment, host settings and the two globals belong to the process, so a later test in the
    // same program would inherit them.
    for (const char* name : {"QORGLCL", "QORARCL", "QORAPCL", "QORINVCL", "QORPAYCL", "QORFOCUSMENU", "QORUNIXPATH", "QORPAYALONE",
                             "QORPAYPATH"})
        unsetenv(name);
    host_setSettings(HostSettings{});
    g_session = SessionEnvironment{};
    g_closeout = CloseoutState{};
    // The old directory is put back before tmp goes out of scope, so the process is not standing
    // in the temporary folder when its destructor runs.
    fs::current_path(old);
}

TEST(PeriodsealScreens, UpdateGeneralLedgerAndConfiguration) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    TempFolder tmp;
    ScriptedMessages messages;
    const SessionEnvironment saved = g_session;
    const CloseoutInstallation in = closeoutFixture_createInstallation(tmp.path());
    closeoutFixture_applyToSession(in, g_session);
    tmp.write("pay/payglfl.01", "12\n0\n");
    session_installWindowDressing();
    // The dialog below is opened with Init and not Start, so the test does the needed part of
    // Start itself. The order matters: the state is cleared, the module tables fill the folders,
    // and gldate_read then uses the general ledger folder.
    INTISAM(60, 120, 4);
    g_closeout = CloseoutState{};
    closeout_loadModuleTables();
    gldate_read(g_closeout.folder[MODULE_GL], "01");
    {
        // With payrollOnly set, Init lists Payroll alone, selects it and disables the box. Init
        // also returns false at GL period 13, so the assertion needs a fixture in another period.
        CUpdateGeneralLedgerDlg dialog(true, 0, true);
        ASSERT_TRUE(dialog.Init());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::qWait(300);
        EXPECT_FALSE(testScreenshot(&dialog, "periodseal-update-general-ledger").empty());
        // Hidden and not rejected: as a main window the dialog would run CLISAM in reject, ending
        // the ISAM session while the next block still follows.
        dialog.hide();
    }
    {
        CCloseConfigDlg dialog;
        dialog.Fill();
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::qWait(300);
        EXPECT_FALSE(testScreenshot(&dialog, "periodseal-configuration").empty());
        dialog.hide();
    }
    // Ends the session begun by INTISAM above, after both dialogs are gone.
    CLISAM();
    g_session = saved;
    g_closeout = CloseoutState{};
}
