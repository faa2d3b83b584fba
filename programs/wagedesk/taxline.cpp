/*
 * Turns the current client's tax-table choice into the texts the window shows, and writes a new
 * choice. taxline_read fills a TaxLineChoice from the payprov. file, and the test and text
 * functions work on that copy alone. taxline_switchTo goes the other way and writes through a
 * settings store, so a choice read earlier must be read again afterwards.
 */
#include "taxline.h"

#include "datapath.h"
#include "settingsstore.h"
#include "taxchoice.h"
#include "taxtable.h"

#include <cstdio>

const char* taxline_monthName(int month) {
    // The empty entry at index 0 lets the month serve as the index, so 7 gives "July".
    static const char* const names[] = {"",     "January", "February",  "March",   "April",    "May",     "June",
                                        "July", "August",  "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? names[month] : "";
}

TaxLineChoice taxline_read() {
    ProvincialTaxTable table{};
    payprov_read(db_makeFileName("payprov."), &table);
    TaxLineChoice choice;
    choice.abbreviation = table.name;
    choice.year = table.taxYear;
    choice.month = table.editionMonth;
    choice.province = table.provinceIndex;
    return choice;
}

bool taxline_isCurrentYear(const TaxLineChoice& choice) {
    return choice.year == kDeskTaxYear;
}

std::string taxline_text(const TaxLineChoice& choice) {
    char text[120];
    std::snprintf(text, sizeof text, "Tables: %s %d (%s)", taxline_monthName(choice.month), choice.year,
                  choice.abbreviation.c_str());
    return text;
}

std::string taxline_continueText(const TaxLineChoice& choice) {
    const char* province =
        choice.province >= 1 && choice.province <= kProvinceCount ? kProvinceNames[choice.province].name : "";
    char text[160];
    std::snprintf(text, sizeof text, "Continue with %s %s %d Tax Tables", province, taxline_monthName(choice.month),
                  choice.year);
    return text;
}

std::string taxline_switchTo(int province, int year) {
    if (province < 1 || province > kProvinceCount)
        return "Please select Province";
    // With kDeskTaxYear at 2026, only 2026 and 2025 pass.
    if (year != kDeskTaxYear && year != kDeskTaxYear - 1)
        return "Please select Year";
    CSettingsStore store;
    store.OpenOrCreate(5);
    TaxChoiceFailure failure;
    const bool written = payprov_writeChoice(province, year, -1, store, &failure);
    // Closed before the result is looked at, so both outcomes release the store.
    store.Close();
    if (!written)
        return "Could not write " + failure.path + "\n\n" + failure.error;
    return std::string();
}
