#pragma once
// The Calculate dialog's Debug commands, without a window: the ISO week table, the split of a
// payment into a series, the loading of any year's and province's tax tables and their listing.

#include "workrecord.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A grid as the quick dump shows it.
struct DebugGrid {
    std::string title;
    int width = 350, height = 650;
    std::vector<std::pair<std::string, int>> columns; // title, width in characters
    std::vector<std::vector<std::string>> rows;
};

// "EI Week Numbers": 24 to 31 December and 1 to 10 January around every new year from 2010 to
// 2037, with the week as the EI-period file keys it ("%d %02d", the year counted from 1900).
DebugGrid debugtools_eiWeekNumbers();

// n copies of the payment, copy i with its first time-sheet line's rate raised by i times the
// increment's whole dollars, each calculated again.
std::vector<WorkRecord> debugtools_splitPayment(const WorkRecord& payment, int n, double increment);

// The year's constants and tables loaded with the edition the loader chooses, and the current
// provincial table rebuilt for the province (index 1 to 13).
void debugtools_loadTaxTable(int province, int year);
// "Provincial Tax - Analyzer": the year's constants and the federal and provincial rows.
DebugGrid debugtools_taxTableGrid(int year);

// Shows a grid in the shared library's quick dump (modal).
void debugtools_showGrid(const DebugGrid& grid);
// While it lives, the engine's analyzer grids go to the shower as grids.
class AnalyzerGridScope {
public:
    explicit AnalyzerGridScope(std::function<void(const DebugGrid&)> show);
    ~AnalyzerGridScope();
    AnalyzerGridScope(const AnalyzerGridScope&) = delete;
    AnalyzerGridScope& operator=(const AnalyzerGridScope&) = delete;

private:
    std::unique_ptr<class TaxAnalyzer> m_analyzer;
    class TaxAnalyzer* m_previous;
};
