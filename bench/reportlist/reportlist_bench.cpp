// Seconds the list takes to fill, sort by each kind of column, find and empty itself.
// Usage: QT_QPA_PLATFORM=offscreen reportlist_bench [rows] (default 20000).

#include "reportctrl.h"
#include "numtext.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Comes after QApplication, which on Unix takes up the environment's locale, because the
    // amounts below are formatted with "%.2f" and need a decimal point whatever the user's
    // settings.
    num_useCNumericLocale();
    int rows = argc > 1 ? std::atoi(argv[1]) : 20000;
    CReportCtrl list;
    list.resize(800, 600);
    list.AddColumn({"Employee", 'A', 6, ""});
    list.AddColumn({"Name", '@', 30, ""});
    list.AddColumn({"Amount", 'C', 12, ""});
    list.AddColumn({"Date", 'G', 9, ""});
    list.AddColumn({"Hours", 'B', 6, ""});
    // The fixed seed gives every run of one build the same rows, so the times of two runs can be
    // compared.
    std::mt19937 random(7);
    auto start = Clock::now();
    for (int i = 0; i < rows; ++i) {
        int row = list.InsertRow(-1, "");
        char text[32];
        std::snprintf(text, sizeof text, "%06d", static_cast<int>(random() % 999999));
        list.SetCellText(row, 0, text);
        std::snprintf(text, sizeof text, "Name %08u", static_cast<unsigned>(random()));
        list.SetCellText(row, 1, text);
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(random() % 1000000) / 100.0);
        list.SetCellText(row, 2, text);
        // Month 01 to 12, day 01 to 28, a letter A to C and a digit, such as "0315B4"; stopping at
        // day 28 keeps the day valid in every month.
        std::snprintf(text, sizeof text, "%02d%02d%c%d", static_cast<int>(random() % 12 + 1),
                      static_cast<int>(random() % 28 + 1), static_cast<char>('A' + random() % 3),
                      static_cast<int>(random() % 10));
        list.SetCellText(row, 3, text);
        list.SetCellInt(row, 4, static_cast<int>(random() % 80));
    }
    std::printf("fill %d rows      %.3f s\n", rows, seconds(start));
    const char* names[] = {"employee", "name", "amount", "date", "hours"};
    for (int column = 0; column < 5; ++column) {
        start = Clock::now();
        // Each sort starts from the order the sort before it left, so changing the order of the
        // columns changes what is measured.
        list.SortByColumn(column, true);
        std::printf("sort by %-9s %.3f s\n", names[column], seconds(start));
    }
    start = Clock::now();
    // No cell text holds a "z", so the search has no early hit to stop at.
    int hit = list.FindText("zzz", 0, -1, false);
    std::printf("find (no hit)     %.3f s (%d)\n", seconds(start), hit);
    // Selecting every second row stays outside the timing, as the clock restarts after it: 10,000
    // of 20,000 rows.
    for (int row = 0; row < list.GetRowCount(); row += 2)
        list.SetRowState(row, RPT_SELECT);
    start = Clock::now();
    int counted = list.CountRows(RPT_SELECTED);
    int selected = list.DeleteRows(RPT_SELECTED);
    std::printf("delete selected   %.3f s (%d of %d)\n", seconds(start), selected, counted);
    start = Clock::now();
    // The checks set here on all rows give the next call its rows, so each row changes state
    // twice.
    list.SetRowsState(RPT_ALL, RPT_SELECT | RPT_CHECK);
    list.SetRowsState(RPT_CHECKED, RPT_DESELECT | RPT_UNCHECK);
    std::printf("set rows state    %.3f s\n", seconds(start));
    start = Clock::now();
    int deleted = list.DeleteRows(RPT_ALL);
    std::printf("delete all        %.3f s (%d)\n", seconds(start), deleted);
    return 0;
}
