#include "calculatedlg.h"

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

std::string headerOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string line1, line2;
    std::getline(in, line1);
    std::getline(in, line2);
    return line1 + "\n" + line2 + "\n";
}

// Another program holding a record lock: the kit's own tool, until it is ended.
class LockHolder {
public:
    LockHolder(const std::string& dataFile, long address) {
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string where = std::to_string(address);
        char* argv[] = {const_cast<char*>(QORKIT), const_cast<char*>("lock"), const_cast<char*>(dataFile.c_str()),
                        const_cast<char*>(where.c_str()), const_cast<char*>("300"), nullptr};
        if (posix_spawn(&pid_, QORKIT, &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        char text[16] = {};
        locked_ = pid_ > 0 && read(out[0], text, 8) == 8 && std::string(text) == "granted\n";
        close(out[0]);
    }
    ~LockHolder() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool locked() const { return locked_; }

private:
    pid_t pid_ = -1;
    bool locked_ = false;
};

class CalculateTest : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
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
        dialog.reset();
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
            unsetenv(name);
        CLISAM();
        g_session = SessionEnvironment{};
        fs::current_path(old);
    }
    void client(int pending = 2) {
        PayrollFixtureOptions o;
        o.pendingPayments = pending;
        payrollFixture_createClient(pay, "01", o);
        std::ofstream(pay / "paydepinfo.01") << "Enabled\n";
    }
    bool start() {
        dialog = std::make_unique<CCalculateDlg>();
        dialog->SetPeriodConfirmer([this] {
            ++confirmations;
            return true;
        });
        dialog->SetDelivery([this](const std::string& file) {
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
        std::vector<int> rows;
        for (int r = 0; r < dialog->list()->GetRowCount(); ++r)
            if (dialog->list()->GetRowKey(r) >= 0)
                rows.push_back(r);
        return rows;
    }
    TempFolder tmp;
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
    EXPECT_EQ(CEiPayrollPeriodDlg::ExplanationText(1).substr(111),
              "for your current Payroll Period is correct\n");
    EXPECT_EQ(CEiPayrollPeriodDlg::ExplanationText(2).substr(111),
              "for all current Payroll Periods are correct\n");
}

// The agency's online calculator's figures for one payment, reached the clerk's way: the
// client's tax-table choice, the employee's claims and rate, the pay transaction, the pay
// run's dates.
TEST_F(CalculateTest, APaymentIsTaxedAsTheAgencysCalculatorTaxesIt) {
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
    ASSERT_EQ(in.value("pay_date").toString(), "2025-01-17");

    client();
    INTISAM(20, 30, 4);
    MKN_SETUP((pay.string() + "/").c_str(), "01");
    {
        CSettingsStore store;
        store.OpenOrCreate(5);
        ASSERT_TRUE(payprov_writeChoice(ProvONT, 2025, 1, store));
        store.Close();
    }
    paymast_openOrCreate();
    paymast_record().address = EQLKEY(PAYMAST_ACCOUNT_KEY, "00002"); // salaried: one unit at the rate
    ASSERT_NE(paymast_record().address, 0);
    paymast_unpackFields(1);
    std::strcpy(paymast_field(9), in.value("gross_pay").toString().toStdString().c_str());
    std::strcpy(paymast_field(EMP_TD1_FEDERAL), in.value("federal_claim").toString().toStdString().c_str());
    std::strcpy(paymast_field(EMP_TD1_PROVINCIAL), in.value("provincial_claim").toString().toStdString().c_str());
    paymast_saveRecord(0);
    paymast_close();
    ASSERT_EQ(paytp_open(), 1);
    paytp_readAll();
    paytp_table()[2].rate[0] = value(in, "gross_pay");
    ASSERT_TRUE(paytp_writeRecord(2));
    paytp_close();
    CLISAM();

    dialog = std::make_unique<CCalculateDlg>();
    dialog->SetPeriodConfirmer([] {
        PayFrequencyEntry* e = EiPayrollPeriods::Entry(26);
        std::strcpy(e->periodDate, "0117C5");
        std::strcpy(e->paymentDate, "0117C5");
        return true;
    });
    ASSERT_TRUE(dialog->Start());
    EXPECT_EQ(dialog->tablesGroup()->title().toStdString(), "January 2025 Tax Tables (ONT)");
    ASSERT_EQ(dialog->Payments().size(), 2u);
    const WorkResults& r = dialog->Payments()[1].results;
    const double tolerance = 0.05;
    EXPECT_NEAR(r.gross, value(in, "gross_pay"), 0.001);
    EXPECT_NEAR(r.cppContribution, value(out, "cpp_total"), tolerance);
    EXPECT_NEAR(r.eiPremium, value(out, "ei"), tolerance);
    EXPECT_NEAR(r.incomeTax, value(out, "federal_tax") + value(out, "provincial_tax"), tolerance);
    EXPECT_NEAR(r.netPay, value(out, "net_pay"), tolerance);
}

TEST_F(CalculateTest, TestRunAndUnconfirmedPrintsChangeNoFile) {
    client();
    ASSERT_TRUE(start());
    const auto before = snapshot(pay);
    struct Case {
        const char* what;
        int mode;
        int answer; // to "Printing complete, continue with update ?"
    };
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
        EXPECT_NE(delivered[0].find(dialog->Payments()[1].employeeFields[1]), std::string::npos) << c.what;
        EXPECT_EQ(dialog->nextCheque()->GetValueStr(), "1000") << c.what;
        auto after = snapshot(pay);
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
    dialog->SelectRows({0}); // the heading alone
    dialog->OnProcessSelected();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"No payments selected"}));
    messages.clear();
    dialog->SelectRows(paymentRows());
    dialog->OnProcessSelected();
    EXPECT_TRUE(delivered.empty()) << "nothing printed";
    EXPECT_EQ(dialog->list()->GetRowCount(), 0) << "posted rows and their heading gone";
    EXPECT_EQ(dialog->nextCheque()->GetValueStr(), "1001");
    EXPECT_EQ(dialog->nextDeposit()->GetValueStr(), "2");
    EXPECT_EQ(headerOf(pay / "paysumtx.01"), "2\n1001\n");
    EXPECT_EQ(headerOf(pay / "payadepb.01"), "1\n2\n");
    dialog->reject();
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
    EXPECT_EQ(dialog->Payments().size(), 2u);
    EXPECT_TRUE(paymentRows().empty());
}

TEST_F(CalculateTest, ANegativePaymentStopsTheProcessing) {
    client();
    ASSERT_TRUE(start());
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
    auto process = [&] {
        messages.clear();
        dialog->SelectRows(paymentRows());
        dialog->OnProcessSelected();
        EXPECT_EQ(snapshot(pay), before);
        EXPECT_EQ(paymentRows().size(), 2u);
    };
    dialog->Payments()[1].payLineCount = 0;
    process();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Cannot process payments that don't have Payment Codes assigned"}));
    EXPECT_EQ(chosen, 0);
    dialog->Payments()[1].payLineCount = 1;
    {
        LockHolder holder(pay.string() + "/paymast.01", EQLKEY(PAYMAST_ACCOUNT_KEY, "00002"));
        ASSERT_TRUE(holder.locked());
        process();
        EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Employee number 2 is in use by another user (), cannot proceed"}));
        EXPECT_EQ(messages.shown()[0].caption, "Employee Locked");
    }
    payytd_record().address = EQLKEY(PAYYTD_KEY, "00002");
    payytd_unpackFields(1);
    payytd_deleteRecord();
    before = snapshot(pay);
    process();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Invalid YTD record - Please Contact Tessaly Data"}));
    EXPECT_EQ(chosen, 2) << "the scan comes after the choice";
}

TEST_F(CalculateTest, ANetOfZeroWithAPayLineIsProcessed) {
    client();
    ASSERT_TRUE(start());
    dialog->Payments()[0].results.netPay = 0;
    dialog->SetModeChooser([](int) { return ProcessUpdateOnly; });
    dialog->SelectRows({paymentRows()[0]});
    dialog->OnProcessSelected();
    EXPECT_EQ(headerOf(pay / "paysumtx.01"), "1\n1000\n");
    EXPECT_EQ(paymentRows().size(), 1u);
}

TEST_F(CalculateTest, NoPendingTimeSheets) {
    client(0);
    ASSERT_TRUE(start());
    EXPECT_EQ(confirmations, 0) << "no EI Payroll Period dialog";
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
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(start());
    ASSERT_FALSE(messages.texts().empty());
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
    date_setToday();
    char today[16];
    std::snprintf(today, sizeof today, "%s", date_today());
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
    for (const Case& c : cases) {
        auto q = CEiPayrollPeriodDlg::Questions("Weekly", shifted(c.days), shifted(c.paymentDays), c.taxYear);
        ASSERT_EQ(q.size(), c.starts.size()) << c.days;
        for (size_t i = 0; i < q.size(); ++i)
            EXPECT_EQ(q[i].substr(0, c.starts[i].size()), c.starts[i]) << c.days;
    }
}

} // namespace
