/*
 * Posts one payment through the pay run, reverses it with CPaymentReversal and checks that the
 * books stand where they did before the post. Each entry of kCases drives one run: the sample
 * client is created and prepared, books() takes the starting figures, the payment is posted and
 * reversed, and the figures are taken again. After that the run reads the files themselves for the
 * negated summary, costing, history and GL entries. The helpers share one set of global record
 * buffers and open files, so each closes what it opened before the next one starts.
 */
#include "paymentreversal.h"
#include "reversalfixture.h"

#include "datapath.h"
#include "datetext.h"
#include "gllive.h"
#include "isam.h"
#include "numtext.h"
#include "paymast.h"
#include "payrolllivedetailfile.h"
#include "payrolllivefile.h"
#include "payrunfiles.h"
#include "paytp.h"
#include "payytd.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "taxtable.h"
#include "text.h"
#include "workfields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// The GL files live in the same folder as the payroll files. Without gl only payAlone is set, and
// the GL folder, client and reconcile options keep their defaults.
ReversalOptions optionsFor(const TempFolder& folder, bool gl) {
    ReversalOptions o;
    o.dataFolder = folder.dir();
    o.client = "01";
    o.payAlone = !gl;
    if (gl) {
        o.glFolder = folder.dir();
        o.glClient = "01";
        o.glReconcile = true;
    }
    return o;
}

// Finds the master record by employee number and unpacks it before changing the given fields, so
// the other fields go back with the values they had. A failed ASSERT here leaves this helper only;
// the calling test goes on.
void setMaster(const TempFolder& folder, const std::string& employee, const std::vector<std::pair<int, std::string>>& fields) {
    CPayRunClient client;
    std::string problem;
    ASSERT_TRUE(client.Open(folder.dir(), "01", &problem)) << problem;
    paymast_record().address = EQLKEY(PAYMAST_ACCOUNT_KEY, employee.c_str());
    paymast_unpackFields(1);
    for (const auto& [f, text] : fields)
        text_copyBounded(paymast_field(f), text.c_str(), 128);
    paymast_saveRecord(0);
    client.Close();
}

// The year's earlier cheques of the employee: one history record holding CPP earnings.
void addEarlierCheque(const TempFolder& folder, const std::string& employee, double cppEarnings) {
    CPayRunClient client;
    std::string problem;
    ASSERT_TRUE(client.Open(folder.dir(), "01", &problem)) << problem;
    CPayrollLiveFile live;
    ASSERT_TRUE(live.OpenFiles(folder.dir().c_str(), "01"));
    live.ClearFields();
    live.SetField(PL_EMPLOYEE, employee.c_str());
    live.SetField(PL_CHEQUE, "999");
    live.SetField(PL_DATE, "0101C6");
    live.SetField(9, "Y");
    live.SetField(10, "Y");
    live.SetField(PL_SYSTEM_DATE, "260101");
    live.SetField(23, num_fixed(cppEarnings, 2).c_str());
    ASSERT_TRUE(live.WriteRecord(true));
    live.CloseFiles();
    // The year-to-date record must agree with the history record just written, or the earnings
    // would be known in one place and not in the other.
    payytd_record().address = EQLKEY(PAYYTD_KEY, employee.c_str());
    payytd_unpackFields(1);
    // History holds dollars with two decimals, the year-to-date field whole cents: 1234.50 is
    // written as "1234.50" above and as "123450" here.
    text_copyBounded(payytd_field(YtdCppEarnings), num_fixed(cppEarnings * 100, 0).c_str(), 128);
    payytd_saveRecord(0);
    client.Close();
}

// A second time sheet of the employee: 80 hours at the rate.
void addPending(const TempFolder& folder, const std::string& employee) {
    // Sets up the kit for this folder by itself, without a CPayRunClient, and forgets that setup
    // at the end so that the next opener starts afresh.
    MKN_SETUP(folder.dir().c_str(), "01");
    ASSERT_EQ(paytp_open(), 1);
    PayTransaction t{};
    text_copyBounded(t.employee, employee.c_str(), sizeof t.employee);
    text_copyBounded(t.periodDate, kPayDate, sizeof t.periodDate);
    t.payCode[0] = 1;
    t.hours[0] = 80;
    t.rate[0] = 20;
    t.eiMarker = -1;
    t.lineCount = 1;
    paytp_addRecord(t);
    paytp_close();
    db_forgetSetUp();
}

// Goes through the same list the window shows and returns the record number that Reverse takes. 0
// means the cheque is not listed, which the test expects once the payment is reversed.
long findRecord(CPaymentReversal& reversal, const std::string& employee, long cheque) {
    for (const ReversalRow& r : reversal.ListPayments(employee))
        if (r.cheque == cheque)
            return r.record;
    return 0;
}

// GL sums are compared exactly, as books() has already dropped the accounts that balance to zero.
// The size check comes before the loop because the loop indexes both vectors. Advance is compared
// as a number, so "100.00" and "100" count as equal.
void expectSameBooks(const Books& got, const Books& want) {
    EXPECT_EQ(got.batch, want.batch) << "GL batch per account";
    EXPECT_EQ(got.detail, want.detail) << "GL detail per account";
    ASSERT_EQ(got.ytd.size(), want.ytd.size());
    for (size_t f = 0; f < got.ytd.size(); ++f)
        EXPECT_NEAR(got.ytd[f], want.ytd[f], 0.001) << "year-to-date field " << f + 1;
    EXPECT_EQ(got.jobs, want.jobs) << "job 1 totals";
    EXPECT_NEAR(got.eiHours, want.eiHours, 0.001) << "EI week hours";
    EXPECT_NEAR(got.eiWages, want.eiWages, 0.001) << "EI week wages";
    EXPECT_NEAR(num_parse(got.advance), num_parse(want.advance), 0.001) << "master Advance";
}

// A case either shapes the payment the pay run calculated or brings its own through `own`; with
// `own` set, no time sheets are created.
struct Case {
    const char* name;
    const char* employee;
    bool gl;
    bool accrual;
    std::function<void(const TempFolder&)> prepare;           // before the books are taken
    std::function<void(std::vector<WorkRecord>&)> shape;      // the payment as calculated, changed
    std::function<std::vector<WorkRecord>()> own;             // a payment of the test's own
    int postsBefore = 0;                                      // payments of the employee posted first
};

// Builds an advance by hand, with the amount as both net pay and advanceRepayment and no gross.
// ReversalFixture::post calls it after opening the client, so the employee is loaded while the
// files are open.
std::vector<WorkRecord> advanceFor(const char* employee, double amount) {
    std::vector<WorkRecord> payments(1);
    WorkRecord& w = payments[0];
    work_clear(&w);
    work_setEmployeeNumber(&w, employee);
    payrun_loadEmployee(&w);
    work_setDates(&w, kPayDate, kPayDate);
    w.advancePayment = 1;
    w.results.netPay = amount;
    w.results.advanceRepayment = amount;
    return payments;
}

// The test has already cut the list to one employee and at most one payment when this runs. On an
// empty list resize would add a blank payment.
void keepFirst(std::vector<WorkRecord>& payments) {
    payments.resize(1);
}

// Raises every total that contains the vacation pay along with it, so the payment stays
// consistent: 60 paid adds 60 to gross, net, CPP earnings and insurable earnings. Deductions are
// not calculated again.
void addVacationPaid(WorkRecord& w, double paid) {
    w.results.vacationPaid += paid;
    w.results.gross += paid;
    w.results.netPay += paid;
    w.results.cppEarnings += paid;
    w.results.insurableEarnings += paid;
}

// The columns follow the fields of Case. The name becomes part of the test's name, so it must be
// unique and hold only letters, digits or underscores; the test also looks for "Bonus" by name to
// run without a stub.
const Case kCases[] = {
    {"Regular", "00001", true, false, nullptr, keepFirst, nullptr},
    {"RegularPayrollAlone", "00001", false, true, nullptr, keepFirst, nullptr},
    {"Advance", "00002", true, false, nullptr, nullptr, [] { return advanceFor("00002", 150); }},
    {"TakesBackAnAdvance", "00001", true, false,
     [](const TempFolder& f) { setMaster(f, "00001", {{EmpAdvance, "100.00"}}); }, keepFirst, nullptr},
    {"VacationPaymentWithAccrual", "00001", true, true, nullptr,
     [](std::vector<WorkRecord>& p) {
         p.resize(1);
         p[0].paymentKind = 1;
         addVacationPaid(p[0], 60);
     },
     nullptr},
    {"VacationPaymentWithoutAccrual", "00001", false, false, nullptr,
     [](std::vector<WorkRecord>& p) {
         p.resize(1);
         p[0].paymentKind = 2;
         addVacationPaid(p[0], 60);
     },
     nullptr},
    {"Bonus", "00001", true, false, nullptr,
     [](std::vector<WorkRecord>& p) {
         p.resize(1);
         p[0].extraPayment = 1;
         // The whole gross is marked as bonus, so no regular part remains in the payment.
         p[0].results.bonusAmount = p[0].results.gross;
     },
     nullptr},
    {"JobCostedWithVacationPaid", "00001", true, true, nullptr,
     [](std::vector<WorkRecord>& p) {
         p.resize(1);
         // Job 1 is named on the time sheet line and on the calculated line, because it is the job
         // whose month and year totals books() reads.
         p[0].payTransaction.job[0] = 1;
         p[0].results.lineJob[1] = 1;
         addVacationPaid(p[0], 40);
     },
     nullptr},
    {"DeductionsTCVA", "00001", true, true,
     [](const TempFolder& f) {
         // The four amounts all differ, so two codes booked in each other's place would not cancel
         // out.
         setMaster(f, "00001",
                   {{empDeductionAmountField(1), "12.00"}, {empDeductionCodeField(1), "T"},
                    {empDeductionAmountField(2), "7.50"}, {empDeductionCodeField(2), "C"},
                    {empDeductionAmountField(3), "20.00"}, {empDeductionCodeField(3), "V"},
                    {empDeductionAmountField(4), "30.00"}, {empDeductionCodeField(4), "A"}});
     },
     keepFirst, nullptr},
    {"AtTheCppCap", "00001", true, false,
     [](const TempFolder& f) {
         CPayRunClient client;
         std::string problem;
         ASSERT_TRUE(client.Open(f.dir(), "01", &problem));
         // The cap is copied while the client is open, and the client is closed before
         // addEarlierCheque opens it again.
         const double cap = g_taxYear.CPP2_MAX_EARNINGS;
         client.Close();
         // Guards against a tax table that was not loaded: a cap of 0 would make the earlier
         // earnings -50.
         ASSERT_GT(cap, 1000);
         // Leaves 50 of room under the cap: with a cap of 80,000 the earlier cheque holds 79,950,
         // so the payment crosses the limit and the reversal has to take back only what was
         // counted.
         addEarlierCheque(f, "00001", cap - 50);
     },
     keepFirst, nullptr},
    {"SecondPaymentOfTheDay", "00001", false, false, nullptr, keepFirst, nullptr, 1},
};

class PaymentReversalTest : public ::testing::TestWithParam<Case> {};

TEST_P(PaymentReversalTest, ReversesWhatThePostWrote) {
    const Case& c = GetParam();
    TempFolder folder;
    ScriptedMessages messages;
    ReversalFixture::create(folder, c.accrual, c.own ? 0 : 3);
    if (c.prepare)
        c.prepare(folder);
    // Leaves at most one payment, that of the case's employee, before the case's own change. The
    // number is compared over its five characters.
    auto shape = [&c](std::vector<WorkRecord>& p) {
        std::erase_if(p, [&c](const WorkRecord& w) { return std::strncmp(w.employee, c.employee, 5) != 0; });
        p.resize(std::min<size_t>(p.size(), 1));
        if (c.shape)
            c.shape(p);
    };
    // Earlier payments are posted before the books are taken, so they belong to the state the
    // reversal must restore. Each post uses up the pending time sheet, and addPending supplies one
    // for the next.
    for (int n = 0; n < c.postsBefore; ++n) {
        PayRunDriverResult first = ReversalFixture::post(folder, c.gl, shape);
        ASSERT_TRUE(first.updated) << first.problem;
        addPending(folder, c.employee);
    }
    const Books before = books(folder, c.employee);
    const std::size_t summariesBefore = ReversalFixture::records(folder, "paysumtx.01", kPaySummaryRecordSize).size();
    const std::size_t costingBefore = ReversalFixture::records(folder, "paysumc.01", kCostLineRecordSize).size();

    // A payment from `own` is already the only one, so it gets the case's shape without the
    // employee filter.
    PayRunDriverResult posted = ReversalFixture::post(folder, c.gl, c.own ? c.shape : shape, c.own);
    ASSERT_TRUE(posted.updated) << posted.problem;
    const std::vector<std::string> summaries = ReversalFixture::records(folder, "paysumtx.01", kPaySummaryRecordSize);
    ASSERT_EQ(summaries.size(), summariesBefore + 1);
    // Summaries are appended, so the last record is the payment just posted; its cheque number
    // identifies the payment from here on.
    const PaySummaryRecord payment = paysummary_unpack(reinterpret_cast<const unsigned char*>(summaries.back().data()));
    const std::size_t costingPosted = ReversalFixture::records(folder, "paysumc.01", kCostLineRecordSize).size();
    // The stub of the payment, for the rename.
    const fs::path stubs = folder.path() / "PAYSTUBS.01" / c.employee;
    fs::create_directories(stubs);
    // For cheque 12 the stub is "20260115-12.pdf", and the reversal must rename it to
    // "20260115-12-reverse.pdf". The Bonus case has no stub, which shows that a missing one does
    // not stop the reversal.
    const std::string stub = "20260115-" + std::to_string(payment.chequeNumber);
    const bool withStub = std::string(c.name) != "Bonus";
    if (withStub)
        folder.write("PAYSTUBS.01/" + std::string(c.employee) + "/" + stub + ".pdf", "%PDF-1.4\n");

    {
        // The block ends the reversal's life, and with it its hold on the files, before books()
        // opens them again.
        CPaymentReversal reversal(optionsFor(folder, c.gl));
        ASSERT_TRUE(reversal.Open()) << reversal.Problem();
        const long record = findRecord(reversal, c.employee, payment.chequeNumber);
        ASSERT_GT(record, 0);
        EXPECT_EQ(reversal.Reverse(c.employee, record), CPaymentReversal::Reversed);
        EXPECT_EQ(findRecord(reversal, c.employee, payment.chequeNumber), 0) << "a reversed payment is not listed";
        // Only the earlier payments stay listed: one for SecondPaymentOfTheDay, none for the other
        // cases.
        EXPECT_EQ(reversal.ListPayments(c.employee).size(), static_cast<size_t>(c.postsBefore));
    }
    // The message text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
    expectSameBooks(books(folder, c.employee), before);

    // The 'D' summaries: every amount negated.
    for (const char* name : {"paysumtx.01", "paysumty.01"}) {
        std::vector<std::string> all = ReversalFixture::records(folder, name, kPaySummaryRecordSize);
        ASSERT_GE(all.size(), 2u);
        const std::string& d = all.back();
        const std::string& original = all[all.size() - 2];
        EXPECT_EQ(d[628], 'D') << name;
        EXPECT_EQ(d.substr(0, 20), original.substr(0, 20)) << name;
        // Bytes 20 to 627 hold 76 doubles of 8 bytes, and the 'D' mark follows at 628. They are
        // copied out with memcpy because the offsets in the string need not be aligned for a
        // double.
        for (int at = 20; at < 628; at += 8) {
            double a, b;
            std::memcpy(&a, original.data() + at, 8);
            std::memcpy(&b, d.data() + at, 8);
            EXPECT_EQ(b, a == 0 ? a : -a) << name << " at " << at;
        }
    }
    // The costing lines of this payment alone, negated.
    const std::vector<std::string> costing = ReversalFixture::records(folder, "paysumc.01", kCostLineRecordSize);
    ASSERT_EQ(costing.size(), costingPosted + (costingPosted - costingBefore));
    for (size_t i = 0; i < costingPosted - costingBefore; ++i) {
        CostLineRecord a = costline_unpack(reinterpret_cast<const unsigned char*>(costing[costingBefore + i].data()));
        CostLineRecord b = costline_unpack(reinterpret_cast<const unsigned char*>(costing[costingPosted + i].data()));
        EXPECT_EQ(b.amount, -a.amount);
        EXPECT_EQ(b.hours, a.hours == 0 ? 0 : -a.hours);
        EXPECT_EQ(b.kind, a.kind);
    }
    // The cheque history's reversal and its lines.
    {
        CPayRunClient client;
        std::string problem;
        ASSERT_TRUE(client.Open(folder.dir(), "01", &problem));
        CPayrollLiveFile live;
        CPayrollLiveDetailFile detail;
        ASSERT_TRUE(live.OpenFiles(folder.dir().c_str(), "01") && detail.OpenFiles(folder.dir().c_str(), "01"));
        std::vector<std::vector<std::string>> records;
        char key[32];
        // The key is the employee in five characters, then the cheque number left-aligned in
        // seven: employee 00001 and cheque 12 give "0000112" and five spaces.
        std::snprintf(key, sizeof key, "%5.5s%-7d", c.employee, payment.chequeNumber);
        for (long a = live.FindKey(CPayrollLiveFile::kEmpChqKey, key); a != 0;
             a = live.FindNextKey(CPayrollLiveFile::kEmpChqKey, key)) {
            live.ReadRecord(1);
            // One slot more than the 48 fields, so that the index is the field number; slot 0
            // stays empty.
            std::vector<std::string> r(49);
            for (int f = 1; f <= 48; ++f)
                r[static_cast<size_t>(f)] = live.GetField(f);
            records.push_back(r);
        }
        ASSERT_EQ(records.size(), 2u);
        // Both records share the same key, so their order is not relied on: the "D" in field 6
        // tells the reversal from the payment.
        const auto& original = records[0][6] == "D" ? records[1] : records[0];
        const auto& reversed = records[0][6] == "D" ? records[0] : records[1];
        EXPECT_EQ(reversed[6], "D");
        // The reversal carries the day it was made but keeps the pay period of the payment.
        EXPECT_EQ(reversed[PL_DATE], date_today());
        EXPECT_EQ(reversed[PL_PAY_PERIOD_DATE], original[PL_PAY_PERIOD_DATE]);
        for (int f : {4, 20, 21, 22, 23, 24, 28, 29, 30, 31})
            EXPECT_NEAR(num_parse(reversed[static_cast<size_t>(f)]), -num_parse(original[static_cast<size_t>(f)]), 0.001)
                << "history field " << f;
        auto lines = [&](const std::vector<std::string>& r) {
            std::vector<std::vector<std::string>> out;
            // Detail lines hang on the system date and ID number of their history record, so
            // payment and reversal each have their own set. The sets are compared line by line in
            // key order.
            const std::string id = r[PL_SYSTEM_DATE] + r[PL_ID_NUMBER];
            for (long d = detail.FindKey(CPayrollLiveDetailFile::kKey, id.c_str()); d != 0;
                 d = detail.FindNextKey(CPayrollLiveDetailFile::kKey, id.c_str())) {
                detail.ReadRecord(1);
                std::vector<std::string> line(13);
                for (int f = 1; f <= 12; ++f)
                    line[static_cast<size_t>(f)] = detail.GetField(f);
                out.push_back(line);
            }
            return out;
        };
        const auto was = lines(original), now = lines(reversed);
        ASSERT_EQ(was.size(), now.size());
        for (size_t i = 0; i < was.size(); ++i) {
            EXPECT_EQ(now[i][PLD_TYPE], was[i][PLD_TYPE]);
            EXPECT_EQ(now[i][PLD_CODE], was[i][PLD_CODE]);
            EXPECT_NEAR(num_parse(now[i][PLD_HOURS]), -num_parse(was[i][PLD_HOURS]), 0.001);
            EXPECT_NEAR(num_parse(now[i][PLD_TOTAL]), -num_parse(was[i][PLD_TOTAL]), 0.001);
        }
        // GL live pairs of the reversal.
        if (c.gl) {
            gllive_open(folder.path().c_str(), "01");
            double sum = 0;
            int reversals = 0;
            char found[64];
            // Walks the whole GL live file by date and ID. The address found must be put in the
            // record before unpack, which reads the record at that address.
            for (long a = FRSKEY(GLLIVE_DATE_ID_KEY, found); a != 0; a = NXTKEY(GLLIVE_DATE_ID_KEY, found)) {
                gllive_record().address = a;
                gllive_record().unpack(1);
                if (std::string(gllive_field(GLL_SOURCE_TYPE_NAME)) != "Reversal")
                    continue;
                ++reversals;
                sum += num_parse(gllive_field(GLL_AMOUNT));
            }
            gllive_close();
            EXPECT_GT(reversals, 0);
            // Entries come in pairs that cancel, such as 100 and -100, so their count is even and
            // their sum zero.
            EXPECT_EQ(reversals % 2, 0);
            EXPECT_NEAR(sum, 0, 0.001);
        }
        live.CloseFiles();
        detail.CloseFiles();
        client.Close();
    }
    EXPECT_EQ(fs::exists(stubs / (stub + "-reverse.pdf")), withStub);
    EXPECT_FALSE(fs::exists(stubs / (stub + ".pdf")));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PaymentReversalTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
