/*
 * Evaluates the employee's deductions in table order, turning each rule text into an amount and
 * adding it to the totals in w->results. Pass 0 needs the hours, wages and gross of the gross pay
 * step; it sets taxable earnings and raises netBasedPassNeeded when a net-based deduction was put
 * off. Pass 1 then computes those from net pay, which must be known by then. Totals are added to
 * and not cleared here, so the caller must start from cleared results, and repeating a pass counts
 * its amounts twice.
 */
#include "deductions.h"

#include "deductiondefinition.h"
#include "numtext.h"
#include "taxtable.h"
#include "text.h"
#include "timesheetlines.h"
#include "vacationpay.h"
#include "workfields.h"

#include <cstring>

namespace {

bool has(const char* rule, char c) {
    return std::strchr(rule, c) != nullptr;
}

// Whether the character right after the first `mark` names the pay code.
bool marks(const char* rule, char mark, int payCode) {
    const char* at = std::strchr(rule, mark);
    if (at == nullptr || at[1] == '\0')
        return false;
    // A one-character text is passed on, so that pay codes named further along in the rule cannot
    // match.
    char next[2] = {at[1], '\0'};
    return calc_namesPayCode(next, payCode, true);
}

// Adds up hours or wages over the pay codes. With 100 on code 1 and 50 on code 2, rule "%2" gives
// 100, "%!2" with include lists gives 50, and "%D2" gives 100 + 2 * 50 = 200. A code marked by D
// or W is handled, so being named as well neither removes it nor adds it again.
double ruleBase(const WorkRecord& w, const char* rule, int kind, bool includeLists) {
    const WorkResults& r = w.results;
    bool include = includeLists && has(rule, '!');
    double sum = 0;
    for (int c = 1; c <= calc_payCodeCount(); ++c) {
        double x = kind == 0 ? r.hoursByPayCode[c] : r.wagesByPayCode[c];
        bool handled = false;
        if (marks(rule, 'D', c)) {
            sum += 2 * x;
            handled = true;
        }
        if (marks(rule, 'W', c)) {
            sum += 1.5 * x;
            handled = true;
        }
        bool named = calc_namesPayCode(rule, c, true);
        if (!handled && named == include)
            sum += x;
    }
    return num_roundCents(sum);
}

// The employee's rule text of deduction n, copied so that reading it never changes it.
void readRule(const WorkRecord& w, int n, char (&rule)[kEmployeeFieldSize]) {
    text_copyBounded(rule, work_employeeField(w, empDeductionCodeField(n)), sizeof rule);
}

// The deductions' year-to-date amounts follow YtdEi in order, deduction 1 directly after it.
double ytdOf(const WorkRecord& w, int n) {
    return w.ytdAmount[YtdEi + n];
}

} // namespace

double calc_deductionBase2023(const WorkRecord* w, int deduction, int kind) {
    if (deduction < 1 || deduction > kMaxDeductions)
        return 0;
    char rule[kEmployeeFieldSize];
    readRule(*w, deduction, rule);
    return ruleBase(*w, rule, kind, true);
}

double calc_deductionBase2013(const WorkRecord* w, int deduction, int kind) {
    if (deduction < 1 || deduction > kMaxDeductions)
        return 0;
    char rule[kEmployeeFieldSize];
    readRule(*w, deduction, rule);
    return ruleBase(*w, rule, kind, false);
}

void calc_deductions(WorkRecord* w, int pass, DeductionRules rules) {
    WorkResults& r = w->results;
    const bool netRules = rules != Deductions2013;
    const bool includeLists = rules == Deductions2023;
    // The 2013 rules put nothing off, so a second pass has no work and must not add to the totals
    // again.
    if (!netRules && pass != 0)
        return;

    // Which part of a deduction its maximum cut off in this pass; a later deduction that waits
    // for it ("/") takes only that part.
    double cutOffShare[kMaxDeductions + 1] = {};
    if (pass == 0 && netRules)
        w->netBasedPassNeeded = 0;

    const int count = calc_deductionCount();
    const bool monthly = work_employeeFlag(*w, EmpMonthlyFlag) == 'Y';
    for (int n = 1; n <= count; ++n) {
        if (netRules && g_deductionTable.entry[n].activeFlag == 'N')
            continue;
        char rule[kEmployeeFieldSize];
        readRule(*w, n, rule);
        if (has(rule, 'M') && !monthly)
            continue;
        double wageBase = ruleBase(*w, rule, 1, includeLists);
        double hoursBase = ruleBase(*w, rule, 0, includeLists);

        bool netBased = netRules && has(rule, 'Q');
        double base = wageBase;
        if (pass == 1) {
            if (!netBased)
                continue;
            base = r.netPay + r.advanceRepayment;
        } else if (netBased) {
            // Net pay is not known yet; the flag records that pass 1 is needed.
            w->netBasedPassNeeded = 1;
            continue;
        }

        bool percent = has(rule, '%');
        double value = r.deductionAmount[n];

        char* slash = std::strchr(rule, '/');
        if (n >= 2 && slash != nullptr) {
            // The letter gives the deduction's number: 'A' is 1, 'C' is 3.
            int k = slash[1] - 'A' + 1;
            // What follows the '/' names a deduction; it is no rule letter.
            *slash = '\0';
            if (k >= 1 && k <= count) {
                double m = work_employeeNumber(*w, empDeductionMaxField(k));
                // Before deduction k reaches its maximum the value is 0, afterwards it is scaled
                // by the share k could not take. k must come earlier in the table, as its result
                // and share are set by its own turn in this loop. Without a maximum on k there is
                // no waiting.
                if (m > 0)
                    value = ytdOf(*w, k) + r.deductionResult[k] >= m ? value * cutOffShare[k] : 0;
            }
        }

        // H wins over %: with both, the hours base is used and the result is still divided by 100.
        if (has(rule, 'H')) {
            value *= hoursBase;
        } else if (percent) {
            value *= base;
            if (has(rule, 'G'))
                value += r.vacationPaid * r.deductionAmount[n];
        }
        if (percent)
            value *= 0.01;

        double mx = work_employeeNumber(*w, empDeductionMaxField(n));
        double ytd = ytdOf(*w, n);
        // With a maximum of 1,000, 950 to date and a value of 80, the value becomes 50 and the
        // share 1 - 50 / 80 = 0.375, so a waiting deduction worth 80 takes 30. A maximum of 0
        // means no limit.
        if (mx > 0 && value + ytd >= mx) {
            cutOffShare[n] = 1.0;
            if (value != 0)
                cutOffShare[n] = 1 - (mx - ytd) / value;
            value = mx - ytd;
        }
        value = num_roundCents(value);

        // From here the value is negative, so the letters tested below subtract it from their
        // totals; the order of these tests matters.
        if (has(rule, 'N')) {
            r.nonTaxableBenefits += value;
            value = -value;
        }
        if (has(rule, 'T')) {
            r.taxableBenefitsFirst += value;
            r.taxableBenefits += value;
        }
        if (has(rule, 'L'))
            r.eiExemptAmounts += value;
        if (has(rule, 'R'))
            r.cppExemptAmounts += value;
        if (has(rule, 'V'))
            r.voluntaryTax += value;
        if (has(rule, 'A'))
            r.taxableAllowances += value;
        if (has(rule, 'P'))
            r.pensionPlan += value;
        if (has(rule, 'U'))
            r.unionDues += value;
        if (has(rule, 'C'))
            r.costingAmounts += value;
        if (has(rule, 'S'))
            r.costingAmounts += value;
        // Y, Z and F move the value into their own total and leave 0 as the deduction's result,
        // after the letters above have seen the full value.
        if (has(rule, 'Y')) {
            r.federalLabourShares += value;
            value = 0;
        }
        if (has(rule, 'Z')) {
            r.provincialLabourShares += value;
            value = 0;
        }
        if (has(rule, 'F')) {
            r.provincialReductionAddition += value;
            value = 0;
        }
        if (pass == 1 && netBased)
            r.netBasedDeductions += value;

        r.deductionResult[n] = value;
    }

    num_roundCents(&r.taxableBenefits);
    num_roundCents(&r.pensionPlan);
    num_roundCents(&r.taxableAllowances);
    num_roundCents(&r.costingAmounts);
    num_roundCents(&r.nonTaxableBenefits);
    num_roundCents(&r.netBasedDeductions);

    // Pass 1 must not come here, or the allowances would be added to gross a second time.
    if (pass == 0) {
        r.gross += r.taxableAllowances;
        r.taxableEarnings = r.gross + r.taxableBenefits;
    }
}

void calc_deductions2020(WorkRecord* w, int pass) {
    calc_deductions(w, pass, g_taxYear.taxYear >= 2023 ? Deductions2023 : Deductions2020);
}

void calc_deductions2013(WorkRecord* w) {
    calc_deductions(w, 0, Deductions2013);
}
