/*
 * Runs the vacation pay routines of several years over a table of payments and compares the
 * vacation paid, the vacation withheld and the gross. Each row picks the routine it calls, so rows
 * with like inputs and different routines show where two years' rules part. Every row gets a new
 * record, but the province is global state and is set again before each call. The second test
 * keeps one record through two calls and relies on the first leaving the gross alone.
 */
#include "vacationpay.h"

#include "calcfixture.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    void (*step)(WorkRecord*);
    const char* percent;
    const char* accrue;
    const char* exemptions;
    int kind, extraPayment, vacationOnBonus, finalPayment;
    int province;
    double override; // vacation amount given, 0 for none
    double paid, withheld, gross;
};

// Wages 800.00 on pay code 1 and 200.00 on pay code 2; a single vacation payment has no time
// sheet and so no wages.
const Case cases[] = {
    {"paid on each cheque", calc_hol2025, "4", "N", "", 0, 0, 0, 0, ProvONT, 0, 40.00, 0, 1040.00},
    {"accrued", calc_hol2025, "4", "Y", "", 0, 0, 0, 0, ProvONT, 0, 0, 40.00, 1000.00},
    {"pay code 2 exempt", calc_hol2025, "4", "N", "2", 0, 0, 0, 0, ProvONT, 0, 32.00, 0, 1032.00},
    {"only pay code 1", calc_hol2025, "4", "N", "!1", 0, 0, 0, 0, ProvONT, 0, 32.00, 0, 1032.00},
    {"only pay code b", calc_hol2025, "4", "N", "!b", 0, 0, 0, 0, ProvONT, 0, 8.00, 0, 1008.00},
    {"no include list in 2024", calc_hol2024, "4", "N", "!1", 0, 0, 0, 0, ProvONT, 0, 8.00, 0, 1008.00},
    {"no letters in 2024", calc_hol2024, "4", "N", "b", 0, 0, 0, 0, ProvONT, 0, 40.00, 0, 1040.00},
    {"blank exemptions", calc_hol2025, "4", "N", "   ", 0, 0, 0, 0, ProvONT, 0, 40.00, 0, 1040.00},
    {"bonus without vacation", calc_hol2025, "4", "N", "", 0, 1, 0, 0, ProvONT, 0, 0, 0, 1000.00},
    {"bonus accrues on its gross", calc_hol2025, "4", "Y", "2", 0, 1, 1, 0, ProvONT, 0, 0, 40.00, 1000.00},
    {"bonus exemptions apply in 2024", calc_hol2024, "4", "Y", "2", 0, 1, 1, 0, ProvONT, 0, 0, 32.00,
     1000.00},
    {"no percentage", calc_hol2025, "", "N", "", 0, 0, 0, 0, ProvONT, 0, 0, 0, 1000.00},
    {"payout in Alberta", calc_hol2025, "4", "Y", "", 3, 0, 0, 0, ProvAB, 500.00, 0, 20.00, 0},
    {"payout in Ontario", calc_hol2025, "4", "Y", "", 3, 0, 0, 0, ProvONT, 500.00, 0, 0, 0},
    {"final payout in Alberta", calc_hol2024, "4", "Y", "", 3, 0, 0, 1, ProvAB, 500.00, 0, 0, 0},
    {"final payout in Alberta, 2023", calc_hol2023, "4", "Y", "", 3, 0, 0, 1, ProvAB, 500.00, 0, 20.00, 0},
    {"payout in Alberta, 2022", calc_hol, "4", "Y", "", 3, 0, 0, 0, ProvAB, 500.00, 0, 0, 0},
    {"payout of a non-accruer", calc_hol2025, "4", "N", "", 3, 0, 0, 0, ProvAB, 500.00, 0, 0, 0},
};

} // namespace

TEST(VacationPay, PaidAccruedAndExempt) {
    // The sum over pay codes stops at the pay-code count, so both codes must be set up for the
    // 200.00 on code 2 to enter a row with exemptions.
    fixture_setPayCodes(2);
    fixture_setDeductions(0);
    for (const Case& c : cases) {
        auto w = fixture_newRecord();
        work_setEmployeeField(w.get(), EmpHolidayPay, c.percent);
        work_setEmployeeField(w.get(), EmpHolidayAccrue, c.accrue);
        // Written straight into the slot because work_setEmployeeField would trim it; the row of
        // blanks must reach the routine untrimmed to show that it counts as no exemptions.
        std::snprintf(w->employeeFields[EmpHolidayExemptions], kEmployeeFieldSize, "%s", c.exemptions);
        w->paymentKind = c.kind;
        w->extraPayment = c.extraPayment;
        w->vacationOnBonus = c.vacationOnBonus;
        w->finalPayment = c.finalPayment;
        g_provincialTaxTable.provinceIndex = c.province;
        // A payout row has no wages, so its 20.00 withheld can come only from the amount given
        // here: 500.00 at 4%.
        if (c.override != 0) {
            w->overrideFlag[CheqOvVacationAmount] = 1;
            w->overrideValue[CheqOvVacationAmount] = c.override;
        }
        if (c.kind == 0) {
            w->results.wagesByPayCode[1] = 800.00;
            w->results.wagesByPayCode[2] = 200.00;
            w->results.gross = 1000.00;
        }
        c.step(w.get());
        EXPECT_DOUBLE_EQ(w->results.vacationPaid, c.paid) << c.name;
        EXPECT_DOUBLE_EQ(w->results.vacationWithheld, c.withheld) << c.name;
        EXPECT_DOUBLE_EQ(w->results.gross, c.gross) << c.name;
    }
}

// Up to 2022 a payment of kind 2 earns no vacation, although 4% of its 1000.00 gross would be
// 40.00.
TEST(VacationPay, OlderYearsWithholdNothingOnAPayoutBesideATimeSheet) {
    fixture_setPayCodes(1);
    auto w = fixture_newRecord();
    work_setEmployeeField(w.get(), EmpHolidayPay, "4");
    work_setEmployeeField(w.get(), EmpHolidayAccrue, "Y");
    w->paymentKind = 2;
    w->results.wagesByPayCode[1] = 1000.00;
    w->results.gross = 1000.00;
    calc_hol(w.get());
    EXPECT_DOUBLE_EQ(w->results.vacationWithheld, 0);
    // The employee no longer accrues, yet kind 3 forces accrual under these rules, so the 40.00 is
    // withheld and not added to gross.
    work_setEmployeeField(w.get(), EmpHolidayAccrue, "N");
    w->paymentKind = 3;
    calc_hol2013(w.get());
    EXPECT_DOUBLE_EQ(w->results.vacationWithheld, 40.00) << "kind 3 always accrues up to 2022";
    EXPECT_DOUBLE_EQ(w->results.gross, 1000.00);
}
