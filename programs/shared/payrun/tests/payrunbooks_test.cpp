/*
 * Posts hand-filled payments through payrun_postPayments and compares the files it leaves with
 * values worked out by hand here. The parameterised test builds whole record images from offsets
 * and values and compares them byte for byte, once for a payment and once for a reversal, where
 * the posted amounts change sign. Its path is: create the folder, open the client, overwrite the
 * built payments, post, then read the files back. The two advance tests fill work records from
 * scratch and check the GL lines an advance leaves, including how it stands beside an earlier
 * payment and a later empty run.
 */
#include "payrunfixture.h"

#include "eiperiodfile.h"
#include "isam.h"
#include "numtext.h"
#include "payjobm.h"
#include "payrolllivefile.h"
#include "payytd.h"
#include "text.h"
#include "workfields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Six characters, so where a record holds it at byte 6 the zero at byte 12 ends it before the next
// value at byte 13.
constexpr const char* kDate = "0115C6";

// One value of an expected record: at its offset, as the layout says.
struct Put {
    int at;
    char type; // 't' text, 'i' int32, 'h' int16, 'b' byte, 'd' double
    std::string text;
    // Carries the value for the four numeric types; text leaves it at 0. A double holds every
    // int32 exactly, so nothing is lost on the way through.
    double number = 0;
};
Put text(int at, std::string t) {
    return {at, 't', std::move(t)};
}
Put i32(int at, double v) {
    return {at, 'i', "", v};
}
Put i16(int at, double v) {
    return {at, 'h', "", v};
}
Put byte(int at, double v) {
    return {at, 'b', "", v};
}
// A negated zero is written as zero.
Put dbl(int at, double v) {
    // The reversal case multiplies by -1, and 0 * -1 gives -0.0, whose sign bit makes it differ
    // from plain zero in a byte comparison. -0.0 == 0 is true, so this test catches it.
    return {at, 'd', "", v == 0 ? 0.0 : v};
}

// The record from its table alone: every other byte zero.
std::string record(int size, const std::vector<Put>& puts) {
    // Unlisted fields and padding are zero here, so they are compared along with the listed
    // values. Each put must lie wholly inside size, as the copies below go straight to the offset;
    // where two puts overlap, the later one stays.
    std::string image(static_cast<size_t>(size), '\0');
    for (const Put& p : puts) {
        char* at = image.data() + p.at;
        switch (p.type) {
        case 't':
            // No terminator is copied. The zero fill supplies one when the text is shorter than
            // its field.
            std::memcpy(at, p.text.data(), p.text.size());
            break;
        case 'i': {
            int32_t v = static_cast<int32_t>(p.number);
            // Copied as bytes because a record offset need not be aligned for its type: the
            // summary has a double at byte 28, which is no multiple of 8.
            std::memcpy(at, &v, 4);
            break;
        }
        case 'h': {
            int16_t v = static_cast<int16_t>(p.number);
            std::memcpy(at, &v, 2);
            break;
        }
        case 'b':
            *at = static_cast<char>(p.number);
            break;
        case 'd':
            std::memcpy(at, &p.number, 8);
            break;
        }
    }
    return image;
}

// Which bytes differ, for the failure message.
std::string difference(const std::string& got, const std::string& want) {
    // Walks the common length first, so an early mismatch is named even when the sizes differ too.
    // The offset counts from zero, like Put::at, and can be looked up in the expected table
    // directly.
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i)
        if (got[i] != want[i])
            return "first difference at byte " + std::to_string(i);
    return got.size() == want.size() ? "" : "sizes differ";
}

// Employee 00001 by deposit: two pay lines (job 1, and job 7 which the job file lacks), a
// deduction entry for deduction 3 on job 1, deduction 3 under an "A" rule and 4 under a "V"
// rule, vacation withheld. Employee 00002 by cheque: a salary line without a job.
void setPayments(std::vector<WorkRecord>& payments, bool reversal) {
    ASSERT_EQ(payments.size(), 2u);
    for (WorkRecord& w : payments) {
        // Clears what BuildPayments worked out, so that the expected numbers rest on the values
        // set below.
        work_clearResults(&w);
        PayTransaction& t = w.payTransaction;
        std::memset(t.payCode, 0, sizeof t.payCode);
        std::memset(t.hours, 0, sizeof t.hours);
        std::memset(t.rate, 0, sizeof t.rate);
        std::memset(t.job, 0, sizeof t.job);
        // The amounts stay positive for a reversal too. This flag is what has the posting negate
        // them, which the test expects through its factor s.
        w.results.reversal = reversal ? 1 : 0;
    }
    WorkRecord& a = payments[0];
    WorkResults& r = a.results;
    PayTransaction& t = a.payTransaction;
    // The transaction arrays count lines from 0 and the result arrays from 1: the line in hours[0]
    // has its result in lineHours[1].
    t.lineCount = 3;
    t.payCode[0] = 1, t.hours[0] = 40, t.rate[0] = 20, t.job[0] = 1;
    t.payCode[1] = 1, t.hours[1] = 10, t.rate[1] = 20, t.job[1] = 7;
    t.payCode[2] = 103, t.hours[2] = 5, t.job[2] = 1;
    r.lineCount = 3;
    r.lineHours[1] = 40, r.lineAmount[1] = 800, r.lineJob[1] = 1;
    r.lineHours[2] = 10, r.lineAmount[2] = 200, r.lineJob[2] = 7;
    r.deductionLineMark[3] = 1, r.lineAmount[3] = 5, r.lineJob[3] = 1;
    r.hoursByPayCode[1] = 50, r.wagesByPayCode[1] = 1000, r.rateByPayCode[1] = 20;
    // Gross is 800 + 200. The deductions are 100 + 50 + 16 + 20 + 30 = 216, and the net is 1000 -
    // 216 = 784; the 40 of vacation withheld is in neither sum. A change to one figure has to be
    // carried into the others and into the expected tables.
    r.gross = 1000, r.incomeTax = 100, r.cppContribution = 50, r.eiPremium = 16;
    r.deductionResult[3] = 20, r.deductionResult[4] = 30, r.vacationWithheld = 40;
    r.netPay = 784, r.totalDeductions = 216, r.cppEarnings = 1000;
    r.insurableEarnings = 1000, r.insurableHours = 50;
    r.taxableBenefits = 0.000001; // within the bounds: no TB line
    work_setEmployeeField(&a, empDeductionCodeField(3), "A");
    work_setEmployeeField(&a, empDeductionCodeField(4), "V");
    // The same "01" is expected at byte 13 of this employee's summary and costing records. 00002
    // gets no such value here, and its slot is expected empty.
    work_setEmployeeField(&a, 21, "01");

    WorkRecord& b = payments[1];
    WorkResults& s = b.results;
    b.payTransaction.lineCount = 1;
    b.payTransaction.payCode[0] = 1, b.payTransaction.hours[0] = 1, b.payTransaction.rate[0] = 2000;
    s.lineCount = 1;
    s.lineHours[1] = 1, s.lineAmount[1] = 2000;
    s.hoursByPayCode[1] = 1, s.wagesByPayCode[1] = 2000, s.rateByPayCode[1] = 2000;
    // Again consistent by hand: 300 + 110 + 32 = 442, and 2000 - 442 = 1558.
    s.gross = 2000, s.incomeTax = 300, s.cppContribution = 110, s.eiPremium = 32;
    s.netPay = 1558, s.totalDeductions = 442, s.cppEarnings = 2000;
    s.insurableEarnings = 2000, s.insurableHours = 1;
}

// The parameter is true for a reversal. Both cases share one set of expected tables, so a changed
// layout or amount is edited in one place.
class PayRunBooksTest : public ::testing::TestWithParam<bool> {
protected:
    void post(bool reversal) {
        PayRunFixture::create(folder);
        open();
        // A starting Advance separates the two cases: a payment is expected to leave 0.00 and a
        // reversal to leave 12.34. The call names no folder, so it comes after open().
        PayRunFixture::setMasterField("00002", EmpAdvance, "12.34");
        std::vector<WorkRecord> payments = client.BuildPayments(kDate);
        setPayments(payments, reversal);
        PayRunDriverResult r = payrun_postPayments(client, payments, kDate);
        ASSERT_TRUE(r.updated) << r.problem;
    }
    void open() {
        std::string problem;
        ASSERT_TRUE(client.Open(folder.dir(), "01", &problem)) << problem;
    }
    void expectRecords(const std::string& name, int size, const std::vector<std::string>& want) {
        std::vector<std::string> got = PayRunFixture::records(folder, name, size);
        // Stops on a wrong count because the loop uses one index for both lists. A wrong record
        // does not stop the loop, so one run reports all the bad records of the file.
        ASSERT_EQ(got.size(), want.size()) << name;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], want[i]) << name << " record " << i + 1 << ": " << difference(got[i], want[i]);
    }
    TempFolder folder;
    ScriptedMessages messages;
    CPayRunClient client;
};

TEST_P(PayRunBooksTest, TwoPaymentsWriteEveryFileAtItsOffsets) {
    const bool reversal = GetParam();
    const double s = reversal ? -1 : 1;
    ASSERT_NO_FATAL_FAILURE(post(reversal));

    // Summaries, in both files.
    const std::string a = record(632, {text(0, "00001"), text(6, kDate), text(13, "01"), i32(16, 1), dbl(28, 50 * s),
                                       dbl(180, 1000 * s), dbl(332, 40 * s), dbl(340, 1000 * s), dbl(348, 784 * s),
                                       dbl(364, 1000 * s), dbl(388, 100 * s), dbl(396, 50 * s), dbl(404, 16 * s),
                                       dbl(412, 1000 * s), dbl(420, 50 * s), dbl(436 + 16, 20 * s),
                                       dbl(436 + 24, 30 * s), byte(628, 'Y')});
    const std::string b = record(632, {text(0, "00002"), text(6, kDate), i32(16, 1000), dbl(28, 1 * s),
                                       dbl(180, 2000 * s), dbl(340, 2000 * s), dbl(348, 1558 * s), dbl(364, 2000 * s),
                                       dbl(388, 300 * s), dbl(396, 110 * s), dbl(404, 32 * s), dbl(412, 2000 * s),
                                       dbl(420, 1 * s), byte(628, 'N')});
    expectRecords("paysumtx.01", 632, {a, b});
    expectRecords("paysumty.01", 632, {a, b});
    // The first line is the record count. The second is the next cheque number, 1001 after 00002
    // took cheque 1000; the deposit has number 1 and does not move it. The other summary file
    // keeps the count alone.
    EXPECT_EQ(PayRunFixture::header(folder, "paysumtx.01"), "2\n1001\n");
    EXPECT_EQ(PayRunFixture::header(folder, "paysumty.01"), "2\n");

    // Costing: the pay lines, then CPP, EI, vacation withheld and the deductions shared by job
    // (0.8 job 1, 0.2 job 7); 00002's line has no job.
    struct Cost {
        const char* employee;
        const char* department;
        int job;
        double hours, amount;
        int summary, kind;
    };
    // The shares come from the pay lines, 800 / 1000 and 200 / 1000, so CPP of 50 splits into 40
    // and 10 and EI of 16 into 12.8 and 3.2. Job 7 gets its share although the job file lacks it.
    // The deduction entry adds no line of its own. Order matters, since records are compared by
    // position.
    const Cost costs[] = {{"00001", "01", 1, 40, 800, 1, 0},  {"00001", "01", 7, 10, 200, 1, 0},
                          {"00001", "01", 1, 0, 40, 1, 101},  {"00001", "01", 7, 0, 10, 1, 101},
                          {"00001", "01", 1, 0, 12.8, 1, 102}, {"00001", "01", 7, 0, 3.2, 1, 102},
                          {"00001", "01", 1, 0, 32, 1, 104},  {"00001", "01", 7, 0, 8, 1, 104},
                          {"00001", "01", 1, 0, 16, 1, 3},    {"00001", "01", 7, 0, 4, 1, 3},
                          {"00001", "01", 1, 0, 24, 1, 4},    {"00001", "01", 7, 0, 6, 1, 4},
                          {"00002", "", 0, 1, 2000, 2, 0},    {"00002", "", 0, 0, 110, 2, 101},
                          {"00002", "", 0, 0, 32, 2, 102}};
    std::vector<std::string> costImages;
    for (const Cost& c : costs)
        costImages.push_back(record(44, {text(0, c.employee), text(6, kDate), text(13, c.department), i32(16, c.job),
                                         dbl(20, c.hours * s), dbl(28, c.amount * s), i32(36, c.summary),
                                         i32(40, c.kind)}));
    expectRecords("paysumc.01", 44, costImages);
    // The new client's two counter lines "0\n0\n" get the run's one line over their start.
    EXPECT_EQ(PayRunFixture::header(folder, "paysumc.01"), "15\n\n");

    // The cheque list: minus the net in cents, outstanding, no bank account.
    expectRecords("paychl.01", 40,
                  {record(40, {text(0, "1"), text(8, "00001"), dbl(16, -78400 * s), text(24, kDate), byte(31, '0')}),
                   record(40, {text(0, "1000"), text(8, "00002"), dbl(16, -155800 * s), text(24, kDate),
                               byte(31, '0')})});

    // The GL batch of the run.
    struct Batch {
        const char* account;
        double cents;
        int kind;
    };
    // The first four lines add up both employees: -(78400 + 155800) = -234200 for the bank, then
    // -(10000 + 30000), -(5000 + 11000) and -(1600 + 3200). The employer's part matches CPP at
    // 16000 and takes EI at 1.4 times 4800 = 6720, together the 22720 on 5200000. The last line is
    // the gross of both, 300000.
    const Batch batch[] = {{"1010000", -234200, 2}, {"2100000", -40000, 2}, {"2110000", -16000, 2},
                           {"2120000", -4800, 2},   {"5000100", 2000, 2},   {"5200000", 22720, 2},
                           {"2110000", -16000, 2},  {"2120000", -6720, 2},  {"5000100", 300000, 9}};
    std::vector<std::string> batchImages;
    for (const Batch& g : batch)
        batchImages.push_back(record(44, {text(0, g.account), dbl(8, g.cents * s), text(16, kDate),
                                          i16(24, g.kind), i32(28, 2), byte(40, 9)}));
    expectRecords("payglfl.01", 44, batchImages);

    // The GL detail: the payments' lines (job 1's line, not job 7's), then the employer's.
    struct Line {
        const char* employee;
        const char* cheque;
        const char* debit;
        const char* credit;
        double cents;
        int mark, summary;
    };
    // Cents are positive here for a payment, as the two account columns give the direction; the
    // batch uses the sign instead. Mark 10 belongs to the last line of the run and the others have
    // 1. The employer's lines carry summary 3, one past the two employees' summaries.
    const Line lines[] = {{"00001", "1", "5000100", "1010000", 78400, 1, 1},
                          {"00001", "1", "5000100", "2100000", 10000, 1, 1},
                          {"00001", "1", "5000100", "2110000", 5000, 1, 1},
                          {"00001", "1", "5000100", "2120000", 1600, 1, 1},
                          {"00001", "1", "5000100", "5000100", 80000, 1, 1},
                          {"00002", "1000", "5000100", "1010000", 155800, 1, 2},
                          {"00002", "1000", "5000100", "2100000", 30000, 1, 2},
                          {"00002", "1000", "5000100", "2110000", 11000, 1, 2},
                          {"00002", "1000", "5000100", "2120000", 3200, 1, 2},
                          {"EMPLR", "0", "5200000", "2110000", 16000, 1, 3},
                          {"EMPLR", "0", "5200000", "2120000", 6720, 10, 3}};
    std::vector<std::string> lineImages;
    for (const Line& l : lines)
        lineImages.push_back(record(68, {text(0, l.employee), text(6, l.cheque), text(17, kDate), text(24, l.debit),
                                         text(32, l.credit), dbl(48, l.cents * s), i16(56, l.mark), byte(58, 9),
                                         i32(60, l.summary)}));
    expectRecords("payglfld.01", 68, lineImages);
    EXPECT_EQ(PayRunFixture::header(folder, "payglfld.01"), "11\n0\n");

    // The deposit batch.
    expectRecords("payadepb.01", 36,
                  {record(36, {text(0, "00001"), text(6, kDate), text(13, "000000"), i32(20, 1), dbl(24, 784 * s)})});

    // Year to date (x 100, trimmed) and master fields.
    struct Field {
        int field;
        double hundredths;
    };
    // The file keeps whole hundredths as text, so 50 hours is "5000" and the net of 784 is
    // "78400". A reversal gives the same digits with a minus sign, since nothing stood in these
    // fields before.
    const Field ytd[] = {{1, 5000},    {19, 100000}, {38, 4000},  {39, 100000}, {40, 78400}, {41, 100000},
                         {43, 100000}, {44, 10000},  {45, 5000},  {46, 1600},   {49, 2000},  {50, 3000}};
    for (const Field& f : ytd)
        EXPECT_EQ(PayRunFixture::ytdField("00001", f.field), num_fixed(f.hundredths * s, 0)) << "YTD field " << f.field;
    EXPECT_EQ(PayRunFixture::ytdField("00001", 37), "") << "nothing added, nothing written";
    EXPECT_EQ(PayRunFixture::masterField("00001", EmpMonthlyFlag), "N");
    EXPECT_EQ(PayRunFixture::masterField("00001", EmpChequeIssued), "Y");
    EXPECT_EQ(PayRunFixture::masterField("00001", 24), "");
    // The payment clears the 12.34 set in post().
    EXPECT_EQ(PayRunFixture::masterField("00002", EmpAdvance), reversal ? "12.34" : "0.00")
        << "a reversal leaves the Advance";

    // The EI week and the job.
    CEiPeriodFile weeks;
    weeks.OpenFiles(folder.dir().c_str(), "01");
    // FindWeek gives 0 when there is no week, so this has to hold before record 1 is read.
    ASSERT_NE(weeks.FindWeek("00001", kDate, false), 0);
    weeks.ReadRecord(1);
    EXPECT_EQ(text_trimmedRight(weeks.GetField(EIP_HOURS)), num_fixed(50 * s, 2));
    EXPECT_EQ(text_trimmedRight(weeks.GetField(EIP_WAGES)), num_fixed(1000 * s, 2));
    weeks.CloseFiles();
    // The key is the job number padded with blanks to seven characters. The address has to be set
    // first, because the unpacking that follows works on the record it points to.
    payjobm_record().address = EQLKEY(PAYJOBM_KEY, "1      ");
    payjobm_unpackFields(1);
    // Job 1's own pay line of 800.00 and nothing else: neither its share of CPP and EI nor the
    // deduction entry is added.
    EXPECT_EQ(std::string(payjobm_field(JOB_MONTH_CENTS)), num_fixed(80000 * s, 0));
    EXPECT_EQ(std::string(payjobm_field(JOB_YEAR_CENTS)), num_fixed(80000 * s, 0));
    client.Close();
}

INSTANTIATE_TEST_SUITE_P(PaymentAndReversal, PayRunBooksTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Reversal" : "Payment"; });

TEST(PayRunAdvanceTest, AnAdvancePostsOnlyThroughAdvancesAndBank) {
    TempFolder folder;
    ScriptedMessages messages;
    PayRunFixture::create(folder, false, 0);
    CPayRunClient client;
    std::string problem;
    ASSERT_TRUE(client.Open(folder.dir(), "01", &problem)) << problem;
    std::vector<WorkRecord> payments(1);
    WorkRecord& w = payments[0];
    work_clear(&w);
    // payrun_loadEmployee is handed just the record, so the employee number must be in it before
    // the call.
    work_setEmployeeNumber(&w, "00002");
    payrun_loadEmployee(&w);
    work_setDates(&w, kDate, kDate);
    w.advancePayment = 1;
    // Gross and deductions stay zero. The 150 appears as net and as advance, and these two amounts
    // drive all the lines expected below.
    w.results.netPay = 150;
    w.results.advanceRepayment = 150;
    PayRunDriverResult r = payrun_postPayments(client, payments, kDate);
    ASSERT_TRUE(r.updated) << r.problem;
    std::vector<GlDetailLine> details;
    for (const std::string& image : PayRunFixture::records(folder, "payglfld.01", 68))
        details.push_back(gldetail_unpack(reinterpret_cast<const unsigned char*>(image.data())));
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].debitAccount, "1200000");
    EXPECT_EQ(details[0].creditAccount, "1010000");
    EXPECT_EQ(details[0].amountCents, 15000);
    // The single line is also the last one of the run, so it has the closing mark 10 and not 1.
    EXPECT_EQ(details[0].subType, 10);
    std::vector<std::string> batch;
    for (const std::string& image : PayRunFixture::records(folder, "payglfl.01", 44)) {
        GlBatchRecord g = glbatch_unpack(reinterpret_cast<const unsigned char*>(image.data()));
        batch.push_back(g.account + " " + num_fixed(g.amountCents, 0));
    }
    // The two lines cancel out: the advance account is debited 150.00 and the bank is credited the
    // same amount.
    EXPECT_EQ(batch, (std::vector<std::string>{"1200000 15000", "1010000 -15000"}));
    EXPECT_EQ(PayRunFixture::masterField("00002", EmpAdvance), "150.00");
    // An advance uses up a cheque number as well, the first one here being 1000.
    EXPECT_EQ(PayRunFixture::masterField("00002", 24), "1000");
    CEiPeriodFile weeks;
    weeks.OpenFiles(folder.dir().c_str(), "01");
    EXPECT_EQ(weeks.FindWeek("00002", kDate, false), 0) << "an advance has no EI week";
    weeks.CloseFiles();

    // A second run whose payment writes no GL detail leaves the last line's mark at 10.
    std::vector<WorkRecord> zero(1);
    work_clear(&zero[0]);
    work_setEmployeeNumber(&zero[0], "00001");
    payrun_loadEmployee(&zero[0]);
    work_setDates(&zero[0], kDate, kDate);
    r = payrun_postPayments(client, zero, kDate);
    ASSERT_TRUE(r.updated) << r.problem;
    std::vector<std::string> after = PayRunFixture::records(folder, "payglfld.01", 68);
    // Still the line of the first run: the empty payment has added none, and the check below shows
    // its mark was not reset.
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(gldetail_unpack(reinterpret_cast<const unsigned char*>(after[0].data())).subType, 10);
    client.Close();
}

TEST(PayRunAdvanceTest, AnAdvanceAfterAPaymentKeepsThePaymentsBankLine) {
    TempFolder folder;
    ScriptedMessages messages;
    PayRunFixture::create(folder, false, 0);
    CPayRunClient client;
    std::string problem;
    ASSERT_TRUE(client.Open(folder.dir(), "01", &problem)) << problem;
    std::vector<WorkRecord> payments(2);
    for (WorkRecord& w : payments)
        work_clear(&w);
    WorkRecord& pay = payments[0];
    work_setEmployeeNumber(&pay, "00001");
    payrun_loadEmployee(&pay);
    work_setDates(&pay, kDate, kDate);
    pay.results.gross = 500, pay.results.netPay = 500, pay.results.totalDeductions = 0;
    WorkRecord& adv = payments[1];
    work_setEmployeeNumber(&adv, "00002");
    payrun_loadEmployee(&adv);
    work_setDates(&adv, kDate, kDate);
    adv.advancePayment = 1;
    adv.results.netPay = 150;
    adv.results.advanceRepayment = 150;
    PayRunDriverResult r = payrun_postPayments(client, payments, kDate);
    ASSERT_TRUE(r.updated) << r.problem;
    std::vector<std::string> bank;
    for (const std::string& image : PayRunFixture::records(folder, "payglfl.01", 44)) {
        GlBatchRecord g = glbatch_unpack(reinterpret_cast<const unsigned char*>(image.data()));
        // Leaves out the payment's other accounts, such as its wages, so the list shows just how
        // the bank lines are kept apart.
        if (g.account == "1010000" || g.account == "1200000")
            bank.push_back(g.account + " " + num_fixed(g.amountCents, 0));
    }
    // Were the advance added to the payment's bank line, there would be a single 1010000 line of
    // -65000. Instead the advance brings its own pair after it.
    EXPECT_EQ(bank, (std::vector<std::string>{"1010000 -50000", "1200000 15000", "1010000 -15000"}));
    client.Close();
}

} // namespace
