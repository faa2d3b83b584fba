// A picture of the window at a signed-off process, for a person to look at (under the xvfb
// fixture only).
#include "multistoredepositdlg.h"
#include "storefixture.h"

#include "datetext.h"
#include "isam.h"
#include "scriptedmessages.h"
#include "screenshot.h"

#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

// Signs off a process through a run of its own, then opens the window on the same folder and takes
// two pictures. The checks only ask that each picture was saved; how it looks is left to a person.
TEST(FundsweepScreens, SignedOffProcess) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    TempFolder work;
    const fs::path old = fs::current_path();
    // The window is run from a temporary folder with its own "resource" copy. The old current
    // folder is put back at the end.
    fs::current_path(work.path());
    fs::create_directories(work.path() / "resource");
    for (const auto& entry : fs::directory_iterator(QOR_PROGRAM_RESOURCES)) {
        std::error_code ec;
        // With the error code argument an entry that cannot be copied, such as a subfolder, is
        // passed over instead of throwing.
        fs::copy_file(entry.path(), work.path() / "resource" / entry.path().filename(), ec);
    }
    {
        StoreFixture fixture;
        ScriptedMessages messages;
        // These have to be set before the window is created below, and are cleared afterwards so
        // that later tests do not inherit them.
        setenv("QORPAYALONE", "YES", 1);
        setenv("QORPAYCL", "01", 1);
        setenv("QORPAYPATH", fixture.pay.dir().c_str(), 1);
        {
            CDepositRun run('P');
            ASSERT_TRUE(run.Open());
            run.settingsFile.PutText("StoreList", StoreFixture::members({1, 2, 3}).c_str());
            ASSERT_TRUE(StoreFixture::addEntry(run, 1, {1200.50, 845.10}));
            ASSERT_TRUE(StoreFixture::addEntry(run, 2, {980.00}));
            ASSERT_TRUE(StoreFixture::addEntry(run, 3, {410.25, 390.00, 77.77}));
            run.settings.depositSettings_load();
            run.startDate = date_today();
            ASSERT_TRUE(signOff_commit(run));
            // The run is closed before the window opens its own.
            run.Close();
        }
        CLISAM();
        CMultiStoreDepositDlg window('P');
        ASSERT_FALSE(window.ended());
        // The window is put on the signed-off process by hand, then its pages are refreshed to
        // show it.
        window.run().headerId = "00001";
        window.run().startDate = date_today();
        window.run().status = 1;
        window.RefreshPages(true);
        window.storePage()->FillList();
        window.show();
        // The picture is of the process, not of the list that comes up over it.
        window.listTimer()->stop();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Gives the event loop time to paint before the picture is taken.
        QTest::qWait(400);
        EXPECT_FALSE(testScreenshot(&window, "fundsweep-signedoff").empty());
        window.tabs()->setCurrentIndex(0);
        QTest::qWait(400);
        EXPECT_FALSE(testScreenshot(&window, "fundsweep-signedoff-stores").empty());
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
            unsetenv(name);
    }
    fs::current_path(old);
}
