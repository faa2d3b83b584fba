/*
 * Fills the process-wide tax tables from the compiled-in figures. A load first stores the year and
 * its constants, then rebuilds the federal table and every province slot for one edition, and last
 * copies one province's rows into the current provincial table. Rows are numbered from 1
 * throughout. All of this is shared global state without locking, so a load changes the figures
 * for every reader in the process.
 */
#include "taxtable.h"
#include "taxtable_data.h"

#include <cstring>

const ProvinceName kProvinceNames[kProvinceCount + 1] = {
    {"", "", ""},
    {"BC", "BC", "British Columbia"},
    {"AB", "AB", "Alberta"},
    {"SASK", "SK", "Saskatchewan"},
    {"MAN", "MB", "Manitoba"},
    {"ONT", "ON", "Ontario"},
    {"NB", "NB", "New Brunswick"},
    {"NS", "NS", "Nova Scotia"},
    {"PEI", "PE", "Prince Edward Island"},
    {"NFLD", "NL", "Newfoundland and Labrador"},
    {"NWT", "NT", "Northwest Territories"},
    {"CAN", "CA", "Canada"},
    {"YK", "YT", "Yukon"},
    {"NU", "NU", "Nunavut"},
};

// The process-wide tables, owned here; the engine and the programs read them after a load.
TaxYearConstants g_taxYear = {
    2026, 126, 74600, 85000, 3500, 4230.45, 416, 3519.45, 0.0595, 0.04, 68900, 0.0163, 1123.07, 1501,
};
FederalTaxTable g_federalTaxTable;
LumpSumRateTable g_lumpSumRates;
ProvinceTaxTables g_provinceTaxTables;
ProvincialTaxTable g_provincialTaxTable;

namespace {

// The province that taxtable_addRow appends to.
ProvinceSlot* g_openProvince = nullptr;

} // namespace

int taxtable_provinceIndex(const char* code) {
    // Without this test an empty code would still give 0, but a null one would reach strcmp.
    if (code == nullptr || *code == '\0')
        return 0;
    // Starts at 1 because element 0 is the blank entry and 0 means not found. The match is exact
    // and case-sensitive: "SASK" and "SK" both give 3, "sk" gives 0.
    for (int i = 1; i <= kProvinceCount; ++i) {
        if (std::strcmp(code, kProvinceNames[i].code) == 0 ||
            std::strcmp(code, kProvinceNames[i].twoLetter) == 0)
            return i;
    }
    return 0;
}

bool taxtable_hasYear(int taxYear) {
    return taxYear >= kFirstTableYear && taxYear <= kLastTableYear;
}

int taxtable_editionCode(unsigned taxYear, int editionMonth) {
    switch (taxYear) {
    case 2013:
        return 113;
    case 2014:
        return 914;
    case 2015:
        return 715;
    case 2016:
        return 716;
    case 2017:
        return 717;
    case 2025:
        // Only 7 and -1 select July. A caller paying in October must pass one of these, since 10
        // would give 125.
        return (editionMonth == 7 || editionMonth == -1) ? 725 : 125;
    default:
        if (taxYear >= 2018 && taxYear <= 2024)
            return 100 + static_cast<int>(taxYear - 2000);
        // Also reached by 2026 itself; 2024, for comparison, gives 100 + 24 = 124 above.
        return 126;
    }
}

void taxtable_setYearConstants(unsigned taxYear) {
    // Stored before the search, so the year changes even when no row matches and the other
    // constants stay as they were.
    g_taxYear.taxYear = static_cast<int32_t>(taxYear);
    for (int i = 0; i < taxdata::kYearConstantsRowCount; ++i) {
        const taxdata::YearConstantsRow& r = taxdata::kYearConstantsRows[i];
        if (r.year != static_cast<int>(taxYear))
            continue;
        g_taxYear.CPP_MAX_EARNINGS = r.ympe;
        g_taxYear.CPP2_MAX_EARNINGS = r.yampe;
        g_taxYear.cppBasicExemption = r.basicExemption;
        g_taxYear.CPP_PER = r.cppRate;
        g_taxYear.CPP_MAX = r.cppMax;
        g_taxYear.CPP2_MAX = r.cpp2Max;
        // The base maximum and the second rate are kept from the year they begin.
        if (r.year >= 2023)
            g_taxYear.CPP_BASE_MAX = r.cppBaseMax;
        if (r.year >= 2024)
            g_taxYear.CPP2_PER = r.cpp2Rate;
        g_taxYear.EI_MAX_EARNINGS = r.eiMaxEarnings;
        g_taxYear.UIC_PER = r.eiRate;
        g_taxYear.UIC_MAX = r.eiMax;
        g_taxYear.employmentCredit = r.employmentCredit;
        break;
    }
    // Runs after the row is copied, and also when no row matched, so a 2024 or later load cannot
    // leave its second ceiling behind. Equal ceilings leave no earnings band between them for a
    // second contribution.
    if (taxYear < 2024) {
        g_taxYear.CPP2_MAX_EARNINGS = g_taxYear.CPP_MAX_EARNINGS;
        g_taxYear.CPP2_MAX = 0;
    }
}

void taxtable_openProvince(int province, double basicAmount, double vacationPercent) {
    if (province < 0 || province >= kProvinceSlots) {
        // Closing the slot makes the addRow calls that follow do nothing, instead of adding to the
        // province opened before.
        g_openProvince = nullptr;
        return;
    }
    ProvinceSlot& s = g_provinceTaxTables.slot[province];
    s.rowCount = 0;
    s.index = province;
    s.basicAmount = basicAmount;
    s.vacationPercent = vacationPercent;
    g_openProvince = &s;
}

void taxtable_addRow(double income, double rate, double constant) {
    // Rows beyond the eighth are dropped without a message.
    if (g_openProvince == nullptr || g_openProvince->rowCount >= kMaxTaxRows)
        return;
    ProvinceSlot& s = *g_openProvince;
    // Counting first puts the first row at index 1 and the eighth at index 8, the last element of
    // the array.
    ++s.rowCount;
    s.rows[s.rowCount] = {income, rate, constant};
}

namespace {

double basicAmountOf(int editionCode, int jurisdiction) {
    for (int i = 0; i < taxdata::kBasicAmountRowCount; ++i) {
        const taxdata::BasicAmountRow& r = taxdata::kBasicAmountRows[i];
        if (r.editionCode == editionCode && r.jurisdiction == jurisdiction)
            return r.basicAmount;
    }
    // An edition without a figure for the jurisdiction gets 0, which the caller cannot tell from a
    // stored 0.
    return 0;
}

// One year's loader: the edition code, the federal table, the lump-sum rates from 2022, then
// every province in index order.
void loadEdition(unsigned taxYear, int editionCode) {
    g_taxYear.editionCode = editionCode;

    // Resetting the count is enough: old rows stay in memory, but readers stop at rowCount.
    g_federalTaxTable.rowCount = 0;
    for (int i = 0; i < taxdata::kBracketRowCount; ++i) {
        const taxdata::BracketRow& r = taxdata::kBracketRows[i];
        if (r.editionCode == editionCode && r.jurisdiction == taxdata::FED &&
            g_federalTaxTable.rowCount < kMaxTaxRows) {
            ++g_federalTaxTable.rowCount;
            g_federalTaxTable.rows[g_federalTaxTable.rowCount] = {r.income, r.rate, r.constant};
        }
    }
    g_federalTaxTable.basicAmount = basicAmountOf(editionCode, taxdata::FED);

    // Earlier years leave the rates of a previous load in place; the lumpSumRates switch of the
    // year rules is likewise on only from 2022.
    if (taxYear >= 2022) {
        g_lumpSumRates.rowCount = 3;
        g_lumpSumRates.income[1] = 0;
        g_lumpSumRates.rate[1] = 0.10;
        g_lumpSumRates.income[2] = 5000;
        g_lumpSumRates.rate[2] = 0.20;
        g_lumpSumRates.income[3] = 15000;
        g_lumpSumRates.rate[3] = 0.30;
    }

    for (int p = 1; p <= kProvinceCount; ++p) {
        // The province index doubles as the jurisdiction number, so p selects both the basic
        // amount and the brackets. Rows enter the slot in the order of kBracketRows.
        taxtable_openProvince(p, basicAmountOf(editionCode, p), p == ProvSASK ? 5.77 : 4.0);
        for (int i = 0; i < taxdata::kBracketRowCount; ++i) {
            const taxdata::BracketRow& r = taxdata::kBracketRows[i];
            if (r.editionCode == editionCode && r.jurisdiction == p)
                taxtable_addRow(r.income, r.rate, r.constant);
        }
    }
    // A later addRow without an openProvince is then ignored instead of extending Nunavut, the
    // last slot filled.
    g_openProvince = nullptr;
}

} // namespace

void taxtable_load(int province, unsigned taxYear, int editionMonth) {
    // Takes the year as given, not tableYear: for 2030 the year in force becomes 2030 while the
    // tables below are those of edition 126.
    taxtable_setYearConstants(taxYear);
    // Years without tables of their own get the newest tables.
    const unsigned tableYear = (taxYear >= 2013 && taxYear <= 2025) ? taxYear : 2026;
    loadEdition(tableYear, taxtable_editionCode(tableYear, editionMonth));

    ProvincialTaxTable& t = g_provincialTaxTable;
    // The federal table and all province slots are already loaded here; only the current
    // provincial table ends up empty.
    if (province < 1 || province > kProvinceCount) {
        t.rowCount = 0;
        return;
    }
    const ProvinceSlot& s = g_provinceTaxTables.slot[province];
    // Only the rows are copied. The name, provinceIndex and edition fields of this table keep
    // their values, so whoever changes the province must set them too.
    t.rowCount = s.rowCount;
    for (int r = 1; r <= s.rowCount; ++r) {
        t.income[r] = s.rows[r].income;
        t.rate[r] = s.rows[r].rate;
        t.constant[r] = s.rows[r].constant;
    }
}
