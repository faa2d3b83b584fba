/*
 * Runs whole pay runs against a fixture client on disk, from the calculated payments to the files
 * left behind. A test creates the client, opens it, calls BuildPayments, hands the result to
 * payrun_postPayments and then looks at the records and headers. The first test follows a normal
 * run, the second checks that a refused run leaves the files as they were, and the third that
 * changes made between calculation and posting are kept. Headers and snapshots are read after
 * Close, when the client no longer has the files in use.
 */
#include "payrunfixture.h"

#include "flatrecordfile.h"
#include "isam.h"
#include "numtext.h"
#include "payadepb.h"
#include "paymast.h"
#include "payrolllivefile.h"
#include "paytp.h"
#include "text.h"
#include "payytd.h"
#include "workfields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

constexpr const char* kDate = "0115C6";

class PayRunUpdateTest : public ::testing::Test {
protected:
    // The client must already have been created in the folder. A failed ASSERT leaves this helper
    // only; the calling test goes on.
    void open() {
        std::string problem;
        ASSERT_TRUE(client.Open(folder.dir(), "01", &problem)) << problem;
    }
    std::vector<std::string> chequeHistory(int field) {
        std::vector<std::string> out;
        CPayrollLiveFile live;
        live.OpenFiles(folder.dir().c_str(), "01");
        // Walks the file in key order until the address is 0. ReadRecord has to follow each find,
        // as the find only positions the file. Stored fields are padded, hence the trimming.
        for (long a = live.FindKey(CPayrollLiveFile::kIdKey, ""); a != 0;
             a = live.FindNextKey(CPayrollLiveFile::kIdKey, "")) {
            live.ReadRecord();
            out.push_back(text_trimmedRight(live.GetField(field)));
        }
        live.CloseFiles();
        return out;
    }
    TempFolder folder;
    ScriptedMessages messages;
    CPayRunClient client;
};

TEST_F(PayRunUpdateTest, DriverPostsComputedPaymentsOnceEach) {
    PayRunFixture::create(folder);
    open();
    std::vector<WorkRecord> payments = client.BuildPayments(kDate);
    ASSERT_EQ(payments.size(), 2u);
    EXPECT_EQ(payments[0].paidByDeposit, 1) << "00001 has a usable bank record";
    EXPECT_EQ(payments[1].paidByDeposit, 0);
    // Kept before posting so that the year-to-date figures are compared with the calculated
    // amounts, whatever posting does to the payments.
    const double gross1 = payments[0].results.gross, gross2 = payments[1].results.gross;
    ASSERT_GT(gross1, 0);
    ASSERT_GT(gross2, 0);

    PayRunDriverResult r = payrun_postPayments(client, payments, kDate);
    ASSERT_TRUE(r.updated) << r.problem;
    EXPECT_EQ(r.posted, (std::vector<std::string>{"00001", "00002"}));
    // Posting writes the numbers back into the caller's payments. Cheques and deposits count
    // apart: 1000 is followed by 1001, and deposit 1 by 2.
    EXPECT_EQ(payments[0].chequeNumber, 1) << "deposits from their own counter";
    EXPECT_EQ(payments[1].chequeNumber, 1000);
    EXPECT_EQ(r.nextCheque, 1001);
    EXPECT_EQ(r.nextDeposit, 2);

    // Year-to-date amounts are stored as text in whole cents, so a gross of 1234.56 reads 123456.
    EXPECT_EQ(PayRunFixture::ytdField("00001", YtdGross), num_fixed(gross1 * 100, 0));
    EXPECT_EQ(PayRunFixture::ytdField("00002", YtdGross), num_fixed(gross2 * 100, 0));
    EXPECT_EQ(PayRunFixture::masterField("00002", EmpChequeIssued), "Y");
    EXPECT_EQ(PayRunFixture::masterField("00002", EmpMonthlyFlag), "N");
    client.Close();

    EXPECT_EQ(PayRunFixture::header(folder, "paysumtx.01"), "2\n1001\n");
    EXPECT_EQ(PayRunFixture::header(folder, "paysumty.01"), "2\n");
    EXPECT_EQ(PayRunFixture::header(folder, "paychl.01"), "2\n");
    // One deposit record, and 2 as the next deposit number.
    EXPECT_EQ(PayRunFixture::header(folder, "payadepb.01"), "1\n2\n");
    EXPECT_EQ(PayRunFixture::header(folder, "paytp.01"), "0\n") << "the posted transactions are gone";
    EXPECT_FALSE(std::filesystem::exists(folder.file("payrunst.01"))) << "the run is closed";
    EXPECT_EQ(chequeHistory(PL_PAYMENT_METHOD), (std::vector<std::string>{"D", "C"}));
    EXPECT_EQ(chequeHistory(19), (std::vector<std::string>{"N", "N"})) << "Cheque Type";
    EXPECT_EQ(chequeHistory(PL_EMPLOYEE), (std::vector<std::string>{"00001", "00002"}));

    // Nothing pending any more: a second run posts nothing and changes nothing.
    auto before = PayRunFixture::snapshot(folder);
    open();
    std::vector<WorkRecord> none = client.BuildPayments(kDate);
    EXPECT_TRUE(none.empty());
    client.Close();
    // Compares every file byte for byte, so even opening and closing the client must leave no
    // trace when there is nothing to pay.
    EXPECT_EQ(PayRunFixture::snapshot(folder), before);
}

TEST_F(PayRunUpdateTest, RefusedRunsWriteNothing) {
    struct Case {
        const char* what;
        const char* missing;  // a run file taken away
        bool holdChequeList;  // cheque reconciliation holds "paychl"
        const char* message;
    };
    const Case cases[] = {
        {"missing costing file", "paysumc.01", false, "Could not open %spaysumc.01, Contact Tessaly Data"},
        {"missing year summary", "paysumty.01", false, "Could not open %spaysumty.01, Contact Tessaly Data"},
        {"cheque list held", nullptr, true, "Another user is processing payments"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that a file removed or held in one does not affect the
        // next.
        TempFolder f;
        PayRunFixture::create(f);
        if (c.missing)
            std::filesystem::remove(f.file(c.missing));
        CFlatRecordFile holder;
        // Taken after the removal, so a missing file that was created by the refused run would
        // show up as a difference.
        auto before = PayRunFixture::snapshot(f);
        CPayRunClient run;
        std::string problem;
        // The client itself opens in all three cases; the refusal comes later, from
        // payrun_postPayments.
        ASSERT_TRUE(run.Open(f.dir(), "01", &problem)) << problem;
        if (c.holdChequeList) {
            // Another program: a second open file description is refused the lock as well.
            ASSERT_EQ(holder.open(f.file("paychl.01"), 40, "0\n"), CFlatRecordFile::Opened);
        }
        std::vector<WorkRecord> payments = run.BuildPayments(kDate);
        PayRunDriverResult r = payrun_postPayments(run, payments, kDate);
        holder.close();
        run.Close();
        EXPECT_FALSE(r.updated) << c.what;
        char expected[512];
        // The folder text already ends in its separator, as the format puts the file name right
        // behind it. The third message has no %s, and snprintf ignores the spare argument.
        std::snprintf(expected, sizeof expected, c.message, f.dir().c_str());
        EXPECT_EQ(r.problem, expected) << c.what;
        auto after = PayRunFixture::snapshot(f);
        after.erase("paytp.01"); // compacted at close, with the same records
        before.erase("paytp.01");
        EXPECT_EQ(after, before) << c.what;
    }
}

TEST_F(PayRunUpdateTest, YtdChangedElsewhereAfterTheCalculationStays) {
    PayRunFixture::create(folder);
    open();
    std::vector<WorkRecord> payments = client.BuildPayments(kDate);
    ASSERT_EQ(payments.size(), 2u);
    // The calculated gross does not know of the 10000 cents written next. Posting must add to the
    // figure on file: a gross of 500.00 has to end as 60000, not 50000.
    const double gross = payments[1].results.gross;
    // Another program records a manual cheque of 100.00 for 00002 after the calculation.
    PayRunFixture::setYtdField("00002", YtdGross, "10000");
    PayRunFixture::setMasterField("00002", EmpAdvance, "25.00");
    PayRunDriverResult r = payrun_postPayments(client, payments, kDate);
    ASSERT_TRUE(r.updated) << r.problem;
    EXPECT_EQ(PayRunFixture::ytdField("00002", YtdGross), num_fixed(gross * 100 + 10000, 0));
    EXPECT_EQ(PayRunFixture::masterField("00002", EmpAdvance), "25.00") << "the advance given elsewhere stays";
}

} // namespace
