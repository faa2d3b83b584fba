/*
 * Works out provincial surtaxes, levies and reductions from the basic tax T4 or annual income and
 * stores them in the work record's results; the Nova Scotia supplement is returned instead. T4
 * must be in the record first, and the Ontario reduction also needs V1 and Y. Most constants come
 * from the row of the loaded edition, the premium bands and levy thresholds from tables here.
 */
#include "provadjust.h"

#include "taxrules.h"
#include "taxtable.h"
#include "workrecord.h"

#include <algorithm>
#include <iterator>

namespace {

// Looked up on each call, so a newly loaded edition takes effect at once. An edition without a row
// gets all zeros.
const taxdata::AdjustmentRow& adjustments() {
    static const taxdata::AdjustmentRow none{};
    const taxdata::AdjustmentRow* a = taxrules_adjustments(g_taxYear.editionCode);
    return a != nullptr ? *a : none;
}

// Premium is base + (A - start) * rate, up to cap. Each base equals the cap below it, so the
// premium never drops between bands.
struct PremiumBand {
    double start, rate, base, cap;
};
// The Ontario Health Premium: each band replaces the one below it once A is above its start.
const PremiumBand kHealthPremium[] = {
    {20000, 0.06, 0, 300},   {36000, 0.06, 300, 450},  {48000, 0.25, 450, 600},
    {72000, 0.25, 600, 750}, {200000, 0.25, 750, 900},
};

const double kNlLevyThresholds[] = {50000,  55000,  60000,  65000,  70000,  75000,  80000,  100000, 125000,
                                    175000, 250000, 300000, 350000, 400000, 450000, 500000, 550000, 600000};

} // namespace

void prov_ontarioSurtaxPremium(WorkRecord* w, double A) {
    WorkResults& r = w->results;
    const taxdata::AdjustmentRow& a = adjustments();
    const double T4 = r.basicProvincialT4;
    r.provSurtaxV1 = 0;
    if (T4 > a.onSurtaxT1)
        r.provSurtaxV1 = (T4 - a.onSurtaxT1) * 0.20;
    // Replaces the single-rate result. With thresholds of, say, 5000 and 7000, a T4 of 8000 gives
    // 360 + 600 = 960.
    if (T4 > a.onSurtaxT1 && T4 > a.onSurtaxT2)
        r.provSurtaxV1 = (T4 - a.onSurtaxT2) * 0.36 + (T4 - a.onSurtaxT1) * 0.20;

    r.provLevyV2 = 0;
    for (const PremiumBand& b : kHealthPremium) {
        // A = 48200 ends in the third band: 200 * 0.25 + 450 = 500.
        if (A > b.start)
            r.provLevyV2 = std::min((A - b.start) * b.rate + b.base, b.cap);
    }
    if (r.provSurtaxV1 < 0)
        r.provSurtaxV1 = 0;
}

void prov_ontarioReduction(WorkRecord* w) {
    WorkResults& r = w->results;
    const taxdata::AdjustmentRow& a = adjustments();
    const double Y = r.provincialReductionAddition;
    r.reductionAdditionCopy = Y;
    const double taxed = r.basicProvincialT4 + r.provSurtaxV1;
    r.provReductionS = taxed;
    // With R = 250 and Y = 0, a tax of 200 is cancelled whole, 400 is reduced by 100 and 600 by
    // nothing.
    const double X = 2 * (a.onReductionR + Y) - taxed;
    if (X < r.provReductionS)
        r.provReductionS = X;
    // Written as a negation so that NaN also becomes 0.
    if (!(r.provReductionS > 0))
        r.provReductionS = 0;
}

void prov_bcReduction(WorkRecord* w) {
    WorkResults& r = w->results;
    const taxdata::AdjustmentRow& a = adjustments();
    const double T4 = r.basicProvincialT4;
    const double A1 = r.annualTaxableA1;
    double S = T4;
    if (T4 > a.bcReductionMax)
        S = a.bcReductionMax;
    if (A1 > a.bcPhaseoutStart) {
        // Starts again from T4, because the shrinking limit X replaces the flat maximum.
        S = T4;
        const double X = a.bcReductionMax - (A1 - a.bcPhaseoutStart) * a.bcPhaseoutRate;
        if (T4 > X)
            S = X;
    }
    if (A1 > a.bcPhaseoutEnd)
        S = 0;
    if (!(S > 0))
        S = 0;
    r.provReductionS = S;
}

void prov_peiSurtax(WorkRecord* w) {
    WorkResults& r = w->results;
    const taxdata::AdjustmentRow& a = adjustments();
    r.provSurtaxV1 = 0;
    // A rate of 0 marks an edition without this surtax.
    if (a.peSurtaxRate > 0 && r.basicProvincialT4 > a.peSurtaxThreshold)
        r.provSurtaxV1 = (r.basicProvincialT4 - a.peSurtaxThreshold) * a.peSurtaxRate;
}

void prov_yukonSurtax(WorkRecord* w) {
    WorkResults& r = w->results;
    const taxdata::AdjustmentRow& a = adjustments();
    r.provSurtaxV1 = 0;
    if (a.ytSurtaxRate > 0 && r.basicProvincialT4 > a.ytSurtaxThreshold)
        r.provSurtaxV1 = (r.basicProvincialT4 - a.ytSurtaxThreshold) * a.ytSurtaxRate;
}

void prov_nlLevy(WorkRecord* w, double A) {
    WorkResults& r = w->results;
    r.provSurtaxV1 = 0;
    r.provLevyV2 = 0;
    for (int k = 0; k < static_cast<int>(std::size(kNlLevyThresholds)); ++k) {
        const double t = kNlLevyThresholds[k];
        // Thresholds ascend, so the last one passed wins: A = 60500 gives 200 + 500 * 0.10 = 250.
        if (A > t)
            r.provLevyV2 = 100.0 * k + std::min(A - t, 1000.0) * 0.10;
    }
}

double prov_nsBasicSupplement(double A) {
    const taxdata::AdjustmentRow& a = adjustments();
    // An upper limit of 0 means the edition has no supplement, so this test must precede the flat
    // 3000.
    if (a.nsSupplementUpper <= 0 || A >= a.nsSupplementUpper)
        return 0;
    if (A <= a.nsSupplementLower)
        return 3000;
    return std::max(0.0, 3000 - (A - a.nsSupplementLower) * a.nsSupplementRate);
}
