#pragma once
// The client's tax-table choice payprov.<client>: the province code, the edition code (the
// edition month digit and the two-digit year, 126 for January 2026), the index of the
// province's table, its row count and then each row's Income, Rate V and Constant K, one item a
// line. The same choice is kept in the payroll settings ("TAXTABLES" / "CURRENT"). A missing
// file means no tax table is chosen.

#include <string>
#include <vector>

class CSettingsStore;

struct TaxTableChoiceRow {
    double income;
    double rate;
    double constant;
};

struct TaxTableChoice {
    std::string provinceCode; // "MAN", at most 11 characters
    int editionCode = 0;
    int provinceIndex = 0;
    int rowCount = 0;
    std::vector<TaxTableChoiceRow> rows; // as many as the file holds, up to the row count
};

// Reads the file; false, with the choice cleared, when it cannot be opened.
bool payprov_readChoiceFile(const char* path, TaxTableChoice& choice);
// Writes the file anew (a new file renamed into place); false, the old file kept and the
// system's error text in error, on failure.
bool payprov_writeChoiceFile(const char* path, const TaxTableChoice& choice, std::string* error = nullptr);
// Stores the choice in the open payroll settings: ProvID, ProvNum, Code, Year (the edition
// code's text without its first character), YearFull (that number plus 2000) and Month (the
// first character).
void payprov_storeChoiceSettings(CSettingsStore& store, const TaxTableChoice& choice);
// The edition code's tax year (two digits after the month digit, plus 2000) and month.
int payprov_editionYear(int editionCode);
int payprov_editionMonth(int editionCode);
