// taxtable-dump <province 1-13> <year> <month|-1>: prints the year constants and the tax rows
// that the loader puts in force for that province, year and edition month.

#include "taxtable.h"
#include "numtext.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Accepts a whole number only if nothing follows it, so an empty text and "12x" both fail. A
// number too long for strtol comes back as the largest or smallest long, which the range test then
// refuses. On failure the output is left untouched.
bool parseInt(const char* text, long lo, long hi, int* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < lo || v > hi)
        return false;
    *out = static_cast<int>(v);
    return true;
}

// Returns the exit status, so main can print the reason and leave in one statement.
int usage(const char* why) {
    std::fprintf(stderr, "taxtable-dump: %s\nusage: taxtable-dump <province 1-13> <year> <month|-1>\n", why);
    return 2;
}

// Rates are held as fractions: 0.15 prints as 15.0000%.
void printRow(int n, const TaxRow& r) {
    std::printf("  %d  %12.2f  %8.4f%%  %10.2f\n", n, r.income, r.rate * 100.0, r.constant);
}

} // namespace

// Checks every argument before loading anything. The exit status is 0 after a dump, 1 when the
// year has no tables and 2 for wrong arguments.
int main(int argc, char** argv) {
    num_useCNumericLocale();
    if (argc != 4)
        return usage("three arguments are needed");
    int province = 0, year = 0, month = 0;
    if (!parseInt(argv[1], 1, kProvinceCount, &province))
        return usage("the province must be a number from 1 to 13");
    // The range is wide on purpose of the next test: a well-formed year without tables gets its
    // own message and status 1, not the usage text.
    if (!parseInt(argv[2], 0, 9999, &year))
        return usage("the year must be a number");
    if (!taxtable_hasYear(year)) {
        std::fprintf(stderr, "taxtable-dump: no tax tables for %d (tables exist for %d to %d)\n", year,
                     kFirstTableYear, kLastTableYear);
        return 1;
    }
    // The range from -1 to 12 lets 0 through, so 0 is refused separately.
    if (!parseInt(argv[3], -1, 12, &month) || month == 0)
        return usage("the month must be 1 to 12, or -1 for none");

    // Everything printed below is read from global tables, so this call must come first. The year
    // is already known not to be negative, so the cast keeps its value.
    taxtable_load(province, static_cast<unsigned>(year), month);
    const TaxYearConstants& c = g_taxYear;
    std::printf("Tax year %d, edition %d\n", c.taxYear, c.editionCode);
    std::printf("CPP_MAX_EARNINGS      %12.2f\n", c.CPP_MAX_EARNINGS);
    std::printf("CPP2_MAX_EARNINGS     %12.2f\n", c.CPP2_MAX_EARNINGS);
    std::printf("CPP Basic Exemption   %12.2f\n", c.cppBasicExemption);
    std::printf("CPP_PER               %12.4f%%\n", c.CPP_PER * 100.0);
    std::printf("CPP_MAX               %12.2f\n", c.CPP_MAX);
    std::printf("CPP_BASE_MAX          %12.2f\n", c.CPP_BASE_MAX);
    std::printf("CPP2_PER              %12.4f%%\n", c.CPP2_PER * 100.0);
    std::printf("CPP2_MAX              %12.2f\n", c.CPP2_MAX);
    std::printf("EI_MAX_EARNINGS       %12.2f\n", c.EI_MAX_EARNINGS);
    std::printf("UIC_PER               %12.4f%%\n", c.UIC_PER * 100.0);
    std::printf("UIC_MAX               %12.2f\n", c.UIC_MAX);
    std::printf("Employment Credit     %12.2f\n", c.employmentCredit);

    std::printf("Federal basic amount  %12.2f\n", g_federalTaxTable.basicAmount);
    std::printf("Federal rows %d\n", g_federalTaxTable.rowCount);
    // Rows are numbered from 1, so the last one has the index rowCount.
    for (int r = 1; r <= g_federalTaxTable.rowCount; ++r)
        printRow(r, g_federalTaxTable.rows[r]);
    if (year >= 2022) {
        std::printf("Lump-sum rows %d\n", g_lumpSumRates.rowCount);
        for (int r = 1; r <= g_lumpSumRates.rowCount; ++r)
            std::printf("  %d  %12.2f  %8.4f%%\n", r, g_lumpSumRates.income[r],
                        g_lumpSumRates.rate[r] * 100.0);
    }

    // The slots are indexed by province number, which the argument check has kept within 1 to
    // kProvinceCount. The rows further down come from a different table, which holds a single
    // province.
    const ProvinceSlot& s = g_provinceTaxTables.slot[province];
    std::printf("Province %d %s (%s)\n", province, kProvinceNames[province].code,
                kProvinceNames[province].name);
    std::printf("Provincial basic amount %10.2f\n", s.basicAmount);
    // Printed as it stands, unlike the rates above, because it is already a percentage: 4 means
    // 4%.
    std::printf("Default vacation        %10.2f%%\n", s.vacationPercent);
    std::printf("Provincial rows %d\n", g_provincialTaxTable.rowCount);
    // This table keeps its columns in separate arrays, so a row is put together here for printRow;
    // the values must stay in the order of TaxRow's members.
    for (int r = 1; r <= g_provincialTaxTable.rowCount; ++r)
        printRow(r, {g_provincialTaxTable.income[r], g_provincialTaxTable.rate[r],
                     g_provincialTaxTable.constant[r]});
    return 0;
}
