// "Payroll Reports" on Cheque Listing and on User Defined with their previews, as the X server
// shows them, saved for a person to look at.

#include "combobox.h"
#include "pagehelpers.h"
#include "payreportsdlg.h"
#include "payrollfixture.h"
#include "process.h"
#include "reportpreview.h"
#include "scriptedmessages.h"
#include "screenshot.h"
#include "sessionenvironment.h"
#include "sessionwindow.h"
#include "tempfolder.h"
#include "userdefinedpage.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

// Shows three reports one after the other in a single dialog and saves a picture of each. The
// checks ask for at least one page and a saved picture; how it looks is left to the person viewing
// it.
TEST(LedgerprintScreens, ChequeListingWithItsPreview) {
    // Skipped before the folder or the environment is touched, so there is nothing to put back.
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    TempFolder tmp;
    ScriptedMessages messages;
    const fs::path old = fs::current_path();
    fs::current_path(tmp.path());
    const fs::path pay = tmp.path() / "pay";
    fs::create_directories(pay);
    PayrollFixtureOptions o;
    o.employees = 6;
    o.pendingPayments = 6;
    o.demoDetails = true; // the employee list's every column filled
    payrollFixture_createClient(pay, "01", o);
    // Placed in the data folder before the dialog starts, so that the User Defined page finds one
    // definition to list.
    fs::copy_file(fs::path(QOR_REPORTDEFS_FILES) / "totals.pym", pay / "totals.pym");
    // Posts the six pending payments in a separate process, which must have ended before the
    // dialog reads the files.
    SpawnResult r = proc_spawn(QOR_POSTRUN, {"qor-postrun", pay.string() + "/", "01", "0116C6"});
    ASSERT_EQ(r.error, 0);
    int status = 0;
    ASSERT_TRUE(proc_waitWithin(r.pid, 120000, &status));
    setenv("QORPAYALONE", "YES", 1);
    setenv("QORPAYCL", "01", 1);
    setenv("QORPAYPATH", (pay.string() + "/").c_str(), 1);
    // Installed before the dialog is created, so the dialog is there to be dressed from its first
    // showing.
    session_installWindowDressing();
    {
        // The inner block destroys the dialog before the environment, the session and the current
        // folder are restored below it.
        CPayReportsDlg dialog;
        ASSERT_TRUE(dialog.Start());
        dialog.show();
        // A picture makes sense only once the X server has really put the window on the screen,
        // which happens some time after show.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.SelectReport(CPayReportsDlg::EmployeeList);
        dialog.previewButton()->click();
        EXPECT_GE(dialog.preview()->pageCount(), 1);
        // Runs the event loop for 400 milliseconds, so the new preview is painted before the
        // picture is taken.
        QTest::qWait(400);
        EXPECT_FALSE(testScreenshot(&dialog, "ledgerprint-employee-list").empty());

        dialog.SelectReport(CPayReportsDlg::ChequeListing);
        dialog.previewButton()->click();
        EXPECT_GE(dialog.preview()->pageCount(), 1);
        QTest::qWait(400);
        EXPECT_FALSE(testScreenshot(&dialog, "ledgerprint-cheque-listing").empty());

        dialog.SelectReport(CPayReportsDlg::UserDefined);
        auto* page = static_cast<CUserDefinedPage*>(dialog.page(CPayReportsDlg::UserDefined));
        // Choosing the type fills the list of names and leaves none selected, so the name must be
        // picked afterwards or the preview would have no report to run.
        page_selectCode(page->reportType(), "4");
        ASSERT_EQ(page->reportName()->count(), 1);
        page->reportName()->setCurrentIndex(0);
        dialog.previewButton()->click();
        EXPECT_GE(dialog.preview()->pageCount(), 1);
        QTest::qWait(400);
        EXPECT_FALSE(testScreenshot(&dialog, "ledgerprint-user-defined").empty());
    }
    for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
        unsetenv(name);
    // The session is global to the process, so later tests get a default one.
    g_session = SessionEnvironment{};
    fs::current_path(old);
}
