/*
 * Pins down the layout and the helpers of the work record: that it survives a byte copy, which
 * parts a clearing resets, how a deleted slot is marked and which numbers the employee fields
 * have. The records are made on the heap and pass through work_clear before a test fills them.
 * Several expectations use plain numbers instead of the constants, so a changed array size or
 * field number fails here.
 */
#include "workrecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

// Fills the last element of many arrays, where a wrong size would show first. Most are numbered
// from 1, so their last index is the count itself; the transaction lines start at 0 and end at the
// count less one.
TEST(WorkRecord, ByteCopyKeepsEveryField) {
    auto a = std::make_unique<WorkRecord>();
    work_clear(a.get());
    std::snprintf(a->employee, sizeof a->employee, "%s", "00042");
    std::snprintf(a->employeeFields[kEmployeeFieldCount], kEmployeeFieldSize, "%s", "last field");
    a->ytdAmount[kYtdFieldCount] = 12.34;
    a->payTransaction.payCode[kPayTransactionLines - 1] = 100 + kMaxDeductions;
    a->payTransaction.lineCount = kPayTransactionLines;
    a->results.deductionResult[kMaxDeductions] = -5.5;
    a->results.wagesByPayCode[kMaxPayCodes] = 99.99;
    a->results.lineJob[kMaxTimeSheetLines] = 7;
    a->overrideFlag[kChequeOverrideCount] = 1;
    a->overrideValue[CheqOvDeduction1 + kMaxDeductions - 1] = 3.0;
    a->analyzer = 1;

    auto b = std::make_unique<WorkRecord>();
    // Copying bytes is defined only while WorkRecord is trivially copyable; a member such as
    // std::string would break this.
    std::memcpy(b.get(), a.get(), sizeof(WorkRecord));
    EXPECT_EQ(std::memcmp(a.get(), b.get(), sizeof(WorkRecord)), 0);
    EXPECT_STREQ(b->employeeFields[122], "last field");
    EXPECT_DOUBLE_EQ(b->results.deductionResult[24], -5.5);
    EXPECT_EQ(b->overrideFlag[33], 1);
    // The 24 deduction overrides run from index 10 to 33, since 10 + 24 - 1 = 33.
    EXPECT_DOUBLE_EQ(b->overrideValue[33], 3.0) << "deduction 24's override is the last";
    EXPECT_EQ(b->analyzer, 1);
}

TEST(WorkRecord, ClearingTheResultsKeepsTheInputs) {
    auto w = std::make_unique<WorkRecord>();
    work_clear(w.get());
    w->payFrequency = 26;
    w->results.gross = 1000;
    w->results.incomeTax = 81.61;
    w->overrideFlag[CheqOvCpp] = 1;
    work_clearResults(w.get());
    EXPECT_EQ(w->payFrequency, 26);
    EXPECT_DOUBLE_EQ(w->results.gross, 0);
    EXPECT_DOUBLE_EQ(w->results.incomeTax, 0);
    EXPECT_EQ(w->overrideFlag[CheqOvCpp], 1) << "overrides are inputs";
}

TEST(WorkRecord, DeletedSlot) {
    auto w = std::make_unique<WorkRecord>();
    work_clear(w.get());
    EXPECT_FALSE(work_isDeleted(*w));
    // Six bytes are the five characters and the terminating zero.
    std::memcpy(w->employee, "]]DEL", 6);
    EXPECT_TRUE(work_isDeleted(*w));
}

// Each deduction takes three employee fields, so amount n is field 25 + 3 * (n - 1): 25 for the
// first and 94 for the 24th, whose maximum at 96 closes the block.
TEST(WorkRecord, EmployeeFieldNumbers) {
    EXPECT_EQ(empDeductionAmountField(1), 25);
    EXPECT_EQ(empDeductionCodeField(1), 26);
    EXPECT_EQ(empDeductionMaxField(24), 96);
    EXPECT_EQ(empDeductionAmountField(24), 94);
    EXPECT_EQ(YtdEi + kMaxDeductions, 70);
}
