#pragma once
// The tax-table check of each opening of a client: a client whose tax-table choice is not the
// program's current edition (January 2026) is offered the switch; a switch into the new year
// reminds of the year-end close-out and can start it.

#include "taxtable.h"

#include <functional>
#include <string>
#include <vector>

inline constexpr int kCurrentTaxYear = 2026;
inline constexpr int kCurrentEditionMonth = 1;

// "January" to "December" for 1 to 12, empty otherwise.
const char* taxcheck_monthName(int month);

// The current client's choice as payprov. holds it (a missing file gives a cleared table).
ProvincialTaxTable taxcheck_readChoice();
bool taxcheck_isCurrent(const ProvincialTaxTable& choice);

struct TaxYearItem {
    int year;
    std::string text;
};
// The year list of the dialog, newest first.
std::vector<TaxYearItem> taxcheck_yearItems();
std::string taxcheck_titleText();
std::string taxcheck_notYetText(const ProvincialTaxTable& choice);
std::string taxcheck_questionText(const ProvincialTaxTable& choice);
// The dialog's Continue with "Switch to": the message when refused, empty after the switch
// (payprov. and the TAXTABLES settings rewritten).
std::string taxcheck_switchTo(int province, int year);
std::string taxcheck_reminderText(int previousYear);
// "Loaded %s %d (%s) Tax Tables" of the current choice.
std::string taxcheck_loadedText();

// The whole check. runDialog shows the choice dialog and tells whether it switched. The result
// is true when the year-end close-out is to start; the loaded-tables text goes to paneText.
bool taxcheck_run(const std::function<bool()>& runDialog, std::string* paneText);
