/*
 * Works out the vacation pay a payment earns, with one routine for all years and a set of switches
 * for what differs between them. The public functions only choose the set. The routine finds the
 * base from the gross or the wages by pay code, adjusts it for payments without ordinary wages,
 * applies the percentage and then either withholds the result or pays it into the gross. Gross and
 * wages must therefore be final before it runs, and a second run on a paid result would add to the
 * gross again.
 */
#include "vacationpay.h"

#include "numtext.h"
#include "taxtable.h"
#include "text.h"
#include "timesheetlines.h"
#include "workfields.h"

#include <cstring>

namespace {

struct VacationRules {
    bool singlePaymentBase;   // a single vacation payment sets its own base
    bool finalPaymentTest;    // ... and a final payment adds no override amount
    bool kind3Accrues;        // a payment without a time sheet always accrues
    bool lettersAndInclude;   // letters name codes 10 to 18 and '!' makes an include list
    bool extraPaymentOnGross; // an extra payment's base is its gross whatever the exemptions
};

// The values are matched to the switches by position, so a new switch needs its place in every
// set.
constexpr VacationRules kRules2013{false, false, true, false, false};
constexpr VacationRules kRules2023{true, false, false, false, false};
constexpr VacationRules kRules2024{true, true, false, false, false};
constexpr VacationRules kRules2025{true, true, false, true, true};

// Provinces whose vacation pay is also earned on vacation paid out.
bool earnsOnVacationPayout(int province) {
    switch (province) {
    case ProvBC:
    case ProvAB:
    case ProvSASK:
    case ProvNFLD:
    case ProvNWT:
    case ProvYK:
    case ProvNU:
        return true;
    default:
        return false;
    }
}

void vacationPay(WorkRecord* w, const VacationRules& rules) {
    WorkResults& r = w->results;
    // Leaves the results as they were; nothing is set to zero here.
    if (w->extraPayment == 1 && w->vacationOnBonus == 0)
        return;

    bool accrue = work_employeeFlag(*w, EmpHolidayAccrue) == 'Y';
    double percentage = work_employeeNumber(*w, EmpHolidayPay);
    char* exemptions = w->employeeFields[EmpHolidayExemptions];
    // Trims the text in the record itself, so a field of blanks counts as empty and the whole
    // gross is the base.
    text_trimRight(exemptions);

    double base;
    if (exemptions[0] == '\0' || (rules.extraPaymentOnGross && w->extraPayment == 1)) {
        base = r.gross;
    } else {
        bool include = rules.lettersAndInclude && std::strchr(exemptions, '!') != nullptr;
        base = 0;
        for (int c = 1; c <= calc_payCodeCount(); ++c) {
            bool named = calc_namesPayCode(exemptions, c, rules.lettersAndInclude);
            // One test serves both kinds of list. With wages of 800.00 and 200.00, "2" leaves code
            // 2 out and gives 800.00, while "!b" takes code 2 alone and gives 200.00.
            if (named == include)
                base += r.wagesByPayCode[c];
        }
    }

    if (rules.kind3Accrues && w->paymentKind == 3)
        accrue = true;

    if (rules.singlePaymentBase && w->paymentKind != 0) {
        // Kind 2 drops the base found above, so only a vacation amount given below can earn
        // anything.
        if (w->paymentKind == 2)
            base = 0;
        bool overrideGiven = w->overrideFlag[CheqOvVacationAmount] != 0;
        bool finalPayment = rules.finalPaymentTest && w->finalPayment != 0;
        if (overrideGiven && !finalPayment && earnsOnVacationPayout(g_provincialTaxTable.provinceIndex))
            base += w->overrideValue[CheqOvVacationAmount];
        // An employee who is paid vacation on each cheque earns none on these payments.
        if (!accrue)
            base = 0;
    }

    r.vacationWithheld = num_roundCents(base * percentage * 0.01);
    // Must precede the accrue test, so that the amount is neither withheld nor paid.
    if (!rules.singlePaymentBase && w->paymentKind == 2)
        r.vacationWithheld = 0;
    if (accrue)
        return;
    // The amount was worked out in the withheld field and moves to paid, so one of the two stays
    // 0.
    r.vacationPaid = r.vacationWithheld;
    r.vacationWithheld = 0;
    r.gross += r.vacationPaid;
}

} // namespace

bool calc_namesPayCode(const char* text, int payCode, bool letters) {
    // Matches single characters: "12" names codes 1 and 2, never code 12, which needs the letter
    // 'l'.
    if (payCode >= 1 && payCode <= 9 && std::strchr(text, '0' + payCode) != nullptr)
        return true;
    return letters && payCode >= 1 && payCode <= kMaxPayCodes &&
           std::strchr(text, 'a' + payCode - 1) != nullptr;
}

void calc_hol2025(WorkRecord* w) {
    vacationPay(w, kRules2025);
}

void calc_hol2024(WorkRecord* w) {
    vacationPay(w, kRules2024);
}

void calc_hol2023(WorkRecord* w) {
    vacationPay(w, kRules2023);
}

void calc_hol(WorkRecord* w) {
    vacationPay(w, kRules2013);
}

void calc_hol2013(WorkRecord* w) {
    vacationPay(w, kRules2013);
}
