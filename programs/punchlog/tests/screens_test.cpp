/*
 * Puts the time card window on a virtual X display, with punches already stored, and saves a
 * picture of it: once on the payroll files alone, once with the service work tab in front. Each
 * test builds its folders in a temporary directory and passes the paths on through environment
 * variables before the window is constructed. Afterwards it shuts the kit down and clears
 * variables and session, which belong to the whole process and would otherwise reach the next
 * test.
 */
#include "clockfile.h"
#include "clockpage.h"
#include "datapath.h"
#include "datetext.h"
#include "hostconnection.h"
#include "inventoryfixture.h"
#include "isam.h"
#include "payrollfixture.h"
#include "scriptedmessages.h"
#include "screenshot.h"
#include "scriptedserver.h"
#include "servicefiles.h"
#include "servicetimepage.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "timecardsdlg.h"

#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(PunchlogScreens, ClockWindow) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    TempFolder tmp;
    ScriptedMessages messages;
    const fs::path pay = tmp.path() / "pay";
    fs::create_directories(pay);
    payrollFixture_createClient(pay, "01");
    setenv("QORPAYALONE", "YES", 1);
    setenv("QORPAYCL", "01", 1);
    setenv("QORPAYPATH", (pay.string() + "/").c_str(), 1);
    {
        // The block ends the window's life before CLISAM below shuts down the kit it works with.
        CTimeCardsDlg window;
        date_setToday();
        clock_punchIn("3", date_todayLong(), "070000", "07:00", "11:30");
        clock_punchIn("1", date_todayLong(), "080000", "08:00", "");
        // The punches were written by direct calls after the window was built, so the page has to
        // read its list again.
        window.clockPage()->RefreshList();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.clockPage()->OnEmployeeEnter("2");
        QTest::qWait(400);
        EXPECT_EQ(window.size(), QSize(900, 700));
        EXPECT_FALSE(testScreenshot(&window, "punchlog-clock").empty());
        window.clockPage()->OnCancel();
    }
    CLISAM();
    db_forgetSetUp();
    for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
        unsetenv(name);
}

TEST(PunchlogScreens, ServiceWorkTab) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    TempFolder tmp;
    ScriptedMessages messages;
    const fs::path pay = tmp.path() / "pay", inv = tmp.path() / "inv", win = tmp.path() / "win";
    for (const fs::path& p : {pay, inv, win})
        fs::create_directories(p);
    payrollFixture_createClient(pay, "01");
    inventoryFixture_write(inv);
    // With 01 the window gets its second tab; with 00 it would have the clock page alone and
    // setCurrentIndex(1) below would find nothing.
    tmp.write("inv/invsetup.inf", "TIMECARDS_SVCORDERS 01\n");
    using S = ScriptedServer;
    std::vector<S::Script> scripts;
    for (int i = 0; i < 4; ++i) {
        // One script is a login, a reading of 15 January 2026 at 10:40:05 and a close.
        S::Script s = S::login("Welcome\r\n");
        s.push_back(S::say("Server Date=011526\r\nServer Time=10:40:05\r\nEND\r\n"));
        s.push_back(S::close());
        scripts.push_back(s);
    }
    ScriptedServer server(scripts);
    HostSettings settings;
    settings.timeoutSeconds = 2;
    settings.infoPassword = "info-secret";
    host_setSettings(settings);
    tmp.write("qor.ctl", "winbasepath=" + win.string() + "\npay=" + pay.string() + "\ninv=" + inv.string() +
                             "\nserver=127.0.0.1\n");
    // getpwuid returns null for a user id without an entry; QORUSER is then set to an empty text.
    const passwd* pw = getpwuid(geteuid());
    setenv("QORUSER", pw ? pw->pw_name : "", 1);
    setenv("QORCTLFILE", tmp.file("qor.ctl").c_str(), 1);
    setenv("QORPAYCL", "01", 1);
    setenv("QORINVCL", "01", 1);
    setenv("QORFOCUSMENU", "NO", 1);
    setenv("QORUNIXPATH", "/usr/data", 1);
    {
        CTimeCardsDlg window;
        // The control file names the server but no port, so the port is put into the session by
        // hand.
        g_session.serverPort = server.port();
        // The service page refuses an employee without a clock-in for the day. The work begun at
        // 09:10 is still open when order 123 is entered, so the picture shows the page about to
        // end it.
        clock_punchIn("1", "20260115", "080000", "08:00", "");
        svc_start("1", "123", ClockNow{"20260115", "091000"}, "09:15");
        window.show();
        window.tabs()->setCurrentIndex(1);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_NE(window.servicePage(), nullptr);
        window.servicePage()->OnEmployeeEnter("1");
        window.servicePage()->OnOrderEnter("123");
        QTest::qWait(400);
        EXPECT_FALSE(testScreenshot(&window, "punchlog-service").empty());
        window.servicePage()->OnCancel();
    }
    CLISAM();
    db_forgetSetUp();
    host_setSettings(HostSettings{});
    g_session = SessionEnvironment{};
    for (const char* name : {"QORUSER", "QORCTLFILE", "QORPAYCL", "QORINVCL", "QORFOCUSMENU", "QORUNIXPATH"})
        unsetenv(name);
}
