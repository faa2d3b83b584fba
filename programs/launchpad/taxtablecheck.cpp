/*
 * Decides whether a client's tax tables are out of date and supplies the texts and the switch for
 * the choice dialog. taxcheck_run() reads the stored choice, lets the caller's dialog run when it
 * is not current, and asks about the year-end after a switch away from an older year. The dialog
 * itself calls taxcheck_switchTo(), which rewrites the stored choice. Nothing is cached: the
 * choice is read from the file again whenever it is needed, so later texts show the result of a
 * switch.
 */
#include "taxtablecheck.h"

#include "datapath.h"
#include "msgseam.h"
#include "settingsstore.h"
#include "taxchoice.h"

#include <cstdio>

const char* taxcheck_monthName(int month) {
    static const char* const names[] = {"",     "January", "February",  "March",   "April",    "May",     "June",
                                        "July", "August",  "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? names[month] : "";
}

ProvincialTaxTable taxcheck_readChoice() {
    ProvincialTaxTable table{};
    payprov_read(db_makeFileName("payprov"), &table);
    return table;
}

// Year and month must both match: another edition of the same year still brings up the dialog.
bool taxcheck_isCurrent(const ProvincialTaxTable& choice) {
    return choice.taxYear == kCurrentTaxYear && choice.editionMonth == kCurrentEditionMonth;
}

std::vector<TaxYearItem> taxcheck_yearItems() {
    std::vector<TaxYearItem> items;
    // Newest first, down to and including 2025; with 2026 as the current year this gives "January
    // - 2026" and "July - 2025".
    for (int year = kCurrentTaxYear; year >= 2025; --year) {
        const char* month = "January";
        if (year == 2025 || year == 2017 || year == 2016 || year == 2015)
            month = "July";
        else if (year == 2014)
            month = "September";
        char text[40];
        std::snprintf(text, sizeof text, "%s - %d", month, year);
        items.push_back({year, text});
    }
    return items;
}

std::string taxcheck_titleText() {
    return std::to_string(kCurrentTaxYear) + " Tax Tables are Available";
}

namespace {
const char* provinceName(int index) {
    // The names are counted from 1. The index comes from a file and is 0 in a cleared table, so it
    // is checked before the lookup.
    return index >= 1 && index <= kProvinceCount ? kProvinceNames[index].name : "";
}
} // namespace

std::string taxcheck_notYetText(const ProvincialTaxTable& choice) {
    char text[160];
    std::snprintf(text, sizeof text, "Not yet, continue with %s %s %d Tax Tables", provinceName(choice.provinceIndex),
                  taxcheck_monthName(choice.editionMonth), static_cast<int>(choice.taxYear));
    return text;
}

std::string taxcheck_questionText(const ProvincialTaxTable& choice) {
    char text[160];
    std::snprintf(text, sizeof text, "Are you finished %s %d and ready to switch to %s %d ?", "",
                  static_cast<int>(choice.taxYear), "January", kCurrentTaxYear);
    return text;
}

std::string taxcheck_switchTo(int province, int year) {
    // Both checks come before the settings store is opened, so a refusal changes nothing.
    // CTaxTableChoiceDlg::OnOK compares these two texts word for word; a new wording has to be
    // made there too.
    if (province < 1 || province > kProvinceCount)
        return "Please select Province";
    if (year < 2013 || year > kCurrentTaxYear)
        return "Please select Year";
    CSettingsStore store;
    store.OpenOrCreate(5);
    payprov_writeChoice(province, static_cast<unsigned>(year), -1, store);
    store.Close();
    return std::string();
}

std::string taxcheck_reminderText(int previousYear) {
    char text[800];
    std::snprintf(text, sizeof text,
                  "Year-End Reminder:\n\n"
                  "- A Year-End is required to switch from %d to %s\n"
                  "- During Year-End, T4 Data for %d will be stored to do T4s later\n"
                  "- Once Year-End is complete set  Federal and Provincial TD1 amounts for all employees\n"
                  " ( In Client Configuration -> Set TD1 Amounts )\n"
                  "\n\nProceed to Year-End ?\n",
                  previousYear, std::to_string(kCurrentTaxYear).c_str(), previousYear);
    return text;
}

std::string taxcheck_loadedText() {
    const ProvincialTaxTable choice = taxcheck_readChoice();
    char text[120];
    std::snprintf(text, sizeof text, "Loaded %s %d (%s) Tax Tables", taxcheck_monthName(choice.editionMonth),
                  static_cast<int>(choice.taxYear), choice.name);
    return text;
}

bool taxcheck_run(const std::function<bool()>& runDialog, std::string* paneText) {
    bool yearEnd = false;
    // Kept from before the dialog, which may rewrite the file; the old year is needed for the
    // comparison and the reminder.
    const ProvincialTaxTable before = taxcheck_readChoice();
    // The order matters: the dialog opens only for outdated tables, and the year is compared only
    // after a switch. A client already in 2026 with another edition month gets the dialog but no
    // year-end reminder.
    if (!taxcheck_isCurrent(before) && runDialog && runDialog() && before.taxYear != kCurrentTaxYear) {
        if (msg_box(taxcheck_reminderText(before.taxYear), "Year End Required", MsgYesNo) == AnswerYes)
            yearEnd = true;
        else
            msg_box("Warning - You must run a Year-End manually before entering payroll for the new year\n\n"
                    "If you don't you will double-up annual totals",
                    "Year-End Bypassed");
    }
    // Read again after the dialog, so the text names the tables now in force.
    if (paneText)
        *paneText = taxcheck_loadedText();
    return yearEnd;
}
