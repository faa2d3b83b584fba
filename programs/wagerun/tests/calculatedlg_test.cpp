/*
 * Drives the Calculate dialog, and the dialogs opened from it, against a small client in a
 * temporary folder. Callbacks replace the steps where a user would answer, and scripted messages
 * replace the message boxes, so a test selects rows, calls a handler directly and then checks
 * messages, list rows and file contents. client() has to write the files before start() opens
 * them, and the dialog has to be destroyed before CLISAM closes them. Later fixtures add an
 * internal-server session and the issuing of single payments.
 */
#include "balloon.h"
#include "handover.h"
#include "calculatedlg.h"
#include "combobox.h"
#include "issuepaymentdlg.h"
#include "chequedetailsdlg.h"
#include "deductiondefinition.h"
#include "eiperiodfile.h"
#include "openpayperiodsdlg.h"
#include "overridedlg.h"
#include "session.h"

#include "datapath.h"
#include "datetext.h"
#include "eiperioddlg.h"
#include "input.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "payperiod.h"
#include "payrollfixture.h"
#include "paymast.h"
#include "paytp.h"
#include "payytd.h"
#include "process.h"
#include "reportctrl.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "settingsstore.h"
#include "taxchoice.h"
#include "taxtable.h"
#include "themecolors.h"

#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Maps each regular file's name to its bytes, so comparing two snapshots finds changed, added and
// removed files but ignores timestamps. Subfolders are skipped, so stub copies written into
// PAYSTUBS.01 do not count as a change.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (!e.is_regular_file())
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        out[e.path().filename().string()] = bytes.str();
    }
    return out;
}

// Returns the first two lines, which in the number files are the record count and the next number:
// "2\n1001\n" is two records with 1001 to come. For paytp.01 the tests look at the count alone.
std::string headerOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string line1, line2;
    std::getline(in, line1);
    std::getline(in, line2);
    return line1 + "\n" + line2 + "\n";
}

// Holds the folder, the environment, the scripted messages and the dialog for one test. The client
// is not created in SetUp because tests differ in how many pending payments they need.
class CalculateTest : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        // Relative names such as resource/find.bmp must resolve inside the temporary folder, so
        // the working directory moves there until TearDown.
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
    }
    void TearDown() override {
        // The order matters: the dialog is destroyed while its record files are open, then the
        // files are closed, then the session is reset, and the working directory is left before
        // tmp is removed.
        dialog.reset();
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
            unsetenv(name);
        CLISAM();
        g_session = SessionEnvironment{};
        fs::current_path(old);
    }
    // Must run before start(). The number given is how many time sheets wait: 2 covers employees
    // 00001 and 00002, 1 covers 00001 alone, and 0 gives an empty run.
    void client(int pending = 2) {
        PayrollFixtureOptions o;
        o.pendingPayments = pending;
        payrollFixture_createClient(pay, "01", o);
        std::ofstream(pay / "paydepinfo.01") << "Enabled\n";
    }
    bool start() {
        dialog = std::make_unique<CCalculateDlg>();
        // The callbacks are set before Start() because Start() itself asks for the period
        // confirmation, which is what the confirmations counter records.
        dialog->SetPeriodConfirmer([this] {
            ++confirmations;
            return true;
        });
        dialog->SetDelivery([this](const std::string& file) {
            // The bytes are taken at delivery, because the print file is deleted when the dialog
            // closes.
            std::ifstream in(file, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            delivered.push_back(bytes.str());
            return 1;
        });
        return dialog->Start();
    }
    // The rows of payments (key 0 and up).
    std::vector<int> paymentRows() {
        // Heading rows have a negative key. Filtering on the key keeps the tests independent of
        // how many headings the list shows.
        std::vector<int> rows;
        for (int r = 0; r < dialog->list()->GetRowCount(); ++r)
            if (dialog->list()->GetRowKey(r) >= 0)
                rows.push_back(r);
        return rows;
    }
    TempFolder tmp;
    // Built from tmp, so it must stay declared after it.
    fs::path pay = tmp.path() / "pay";
    fs::path old;
    ScriptedMessages messages;
    std::unique_ptr<CCalculateDlg> dialog;
    std::vector<std::string> delivered;
    int confirmations = 0;
};

TEST_F(CalculateTest, ListsThePaymentsUnderTheirPayPeriod) {
    client();
    ASSERT_TRUE(start());
    EXPECT_EQ(confirmations, 1) << "the EI Payroll Period dialog ran";
    for (const WorkRecord& w : dialog->Payments()) {
        EXPECT_GT(w.results.incomeTax, 0) << w.employee << " claims the basic amounts only";
        EXPECT_GT(w.results.cppContribution, 0) << w.employee << " is of working age";
    }
    CReportCtrl* list = dialog->list();
    // Both employees are paid bi-weekly, so one heading at row 0 covers the payments at rows 1 and
    // 2. Payments()[1] is therefore shown in row 2.
    ASSERT_EQ(list->GetRowCount(), 3);
    EXPECT_EQ(list->GetRowKey(0), -1);
    const std::string period = EiPayrollPeriods::PeriodDate(26, ""), payment = EiPayrollPeriods::PaymentDate(26);
    EXPECT_EQ(list->GetItemText(0, 1), CCalculateDlg::HeadingText("Bi-Weekly", period, payment));
    EXPECT_EQ(list->GetCellBackColor(0, 3), rgbColor(214, 224, 245));
    EXPECT_TRUE(list->ownerDrawnCells()) << "the heading's markup is drawn, not shown as text";
    EXPECT_TRUE(list->horizontalHeader()->stretchLastSection()) << "Type keeps the list's rest";
    EXPECT_EQ(list->GetItemText(1, 0), "1") << "the number without its leading zeros";
    EXPECT_EQ(list->GetItemText(1, 10), "Auto Deposit");
    EXPECT_EQ(list->GetItemText(2, 10), "Cheque");
    EXPECT_EQ(list->GetItemText(2, 9), num_formatPicture("#,###,###.##", dialog->Payments()[1].results.netPay));
    EXPECT_EQ(dialog->tablesGroup()->title().toStdString(), CCalculateDlg::TaxTableTitle());
    EXPECT_NE(dialog->settingsText()->text().toStdString().find("Copies      : 1\n"), std::string::npos);
    EXPECT_EQ(dialog->nextCheque()->GetValueStr(), "1000");
    EXPECT_EQ(dialog->nextDeposit()->GetValueStr(), "1");
    // The first 111 characters are skipped so that the ending alone is compared: singular for one
    // pay period, plural for more.
    EXPECT_EQ(CEiPayrollPeriodDlg::ExplanationText(1).substr(111),
              "for your current Payroll Period is correct\n");
    EXPECT_EQ(CEiPayrollPeriodDlg::ExplanationText(2).substr(111),
              "for all current Payroll Periods are correct\n");
}

// The agency's online calculator's figures for one payment, reached the clerk's way: the
// client's tax-table choice, the employee's claims and rate, the pay transaction, the pay
// run's dates.
TEST_F(CalculateTest, APaymentIsTaxedAsTheAgencysCalculatorTaxesIt) {
    // The reference figures live outside the repository, so the test is skipped where the folder
    // does not exist. A folder without the expected case is a failure.
    const fs::path reference = referenceFolder();
    if (reference.empty())
        GTEST_SKIP() << "no ../shared/reference beside the repository";
    QFile file(QString::fromStdString((reference / "pdoc/2025-jan/tier1_province_coverage.json").string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject found;
    for (const QJsonValue& c : QJsonDocument::fromJson(file.readAll()).object().value("test_cases").toArray())
        if (c.toObject().value("id").toString() == "ON_60K_BIWEEKLY")
            found = c.toObject();
    ASSERT_FALSE(found.isEmpty());
    const QJsonObject in = found.value("input").toObject(), out = found.value("pdoc_expected").toObject();
    auto value = [](const QJsonObject& o, const char* key) { return num_parse(o.value(key).toString().toStdString()); };
    // The dates set further down are written out by hand, so this stops the test if the reference
    // case ever moves to another pay date.
    ASSERT_EQ(in.value("pay_date").toString(), "2025-01-17");

    client();
    // The test opens the record files for its own changes and closes them with CLISAM below,
    // before the dialog opens them for itself.
    INTISAM(20, 30, 4);
    MKN_SETUP((pay.string() + "/").c_str(), "01");
    {
        CSettingsStore store;
        store.OpenOrCreate(5);
        // This choice is what makes the dialog use the January 2025 tables for Ontario; the group
        // title checked after Start() confirms it.
        ASSERT_TRUE(payprov_writeChoice(ProvONT, 2025, 1, store));
        store.Close();
    }
    paymast_openOrCreate();
    paymast_record().address = EQLKEY(PAYMAST_ACCOUNT_KEY, "00002"); // salaried: one unit at the rate
    ASSERT_NE(paymast_record().address, 0);
    paymast_unpackFields(1);
    // The claims and the gross come straight from the reference case, so the employee matches the
    // calculator's input.
    std::strcpy(paymast_field(9), in.value("gross_pay").toString().toStdString().c_str());
    std::strcpy(paymast_field(EMP_TD1_FEDERAL), in.value("federal_claim").toString().toStdString().c_str());
    std::strcpy(paymast_field(EMP_TD1_PROVINCIAL), in.value("provincial_claim").toString().toStdString().c_str());
    paymast_saveRecord(0);
    paymast_close();
    ASSERT_EQ(paytp_open(), 1);
    paytp_readAll();
    // The pending transaction carries a rate of its own, so changing the master is not enough.
    // With one unit at this rate, the gross equals the reference's gross_pay.
    paytp_table()[2].rate[0] = value(in, "gross_pay");
    ASSERT_TRUE(paytp_writeRecord(2));
    paytp_close();
    CLISAM();

    dialog = std::make_unique<CCalculateDlg>();
    dialog->SetPeriodConfirmer([] {
        // 26 is the bi-weekly entry, named by its pay periods in a year. Both of its dates become
        // the reference's pay date.
        PayFrequencyEntry* e = EiPayrollPeriods::Entry(26);
        std::strcpy(e->periodDate, "0117C5");
        std::strcpy(e->paymentDate, "0117C5");
        return true;
    });
    ASSERT_TRUE(dialog->Start());
    EXPECT_EQ(dialog->tablesGroup()->title().toStdString(), "January 2025 Tax Tables (ONT)");
    ASSERT_EQ(dialog->Payments().size(), 2u);
    // Payments are in employee order, so index 1 is 00002, the employee prepared above.
    const WorkResults& r = dialog->Payments()[1].results;
    // Deductions may differ by up to five cents from the calculator. The gross is an input and not
    // a calculation, so it gets a far tighter limit.
    const double tolerance = 0.05;
    EXPECT_NEAR(r.gross, value(in, "gross_pay"), 0.001);
    EXPECT_NEAR(r.cppContribution, value(out, "cpp_total"), tolerance);
    EXPECT_NEAR(r.eiPremium, value(out, "ei"), tolerance);
    // The dialog keeps one income tax figure, while the reference splits it into federal and
    // provincial parts, which are added here.
    EXPECT_NEAR(r.incomeTax, value(out, "federal_tax") + value(out, "provincial_tax"), tolerance);
    EXPECT_NEAR(r.netPay, value(out, "net_pay"), tolerance);
}

TEST_F(CalculateTest, TestRunAndUnconfirmedPrintsChangeNoFile) {
    client();
    ASSERT_TRUE(start());
    // Taken after Start(), so that whatever opening the run writes is not counted against the
    // processing.
    const auto before = snapshot(pay);
    struct Case {
        const char* what;
        int mode;
        int answer; // to "Printing complete, continue with update ?"
    };
    // Two ways of ending without an update: a Test Run, which asks nothing, and a print whose
    // closing question is answered No.
    for (const Case& c : {Case{"test run", ProcessTestRun, 0}, Case{"print, then No", ProcessUpdateAndPrint, AnswerNo}}) {
        messages.clear();
        delivered.clear();
        if (c.answer)
            messages.answer(c.answer);
        dialog->SetModeChooser([&](int payments) {
            EXPECT_EQ(payments, 2);
            return c.mode;
        });
        dialog->SelectRows(paymentRows());
        dialog->OnProcessSelected();
        ASSERT_EQ(delivered.size(), 1u) << c.what;
        // The print is shown to hold real payment data by looking for a field of the second
        // employee in it.
        EXPECT_NE(delivered[0].find(dialog->Payments()[1].employeeFields[1]), std::string::npos) << c.what;
        EXPECT_EQ(dialog->nextCheque()->GetValueStr(), "1000") << c.what;
        auto after = snapshot(pay);
        // Print files stay until the dialog closes, so they are dropped from the comparison. erase
        // returns the next position, which is why the loop header has no step of its own.
        for (auto it = after.begin(); it != after.end();)
            it = it->first.rfind("printtmp.", 0) == 0 ? after.erase(it) : std::next(it);
        EXPECT_EQ(after, before) << c.what;
        EXPECT_EQ(paymentRows().size(), 2u) << c.what;
    }
    const std::string print = dialog->LastPrintFile();
    EXPECT_NE(print.find("/printtmp."), std::string::npos);
    EXPECT_TRUE(fs::exists(print));
    dialog->reject();
    EXPECT_FALSE(fs::exists(print)) << "the print files go when the dialog closes";
}

TEST_F(CalculateTest, UpdateWithoutPrintingPostsAndEmptiesTheList) {
    client();
    ASSERT_TRUE(start());
    dialog->SetModeChooser([](int) { return ProcessUpdateOnly; });
    // Row 0 is a heading and holds no payment, so selecting it must count as selecting nothing.
    dialog->SelectRows({0}); // the heading alone
    dialog->OnProcessSelected();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"No payments selected"}));
    messages.clear();
    dialog->SelectRows(paymentRows());
    dialog->OnProcessSelected();
    EXPECT_TRUE(delivered.empty()) << "nothing printed";
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"2 payments were posted without printing: no cheque or "
                                                         "stub went to a printer.\n\nThe pay stubs are kept in " +
                                                         (pay / "PAYSTUBS.01").string()});
    EXPECT_TRUE(fs::is_directory(pay / "PAYSTUBS.01"));
    EXPECT_EQ(dialog->list()->GetRowCount(), 0) << "posted rows and their heading gone";
    // One payment is a cheque and one a deposit, so each counter moves by one: 1000 to 1001 and 1
    // to 2.
    EXPECT_EQ(dialog->nextCheque()->GetValueStr(), "1001");
    EXPECT_EQ(dialog->nextDeposit()->GetValueStr(), "2");
    // The cheque file counts both payments, deposit included, but its next number rises once. The
    // deposit file holds the single deposit.
    EXPECT_EQ(headerOf(pay / "paysumtx.01"), "2\n1001\n");
    EXPECT_EQ(headerOf(pay / "payadepb.01"), "1\n2\n");
    dialog->reject();
    // With both time sheets posted, the pending count in the header is 0 once the dialog has
    // closed.
    EXPECT_EQ(headerOf(pay / "paytp.01").substr(0, 2), "0\n");
}

TEST_F(CalculateTest, UpdateAndPrintPostsOnYes) {
    client();
    ASSERT_TRUE(start());
    dialog->SetModeChooser([](int) { return ProcessUpdateAndPrint; });
    messages.answer(AnswerYes);
    dialog->SelectRows(paymentRows());
    dialog->OnProcessSelected();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(headerOf(pay / "paysumtx.01"), "2\n1001\n");
    // Posting removes the rows but keeps the records in Payments(), so that vector's size does not
    // tell how much is left to process.
    EXPECT_EQ(dialog->Payments().size(), 2u);
    EXPECT_TRUE(paymentRows().empty());
}

TEST_F(CalculateTest, ANegativePaymentStopsTheProcessing) {
    client();
    ASSERT_TRUE(start());
    // Payments() gives access to the live records, so a test can force a result that the fixture's
    // data would not produce.
    dialog->Payments()[1].results.netPay = -12.5;
    int chosen = 0;
    dialog->SetModeChooser([&](int) {
        ++chosen;
        return ProcessUpdateOnly;
    });
    const auto before = snapshot(pay);
    dialog->SelectRows(paymentRows());
    dialog->OnProcessSelected();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Cannot process negative payments"}));
    // The refusal comes before the choice of mode, so the chooser must not have run.
    EXPECT_EQ(chosen, 0);
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(snapshot(pay), before);
}

TEST_F(CalculateTest, TheScanAndTheChecksStopBeforeAnyWrite) {
    client();
    ASSERT_TRUE(start());
    int chosen = 0;
    dialog->SetModeChooser([&](int) {
        ++chosen;
        return ProcessUpdateOnly;
    });
    auto before = snapshot(pay);
    // before is captured by reference. Assigning it again further down changes what later calls
    // compare with.
    auto process = [&] {
        messages.clear();
        dialog->SelectRows(paymentRows());
        dialog->OnProcessSelected();
        EXPECT_EQ(snapshot(pay), before);
        EXPECT_EQ(paymentRows().size(), 2u);
    };
    // A payment without pay lines is refused before the mode is chosen. The count is put back
    // afterwards so that the next case can get past this check.
    dialog->Payments()[1].payLineCount = 0;
    process();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Cannot process payments that don't have Payment Codes assigned"}));
    EXPECT_EQ(chosen, 0);
    dialog->Payments()[1].payLineCount = 1;
    {
        // Another holder keeps employee 00002's master record locked while the run is tried. The
        // block limits the lock to this case, since the next one expects a different refusal.
        LockHolder holder(QORKIT, pay.string() + "/paymast.01", EQLKEY(PAYMAST_ACCOUNT_KEY, "00002"));
        ASSERT_TRUE(holder.locked());
        process();
        EXPECT_EQ(messages.texts(),
                  (std::vector<std::string>{
                      "Employee number 2 is in use by another user (Unknown), cannot proceed"}));
        EXPECT_EQ(messages.shown()[0].caption, "Employee Locked");
    }
    // The year-to-date record is deleted through the dialog's open files. That changes a file, so
    // the snapshot has to be taken again before the run is tried.
    payytd_record().address = EQLKEY(PAYYTD_KEY, "00002");
    payytd_unpackFields(1);
    payytd_deleteRecord();
    before = snapshot(pay);
    process();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Invalid YTD record - Please Contact Tessaly Data"}));
    // The missing pay codes stopped the first try before the chooser; the locked employee and the
    // missing record were each found after it, giving two choices.
    EXPECT_EQ(chosen, 2) << "the scan comes after the choice";
}

TEST_F(CalculateTest, ANetOfZeroWithAPayLineIsProcessed) {
    client();
    ASSERT_TRUE(start());
    // Zero is the border case: a negative net is refused, but zero goes through as long as the
    // payment has a pay line.
    dialog->Payments()[0].results.netPay = 0;
    dialog->SetModeChooser([](int) { return ProcessUpdateOnly; });
    dialog->SelectRows({paymentRows()[0]});
    dialog->OnProcessSelected();
    // One payment is recorded, yet the next cheque number stays 1000, because employee 00001 is
    // paid by deposit.
    EXPECT_EQ(headerOf(pay / "paysumtx.01"), "1\n1000\n");
    EXPECT_EQ(paymentRows().size(), 1u);
}

TEST_F(CalculateTest, NoPendingTimeSheets) {
    client(0);
    ASSERT_TRUE(start());
    EXPECT_EQ(confirmations, 0) << "no EI Payroll Period dialog";
    // The single row is a notice and not a payment, and the list is disabled so that it cannot be
    // selected by a user.
    ASSERT_EQ(dialog->list()->GetRowCount(), 1);
    EXPECT_EQ(dialog->list()->GetItemText(0, 0), "< No timesheets to process >");
    EXPECT_FALSE(dialog->list()->isEnabled());
}

TEST_F(CalculateTest, ARunStoppedPartWayIsFinishedFirst) {
    client();
    // The posting killed in its second payment.
    SpawnResult r = proc_spawn(QOR_POSTRUN, {"qor-postrun", pay.string() + "/", "01", "0115C6", "--crash", "2", "3"});
    ASSERT_EQ(r.error, 0);
    int status = 0;
    ASSERT_TRUE(proc_waitWithin(r.pid, 120000, &status));
    // The process must have died from a signal. A normal exit would mean that the posting was not
    // interrupted, and the recovery below would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(start());
    ASSERT_FALSE(messages.texts().empty());
    // Start() reports what it finished: of the two payments, the deposit counts as posted and the
    // other goes back to the list as its single row.
    EXPECT_EQ(messages.texts()[0], "The last pay run stopped before its end and has been finished\n\nPayments posted: 1 "
                                   "(deposit 1)\nPayments still pending: 2");
    EXPECT_EQ(paymentRows().size(), 1u) << "the pending payment is listed again";
}

TEST(EiPayrollPeriodQuestions, AsTheyAreAsked) {
    struct Case {
        int days; // period date from today
        int paymentDays;
        int taxYear;
        std::vector<std::string> starts;
    };
    // This test has no fixture, so it sets the current date itself before reading it.
    date_setToday();
    char today[16];
    std::snprintf(today, sizeof today, "%s", date_today());
    // Gives today moved by a signed number of days. It works on a copy because the date functions
    // change their argument in place and today is needed for every case.
    auto shifted = [&](int days) {
        char d[16];
        std::snprintf(d, sizeof d, "%s", today);
        if (days >= 0)
            date_addDays(d, days);
        else
            date_subtractDays(d, -days);
        return std::string(d);
    };
    const int year = CEiPayrollPeriodDlg::YearOf(today);
    // Tables of the next year keep the tax-table question out of the first cases.
    const Case cases[] = {{15, 15, year + 1, {"Weekly period date doesn't seem to be correct\nas it is 15 days in the future"}},
                          {-15, -15, year + 1, {"Weekly period date doesn't seem to be correct\nas it is 15 days in the past"}},
                          {14, 14, year + 1, {}},
                          {0, -1, year + 1, {"Weekly payment date doesn't seem correct"}},
                          {0, 0, year - 1, {"Weekly period date (" + std::to_string(year) +
                                            ") does not match installed tax tables (" + std::to_string(year - 1) + ")"}}};
    // The limit is 14 days either way: 14 asks nothing and 15 asks. In those cases the payment
    // date moves with the period date, so it raises no question of its own. The fourth case puts
    // the payment one day before the period and the last one uses tables a year too old.
    for (const Case& c : cases) {
        auto q = CEiPayrollPeriodDlg::Questions("Weekly", shifted(c.days), shifted(c.paymentDays), c.taxYear);
        // The number of questions must match exactly, since the loop below compares just the
        // beginning of each text.
        ASSERT_EQ(q.size(), c.starts.size()) << c.days;
        for (size_t i = 0; i < q.size(); ++i)
            EXPECT_EQ(q[i].substr(0, c.starts[i].size()), c.starts[i]) << c.days;
    }
}

// The summary values as the details list shows them, by title.
std::map<std::string, std::string> summaryOf(CChequeDetailsDlg& d) {
    // Built from the visible rows, so it can show that a title is absent as well as what its value
    // is. If a title came twice, the later row would win.
    std::map<std::string, std::string> out;
    for (int r = 0; r < d.summary()->GetRowCount(); ++r)
        out[d.summary()->GetItemText(r, 0)] = d.summary()->GetItemText(r, 1);
    return out;
}

std::vector<std::string> comboItems(QComboBox* combo) {
    std::vector<std::string> out;
    for (int i = 0; i < combo->count(); ++i)
        out.push_back(combo->itemText(i).toStdString());
    return out;
}

TEST_F(CalculateTest, ChequeDetailsOverridesAndRecalculates) {
    client();
    ASSERT_TRUE(start());
    // With nothing selected the command must stop at its message, before any details dialog is
    // built.
    dialog->SelectRows({});
    dialog->OnChequeDetail();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Please select cheque to Review"}));
    messages.clear();

    const double computedTax = dialog->Payments()[1].results.incomeTax;
    const int row = paymentRows()[1];
    dialog->SelectRows({row});
    // The runner gets the real details dialog in place of showing it. It is stored here and runs
    // inside OnChequeDetail() below, so its checks happen at that point.
    dialog->SetDetailRunner([&](CChequeDetailsDlg& d) {
        EXPECT_EQ(comboItems(d.overrideCombo()), (std::vector<std::string>{"<Select>", "Income Tax", "CPP Amount",
                                                                           "EI Amount", "EI Week", "Insurable Hours",
                                                                           "Wages Insurable"}))
            << "no Payment Type without a usable deposit record";
        EXPECT_EQ(summaryOf(d)["EI Week"], "Current");
        EXPECT_EQ(summaryOf(d)["Payment Type"], "Cheque");
        ASSERT_GE(d.timeSheet()->GetRowCount(), 1);
        EXPECT_EQ(d.timeSheet()->GetItemText(0, 3), "2000.00");
        // EI Week: Prior, enabled.
        d.SetOverrideEditor([](OverrideValues& v) {
            // OnSummaryOverride takes the position in the override combo. "<Select>" is 0 and "EI
            // Week" is the fifth entry, so passing 4 must arrive here as CheqOvEiWeek.
            EXPECT_EQ(v.number, CheqOvEiWeek);
            v.enabled = true;
            v.value = 1;
            return true;
        });
        d.OnSummaryOverride(4);
        EXPECT_EQ(summaryOf(d)["EI Week"], "Prior");
        EXPECT_EQ(d.overrideCombo()->currentIndex(), 0) << "back to <Select>";
        // Income tax of 100.00.
        d.SetOverrideEditor([](OverrideValues& v) {
            // The editor is replaced before each override, as it holds the answer for one field.
            // Position 1 in the combo is Income Tax.
            v.enabled = true;
            v.value = 100;
            return true;
        });
        d.OnSummaryOverride(1);
        EXPECT_EQ(summaryOf(d)["Income Tax"], "100.00");
        // A deduction: one row must be chosen first.
        d.deductions()->clearSelection();
        d.OnDeductionOverride();
        ASSERT_GE(d.deductions()->GetRowCount(), 1);
        // The row key is the deduction's number, counted from 1. Hence key - 1 in the check below:
        // deduction 1 is CheqOvDeduction1 itself, and deduction 3 would be two further on.
        const int key = d.deductions()->GetRowKey(0);
        // The qualified name calls QTableView's own selectRow, whatever CReportCtrl declares under
        // that name.
        d.deductions()->QTableView::selectRow(0);
        d.SetOverrideEditor([&](OverrideValues& v) {
            EXPECT_EQ(v.number, CheqOvDeduction1 + key - 1);
            EXPECT_TRUE(v.showDeduction);
            v.enabled = true;
            v.value = 25;
            return true;
        });
        d.OnDeductionOverride();
        EXPECT_EQ(d.deductions()->GetItemText(0, 1), "25.00");
    });
    dialog->OnChequeDetail();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Please select one deduction to override"}));
    const WorkRecord& w = dialog->Payments()[1];
    // 1 stands for Prior, the value the editor returned for the EI week.
    EXPECT_EQ(w.results.eiWeek, 1);
    EXPECT_DOUBLE_EQ(w.results.incomeTax, 100);
    EXPECT_EQ(dialog->list()->GetItemText(row, 3), num_formatPicture("###,###.##", 100)) << "the row is rewritten";
    EXPECT_EQ(dialog->list()->GetItemText(row, 9), num_formatPicture("#,###,###.##", w.results.netPay));

    // "No" empties the value, and the calculation ignores the override.
    OverrideValues on;
    on.number = CheqOvIncomeTax;
    on.enabled = true;
    on.value = 100;
    COverrideDlg off(on);
    EXPECT_EQ(off.enabledCombo()->currentText(), "Yes");
    // Entry 0 is "No". Choosing it clears and disables the amount, so the 100 entered before
    // cannot come back with the answer.
    off.enabledCombo()->setCurrentIndex(0);
    EXPECT_EQ(off.valueInput()->GetValueStr(), "0.00");
    EXPECT_FALSE(off.valueInput()->isEnabled());
    off.accept();
    EXPECT_FALSE(off.Values().enabled);
    EXPECT_DOUBLE_EQ(off.Values().value, 0);
    chequedetails_applyOverride(&dialog->Payments()[1], CheqOvIncomeTax, off.Values().enabled, off.Values().value,
                                ChequeDetailsFull);
    // With the override off, the tax is calculated anew. Anything above 200 cannot be the 100.00
    // set earlier; the original figure is there for the failure text.
    EXPECT_GT(dialog->Payments()[1].results.incomeTax, 200) << "calculated again, " << computedTax << " before";

    // A choice list for the EI week, and the deduction setup text.
    on.number = CheqOvEiWeek;
    on.value = 1;
    COverrideDlg week(on);
    // A field with fixed choices gets a combo in place of a free amount, and the value 1 selects
    // its second entry.
    ASSERT_NE(week.choiceCombo(), nullptr);
    EXPECT_EQ(comboItems(week.choiceCombo()), (std::vector<std::string>{"Current", "Prior"}));
    EXPECT_EQ(week.choiceCombo()->currentText(), "Prior");
    OverrideValues deduction = chequedetails_deductionOverride(dialog->Payments()[1], 1);
    // The values are set by hand so that the text is known: 12.5 must be shown as 12.50 and a
    // maximum of zero as 0.00.
    deduction.ruleAmount = 12.5;
    deduction.ruleCode = "U";
    deduction.maximum = 0;
    COverrideDlg setup(deduction);
    EXPECT_EQ(setup.setupText()->text().toStdString(),
              "Name:    " + deduction.deductionName + "\nRule:    12.50 U\nMaximum: 0.00");
}

TEST_F(CalculateTest, ChequeDetailsInAdvanceModeAndDeductionsInUse) {
    client();
    ASSERT_TRUE(start());
    WorkRecord& w = dialog->Payments()[0]; // 00001 has a usable deposit record
    ASSERT_EQ(w.paidByDeposit, 1);
    {
        CChequeDetailsDlg d(&w, ChequeDetailsAdvance);
        EXPECT_EQ(comboItems(d.overrideCombo()), (std::vector<std::string>{"<Select>", "Payment Type"}));
        EXPECT_FALSE(d.overrideButton()->isEnabled());
        const double net = w.results.netPay;
        // A figure no calculation would give. If the override set off a recalculation it would be
        // overwritten, so finding it unchanged below shows that advance mode leaves the results
        // alone.
        w.results.netPay = 123.45; // no calculation in advance mode
        d.SetOverrideEditor([](OverrideValues& v) {
            EXPECT_EQ(v.number, CheqOvPaymentType);
            v.enabled = true;
            v.value = 0;
            return true;
        });
        d.OnSummaryOverride(1);
        EXPECT_EQ(w.paidByDeposit, 0);
        EXPECT_DOUBLE_EQ(w.results.netPay, 123.45);
        EXPECT_EQ(summaryOf(d)["Payment Type"], "Cheque");
        EXPECT_EQ(summaryOf(d).count("Pay Period Start"), 0u);
        // The record belongs to the Calculate dialog and is used again below in full mode, so its
        // real net is put back.
        w.results.netPay = net;
    }
    CChequeDetailsDlg full(&w, ChequeDetailsFull);
    EXPECT_EQ(comboItems(full.overrideCombo()).back(), "Payment Type");
    EXPECT_EQ(summaryOf(full).count("Pay Period End"), 1u);
    const int listed = full.deductions()->GetRowCount();
    // The details dialog reads the shared deduction table whenever it fills its lists, so
    // switching off deduction 1 takes effect at the next FillLists().
    g_deductionTable.entry[1].activeFlag = 'N';
    full.FillLists();
    // Exactly one row goes, and the loop below checks that it was deduction 1.
    EXPECT_EQ(full.deductions()->GetRowCount(), listed - 1);
    for (int r = 0; r < full.deductions()->GetRowCount(); ++r)
        EXPECT_NE(full.deductions()->GetRowKey(r), 1) << "a deduction not in use is not listed";
}

TEST_F(CalculateTest, OpenPayPeriodsListsThoseAlreadyPaid) {
    client();
    char today[16];
    date_setToday();
    std::snprintf(today, sizeof today, "%s", date_today());
    INTISAM(20, 30, 4);
    {
        CEiPeriodFile ei;
        ASSERT_TRUE(ei.OpenFiles((pay.string() + "/").c_str(), "01"));
        // Records a week ending today as already paid to 00002. With the pay run's own period date
        // also set to today, that employee should be reported as paid for the period.
        ei.AddWeek("00002", today, today, 40, 800);
        // The period file and then the record files are closed here, so that the dialog can open
        // them for itself.
        ei.CloseFiles();
    }
    CLISAM();
    std::vector<OpenPayPeriodRow> seen;
    dialog = std::make_unique<CCalculateDlg>();
    dialog->SetPeriodConfirmer([&] {
        EiPayrollPeriods::SetDates(*EiPayrollPeriods::Entry(26), today, today);
        return true;
    });
    dialog->SetOpenPeriodsConfirmer([&](const std::vector<OpenPayPeriodRow>& rows) {
        seen = rows;
        // Keeps the rows for the checks below and answers as the Close button does, which must
        // make Start() return false.
        return false;
    });
    EXPECT_FALSE(dialog->Start()) << "Close stops the pay run";
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].employee, "2");
    EXPECT_EQ(seen[0].name, "Brown, Bob");
    EXPECT_EQ(seen[0].payPeriod, "Bi-Weekly");
    EXPECT_EQ(seen[0].lastPaid, today);

    COpenPayPeriodsDlg open(seen);
    EXPECT_EQ(open.list()->GetItemText(0, 0), "2");
    // Overridden to do nothing: accepting by Enter must not let the run continue, so the sole way
    // on is OnIgnore with its question.
    open.accept();
    EXPECT_EQ(open.result(), QDialog::Rejected) << "Enter does nothing";
    // No comes first on purpose. After Yes the dialog's result stays Accepted, which would hide
    // whether No had any effect.
    for (int answer : {AnswerNo, AnswerYes}) {
        messages.clear();
        messages.answer(answer);
        open.OnIgnore();
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_EQ(messages.texts()[0], COpenPayPeriodsDlg::IgnoreQuestion());
        EXPECT_EQ(open.result(), answer == AnswerYes ? QDialog::Accepted : QDialog::Rejected);
    }
}

TEST_F(CalculateTest, TheSafetyCheckRefusesAStubFolderItCannotWrite) {
    client();
    // A regular file takes the folder's name, so mkdir fails and the second test for a writable
    // folder refuses.
    std::ofstream(pay / "PAYSTUBS.01") << "not a folder";
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& [name, bytes] : snapshot(pay))
            out.push_back(name);
        return out;
    };
    EXPECT_FALSE(start());
    EXPECT_EQ(messages.texts().back(), "Could not write to path for Stub Copies\nPlease make sure path and file have "
                                       "correct permissions\n\nPath: " +
                                           pay.string() + "/PAYSTUBS.01");
    EXPECT_EQ(messages.shown().back().caption, "Safety Check");
    // The check creates its print file before it looks at the folder, so a refusal at this point
    // must already have removed it.
    for (const std::string& name : names())
        EXPECT_NE(name.rfind("printtmp.", 0), 0u) << "no print file left";
    // The 12 bytes are the text "not a folder", which shows that the blocking file was neither
    // replaced nor emptied.
    EXPECT_EQ(fs::file_size(pay / "PAYSTUBS.01"), 12u);
    EXPECT_EQ(headerOf(pay / "paytp.01").substr(0, 2), "2\n") << "the pending payments untouched";
    // With the name free, the next Start() can create the folder itself.
    fs::remove(pay / "PAYSTUBS.01");
    messages.clear();
    ASSERT_TRUE(start());
    EXPECT_TRUE(fs::is_directory(pay / "PAYSTUBS.01"));
    EXPECT_TRUE(fs::is_empty(pay / "PAYSTUBS.01")) << "the test PDF is gone again";
    for (const auto& e : fs::directory_iterator(pay))
        EXPECT_NE(e.path().filename().string().rfind("printtmp.", 0), 0u) << e.path();
}

TEST_F(CalculateTest, RecordsChangedSinceTheCalculationAreCalculatedAgain) {
    client();
    ASSERT_TRUE(start());
    dialog->SetModeChooser([](int) { return ProcessUpdateOnly; });
    const double tax = dialog->Payments()[1].results.incomeTax;
    // Another clerk lowers Bob's federal claim meanwhile.
    paymast_record().address = EQLKEY(PAYMAST_ACCOUNT_KEY, "00002");
    // The change goes through the dialog's open files but past its payments, which still hold
    // results worked out from the old claim.
    paymast_unpackFields(1);
    std::strcpy(paymast_field(EMP_TD1_FEDERAL), "1.00");
    paymast_saveRecord(0);
    // Taken after the clerk's change, so that what is compared is the effect of the processing
    // alone.
    const auto before = snapshot(pay);
    dialog->SelectRows(paymentRows());
    dialog->OnProcessSelected();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Employee records changed since the calculation: 2\n\n"
                                                          "Please review and process again"}));
    EXPECT_EQ(snapshot(pay), before) << "nothing posted";
    // A smaller claim means more tax, so the higher figure proves that the refusal also
    // recalculated the payment with the new record.
    EXPECT_GT(dialog->Payments()[1].results.incomeTax, tax);
    EXPECT_EQ(dialog->list()->GetItemText(paymentRows()[1], 3),
              num_formatPicture("###,###.##", dialog->Payments()[1].results.incomeTax));
    messages.clear();
    // The payments now agree with the records, so the same command goes through without another
    // message.
    dialog->SelectRows(paymentRows());
    dialog->OnProcessSelected();
    EXPECT_TRUE(paymentRows().empty()) << "processed the second time";
}

TEST(EiPayrollPeriodDebug, TheTestButtonsStepThePeriods) {
    // No fixture resets the session here, so both the settings and the session are saved and put
    // back at the end.
    const SessionSettings saved = session_settings();
    const SessionEnvironment savedSession = g_session;
    for (bool internal : {false, true}) {
        SessionSettings s = saved;
        s.internalTestServers = {"10.9.8."};
        session_setSettings(s);
        g_session.server = internal ? "10.9.8.7" : "192.168.1.2";
        EiPayrollPeriods::Prepare();
        PayFrequencyEntry* weekly = EiPayrollPeriods::Entry(52);
        // Marks the weekly frequency as having work, so it has inputs on either server. The
        // bi-weekly one has none pending and gets inputs on an internal server alone.
        weekly->pending = 1;
        EiPayrollPeriods::SetDates(*weekly, "0103C6", "0103C6");
        CEiPayrollPeriodDlg d;
        // The dialog is not shown in this test, so isVisible() would be false in both cases.
        // isVisibleTo() tells whether the button would appear with the dialog.
        EXPECT_EQ(d.debugNext()->isVisibleTo(&d), internal);
        EXPECT_EQ(d.periodInput(26) != nullptr, internal) << "the other frequencies only on internal servers";
        if (!internal)
            continue;
        // One step moves a weekly period by seven days, 0103 to 0110, and the payment date with
        // it. Stepping back must give the first date again.
        d.OnDebugStep(true);
        EXPECT_EQ(d.periodInput(52)->GetValueStr(), "0110C6");
        EXPECT_EQ(d.paymentInput(52)->GetValueStr(), "0110C6");
        d.OnDebugStep(false);
        EXPECT_EQ(d.periodInput(52)->GetValueStr(), "0103C6") << "3 January 2026, as the date input keeps it";
    }
    session_setSettings(saved);
    g_session = savedSession;
}

// The Debug menu on the maker's internal servers: the session's address among the configured ones.
class CalculateDebugTest : public CalculateTest {
protected:
    void SetUp() override {
        // The base set-up runs first, then the settings are saved and changed. TearDown goes the
        // other way, so the dialog is gone before the old settings return.
        CalculateTest::SetUp();
        saved = session_settings();
        SessionSettings s = saved;
        s.internalTestServers = {"10.9.8."};
        session_setSettings(s);
    }
    void TearDown() override {
        CalculateTest::TearDown();
        session_setSettings(saved);
    }
    bool startInternal() {
        // The address must be set before start(), because the Debug menu is there or not according
        // to the session the dialog starts with.
        g_session.server = "10.9.8.7";
        const bool started = start();
        dialog->SetGridShower([this](const DebugGrid& g) { grids.push_back(g); });
        dialog->SetPrompt([this](const std::string& prompt, const std::string&, const std::string& def) {
            prompts.push_back(prompt + "=" + def);
            // Without scripted answers each prompt gets its default. Otherwise the answer is
            // picked by the number of prompts so far, so a test that sets answers must give one
            // for each prompt.
            return answers.empty() ? def : answers[prompts.size() - 1];
        });
        return started;
    }
    SessionSettings saved;
    std::vector<DebugGrid> grids;
    std::vector<std::string> prompts, answers;
};

TEST_F(CalculateDebugTest, OnlyOnInternalServers) {
    client();
    g_session.server = "192.168.1.2";
    ASSERT_TRUE(start());
    EXPECT_EQ(dialog->debugMenu(), nullptr);
    // A second dialog needs the first one destroyed and its files closed, the same order as in
    // TearDown.
    dialog.reset();
    CLISAM();
    ASSERT_TRUE(startInternal());
    ASSERT_NE(dialog->debugMenu(), nullptr);
    std::vector<std::string> titles;
    for (QAction* a : dialog->debugMenu()->actions())
        titles.push_back(a->text().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"Analyze Line", "Detailed View", "Split Line", "EI Week Numbers",
                                                "Load Tax Table"}));
    EXPECT_EQ(dialog->debugMenu()->actions().back()->menu()->actions().size(), 13);
}

TEST_F(CalculateDebugTest, AnalyzeLineAndTheDetailedView) {
    client();
    ASSERT_TRUE(startInternal());
    dialog->SelectRows({});
    dialog->OnAnalyzeLine();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Please select cheque to Analyze"}));
    const int row = paymentRows()[1];
    const std::string net = dialog->list()->GetItemText(row, 9);
    dialog->SelectRows({row});
    dialog->OnAnalyzeLine();
    ASSERT_FALSE(grids.empty()) << "the engine's grids";
    // The analysis is for one look: the flag on the payment is 0 again afterwards and the row
    // keeps its net.
    EXPECT_EQ(dialog->Payments()[1].analyzer, 0);
    EXPECT_EQ(dialog->list()->GetItemText(row, 9), net) << "the row stays";
    // Column 5 has no width until the Detailed View widens it, together with columns 7 and 8, to
    // eight characters.
    EXPECT_EQ(dialog->list()->columnWidthChars(5), 0);
    dialog->OnDetailedView();
    for (int c : {5, 7, 8})
        EXPECT_EQ(dialog->list()->columnWidthChars(c), 8) << c;
    EXPECT_EQ(paymentRows().size(), 2u);
}

TEST_F(CalculateDebugTest, SplitLineIsForATestRunOnly) {
    client();
    ASSERT_TRUE(startInternal());
    // Answers for the two prompts in order: the number of payments and the amount by which each
    // one rises.
    answers = {"3", "250.75"};
    dialog->SelectRows({paymentRows()[1]});
    dialog->OnSplitLine();
    EXPECT_EQ(prompts, (std::vector<std::string>{"How many?=10", "Increment Amount=1000.00"}));
    // The three split payments take the place of the two listed ones.
    ASSERT_EQ(dialog->Payments().size(), 3u);
    const double first = dialog->Payments()[0].payTransaction.rate[0];
    // The increment is used in whole dollars: 250.75 counts as 250, so the rates are first, first
    // + 250 and first + 500.
    for (int i = 1; i < 3; ++i)
        EXPECT_DOUBLE_EQ(dialog->Payments()[i].payTransaction.rate[0], first + 250 * i);
    EXPECT_GT(dialog->Payments()[2].results.gross, dialog->Payments()[0].results.gross);
    ASSERT_EQ(paymentRows().size(), 3u);
    const auto before = snapshot(pay);
    // Split payments are made up, so both modes that would post them must be refused with no print
    // and no file change. The Test Run after the loop goes through.
    for (int mode : {ProcessUpdateOnly, ProcessUpdateAndPrint}) {
        messages.clear();
        dialog->SetModeChooser([mode](int) { return mode; });
        dialog->SelectRows(paymentRows());
        dialog->OnProcessSelected();
        EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Split payments can only be used in a Test Run"}));
    }
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(snapshot(pay), before);
    dialog->SetModeChooser([](int) { return ProcessTestRun; });
    dialog->SelectRows(paymentRows());
    dialog->OnProcessSelected();
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(CalculateDebugTest, EiWeekNumbersAgreeWithPython) {
    client();
    ASSERT_TRUE(startInternal());
    dialog->OnEiWeekNumbers();
    ASSERT_EQ(grids.size(), 1u);
    const DebugGrid& g = grids[0];
    EXPECT_EQ(g.title, "EI Week Numbers");
    // There are 28 years, 2010 to 2037, with 19 rows each: eight December days, ten January days
    // and one row without a week number.
    ASSERT_EQ(g.rows.size(), 28u * 19u);
    // Python's isocalendar gives independent week numbers for the same days. It prints the ISO
    // year less 1900 and the week, the form of the grid's third column.
    FILE* py = popen("python3 -c \"import datetime as d\n"
                     "for y in range(2010, 2038):\n"
                     "  for x in [d.date(y, 12, n) for n in range(24, 32)] + [d.date(y + 1, 1, n) for n in range(1, 11)]:\n"
                     "    c = x.isocalendar(); print('%d %02d' % (c[0] - 1900, c[1]))\" 2>/dev/null",
                     "r");
    ASSERT_NE(py, nullptr);
    std::vector<std::string> expected;
    char line[64];
    while (std::fgets(line, sizeof line, py))
        expected.push_back(std::string(line, std::strcspn(line, "\n")));
    pclose(py);
    // popen succeeds even when python3 is not installed, because it is the shell that starts. An
    // empty output is therefore the sign to skip.
    if (expected.empty())
        GTEST_SKIP() << "python3 is not there to give the ISO weeks";
    std::vector<std::string> weeks;
    // Rows with an empty third cell have no counterpart in Python's output and are left out before
    // the two lists are compared.
    for (const auto& r : g.rows)
        if (!r[2].empty())
            weeks.push_back(r[2]);
    EXPECT_EQ(weeks, expected);
    EXPECT_EQ(g.rows[0][0], "2010");
    EXPECT_EQ(g.rows[0][1], "Dec-24");
    EXPECT_EQ(g.rows[0][3], "51 (Fri)");
    // Rows 0 to 7 are December 24 to 31, so row 8 is the first of January and already shows the
    // following year.
    EXPECT_EQ(g.rows[8][0], "2011");
    EXPECT_EQ(g.rows[8][1], "Jan-01");
}

TEST_F(CalculateDebugTest, LoadTaxTableRecalculatesEveryPayment) {
    client();
    ASSERT_TRUE(startInternal());
    // Kept from the tables loaded at the start, so the change after loading another year can be
    // seen.
    const double tax2026 = dialog->Payments()[1].results.incomeTax;
    answers = {"2025"};
    dialog->OnLoadTaxTable(ProvONT);
    EXPECT_EQ(prompts, (std::vector<std::string>{"Enter Tax Year=2026"}));
    // The year alone is asked for, and for 2025 the tables from July are taken and not those from
    // January.
    EXPECT_EQ(dialog->tablesGroup()->title().toStdString(), "July 2025 Tax Tables (ONT)");
    EXPECT_NE(dialog->Payments()[1].results.incomeTax, tax2026);
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_EQ(grids[0].title, "Provincial Tax - Analyzer");
    ASSERT_FALSE(grids[0].rows.empty());
    EXPECT_EQ(grids[0].rows[0], (std::vector<std::string>{"Tax Year  ", "2025"}));
    // The analyzer's rows are searched for the first provincial bracket, as its position in the
    // grid is not fixed by the test.
    bool provincial = false;
    for (const auto& r : grids[0].rows)
        provincial = provincial || r[0] == "Provincial 1";
    EXPECT_TRUE(provincial);
    EXPECT_EQ(paymentRows().size(), 2u);
}

// Single extra payments from the Calculate dialog: the dialog driven through its own steps.
class IssuePaymentTest : public CalculateTest {
protected:
    // A master field through the dialog's open files.
    void setMaster(const char* employee, int field, const char* value) {
        paymast_record().address = EQLKEY(PAYMAST_ACCOUNT_KEY, employee);
        // The dialog's files must be open, so start() comes first. On failure this leaves the
        // helper and not the test.
        ASSERT_NE(paymast_record().address, 0);
        paymast_unpackFields(1);
        std::strcpy(paymast_field(field), value);
        paymast_saveRecord(0);
    }
    std::vector<std::string> options(CIssuePaymentDlg& d) {
        std::vector<std::string> out;
        // Reads the option's text from the item's own data, stored one role after Qt::UserRole,
        // and not from what the combo displays.
        for (int i = 0; i < d.optionCombo()->count(); ++i)
            out.push_back(d.optionCombo()->itemData(i, Qt::UserRole + 1).toString().toStdString());
        return out;
    }
};

TEST_F(IssuePaymentTest, KindsOptionsAndTimeSheets) {
    client(1); // 00001 has a pending time sheet, 00002 has none
    ASSERT_TRUE(start());
    struct Case {
        const char* name;
        int kind;
        const char* employee;
        const char* accrue; // Holiday Accrue
        std::vector<std::string> offered;
        std::string chosen;   // option picked before Apply ("" keeps the preselection)
        const char* outstanding; // the refusal, or null
        int paymentKind, extra, lumpSum, onBonus;
        bool deductionsZeroed;
    };
    const std::string withSheet = "Pay along with Time Sheet", off = "Payout - Employee taking time off",
                      notOff = "Payout - Employee not taking time off";
    // Employee 1 has a pending sheet and employee 2 has none, so "Pay along with Time Sheet" is
    // offered to employee 1 alone. A non-null outstanding marks a case that must be refused; its
    // text is not compared, as the message is the same each time.
    const Case cases[] = {
        {"vacation with its time sheet", 1, "1", "Y", {withSheet, off, notOff}, "", nullptr, 1, 0, 0, 0, false},
        {"vacation, sheet not accrued", 1, "1", "N", {withSheet, off, notOff}, "", "x", 0, 0, 0, 0, false},
        {"vacation payout not off", 1, "2", "N", {off, notOff}, "N", nullptr, 3, 0, 0, 0, true},
        {"bonus accrued", 2, "2", "Y", {"Accrue Vacation pay on Bonus Amount", "Do not accrue"}, "", nullptr, 0, 1, 0, 1,
         true},
        {"bonus not accrued", 2, "2", "N", {"Do not accrue"}, "", nullptr, 0, 1, 0, 0, true},
        {"bonus with a sheet", 2, "1", "Y", {"Accrue Vacation pay on Bonus Amount", "Do not accrue"}, "", "x", 0, 0, 0,
         0, false},
        {"lump sum", 3, "2", "N", {"Not Applicable"}, "", nullptr, 0, 1, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The accrual setting is written before the dialog is built and the employee chosen, since
        // the options offered depend on it.
        setMaster(c.employee[0] == '1' ? "00001" : "00002", EmpHolidayAccrue, c.accrue);
        messages.clear();
        IssuePaymentContext context;
        CIssuePaymentDlg d(c.kind, context);
        d.OnEmployeeChosen(c.employee);
        EXPECT_EQ(options(d), c.offered);
        // Picking an option in the combo does not run the handler here, so it is called by hand.
        // An empty choice tests the option the dialog selects by itself.
        if (!c.chosen.empty()) {
            d.optionCombo()->SetValue(c.chosen);
            d.OnOptionChosen();
        }
        d.amountInput()->SetValue("500.00");
        d.OnChange(); // Apply
        if (c.outstanding) {
            EXPECT_EQ(messages.texts(),
                      (std::vector<std::string>{"Employee has outstanding Time Sheet entry which must be processed first"}));
            EXPECT_FALSE(d.Applied());
            // A refused payment has no results to look at, so the remaining checks are for applied
            // ones.
            continue;
        }
        EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
        ASSERT_TRUE(d.Applied());
        const WorkRecord& w = d.Payment();
        EXPECT_EQ(w.paymentKind, c.paymentKind);
        EXPECT_EQ(w.extraPayment, c.extra);
        EXPECT_EQ(w.lumpSum, c.lumpSum);
        EXPECT_EQ(w.vacationOnBonus, c.onBonus);
        // Where the deductions are to be left out, they are overridden. The first deduction's flag
        // stands for them all here.
        EXPECT_EQ(w.overrideFlag[CheqOvDeduction1] != 0, c.deductionsZeroed);
        EXPECT_GT(w.results.gross, 0);
        EXPECT_TRUE(d.processButton()->isEnabled());
        // The summary must show the gross from the same calculation, in a field ten characters
        // wide with two decimals.
        EXPECT_NE(d.SummaryText().find(num_printf("Gross Amount        : %10.2f\n", w.results.gross)), std::string::npos)
            << d.SummaryText();
    }
}

TEST_F(IssuePaymentTest, PayoutWithTimeOffNeedsItsHoursAndTheDatesAreChecked) {
    client(1);
    ASSERT_TRUE(start());
    IssuePaymentContext context;
    CIssuePaymentDlg d(ExtraVacation, context);
    d.OnEmployeeChosen("2");
    // Without a time sheet the payout with time off is selected first, and that option needs the
    // insurable hours.
    EXPECT_EQ(d.optionCombo()->GetValue(), std::string("O"));
    d.amountInput()->SetValue("300.00");
    // The first try stops at the balloon for the missing hours; the second, after 40 is entered,
    // applies.
    d.OnChange();
    EXPECT_FALSE(d.Applied()) << "Insurable EI Hours cannot be empty";
    ASSERT_FALSE(CBalloonMsgWnd::live().empty());
    EXPECT_EQ(CBalloonMsgWnd::live().back()->text().toStdString(), "Insurable EI Hours cannot be empty");
    d.hoursInput()->SetValue("40");
    d.OnChange();
    ASSERT_TRUE(d.Applied());
    EXPECT_DOUBLE_EQ(d.Payment().results.insurableHours, 40);
    EXPECT_EQ(d.Payment().takesTimeOff, 1);
    EXPECT_NE(d.SummaryText().find("Vacation Pay Amount :     300.00\n"), std::string::npos) << d.SummaryText();
    EXPECT_NE(d.SummaryText().find("Insurable Hours     :      40.00\n"), std::string::npos);

    char today[16];
    std::snprintf(today, sizeof today, "%s", date_today());
    for (int days : {15, 14}) {
        // OnChange works both ways: on an applied payment it goes back to editing. The first round
        // starts from the payment applied above; the second does not, as the 15-day date was
        // refused.
        if (d.Applied())
            d.OnChange(); // back to editing
        char period[16];
        std::snprintf(period, sizeof period, "%s", today);
        date_subtractDays(period, days);
        d.periodInput()->SetValue(period);
        d.paymentDateInput()->SetValue(period);
        d.amountInput()->SetValue("300.00");
        d.hoursInput()->SetValue("40");
        messages.clear();
        // With No as the answer, a question leaves the payment unapplied, so Applied() shows
        // whether one was asked: at 15 days it is, at 14 it is not.
        messages.answer(AnswerNo);
        d.OnChange();
        if (days == 15) {
            EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Pay period date doesn't seem to be correct\nas it is "
                                                                  "15 days in the past\n\nIgnore and Continue ?"}));
            EXPECT_FALSE(d.Applied());
        } else {
            EXPECT_TRUE(messages.texts().empty());
            EXPECT_TRUE(d.Applied());
        }
    }
}

TEST_F(IssuePaymentTest, AVacationPaidWithTheTimeSheetTakesItsRowAlong) {
    client(2);
    ASSERT_TRUE(start());
    // With accrual on, the vacation can be paid along with the pending time sheet, which is
    // payment kind 1.
    setMaster("00001", EmpHolidayAccrue, "Y");
    ASSERT_EQ(paymentRows().size(), 2u);
    dialog->SetModeChooser([](int n) {
        // The payment issued is processed alone, although the list behind it holds two rows.
        EXPECT_EQ(n, 1);
        return ProcessUpdateOnly;
    });
    // Enters, applies and processes the payment as a user would, while the Calculate dialog waits
    // in OnIssuePayment().
    dialog->SetIssueRunner([&](CIssuePaymentDlg& d) {
        d.OnEmployeeChosen("1");
        d.amountInput()->SetValue("100.00");
        d.OnChange();
        ASSERT_TRUE(d.Applied());
        EXPECT_EQ(d.Payment().paymentKind, 1);
        // Processing uses the mode chooser set above and posts at once. The dialog then clears
        // itself, so a second press cannot process the same payment again.
        d.OnProcess();
        EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
        EXPECT_EQ(d.employeeCombo()->currentIndex(), -1) << "reset for the next payment";
        EXPECT_FALSE(d.processButton()->isEnabled());
    });
    dialog->OnIssuePayment(ExtraVacation);
    // The vacation was paid together with employee 1's time sheet, so that sheet must leave the
    // list or it would be paid twice.
    EXPECT_EQ(paymentRows().size(), 1u) << "the time sheet's row is gone";
    EXPECT_EQ(dialog->nextDeposit()->GetValueStr(), "2") << "00001 is paid by deposit";
    // A used transaction stays in the table with this mark in place of the employee number.
    EXPECT_EQ(paytp_table()[1].employee, std::string("]]DEL"));
}

} // namespace
