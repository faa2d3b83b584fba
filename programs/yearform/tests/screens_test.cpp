#include "isam.h"
#include "datapath.h"
#include "screenshot.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "t4fixture.h"
#include "reportctrl.h"
#include "t4slipsdlg.h"
#include "tempfolder.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(YearformScreens, T4SlipsDialog) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    TempFolder tmp;
    ScriptedMessages messages;
    const fs::path old = fs::current_path();
    fs::current_path(tmp.path());
    fs::create_directories(tmp.path() / "pay");
    t4Fixture_createClient(tmp.path() / "pay", "01", 5, t4Fixture_sampleEmployees());
    setenv("QORPAYALONE", "YES", 1);
    setenv("QORPAYCL", "01", 1);
    setenv("QORPAYPATH", (tmp.path() / "pay").string().append("/").c_str(), 1);
    {
        CT4SlipsDlg dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        for (int i = 0; i < 500 && !dialog.started(); ++i)
            QTest::qWait(10);
        dialog.list()->QTableView::selectRow(0);
        QTest::qWait(300);
        EXPECT_FALSE(testScreenshot(&dialog, "yearform-t4-slips").empty());
    }
    for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
        unsetenv(name);
    CLISAM();
    db_forgetSetUp();
    g_session = SessionEnvironment{};
    fs::current_path(old);
}
