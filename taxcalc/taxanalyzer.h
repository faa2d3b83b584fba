#pragma once
// The analyzer grids of the tax steps ("Tax Totals - Analyzer", "Provincial Tax - Analyzer"):
// while a work record's analyzer flag is 1 the federal and provincial steps hand their
// intermediate values, in order, to the installed analyzer. By default none is installed and
// nothing is shown; the programs install one that shows the quick-dump grid, tests a recorder.

#include <string>
#include <vector>

struct AnalyzerRow {
    std::string label;
    double value;
};

// How the programs lay the grid out: the quick-dump defaults and its two columns.
inline constexpr int kAnalyzerGridWidth = 250;
inline constexpr int kAnalyzerGridHeight = 500;
inline constexpr int kAnalyzerGridFlag = 1;
struct AnalyzerColumn {
    const char* title;
    int width;
    int chars;
    int align;
};
inline constexpr AnalyzerColumn kAnalyzerColumns[2] = {{"Name", 64, 12, -1}, {"Value", 67, 10, -1}};

class TaxAnalyzer {
public:
    virtual ~TaxAnalyzer() = default;
    // Shows one grid; modal: the calculation goes on when it returns. A value is shown as
    // num_formatTrimmed writes it.
    virtual void showGrid(const std::string& title, const std::vector<AnalyzerRow>& rows) = 0;
};

// Installs the analyzer (nullptr: none) and returns the one it replaces.
TaxAnalyzer* calc_setAnalyzer(TaxAnalyzer* analyzer);
// Hands a grid to the installed analyzer, if any.
void calc_showAnalyzerGrid(const std::string& title, const std::vector<AnalyzerRow>& rows);
