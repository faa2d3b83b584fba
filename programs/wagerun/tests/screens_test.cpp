// The Calculate dialog with its list as the X server shows it, saved for a person to look at.

#include "blankchequesdlg.h"
#include "calculatedlg.h"
#include "chequedetailsdlg.h"
#include "issueadvancesdlg.h"
#include "reportctrl.h"
#include "eiperioddlg.h"
#include "isam.h"
#include "payrollfixture.h"
#include "scriptedmessages.h"
#include "screenshot.h"
#include "sessionenvironment.h"
#include "sessionwindow.h"
#include "tempfolder.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Builds a client with six employees and six pending payments, drives the real dialogs on an X
// display and checks that each screenshot call returns something. The environment, the current
// folder and g_session belong to the whole process, so they are set before the dialog is
// constructed and put back after its scope has closed.
TEST(WagerunScreens, CalculateDialogWithItsList) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    TempFolder tmp;
    ScriptedMessages messages;
    const fs::path old = fs::current_path();
    // The temporary folder becomes the current one, so a relative name such as resource/find.bmp
    // resolves inside it.
    fs::current_path(tmp.path());
    fs::create_directories(tmp.path() / "resource");
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    for (const char* name : {"resource/find.bmp", "resource/calendar.bmp"})
        picture.save(QString::fromStdString(tmp.file(name)), "BMP");
    const fs::path pay = tmp.path() / "pay";
    fs::create_directories(pay);
    PayrollFixtureOptions o;
    o.employees = 6;
    o.pendingPayments = 6;
    payrollFixture_createClient(pay, "01", o);
    // The unnamed stream dies at the end of the statement, so the line is written and the file
    // closed before a dialog starts.
    std::ofstream(pay / "paydepinfo.01") << "Enabled\n";
    setenv("QORPAYALONE", "YES", 1);
    setenv("QORPAYCL", "01", 1);
    setenv("QORPAYPATH", (pay.string() + "/").c_str(), 1);
    session_installWindowDressing();
    {
        // The inner scope destroys the dialog before the variables are cleared, CLISAM runs and
        // g_session is reset below.
        CCalculateDlg dialog;
        // The EI Payroll Period dialog as the clerk sees it, then accepted.
        dialog.SetPeriodConfirmer([] {
            CEiPayrollPeriodDlg periods;
            periods.show();
            // EXPECT and not ASSERT: a fatal assertion returns without a value, and this lambda
            // has to return a bool.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&periods));
            QTest::qWait(300);
            EXPECT_FALSE(testScreenshot(&periods, "wagerun-ei-period").empty());
            periods.accept();
            return periods.result() == QDialog::Accepted;
        });
        ASSERT_TRUE(dialog.Start());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Exposure only means that the window is on the screen; the extra wait keeps the event
        // loop running so that painting can finish before the picture is taken.
        QTest::qWait(500);
        EXPECT_FALSE(testScreenshot(&dialog, "wagerun-calculate").empty());
        // Cheque Details of the first payment at its default size: every label and figure whole.
        bool shown = false;
        // The flag is set inside the runner, so the check after OnChequeDetail fails if the runner
        // was never called.
        dialog.SetDetailRunner([&shown](CChequeDetailsDlg& details) {
            details.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&details));
            QTest::qWait(400);
            EXPECT_FALSE(testScreenshot(&details, "wagerun-cheque-details").empty());
            shown = true;
        });
        // Rows with a negative key are not payments. With keys -1, -1, 0 the loop selects row 2
        // and stops.
        for (int r = 0; r < dialog.list()->GetRowCount(); ++r)
            if (dialog.list()->GetRowKey(r) >= 0) {
                dialog.SelectRows({r});
                break;
            }
        dialog.OnChequeDetail();
        EXPECT_TRUE(shown);
        dialog.reject();
    }
    for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
        unsetenv(name);
    CLISAM();
    g_session = SessionEnvironment{};
    // Done while tmp still exists, so the folder is no longer the current one when its object is
    // destroyed.
    fs::current_path(old);
}

namespace {

// A payroll-alone start on a fixture client in a temporary folder, put back afterwards.
class ScreenClient {
public:
    ScreenClient() {
        old_ = fs::current_path();
        fs::current_path(tmp_.path());
        fs::create_directories(tmp_.path() / "resource");
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        for (const char* name : {"resource/find.bmp", "resource/calendar.bmp"})
            picture.save(QString::fromStdString(tmp_.file(name)), "BMP");
        const fs::path pay = tmp_.path() / "pay";
        fs::create_directories(pay);
        payrollFixture_createClient(pay, "01");
        std::ofstream(pay / "paydepinfo.01") << "Enabled\n";
        setenv("QORPAYALONE", "YES", 1);
        setenv("QORPAYCL", "01", 1);
        setenv("QORPAYPATH", (pay.string() + "/").c_str(), 1);
        session_installWindowDressing();
    }
    // Being a destructor, this also runs when an ASSERT leaves the test early. A dialog declared
    // after the client is destroyed before it, so the dialog still has its environment, session
    // and folder while it closes.
    ~ScreenClient() {
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
            unsetenv(name);
        CLISAM();
        g_session = SessionEnvironment{};
        fs::current_path(old_);
    }

private:
    TempFolder tmp_;
    ScriptedMessages messages_;
    fs::path old_;
};

} // namespace

TEST(WagerunScreens, IssueAdvancesWithTwoAdvances) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    ScreenClient client;
    CIssueAdvancesDlg dialog;
    ASSERT_TRUE(dialog.Start());
    for (const char* employee : {"00001", "00002"}) {
        // A new chooser for each pass makes the two advances go to different employees, both for
        // 150; returning true accepts the choice.
        dialog.SetAdvanceChooser([employee](AdvanceChoice& c) {
            c.employee = employee;
            c.amount = 150;
            return true;
        });
        dialog.OnAdd();
    }
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(500);
    EXPECT_FALSE(testScreenshot(&dialog, "wagerun-issue-advances").empty());
    dialog.reject();
}

TEST(WagerunScreens, BlankCheques) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    ScreenClient client;
    CBlankChequesDlg dialog;
    dialog.Start();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(500);
    // A failed picture does not end the test here, so the dialog is still rejected.
    EXPECT_FALSE(testScreenshot(&dialog, "wagerun-blank-cheques").empty());
    dialog.reject();
}
