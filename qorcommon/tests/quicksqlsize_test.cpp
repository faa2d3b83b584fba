// The quick SQL report's size from its contents and the work area.
#include "quicksqlreportdlg.h"

#include <gtest/gtest.h>

TEST(QuickSqlReportSize, FollowsTheContentsWithinTheWorkArea) {
    struct Case {
        const char* name;
        int columnPixels, rows, headerArea;
        QRect work;
        QSize size;
    };
    // The width is the columns plus 8 for the frames and 50 more. The height counts one row more
    // than the data: 5 rows give 24 * 6 + 24 + 8 + 5 = 181.
    const QRect screen(0, 0, 1280, 1024);
    // Frame 4, caption 24, scroll bar 17, rows 24 high.
    const Case cases[] = {
        {"three columns of ten characters", 3 * 10 * 10, 5, 0, screen, {300 + 8 + 50, 24 * 6 + 24 + 8 + 5}},
        {"200 rows: 90 % of the height", 300, 200, 0, screen, {358, 1024 * 90 / 100}},
        {"empty result: the least size", 0, 0, 0, screen, {200, 90}},
        {"tiny work area: at least 200 by 90", 0, 0, 0, QRect(0, 0, 100, 60), {200, 90}},
        {"wide columns: 80 % and a scroll bar", 2000, 1, 0, screen,
         {1280 * 80 / 100, 24 * 2 + 24 + 8 + 17 + 5}},
        {"header area added", 300, 1, 105, screen, {358, 24 * 2 + 24 + 8 + 105 + 5}},
    };
    // 200 rows would need 4861 pixels and are cut to 921, 90 % of 1024. Columns of 2000 pixels are
    // cut to 1024, and the height then gains 17 for the scroll bar.
    for (const Case& c : cases) {
        QuickSqlSizing sizing;
        sizing.columnPixels = c.columnPixels;
        sizing.rows = c.rows;
        sizing.headerArea = c.headerArea;
        sizing.workArea = c.work;
        EXPECT_EQ(quicksql_windowSize(sizing), c.size) << c.name;
    }
}
