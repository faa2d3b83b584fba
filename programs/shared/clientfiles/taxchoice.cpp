/*
 * Carries a tax-table choice from the loaded tables to the client's payprov. file and the
 * settings, and back from the file into a ProvincialTaxTable. Writing goes to the file first and
 * the settings second, so a failed file write leaves the settings as they were. Both directions
 * use TaxTableChoice as the form in between.
 */
#include "taxchoice.h"

#include "datapath.h"
#include "payprov.h"
#include "text.h"

#include <cstring>
#include <string>

bool payprov_writeChoice(int province, int taxYear, int editionMonth, CSettingsStore& store,
                         TaxChoiceFailure* failure) {
    taxtable_load(province, static_cast<unsigned>(taxYear), editionMonth);
    if (province < 1 || province > kProvinceCount)
        return false;
    const ProvinceSlot& slot = g_provinceTaxTables.slot[province];
    TaxTableChoice choice;
    choice.provinceCode = kProvinceNames[province].code;
    choice.editionCode = g_taxYear.editionCode;
    // A slot with index 0 takes the province number passed in, so province 4 is stored as 4.
    choice.provinceIndex = slot.index != 0 ? slot.index : province;
    choice.rowCount = slot.rowCount;
    // Slot rows count from 1 while choice.rows fills from 0: row 1 lands in rows[0].
    for (int r = 1; r <= slot.rowCount; ++r)
        choice.rows.push_back({slot.rows[r].income, slot.rows[r].rate, slot.rows[r].constant});
    std::string path = db_makeFileName("payprov.");
    std::string error;
    if (!payprov_writeChoiceFile(path.c_str(), choice, &error)) {
        if (failure)
            *failure = {path, error};
        return false;
    }
    payprov_storeChoiceSettings(store, choice);
    return true;
}

void payprov_read(const char* path, ProvincialTaxTable* table) {
    if (!table)
        return;
    std::memset(table, 0, sizeof *table);
    TaxTableChoice choice;
    if (!payprov_readChoiceFile(path, choice))
        return;
    text_copyBounded(table->name, choice.provinceCode.c_str(), sizeof table->name);
    table->editionCode = choice.editionCode;
    table->taxYear = payprov_editionYear(choice.editionCode);
    table->editionMonth = payprov_editionMonth(choice.editionCode);
    table->provinceIndex = choice.provinceIndex;
    table->rowCount = choice.rowCount;
}

void payprov_load() {
    std::string path = db_makeFileName("payprov.");
    payprov_read(path.c_str(), &g_provincialTaxTable);
}
