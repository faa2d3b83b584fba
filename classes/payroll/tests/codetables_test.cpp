/*
 * Checks how pay codes and deductions get from their files into the global tables, and how a
 * deduction's rule code is put into words. Records written through CPayCodeFile and CDeductionFile
 * are read back by paycode_loadTable and deduct_loadTable, which fill g_payCodeTable and
 * g_deductionTable, counted from entry 1. Those tables are shared by the whole process, and the
 * fixture does not reset them. The rule texts need no files, so their tests run without the
 * fixture.
 */
#include "datapath.h"
#include "deductionfile.h"
#include "deductiontable.h"
#include "isam.h"
#include "paycodefile.h"
#include "paycodetable.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CodeTablesTest : public ::testing::Test {
protected:
    // The session is saved before it is changed, since g_session outlives the test. TearDown
    // closes the ISAM files first; the folder member is destroyed after that, so nothing in it is
    // still open by then.
    void SetUp() override {
        saved = g_session;
        g_session.winBasePath = folder.path().string();
        MKN_SETUP(folder.dir().c_str(), "01");
    }
    void TearDown() override {
        CLISAM();
        g_session = saved;
    }
    TempFolder folder;
    SessionEnvironment saved;
};

TEST_F(CodeTablesTest, LoadersStopAtTheirLimits) {
    CPayCodeFile codes(31, 32);
    CDeductionFile deductions(30, 33);
    codes.SetCreateWhenMissing(true);
    deductions.SetCreateWhenMissing(true);
    ASSERT_TRUE(codes.OpenFiles("", ""));
    ASSERT_TRUE(deductions.OpenFiles("", ""));
    for (int i = 1; i <= 20; ++i) {
        codes.ClearFields();
        codes.SetField(PC_NAME, ("Code " + std::to_string(i)).c_str());
        codes.SetField(PC_HOURS_FLAG, "Y");
        // Code 2 alone gets another type, as deduction 3 alone gets another flag below, so a
        // loader that shifted entries by one would show.
        codes.SetField(PC_TYPE, i == 2 ? "S" : "B");
        ASSERT_TRUE(codes.WriteRecord(true));
    }
    for (int i = 1; i <= 30; ++i) {
        deductions.ClearFields();
        deductions.SetField(DED_NAME, ("Deduction " + std::to_string(i)).c_str());
        deductions.SetField(DED_DEFAULT_MAX, "125.50");
        deductions.SetField(DED_T4_BOX, "44");
        deductions.SetField(DED_T4_TYPE, "U");
        deductions.SetField(DED_ACTIVE_FLAG, i == 3 ? "N" : "Y");
        ASSERT_TRUE(deductions.WriteRecord(true));
    }
    // 20 codes and 30 deductions are on file, but the loaders stop at 18 and 24. The last entry
    // must hold the record of its own number, not a later one.
    EXPECT_EQ(paycode_loadTable(codes), 18);
    EXPECT_STREQ(g_payCodeTable.entry[18].name, "Code 18");
    EXPECT_EQ(g_payCodeTable.entry[2].type, 'S');
    EXPECT_EQ(g_payCodeTable.entry[1].hoursFlag, 'Y');
    EXPECT_EQ(deduct_loadTable(deductions), 24);
    EXPECT_STREQ(g_deductionTable.entry[24].name, "Deduction 24");
    EXPECT_DOUBLE_EQ(g_deductionTable.entry[1].defaultMax, 125.5);
    EXPECT_EQ(g_deductionTable.entry[1].t4Box, 44);
    EXPECT_EQ(g_deductionTable.entry[1].t4Type, 'U');
    EXPECT_EQ(g_deductionTable.entry[3].activeFlag, 'N');
    // The automatic key numbered them 01, 02, ...
    ASSERT_NE(codes.FindKey(32, "20"), 0);
    // Reads the record FindKey has just found: code 20 is past the table's limit but still in the
    // file.
    codes.ReadRecord(1);
    EXPECT_STREQ(codes.GetField(PC_NAME), "Code 20");
}

TEST_F(CodeTablesTest, FilesNotOpenAreReported) {
    ScriptedMessages messages;
    CPayCodeFile codes(31, 32);
    CDeductionFile deductions(30, 33);
    // A stale count, so that the 0 below proves the loader clears the table even when it cannot
    // read.
    g_payCodeTable.count = 5;
    EXPECT_EQ(paycode_loadTable(codes), 0);
    EXPECT_EQ(g_payCodeTable.count, 0);
    EXPECT_EQ(deduct_loadTable(deductions), 0);
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].text, "Payroll - PayCode files not opened yet");
    EXPECT_EQ(messages.shown()[1].text, "Payroll - Deduction files not opened yet");
    EXPECT_EQ(messages.shown()[1].caption, "Contact QOR");
}

TEST(DeductionRules, TextsOfWholeCodes) {
    struct Case {
        const char* code;
        const char* text;
    };
    // The whole code must match, in its own case: "T" and "TL" differ, while "t" and "UA" give an
    // empty text.
    const Case cases[] = {{"%G", "Percentage of Gross Wages+Vacation Pay"},
                          {"TL", "Taxable Benefit - EI Exempt"},
                          {"T", "Taxable Benefit"},
                          {"X", "< Custom Rule >"},
                          {"%", "Percentage of Gross Wages"},
                          {"t", ""},
                          {"UA", ""},
                          {"", ""}};
    for (const Case& c : cases)
        EXPECT_STREQ(deduct_ruleText(c.code), c.text) << c.code;
}

TEST(DeductionRules, Sentences) {
    struct Case {
        double amount;
        const char* code;
        const char* sentence;
    };
    // A "%" turns the amount from $5.00 into 5.00%, and H or M as second letter replaces "every
    // payment". The closing blank belongs to the sentence. An amount as near zero as 0.000001
    // gives no sentence, like 0 itself.
    const Case cases[] = {
        {25, "U", "Deduct $25.00 every payment as Union Dues "},
        {5, "%Q", "Deduct 5.00% of net every payment "},
        {10, "TL", "Deduct $10.00 every payment as Taxable Benefit (EI Exempt) "},
        {10, "AH", "Add $10.00 hourly as Taxable Allowance "},
        {3, "%G", "Deduct 3.00% of gross every payment "},
        {12.5, "PM", "Deduct $12.50 monthly for Pension Plan "},
        {7, "N", "Add $7.00 every payment as Non-Taxable Benefit "},
        {0, "U", ""},
        {0.000001, "T", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(deduct_describe(c.amount, c.code), c.sentence) << c.code;
}

} // namespace
