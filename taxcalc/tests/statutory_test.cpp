// CPP, EI, federal and provincial income tax of one payment, and the provincial adjustments.

#include "numtext.h"
#include "provadjust.h"
#include "statutoryfixture.h"
#include "taxrules.h"

#include <gtest/gtest.h>

#include <cstring>

// Checks the payroll steps against figures worked out outside the engine, mostly as tables of
// cases. A test builds a record with makePayment, or with provinceRecord when a provincial step is
// tried alone, sets year-to-date amounts, overrides and flags on it, and then calls a single step
// or runStatutorySteps for the whole chain. The outcome is read from the record's results and,
// where intermediate values matter, from the grids that AnalyzerRecorder collects while the
// record's analyzer flag is set. Inputs have to be on the record before the step runs, and the tax
// tables have to be those of the case's year and province.
TEST(StatutoryDeductions, Ontario2026WeeklyWithBasicClaims) {
    PaymentInput s;
    s.gross = 1000;
    auto w = makePayment(s);
    runStatutorySteps(w.get());
    const WorkResults& r = w->results;
    // (1,000 - 67.30) * 5.95 % = 55.4957, rounded to 55.50.
    EXPECT_DOUBLE_EQ(r.cppContribution, 55.50);
    EXPECT_DOUBLE_EQ(r.eiPremium, 16.30);
    // The federal and provincial parts are rounded to cents separately and then added, 127.41
    // together.
    EXPECT_DOUBLE_EQ(r.incomeTax, 81.61 + 45.80);
    // The Health Premium is part of the provincial part of the tax, not of the provincial tax.
    EXPECT_DOUBLE_EQ(num_roundCents((r.provincialTax + r.provLevyV2) / 52), 45.80);
    // This is a yearly amount, like provincialTax, which is why the line above divides the sum of
    // both by 52.
    EXPECT_DOUBLE_EQ(r.provLevyV2, 600);
    EXPECT_DOUBLE_EQ(r.insurableEarnings, 1000);
    EXPECT_DOUBLE_EQ(r.cppEarnings, 1000);
    EXPECT_DOUBLE_EQ(r.cppExemptionUsed, 1.0);
}

TEST(StatutoryDeductions, CppMaximumCrossings) {
    struct Case {
        const char* name;
        unsigned year;
        double gross;
        // Holds the first and second contributions together: 4,230.45 + 400 means that the first
        // is complete and 16 of the second's 416 is left.
        double ytdCpp;
        double ytdEarnings;
        int lumpSum;
        double cpp, first, second;
    };
    // 2023: maximum 3,754.45; 2026: first 4,230.45, second 416, ceilings 74,600 and 85,000.
    const Case cases[] = {
        {"2023 far from the maximum", 2023, 1000, 0, 0, 0, 55.50, 0, 0},
        {"2023 reaches the maximum: exactly the rest", 2023, 1000, 3740, 65000, 0, 14.45, 0, 0},
        {"2023 maximum already reached", 2023, 1000, 3754.45, 66600, 0, 0, 0, 0},
        {"2022 lump sum pays no CPP", 2022, 1000, 0, 0, 1, 0, 0, 0},
        {"2021 lump sum is not a rule yet (bonus: no exemption)", 2021, 1000, 0, 0, 1, 54.50, 0, 0},
        {"2026 below the first ceiling", 2026, 1000, 0, 0, 0, 55.50, 55.50, 0},
        {"2026 first reaches its maximum", 2026, 1000, 4200, 74000, 0, 30.45 + 16.00, 30.45, 16.00},
        {"2026 first paid, second still owed", 2026, 1000, 4230.45, 75000, 0, 40.00, 0, 40.00},
        {"2026 second reaches its maximum", 2026, 1000, 4230.45 + 400, 84000, 0, 16.00, 0, 16.00},
        {"2026 both maximums reached", 2026, 1000, 4230.45 + 416, 85000, 0, 0, 0, 0},
        {"2026 lump sum", 2026, 1000, 0, 0, 1, 0, 0, 0},
    };
    // Traced for "2026 first reaches its maximum": 4,230.45 - 4,200 leaves 30.45 of the first
    // contribution. Earnings go from 74,000 to 75,000, so 400 lies above the first ceiling of
    // 74,600, and 4 % of it is the second contribution of 16.00.
    for (const Case& c : cases) {
        PaymentInput s;
        s.year = c.year;
        s.gross = c.gross;
        auto w = makePayment(s);
        w->ytdAmount[YtdCpp] = c.ytdCpp;
        w->ytdAmount[YtdCppEarnings] = c.ytdEarnings;
        w->lumpSum = c.lumpSum;
        // A lump sum is marked as an extra payment too. That is why the 2021 case, where the
        // lump-sum flag has no effect yet, still loses the exemption as a bonus does: 1,000 * 5.45
        // % = 54.50.
        w->extraPayment = c.lumpSum;
        calc_cpp(w.get());
        EXPECT_NEAR(w->results.cppContribution, c.cpp, 0.001) << c.name;
        // The split into two contributions is checked from 2024 on; the zeros in the earlier rows
        // are fillers, not expectations.
        if (c.year >= 2024) {
            EXPECT_NEAR(w->results.cppFirst, c.first, 0.001) << c.name;
            EXPECT_NEAR(w->results.cppSecond, c.second, 0.001) << c.name;
        }
    }
}

TEST(StatutoryDeductions, CppExemptionAndZeroingRules) {
    struct Case {
        const char* name;
        unsigned year;
        double gross;
        int extra, kind, timeOff;
        char eiWeek, ageExempt;
        const char* cppExemptField;
        double cpp, earnings, exemptionUsed;
    };
    // Without the exemption 1,000 * 5.95 % gives 59.50, with it 55.50. The 2015 vacation payout
    // keeps the exemption: 932.70 * 4.95 % = 46.17. A gross of 50 lies under the weekly 67.30, so
    // there is no contribution, and the year decides whether the earnings still count.
    const Case cases[] = {
        {"weekly exemption 67.30", 2026, 1000, 0, 0, 0, 0, 0, "", 55.50, 1000, 1},
        {"bonus: no exemption", 2026, 1000, 1, 0, 0, 0, 0, "", 59.50, 1000, 0},
        {"second payment in the EI week", 2026, 1000, 0, 0, 0, 1, 0, "", 59.50, 1000, 0},
        {"vacation payout without time off", 2026, 1000, 0, 1, 0, 0, 0, "", 59.50, 1000, 0},
        {"vacation payout without time off, 2015", 2015, 1000, 0, 1, 0, 0, 0, "", 46.17, 1000, 0},
        {"age-exempt (18 or 70)", 2026, 1000, 0, 0, 0, 0, 1, "", 0, 0, 1},
        {"CPP Exempt field", 2026, 1000, 0, 0, 0, 0, 0, "Y", 0, 0, 1},
        {"below the exemption, 2019: earnings stay", 2019, 50, 0, 0, 0, 0, 0, "", 0, 50, 1},
        {"below the exemption, 2020: earnings cleared", 2020, 50, 0, 0, 0, 0, 0, "", 0, 0, 1},
    };
    for (const Case& c : cases) {
        PaymentInput s;
        s.year = c.year;
        s.gross = c.gross;
        auto w = makePayment(s);
        w->extraPayment = c.extra;
        w->paymentKind = c.kind;
        w->takesTimeOff = c.timeOff;
        // These two flags are set by hand because calc_cpp runs alone here. The first marks a week
        // in which the exemption has already been used, the second an employee outside the age
        // range.
        w->results.eiWeek = c.eiWeek;
        w->results.cppAgeExempt = c.ageExempt;
        std::snprintf(w->employeeFields[EmpCppExempt], kEmployeeFieldSize, "%s", c.cppExemptField);
        calc_cpp(w.get());
        EXPECT_NEAR(w->results.cppContribution, c.cpp, 0.001) << c.name;
        EXPECT_NEAR(w->results.cppEarnings, c.earnings, 0.001) << c.name;
        // The 2015 row carries a value for the exemption used that is not compared.
        if (c.year >= 2019) {
            EXPECT_DOUBLE_EQ(w->results.cppExemptionUsed, c.exemptionUsed) << c.name;
        }
    }
}

TEST(StatutoryDeductions, CppReversalKeepsItsContribution) {
    for (unsigned year : {2023u, 2026u}) {
        PaymentInput s;
        s.year = year;
        s.gross = 1000;
        auto w = makePayment(s);
        w->results.reversal = 1;
        w->results.cppContribution = 80;
        // The year to date leaves 3,754.45 - 3,700 = 54.45 in 2023 and 4,230.45 - 4,200 = 30.45 in
        // 2026. Both are below the 80 set on the record, so the result has to stop at the yearly
        // maximum even for a reversal.
        w->ytdAmount[YtdCpp] = year == 2023 ? 3700 : 4200;
        calc_cpp(w.get());
        EXPECT_NEAR(w->results.cppContribution, year == 2023 ? 54.45 : 30.45, 0.001) << year;
    }
}

TEST(StatutoryDeductions, EiPremiumAndHours) {
    struct Case {
        const char* name;
        unsigned year;
        int periods;
        const char* category;
        const char* periodHours;
        double ytdEi;
        char override;
        double overrideAmount;
        const char* eiExempt;
        int lumpSum;
        double premium, insurable, hours;
    };
    // The 2026 premium is 1,000 * 1.63 % = 16.30 up to a yearly maximum of 1,123.07, so 1,110 paid
    // so far leaves 13.07. The maximum also cuts an override of 20 to 3.07 after 1,120, while a
    // negative override passes unchanged. Salaried hours that are not given, or given as 0, come
    // out as 1,820 a year over the periods: 70 for 26 and 151.67 for 12. In 2019 they stay at 0.
    const Case cases[] = {
        {"hourly: hours of the insurable codes", 2026, 52, "H", "", 0, 0, 0, "", 0, 16.30, 1000, 40},
        {"salaried bi-weekly, no hours given", 2026, 26, "S", "", 0, 0, 0, "", 0, 16.30, 1000, 70},
        {"salaried bi-weekly, 2019", 2019, 26, "S", "", 0, 0, 0, "", 0, 16.20, 1000, 0},
        {"monthly with hours 0", 2026, 12, "S", "0", 0, 0, 0, "", 0, 16.30, 1000, 151.67},
        {"monthly with hours 160", 2026, 12, "S", "160", 0, 0, 0, "", 0, 16.30, 1000, 160},
        {"reaches the maximum: exactly the rest", 2026, 52, "H", "", 1110, 0, 0, "", 0, 13.07, 1000, 40},
        {"maximum already reached", 2026, 52, "H", "", 1123.07, 0, 0, "", 0, 0, 1000, 40},
        {"override stays negative", 2026, 52, "H", "", 0, 1, -5, "", 0, -5, 1000, 40},
        {"override limited by the maximum", 2026, 52, "H", "", 1120, 1, 20, "", 0, 3.07, 1000, 40},
        {"EI-exempt keeps the hours", 2026, 52, "H", "", 0, 0, 0, "Y", 0, 0, 0, 40},
        {"lump sum (2022 on)", 2022, 52, "H", "", 0, 0, 0, "", 1, 0, 0, 40},
        {"lump sum before 2022", 2021, 52, "H", "", 0, 0, 0, "", 1, 15.80, 1000, 40},
    };
    for (const Case& c : cases) {
        PaymentInput s;
        s.year = c.year;
        s.periods = c.periods;
        s.gross = 1000;
        auto w = makePayment(s);
        std::snprintf(w->employeeFields[EmpPayCategory], kEmployeeFieldSize, "%s", c.category);
        std::snprintf(w->employeeFields[EmpPayPeriodHours], kEmployeeFieldSize, "%s", c.periodHours);
        std::snprintf(w->employeeFields[EmpEiExempt], kEmployeeFieldSize, "%s", c.eiExempt);
        w->ytdAmount[YtdEi] = c.ytdEi;
        w->results.eiOverride = c.override;
        w->results.eiOverrideAmount = c.overrideAmount;
        w->lumpSum = c.lumpSum;
        w->extraPayment = c.lumpSum;
        // calc_ei runs without the steps before it, so the lump sum's taxable earnings are put on
        // the record by hand.
        if (c.lumpSum)
            w->results.taxableEarnings = 1000;
        calc_ei(w.get());
        EXPECT_NEAR(w->results.eiPremium, c.premium, 0.001) << c.name;
        EXPECT_NEAR(w->results.insurableEarnings, c.insurable, 0.001) << c.name;
        // Hours are checked apart from earnings because an exempt payment clears the insurable
        // earnings but keeps its 40 hours.
        EXPECT_NEAR(w->results.insurableHours, c.hours, 0.001) << c.name;
    }
}

namespace {

// A record with only what a province step reads, the tables of the year loaded.
std::unique_ptr<WorkRecord> provinceRecord(int province, unsigned year, int month = -1) {
    // The tables are loaded without reference to a record, so they are state outside it. Use the
    // returned record before loading another year or province. A month of -1 names no edition;
    // 2025 has cases for both January and July.
    loadTables(province, year, month);
    auto w = std::make_unique<WorkRecord>();
    work_clear(w.get());
    return w;
}

} // namespace

TEST(ProvincialAdjustments, OntarioHealthPremium) {
    struct Case {
        unsigned year;
        double A, premium;
    };
    // The premium climbs in steps with flat stretches between them. An income of 38,000 gives 300
    // + 6 % of the 2,000 above 36,000 = 420, and 40,000 is already at the next flat level of 450.
    // At exactly 200,000 it is still 750; a little above, it reaches the top of 900.
    const Case cases[] = {
        {2026, 20000, 0},    {2026, 25000, 300},  {2026, 38000, 420},  {2026, 40000, 450},
        {2026, 60000, 600},  {2026, 80000, 750},  {2026, 210000, 900}, {2026, 250000, 900},
        {2026, 203000, 900}, {2019, 203000, 900}, {2013, 201000, 900}, {2026, 200000, 750},
    };
    for (const Case& c : cases) {
        auto w = provinceRecord(ProvONT, c.year);
        prov_ontarioSurtaxPremium(w.get(), c.A);
        EXPECT_NEAR(w->results.provLevyV2, c.premium, 0.001) << c.year << " A " << c.A;
    }
}

TEST(ProvincialAdjustments, OntarioSurtaxAndReduction) {
    struct Case {
        unsigned year;
        int month;
        double T4, Y;
        double V1, S;
    };
    // In 2026 a T4 of 8,000 gives 20 % of the 2,182 above 5,818 plus 36 % of the 554 above 7,446:
    // 436.40 + 199.44 = 635.84. The reduction is twice 300 plus Y, less T4, and at most T4 itself:
    // 500 gives 100, 200 gives 200 rather than 400, and 600 with Y = 100 gives 800 - 600 = 200.
    const Case cases[] = {
        {2026, -1, 5818, 0, 0, 0},    {2026, -1, 8000, 0, 635.84, 0}, {2026, -1, 200, 0, 0, 200},
        {2026, -1, 500, 0, 0, 100},   {2026, -1, 600, 0, 0, 0},       {2026, -1, 700, 0, 0, 0},
        {2026, -1, 600, 100, 0, 200}, {2021, -1, 4974, 0, 20, 0},     {2021, -1, 400, 0, 0, 102},
        {2025, 1, 5810, 0, 20, 0},    {2024, -1, 5654, 0, 20, 0},     {2025, 7, 488, 0, 0, 100},
    };
    for (const Case& c : cases) {
        auto w = provinceRecord(ProvONT, c.year, c.month);
        w->results.basicProvincialT4 = c.T4;
        w->results.provincialReductionAddition = c.Y;
        // An income of 0 keeps the health premium out of the case. The surtax step goes first and
        // the reduction is worked out on the same record after it.
        prov_ontarioSurtaxPremium(w.get(), 0);
        prov_ontarioReduction(w.get());
        const std::string what = std::to_string(c.year) + " T4 " + std::to_string(c.T4);
        EXPECT_NEAR(w->results.provSurtaxV1, c.V1, 0.001) << what;
        EXPECT_NEAR(w->results.provReductionS, c.S, 0.001) << what;
        EXPECT_DOUBLE_EQ(w->results.reductionAdditionCopy, c.Y) << what;
    }
}

TEST(ProvincialAdjustments, BritishColumbiaReduction) {
    struct Case {
        unsigned year;
        double A1, T4, S;
    };
    // The 2026 reduction is 575 up to an income of 25,570 and then shrinks by 3.56 % of the
    // excess: at 30,570 it is 575 - 178 = 397, and at 41,722 nothing is left. With a T4 of 300 it
    // stops at 300, so that it cannot turn the tax negative.
    const Case cases[] = {
        {2026, 25570, 800, 575},
        {2026, 20000, 300, 300},
        {2026, 30570, 800, 575 - 5000 * 0.0356},
        {2026, 41722, 800, 0},
        {2026, 50000, 800, 0},
        {2021, 21418, 900, 481},
        {2021, 31418, 900, 481 - 10000 * 0.0356},
        {2021, 34930, 900, 0},
    };
    for (const Case& c : cases) {
        auto w = provinceRecord(ProvBC, c.year);
        w->results.annualTaxableA1 = c.A1;
        w->results.basicProvincialT4 = c.T4;
        prov_bcReduction(w.get());
        EXPECT_NEAR(w->results.provReductionS, c.S, 0.001) << c.year << " A1 " << c.A1;
    }
}

TEST(ProvincialAdjustments, NewfoundlandLevy) {
    struct Case {
        double A, levy;
    };
    // The levy rises by 10 % of the income above a step until the next flat level: 50,500 gives
    // 50, 55,000 is at 100, and 55,500 gives 100 + 50 = 150. It ends at 1,800.
    const Case cases[] = {{50000, 0},   {50500, 50},    {55000, 100},   {55500, 150},
                          {80500, 650}, {600000, 1700}, {601000, 1800}, {900000, 1800}};
    for (const Case& c : cases) {
        auto w = provinceRecord(ProvNFLD, 2017);
        // A leftover value that the step has to clear; starting from 0 would not show whether it
        // does.
        w->results.provSurtaxV1 = 9;
        prov_nlLevy(w.get(), c.A);
        EXPECT_NEAR(w->results.provLevyV2, c.levy, 0.001) << "A " << c.A;
        EXPECT_DOUBLE_EQ(w->results.provSurtaxV1, 0);
    }
}

TEST(ProvincialAdjustments, SurtaxesOfPeiAndYukon) {
    struct Case {
        int province;
        unsigned year;
        double T4, V1;
    };
    // Prince Edward Island takes 10 % of T4 above 12,500, so 13,000 gives 50; Yukon takes 5 %
    // above 6,000, so 6,100 gives 5. The rows for 2024 and 2015 expect no surtax at any T4, since
    // it has ended there.
    const Case cases[] = {
        {ProvPEI, 2023, 12500, 0}, {ProvPEI, 2023, 13000, 50}, {ProvPEI, 2013, 13000, 50},
        {ProvPEI, 2019, 6000, 0},  {ProvPEI, 2024, 20000, 0},  {ProvYK, 2013, 7000, 50},
        {ProvYK, 2014, 6000, 0},   {ProvYK, 2014, 6100, 5},    {ProvYK, 2015, 7000, 0},
    };
    for (const Case& c : cases) {
        auto w = provinceRecord(c.province, c.year);
        w->results.basicProvincialT4 = c.T4;
        if (c.province == ProvPEI)
            prov_peiSurtax(w.get());
        else
            prov_yukonSurtax(w.get());
        EXPECT_NEAR(w->results.provSurtaxV1, c.V1, 0.001) << kProvinceNames[c.province].code << " " << c.year;
    }
}

TEST(ProvincialAdjustments, NovaScotiaSupplement2018) {
    loadTables(ProvNS, 2018, -1);
    struct Case {
        double A, supplement;
    };
    // The full 3,000 holds up to 25,000 and then falls by 6 % of the excess: at 50,000 it is 3,000
    // - 1,500 = 1,500, and from 75,000 on it is 0 and does not go below.
    const Case cases[] = {{20000, 3000}, {25000, 3000}, {50000, 1500}, {75000, 0}, {90000, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(prov_nsBasicSupplement(c.A), c.supplement, 0.001) << "A " << c.A;
    // The supplement is credited at the lowest rate in the 2018 engine only.
    for (unsigned year : {2018u, 2019u}) {
        PaymentInput s;
        s.province = ProvNS;
        s.year = year;
        s.periods = 26;
        s.gross = 900;
        s.provincialClaim = 8481;
        auto w = makePayment(s);
        runStatutorySteps(w.get());
        const double withoutSupplement = w->results.basicProvincialT4;
        w = makePayment(s);
        // The second run adds 3,000 to the claim by hand. In 2018 that has to lower T4 by 3,000 *
        // 8.79 % = 263.70; for 2019 a drop of more than 200 is enough. The yearly income of 26 *
        // 900 = 23,400 is low enough for the full supplement.
        w->results.td1Provincial = 8481 + 3000;
        runStatutorySteps(w.get());
        if (year == 2018)
            EXPECT_NEAR(withoutSupplement, w->results.basicProvincialT4 + 3000 * 0.0879, 0.02) << year;
        else
            EXPECT_GT(withoutSupplement, w->results.basicProvincialT4 + 200) << year;
    }
}

TEST(IncomeTax, LumpSumRates) {
    struct Case {
        unsigned year;
        double gross, tax;
    };
    // The rate is chosen by the size of the payment and applies to the whole of it, not to the
    // slice above a limit. One cent more than 5,000 therefore moves the tax from 10 %, 500, to 20
    // %, 1,000.00. Zero and negative payments pay nothing.
    const Case cases[] = {
        {2026, 5000, 500}, {2026, 5000.01, 1000.00}, {2026, 15000, 3000},      {2026, 15000.01, 4500.00},
        {2026, 0, 0},      {2026, -100, 0},          {2022, 5000.01, 1000.00},
    };
    for (const Case& c : cases) {
        PaymentInput s;
        s.year = c.year;
        s.gross = c.gross;
        auto w = makePayment(s);
        w->extraPayment = 1;
        w->lumpSum = 1;
        runStatutorySteps(w.get());
        EXPECT_NEAR(w->results.incomeTax, c.tax, 0.001) << c.year << " lump sum " << c.gross;
        EXPECT_DOUBLE_EQ(w->results.provincialTax, 0) << "no provincial tax on a lump sum";
    }
    // Before 2022 the lump-sum flag is not read: the bonus method taxes it.
    PaymentInput s;
    s.year = 2021;
    s.gross = 5000;
    auto w = makePayment(s);
    w->extraPayment = 1;
    w->lumpSum = 1;
    // Earnings paid so far are what the bonus method averages over; without them the payment would
    // be taxed as an ordinary one.
    w->ytdAmount[YtdGross] = 20000;
    runStatutorySteps(w.get());
    // The lump-sum rate on 5,000 would be 10 %, or 500, so a tax above 1,000 shows that the other
    // method was used.
    EXPECT_GT(w->results.incomeTax, 1000);
    EXPECT_GT(w->results.provincialTax, 0);
}

TEST(IncomeTax, BonusWeeks) {
    struct Case {
        int day, month, weeks;
    };
    // The count is at least 1, even on 1 January, because the bonus method divides the
    // year-to-date gross by it. 14 January still counts as week 1, and 31 December gives 52.
    const Case cases[] = {{7, 1, 1}, {8, 1, 1}, {14, 1, 1}, {15, 3, 10}, {31, 12, 52}, {1, 1, 1}, {1, 7, 26}};
    for (const Case& c : cases)
        EXPECT_EQ(calc_bonusWeeks(c.day, c.month), c.weeks) << c.day << "/" << c.month;
}

TEST(IncomeTax, BonusMethod) {
    // A bonus of 5,000 paid on 15 March with 20,000 paid so far: the tax is 10 weeks of the
    // weekly tax difference that the bonus makes.
    PaymentInput s;
    s.day = 15;
    s.month = 3;
    s.gross = 5000;
    auto w = makePayment(s);
    w->extraPayment = 1;
    w->results.bonusAmount = 5000;
    w->ytdAmount[YtdGross] = 20000;
    runStatutorySteps(w.get());
    const double bonusTax = w->results.incomeTax;
    // The method works in weeks, whatever the employee's own pay frequency is.
    EXPECT_EQ(w->results.payFrequency, 52);
    // The passes run with averaged weekly amounts in place of the gross, so the payment's own
    // gross has to be back on the record afterwards.
    EXPECT_DOUBLE_EQ(w->results.gross, 5000) << "the gross is restored";

    // The tax of one ordinary week at a given gross, with CPP and EI set to 0 so that no
    // contribution credits enter. The two passes correspond to 20,000 / 10 = 2,000 and 25,000 / 10
    // = 2,500 a week.
    auto weekly = [](double gross) {
        PaymentInput t;
        t.gross = gross;
        auto x = makePayment(t);
        x->results.cppContribution = 0;
        x->results.eiPremium = 0;
        calc_federalTax(x.get());
        return x->results.incomeTax;
    };
    EXPECT_GT(bonusTax, 0);
    // The passes keep the payment's own CPP and EI; without them the difference is a little higher.
    EXPECT_LE(bonusTax, (weekly(2500) - weekly(2000)) * 10 + 0.05);
    // The lower bound keeps the contribution credits' effect under a tenth, so a wrong number of
    // weeks or a lost pass would show.
    EXPECT_GT(bonusTax, (weekly(2500) - weekly(2000)) * 10 * 0.9);

    // Nothing paid this year: an ordinary payment with the employee's own frequency.
    w = makePayment(s);
    w->extraPayment = 1;
    runStatutorySteps(w.get());
    EXPECT_EQ(w->results.payFrequency, 52);
    // The run before this one cannot tell the two methods apart, as both give 52; with 26 periods
    // the employee's own frequency becomes visible.
    s.periods = 26;
    w = makePayment(s);
    w->extraPayment = 1;
    runStatutorySteps(w.get());
    EXPECT_EQ(w->results.payFrequency, 26);
}

TEST(IncomeTax, BonusMethodWorkedByHand) {
    // A bonus of 5,000 on 15 March with 20,000 paid so far (w = 10), Ontario 2016, basic claims.
    // The passes take the payment's own CPP 247.50 and EI 94.00 (no exemption on a bonus).
    // Pass 1, A = 52 x 2,000 = 104,000: federal 17,148.84 / 52 = 329.79, provincial (surtax and
    // a premium of 750) 9,566.91 / 52 = 183.98; pass 2, A = 130,000: 459.79 + 271.03.
    // Tax = (730.82 - 513.77) x 10.
    PaymentInput s;
    s.year = 2016;
    s.day = 15;
    s.month = 3;
    s.gross = 5000;
    s.federalClaim = 11474;
    s.provincialClaim = 10011;
    auto w = makePayment(s);
    w->extraPayment = 1;
    w->results.bonusAmount = 5000;
    w->ytdAmount[YtdGross] = 20000;
    runStatutorySteps(w.get());
    // 5,000 * 4.95 %, with no weekly exemption taken off; the EI below is 5,000 * 1.88 %.
    EXPECT_NEAR(w->results.cppContribution, 247.50, 0.001);
    EXPECT_NEAR(w->results.eiPremium, 94.00, 0.001);
    // The weekly parts are rounded to cents before the difference of 217.05 is multiplied by 10,
    // so one cent more in a pass moves this result by ten cents.
    EXPECT_NEAR(w->results.incomeTax, 2170.50, 0.001);
}

TEST(IncomeTax, ClaimsOverridesAndFloors) {
    struct Case {
        const char* name;
        int province;
        double gross, TC, TCP;
        double voluntary;
        char taxOverride;
        double taxOverrideAmount;
        double tax; // income tax of the payment; -1 to check only the relations below
    };
    // A claim of 0 switches the computed tax off but leaves the voluntary 25. An override goes
    // further: it replaces the voluntary tax as well, is rounded to cents (12.345 becomes 12.35),
    // and still counts when the claim is 0.
    const Case cases[] = {
        {"federal claim 0: no tax, only the voluntary tax", ProvONT, 1000, 0, 12989, 25, 0, 0, 25},
        {"tax override replaces everything", ProvONT, 1000, 16452, 12989, 25, 1, 12.345, 12.35},
        {"tax override with claim 0", ProvONT, 1000, 0, 12989, 0, 1, 40, 40},
        {"no income: no tax", ProvONT, 0, 16452, 12989, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        PaymentInput s;
        s.province = c.province;
        s.gross = c.gross;
        s.federalClaim = c.TC;
        s.provincialClaim = c.TCP;
        auto w = makePayment(s);
        w->results.voluntaryTax = c.voluntary;
        w->results.incomeTaxOverride = c.taxOverride;
        w->results.incomeTaxOverrideAmount = c.taxOverrideAmount;
        runStatutorySteps(w.get());
        EXPECT_NEAR(w->results.incomeTax, c.tax, 0.001) << c.name;
    }

    // Federal credits far above the federal tax never lower the provincial tax.
    PaymentInput s;
    s.gross = 1000;
    // Far above the yearly income of 52,000, so the credits exceed the federal tax and T3 has to
    // stop at 0 instead of going negative.
    s.federalClaim = 200000;
    auto w = makePayment(s);
    w->analyzer = 1;
    // The recorder is not passed to the steps, so it has to exist before they run in order to
    // collect their grids.
    AnalyzerRecorder rec;
    runStatutorySteps(w.get());
    // An assertion, because the next line reads the second grid, the federal one; the provincial
    // grid comes first.
    ASSERT_EQ(rec.grids.size(), 2u);
    EXPECT_DOUBLE_EQ(rec.grids[1].value("t1"), 0);
    EXPECT_DOUBLE_EQ(w->results.basicFederalT3, 0);
    EXPECT_DOUBLE_EQ(w->results.incomeTax, 45.80) << "the provincial part stays whole";
}

TEST(IncomeTax, OutsideCanada) {
    PaymentInput s;
    s.province = ProvCAN;
    s.gross = 1000;
    s.provincialClaim = 0;
    auto w = makePayment(s);
    w->analyzer = 1;
    AnalyzerRecorder rec;
    runStatutorySteps(w.get());
    ASSERT_EQ(rec.grids.size(), 1u) << "no provincial step";
    const double T3 = w->results.basicFederalT3;
    // Outside the provinces T4 holds 48 % of the basic federal tax instead of a provincial tax,
    // while provincialTax itself stays 0.
    EXPECT_NEAR(w->results.basicProvincialT4, 0.48 * T3, 1e-9);
    EXPECT_DOUBLE_EQ(w->results.provincialTax, 0);
    // Both parts are rounded to cents for the period before they are added; rounding the sum once
    // could differ by a cent.
    EXPECT_NEAR(w->results.incomeTax,
                num_roundCents(T3 / 52) + num_roundCents(num_roundCents(0.48 * T3) / 52), 0.001);
}

TEST(IncomeTax, CppOverrideAndTheSecondContribution) {
    // From 2024 the second contribution is deducted from income and earns no credit.
    PaymentInput s;
    s.gross = 2000;
    auto w = makePayment(s);
    w->ytdAmount[YtdCppEarnings] = 80000;
    // The first contribution is complete and 200 of the second's 416 is paid. Earnings of 80,000 +
    // 2,000 stay under 85,000, so the whole payment bears the second contribution: 2,000 * 4 % =
    // 80.
    w->ytdAmount[YtdCpp] = 4230.45 + 200;
    w->analyzer = 1;
    AnalyzerRecorder rec;
    runStatutorySteps(w.get());
    EXPECT_NEAR(w->results.cppFirst, 0, 0.001);
    EXPECT_NEAR(w->results.cppSecond, 80, 0.001);
    const AnalyzerRecorder::Grid& fed = rec.grids.back();
    EXPECT_NEAR(fed.value("t_f5a"), 80, 0.001);
    // The 80 comes off the period's income before it is made yearly: 52 * 1,920 = 99,840.
    EXPECT_NEAR(fed.value("A1"), 52 * (2000 - 80), 0.001);
    // The first contribution's year to date, at its maximum, is what the credit is taken on.
    EXPECT_NEAR(fed.value("t_cpp"), num_roundCents(0.14 * 3519.45), 0.001);
    // 4,230.45 * 4.95 / 5.95 = 3,519.45: the credit rests on the base part of the contribution,
    // and the provincial grid has to show the same base as the federal one.
    EXPECT_NEAR(rec.grids[0].value("p-cpp     "), 3519.45, 0.001);

    // An override of C replaces the contribution before the credits are computed.
    s.gross = 1000;
    w = makePayment(s);
    w->results.cppOverride = 1;
    w->results.cppOverrideAmount = 10;
    w->analyzer = 1;
    // The recorder keeps adding grids, so the first run's are dropped before it is used again.
    rec.grids.clear();
    runStatutorySteps(w.get());
    EXPECT_DOUBLE_EQ(w->results.cppContribution, 10);
    // The credit follows the override: 52 * 10 = 520 a year, of which the base part is 432.61, and
    // 14 % of that is 60.56.
    EXPECT_NEAR(rec.grids.back().value("t_cpp"), num_roundCents(0.14 * 52 * 10 * 4.95 / 5.95), 0.001);
}

TEST(IncomeTax, AlbertaSupplementalCreditByEdition) {
    struct Case {
        unsigned year;
        int month;
        double TCP;
        double K5P; // -1: computed from K1P and K2P below
        double threshold, factor;
    };
    // The January 2025 edition has no such credit, so its row expects 0 even with a high claim. In
    // the other editions a small claim stays under the threshold, and 60,000 is chosen to pass it.
    const Case cases[] = {
        {2025, 1, 60000, 0, 0, 0},
        {2025, 7, 22323, 0, 3600, 2.0 / 3.0},
        {2025, 7, 60000, -1, 3600, 2.0 / 3.0},
        {2025, 7, 1000, 0, 3600, 2.0 / 3.0},
        {2026, -1, 22769, 0, 4896, 0.25},
        {2026, -1, 60000, -1, 4896, 0.25},
        {2026, -1, 1000, 0, 4896, 0.25},
    };
    for (const Case& c : cases) {
        PaymentInput s;
        s.province = ProvAB;
        s.year = c.year;
        s.month = c.month;
        s.gross = 1500;
        s.provincialClaim = c.TCP;
        auto w = makePayment(s);
        w->analyzer = 1;
        AnalyzerRecorder rec;
        runStatutorySteps(w.get());
        const AnalyzerRecorder::Grid& prov = rec.grids[0];
        // Labels of the provincial grid are padded with blanks to ten characters, and the lookups
        // have to use them in that form.
        const double K1P = prov.value("K1P       "), K2P = prov.value("K2P       ");
        // The credit is a share of K1P + K2P above the threshold, and 0 below it. A sum of 3,900
        // in July 2025 would give 300 * 2/3 = 200; a sum of 5,096 in 2026 would give 200 * 0.25 =
        // 50.
        const double expected =
            c.K5P >= 0 ? c.K5P : num_roundCents(std::max(0.0, (K1P + K2P - c.threshold) * c.factor));
        EXPECT_NEAR(prov.value("K5P       "), expected, 0.0011)
            << c.year << "/" << c.month << " TCP " << c.TCP;
        // Makes sure that the claim really passes the threshold; otherwise the row would merely
        // compare 0 with 0.
        if (c.K5P < 0) {
            EXPECT_GT(expected, 0);
        }
    }
}

TEST(IncomeTax, NewfoundlandLevyOnlyInTheTaxOf2016To2019) {
    for (unsigned year : {2015u, 2016u, 2019u, 2020u, 2026u}) {
        PaymentInput s;
        s.province = ProvNFLD;
        s.year = year;
        s.gross = 2000; // A about 100,000: a levy of 700 where it applies
        s.federalClaim = 11000;
        s.provincialClaim = 8000;
        auto w = makePayment(s);
        w->analyzer = 1;
        AnalyzerRecorder rec;
        runStatutorySteps(w.get());
        const AnalyzerRecorder::Grid& fed = rec.grids.back();
        // The levy is still computed on the record after 2019, as the check on provLevyV2 below
        // shows, but it enters t2 just from 2016 to 2019. A value in provLevyV2 therefore does not
        // mean that it was charged.
        const double expected =
            w->results.provincialTax + ((year >= 2016 && year <= 2019) ? w->results.provLevyV2 : 0);
        EXPECT_NEAR(fed.value("t2"), num_roundCents(expected), 0.001) << year;
        EXPECT_DOUBLE_EQ(w->results.provSurtaxV1, 0) << year << ": no surtax";
        if (year >= 2016) {
            EXPECT_GT(w->results.provLevyV2, 0) << year;
        }
    }
}

namespace {

// Reduces a grid to its labels so that one comparison covers their names, order and number.
std::vector<std::string> labels(const AnalyzerRecorder::Grid& g) {
    std::vector<std::string> out;
    for (const AnalyzerRow& r : g.rows)
        out.push_back(r.label);
    return out;
}

} // namespace

TEST(Analyzer, GridsInOrder) {
    const std::vector<std::string> fed2026 = {
        "Tax Gross", "T (tax)", "t1", "Prov Tax", "t2",   "Prov T4", "Fed LCF", "PR  LCP", "v1",
        "k1",        "k2",      "k4", "t_cpp",    "cpp1", "cpp2",    "t_uic",   "A",       "A1",
        "S",         "t3",      "Y",  "Tax Ben",  "RRSP", "union",   "t_f5a"};
    const std::vector<std::string> fed2013 = {"Tax Gross", "T (tax)", "t1",   "Prov Tax", "t2", "Prov T4",
                                              "Fed LCF",   "PR  LCP", "v1",   "k1",       "k2", "k4",
                                              "t_cpp",     "t_uic",   "A",    "A1",       "S",  "t3",
                                              "Y",         "Tax Ben", "RRSP", "union"};
    std::vector<std::string> fed2023 = fed2013;
    // The 2023 federal grid is the older list with one row added at the end; 2026 also splits the
    // CPP into cpp1 and cpp2.
    fed2023.push_back("t_f5a");
    const std::vector<std::string> prov2026 = {
        "TCP       ", "t_v1      ", "t_v2      ", "t_s       ", "V         ", "A         ",
        "V * A     ", "p-cpp     ", "p-uic     ", "PV        ", "K1Pfac    ", "KP        ",
        "K1P       ", "K2P       ", "K4P       ", "K5P       ", "t4        ", "prov_lcp  "};
    const std::vector<std::string> prov2013 = {
        "TCP       ", "t_v1      ", "t_s       ", "V         ", "A         ", "V * A     ",
        "p-cpp     ", "p-uic     ", "PV        ", "K1Pfac    ", "KP        ", "K1P       ",
        "K2P       ", "K4P       ", "t4        ", "prov_lcp  ", "t2 (tax)  "};
    std::vector<std::string> prov2016 = prov2013;
    // The 2016 provincial list drops the closing t2 row and gains t_v2 right after t_v1, hence the
    // insertion at index 2.
    prov2016.pop_back();
    prov2016.insert(prov2016.begin() + 2, "t_v2      ");

    struct Case {
        unsigned year;
        const std::vector<std::string>* fed;
        const std::vector<std::string>* prov;
    };
    // The two grids change in different years, so 2016 pairs the older federal list with the newer
    // provincial one.
    const Case cases[] = {{2026, &fed2026, &prov2026},
                          {2025, &fed2026, &prov2026},
                          {2023, &fed2023, &prov2016},
                          {2016, &fed2013, &prov2016},
                          {2013, &fed2013, &prov2013}};
    for (const Case& c : cases) {
        PaymentInput s;
        s.year = c.year;
        s.gross = 1000;
        auto w = makePayment(s);
        w->analyzer = 1;
        AnalyzerRecorder rec;
        runStatutorySteps(w.get());
        ASSERT_EQ(rec.grids.size(), 2u) << c.year;
        // The provincial step reports before the federal totals, which need its result; the other
        // tests rely on this order when they pick a grid by index.
        EXPECT_EQ(rec.grids[0].title, "Provincial Tax - Analyzer") << c.year;
        EXPECT_EQ(labels(rec.grids[0]), *c.prov) << c.year;
        EXPECT_EQ(rec.grids[1].title, "Tax Totals - Analyzer") << c.year;
        EXPECT_EQ(labels(rec.grids[1]), *c.fed) << c.year;
        EXPECT_DOUBLE_EQ(rec.grids[1].value("Tax Gross"), 1000) << c.year;
        EXPECT_DOUBLE_EQ(rec.grids[0].value("t4        "), w->results.basicProvincialT4) << c.year;
    }

    // The grid values of 2026: the total of the period and its parts.
    {
        PaymentInput s;
        s.gross = 1000;
        auto w = makePayment(s);
        w->analyzer = 1;
        AnalyzerRecorder rec;
        runStatutorySteps(w.get());
        const AnalyzerRecorder::Grid& fed = rec.grids[1];
        // The same payment as in the first test: 81.61 + 45.80.
        EXPECT_DOUBLE_EQ(fed.value("T (tax)"), 127.41);
        EXPECT_DOUBLE_EQ(fed.value("cpp1"), 55.50);
        EXPECT_DOUBLE_EQ(fed.value("A"), fed.value("A1"));
        // The part of the contribution that is deducted from income instead of credited: 55.50 *
        // 1.00 / 5.95 = 9.33.
        EXPECT_NEAR(fed.value("t_f5a"), 9.33, 0.001);
    }

    // No analyzer flag: no grid. Before 2022 a bonus shows the grids of both passes.
    for (int analyzer : {0, 1}) {
        PaymentInput s;
        s.year = 2019;
        s.gross = 3000;
        auto w = makePayment(s);
        w->analyzer = analyzer;
        w->extraPayment = 1;
        w->ytdAmount[YtdGross] = 10000;
        AnalyzerRecorder rec;
        runStatutorySteps(w.get());
        // Two passes with a provincial and a federal grid each make four.
        EXPECT_EQ(rec.grids.size(), analyzer ? 4u : 0u);
    }
    // From 2022 a bonus shows the federal grid once, after the passes.
    PaymentInput s;
    s.year = 2022;
    s.gross = 3000;
    auto w = makePayment(s);
    w->analyzer = 1;
    w->extraPayment = 1;
    w->ytdAmount[YtdGross] = 10000;
    AnalyzerRecorder rec;
    runStatutorySteps(w.get());
    ASSERT_EQ(rec.grids.size(), 3u);
    EXPECT_EQ(rec.grids[2].title, "Tax Totals - Analyzer");
    // The single federal grid has to carry the final tax on the bonus, not the weekly tax of one
    // pass.
    EXPECT_DOUBLE_EQ(rec.grids[2].value("T (tax)"), w->results.incomeTax);
}

TEST(IncomeTax, ProvincialBracketsAndCredits) {
    struct Case {
        const char* name;
        int province;
        double A, TCP;
        double T4;
    };
    // Ontario 2026 rows: 0 at 5.05 %; 53,891 at 9.15 % (K 2,210). Yukon 2026: 6.4 % up to 58,523,
    // employment amount 1,501. No CPP or EI on these records.
    const Case cases[] = {
        {"A equal to a row's Income stays in the row before", ProvONT, 53891, 0, 53891 * 0.0505},
        {"one dollar above it is in the next row", ProvONT, 53892, 0, 53892 * 0.0915 - 2210},
        {"A of 0: nothing", ProvONT, 0, 0, 0},
        {"negative A: nothing", ProvONT, -5000, 0, 0},
        {"credits above the tax: 0", ProvONT, 10000, 12989, 0},
        {"a T4 below a cent is 0", ProvONT, 100.19, 100, 0},
        {"Yukon employment credit below the amount", ProvYK, 1000, 0,
         1000 * 0.064 - num_roundCents(1000 * 0.064)},
        {"Yukon employment credit stops at the amount", ProvYK, 20000, 0,
         20000 * 0.064 - num_roundCents(1501 * 0.064)},
    };
    // Traced at the Ontario bracket: 53,891 * 5.05 % = 2,721.50, while 53,892 * 9.15 % - 2,210 =
    // 2,721.12. The rounded constant K makes the tax dip slightly there, so the two rows tell the
    // brackets apart. In Yukon, 1,000 gives 64 of tax less a credit of 64, and 20,000 gives 1,280
    // - 96.06 = 1,183.94.
    for (const Case& c : cases) {
        auto w = provinceRecord(c.province, 2026);
        // calc_provincialTax is called directly with the yearly income A, so the frequency and the
        // claim that it reads are put on the record by hand.
        w->results.payFrequency = 52;
        w->results.td1Provincial = c.TCP;
        calc_provincialTax(w.get(), c.A);
        // An expected value under a cent counts as 0, as the step itself treats it: 100.19 * 5.05
        // % less 5.05 leaves 0.0096, which becomes 0.
        EXPECT_NEAR(w->results.basicProvincialT4, c.T4 < 0.01 ? 0 : c.T4, 0.006) << c.name;
        EXPECT_GE(w->results.provincialTax, 0) << c.name;
    }
}
