/*
 * Keeps a tax-table choice in a text file with one item a line, and copies it into the settings
 * store. The file has four fixed lines and then three lines for each row, so reader and writer
 * depend on the same positions. The edition code is taken apart as decimal text, its first
 * character being the month and the rest the year.
 */
#include "payprov.h"

#include "filetext.h"
#include "numtext.h"
#include "settingsstore.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kPayrollModule = 5;
constexpr size_t kCodeWidth = 11;

std::string trimmedNumber(double value) {
    char buffer[64];
    num_formatTrimmed(buffer, value);
    return buffer;
}

} // namespace

bool payprov_readChoiceFile(const char* path, TaxTableChoice& choice) {
    choice = TaxTableChoice{};
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return false;
    std::string line;
    std::vector<std::string> lines;
    int end = 0;
    while (end == 0) {
        end = file_readLine(line, file);
        // A blank line in the middle is kept, since dropping it would shift the later items; only
        // an empty last piece is left out.
        if (end == 0 || !line.empty())
            lines.push_back(line);
    }
    std::fclose(file);
    auto at = [&](size_t n) -> std::string { return n < lines.size() ? lines[n] : std::string(); };
    choice.provinceCode = at(0).substr(0, kCodeWidth);
    choice.editionCode = std::atoi(at(1).c_str());
    choice.provinceIndex = std::atoi(at(2).c_str());
    choice.rowCount = std::atoi(at(3).c_str());
    for (int r = 0; r < choice.rowCount && 4 + 3 * static_cast<size_t>(r) + 2 < lines.size(); ++r) {
        size_t first = 4 + 3 * static_cast<size_t>(r);
        choice.rows.push_back({num_parse(lines[first]), num_parse(lines[first + 1]), num_parse(lines[first + 2])});
    }
    return true;
}

bool payprov_writeChoiceFile(const char* path, const TaxTableChoice& choice, std::string* error) {
    std::string text = choice.provinceCode + "\n" + std::to_string(choice.editionCode) + "\n" +
                       std::to_string(choice.provinceIndex) + "\n" + std::to_string(choice.rowCount) + "\n";
    for (int r = 0; r < choice.rowCount && static_cast<size_t>(r) < choice.rows.size(); ++r) {
        const TaxTableChoiceRow& row = choice.rows[static_cast<size_t>(r)];
        text += trimmedNumber(row.income) + "\n" + trimmedNumber(row.rate) + "\n" +
                trimmedNumber(row.constant) + "\n";
    }
    return file_replaceContents(path, text, error);
}

void payprov_storeChoiceSettings(CSettingsStore& store, const TaxTableChoice& choice) {
    std::string code = std::to_string(choice.editionCode);
    std::string year = code.size() > 1 ? code.substr(1) : std::string();
    auto set = [&](const char* key, const std::string& value) {
        store.SetValue(kPayrollModule, "TAXTABLES", "CURRENT", key, "", value.c_str());
    };
    set("ProvID", choice.provinceCode);
    set("ProvNum", std::to_string(choice.provinceIndex));
    set("Code", code);
    set("Year", year);
    set("YearFull", std::to_string(std::atoi(year.c_str()) + 2000));
    set("Month", code.substr(0, 1));
}

int payprov_editionYear(int editionCode) {
    std::string code = std::to_string(editionCode);
    // Code 126 gives 26 + 2000 = 2026. A one-digit code gives 0, where payprov_storeChoiceSettings
    // stores 2000 as YearFull.
    return code.size() > 1 ? std::atoi(code.substr(1, 2).c_str()) + 2000 : 0;
}

int payprov_editionMonth(int editionCode) {
    std::string code = std::to_string(editionCode);
    // The test keeps out a negative code, whose text starts with '-' and not with a digit.
    return editionCode > 0 ? code[0] - '0' : 0;
}
