/*
 * Computes one payment from a WorkRecord: gross pay, vacation pay, deductions, EI, CPP, income tax
 * and finally the net. One sequence, runMain, serves every tax year; a row of kMainRules supplies
 * what differs between years, namely the gross, vacation and deduction rules, the reading of dates
 * and the source of the EI week flag. The steps pass their figures on through w->results, which is
 * cleared at the start, so their order matters. Callers either name the year through a calc_main
 * function or let calc_computePayment take it from g_taxYear.
 */
#include "calcframe.h"

#include "cppei.h"
#include "deductions.h"
#include "grosspay.h"
#include "incometax.h"
#include "msgseam.h"
#include "numtext.h"
#include "taxtable.h"
#include "timesheetlines.h"
#include "vacationpay.h"
#include "workfields.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Where the EI week flag comes from before gross pay.
enum class EiWeekSource { None, ChequeIssued, AlreadyPaid };

// The rows of kMainRules fill these members by position, so a new member or a changed order has to
// be carried into every row.
struct MainRules {
    int year;
    void (*grossPay)(WorkRecord*);
    void (*vacationPay)(WorkRecord*);
    DeductionRules deductions;
    bool netBasedPass;
    // A two-digit year written with digits is of the 2000s below this, else of the 1900s; a
    // decade letter is always the 2000s.
    int digitYearPivot;
    bool paymentYearIn2000s; // the payment year is 2000 + YY whatever its digits
    EiWeekSource eiWeek;
};

// A year can be computed only if it has a row here. The pivot moves from 25 to 26 with 2025, so a
// birth year written "25" is 1925 under the 2024 row and 2025 under the 2025 row.
constexpr MainRules kMainRules[] = {
    {2013, calc_grossPay2013, calc_hol2013, Deductions2013, false, 25, false, EiWeekSource::None},
    {2014, calc_grossPay2014, calc_hol, Deductions2013, false, 25, false, EiWeekSource::None},
    {2015, calc_grossPay2014, calc_hol, Deductions2013, false, 25, false, EiWeekSource::None},
    {2016, calc_grossPay2014, calc_hol, Deductions2013, false, 25, false, EiWeekSource::None},
    {2017, calc_grossPay2017, calc_hol, Deductions2013, false, 25, false, EiWeekSource::ChequeIssued},
    {2018, calc_grossPay2018, calc_hol, Deductions2013, false, 25, false, EiWeekSource::ChequeIssued},
    {2019, calc_grossPay2018, calc_hol, Deductions2013, false, 25, false, EiWeekSource::AlreadyPaid},
    {2020, calc_grossPay2020, calc_hol, Deductions2020, true, 25, false, EiWeekSource::AlreadyPaid},
    {2021, calc_grossPay2020, calc_hol, Deductions2020, true, 25, false, EiWeekSource::AlreadyPaid},
    {2022, calc_grossPay2020, calc_hol, Deductions2020, true, 25, false, EiWeekSource::AlreadyPaid},
    {2023, calc_grossPay2020, calc_hol2023, Deductions2023, true, 25, false, EiWeekSource::AlreadyPaid},
    {2024, calc_grossPay2020, calc_hol2024, Deductions2023, true, 25, false, EiWeekSource::AlreadyPaid},
    {2025, calc_grossPay2020, calc_hol2025, Deductions2023, true, 26, true, EiWeekSource::AlreadyPaid},
    {2026, calc_grossPay2020, calc_hol2025, Deductions2023, true, 26, true, EiWeekSource::AlreadyPaid},
};

// Returns null for a year without a row; a caller whose year is not a constant from the table has
// to test for it.
const MainRules* rulesOf(int year) {
    for (const MainRules& rules : kMainRules)
        if (rules.year == year)
            return &rules;
    return nullptr;
}

// A double entered as an override, as the integer flag it stands for.
int32_t overrideInteger(double value) {
    // Converting a double that is not finite or does not fit into an int32_t is undefined in C++,
    // so such values become 0. Others lose their fraction: 1.9 becomes 1.
    if (!std::isfinite(value) || value > 2147483647.0 || value < -2147483648.0)
        return 0;
    return static_cast<int32_t>(value);
}

struct DateText {
    int month = 0;
    int day = 0;
    int year = 0; // four digits
};

// A position past the end of the text or a character that is no digit counts as 0, so short or
// blank dates can be read without leaving the string.
int digitAt(const char* text, std::size_t at) {
    return std::strlen(text) > at && text[at] >= '0' && text[at] <= '9' ? text[at] - '0' : 0;
}

// A Date text MMDDYY read the way every engine reads it: a letter in the tens place of the year
// is the 2000s ('A' for 2000 to 2009), digits follow the engine's pivot.
DateText readDate(const char* text, const MainRules& rules, bool paymentDate) {
    DateText d;
    d.month = digitAt(text, 0) * 10 + digitAt(text, 1);
    d.day = digitAt(text, 2) * 10 + digitAt(text, 3);
    char tens = std::strlen(text) > 4 ? text[4] : '0';
    int units = digitAt(text, 5);
    // "0315B6" has B in the tens place, which gives 2000 + 10 + 6 = 2016.
    if (tens >= 'A' && tens <= 'Z') {
        d.year = 2000 + (tens - 'A') * 10 + units;
    } else {
        int yy = digitAt(text, 4) * 10 + units;
        // Under the 2026 row a payment year "26" is not below the pivot 26, and only
        // paymentYearIn2000s makes it 2026 instead of 1926.
        bool in2000s = (paymentDate && rules.paymentYearIn2000s) || yy < rules.digitYearPivot;
        d.year = (in2000s ? 2000 : 1900) + yy;
    }
    return d;
}

// Age test for CPP, and the payment's day, month and year written into the record.
void ageTest(WorkRecord* w, const MainRules& rules) {
    const char* birthText = work_employeeField(*w, EmpDateOfBirth);
    // Without a birth date the employee counts as born on 1 January 1980, an age at which CPP
    // applies in all the years of the table.
    if (birthText[0] == '\0')
        birthText = "010180";
    DateText birth = readDate(birthText, rules, false);
    DateText payment = readDate(w->chequeDate, rules, true);

    int age = payment.year - birth.year;
    char exempt = 1;
    // The age is a difference of calendar years, so at 18 and 70 the month decides; the day plays
    // no part. Born in May 2008, an employee is exempt in May 2026 and not from June. Born in
    // March 1956, one still contributes in March 2026 and is exempt from April.
    if (age > 18 && age < 70)
        exempt = 0;
    else if (age == 18 && birth.month < payment.month)
        exempt = 0;
    else if (age == 70 && payment.month <= birth.month)
        exempt = 0;
    w->results.cppAgeExempt = exempt;

    w->paymentDay = payment.day;
    w->paymentMonth = payment.month;
    w->paymentYear = payment.year;
}

// The flag tells an override of 0 from no override at all. This runs after the EI week flag has
// been set from the year's source, so an entered value, 0 included, wins.
void copyOverrides(WorkRecord* w) {
    WorkResults& r = w->results;
    if (w->overrideFlag[CheqOvEiPremium]) {
        r.eiOverride = 1;
        r.eiOverrideAmount = w->overrideValue[CheqOvEiPremium];
    }
    if (w->overrideFlag[CheqOvEiWeek])
        r.eiWeek = static_cast<char>(overrideInteger(w->overrideValue[CheqOvEiWeek]));
    if (w->overrideFlag[CheqOvCpp]) {
        r.cppOverride = 1;
        r.cppOverrideAmount = w->overrideValue[CheqOvCpp];
    }
    if (w->overrideFlag[CheqOvIncomeTax]) {
        r.incomeTaxOverride = 1;
        r.incomeTaxOverrideAmount = w->overrideValue[CheqOvIncomeTax];
    }
    if (w->overrideFlag[CheqOvInsurableHours]) {
        r.insurableHours = w->overrideValue[CheqOvInsurableHours];
        r.hoursOverridePresent = 1;
    }
    if (w->overrideFlag[CheqOvWagesInsurable])
        r.noInsurableEarnings = overrideInteger(w->overrideValue[CheqOvWagesInsurable]);
    if (w->overrideFlag[CheqOvPaymentType])
        w->paidByDeposit = overrideInteger(w->overrideValue[CheqOvPaymentType]);
}

// Deduction amounts given by the time sheet replace the employee's own; the lines are checked
// here as in gross pay, which reports them.
void deductionLines(WorkRecord* w) {
    WorkResults& r = w->results;
    const PayTransaction& t = w->payTransaction;
    int lines = calc_usableLineCount(t);
    for (int i = 0; i < lines; ++i) {
        if (t.payCode[i] < kDeductionLineCode || calc_checkTimeSheetLine(t, i) != LineUsable)
            continue;
        int d = t.payCode[i] - kDeductionLineCode;
        // The first line for a deduction discards the employee's amount and later lines add up: 50
        // on file with lines of 20 and 15 gives 35, not 85. In these lines the hours column holds
        // the amount.
        if (!r.deductionSetByTimeSheet[d]) {
            r.deductionAmount[d] = 0;
            r.deductionSetByTimeSheet[d] = 1;
        }
        r.deductionAmount[d] += t.hours[i];
    }
}

void runMain(WorkRecord* w, const MainRules& rules) {
    WorkResults& r = w->results;
    work_clearResults(w);

    r.payFrequency = work_employeeInteger(*w, EmpPayPeriod);
    r.td1Federal = work_employeeNumber(*w, EmpTd1Federal);
    r.advanceRepayment = work_employeeNumber(*w, EmpAdvance);
    r.prescribedArea = work_employeeNumber(*w, EmpPrescribedArea);
    r.td1Provincial = work_employeeNumber(*w, EmpTd1Provincial);
    // The second clearing removes the figures just copied, so a refused payment leaves cleared
    // results and not half a calculation.
    if (r.payFrequency <= 0) {
        // Every step divides by the periods of the year.
        work_clearResults(w);
        char text[120];
        std::snprintf(text, sizeof text, "Invalid pay frequency for employee %s", w->employee);
        msg_box(text, "", MsgOk);
        return;
    }

    // Extra payments and payments of kind 2 or higher do not repay the advance.
    if (w->extraPayment == 1 || w->paymentKind >= 2)
        r.advanceRepayment = 0;

    const int deductions = calc_deductionCount();
    for (int d = 1; d <= deductions; ++d) {
        r.deductionAmount[d] = work_employeeNumber(*w, empDeductionAmountField(d));
        r.deductionMax[d] = work_employeeNumber(*w, empDeductionMaxField(d));
    }

    ageTest(w, rules);

    // Rows up to 2016 set nothing here, 2017 and 2018 go by the employee's 'Y', and later ones by
    // an earlier payment in the period.
    switch (rules.eiWeek) {
    case EiWeekSource::None:
        break;
    case EiWeekSource::ChequeIssued:
        if (work_employeeFlag(*w, EmpChequeIssued) == 'Y')
            r.eiWeek = 1;
        break;
    case EiWeekSource::AlreadyPaid:
        if (w->alreadyPaidInPeriod != 0)
            r.eiWeek = 1;
        break;
    }

    copyOverrides(w);
    deductionLines(w);
    // Comes last, so an entered amount beats the time sheet, which beats the employee's own. The
    // override indexes of the deductions must stay consecutive for this sum to find them.
    for (int d = 1; d <= kMaxDeductions; ++d)
        if (w->overrideFlag[CheqOvDeduction1 + d - 1])
            r.deductionAmount[d] = w->overrideValue[CheqOvDeduction1 + d - 1];

    rules.grossPay(w);
    // Replaces the gross before vacation pay is worked out, and makes all of it the bonus amount.
    if (w->overrideFlag[CheqOvGrossAmount]) {
        r.gross = w->overrideValue[CheqOvGrossAmount];
        r.bonusAmount = r.gross;
    }

    rules.vacationPay(w);
    if (w->overrideFlag[CheqOvVacationAmount]) {
        double amount = w->overrideValue[CheqOvVacationAmount];
        r.vacationPaid += amount;
        // For kind 2 the amount is the whole gross: 200 gives 200, while another payment with 1000
        // gross becomes 1200.
        if (w->paymentKind == 2)
            r.gross = amount;
        else
            r.gross += amount;
    }

    calc_deductions(w, 0, rules.deductions);
    calc_ei(w);
    calc_cpp(w);
    calc_federalTax(w);

    double sum = 0;
    for (int d = 1; d <= deductions; ++d)
        sum += r.deductionResult[d];
    // The subtracted amounts lower the total and so raise the net. Deductions 50, tax 200, CPP 60
    // and EI 20 less benefits of 30 make 300, and a gross of 1500 leaves 1200.
    r.totalDeductions =
        num_roundCents(sum + r.incomeTax + r.cppContribution + r.eiPremium + r.advanceRepayment -
                       r.taxableBenefits - r.voluntaryTax - r.taxableAllowances - r.costingAmounts);
    num_roundCents(&r.gross);
    r.netPay = num_roundCents(r.gross - r.totalDeductions);

    // Needs the net of the first pass, so it can only run here; its deductions are added to the
    // total and the net is taken again.
    if (rules.netBasedPass && w->netBasedPassNeeded) {
        calc_deductions(w, 1, rules.deductions);
        r.totalDeductions = num_roundCents(r.totalDeductions + r.netBasedDeductions);
        r.netPay = num_roundCents(r.gross - r.totalDeductions);
    }

    // Only the advance repayment gives way to a negative net; the shortfall is carried forward.
    if (r.netPay < 0 && r.advanceRepayment > 0) {
        // Gross 500 and deductions of 560 with a repayment of 100 give a net of -60: the repayment
        // falls to 40, 60 is carried forward, the total becomes 500 and the net 0.
        double oldRepayment = r.advanceRepayment;
        r.totalDeductions -= oldRepayment;
        r.advanceRepayment = num_roundCents(oldRepayment + r.netPay);
        r.advanceCarriedForward = oldRepayment - r.advanceRepayment;
        r.totalDeductions = num_roundCents(r.totalDeductions + r.advanceRepayment);
        r.netPay = 0;
    }
}

// Uses the row without testing for null, so each year passed here needs its row in kMainRules.
void runYear(WorkRecord* w, int year) {
    runMain(w, *rulesOf(year));
}

} // namespace

// This and the following functions fix the row by their own year and do not look at g_taxYear.
void calc_main2013(WorkRecord* w) {
    runYear(w, 2013);
}
void calc_main2014(WorkRecord* w) {
    runYear(w, 2014);
}
void calc_main2015(WorkRecord* w) {
    runYear(w, 2015);
}
void calc_main2016(WorkRecord* w) {
    runYear(w, 2016);
}
void calc_main2017(WorkRecord* w) {
    runYear(w, 2017);
}
void calc_main2018(WorkRecord* w) {
    runYear(w, 2018);
}
void calc_main2019(WorkRecord* w) {
    runYear(w, 2019);
}
void calc_main2020(WorkRecord* w) {
    runYear(w, 2020);
}
void calc_main2021(WorkRecord* w) {
    runYear(w, 2021);
}
void calc_main2022(WorkRecord* w) {
    runYear(w, 2022);
}
void calc_main2023(WorkRecord* w) {
    runYear(w, 2023);
}
void calc_main2024(WorkRecord* w) {
    runYear(w, 2024);
}
void calc_main2025(WorkRecord* w) {
    runYear(w, 2025);
}
void calc_main2026(WorkRecord* w) {
    runYear(w, 2026);
}

void calc_computePayment(WorkRecord* w) {
    const MainRules* rules = rulesOf(g_taxYear.taxYear);
    // An unknown year is reported and the record stays as it was, without even clearing its
    // results.
    if (rules == nullptr) {
        msg_box("Invalid Payroll Year!", "", MsgOk);
        return;
    }
    runMain(w, *rules);
}

// Runs the gross pay step alone on the record as it finds it, without the clearing, dates and
// overrides of runMain. A year without a row does nothing and shows no message.
void calc_grossPayForYear(WorkRecord* w) {
    if (const MainRules* rules = rulesOf(g_taxYear.taxYear))
        rules->grossPay(w);
}

// Works like calc_grossPayForYear, for the vacation step: the caller must have the record's
// results ready.
void calc_holForYear(WorkRecord* w) {
    if (const MainRules* rules = rulesOf(g_taxYear.taxYear))
        rules->vacationPay(w);
}
