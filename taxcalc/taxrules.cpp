/*
 * Holds one constant row of switches per tax year from 2013 to 2026 and finds the row by scanning
 * for the year. The deduction and tax steps ask for the row in force, which depends on the year
 * last stored in g_taxYear, so the year must be set before they run. The provincial adjustment
 * constants are found separately, by edition code. The results point into static tables, so
 * callers neither free nor change them.
 */
#include "taxrules.h"

#include "taxtable.h"

namespace {

using C = CppCredit;

// clang-format off
const TaxYearRules kRules[] = {
//          ---------------- CPP ----------------  EI    ------------------------------- income tax -----------------------------
//  year    vacat  exempt clears lump   two        type  union  lump   CPP credit      NL in  NL     NS     grid   prov   prov
//          payout used   earn   sum    tiers      hours dues   rates                  tax    levy   suppl  passes old    K5P
    {2013,  false, false, false, false, false,     false, false, false, C::Whole,     false, false, false, true,  true,  false},
    {2014,  false, false, false, false, false,     false, false, false, C::Whole,     false, false, false, true,  true,  false},
    {2015,  false, false, false, false, false,     false, false, false, C::Whole,     false, false, false, true,  true,  false},
    {2016,  true,  false, false, false, false,     false, false, false, C::Whole,     true,  true,  false, true,  false, false},
    {2017,  true,  false, false, false, false,     false, false, false, C::Whole,     true,  true,  false, true,  false, false},
    {2018,  true,  false, false, false, false,     false, false, false, C::Whole,     true,  true,  true,  true,  false, false},
    {2019,  true,  true,  false, false, false,     false, true,  false, C::Whole,     true,  true,  false, true,  false, false},
    {2020,  true,  true,  true,  false, false,     true,  true,  false, C::Whole,     false, true,  false, true,  false, false},
    {2021,  true,  true,  true,  false, false,     true,  true,  false, C::Whole,     false, true,  false, true,  false, false},
    {2022,  true,  true,  true,  true,  false,     true,  true,  true,  C::Whole,     false, true,  false, false, false, false},
    {2023,  true,  true,  true,  true,  false,     true,  true,  true,  C::BasePart,  false, true,  false, false, false, false},
    {2024,  true,  true,  true,  true,  true,      true,  true,  true,  C::FirstOnly, false, true,  false, false, false, false},
    {2025,  true,  true,  true,  true,  true,      true,  true,  true,  C::FirstOnly, false, true,  false, false, false, true },
    {2026,  true,  true,  true,  true,  true,      true,  true,  true,  C::FirstOnly, false, true,  false, false, false, true },
};
// clang-format on

} // namespace

const TaxYearRules* taxrules_forYear(int taxYear) {
    // The loop variable has to stay a reference: its address is returned, and the address of a
    // copy would dangle.
    for (const TaxYearRules& r : kRules) {
        if (r.year == taxYear)
            return &r;
    }
    return nullptr;
}

// Looks the year up afresh on each call, so a pointer kept across a load may belong to the earlier
// year. Gives nullptr after a load for 2030, say, because the loader stores 2030 even though it
// falls back to the 2026 tables.
const TaxYearRules* taxrules_current() {
    return taxrules_forYear(g_taxYear.taxYear);
}

// Keyed by edition and not by year because 2025 has two, 125 and 725.
const taxdata::AdjustmentRow* taxrules_adjustments(int editionCode) {
    for (int i = 0; i < taxdata::kAdjustmentRowCount; ++i) {
        if (taxdata::kAdjustmentRows[i].editionCode == editionCode)
            return &taxdata::kAdjustmentRows[i];
    }
    return nullptr;
}
