/*
 * Checks how a pay run's amounts become general ledger lines. Each test opens a fresh set of run
 * files, posts through CPayRunPosting and reads the detail and batch files back through the same
 * CPayRunFiles object. Single lines go in with AddGlDetail and AddGlBatch, while run totals are
 * gathered first and written in one go by PostRunTotals. The tests cover the byte layout, the
 * amounts and accounts that produce no line, the signs and order of the batch, and the limit of
 * the account table.
 */
#include "numtext.h"
#include "payrunposting.h"

#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

class PayRunPostingTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("paysumtx.01", "2\n1040\n");
        folder.write("paysumty.01", "2\n");
        folder.write("paysumc.01", "0\n0\n");
        folder.write("paychl.01", "0\n");
        folder.write("payglfl.01", "0\n0\n");
        ASSERT_EQ(files.Open(folder.dir(), "01"), CPayRunFiles::Opened) << files.Problem();
    }
    // Records are numbered from 1, so the loop runs up to and including Count. EXPECT is used
    // because ASSERT cannot return from a function that has a result.
    std::vector<GlDetailLine> details() {
        std::vector<GlDetailLine> out;
        unsigned char image[kGlDetailLineSize];
        for (long n = 1; n <= files.Count(CPayRunFiles::GlDetail); ++n) {
            EXPECT_TRUE(files.Read(CPayRunFiles::GlDetail, n, image));
            out.push_back(gldetail_unpack(image));
        }
        return out;
    }
    std::vector<std::string> batch() {
        std::vector<std::string> out;
        unsigned char image[kGlBatchRecordSize];
        for (long n = 1; n <= files.Count(CPayRunFiles::GlBatch); ++n) {
            EXPECT_TRUE(files.Read(CPayRunFiles::GlBatch, n, image));
            GlBatchRecord r = glbatch_unpack(image);
            char line[64];
            // Turns each batch record into account, amount in cents and kind, so that a whole
            // batch can be compared as a list of strings, order included.
            std::snprintf(line, sizeof line, "%s %s %d", r.account.c_str(), num_fixed(r.amountCents, 2).c_str(), r.kind);
            out.push_back(line);
        }
        return out;
    }
    // The vacation accrual account and all deductions but the first keep their defaults, which
    // lets a test see that no line appears for them.
    CPayRunPosting::Accounts accounts() {
        CPayRunPosting::Accounts a;
        a.bank = "1010";
        a.fedTax = "2100";
        a.cpp = "2110";
        a.ei = "2120";
        a.tb = "5100";
        a.employer = "5200";
        a.advances = "1200";
        a.deductions[0] = "2200";
        return a;
    }
    TempFolder folder;
    CPayRunFiles files;
};

TEST_F(PayRunPostingTest, GlDetailLineLiesAtItsOffsetsAndNothingIsWrittenForNothing) {
    CPayRunPosting posting(files);
    ASSERT_TRUE(posting.AddGlDetail("5000", "1010", 1234.567, "000042", "122626", 1041, 3));
    // The next three calls are refused as lines but still return true: having nothing to post is
    // not a failure, and callers may pass zero amounts freely.
    ASSERT_TRUE(posting.AddGlDetail("5000", "1010", 0.000009, "000042", "122626", 1041, 3));
    ASSERT_TRUE(posting.AddGlDetail("5000", "", 12, "000042", "122626", 1041, 3));
    ASSERT_TRUE(posting.AddGlDetail("", "1010", 12, "000042", "122626", 1041, 3));
    ASSERT_EQ(files.Count(CPayRunFiles::GlDetail), 1) << "amounts within 0.00001 and empty accounts write nothing";
    unsigned char image[kGlDetailLineSize];
    ASSERT_TRUE(files.Read(CPayRunFiles::GlDetail, 1, image));
    // Compared by length, as the six characters of the employee number are followed directly by
    // the cheque number text at offset 6.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(image), 6), "000042");
    EXPECT_STREQ(reinterpret_cast<char*>(image + 6), "1041");
    EXPECT_STREQ(reinterpret_cast<char*>(image + 17), "122626");
    EXPECT_STREQ(reinterpret_cast<char*>(image + 24), "5000");
    EXPECT_STREQ(reinterpret_cast<char*>(image + 32), "1010");
    for (int i = 40; i < 48; ++i)
        EXPECT_EQ(image[i], 0) << i;
    double cents;
    std::memcpy(&cents, image + 48, 8);
    // Detail lines keep the fraction of a cent: 1234.567 becomes 123456.7, whereas packing a batch
    // record rounds to two decimals. The comparison allows for the binary error of the
    // multiplication.
    EXPECT_DOUBLE_EQ(cents, 123456.7) << "not rounded";
    int16_t mark;
    std::memcpy(&mark, image + 56, 2);
    EXPECT_EQ(mark, 1);
    EXPECT_EQ(image[58], 9);
    int32_t summary, zero;
    std::memcpy(&summary, image + 60, 4);
    std::memcpy(&zero, image + 64, 4);
    EXPECT_EQ(summary, 3);
    EXPECT_EQ(zero, 0);
    EXPECT_TRUE(posting.AddGlBatch("1010", 0.000001, 2, "122626"));
    EXPECT_TRUE(posting.AddGlBatch("", 5, 2, "122626"));
    EXPECT_EQ(files.Count(CPayRunFiles::GlBatch), 0);
}

TEST_F(PayRunPostingTest, RunTotalsGoToTheBatchWithTheEmployersShareAndTheMark) {
    CPayRunPosting posting(files);
    posting.ClearTotals();
    // A reference to the posting's own totals, so the assignments below are what PostRunTotals
    // will read.
    PayRunTotals& t = posting.Totals();
    t.bank = 1500;
    t.incomeTax = 300;
    t.cpp = 80;
    t.ei = 25.55;
    t.tb = -40;
    t.deductions[0] = 12.5;
    ASSERT_TRUE(posting.AddCostAccount("5000", 1000));
    ASSERT_TRUE(posting.AddCostAccount("5010", 700));
    ASSERT_TRUE(posting.AddCostAccount("5000", 200));
    ASSERT_TRUE(posting.AddGlDetail("5000", "1010", 1500, "000042", "122626", 1041, 2));
    ASSERT_TRUE(posting.PostRunTotals(accounts(), "122626", 1.4, 1));
    // Bank and withheld amounts change sign on the way: 1500 becomes -150000.00, and the negative
    // tb of -40 becomes 4000.00. The employer's line is 80 + 35.77 = 115.77, balanced by its own
    // 2110 and 2120 lines. Advances are zero and give no line. Kind 9 appears on the last line
    // alone, so it depends on the order of writing.
    EXPECT_EQ(batch(), (std::vector<std::string>{
                           "1010 -150000.00 2", "2100 -30000.00 2", "2110 -8000.00 2", "2120 -2555.00 2",
                           "5100 4000.00 1", "2200 -1250.00 2", "5200 11577.00 2", "2110 -8000.00 2",
                           "2120 -3577.00 2", "5000 120000.00 1", "5010 70000.00 9"}))
        << "employer EI 25.55 x 1.4 = 35.77; no vacation accrual account, no vacation line";
    std::vector<GlDetailLine> lines = details();
    // One payment line was added by hand; the other two are the employer's shares of cpp and ei.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].party, "EMPLR");
    EXPECT_EQ(lines[1].reference, "0");
    EXPECT_EQ(lines[1].debitAccount, "5200");
    EXPECT_EQ(lines[1].creditAccount, "2110");
    EXPECT_EQ(lines[2].creditAccount, "2120");
    EXPECT_EQ(lines[2].postingMark, 3) << "one past the run's last payment";
    EXPECT_EQ(lines[0].subType, 1);
    EXPECT_EQ(lines[2].subType, 10) << "the run's last line is marked";
    EXPECT_TRUE(posting.AppendedDetail());

    // A run without detail lines leaves the last run's mark.
    posting.ClearTotals();
    // With cleared totals every amount falls under the nothing-to-post rule, so the count stays at
    // three and the earlier last line keeps its 10.
    ASSERT_TRUE(posting.PostRunTotals(accounts(), "010227", 1.4, 1));
    lines = details();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].subType, 10);
}

TEST_F(PayRunPostingTest, AnAccountTableHoldsNinetyNineAccounts) {
    CPayRunPosting posting(files);
    // Fills the table with accounts 5000 to 5098. The limit applies to different accounts, not to
    // calls, so 6000 is refused while 5000 is still found and grows from 1 to 2.
    for (int i = 0; i < CPayRunPosting::kMaxAccounts; ++i)
        ASSERT_TRUE(posting.AddCostAccount(std::to_string(5000 + i), 1));
    EXPECT_FALSE(posting.AddCostAccount("6000", 1));
    EXPECT_TRUE(posting.AddCostAccount("5000", 1)) << "an account already there still adds";
    EXPECT_EQ(posting.Totals().expenses.front().second, 2);
}

} // namespace
