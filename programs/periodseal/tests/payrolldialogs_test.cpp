// The payroll's own close dialogs on a sample client, payroll-alone: Payroll Period Close for a
// month end and a year end with its tax year, the year already done, Year End - Tax Year's
// refusals, and EI Pay Period.

#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "datapath.h"
#include "eipayperiodclosedlg.h"
#include "isam.h"
#include "paymast.h"
#include "payrollfixture.h"
#include "payrollperiodclosedlg.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "taxyearcopy.h"
#include "taxyeardlg.h"
#include "tempfolder.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// A modal dialog holds its caller inside a nested event loop, so the action has to be armed before
// the call that opens the dialog. The timer looks for the dialog every 20 ms from inside that
// loop.
template <typename Dialog>
void whenModal(std::function<void(Dialog*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            // Stopped before the action runs, since an action that spins the event loop would
            // otherwise be started again by the next tick. deleteLater is needed because the timer
            // is still inside its own timeout.
            timer->stop();
            timer->deleteLater();
            action(d);
        }
    });
    timer->start();
}

class PayrollDialogsTest : public ::testing::Test {
protected:
    // The environment has to be in place before a test builds its dialog. The sample paysumtx.01
    // has 2 on its first line, matching the two 632-byte blocks after it, and a finished month end
    // is recognised by that line turning to 0.
    void SetUp() override {
        saved = g_session;
        pay = tmp.path() / "pay";
        fs::create_directories(pay);
        payrollFixture_createClient(pay, "01");
        tmp.write("pay/paysumtx.01", "2\n1000\n" + std::string(2 * 632, 'p'));
        setenv("QORPAYALONE", "YES", 1);
        setenv("QORPAYCL", "01", 1);
        setenv("QORPAYPATH", (pay.string() + "/").c_str(), 1);
        closeout_setHoldMilliseconds(50);
    }
    // Undoes the process-wide changes: environment variables, hold time, session and close-out
    // state. CLISAM comes while the temporary folder still exists, as that member is destroyed
    // after TearDown.
    void TearDown() override {
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
            unsetenv(name);
        CLISAM();
        closeout_setHoldMilliseconds(1000);
        g_session = saved;
        g_closeout = CloseoutState{};
    }
    // With no newline in the file, find gives npos and substr returns the whole text.
    std::string firstLine(const char* name) {
        const std::string text = tmp.read(std::string("pay/") + name);
        return text.substr(0, text.find('\n'));
    }

    SessionEnvironment saved;
    TempFolder tmp;
    fs::path pay;
};

// accept() is called directly, without exec(), and the checks follow at once, so the copies and
// the close must be finished by the time it returns.
TEST_F(PayrollDialogsTest, MonthEndAsksThenCopiesAndCloses) {
    ScriptedMessages messages;
    CPayrollPeriodCloseDlg dialog(1);
    ASSERT_TRUE(dialog.Start());
    EXPECT_TRUE(dialog.windowTitle().contains("Month / Year Closeout"));
    EXPECT_TRUE(dialog.monthButton()->isChecked());
    EXPECT_FALSE(dialog.yearButton()->isEnabled());
    // No: nothing happens.
    messages.answer(AnswerNo);
    dialog.accept();
    EXPECT_FALSE(fs::exists(pay / "autoback"));
    // Still the fixture's value: a refused question may neither copy nor close.
    EXPECT_EQ(firstLine("paysumtx.01"), "2");
    messages.answer(AnswerYes);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.continueButton()->text().toStdString(), "Closeout Complete");
    EXPECT_TRUE(fs::exists(pay / "autoback" / "paymast.01M"));
    EXPECT_TRUE(fs::exists(pay / "autoback" / "paysumtx.01M"));
    // From 2 to 0 in the live file, while the copy with the M suffix stays in autoback.
    EXPECT_EQ(firstLine("paysumtx.01"), "0");
    EXPECT_EQ(messages.texts().front(), "Continue with Month End?");
}

TEST_F(PayrollDialogsTest, YearEndTakesTheTaxYearAndRunsTheMonthFirst) {
    ScriptedMessages messages;
    // Taken from the same preset the tax year dialog starts with, so the expected file names
    // follow the year the dialog closes.
    const int year = taxyear_preset();
    const std::string yearText = std::to_string(year);
    {
        // The inner scope destroys this dialog before a second one is started on the same client.
        CPayrollPeriodCloseDlg dialog(2);
        ASSERT_TRUE(dialog.Start());
        EXPECT_TRUE(dialog.yearButton()->isChecked());
        // The month is still open: the warning, No by default, stops with nothing written.
        messages.answer(1);
        dialog.accept();
        // An assertion rather than an expectation, because the next lines index the first message.
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text,
                  "Warning, a Month End has not been performed\n\nContinue Anyway ?");
        EXPECT_EQ(messages.shown()[0].defaultButton, 1);
        EXPECT_FALSE(fs::exists(pay / "autoback"));
        // Cancel in Year End - Tax Year leaves the dialog as it was.
        whenModal<CTaxYearDlg>([](CTaxYearDlg* d) { d->reject(); });
        dialog.accept();
        EXPECT_FALSE(fs::exists(pay / "autoback"));
        // Drops the messages of the two abandoned attempts, so the list compared below belongs to
        // the completed run alone.
        messages.clear();
        // Accepts the preset year unchanged. The earlier rejecting timer has to have fired by now,
        // or it would compete for this dialog.
        whenModal<CTaxYearDlg>([](CTaxYearDlg* d) { d->accept(); });
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(messages.texts(), (std::vector<std::string>{
                                        "Warning, a Month End has not been performed\n\nContinue Anyway ?",
                                        "Continue with Year End?", "Payroll - Close Out Complete"}));
    }
    EXPECT_TRUE(fs::exists(pay / ("payytd-" + yearText + ".01")));
    // The month's copy before its close, and the year's own copies.
    EXPECT_EQ(tmp.read("pay/autoback/paysumtx.01M").substr(0, 2), "2\n");
    // The year is part of the copy's suffix: closing 2025 would give payytd.01Y2025, and the plain
    // payytd.01Y must not appear.
    EXPECT_TRUE(fs::exists(pay / "autoback" / ("payytd.01Y" + yearText)));
    EXPECT_FALSE(fs::exists(pay / "autoback" / "payytd.01Y"));
    EXPECT_NE(tmp.read("pay/payclslg.01").find("  Year - ("), std::string::npos);
    // The month was still open: the month end ran first.
    EXPECT_EQ(firstLine("paysumtx.01"), "0");
    CLISAM();
    // Again: the year is already done; No ends the program.
    messages.clear();
    messages.answer(1);
    CPayrollPeriodCloseDlg again(2);
    EXPECT_FALSE(again.Start());
    ASSERT_EQ(messages.shown().size(), 1u);
    // rfind with position 0 is a starts-with test: the result is 0 on a match at the front, and
    // the text after "already created" is left open.
    EXPECT_EQ(messages.shown()[0].text.rfind("Year End data for " + std::to_string(year) + " was already created ", 0),
              0u);
    EXPECT_EQ(messages.shown()[0].caption, "Year End already done");
}

// No period dialog is started here, so the test itself fills in the folder and client that the tax
// year dialog works with.
TEST_F(PayrollDialogsTest, TaxYearRefusals) {
    ScriptedMessages messages;
    MKN_SETUP(pay.c_str(), "01");
    g_closeout.folder[MODULE_PAY] = pay.string();
    g_closeout.client[MODULE_PAY] = "01";
    // The presence of this file is what marks 2024 as closed; its content is a single letter.
    tmp.write("pay/payytd-2024.01", "x");
    CTaxYearDlg dialog;
    EXPECT_EQ(dialog.input()->text().toInt(), taxyear_preset());
    // 2011 and 2099 are refused as invalid and 2024 as already closed. year() staying 0 is the
    // sign of a refusal, and the same dialog can be tried again.
    for (const char* typed : {"2011", "2099", "2024"}) {
        dialog.input()->setText(typed);
        dialog.accept();
        EXPECT_EQ(dialog.year(), 0) << typed;
    }
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Invalid tax year specified", "Invalid tax year specified",
                                                          "Year to Date data already exists for year 2024 for this "
                                                          "client"}));
    // With 2024 closed and no payments since, no year is left to close.
    messages.clear();
    // 2025 has no year file of its own, so it gets past the check that stopped 2024 and meets the
    // later one on payments.
    dialog.input()->setText("2025");
    dialog.accept();
    EXPECT_EQ(dialog.year(), 0);
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"The Year to Date data holds no payments since the Year "
                                        "End of 2024\n\nThere is no year to close"}));
}

TEST_F(PayrollDialogsTest, EiPayPeriodClosesTheChosenPeriod) {
    // Every employee's cheque issued, on one pay period.
    INTISAM(20, 40, 4);
    MKN_SETUP(pay.c_str(), "01");
    paymast_openOrCreate();
    char key[64];
    std::string period;
    // Walks the employees in account key order until address 0. The record's address is set before
    // unpacking, and saving writes the changed fields back.
    for (long a = FRSKEY(PAYMAST_ACCOUNT_KEY, key); a != 0; a = NXTKEY(PAYMAST_ACCOUNT_KEY, key)) {
        paymast_record().address = a;
        paymast_record().unpack(1);
        // This value comes back as the first column of the list, so giving everyone B produces one
        // row that counts all employees.
        std::strcpy(paymast_field(8), "B");
        std::strcpy(paymast_field(98), "Y");
        std::strcpy(paymast_field(EMP_TERM_DATE), "");
        paymast_saveRecord(0);
    }
    // The file is closed and ISAM shut down so that the dialog starts from the saved records with
    // its own setup.
    paymast_close();
    CLISAM();
    ScriptedMessages messages;
    CEIPayPeriodCloseDlg dialog;
    ASSERT_TRUE(dialog.Start());
    EXPECT_TRUE(dialog.windowTitle().contains("EI Pay Period Closeout"));
    ASSERT_EQ(dialog.list()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.list()->topLevelItem(0)->text(0).toStdString(), "B");
    EXPECT_EQ(dialog.list()->topLevelItem(0)->text(1).toStdString(), std::to_string(PayrollFixture::kEmployees));
    // Nothing is selected yet, so the click may only ask for a period; the row has to remain for
    // the next click.
    dialog.closePeriod()->click();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Please select pay period to Close"}));
    dialog.list()->topLevelItem(0)->setSelected(true);
    dialog.closePeriod()->click();
    // The closed period leaves the list, and with nothing left to close the cancel button reads
    // "Close".
    EXPECT_EQ(dialog.list()->topLevelItemCount(), 0);
    EXPECT_EQ(dialog.cancelButton()->text().toStdString(), "Close");
    dialog.reject();
}

} // namespace
