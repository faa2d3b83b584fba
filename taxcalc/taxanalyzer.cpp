#include "taxanalyzer.h"

namespace {

// The analyzer of this program; owned by whoever installed it.
TaxAnalyzer* g_analyzer = nullptr;

} // namespace

TaxAnalyzer* calc_setAnalyzer(TaxAnalyzer* analyzer) {
    TaxAnalyzer* old = g_analyzer;
    g_analyzer = analyzer;
    return old;
}

void calc_showAnalyzerGrid(const std::string& title, const std::vector<AnalyzerRow>& rows) {
    if (g_analyzer != nullptr)
        g_analyzer->showGrid(title, rows);
}
