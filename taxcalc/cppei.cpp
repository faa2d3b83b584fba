/*
 * Computes the CPP contribution and the EI premium of one payment from amounts already in
 * w->results. Wages, hours and the eiWeek flag must have been set by the gross pay step, and
 * taxable earnings and the exempt amounts by the first deductions pass, so calc_ei and calc_cpp
 * come after both. Rates and maxima are read from the global g_taxYear, the variations between
 * years from taxrules_current(); without rules both methods return and leave the results alone.
 * Year-to-date amounts are read here, not updated.
 */
#include "cppei.h"

#include "numtext.h"
#include "paycodeentry.h"
#include "taxrules.h"
#include "taxtable.h"
#include "workfields.h"
#include "workrecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool fieldIs(const WorkRecord& w, int field, const char* text) {
    return std::strcmp(w.employeeFields[field], text) == 0;
}

char payCategory(const WorkRecord& w) {
    return w.employeeFields[EmpPayCategory][0];
}

// Insurable hours of a non-hourly employee's pay period when the employee's Pay Period Hours
// field gives none.
double defaultPeriodHours(int frequency) {
    // Any frequency not listed, 52 among them, counts as 35 hours.
    switch (frequency) {
    case 10:
    case 12:
        return 151.67;
    case 13:
        return 140;
    case 24:
        return 75.84;
    case 26:
        return 70;
    default:
        return 35;
    }
}

} // namespace

double calc_cppBase(double E, double X, double ytdCpp) {
    const TaxYearConstants& c = g_taxYear;
    // ytdCpp may include second contributions, so it is cut to CPP_MAX first and the room left
    // cannot go below zero. Earnings under the exemption give a negative amount, returned as 0.
    const double first = std::min((E - X) * c.CPP_PER, c.CPP_MAX - std::min(ytdCpp, c.CPP_MAX));
    return first < 0 ? 0 : first;
}

double calc_cppSecond(double E, double ytdEarnings, double ytdCpp) {
    const TaxYearConstants& c = g_taxYear;
    // Year-to-date CPP is one figure for both contributions; the part above CPP_MAX is taken as
    // second contribution already paid.
    const double paid = std::clamp(ytdCpp - c.CPP_MAX, 0.0, c.CPP2_MAX);
    // Only earnings above the first ceiling count. With a ceiling of 70,000, 68,000 to date and E
    // = 5,000, that is 73,000 - 70,000 = 3,000; with 71,000 to date it is the whole 5,000.
    const double second = std::min((E + ytdEarnings - std::max(ytdEarnings, c.CPP_MAX_EARNINGS)) * c.CPP2_PER,
                                   c.CPP2_MAX - paid);
    return second < 0 ? 0 : second;
}

void calc_cpp(WorkRecord* w) {
    const TaxYearRules* rules = taxrules_current();
    WorkResults& r = w->results;
    if (rules == nullptr || r.payFrequency < 1)
        return;
    const TaxYearConstants& c = g_taxYear;
    const double E = r.taxableEarnings - r.cppExemptAmounts;
    const double y41 = w->ytdAmount[YtdCppEarnings];
    const double y45 = w->ytdAmount[YtdCpp];

    // The exemption of one pay period is cut to whole cents, as the tax agency's results have it
    // (3,500 / 26 = 134.61).
    double X = std::floor(c.cppBasicExemption / r.payFrequency * 100 + 1e-9) / 100;
    // A non-zero eiWeek comes from the gross pay step, for example for a reversal or a payment
    // with neither pay nor hours.
    const bool dropped =
        w->extraPayment == 1 || r.eiWeek != 0 ||
        (rules->cppNoExemptionOnVacationPayout && w->paymentKind != 0 && w->takesTimeOff == 0);
    if (rules->cppReportsExemption || rules->cppTwoContributions)
        r.cppExemptionUsed = dropped ? 0.0 : 1.0;
    if (dropped)
        X = 0;

    const bool zeroed =
        r.cppAgeExempt == 1 || fieldIs(*w, EmpCppExempt, "Y") || (rules->lumpSumNoCppEi && w->lumpSum != 0);
    // Has to run after the cap: year-to-date CPP above CPP_MAX makes the remaining room negative,
    // and that becomes 0 here.
    auto applyZeroing = [&] {
        if (r.cppContribution < 0 || zeroed) {
            r.cppContribution = 0;
            if (rules->cppZeroingClearsEarnings)
                r.cppEarnings = 0;
            if (rules->cppTwoContributions) {
                r.cppFirst = 0;
                r.cppSecond = 0;
            }
        }
        num_roundCents(&r.cppContribution);
    };

    if (rules->cppTwoContributions) {
        if (r.reversal == 1) {
            // A reversal keeps the contribution it was given, within what the year leaves.
            if (r.cppContribution + y45 >= c.CPP_MAX)
                r.cppContribution = c.CPP_MAX - y45;
            applyZeroing();
            return;
        }
        r.cppFirst = r.cppSecond = r.cppContribution = 0;
        // Between CPP_MAX and this sum the calculation goes on, since a second contribution can
        // still be due.
        if (y45 >= c.CPP_MAX + c.CPP2_MAX)
            return;
        r.cppEarnings = E;
        // Each part is rounded by itself, so the total equals the two stored amounts to the cent.
        r.cppFirst = num_roundCents(calc_cppBase(E, X, y45));
        r.cppSecond = num_roundCents(calc_cppSecond(E, y41, y45));
        r.cppContribution = r.cppFirst + r.cppSecond;
        if (y41 + r.cppEarnings > c.CPP2_MAX_EARNINGS)
            r.cppEarnings = std::max(0.0, c.CPP2_MAX_EARNINGS - y41);
        applyZeroing();
        return;
    }

    // A reversal skips the computation and brings its own contribution to the cap below.
    if (r.reversal != 1) {
        r.cppContribution = (E - X) * c.CPP_PER;
        r.cppEarnings = E;
        if (E + y41 > c.CPP_MAX_EARNINGS)
            r.cppEarnings = std::max(0.0, c.CPP_MAX_EARNINGS - y41);
        if (y45 >= c.CPP_MAX) {
            r.cppContribution = 0;
            return;
        }
    }
    if (r.cppContribution + y45 >= c.CPP_MAX)
        r.cppContribution = c.CPP_MAX - y45;
    applyZeroing();
}

void calc_ei(WorkRecord* w) {
    const TaxYearRules* rules = taxrules_current();
    if (rules == nullptr)
        return;
    WorkResults& r = w->results;
    const TaxYearConstants& c = g_taxYear;
    const bool hoursOverride = r.hoursOverridePresent != 0;
    const char category = payCategory(*w);

    r.insurableEarnings = 0;
    if (!hoursOverride)
        r.insurableHours = 0;
    // Hours given by an override are kept; the wages are still summed.
    for (int i = 1; i <= kMaxPayCodes; ++i) {
        const PayCodeEntry& code = g_payCodeTable.entry[i];
        bool hoursCount = !hoursOverride && code.hoursFlag == 'Y';
        if (rules->eiHoursByType)
            hoursCount = hoursCount && code.type != 'B' && code.type != 'C' && !(category == 'S' && i == 1);
        if (hoursCount)
            r.insurableHours += r.hoursByPayCode[i];
        if (code.wagesFlag == 'Y')
            r.insurableEarnings += r.wagesByPayCode[i];
    }
    r.insurableEarnings += r.taxableBenefits - r.eiExemptAmounts + r.taxableAllowances + r.vacationPaid;
    // Replaces the sum built above, so these payments are insured on taxable earnings rather than
    // by the pay codes' wages flags.
    if (w->extraPayment == 1 || w->paymentKind >= 1)
        r.insurableEarnings = r.taxableEarnings - r.eiExemptAmounts;

    if (category != 'H' && !hoursOverride) {
        const double fieldHours = work_employeeNumber(*w, EmpPayPeriodHours);
        if (rules->eiHoursByType) {
            // Period hours are added to the hours counted by pay code, but not in an eiWeek
            // payment; under the other rule the field replaces the counted hours.
            if (r.eiWeek == 0)
                r.insurableHours += fieldHours < 1 ? defaultPeriodHours(r.payFrequency) : fieldHours;
        } else {
            r.insurableHours = fieldHours;
        }
    }

    r.eiPremium = c.UIC_PER * r.insurableEarnings;
    if (r.eiOverride != 0)
        r.eiPremium = r.eiOverrideAmount;
    if (r.noInsurableEarnings == 1)
        r.insurableEarnings = 0;
    num_roundCents(&r.insurableEarnings);
    const double ytdEi = w->ytdAmount[YtdEi];
    if (ytdEi >= c.UIC_MAX) {
        r.eiPremium = 0;
        return;
    }
    // The cap also holds for an override amount, while the test for a negative premium below
    // leaves overrides alone.
    if (ytdEi + r.eiPremium >= c.UIC_MAX)
        r.eiPremium = c.UIC_MAX - ytdEi;
    if (r.eiOverride == 0 && r.eiPremium < 0)
        r.eiPremium = 0;
    // Exemption comes last so that it also cancels an override.
    if (fieldIs(*w, EmpEiExempt, "Y") || (rules->lumpSumNoCppEi && w->lumpSum != 0)) {
        r.eiPremium = 0;
        r.insurableEarnings = 0;
    }
    num_roundCents(&r.eiPremium);
}
