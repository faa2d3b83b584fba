/*
 * Supplies the figures behind the debugging tools: a calendar of week numbers around New Year,
 * copies of a payment with rising rates, the tax constants in use, and the tables a TaxAnalyzer
 * reports during a calculation. Tables are built as DebugGrid values and shown separately, by
 * debugtools_showGrid or by a function the caller passes in. The tax grid reads global tables, so
 * debugtools_loadTaxTable has to run for the wanted province and year before
 * debugtools_taxTableGrid.
 */
#include "debugtools.h"

#include "calcframe.h"
#include "datetext.h"
#include "numtext.h"
#include "qorcommon.h"
#include "taxanalyzer.h"
#include "taxtable.h"
#include "text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The Date text of a day: month, day, the decade letter and the year's last digit.
std::string dateText(int year, int month, int day) {
    char text[16];
    // 24 December 2010 gives "1224B0" and 5 January 2037 gives "0105D7": 'A' stands for the 2000s,
    // and each further decade moves one letter on.
    std::snprintf(text, sizeof text, "%02d%02d%c%d", month, day, static_cast<char>('A' + (year - 2000) / 10),
                  year % 10);
    return text;
}

// "%W (%a)" of the C library, in its own C-locale words.
std::string weekAndDay(int year, int month, int day) {
    // Days before each month in a common year; the leap day is added from March on, so 1 March
    // 2012 is day 60 counted from 0.
    static const int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int yday = before[month - 1] + day - 1 + (leap && month > 2 ? 1 : 0);
    // Zeller-free: days since 1 January 1900 (a Monday).
    long days = 0;
    for (int y = 1900; y < year; ++y)
        days += ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0) ? 366 : 365;
    days += yday;
    const int wday = static_cast<int>((days + 1) % 7); // 0 Sunday
    // Weeks start on Monday, and the days before the year's first Monday are week 0. 1 January
    // 2010, a Friday, gives (0 + 7 - 4) / 7 = 0, and Monday 4 January gives (3 + 7 - 0) / 7 = 1.
    const int week = (yday + 7 - ((wday + 6) % 7)) / 7;
    static const char* const names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    char text[24];
    std::snprintf(text, sizeof text, "%02d (%s)", week, names[wday]);
    return text;
}

std::string amount(double value) {
    std::string text = num_formatPicture("#,###,###.##", value);
    // The picture can pad on the left, so leading blanks are cut off; a text of blanks alone
    // becomes empty.
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// Passes each table the calculation reports on as a two-column grid. The function given must not
// be empty, because showGrid calls it directly.
class GridAnalyzer : public TaxAnalyzer {
public:
    explicit GridAnalyzer(std::function<void(const DebugGrid&)> show) : m_show(std::move(show)) {}
    void showGrid(const std::string& title, const std::vector<AnalyzerRow>& rows) override {
        DebugGrid grid;
        grid.title = title;
        grid.width = kAnalyzerGridWidth;
        grid.height = kAnalyzerGridHeight;
        for (const AnalyzerColumn& c : kAnalyzerColumns)
            grid.columns.emplace_back(c.title, c.chars);
        for (const AnalyzerRow& r : rows) {
            char value[64];
            grid.rows.push_back({r.label, num_formatTrimmed(value, r.value)});
        }
        m_show(grid);
    }

private:
    std::function<void(const DebugGrid&)> m_show;
};

} // namespace

DebugGrid debugtools_eiWeekNumbers() {
    DebugGrid grid;
    grid.title = "EI Week Numbers";
    grid.columns = {{"Year", 6}, {"Date", 6}, {"Week ISO", 12}, {"Day", 12}};
    // The ISO week is shown with its own year, which can differ from the calendar year: 1 January
    // 2011 reads "2010 52" beside "00 (Sat)" in the last column.
    auto row = [&](const std::string& year, int y, int month, int day) {
        int weekYear = 0, week = 0;
        date_isoWeek(dateText(y, month, day).c_str(), &weekYear, &week);
        char iso[24], shown[16];
        std::snprintf(iso, sizeof iso, "%d %02d", weekYear, week);
        std::snprintf(shown, sizeof shown, "%s-%02d", month == 12 ? "Dec" : "Jan", day);
        grid.rows.push_back({year, shown, iso, weekAndDay(y, month, day)});
    };
    // Each pass covers one turn of the year: 8 days of December, 10 of the following January and a
    // blank row, 19 rows in all. The year is written only on the first row of each month's part.
    for (int y = 2010; y <= 2037; ++y) {
        for (int d = 24; d <= 31; ++d)
            row(d == 24 ? std::to_string(y) : "", y, 12, d);
        for (int d = 1; d <= 10; ++d)
            row(d == 1 ? std::to_string(y + 1) : "", y + 1, 1, d);
        grid.rows.push_back({"", "", "", ""});
    }
    return grid;
}

std::vector<WorkRecord> debugtools_splitPayment(const WorkRecord& payment, int n, double increment) {
    std::vector<WorkRecord> out;
    // Only whole units of the increment count: 2.75 steps by 2, so three copies of a rate of 20
    // get 20, 22 and 24. An increment below 1 leaves the rates equal.
    const double whole = std::trunc(increment);
    for (int i = 0; i < n; ++i) {
        // Every copy starts from the untouched payment, so the steps do not add up from copy to
        // copy, and only the first line's rate changes. A count of 0 or less gives an empty
        // result.
        out.push_back(payment);
        WorkRecord& w = out.back();
        w.payTransaction.rate[0] += i * whole;
        calc_computePayment(&w);
    }
    return out;
}

void debugtools_loadTaxTable(int province, int year) {
    // The year's constants are set before the tables are loaded, and the edition is read from
    // g_taxYear only after both calls.
    taxtable_setYearConstants(static_cast<unsigned>(year));
    taxtable_load(province, static_cast<unsigned>(year), -1);
    const int edition = g_taxYear.editionCode;
    ProvincialTaxTable& t = g_provincialTaxTable;
    // The whole table is cleared first, so that no rows of a longer table loaded earlier remain
    // behind the new ones.
    t = ProvincialTaxTable{};
    text_copyBounded(t.name, kProvinceNames[province].code, sizeof t.name);
    t.editionCode = edition;
    t.taxYear = year;
    t.editionMonth = edition / 100;
    t.provinceIndex = province;
    const ProvinceSlot& slot = g_provinceTaxTables.slot[province];
    t.rowCount = slot.rowCount;
    // Rows count from 1 in the source and in the target; element 0 is not filled.
    for (int i = 1; i <= slot.rowCount && i <= kMaxTaxRows; ++i) {
        t.income[i] = slot.rows[i].income;
        t.rate[i] = slot.rows[i].rate;
        t.constant[i] = slot.rows[i].constant;
    }
}

// The year passed in is only the text of the first row. The figures come from the globals, so it
// has to be the year that was loaded last.
DebugGrid debugtools_taxTableGrid(int year) {
    DebugGrid grid;
    grid.title = "Provincial Tax - Analyzer";
    grid.columns = {{"Name", 20}, {"Value", 12}};
    const TaxYearConstants& c = g_taxYear;
    auto add = [&](const std::string& name, const std::string& value) { grid.rows.push_back({name, value}); };
    add("Tax Year  ", std::to_string(year));
    add("Federal  ", "");
    add("  CPP_MAX_EARNINGS", amount(c.CPP_MAX_EARNINGS));
    add("  CPP_MAX", amount(c.CPP_MAX));
    // Rates are held as fractions and shown as percentages, here and in the "Rate V" rows: 0.0495
    // appears as 4.95.
    add("  CPP_PER", amount(c.CPP_PER * 100));
    add("  CPP Basic Exemption", amount(c.cppBasicExemption));
    add("  EI_MAX_EARNINGS ", amount(c.EI_MAX_EARNINGS));
    add("  UIC_MAX", amount(c.UIC_MAX));
    add("  UIC_PER", amount(c.UIC_PER * 100));
    add("  Employment Credit", amount(c.employmentCredit));
    for (int i = 1; i <= g_federalTaxTable.rowCount; ++i) {
        add("Federal " + std::to_string(i), "");
        add("  Income", amount(g_federalTaxTable.rows[i].income));
        add("  Rate V", amount(g_federalTaxTable.rows[i].rate * 100));
        add("  Constant K", amount(g_federalTaxTable.rows[i].constant));
    }
    const ProvincialTaxTable& t = g_provincialTaxTable;
    for (int i = 1; i <= t.rowCount; ++i) {
        add("Provincial " + std::to_string(i), "");
        add("  Income", amount(t.income[i]));
        add("  Rate V", amount(t.rate[i] * 100));
        add("  Constant K", amount(t.constant[i]));
    }
    return grid;
}

// The quick dump calls take no handle and so work on one shared grid. The order matters: reset,
// title and size, columns, rows, and the display last.
void debugtools_showGrid(const DebugGrid& grid) {
    _quickdumpReset();
    _quickdumpDefaults(grid.title.c_str(), grid.width, grid.height, 1);
    for (const auto& [title, width] : grid.columns)
        _quickdumpAddColumn(title.c_str(), '@', width, -1);
    int r = 0;
    for (const auto& row : grid.rows) {
        _quickdumpAddRowEx(nullptr);
        // Data rows are numbered from 1 and columns from 0, so r is raised before the cells are
        // set.
        ++r;
        for (size_t c = 0; c < row.size(); ++c)
            _quickdumpSetData(r, static_cast<int>(c), row[c].c_str());
    }
    _quickdumpShow();
}

// m_previous is initialised from m_analyzer.get(), so m_analyzer has to stay declared before it in
// the class. While the object lives, the calculation reports to this analyzer.
AnalyzerGridScope::AnalyzerGridScope(std::function<void(const DebugGrid&)> show)
    : m_analyzer(std::make_unique<GridAnalyzer>(std::move(show))), m_previous(calc_setAnalyzer(m_analyzer.get())) {}

AnalyzerGridScope::~AnalyzerGridScope() {
    // The earlier analyzer is put back before m_analyzer is destroyed, as members go only after
    // this body. Nested scopes must end in reverse order, or an analyzer already destroyed would
    // be installed again.
    calc_setAnalyzer(m_previous);
}
