#include "clockfile.h"
#include "clockpage.h"
#include "datapath.h"
#include "datetext.h"
#include "isam.h"
#include "payrollfixture.h"
#include "scriptedmessages.h"
#include "screenshot.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "timecardsdlg.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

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
        CTimeCardsDlg window;
        date_setToday();
        clock_punchIn("3", date_todayLong(), "070000", "07:00", "11:30");
        clock_punchIn("1", date_todayLong(), "080000", "08:00", "");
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
