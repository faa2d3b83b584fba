/*
 * Runs the deduction step over one invented payment and checks what a rule text does to the
 * deduction's result, to the payment's totals and to the stored text itself. payment() sets the
 * pay code and deduction tables and fills a fresh record by hand; calc_deductions then runs with
 * pass 0 and, for net-based rules, again with pass 1 once a net pay has been filled in. The
 * deduction table is global while the amounts sit in the record, so a record belongs with the
 * tables its own payment() call set up. The rules of a year are an argument, which lets one record
 * be calculated under several years.
 */
#include "deductions.h"

#include "calcfixture.h"

#include <gtest/gtest.h>

namespace {

struct Deduction {
    const char* amount;
    // Null means the deduction does not exist; an empty text is an existing deduction that takes
    // its plain amount.
    const char* rule;
    const char* max;
    // Counts against max before this payment: with 90.00 of 100.00 used, an amount of 25.00 is cut
    // to 10.00, and with 120.00 used the result is 100.00 - 120.00 = -20.00.
    double ytd;
};

struct Case {
    const char* name;
    // Part of the case because one text can mean different things by year: "%!1" at 2.00 gives 2%
    // of the 1,000.00 on code 1 under Deductions2023, but 2% of the 200.00 on code 2 under
    // Deductions2020.
    DeductionRules rules;
    Deduction a, b; // b unused when its rule is null
    // For the cut share, the first deduction takes 10.00 of its 25.00, so 15/25 is left over, and
    // the follower gets that part of 5% of 1,000.00: 50.00 x 0.6 = 30.00. expectB is compared even
    // when there is no second deduction, and is then 0.
    double expectA, expectB;
};

// Wages 1,000.00 on pay code 1 (40 hours) and 200.00 on pay code 2 (5 hours), vacation pay paid
// 40.00; for the net-based rules a net pay of 800.00 and an advance repayment of 50.00.
const Case cases[] = {
    {"flat amount", Deductions2023, {"25.00", "", "", 0}, {}, 25.00, 0},
    {"percentage of all wages", Deductions2023, {"2.00", "%", "", 0}, {}, 24.00, 0},
    {"pay code 2 left out", Deductions2023, {"2.00", "%2", "", 0}, {}, 20.00, 0},
    {"pay code b left out", Deductions2023, {"2.00", "%b", "", 0}, {}, 20.00, 0},
    {"pay code 2 twice", Deductions2023, {"2.00", "%D2", "", 0}, {}, 28.00, 0},
    {"pay code 2 one and a half times", Deductions2023, {"2.00", "%W2", "", 0}, {}, 26.00, 0},
    {"hours of code 1 left out, code 2 twice", Deductions2023, {"0.38", "H1D2", "", 0}, {}, 3.80, 0},
    {"percentage with vacation pay", Deductions2023, {"2.00", "%G", "", 0}, {}, 24.80, 0},
    {"maximum reached on this payment, then its follower takes the cut share",
     Deductions2023,
     {"25.00", "", "100.00", 90.00},
     {"5.00", "%2/A", "", 0},
     10.00,
     30.00},
    {"follower of a deduction already at its maximum takes it all",
     Deductions2023,
     {"25.00", "", "100.00", 100.00},
     {"5.00", "%2/A", "", 0},
     0.00,
     50.00},
    {"follower of a deduction below its maximum takes nothing",
     Deductions2023,
     {"25.00", "", "100.00", 0},
     {"5.00", "%2/A", "", 0},
     25.00,
     0.00},
    {"year to date above the maximum refunds",
     Deductions2023,
     {"25.00", "", "100.00", 120.00},
     {},
     -20.00,
     0},
    {"reference to a letter outside the table has no effect",
     Deductions2023,
     {"25.00", "", "100.00", 0},
     {"5.00", "%2/X", "", 0},
     25.00,
     50.00},
    {"a deduction waiting for itself comes to 0",
     Deductions2023,
     {"25.00", "", "", 0},
     {"5.00", "%/B", "40.00", 0},
     25.00,
     0.00},
    {"first deduction reads '/' as no reference", Deductions2023, {"100.00", "/A", "", 0}, {}, 100.00, 0},
    {"net-based percentage from 2020", Deductions2020, {"10.00", "%Q", "", 0}, {}, 85.00, 0},
    {"net-based percentage is of wages up to 2019", Deductions2013, {"10.00", "%Q", "", 0}, {}, 120.00, 0},
    {"include list from 2023", Deductions2023, {"2.00", "%!1", "", 0}, {}, 20.00, 0},
    {"no include list in 2022", Deductions2020, {"2.00", "%!1", "", 0}, {}, 4.00, 0},
    {"monthly rule without the monthly flag", Deductions2023, {"25.00", "M", "", 0}, {}, 0.00, 0},
};

// Writes the wages, hours and gross straight into the results, so no gross pay step has to run
// first and a failure here points at the deductions.
std::unique_ptr<WorkRecord> payment(const Case& c) {
    fixture_setPayCodes(2);
    fixture_setDeductions(c.b.rule != nullptr ? 2 : 1);
    auto w = fixture_newRecord();
    w->results.wagesByPayCode[1] = 1000.00;
    w->results.wagesByPayCode[2] = 200.00;
    w->results.hoursByPayCode[1] = 40;
    w->results.hoursByPayCode[2] = 5;
    // 1,000.00 + 200.00 + 40.00 of vacation pay. A bare "%" still works on the 1,200.00 of wages;
    // "%G" takes the whole 1,240.00.
    w->results.gross = 1240.00;
    w->results.vacationPaid = 40.00;
    fixture_setDeduction(w.get(), 1, c.a.amount, c.a.rule, c.a.max, c.a.ytd);
    // Amount and maximum are held twice, as the employee's text and as a number in the results, so
    // both are filled from the same case.
    w->results.deductionAmount[1] = work_textNumber(c.a.amount);
    w->results.deductionMax[1] = work_textNumber(c.a.max);
    if (c.b.rule != nullptr) {
        fixture_setDeduction(w.get(), 2, c.b.amount, c.b.rule, c.b.max, c.b.ytd);
        w->results.deductionAmount[2] = work_textNumber(c.b.amount);
        w->results.deductionMax[2] = work_textNumber(c.b.max);
    }
    return w;
}

} // namespace

TEST(Deductions, RuleTexts) {
    for (const Case& c : cases) {
        auto w = payment(c);
        char before[kEmployeeFieldSize];
        // A copy, because comparing the field with itself after the run would prove nothing.
        std::snprintf(before, sizeof before, "%s", w->employeeFields[empDeductionCodeField(1)]);
        calc_deductions(w.get(), 0, c.rules);
        // Net-based rules ask for the second pass through this flag. The net pay must be set
        // between the passes: "%Q" at 10.00 then gives 10% of (800.00 + 50.00) = 85.00.
        if (w->netBasedPassNeeded) {
            w->results.netPay = 800.00;
            w->results.advanceRepayment = 50.00;
            calc_deductions(w.get(), 1, c.rules);
        }
        EXPECT_NEAR(w->results.deductionResult[1], c.expectA, 1e-9) << c.name;
        EXPECT_NEAR(w->results.deductionResult[2], c.expectB, 1e-9) << c.name;
        EXPECT_STREQ(w->employeeFields[empDeductionCodeField(1)], before) << c.name << ": rule text kept";
    }
}

TEST(Deductions, NetBasedDeductionsArePassTwo) {
    Case c{"net", Deductions2023, {"10.00", "%Q", "", 0}, {}, 0, 0};
    auto w = payment(c);
    calc_deductions(w.get(), 0, c.rules);
    EXPECT_EQ(w->netBasedPassNeeded, 1);
    EXPECT_DOUBLE_EQ(w->results.deductionResult[1], 0) << "skipped in the first pass";
    w->results.netPay = 800.00;
    w->results.advanceRepayment = 50.00;
    calc_deductions(w.get(), 1, c.rules);
    EXPECT_DOUBLE_EQ(w->results.netBasedDeductions, 85.00);
    EXPECT_DOUBLE_EQ(w->results.gross, 1240.00) << "the second pass leaves gross alone";

    auto old = payment(c);
    calc_deductions(old.get(), 0, Deductions2013);
    EXPECT_EQ(old->netBasedPassNeeded, 0);
    // The second pass is forced although nothing asked for it: the result has to stay at 10% of
    // 1,200.00 and not be added again.
    calc_deductions(old.get(), 1, Deductions2013);
    EXPECT_DOUBLE_EQ(old->results.deductionResult[1], 120.00) << "one pass only up to 2019";
}

TEST(Deductions, TotalsByRuleLetter) {
    struct Sums {
        const char* name;
        const char* amount;
        const char* rule;
        // Gross and taxable earnings both start at 1,240.00. The allowance raises both to
        // 1,340.00, the taxable benefit raises only the taxable earnings, to 1,252.00, and the
        // other two leave both alone. A non-taxable benefit has a negative result but a positive
        // total.
        double result, nonTaxable, taxableBenefits, eiExempt, allowances, federalShares, gross,
            taxableEarnings;
    };
    const Sums sums[] = {
        {"non-taxable benefit", "50.00", "N", -50.00, 50.00, 0, 0, 0, 0, 1240.00, 1240.00},
        {"taxable benefit, EI exempt", "12.00", "TL", 12.00, 0, 12.00, 12.00, 0, 0, 1240.00, 1252.00},
        {"taxable allowance", "100.00", "A", 100.00, 0, 0, 0, 100.00, 0, 1340.00, 1340.00},
        {"federal labour-sponsored shares", "500.00", "Y", 0, 0, 0, 0, 0, 500.00, 1240.00, 1240.00},
    };
    for (const Sums& s : sums) {
        Case c{s.name, Deductions2023, {s.amount, s.rule, "", 0}, {}, 0, 0};
        auto w = payment(c);
        calc_deductions(w.get(), 0, c.rules);
        const WorkResults& r = w->results;
        EXPECT_DOUBLE_EQ(r.deductionResult[1], s.result) << s.name;
        EXPECT_DOUBLE_EQ(r.nonTaxableBenefits, s.nonTaxable) << s.name;
        EXPECT_DOUBLE_EQ(r.taxableBenefits, s.taxableBenefits) << s.name;
        EXPECT_DOUBLE_EQ(r.eiExemptAmounts, s.eiExempt) << s.name;
        EXPECT_DOUBLE_EQ(r.taxableAllowances, s.allowances) << s.name;
        EXPECT_DOUBLE_EQ(r.federalLabourShares, s.federalShares) << s.name;
        EXPECT_DOUBLE_EQ(r.gross, s.gross) << s.name;
        EXPECT_DOUBLE_EQ(r.taxableEarnings, s.taxableEarnings) << s.name;
    }
}

TEST(Deductions, InactiveDeductionCountsOnlyUpTo2019) {
    Case c{"inactive", Deductions2023, {"25.00", "", "", 0}, {}, 0, 0};
    auto w = payment(c);
    // Changed after payment(), which sets up the deductions; the amount in the record stays at
    // 25.00, so only the flag can bring the result to 0.
    g_deductionTable.entry[1].activeFlag = 'N';
    calc_deductions(w.get(), 0, Deductions2020);
    EXPECT_DOUBLE_EQ(w->results.deductionResult[1], 0);
    // The amount is part of the results, so it is put back after clearing. The wages are not, as a
    // flat 25.00 does not depend on them.
    work_clearResults(w.get());
    w->results.deductionAmount[1] = 25.00;
    calc_deductions(w.get(), 0, Deductions2013);
    EXPECT_DOUBLE_EQ(w->results.deductionResult[1], 25.00);
}
