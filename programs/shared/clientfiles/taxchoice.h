#pragma once
// The client's tax-table choice joined to the compiled-in tables: writing a new choice from the
// loader's tables, and reading the choice into the current provincial table.

#include "taxtable.h"

#include <string>

class CSettingsStore;

// Loads the tables of the province, year and edition month (-1: the loader's choice),
// rewrites the current client's payprov. with the loaded edition and the province's rows, then
// stores the choice in the open payroll settings. Nothing is stored when the file cannot be
// written; false then, with the file's path and the system's error text in the failure.
struct TaxChoiceFailure {
    std::string path;
    std::string error;
};
bool payprov_writeChoice(int province, int taxYear, int editionMonth, CSettingsStore& store,
                         TaxChoiceFailure* failure = nullptr);
// Clears the table and reads the header of a choice file into it: the province code, the
// edition code with its tax year and month, the province index and the row count. A file that
// cannot be opened leaves the table cleared.
void payprov_read(const char* path, ProvincialTaxTable* table);
// payprov_read of the current client's choice into the current provincial table.
void payprov_load();
