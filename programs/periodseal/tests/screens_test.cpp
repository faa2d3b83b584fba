// The close-out program's windows as the X server shows them, saved for a person to look at.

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
#include "screenshot.h"
#include "sessionenvironment.h"
#include "sessionwindow.h"
#include "tempfolder.h"

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(PeriodsealScreens, CloseOutsEiPayPeriodAndPayrollPeriodClose) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    TempFolder tmp;
    ScriptedMessages messages;
    const fs::path old = fs::current_path();
    fs::current_path(tmp.path());
    fs::create_directories(tmp.path() / "install");
    CloseoutFixtureOptions o;
    const CloseoutInstallation in = closeoutFixture_createInstallation(tmp.path() / "install", o);
    tmp.write("qor.ctl", "winbasepath=" + in.base.string() + "\ngl=" + in.folder[1].string() +
                             "\nar=" + in.folder[2].string() + "\nap=" + in.folder[3].string() +
                             "\ninv=" + in.folder[4].string() + "\npay=" + in.folder[5].string() +
                             "\nserver=127.0.0.1\nserverport=1\n");
    const passwd* pw = getpwuid(geteuid());
    setenv("QORUSER", pw ? pw->pw_name : "nouser", 1);
    setenv("QORCTLFILE", tmp.file("qor.ctl").c_str(), 1);
    for (const char* name : {"QORGLCL", "QORARCL", "QORAPCL", "QORINVCL", "QORPAYCL"})
        setenv(name, "01", 1);
    setenv("QORFOCUSMENU", "NO", 1);
    session_installWindowDressing();
    HostSettings host;
    host.timeoutSeconds = 2;
    host_setSettings(host);
    {
        CModuleCloseDlg dialog(false, false);
        ASSERT_TRUE(dialog.Start());
        dialog.moduleCombo()->setCurrentIndex(dialog.moduleCombo()->findData(MODULE_AR));
        emit dialog.moduleCombo()->activated(dialog.moduleCombo()->currentIndex());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::qWait(300);
        EXPECT_FALSE(testScreenshot(&dialog, "periodseal-close-outs").empty());
        dialog.EndProgram();
    }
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
    for (const char* name : {"QORGLCL", "QORARCL", "QORAPCL", "QORINVCL", "QORPAYCL", "QORFOCUSMENU", "QORPAYALONE",
                             "QORPAYPATH"})
        unsetenv(name);
    host_setSettings(HostSettings{});
    g_session = SessionEnvironment{};
    g_closeout = CloseoutState{};
    fs::current_path(old);
}
