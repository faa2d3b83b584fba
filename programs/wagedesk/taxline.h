#pragma once
// The main window's tax-table line: which tables the current client's choice (payprov.) names,
// and the switch to another province and year offered while they are not the program's tax
// year's.

#include <string>

inline constexpr int kDeskTaxYear = 2026;

// "January" to "December" for 1 to 12; an empty name otherwise.
const char* taxline_monthName(int month);

struct TaxLineChoice {
    std::string abbreviation; // line 1
    int year = 0;             // from the edition code of line 2
    int month = 0;
    int province = 0; // line 3
};
// The current client's choice; a missing file gives year 0, month 0 and empty texts.
TaxLineChoice taxline_read();
bool taxline_isCurrentYear(const TaxLineChoice& choice);
// "Tables: %s %d (%s)".
std::string taxline_text(const TaxLineChoice& choice);
// "Continue with %s %s %d Tax Tables" (province name, month name, year).
std::string taxline_continueText(const TaxLineChoice& choice);
// Switches the client to the province's tables of the year: empty when switched, else the
// message to show ("Please select Province", "Please select Year", or why payprov. could not be
// written).
std::string taxline_switchTo(int province, int year);
