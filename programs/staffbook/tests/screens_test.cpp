// Pictures of the employees window's Deductions tab and of the Year to Date dialog, for a person
// to look at (under the xvfb fixture only).
#include "datapath.h"
#include "employeesdlg.h"
#include "isam.h"
#include "payrollfixture.h"
#include "scriptedmessages.h"
#include "screenshot.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "yeartodatedlg.h"

#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

// Both pictures come from live windows, so without an X display the case skips instead of failing.
// The assertions only cover that the windows open and that screenshots are returned; how they look
// is left to the person.
TEST(StaffbookScreens, DeductionsTabAndYearToDate) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    TempFolder tmp;
    ScriptedMessages messages;
    const fs::path old = fs::current_path();
    fs::current_path(tmp.path());
    const fs::path pay = tmp.path() / "pay";
    fs::create_directories(pay);
    payrollFixture_createClient(pay, "01");
    setenv("QORPAYALONE", "YES", 1);
    setenv("QORPAYCL", "01", 1);
    // The slash is added by hand, because fs::path::string() gives the folder without one.
    setenv("QORPAYPATH", (pay.string() + "/").c_str(), 1);
    {
        // The inner block destroys both windows before CLISAM() and the session reset below. The
        // dialog is declared later and so goes first, which matters because its host points at the
        // window's eiPeriods().
        CEmployeesDlg window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_EQ(window.OnEmployeeIdEnter("1"), 0);
        // The slots are changed in memory only, so Fill must follow to bring them onto the page.
        window.deductionSlots()[2] = {"Union Dues", 25, 0, "U"};
        window.deductionSlots()[3] = {"Pension", 1.92, 500, "%T2"};
        window.deductionsPage()->Fill(true, true);
        window.tabs()->setCurrentIndex(1);
        QTest::qWait(400);
        EXPECT_FALSE(testScreenshot(&window, "staffbook-deductions").empty());

        // The host's callbacks are stubs: each lock is granted, changes are dropped, and a nested
        // dialog counts as rejected without being run, so nothing can wait for a person.
        CYearToDateDlg::Host host;
        host.recordChange = [](int, const std::string&, const std::string&) {};
        host.lock = [](int, long, const char*) { return true; };
        host.runDialog = [](QDialog&) { return int(QDialog::Rejected); };
        host.eiPeriods = &window.eiPeriods();
        window.eiPeriods().AddWeek("00001", "0105C6", "0109C6", 40, 800);
        CYearToDateDlg ytd("00001", CEmployeesDlg::PriorYear(), host, &window);
        ASSERT_TRUE(ytd.OnInitDialog());
        ytd.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ytd));
        QTest::qWait(300);
        EXPECT_FALSE(testScreenshot(&ytd, "staffbook-ytd").empty());
        ytd.tabs()->setCurrentIndex(3);
        QTest::qWait(300);
        EXPECT_FALSE(testScreenshot(&ytd, "staffbook-ytd-ei").empty());
        ytd.reject();
        window.OnCancel();
    }
    CLISAM();
    db_forgetSetUp();
    g_session = SessionEnvironment{};
    for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
        unsetenv(name);
    fs::current_path(old);
}
