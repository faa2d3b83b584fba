/*
 * Runs whole payments through calc_computePayment and checks the results it leaves in the work
 * record. Each test starts from the same weekly Ontario payment, changes the employee fields,
 * overrides or tax year it is about, and computes. The tax tables, pay codes and deductions are
 * process-wide, so the helper sets them again for each payment, and a test that needs another year
 * or province loads it after calling the helper.
 */
#include "calcframe.h"

#include "calcfixture.h"
#include "scriptedmessages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// An Ontario employee paid weekly in 2026 with one line of regular time; CPP and EI exempt and
// no federal claim where a test wants only the frame's own arithmetic.
std::unique_ptr<WorkRecord> weeklyPayment(double gross, bool statutory = false) {
    taxtable_load(ProvONT, 2026, -1);
    // Set by hand because taxtable_load copies the rows but leaves the province index alone.
    g_provincialTaxTable.provinceIndex = ProvONT;
    fixture_setPayCodes(2);
    fixture_setDeductions(3);
    auto w = fixture_newRecord();
    work_setEmployeeField(w.get(), EmpPayPeriod, "52");
    work_setEmployeeField(w.get(), EmpPayCategory, "H");
    // With a claim of "0" the expected net pays contain no income tax: 1,000.00 less a deduction
    // of 35.00 is exactly 965.00 in a test below.
    work_setEmployeeField(w.get(), EmpTd1Federal, statutory ? "16452" : "0");
    work_setEmployeeField(w.get(), EmpTd1Provincial, "12989");
    work_setEmployeeField(w.get(), EmpCppExempt, statutory ? "N" : "Y");
    work_setEmployeeField(w.get(), EmpEiExempt, statutory ? "N" : "Y");
    std::snprintf(w->chequeDate, sizeof w->chequeDate, "%s", "0116C6");
    w->payTransaction.eiMarker = -1;
    // One hour at a rate equal to the gross, so the line earns exactly that amount.
    fixture_addLine(w.get(), 1, 1, gross);
    work_setPayFrequencyFromEmployee(w.get());
    return w;
}

} // namespace

// The other deductions are taken in full and the advance absorbs the shortfall. With 100.00 of
// pay, a 30.00 deduction and a 100.00 advance, 30.00 is missing: 70.00 is repaid and 30.00 carried
// forward. With a deduction of 150.00 the repayment goes below zero, to -50.00, which brings total
// deductions back to 100.00 and net pay to 0.
TEST(CalcFrame, NegativeNetTakesBackOnlyTheAdvance) {
    struct Case {
        const char* name;
        const char* deduction;
        double net, repayment, carried, total;
    };
    const Case cases[] = {
        {"short by 30", "30.00", 0, 70.00, 30.00, 100.00},
        {"short by 150", "150.00", 0, -50.00, 150.00, 100.00},
        {"enough pay", "0", 0, 100.00, 0, 100.00},
    };
    for (const Case& c : cases) {
        auto w = weeklyPayment(100.00);
        work_setEmployeeField(w.get(), EmpAdvance, "100.00");
        fixture_setDeduction(w.get(), 1, c.deduction, "", "");
        calc_computePayment(w.get());
        const WorkResults& r = w->results;
        EXPECT_DOUBLE_EQ(r.netPay, c.net) << c.name;
        EXPECT_DOUBLE_EQ(r.advanceRepayment, c.repayment) << c.name;
        EXPECT_DOUBLE_EQ(r.advanceCarriedForward, c.carried) << c.name;
        EXPECT_DOUBLE_EQ(r.totalDeductions, c.total) << c.name;
    }
}

// An advance is recovered from the regular payment and from vacation paid with the time sheet
// (kind 1), but not from a bonus or from kinds 2 and 3.
TEST(CalcFrame, ExtraPaymentsRecoverNoAdvance) {
    struct Case {
        const char* name;
        int extraPayment, kind;
        double repayment;
    };
    const Case cases[] = {
        {"regular", 0, 0, 100.00},
        {"bonus", 1, 0, 0},
        {"vacation with the time sheet", 0, 1, 100.00},
        {"vacation beside a time sheet", 0, 2, 0},
        {"vacation without a time sheet", 0, 3, 0},
    };
    for (const Case& c : cases) {
        // The gross covers the 100.00 advance easily, so a repayment of 0 can only come from the
        // kind of payment.
        auto w = weeklyPayment(500.00);
        work_setEmployeeField(w.get(), EmpAdvance, "100.00");
        w->extraPayment = c.extraPayment;
        w->paymentKind = c.kind;
        w->takesTimeOff = 1;
        calc_computePayment(w.get());
        EXPECT_DOUBLE_EQ(w->results.advanceRepayment, c.repayment) << c.name;
    }
}

TEST(CalcFrame, TimeSheetAndOverrideSetTheDeductionAmount) {
    auto w = weeklyPayment(1000.00);
    fixture_setDeduction(w.get(), 3, "5.00", "", "");
    // Pay code 103 addresses deduction 3 (100 plus its number), and the hours column carries the
    // dollar amount. The two lines add up to 35.00, which replaces the employee's standing 5.00
    // instead of adding to it.
    fixture_addLine(w.get(), 103, 25.00, 0);
    fixture_addLine(w.get(), 103, 10.00, 0);
    calc_computePayment(w.get());
    EXPECT_DOUBLE_EQ(w->results.deductionAmount[3], 35.00);
    EXPECT_DOUBLE_EQ(w->results.deductionResult[3], 35.00);
    EXPECT_DOUBLE_EQ(w->results.gross, 1000.00) << "deduction lines add nothing to gross";
    EXPECT_DOUBLE_EQ(w->results.netPay, 965.00);

    // The override slots run on from the first deduction, so + 2 is deduction 3. The override
    // beats the time sheet: 1,000.00 - 12.00 = 988.00.
    w->overrideFlag[CheqOvDeduction1 + 2] = 1;
    w->overrideValue[CheqOvDeduction1 + 2] = 12.00;
    calc_computePayment(w.get());
    EXPECT_DOUBLE_EQ(w->results.deductionResult[3], 12.00);
    EXPECT_DOUBLE_EQ(w->results.netPay, 988.00);
}

TEST(CalcFrame, GivenAmountsAndNetBasedDeductions) {
    auto w = weeklyPayment(1000.00);
    // The "%Q" rule takes its percentage from the net pay before this deduction: 4% vacation pay
    // makes 1,040.00, and 10% of that is 104.00.
    fixture_setDeduction(w.get(), 1, "10.00", "%Q", "");
    work_setEmployeeField(w.get(), EmpHolidayPay, "4");
    calc_computePayment(w.get());
    EXPECT_DOUBLE_EQ(w->results.vacationPaid, 40.00);
    EXPECT_DOUBLE_EQ(w->results.gross, 1040.00);
    EXPECT_DOUBLE_EQ(w->results.deductionResult[1], 104.00) << "10% of the first net pay";
    EXPECT_DOUBLE_EQ(w->results.netPay, 936.00);

    // The given gross replaces the 1,000.00 of the time-sheet line. Vacation pay is worked out
    // again on it, 4% of 2,000.00 = 80.00.
    w->overrideFlag[CheqOvGrossAmount] = 1;
    w->overrideValue[CheqOvGrossAmount] = 2000.00;
    calc_computePayment(w.get());
    EXPECT_DOUBLE_EQ(w->results.bonusAmount, 2000.00);
    EXPECT_DOUBLE_EQ(w->results.gross, 2080.00) << "vacation pay on the given gross";
}

// Guards against results that depend on where the record lies in memory. The first calculation
// comes before the copy, so both records start the second one from the same bytes, old results
// included.
TEST(CalcFrame, RecalculatingAByteCopyGivesTheSameResults) {
    auto a = weeklyPayment(1234.56, true);
    fixture_setDeduction(a.get(), 1, "2.00", "%P", "");
    fixture_setDeduction(a.get(), 2, "12.00", "TL", "");
    // 480.00 of the 500.00 maximum is already used, so only 20.00 of the 25.00 may be taken.
    fixture_setDeduction(a.get(), 3, "25.00", "U", "500.00", 480.00);
    work_setEmployeeField(a.get(), EmpHolidayPay, "4");
    // The helper has already put -1 in the EI marker; with the CPP marker at -1 as well, the
    // result is expected to be flagged as a reversal.
    a->payTransaction.cppMarker = -1;
    calc_computePayment(a.get());
    EXPECT_EQ(a->results.reversal, 1);

    auto b = std::make_unique<WorkRecord>();
    std::memcpy(b.get(), a.get(), sizeof(WorkRecord));
    calc_computePayment(a.get());
    calc_computePayment(b.get());
    // Compares every byte of the record, so a field that differed between the two runs would fail
    // here even if no other check looks at it.
    EXPECT_EQ(std::memcmp(a.get(), b.get(), sizeof(WorkRecord)), 0);
    EXPECT_GT(b->results.incomeTax, 0);
    EXPECT_GT(b->results.cppContribution, 0);
    EXPECT_DOUBLE_EQ(b->results.deductionResult[3], 20.00);
}

// The two refusals differ: an unsupported year leaves the earlier results standing, while an
// invalid pay frequency sets them to zero.
TEST(CalcFrame, RefusedPayments) {
    ScriptedMessages messages;
    auto w = weeklyPayment(1000.00, true);
    calc_computePayment(w.get());
    const double net = w->results.netPay;
    ASSERT_GT(net, 0);

    // The load falls back to the 2026 tables but stores 2030 as the year in force, for which there
    // is no rules row.
    taxtable_load(ProvONT, 2030, -1);
    calc_computePayment(w.get());
    ASSERT_EQ(messages.texts(), std::vector<std::string>{"Invalid Payroll Year!"});
    EXPECT_DOUBLE_EQ(w->results.netPay, net) << "the results are kept";

    messages.clear();
    taxtable_load(ProvONT, 2026, -1);
    for (const char* frequency : {"0", "", "-26"}) {
        work_setEmployeeField(w.get(), EmpPayPeriod, frequency);
        // A nonzero value planted before each run, so the 0 checked below must have been written
        // by the refusal itself.
        w->results.netPay = 1;
        calc_computePayment(w.get());
        EXPECT_DOUBLE_EQ(w->results.netPay, 0) << frequency;
        EXPECT_DOUBLE_EQ(w->results.gross, 0) << frequency;
    }
    EXPECT_EQ(messages.texts(), std::vector<std::string>(3, "Invalid pay frequency for employee 00042"));
}

// CPP starts after the 18th birthday's month and ends after the 70th's: someone born in March 1956
// still contributes in March 2026 and is exempt from April. The payment year comes from the cheque
// date, not from the engine's year, as the 2025 cheque under the 2024 tables shows.
TEST(CalcFrame, AgeForCpp) {
    struct Case {
        const char* name;
        unsigned year;
        const char* birth;
        const char* cheque;
        char exempt;
        int paymentYear;
    };
    const Case cases[] = {
        {"18 in the birth month's year, before it", 2026, "0615A8", "0515C6", 1, 2026},
        {"18 after the birth month", 2026, "0615A8", "0715C6", 0, 2026},
        {"70 in the birth month", 2026, "031556", "0315C6", 0, 2026},
        {"70 after the birth month", 2026, "031556", "0415C6", 1, 2026},
        {"no birth date is January 1980", 2026, "", "0115C6", 0, 2026},
        {"2025 cheque with the 2024 engine", 2024, "010180", "0115C5", 0, 2025},
        {"2024 cheque with the 2024 engine", 2024, "010180", "1215C4", 0, 2024},
        {"digits below the pivot are the 2000s", 2024, "010110", "0115C4", 1, 2024},
        {"digits above it the 1900s", 2026, "010130", "0115C6", 1, 2026},
    };
    for (const Case& c : cases) {
        auto w = weeklyPayment(1000.00);
        // Must follow weeklyPayment, which loads 2026 itself.
        taxtable_load(ProvONT, c.year, -1);
        work_setEmployeeField(w.get(), EmpDateOfBirth, c.birth);
        std::snprintf(w->chequeDate, sizeof w->chequeDate, "%s", c.cheque);
        calc_computePayment(w.get());
        EXPECT_EQ(w->results.cppAgeExempt, c.exempt) << c.name;
        EXPECT_EQ(w->paymentYear, c.paymentYear) << c.name;
        EXPECT_EQ(w->paymentDay, 15) << c.name;
    }
}

// The source of the EI week flag depends on the year. The 2026 cases follow alreadyPaidInPeriod,
// 2017 and 2018 follow the cheque-issued field, and 2016 gives 0 with both set. The inputs are set
// against each other so that reading the wrong one fails.
TEST(CalcFrame, EiWeekBeforeGrossPay) {
    struct Case {
        const char* name;
        unsigned year;
        int alreadyPaid;
        const char* chequeIssued;
        char eiWeek;
    };
    const Case cases[] = {
        {"2026 already paid in the week", 2026, 1, "N", 1},
        {"2026 first payment of the week", 2026, 0, "Y", 0},
        {"2018 cheque issued", 2018, 0, "Y", 1},
        {"2017 paid, no cheque issued", 2017, 1, "N", 0},
        {"2016 neither", 2016, 1, "Y", 0},
    };
    for (const Case& c : cases) {
        auto w = weeklyPayment(1000.00);
        taxtable_load(ProvONT, c.year, -1);
        w->alreadyPaidInPeriod = c.alreadyPaid;
        work_setEmployeeField(w.get(), EmpChequeIssued, c.chequeIssued);
        calc_computePayment(w.get());
        EXPECT_EQ(w->results.eiWeek, c.eiWeek) << c.name;
    }
}

TEST(CalcFrame, VacationPayoutWithoutATimeSheet) {
    auto w = weeklyPayment(0);
    // Removes the line the helper added, leaving a payment with no time sheet at all.
    w->payTransaction.lineCount = 0;
    taxtable_load(ProvAB, 2026, -1);
    g_provincialTaxTable.provinceIndex = ProvAB;
    work_setEmployeeField(w.get(), EmpHolidayPay, "4");
    work_setEmployeeField(w.get(), EmpHolidayAccrue, "Y");
    fixture_setDeduction(w.get(), 1, "25.00", "", "");
    w->paymentKind = 3;
    w->takesTimeOff = 1;
    // The payout is given as 500.00. The 4% earned on it, 20.00, is withheld for later and so
    // stays out of gross and net pay.
    w->overrideFlag[CheqOvVacationAmount] = 1;
    w->overrideValue[CheqOvVacationAmount] = 500.00;
    // The flag, not the value, marks an override: a given 0 cancels the standing 25.00 deduction,
    // and net pay stays at the full 500.00.
    w->overrideFlag[CheqOvDeduction1] = 1;
    w->overrideValue[CheqOvDeduction1] = 0;
    calc_computePayment(w.get());
    EXPECT_DOUBLE_EQ(w->results.vacationPaid, 500.00);
    EXPECT_DOUBLE_EQ(w->results.vacationWithheld, 20.00) << "Alberta earns vacation pay on the payout";
    EXPECT_DOUBLE_EQ(w->results.gross, 500.00);
    EXPECT_DOUBLE_EQ(w->results.deductionResult[1], 0);
    EXPECT_DOUBLE_EQ(w->results.netPay, 500.00);
}
