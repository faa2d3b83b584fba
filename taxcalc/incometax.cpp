#include "incometax.h"

#include "numtext.h"
#include "provadjust.h"
#include "taxanalyzer.h"
#include "taxrules.h"
#include "taxtable.h"
#include "workrecord.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const char* const kFederalTitle = "Tax Totals - Analyzer";
const char* const kProvincialTitle = "Provincial Tax - Analyzer";

// The intermediate values of one federal pass, kept for the grid.
struct FederalPass {
    double F5A = 0, A1 = 0, A = 0, k1 = 0, k2 = 0, k4 = 0, tCpp = 0, tUic = 0, T3 = 0, t1 = 0, t2 = 0;
    double periodTax = 0; // the tax of the period before the floor, the claim test and V
};

// The CPP contribution of the payment as the tax credits see it: the first contribution and the
// second, which together make C (an override of C keeps the computed second contribution).
void cppParts(const WorkResults& r, double* first, double* second) {
    const double C = r.cppContribution;
    *second = std::clamp(r.cppSecond, 0.0, std::max(C, 0.0));
    *first = C - *second;
}

// The CPP and EI bases of the credits K2 and K2P for P periods. Once the year-to-date
// contributions pass what this period annualises to (the maximum reached, or a smaller period
// after larger ones), the credit follows what the employee has really contributed, as the tax
// agency's own calculator has it; capped at the maxima either way.
double cppCreditBase(const TaxYearRules& rules, const WorkRecord& w, int P) {
    const TaxYearConstants& c = g_taxYear;
    const WorkResults& r = w.results;
    // The year-to-date field holds the first and second contributions together.
    const double ytdFirst = std::min(w.ytdAmount[YtdCpp], c.CPP_MAX);
    double first = 0, second = 0;
    switch (rules.cppCredit) {
    case CppCredit::Whole:
        return std::min(std::max(P * r.cppContribution, ytdFirst), c.CPP_MAX);
    case CppCredit::BasePart:
        return std::min(std::max(P * r.cppContribution, ytdFirst) * 4.95 / 5.95, c.CPP_BASE_MAX);
    case CppCredit::FirstOnly:
        cppParts(r, &first, &second);
        return std::min(std::max(P * first, ytdFirst) * 4.95 / 5.95, c.CPP_BASE_MAX);
    }
    return 0;
}

double eiCreditBase(const WorkRecord& w, int P) {
    return std::min(std::max(P * w.results.eiPremium, w.ytdAmount[YtdEi]), g_taxYear.UIC_MAX);
}

// F5: the part of the period's CPP contribution deducted from income.
double cppDeduction(const TaxYearRules& rules, const WorkResults& r) {
    double first = 0, second = 0;
    switch (rules.cppCredit) {
    case CppCredit::Whole:
        return 0;
    case CppCredit::BasePart:
        return r.cppContribution * 0.01 / 0.0595;
    case CppCredit::FirstOnly:
        cppParts(r, &first, &second);
        return first * 0.01 / 0.0595 + second;
    }
    return 0;
}

std::vector<AnalyzerRow> provincialGrid(const TaxYearRules& rules, const WorkResults& r, double TCP, double V,
                                        double A, double pCpp, double pUic, double r1, double KP, double K1P,
                                        double K2P, double K4P, double K5P) {
    std::vector<AnalyzerRow> g;
    g.push_back({"TCP       ", TCP});
    g.push_back({"t_v1      ", r.provSurtaxV1});
    if (!rules.provGridOldForm)
        g.push_back({"t_v2      ", r.provLevyV2});
    g.push_back({"t_s       ", r.provReductionS});
    g.push_back({"V         ", V});
    g.push_back({"A         ", A});
    g.push_back({"V * A     ", V * A});
    g.push_back({"p-cpp     ", pCpp});
    g.push_back({"p-uic     ", pUic});
    g.push_back({"PV        ", V});
    g.push_back({"K1Pfac    ", r1});
    g.push_back({"KP        ", KP});
    g.push_back({"K1P       ", K1P});
    g.push_back({"K2P       ", K2P});
    g.push_back({"K4P       ", K4P});
    if (rules.provGridK5p)
        g.push_back({"K5P       ", K5P});
    g.push_back({"t4        ", r.basicProvincialT4});
    g.push_back({"prov_lcp  ", r.provincialLabourShares});
    if (rules.provGridOldForm)
        g.push_back({"t2 (tax)  ", r.provincialTax - r.provincialLabourShares});
    return g;
}

void showFederalGrid(const TaxYearRules& rules, const WorkResults& r, const FederalPass& p, double T) {
    std::vector<AnalyzerRow> g;
    const bool split = rules.cppCredit == CppCredit::FirstOnly;
    g.push_back({"Tax Gross", r.taxableEarnings});
    g.push_back({"T (tax)", T});
    g.push_back({"t1", p.t1});
    g.push_back({"Prov Tax", r.provincialTax});
    g.push_back({"t2", p.t2});
    g.push_back({"Prov T4", r.basicProvincialT4});
    g.push_back({"Fed LCF", r.federalLabourShares});
    g.push_back({"PR  LCP", r.provincialLabourShares});
    g.push_back({"v1", r.provSurtaxV1});
    g.push_back({"k1", p.k1});
    g.push_back({"k2", p.k2});
    g.push_back({"k4", p.k4});
    g.push_back({"t_cpp", p.tCpp});
    if (split) {
        g.push_back({"cpp1", r.cppFirst});
        g.push_back({"cpp2", r.cppSecond});
    }
    g.push_back({"t_uic", p.tUic});
    g.push_back({"A", p.A});
    g.push_back({"A1", p.A1});
    g.push_back({"S", r.provReductionS});
    g.push_back({"t3", r.basicFederalT3});
    g.push_back({"Y", r.reductionAdditionCopy});
    g.push_back({"Tax Ben", r.taxableBenefits});
    g.push_back({"RRSP", r.pensionPlan});
    g.push_back({"union", r.unionDues});
    if (rules.cppCredit != CppCredit::Whole)
        g.push_back({"t_f5a", p.F5A});
    calc_showAnalyzerGrid(kFederalTitle, g);
}

// The last row whose Income is below A (A equal to a row's Income stays in the row before); 0
// when none.
int bracketRow(const double* income, int rowCount, double A) {
    int row = 0;
    for (int i = 1; i <= rowCount; ++i) {
        if (income[i] < A)
            row = i;
    }
    return row;
}

// Steps 5 to 13 of one pass for the gross I over P periods: the tax of the period, V included.
double federalPass(WorkRecord* w, const TaxYearRules& rules, double I, int P, FederalPass* p) {
    WorkResults& r = w->results;
    const TaxYearConstants& c = g_taxYear;
    const double TC = r.td1Federal;

    const double F5 = num_roundCents(cppDeduction(rules, r));
    p->F5A = F5;
    if (std::fabs(r.cppEarnings) >= 0.00001 && std::fabs(r.bonusAmount) >= 0.00001)
        p->F5A = F5 * (r.cppEarnings - r.bonusAmount) / r.cppEarnings;
    p->A1 = P * (I + r.taxableBenefits - r.pensionPlan - p->F5A - r.unionDues);
    r.annualTaxableA1 = p->A1;
    p->A = p->A1 - r.prescribedArea;
    const double A = p->A;

    const double rate = g_federalTaxTable.rows[1].rate;
    // Each credit is taken in whole cents, as the tax agency's results have them.
    p->k4 = num_roundCents(std::min(rate * A, rate * c.employmentCredit));
    p->k1 = num_roundCents(rate * TC);
    p->tCpp = num_roundCents(rate * cppCreditBase(rules, *w, P));
    p->tUic = num_roundCents(rate * eiCreditBase(*w, P));
    p->k2 = p->tUic + p->tCpp;

    double income[kMaxTaxRows + 1];
    for (int i = 1; i <= g_federalTaxTable.rowCount; ++i)
        income[i] = g_federalTaxTable.rows[i].income;
    int row = bracketRow(income, g_federalTaxTable.rowCount, A);
    if (row == 0)
        row = g_federalTaxTable.rowCount;
    const TaxRow& fr = g_federalTaxTable.rows[row];
    // Federal and provincial tax are each floored at zero: unused federal credits never lower
    // the provincial tax.
    r.basicFederalT3 = std::max(0.0, num_roundCents(fr.rate * A - fr.constant - p->k1 - p->k2 - p->k4));
    p->t1 = std::max(0.0, r.basicFederalT3 - r.federalLabourShares);

    r.provincialTax = 0;
    r.provReductionS = 0;
    if (g_provincialTaxTable.provinceIndex == ProvCAN) {
        // Employment outside Canada: a surtax of the basic federal tax instead of a provincial tax.
        r.basicProvincialT4 = g_provincialTaxTable.rate[1] * r.basicFederalT3;
        p->t2 = r.basicProvincialT4;
    } else {
        calc_provincialTax(w, A);
        p->t2 = r.basicProvincialT4 + r.provSurtaxV1 - r.provReductionS - r.provincialLabourShares;
        const int index = g_provincialTaxTable.provinceIndex;
        if (index == ProvONT || (index == ProvNFLD && rules.nlLevyInTax))
            p->t2 += r.provLevyV2;
    }
    p->t2 = std::max(0.0, p->t2);

    // The federal and the provincial tax of the period are each rounded to cents.
    num_roundCents(&p->t1);
    num_roundCents(&p->t2);
    double T = num_roundCents(p->t1 / P) + num_roundCents(p->t2 / P);
    p->periodTax = T;
    if (rules.gridEveryPass && w->analyzer == 1)
        showFederalGrid(rules, r, *p, T);

    num_roundCents(&T);
    if (T < 0 || TC == 0)
        T = 0;
    return T + r.voluntaryTax;
}

} // namespace

int calc_bonusWeeks(int day, int month) {
    static const int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    if (month < 1 || month > 12)
        return 1;
    const double dayNumber = kDaysBefore[month - 1] + day + month * 0.01 - 0.03;
    const int weeks = static_cast<int>(dayNumber / 7);
    return weeks < 1 ? 1 : weeks;
}

void calc_federalTax(WorkRecord* w) {
    const TaxYearRules* rules = taxrules_current();
    WorkResults& r = w->results;
    if (rules == nullptr || r.payFrequency < 1)
        return;

    r.taxableEarnings -= r.pensionPlan;
    if (rules->unionDuesReduceTaxable)
        r.taxableEarnings -= r.unionDues;
    if (r.cppOverride == 1)
        r.cppContribution = r.cppOverrideAmount;

    FederalPass pass;
    double T = 0;
    const double I = r.gross;
    if (rules->lumpSumRates && w->lumpSum != 0) {
        const double x = std::max(0.0, I);
        for (int i = g_lumpSumRates.rowCount; i >= 1; --i) {
            if (g_lumpSumRates.income[i] < x) {
                T = x * g_lumpSumRates.rate[i];
                break;
            }
        }
        num_roundCents(&T);
        if (T < 0 || r.td1Federal == 0)
            T = 0;
        T += r.voluntaryTax;
    } else if (w->extraPayment != 0) {
        const int weeks = calc_bonusWeeks(w->paymentDay, w->paymentMonth);
        const double ytdGross = w->ytdAmount[YtdGross];
        if (ytdGross / weeks == 0) {
            T = federalPass(w, *rules, I, r.payFrequency, &pass);
        } else {
            r.payFrequency = 52;
            r.savedGross = I;
            const double Ta = federalPass(w, *rules, ytdGross / weeks, 52, &pass);
            const double Tb = federalPass(w, *rules, I / weeks + ytdGross / weeks, 52, &pass);
            T = (Tb - Ta) * weeks;
            num_roundCents(&T);
            if (T < 0 || r.td1Federal == 0)
                T = 0;
            T += r.voluntaryTax;
        }
    } else {
        T = federalPass(w, *rules, I, r.payFrequency, &pass);
    }

    if (r.incomeTaxOverride == 1)
        T = r.incomeTaxOverrideAmount;
    r.incomeTax = num_roundCents(T);
    if (!rules->gridEveryPass && w->analyzer == 1)
        showFederalGrid(*rules, r, pass, r.incomeTax);
}

void calc_provincialTax(WorkRecord* w, double A) {
    const TaxYearRules* rules = taxrules_current();
    WorkResults& r = w->results;
    if (rules == nullptr)
        return;
    const TaxYearConstants& c = g_taxYear;
    const ProvincialTaxTable& t = g_provincialTaxTable;
    const int P = r.payFrequency;
    if (rules->lumpSumRates && w->lumpSum != 0) {
        r.provincialTax = 0;
        return;
    }

    const int row = bracketRow(t.income, t.rowCount, A);
    const double V = row > 0 ? t.rate[row] : 0;
    const double KP = row > 0 ? t.constant[row] : 0;
    const double r1 = t.rowCount > 0 ? t.rate[1] : 0;
    const double TCP = r.td1Provincial;
    double K1P = r1 * TCP;
    if (rules->nsBasicSupplement && t.provinceIndex == ProvNS)
        K1P += r1 * prov_nsBasicSupplement(A);
    num_roundCents(&K1P);
    const double pCpp = cppCreditBase(*rules, *w, P);
    const double pUic = eiCreditBase(*w, P);
    // The CPP and the EI credit are each taken in whole cents, as the tax agency's results have them.
    const double K2P = num_roundCents(r1 * pCpp) + num_roundCents(r1 * pUic);
    double K4P = 0, K5P = 0;
    if (t.provinceIndex == ProvYK)
        K4P = num_roundCents(std::min(r1 * A, r1 * c.employmentCredit));
    const taxdata::AdjustmentRow* adj = taxrules_adjustments(c.editionCode);
    if (t.provinceIndex == ProvAB && adj != nullptr && adj->abK5pFactor > 0)
        K5P = num_roundCents(std::max(0.0, (K1P + K2P - adj->abK5pThreshold) * adj->abK5pFactor));

    r.basicProvincialT4 = V * A - KP - K1P - K2P - K4P - K5P;
    if (r.basicProvincialT4 < 0.01)
        r.basicProvincialT4 = 0;

    switch (t.provinceIndex) {
    case ProvONT:
        prov_ontarioSurtaxPremium(w, A);
        prov_ontarioReduction(w);
        break;
    case ProvPEI:
        prov_peiSurtax(w);
        break;
    case ProvYK:
        prov_yukonSurtax(w);
        break;
    case ProvNFLD:
        if (rules->nlLevy)
            prov_nlLevy(w, A);
        break;
    case ProvBC:
        prov_bcReduction(w);
        break;
    default:
        break;
    }

    double tax = r.basicProvincialT4 + r.provSurtaxV1 - r.provReductionS;
    if (tax < 0.01)
        tax = 0;
    r.provincialTax = num_roundCents(tax);

    if (w->analyzer == 1)
        calc_showAnalyzerGrid(kProvincialTitle,
                              provincialGrid(*rules, r, TCP, V, A, pCpp, pUic, r1, KP, K1P, K2P, K4P, K5P));
}
