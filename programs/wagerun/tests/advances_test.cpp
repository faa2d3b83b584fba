// Issue Advances and Blank Cheques on a fixture client, offscreen, with scripted messages.

#include "advancedlg.h"
#include "balloon.h"
#include "blankchequesdlg.h"
#include "chequedetailsdlg.h"
#include "combobox.h"
#include "datapath.h"
#include "datetext.h"
#include "input.h"
#include "isam.h"
#include "issueadvancesdlg.h"
#include "msgseam.h"
#include "paymast.h"
#include "payrollfixture.h"
#include "reportctrl.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "workfields.h"

#include <QComboBox>
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The number files start with a record count and the next number to use, so "4\n1002\n" means four
// records and 1002 next. A file that cannot be read gives two empty lines.
std::string headerOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string line1, line2;
    std::getline(in, line1);
    std::getline(in, line2);
    return line1 + "\n" + line2 + "\n";
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class AdvancesTest : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        // The working directory moves to the temporary folder so that relative names such as
        // resource/find.bmp are found there. TearDown moves back before tmp is destroyed.
        fs::current_path(tmp.path());
        fs::create_directories(tmp.path() / "resource");
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        for (const char* name : {"resource/find.bmp", "resource/calendar.bmp"})
            picture.save(QString::fromStdString(tmp.file(name)), "BMP");
        fs::create_directories(pay);
        setenv("QORPAYALONE", "YES", 1);
        setenv("QORPAYCL", "01", 1);
        setenv("QORPAYPATH", (pay.string() + "/").c_str(), 1);
        payrollFixture_createClient(pay, "01");
        std::ofstream(pay / "paydepinfo.01") << "Enabled\n";
    }
    void TearDown() override {
        // The dialog goes first, while the record files it uses are still open; CLISAM closes them
        // afterwards.
        dialog.reset();
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
            unsetenv(name);
        CLISAM();
        g_session = SessionEnvironment{};
        fs::current_path(old);
    }
    // An employee master field, through a kit of the test's own.
    void setMaster(const char* employee, int field, const char* value) {
        // This opens and closes the record files itself, so it belongs before start(). After
        // start() the closing CLISAM would take the files away from the dialog.
        INTISAM(20, 30, 4);
        MKN_SETUP((pay.string() + "/").c_str(), "01");
        paymast_openOrCreate();
        paymast_record().address = EQLKEY(PAYMAST_ACCOUNT_KEY, employee);
        // A failed ASSERT in a helper leaves the helper, not the test, which then goes on with the
        // failure recorded.
        ASSERT_NE(paymast_record().address, 0);
        paymast_unpackFields(1);
        std::strcpy(paymast_field(field), value);
        paymast_saveRecord(0);
        paymast_close();
        CLISAM();
    }
    std::string master(const char* employee, int field) {
        // Reads through the files the dialog has open, so start() must have succeeded. The key is
        // not checked, so the employee must exist.
        paymast_record().address = EQLKEY(PAYMAST_ACCOUNT_KEY, employee);
        paymast_unpackFields(1);
        return paymast_field(field);
    }
    bool start() {
        dialog = std::make_unique<CIssueAdvancesDlg>();
        dialog->SetDelivery([this](const std::string& file) {
            // The print file's bytes are copied at delivery, so the tests can look at them
            // whatever happens to the file later.
            delivered.push_back(bytesOf(file));
            return 1;
        });
        return dialog->Start();
    }
    std::vector<int> allRows() {
        std::vector<int> rows;
        for (int r = 0; r < dialog->list()->GetRowCount(); ++r)
            rows.push_back(r);
        return rows;
    }
    TempFolder tmp;
    // Initialised from tmp, so it must stay declared after it.
    fs::path pay = tmp.path() / "pay";
    fs::path old;
    ScriptedMessages messages;
    std::unique_ptr<CIssueAdvancesDlg> dialog;
    std::vector<std::string> delivered;
};

TEST_F(AdvancesTest, TheAdvanceDialogChecksTheEmployee) {
    setMaster("00003", EMP_TERM_DATE, "0105C6");
    setMaster("00002", EmpAdvance, "40.00");
    ASSERT_TRUE(start());
    AdvanceChoice choice;
    CAdvanceDlg d(&choice);
    EXPECT_EQ(d.employeeCombo()->count(), 2) << "the terminated employee is not offered";
    struct Case {
        const char* employee;
        const char* amount;
        int answer;
        std::vector<std::string> texts;
        bool accepted;
    };
    // The first two cases stop at a balloon and show no message box. The rest give either the
    // message box text or an accepted advance. An answer of 0 means that no reply is scripted.
    const Case cases[] = {
        {"", "10.00", 0, {}, false},
        {"1", "", 0, {}, false},
        {"9", "10.00", 0, {"Employee not found"}, false},
        {"3", "10.00", 0, {"Employee is terminated, cannot issue"}, false},
        {"2", "10.00", AnswerNo, {"Employee already issued an advance of 40.00\n\nContinue ?"}, false},
        {"2", "10.00", AnswerYes, {"Employee already issued an advance of 40.00\n\nContinue ?"}, true},
        {"1", "75.50", 0, {}, true},
    };
    const char* balloons[] = {"Employee cannot be empty", "Amount cannot be empty"};
    int n = 0;
    for (const Case& c : cases) {
        messages.clear();
        if (c.answer)
            messages.answer(c.answer);
        // The same dialog serves all the cases, so the result is put back first; otherwise an
        // earlier Accepted would count for a later refusal.
        d.setResult(QDialog::Rejected);
        d.employeeCombo()->SetValue(c.employee);
        d.amountInput()->SetValue(c.amount);
        d.accept();
        EXPECT_EQ(messages.texts(), c.texts) << c.employee;
        EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted) << c.employee;
        if (n < 2) {
            ASSERT_FALSE(CBalloonMsgWnd::live().empty());
            EXPECT_EQ(CBalloonMsgWnd::live().back()->text().toStdString(), balloons[n]);
        }
        ++n;
    }
    // The last case was entered as "1" and 75.50, and comes back with the number padded to five
    // digits.
    EXPECT_EQ(choice.employee, "00001");
    EXPECT_DOUBLE_EQ(choice.amount, 75.5);
}

TEST_F(AdvancesTest, AutoAddTwicePostsBoth) {
    setMaster("00001", 110, "100.00");
    setMaster("00002", 110, "50.00");
    setMaster("00003", 110, "30.00");
    setMaster("00003", EmpAdvance, "5.00"); // an outstanding advance: left out
    ASSERT_TRUE(start());
    dialog->OnAutoAdd();
    dialog->OnAutoAdd();
    CReportCtrl* list = dialog->list();
    // Two employees qualify and OnAutoAdd runs twice, giving 2 x 2 rows. Rows 0 and 1 are the
    // first round and rows 2 and 3 the second, so employee 1 appears again at row 2.
    ASSERT_EQ(list->GetRowCount(), 4);
    EXPECT_EQ(list->GetItemText(0, 0), "1");
    EXPECT_EQ(list->GetItemText(0, 3), "Auto Deposit");
    EXPECT_EQ(list->GetItemText(1, 3), "Cheque");
    EXPECT_EQ(list->GetItemText(2, 0), "1");

    // Remove needs one row.
    dialog->SelectRows({});
    dialog->OnRemove();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Please select advance to Remove"}));
    messages.clear();

    // A Test Run keeps them, with the numbers they were printed with.
    dialog->SetModeChooser([](int n) {
        EXPECT_EQ(n, 4);
        return ProcessTestRun;
    });
    dialog->SelectRows(allRows());
    dialog->OnProcessSelected();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(list->GetRowCount(), 4);
    // Deposits and cheques count separately. Rows 0 and 2 are employee 1's deposits, and rows 1
    // and 3 are employee 2's cheques, numbered 1000 and 1001. The Next Cheque field still shows
    // 1000 because a Test Run uses up no numbers.
    EXPECT_EQ(dialog->Advances()[0].chequeNumber, 1) << "deposits from Next Deposit";
    EXPECT_EQ(dialog->Advances()[1].chequeNumber, 1000) << "cheques from Next Cheque";
    EXPECT_EQ(dialog->Advances()[3].chequeNumber, 1001);
    EXPECT_EQ(dialog->nextCheque()->GetValueStr(), "1000");

    dialog->SetModeChooser([](int) { return ProcessUpdateOnly; });
    dialog->SelectRows(allRows());
    dialog->OnProcessSelected();
    // The text after << is evaluated only when the expectation fails, so the empty list is not
    // indexed on success.
    EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
    EXPECT_EQ(list->GetRowCount(), 0);
    // Each posting adds to the advance already on the master: 100.00 twice gives 200.00, and 50.00
    // twice gives 100.00.
    EXPECT_EQ(master("00001", EmpAdvance), "200.00") << "both advances";
    EXPECT_EQ(master("00002", EmpAdvance), "100.00");
    EXPECT_EQ(master("00003", EmpAdvance), "5.00");
    // Four payments were posted. The cheques took 1000 and 1001 again, after the Test Run, leaving
    // 1002 next; the deposits took 1 and 2, leaving 3.
    EXPECT_EQ(headerOf(pay / "paysumtx.01"), "4\n1002\n");
    EXPECT_EQ(headerOf(pay / "payadepb.01"), "2\n3\n");
    EXPECT_EQ(dialog->nextCheque()->GetValueStr(), "1002");
}

TEST_F(AdvancesTest, DetailInAdvanceModeAndThePaymentDate) {
    ASSERT_TRUE(start());
    dialog->SetAdvanceChooser([](AdvanceChoice& c) {
        c.employee = "00001";
        c.amount = 60;
        return true;
    });
    dialog->OnAdd();
    ASSERT_EQ(dialog->list()->GetRowCount(), 1);
    dialog->SelectRows({0});
    // The runner stands in for the user at the details dialog. Its combo holds two entries, so
    // index 1 is the one real override, and a value of 0 turns the deposit into a cheque.
    dialog->SetDetailRunner([](CChequeDetailsDlg& d) {
        d.SetOverrideEditor([](OverrideValues& v) {
            v.enabled = true;
            v.value = 0;
            return true;
        });
        ASSERT_EQ(d.overrideCombo()->count(), 2);
        d.OnSummaryOverride(1);
    });
    dialog->OnDetail();
    EXPECT_EQ(dialog->list()->GetItemText(0, 3), "Cheque") << "switched to a cheque";

    // Kept in a buffer of its own because the date functions change their argument in place, and
    // each case must start from today.
    char today[16];
    std::snprintf(today, sizeof today, "%s", date_today());
    struct Case {
        int days;
        bool asked;
    };
    int chosen = 0;
    dialog->SetModeChooser([&](int) {
        ++chosen;
        // Returning 0 chooses no mode, so the row stays in the list for the next case.
        return 0;
    });
    // The limit is 30 days either way: 30 passes without a question and 31 asks.
    for (const Case& c : {Case{31, true}, Case{-31, true}, Case{30, false}, Case{-30, false}}) {
        char d[16];
        std::snprintf(d, sizeof d, "%s", today);
        if (c.days > 0)
            date_addDays(d, c.days);
        else
            date_subtractDays(d, -c.days);
        dialog->paymentDate()->SetValue(d);
        messages.clear();
        messages.answer(AnswerNo);
        dialog->SelectRows({0});
        dialog->OnProcessSelected();
        EXPECT_EQ(messages.texts().size(), c.asked ? 1u : 0u) << c.days;
        if (c.asked) {
            EXPECT_EQ(messages.texts()[0], "Payment date doesn't seem correct\n\nIgnore and Continue ?");
        }
    }
    // The two 30-day cases reach the mode chooser; the two 31-day cases end at No before it.
    EXPECT_EQ(chosen, 2) << "No at the question ends the command";
}

// Borrows the client and folder set-up but not start(): the dialog under test is built in the test
// itself.
class BlankChequesTest : public AdvancesTest {};

TEST_F(BlankChequesTest, NumbersInTheMicrLineAndTheMarks) {
    CBlankChequesDlg d;
    d.Start();
    std::vector<std::string> printed;
    d.SetDelivery([&](const std::string& file) {
        printed.push_back(bytesOf(file));
        return 1;
    });
    EXPECT_EQ(d.countInput()->GetValueStr(), "1");
    // The starting number is 0 in both rounds, so a count of 3 is refused for the starting number
    // alone.
    for (const char* count : {"3", "0"}) {
        messages.clear();
        d.startInput()->SetValue("0");
        d.countInput()->SetValue(count);
        d.OnPrint();
        EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Please fill out Starting Cheque Number and Cheque Count"}));
    }
    EXPECT_TRUE(printed.empty());
    d.startInput()->SetValue("100");
    d.countInput()->SetValue("3");
    d.OnPrint();
    ASSERT_EQ(printed.size(), 1u);
    const std::string& stream = printed[0];
    // Each cheque ends its page with a form feed, so counting them counts the cheques.
    size_t pages = 0;
    for (char c : stream)
        pages += c == '\f';
    EXPECT_EQ(pages, 3u);
    // Each number must appear in two forms: padded with zeros to six digits, and right-aligned
    // with spaces in ten places.
    for (const char* n : {"000100", "000101", "000102", "       100", "       101", "       102"})
        EXPECT_NE(stream.find(n), std::string::npos) << n;
    EXPECT_EQ(d.printButton()->text().toStdString(), "Print");
    // Seven digits are more than the six-digit padding, which must widen the number and not cut
    // it.
    d.startInput()->SetValue("1234567");
    d.countInput()->SetValue("1");
    d.OnPrint();
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_NE(printed[1].find("1234567"), std::string::npos) << "every digit in the MICR line";
}

} // namespace
