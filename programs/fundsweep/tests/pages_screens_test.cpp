// Pictures of the withdrawal and payment pages and of the return files dialog, for a person to
// look at (under the xvfb fixture only).
#include "bankreturnsdlg.h"
#include "multistoredepositdlg.h"
#include "storefixture.h"
#include "submissions.h"

#include "datetext.h"
#include "isam.h"
#include "scriptedmessages.h"
#include "screenshot.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Stages one run in a temporary folder and takes three pictures of it: the withdrawal page, the
// payment page once the stores have answered, and the return files dialog. The run is written
// through a CDepositRun of its own, closed before the window opens the same data, and its later
// statuses are set by hand, so no bank server takes part. The expectations only tell whether a
// picture was made; how it looks is for a person to judge.
TEST(FundsweepPagesScreens, SubmissionPagesAndReturns) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    date_setToday();
    TempFolder work;
    const fs::path old = fs::current_path();
    fs::current_path(work.path());
    fs::create_directories(work.path() / "resource");
    for (const auto& entry : fs::directory_iterator(QOR_PROGRAM_RESOURCES)) {
        // With an error code the copy does not throw, so an entry that is no plain file, such as a
        // subfolder, is passed over.
        std::error_code ec;
        fs::copy_file(entry.path(), work.path() / "resource" / entry.path().filename(), ec);
    }
    {
        StoreFixture fixture;
        ScriptedMessages messages;
        setenv("QORPAYALONE", "YES", 1);
        setenv("QORPAYCL", "01", 1);
        setenv("QORPAYPATH", fixture.pay.dir().c_str(), 1);
        {
            CDepositRun run('P');
            ASSERT_TRUE(run.Open());
            run.settingsFile.PutText("StoreList", StoreFixture::members({1, 2, 3}).c_str());
            ASSERT_TRUE(StoreFixture::addEntry(run, 1, {1200.50, 845.10}));
            ASSERT_TRUE(StoreFixture::addEntry(run, 2, {980.00}));
            ASSERT_TRUE(StoreFixture::addEntry(run, 3, {410.25}));
            run.settings.depositSettings_load();
            run.startDate = date_today();
            ASSERT_TRUE(signOff_commit(run));
            run.Close();
        }
        CLISAM();
        fs::create_directories(fixture.pay.path() / "PAYADPPENDING.01");
        // One line is enough content, since the dialog only lists these files here and never
        // processes them.
        std::ofstream(fixture.pay.path() / "PAYADPPENDING.01" / "RET.001W") << "x\n";
        std::ofstream(fixture.pay.path() / "PAYADPPENDING.01" / "RET.002D") << "x\n";
        CMultiStoreDepositDlg window('P');
        ASSERT_FALSE(window.ended());
        // The waits below run the event loop, so a timer left running could act between the fields
        // set here and the picture.
        window.listTimer()->stop();
        window.run().headerId = "00001";
        window.run().startDate = date_today();
        window.run().status = 1;
        window.RefreshPages(true);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(400);
        EXPECT_FALSE(testScreenshot(&window, "fundsweep-withdrawal").empty());
        // As the withdrawal return leaves it: two stores approved, one rejected.
        ASSERT_TRUE(submission_findHeader(window.run()));
        window.run().head.SetFieldInt(DPH_WITHDRAWAL_APPROVED, 2);
        window.run().head.SetFieldInt(DPH_WITHDRAWAL_REJECTED, 1);
        ASSERT_TRUE(window.run().head.processHeader_setStatus(4));
        // The header record and the run hold the status separately, so both are set to 4 before
        // the pages are refreshed.
        window.run().status = 4;
        window.RefreshPages(true);
        QTest::qWait(400);
        EXPECT_FALSE(testScreenshot(&window, "fundsweep-deposit").empty());
        CBankReturnsDlg returns(window.run(), &window);
        returns.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&returns));
        QTest::qWait(400);
        EXPECT_FALSE(testScreenshot(&returns, "fundsweep-bankreturns").empty());
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
            unsetenv(name);
    }
    fs::current_path(old);
}
