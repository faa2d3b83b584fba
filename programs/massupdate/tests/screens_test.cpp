// A picture of the global changes window, for a person to look at (under the xvfb fixture
// only).
#include "globalchangesdlg.h"

#include "datapath.h"
#include "input.h"
#include "isam.h"
#include "payrollfixture.h"
#include "scriptedmessages.h"
#include "screenshot.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(MassupdateScreens, GlobalChanges) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    TempFolder tmp, pay;
    ScriptedMessages messages;
    const fs::path old = fs::current_path();
    // Paths that the window opens relative to the working folder land in the temporary one. The
    // old folder is restored before tmp is destroyed.
    fs::current_path(tmp.path());
    PayrollFixtureOptions options;
    options.employees = 6;
    payrollFixture_createClient(pay.path(), "01", options);
    // The client is chosen through the environment, so these are set before the window is
    // constructed.
    setenv("QORPAYALONE", "YES", 1);
    setenv("QORPAYCL", "01", 1);
    setenv("QORPAYPATH", pay.dir().c_str(), 1);
    {
        // The inner block destroys the window before the shared database and session state is
        // reset below.
        CGlobalChangesDlg window;
        ASSERT_FALSE(window.ended());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.fieldList()->setCurrentRow(3);
        window.valueEdit()->SetValue("+500");
        QTest::qWait(400);
        EXPECT_FALSE(testScreenshot(&window, "massupdate-window").empty());
        window.reject();
    }
    CLISAM();
    db_forgetSetUp();
    // g_session is a process-wide global, so a later test in the same binary would otherwise start
    // with this client still in place.
    g_session = SessionEnvironment{};
    for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
        unsetenv(name);
    fs::current_path(old);
}
