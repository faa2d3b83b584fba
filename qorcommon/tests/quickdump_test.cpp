/*
 * Drives the quick dump through its calls and checks both the window it shows and the model behind
 * it. The calls fill one shared model, which quickdump_model() exposes, and _quickdumpShow() opens
 * a modal window over it. As that call blocks, showAndRead() queues a reader beforehand that
 * copies the window into a Shown and then closes it. The model outlives a single test, so the
 * fixture resets it and sets the defaults each time. The size rule is also checked alone through
 * quickdump_windowSize().
 */
#include "qorcommon.h"
#include "quickdumpdlg.h"

#include "reportctrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// What the shown window held, read before it closes.
struct Shown {
    bool shown = false;
    QString title;
    QSize size;
    int rows = 0;
    int columns = 0;
    std::vector<std::string> firstColumn;
    std::vector<bool> hidden;
    bool headerVisible = true;
    int columnPixels = 0;
};

// The timer has to be queued before _quickdumpShow(), which returns only once its modal window
// closes; the lambda runs inside that window's event loop. Capturing seen by reference works
// because this function is still waiting in the call at that time.
Shown showAndRead() {
    Shown seen;
    QTimer::singleShot(0, [&seen] {
        auto* dialog = qobject_cast<CQuickDumpDlg*>(QApplication::activeModalWidget());
        // With no dialog up, shown stays false, which the tests assert on before reading the rest.
        if (!dialog)
            return;
        CReportCtrl* list = dialog->list();
        seen.shown = true;
        seen.title = dialog->windowTitle();
        seen.size = dialog->size();
        seen.rows = list->GetRowCount();
        seen.columns = list->GetColumnCount();
        for (int r = 0; r < seen.rows; ++r)
            seen.firstColumn.push_back(list->GetItemText(r, 0) + "|" + list->GetItemText(r, seen.columns - 1));
        for (int c = 0; c < seen.columns; ++c)
            seen.hidden.push_back(list->isColumnHidden(c));
        // isHidden() reports whether the header itself was hidden, while isVisible() would also
        // depend on its parents.
        seen.headerVisible = !list->horizontalHeader()->isHidden();
        for (int c = 0; c < seen.columns; ++c)
            seen.columnPixels += list->columnWidth(c);
        // Ends the modal loop; without it _quickdumpShow() would not return.
        dialog->reject();
    });
    _quickdumpShow();
    return seen;
}

class QuickDumpTest : public ::testing::Test {
protected:
    // A reset leaves the title as it was, so the defaults must be set again for each test to start
    // alike.
    void SetUp() override {
        _quickdumpReset();
        _quickdumpDefaults("Tax Analyzer", 250, 500, 1);
    }
};

} // namespace

TEST(QuickDumpGeometry, SizeFollowsColumnsRowsAndMinimums) {
    struct Case {
        const char* name;
        std::vector<int> widths;
        int rows, minWidth, minHeight;
        bool headers;
        QSize size;
    };
    // The expected heights come to 80 plus 25 a row with headers and 20 less without: 3 rows give
    // 155 or 135, and 30 rows would give 830 but stop at 600. Widths go by 9 pixels a character:
    // 130 characters need 1170 and stop at 800, while 22 need 198 and rise to the minimum of 250.
    const Case cases[] = {
        {"small table, asked 250 x 500", {12, 10}, 3, 250, 500, true, {250, 500}},
        {"no minimum height, 30 rows capped", {12, 10}, 30, 700, -1, true, {700, 600}},
        {"no headers, 20 less", {12, 10}, 3, 250, -1, false, {250, 135}},
        {"headers", {12, 10}, 3, 250, -1, true, {250, 155}},
        {"wide columns capped at 800", {60, 40, 30}, 2, 250, -1, true, {800, 130}},
        {"character width times the columns", {30, 10}, 1, 250, 100, true, {9 * 42, 105}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quickdump_windowSize(c.widths, c.rows, c.minWidth, c.minHeight, c.headers, 9.0), c.size)
            << c.name;
}

TEST_F(QuickDumpTest, ShowsTheRowsOnceAtTheirSizeAndASecondShowingIsEmpty) {
    EXPECT_EQ(_quickdumpAddColumn("Name", '@', 12, -1), -1);
    _quickdumpAddColumn("Value", 'C', 10, -1);
    _quickdumpAddRowEx("Gross", "1000.00");
    _quickdumpAddRowEx("CPP", "55.50");
    // A null value leaves its cell empty, hence "EI|" below.
    _quickdumpAddRowEx("EI", nullptr);
    const Shown first = showAndRead();
    ASSERT_TRUE(first.shown);
    EXPECT_EQ(first.title, "Tax Analyzer");
    EXPECT_EQ(first.size, QSize(250, 500));
    EXPECT_EQ(first.rows, 3);
    EXPECT_EQ(first.columns, 2);
    EXPECT_EQ(first.firstColumn, (std::vector<std::string>{"Gross|1000.00", "CPP|55.50", "EI|"}));
    EXPECT_GE(first.columnPixels, 200) << "the columns fill the window";

    // Nothing is added in between, so this proves that showing empties the rows and columns but
    // keeps the title.
    const Shown second = showAndRead();
    ASSERT_TRUE(second.shown);
    EXPECT_EQ(second.title, "Tax Analyzer");
    EXPECT_EQ(second.rows, 0);
    EXPECT_EQ(second.columns, 0);
}

TEST_F(QuickDumpTest, SortsHidesAndLeavesOutTheHeaders) {
    _quickdumpDefaults("Close-out History", 700, -1, 0);
    // A width of 0 hides the column, yet its texts can still be read from the list, as the row
    // check does.
    _quickdumpAddColumn("", '@', 0, -1);
    _quickdumpAddColumn("Module", '@', 8, -1);
    _quickdumpAddColumn("Type", '@', 10, -1);
    _quickdumpAddRowEx("2", "PAY", "c");
    _quickdumpAddRowEx("1", "GL", "a");
    _quickdumpAddRowEx("3", "AR", "b");
    // The column counts from 0, so this sorts by Type: a, b, c brings the rows out as 1, 3, 2.
    _quickdumpSort(2, 1);
    const Shown seen = showAndRead();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.firstColumn, (std::vector<std::string>{"1|a", "3|b", "2|c"}));
    EXPECT_EQ(seen.hidden, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(seen.headerVisible);
    EXPECT_EQ(seen.size, QSize(700, 135));
}

TEST_F(QuickDumpTest, LimitsKeepWhatIsHeld) {
    for (int c = 0; c < 16; ++c)
        _quickdumpAddColumn(("C" + std::to_string(c)).c_str(), '@', 2, -1);
    EXPECT_EQ(quickdump_model().columns.size(), 15u) << "a sixteenth column is ignored";
    const std::string longCell(100, 'x');
    for (int r = 0; r < 2001; ++r)
        _quickdumpAddRowEx(longCell.c_str(), nullptr);
    EXPECT_EQ(quickdump_model().rows.size(), 2000u) << "a 2,001st row is ignored";
    EXPECT_EQ(quickdump_model().rows[0][0].size(), 80u);

    // Rows count from 1 and columns from 0 here, so this lands in rows[0][3]. The three calls
    // after it miss by one each, on row 2001, column 15 and row 0, and must change nothing.
    _quickdumpSetData(1, 3, "set");
    EXPECT_EQ(quickdump_model().rows[0][3], "set");
    _quickdumpSetData(2001, 0, "beyond");
    _quickdumpSetData(1, 15, "beyond");
    _quickdumpSetData(0, 0, "beyond");
    EXPECT_EQ(quickdump_model().rows[0][0], longCell.substr(0, 80));
    EXPECT_EQ(quickdump_model().rows.size(), 2000u);

    EXPECT_EQ(_quickdumpReset(), 0);
    EXPECT_TRUE(quickdump_model().columns.empty());
    EXPECT_EQ(quickdump_model().sortColumn, -1);
    EXPECT_EQ(quickdump_model().title, "Tax Analyzer") << "the title stays";
}
