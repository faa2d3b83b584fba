// The window as the menu starts it on a fixture client (payroll-alone), driven through the
// message seam.
#include "reversepaymentsdlg.h"
#include "reversalfixture.h"

#include "datapath.h"
#include "flatrecordfile.h"
#include "isam.h"
#include "reportctrl.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"

#include <QLabel>
#include <QPushButton>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Gives every test its own working folder and its own payroll client. The window finds both
// through process-wide state, the current folder and the environment, so all of it has to be put
// back afterwards.
class ReversePaymentsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        // The pictures are saved under relative names, so the current folder must be changed
        // before they are written and stay so while a window exists.
        fs::current_path(tmp.path());
        fs::create_directories(tmp.path() / "resource");
        QImage picture(13, 13, QImage::Format_RGB32);
        picture.fill(Qt::white);
        for (const char* name : {"resource/find.bmp", "resource/calendar.bmp"})
            picture.save(name, "BMP");
        fs::create_directories(pay.path());
        ReversalFixture::create(pay, false, 3);
        PayRunDriverResult r = ReversalFixture::post(pay, false, nullptr);
        ASSERT_TRUE(r.updated) << r.problem;
        // Must be set before a window is constructed, since the constructor already opens the
        // client.
        setenv("QORPAYALONE", "YES", 1);
        setenv("QORPAYCL", "01", 1);
        setenv("QORPAYPATH", pay.dir().c_str(), 1);
    }
    void TearDown() override {
        // The data files and the remembered setup are let go first; otherwise the next test would
        // go on with a client whose folder is about to be deleted. The old current folder is
        // restored before tmp is removed.
        CLISAM();
        db_forgetSetUp();
        g_session = SessionEnvironment{};
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
            unsetenv(name);
        fs::current_path(old);
    }
    TempFolder tmp, pay;
    ScriptedMessages messages;
    fs::path old;
};

TEST_F(ReversePaymentsWindow, ListsAndReversesAPayment) {
    CReversePaymentsDlg window;
    ASSERT_FALSE(window.ended());
    EXPECT_FALSE(window.reverseButton()->isEnabled());
    // A return of 1 means the employee was not accepted, 0 that the payments are shown. The number
    // may be typed without leading zeros: 2 finds 00002.
    EXPECT_EQ(window.OnEmployeeEnter("9"), 1);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Employee not found"});
    messages.clear();

    ASSERT_EQ(window.OnEmployeeEnter("2"), 0);
    EXPECT_TRUE(window.employeeText()->text().startsWith("Brown, Bob"));
    // The button reads Cancel while an employee is shown, because closing then only goes back to
    // the employee entry.
    EXPECT_EQ(window.closeButton()->text(), "&Cancel");
    ASSERT_EQ(window.list()->GetRowCount(), 1);
    EXPECT_EQ(window.list()->GetItemText(0, 0), "2");
    EXPECT_EQ(window.list()->GetItemText(0, 3), "15-Jan-26");
    EXPECT_EQ(window.list()->GetItemText(0, 9), "Cheque");

    const auto before = ReversalFixture::snapshot(pay);
    window.OnReverseEntry();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Please select entry to Reverse"});
    // Without a selected row the window only asks for one, so the row is chosen here to get as far
    // as the confirmation.
    window.list()->SetRowState(0, RPT_SELECT);
    messages.clear();
    messages.answer(AnswerNo);
    window.OnReverseEntry();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Reverse this Payment ?\n\nThis action cannot be undone"});
    // No is the default, so a hasty Enter does not reverse anything.
    EXPECT_EQ(messages.shown().back().defaultButton, AnswerNo);
    EXPECT_TRUE(ReversalFixture::snapshot(pay) == before);
    EXPECT_EQ(window.list()->GetRowCount(), 1);

    messages.clear();
    messages.answer(AnswerYes);
    window.OnReverseEntry();
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{
                  "Reverse this Payment ?\n\nThis action cannot be undone",
                  "Cheque 1000 of employee 2 is reversed: the year to date, the job totals and "
                  "the EI week no longer hold it, and the cheque list shows it Canceled."}));
    EXPECT_EQ(window.list()->GetRowCount(), 0);
    // Three payments were posted and the reversal added a fourth record. The reversed payment
    // stays in the file and disappears from the list only.
    EXPECT_EQ(ReversalFixture::records(pay, "paysumty.01", 632).size(), 4u);

    // Back to the employee, and the reversed payment never comes back.
    window.OnClose();
    EXPECT_EQ(window.closeButton()->text(), "&Close");
    ASSERT_EQ(window.OnEmployeeEnter("2"), 0);
    EXPECT_EQ(window.list()->GetRowCount(), 0);
    // The first call leaves the employee, the second closes the window.
    window.OnClose();
    window.OnClose();
}

TEST_F(ReversePaymentsWindow, HeldPayTransactionsCloseTheWindow) {
    CFlatRecordFile held;
    // The file is held before the window exists, so the failure comes up inside the constructor.
    // The window reports it once and counts as ended without being shown.
    ASSERT_EQ(held.open(pay.file("paytp.01"), 1260, "0\n"), CFlatRecordFile::Opened);
    CReversePaymentsDlg window;
    EXPECT_TRUE(window.ended());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Another user is in Pay Employees or Timesheets"});
}

} // namespace
