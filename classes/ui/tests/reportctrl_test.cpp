/*
 * Tests a report list whose typed columns turn stored field texts into display texts and back, and
 * which sorts, searches, moves, checks and colours its rows. Most tests use the list the fixture
 * puts on a shown dialog: they add columns first, then rows, act on the list and read cells,
 * states or widths back. A column's type letter decides how its cells are formatted, aligned and
 * compared. The demonstration flag lives in the global session, which TearDown resets for the next
 * test.
 */
#include "reportctrl.h"

#include "resources.h"
#include "sessionenvironment.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A dialog with one list on it, big enough to show a few columns.
class ReportList : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.resize(600, 300);
        list = new CReportCtrl(&dialog);
        list->setGeometry(0, 0, 600, 300);
        dialog.show();
    }
    void TearDown() override { g_session = SessionEnvironment{}; }

    // The assertion leaves only this helper, not the calling test. A refused column is reported by
    // its title.
    void addColumns(const std::vector<CReportColumnDef>& columns) {
        for (const auto& c : columns)
            ASSERT_GE(list->AddColumn(c), 0) << c.title;
    }
    // One row per text, in column 0 through SetCellText.
    void addRows(const std::vector<std::string>& texts, int column = 0) {
        for (const auto& t : texts) {
            // Row -1 appends, and the returned index is where the row went.
            int row = list->InsertRow(-1, "");
            list->SetCellText(row, column, t.c_str());
        }
    }
    std::vector<std::string> column(int c) const {
        std::vector<std::string> out;
        for (int r = 0; r < list->GetRowCount(); ++r)
            out.push_back(list->GetItemText(r, c));
        return out;
    }

    QWidget dialog;
    CReportCtrl* list = nullptr;
};

using Texts = std::vector<std::string>;

} // namespace

TEST_F(ReportList, CellsShowTheDisplayFormAndGiveBackTheStoredForm) {
    // Holds one conversion: the text put in, the text on screen and the text read back. The name
    // only labels a failure.
    struct Case {
        const char* name;
        CReportColumnDef column;
        const char* stored;
        const char* shown;
        const char* readBack;
    };
    // Dates are stored as month, day and two year characters. A letter in the year's first place
    // counts decades from 2000: "A4" is 2004 and "C4" 2024, while plain "95" is 1995. Impossible
    // dates become empty both ways, so 0229A5 is lost because 2005 has no 29 February. Zero-padded
    // numbers are filled up to the column's width when read back, but all zeros read back empty.
    // Money shows at least two decimals, and a picture pads it to the picture's length, here ten
    // characters.
    const Case cases[] = {
        {"zero-padded number", {"Emp", 'A', 6, ""}, "000123", "123", "000123"},
        {"all zeros", {"Emp", 'A', 6, ""}, "000000", "", ""},
        {"account code", {"Account", 'E', 8, ""}, "1000000", "1000-000", "1000000"},
        {"money without a picture", {"Amount", 'C', 12, ""}, "1234.5", "1234.50", "1234.50"},
        {"money with three decimals", {"Amount", 'C', 12, ""}, "1234.567", "1234.567", "1234.567"},
        {"money zero", {"Amount", 'C', 12, ""}, "0", "0.00", "0.00"},
        {"money with a picture", {"Amount", 'C', 12, "###,###.##"}, "1234.5", "  1,234.50", "  1,234.50"},
        {"leap day", {"Date", 'G', 9, ""}, "0229A4", "29-Feb-04", "0229A4"},
        {"no leap day", {"Date", 'G', 9, ""}, "0229A5", "", ""},
        {"month 13", {"Date", 'G', 9, ""}, "1301A0", "", ""},
        {"1990s date", {"Date", 'G', 9, ""}, "031595", "15-Mar-95", "031595"},
        {"empty date reads back empty", {"Date", 'G', 9, ""}, "", "", ""},
        // e acute and a cedilla in the files' code page, shown in the Windows one.
        {"accented name",
         {"Name", '@', 20, ""},
         "Ren\x82 Fran\x87ois  ",
         "Ren\xE9 Fran\xE7ois",
         "Ren\x82 Fran\x87ois"},
    };
    for (const auto& c : cases) {
        // The type belongs to the column, so each case needs a new one. The last case leaves its
        // column in place for the checks after the loop.
        list->DeleteRows(RPT_ALL);
        list->DeleteAllColumns();
        addColumns({c.column});
        int row = list->InsertRow(-1, "");
        list->SetCellText(row, 0, c.stored);
        EXPECT_EQ(list->GetItemText(row, 0), c.shown) << c.name;
        EXPECT_EQ(list->GetCellValue(row, 0), c.readBack) << c.name;
        EXPECT_STREQ(list->GetCellValueBuf(row, 0), c.readBack) << c.name;
    }
    // Shown dates typed by hand read back with the decade letter.
    int row = list->InsertRow(-1, "");
    list->SetItemTextRaw(row, 0, "15-Mar-95");
    // The column left over is a text column, so it is the 'G' passed here that makes the text read
    // as a date.
    EXPECT_STREQ(list->GetCellValueTyped(row, 0, 'G', 6), "031595");
    list->SetItemTextRaw(row, 0, "29-Feb-04");
    EXPECT_STREQ(list->GetCellValueTyped(row, 0, 'G', 6), "0229A4");
}

TEST_F(ReportList, NumbersAndColumnsByType) {
    addColumns({{"Hours", 'B', 8, ""}, {"Rate", 'D', 8, ""}, {"Date", 'G', 9, ""}, {"Name", '@', 20, ""}});
    int row = list->InsertRow(-1, "x");
    // With -1 decimals a number keeps just the digits it needs: 12.5 stays "12.5" and 40.0 becomes
    // "40". A count of 3 rounds 2/3 to "0.667".
    list->SetCellNumber(row, 0, 12.5, -1);
    EXPECT_EQ(list->GetItemText(row, 0), "12.5");
    list->SetCellNumber(row, 0, 40.0, -1);
    EXPECT_EQ(list->GetItemText(row, 0), "40");
    list->SetCellNumber(row, 1, 2.0 / 3.0, 3);
    EXPECT_EQ(list->GetItemText(row, 1), "0.667");
    list->SetCellInt(row, 0, -7);
    EXPECT_EQ(list->GetItemText(row, 0), "-7");
    // Numbers align right, dates centre and text left. GetColumnAlignment gives the same answer as
    // a number, 2 for right and 1 for centre.
    EXPECT_EQ(list->GetColumnAlignLetter(0), 'R');
    EXPECT_EQ(list->GetColumnAlignLetter(1), 'R');
    EXPECT_EQ(list->GetColumnAlignLetter(2), 'C');
    EXPECT_EQ(list->GetColumnAlignLetter(3), 'L');
    EXPECT_EQ(list->GetColumnAlignment(0), 2);
    EXPECT_EQ(list->GetColumnAlignment(2), 1);
    // 20 characters at 9 pixels, plus one.
    EXPECT_EQ(list->columnWidth(3), 181);
    EXPECT_EQ(list->GetColumnTitle(3), "Name");
}

TEST_F(ReportList, OutOfRangeAndOverLongAreRefused) {
    addColumns({{"Name", '@', 10, ""}});
    int row = list->InsertRow(-1, "Smith");
    // Reads outside the list give a neutral value instead of failing: an empty text, key 0, tag or
    // image -1, or kNoColor. Callers cannot tell such a key from a stored 0.
    EXPECT_EQ(list->GetCellValue(5, 0), "");
    EXPECT_EQ(list->GetCellValue(row, 3), "");
    EXPECT_EQ(list->GetCellValue(-1, 0), "");
    EXPECT_EQ(list->GetRowKey(-1), 0);
    EXPECT_EQ(list->GetRowTag(9), -1);
    EXPECT_EQ(list->GetItemImage(0, 4), -1);
    EXPECT_EQ(list->GetCellBackColor(0, 4), kNoColor);
    EXPECT_EQ(list->MoveRow(3, 0), -1);
    EXPECT_FALSE(list->DeleteRow(1, false));
    EXPECT_FALSE(list->DeleteColumn(2));
    EXPECT_FALSE(list->EnsureCellVisible(0, 2, false));
    EXPECT_EQ(list->GetColumnTitle(1), "");
    // Only column 0 exists, so columns 1 and -1 are both refused, and 0 is returned without
    // sorting.
    EXPECT_EQ(list->SortByColumn(1, true), 0);
    EXPECT_EQ(list->SortByColumn(-1, true), 0);
    // Writes outside the list are ignored and do not create rows or columns, as the unchanged text
    // and row count show.
    list->SetCellText(row, -1, "x");
    list->SetCellText(row, 1, "x");
    list->SetCellText(4, 0, "x");
    EXPECT_EQ(list->GetItemText(row, 0), "Smith");
    EXPECT_EQ(list->GetRowCount(), 1);

    // A picture longer than the table holds.
    EXPECT_EQ(list->AddColumn({"Amount", 'C', 12, "###,###,###,###,###.##"}), -1);
    // The cell setter refuses the 22-character picture too and leaves the old text in place,
    // rather than cutting the picture short.
    list->SetCellTextTyped(row, 0, "12", 'C', 12, "###,###,###,###,###.##");
    EXPECT_EQ(list->GetItemText(row, 0), "Smith");
    EXPECT_EQ(list->GetColumnCount(), 1);
    // No more columns than the tables hold.
    for (int i = 1; i < CReportCtrl::kMaxColumns; ++i)
        ASSERT_EQ(list->AddColumn({"c", '@', 1, ""}), i);
    EXPECT_EQ(list->AddColumn({"one too many", '@', 1, ""}), -1);
    EXPECT_EQ(list->InsertColumn(0, "one too many", 0, 10, 0), -1);
    EXPECT_EQ(list->GetColumnCount(), CReportCtrl::kMaxColumns);
}

TEST_F(ReportList, SortComparesNumbersDatesAndTexts) {
    struct Case {
        const char* name;
        int type;
        Texts texts;
        Texts ascending;
    };
    // "100%" compares as the number 100, but "1,000" is no number, so it compares as text and goes
    // before "900" because '1' is less than '9'. Dates sort by their real day although the cells
    // hold the shown form: as plain text "01-Jan-00" would come before "31-Dec-99". Capitals
    // precede small letters, hence "Bob" before "alice".
    const Case cases[] = {
        {"numbers and a percentage", '@', {"10", "9", "100%"}, {"9", "10", "100%"}},
        {"thousands separators sort as text", '@', {"900", "1,000"}, {"1,000", "900"}},
        {"negative and decimal numbers", '@', {"2.5", "-3", "0"}, {"-3", "0", "2.5"}},
        {"dates by the decade rule",
         'G',
         {"0101A0", "123199", "0315C4", "0101F1"},
         {"31-Dec-99", "01-Jan-00", "15-Mar-24", "01-Jan-51"}},
        {"texts case-sensitively", '@', {"bob", "Bob", "alice"}, {"Bob", "alice", "bob"}},
    };
    for (const auto& c : cases) {
        list->DeleteRows(RPT_ALL);
        list->DeleteAllColumns();
        addColumns({{"Value", c.type, 12, ""}});
        addRows(c.texts);
        list->SortByColumn(0, true);
        EXPECT_EQ(column(0), c.ascending) << c.name;
        list->SortByColumn(0, false);
        // The reversed list is a valid expectation because no case holds equal values, whose order
        // would otherwise matter.
        Texts descending(c.ascending.rbegin(), c.ascending.rend());
        EXPECT_EQ(column(0), descending) << c.name;
    }
}

TEST_F(ReportList, RowsMoveWithTheirDataWhenSorted) {
    addColumns({{"Name", '@', 12, ""}, {"Amount", 'C', 10, ""}});
    const Texts names = {"Carol", "Alice", "Bob"};
    // Gives each row a key, an amount and a colour made from its first position, so that anything
    // left behind by the sort shows up. Carol is row 0 with key 100, 10.00 and blue 0.
    for (int i = 0; i < 3; ++i) {
        int row = list->InsertRow(-1, names[static_cast<std::size_t>(i)].c_str());
        list->SetCellNumber(row, 1, 10.0 * (i + 1), 2);
        list->SetRowKey(row, 100 + i);
        list->SetCellBackColor(row, 1, rgbColor(1, 2, i), false);
    }
    list->SetRowState(0, RPT_SELECT | RPT_FOCUS);
    std::vector<std::pair<int, long long>> notes;
    // Packs both values into one number: the 1 expected below means w is 0 and l is 1, matching
    // column 0 sorted ascending. The 77 returned here has to come back from SortByColumn.
    list->setMessageHandler([&](int message, long long w, long long l) {
        notes.emplace_back(message, w * 10 + l);
        return 77;
    });
    EXPECT_EQ(list->SortByColumn(0, true), 77);
    EXPECT_EQ(column(0), (Texts{"Alice", "Bob", "Carol"}));
    EXPECT_EQ(column(1), (Texts{"20.00", "30.00", "10.00"}));
    EXPECT_EQ(list->GetRowKey(0), 101);
    EXPECT_EQ(list->FindRowByKey(100), 2);
    EXPECT_EQ(list->GetCellBackColor(2, 1), rgbColor(1, 2, 0));
    // Carol kept her selection and the focus.
    EXPECT_EQ(list->GetRowState(2), RPT_SELECTED | RPT_UNCHECKED | RPT_FOCUSED);
    EXPECT_EQ(list->FindNextRow(RPT_SELECTED, -1), 2);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], (std::pair<int, long long>(RPT_SORTED, 1)));
    EXPECT_EQ(list->sortColumn(), 0);
    // Inserting, moving and raw texts forget the sort.
    list->InsertRow(-1, "Dave");
    EXPECT_EQ(list->sortColumn(), -1);
    // Sorts again first, so that MoveRow has a sort to forget. Target 9 is past the end and
    // becomes the last of four rows, index 3.
    list->SortByColumn(1, false);
    EXPECT_EQ(list->MoveRow(0, 9), 3);
    EXPECT_EQ(list->sortColumn(), -1);
}

TEST_F(ReportList, HeaderClicksSortAscendingThenDescending) {
    addColumns({{"Name", '@', 12, ""}, {"Hours", 'B', 8, ""}});
    const Texts names = {"b", "c", "a"};
    // As texts these would sort 12, 40, 5, so the order 5, 12, 40 shows that the column compares
    // numbers.
    const Texts hours = {"5", "40", "12"};
    for (int i = 0; i < 3; ++i) {
        int row = list->InsertRow(-1, names[static_cast<std::size_t>(i)].c_str());
        list->SetCellText(row, 1, hours[static_cast<std::size_t>(i)].c_str());
    }
    QHeaderView* header = list->GetHeader();
    auto click = [&](int section) {
        // Aims at the middle of the section, because near its edges a header click can begin a
        // resize instead.
        QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                  header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    click(0);
    EXPECT_EQ(column(0), (Texts{"a", "b", "c"}));
    EXPECT_EQ(list->sortAscending(), 1);
    click(0);
    EXPECT_EQ(column(0), (Texts{"c", "b", "a"}));
    EXPECT_EQ(list->sortAscending(), 0);
    // A click on another column starts ascending again, even though the last sort was descending.
    click(1);
    EXPECT_EQ(column(1), (Texts{"5", "12", "40"}));
    EXPECT_EQ(list->sortColumn(), 1);
    EXPECT_EQ(list->sortAscending(), 1);
    // Without header sorting a click leaves the order alone.
    EXPECT_EQ(list->EnableHeaderSort(false), 1);
    EXPECT_EQ(list->sortColumn(), -1);
    click(0);
    EXPECT_EQ(column(1), (Texts{"5", "12", "40"}));
}

TEST_F(ReportList, SeparatorRowsKeepTheirPlaces) {
    addColumns({{"Name", '@', 12, ""}});
    addRows({"d", "b", "-----", "z", "a", "m", "-----", "y", "x"});
    // Set before sorting, as it marks the rows that stay put. The rows between separators, here
    // groups of two, three and two, are sorted separately and do not cross into another group.
    list->setSeparatorText("-----");
    list->SortByColumn(0, true);
    EXPECT_EQ(column(0), (Texts{"b", "d", "-----", "a", "m", "z", "-----", "x", "y"}));
    list->SortByColumn(0, false);
    EXPECT_EQ(column(0), (Texts{"d", "b", "-----", "z", "m", "a", "-----", "y", "x"}));
}

TEST_F(ReportList, FindTextWrapsAndFlashes) {
    // A width of 0 hides the last column. Its cells all hold "smith", so if hidden columns were
    // searched, rows 1 and 3 would be found as well.
    addColumns({{"Emp", 'A', 6, ""}, {"Name", '@', 20, ""}, {"Hidden", '@', 0, ""}});
    const Texts names = {"Smith", "Jones", "Smithers", "Brown"};
    for (int i = 0; i < 4; ++i) {
        int row = list->InsertRow(-1, "");
        list->SetCellText(row, 0, ("00012" + std::to_string(i)).c_str());
        list->SetCellText(row, 1, names[static_cast<std::size_t>(i)].c_str());
        list->SetCellText(row, 2, "smith");
    }
    ColorRef before = list->GetCellBackColor(0, 1);
    EXPECT_EQ(list->FindText("smith", 0, -1, false), 0);
    // A ColorRef keeps red in its lowest byte, so this is yellow.
    EXPECT_EQ(list->GetCellBackColor(0, 1), 0x00FFFFu);
    // A direction of 0 starts at the top, while 1 goes on from the last hit. The old flash is
    // undone before the new cell is marked.
    EXPECT_EQ(list->FindText("smith", 1, -1, false), 2);
    EXPECT_EQ(list->GetCellBackColor(0, 1), before);
    EXPECT_EQ(list->GetCellBackColor(2, 1), 0x00FFFFu);
    // Round the end back to the top.
    EXPECT_EQ(list->FindText("smith", 1, -1, false), 0);
    EXPECT_EQ(list->FindText("smith", 1, -1, false), 2);
    EXPECT_EQ(list->FindText("smith", -1, -1, false), 0);
    // Backwards from the top the search starts over at the top.
    EXPECT_EQ(list->FindText("smith", -1, -1, false), 0);
    // With the last argument true the whole cell must match, so "Smithers" is passed over and the
    // search wraps round to "Smith".
    EXPECT_EQ(list->FindText("smith", 1, -1, true), 0);
    // Zero-padded numbers are searched without their zeros; patterns match anywhere.
    EXPECT_EQ(list->FindText("122", 0, 0, true), 2);
    // The # does not match the n of "Jones". A failed search still takes the flash off the
    // previous hit.
    EXPECT_EQ(list->FindText("o#es", 0, -1, false), -1);
    EXPECT_EQ(list->GetCellBackColor(2, 1), before);
    EXPECT_EQ(list->FindText("?own", 0, 1, false), 3);
    // The flash ends by itself.
    list->FlashCell(1, 1, 0);
    EXPECT_EQ(list->GetCellBackColor(3, 1), before);
    // qWait runs the event loop, without which the flash would not end. The loop gives up after
    // 3000 waits of 10 ms, about 30 seconds.
    for (int i = 0; i < 3000 && list->GetCellBackColor(1, 1) != before; ++i)
        QTest::qWait(10);
    EXPECT_EQ(list->GetCellBackColor(1, 1), before);
}

TEST_F(ReportList, RowStatesMasksAndChecks) {
    addColumns({{"Name", '@', 12, ""}});
    addRows({"a", "b", "c", "d"});
    list->setCheckMode(1);
    // Mode 1 lets several rows be checked together. All four stay checked when the mode changes to
    // 2, so the next check has something to clear.
    EXPECT_EQ(list->SetRowsState(RPT_ALL, RPT_CHECK), 4);
    EXPECT_EQ(list->CountRows(RPT_CHECKED), 4);
    list->setCheckMode(2);
    // In check mode 2 checking a row unchecks every other row, those above it as well.
    EXPECT_EQ(list->SetRowState(1, RPT_CHECK | RPT_SELECT), 1);
    EXPECT_EQ(list->CountRows(RPT_CHECKED), 1);
    EXPECT_EQ(list->FindNextRow(RPT_CHECKED, -1), 1);
    EXPECT_EQ(list->FindNextRow(RPT_CHECKED, 1), -1);
    // Flags in one mask must all hold for a row to count, and only row 1 is both checked and
    // selected.
    EXPECT_EQ(list->CountRows(RPT_CHECKED | RPT_SELECTED), 1);
    list->SetRowsState(RPT_ALL, RPT_UNCHECK);
    EXPECT_TRUE(list->SetRowCheck(2, true));
    EXPECT_EQ(list->CountRows(RPT_CHECKED), 1);
    // With no state asked for, or no rows named by the mask, nothing is done and the result is 0.
    EXPECT_EQ(list->SetRowState(0, 0), 0);
    EXPECT_EQ(list->SetRowsState(0, RPT_SELECT), 0);
    // A row that cannot be selected stays unselected, and that counts as done.
    list->GetRowData(3)->flags = kRowNotSelectable;
    EXPECT_EQ(list->SetRowState(3, RPT_SELECT), 1);
    EXPECT_EQ(list->GetRowState(3) & RPT_SELECTED, 0);
    list->SetRowState(0, RPT_SELECT);
    // The start value works as a cursor: a negative one begins at the top, each hit stores its row
    // there, and the next call looks below it. Rows 0 and 1 are selected, so the third call
    // returns 0.
    int start = -5, key = -1;
    list->SetRowKey(1, 42);
    EXPECT_EQ(list->GetNextSelectedKey(&start, &key), 1);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(list->GetNextSelectedKey(&start, &key), 1);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(key, 42);
    EXPECT_EQ(list->GetNextSelectedKey(&start, &key), 0);
    // Deleting the selected rows leaves the others in order; scattered rows as well, with the
    // columns, selection and focus of the rows kept.
    {
        CReportCtrl many(&dialog);
        many.AddColumn({"Name", '@', 12, ""});
        many.AddColumn({"Hours", 'B', 6, ""});
        for (int i = 0; i < 100; ++i)
            many.SetCellInt(many.InsertRow(-1, std::to_string(i).c_str()), 1, i);
        // Selects the 50 even rows. Row 51 is selected too but has the focus, so the mask below,
        // which asks for unfocused rows, spares it.
        for (int i = 0; i < 100; i += 2)
            many.SetRowState(i, RPT_SELECT);
        many.SetRowState(51, RPT_SELECT | RPT_FOCUS);
        many.SetRowCheck(53, true);
        EXPECT_EQ(many.DeleteRows(RPT_UNCHECKED | RPT_UNFOCUSED | RPT_SELECTED), 50);
        EXPECT_EQ(many.GetRowCount(), 50);
        EXPECT_EQ(many.columnWidth(0), 109);
        // Only odd rows are left, so new row r holds the number 2r + 1: row 25 is the old 51 and
        // row 26 the old 53.
        EXPECT_EQ(many.GetItemText(0, 0), "1");
        EXPECT_EQ(many.GetItemText(25, 1), "51");
        EXPECT_EQ(many.GetRowState(25), RPT_SELECTED | RPT_UNCHECKED | RPT_FOCUSED);
        EXPECT_EQ(many.GetRowState(26), RPT_UNSELECTED | RPT_CHECKED | RPT_UNFOCUSED);
        EXPECT_EQ(many.CountRows(RPT_SELECTED), 1);
    }
    // Deleting the selected rows leaves the others in order.
    EXPECT_EQ(list->DeleteRows(RPT_SELECTED), 2);
    EXPECT_EQ(column(0), (Texts{"c", "d"}));
    list->SetRowTag(0, 7);
    list->SetRowTag(1, 7);
    // With several matches, true finds the last one and false the first.
    EXPECT_EQ(list->FindRowByTag(7, true), 1);
    EXPECT_EQ(list->FindRowByTag(7, false), 0);
    EXPECT_EQ(list->CountRowsWithTag(7), 2);
    EXPECT_EQ(list->DeleteRows(RPT_ALL), 2);
}

TEST_F(ReportList, MoveRowCarriesTextsStateAndData) {
    addColumns({{"Name", '@', 12, ""}, {"Hours", 'B', 6, ""}});
    addRows({"a", "b", "c"});
    list->SetCellText(0, 1, "8");
    list->SetRowKey(0, 5);
    list->SetRowState(0, RPT_SELECT);
    // The target is the row's final index, counted after it has been taken out: moving "a" from 0
    // to 2 puts it last of three. A negative target becomes 0.
    EXPECT_EQ(list->MoveRow(0, 2), 2);
    EXPECT_EQ(column(0), (Texts{"b", "c", "a"}));
    EXPECT_EQ(list->GetItemText(2, 1), "8");
    EXPECT_EQ(list->GetRowKey(2), 5);
    EXPECT_EQ(list->GetRowState(2) & RPT_SELECTED, RPT_SELECTED);
    EXPECT_EQ(list->MoveRow(2, -4), 0);
    EXPECT_EQ(column(0), (Texts{"a", "b", "c"}));
    // With true, the selection passes to the row that takes the deleted one's place; "b" was not
    // selected before.
    EXPECT_TRUE(list->DeleteRow(0, true));
    EXPECT_EQ(list->GetRowState(0) & RPT_SELECTED, RPT_SELECTED);
}

TEST_F(ReportList, ColumnsInsertedAndDeletedCarryTheirCells) {
    addColumns({{"Name", '@', 12, ""}, {"Hours", 'B', 6, ""}});
    addRows({"a", "b"});
    list->SetCellText(1, 1, "40");
    // The new column pushes Hours from index 1 to 2 together with its cells.
    EXPECT_EQ(list->InsertColumn(1, "Dept", LVCFMT_LEFT, 50, 1), 1);
    EXPECT_EQ(list->GetItemText(1, 2), "40");
    EXPECT_EQ(list->GetItemText(1, 1), "");
    // The row data holds one entry per column and has to grow with the list, or cell colours would
    // belong to the wrong column.
    EXPECT_EQ(list->GetRowData(1)->cells.size(), 3u);
    EXPECT_EQ(list->GetRowData(1)->cells[1].backColor, CReportModel::windowColor());
    // A position past the end appends, so 9 becomes index 3.
    EXPECT_EQ(list->InsertColumn(9, "Last", LVCFMT_LEFT, 50, 9), 3);
    // The flag must go away with its column; otherwise a later column at index 3 would inherit it.
    list->setColumnFlags(3, 1);
    EXPECT_TRUE(list->DeleteColumn(3));
    EXPECT_EQ(list->columnFlags(3), 0);
    EXPECT_TRUE(list->DeleteColumn(0));
    EXPECT_EQ(list->GetItemText(1, 1), "40");
    EXPECT_EQ(list->DeleteAllColumns(), 1);
    EXPECT_EQ(list->GetColumnCount(), 0);
}

TEST_F(ReportList, DemonstrationClientHidesUserColumns) {
    // Set before the columns are added, because their widths are decided then.
    g_session.demoClient = 1;
    addColumns(
        {{"Name", '@', 12, ""}, {"User", '@', 8, ""}, {"Last user", '@', 8, ""}, {"Client", '@', 4, ""}});
    // The user columns stay in the list with width 0, so the indexes of the columns behind them do
    // not shift. "Client" keeps its natural 4 * 9 + 1 = 37.
    EXPECT_EQ(list->GetColumnCount(), 4);
    EXPECT_EQ(list->columnWidth(0), 109);
    EXPECT_EQ(list->columnWidth(1), 0);
    EXPECT_EQ(list->columnWidth(2), 0);
    EXPECT_EQ(list->columnWidth(3), 37);
}

TEST_F(ReportList, ColumnsFitTheClientArea) {
    addColumns({{"Name", '@', 20, ""}, {"Amount", 'C', 10, ""}, {"Note", '@', 10, ""}});
    list->setOwnerDrawnCells(1);
    list->FitColumnsToClient(1, 0);
    int width = list->viewport()->width();
    int total = list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2);
    // The sum must match exactly, with no pixels lost when the spare width is shared out.
    EXPECT_EQ(total, width);
    EXPECT_GT(list->columnWidth(0), list->columnWidth(1));
    // Too narrow a list keeps the natural widths unless shrinking is allowed.
    list->setGeometry(0, 0, 120, 200);
    list->FitColumnsToClient(0, 1);
    EXPECT_GE(list->columnWidth(0), 181);
    list->FitColumnsToClient(1, 1);
    EXPECT_LT(list->columnWidth(0), 100);
}

TEST_F(ReportList, StyleIsAlwaysCorrected) {
    CReportCtrl created;
    QRect area(10, 10, 200, 100);
    // Asks for styles the list does not support. They are dropped, the report, child, visible and
    // scroll styles are added, and single selection is kept.
    ASSERT_TRUE(created.Create(&dialog, 5021, &area, LVS_SMALLICON | LVS_EDITLABELS | LVS_SINGLESEL));
    EXPECT_EQ(created.GetStyle() & (LVS_SMALLICON | LVS_EDITLABELS), 0u);
    EXPECT_EQ(created.GetStyle() & (WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LVS_REPORT),
              WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LVS_REPORT);
    EXPECT_EQ(created.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(created.property("controlId").toInt(), 5021);
    EXPECT_EQ(created.geometry(), area);
    // The first argument names styles to remove and the second those to add. Visible and report
    // cannot be removed and no-scroll cannot be added, but hiding the header works.
    created.ModifyStyle(WS_VISIBLE | LVS_REPORT, LVS_NOCOLUMNHEADER | LVS_NOSCROLL);
    EXPECT_EQ(created.GetStyle() & (WS_VISIBLE | LVS_REPORT), WS_VISIBLE | LVS_REPORT);
    EXPECT_EQ(created.GetStyle() & LVS_NOSCROLL, 0u);
    EXPECT_FALSE(created.GetHeader()->isVisible());
    created.AddColumn({"Name", '@', 10, ""});
    // Without a header the title reads empty, even though the column was given one.
    EXPECT_EQ(created.GetColumnTitle(0), "");
    EXPECT_EQ(created.EnableHeaderSort(true), 0);
    // Full row selection and cell images come on top of whatever is asked for.
    created.SetExtendedStyle(LVS_EX_GRIDLINES);
    EXPECT_EQ(created.GetExtendedStyle(), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
    EXPECT_TRUE(created.showGrid());
    created.SetGridLines(false);
    EXPECT_FALSE(created.showGrid());
}

TEST_F(ReportList, AlternateRowsAndCellColours) {
    addColumns({{"Name", '@', 12, ""}});
    addRows({"a", "b", "c"});
    list->SetCellBackColor(1, 0, rgbColor(10, 20, 30), false);
    // kNoColor here picks a built-in tint and does not switch the shading off; the first argument
    // does that. The value 0xFFF9F6 holds blue in its high byte, so it equals QColor(0xF6, 0xF9,
    // 0xFF).
    list->SetAlternateRowColor(true, kNoColor);
    EXPECT_EQ(list->alternateRowColor(), 0xFFF9F6u);
    CReportModel* model = list->reportModel();
    // Asks the model for the painted background, where the row shading and a cell's own colour are
    // combined.
    auto background = [&](int row) {
        return model->data(model->index(row, 0), Qt::BackgroundRole).value<QColor>();
    };
    // An odd row given its own colour keeps it.
    EXPECT_EQ(background(1), QColor(10, 20, 30));
    // Taking the cell's own colour away lets the row shading show. Row 2 is even and keeps the
    // plain window colour.
    list->SetCellBackColor(1, 0, kNoColor, true);
    EXPECT_EQ(background(1), QColor(0xF6, 0xF9, 0xFF));
    EXPECT_EQ(background(2), ui_qcolor(CReportModel::windowColor()));
    // The value -2 stands for a shade derived from the window colour, at 98 percent, instead of a
    // fixed tint.
    list->SetAlternateRowColor(true, static_cast<ColorRef>(-2));
    EXPECT_EQ(list->alternateRowColor(), ui_shadeColor(CReportModel::windowColor(), 98.0f));
    list->SetAlternateRowColor(false, 0);
    EXPECT_EQ(list->alternateRowColor(), kNoColor);
    // (-1, -1) colours every cell.
    list->SetCellBackColor(-1, -1, rgbColor(1, 1, 1), false);
    EXPECT_EQ(list->GetCellBackColor(0, 0), rgbColor(1, 1, 1));
    EXPECT_EQ(list->GetCellBackColor(2, 0), rgbColor(1, 1, 1));
}

TEST_F(ReportList, FoundRowsAreScrolledIntoView) {
    // By the width rule these columns need 271 + 361 + 361 = 993 pixels in a list 600 wide, so the
    // last one can only be shown by scrolling sideways.
    addColumns({{"Name", '@', 30, ""}, {"Code", '@', 40, ""}, {"Note", '@', 40, ""}});
    for (int i = 0; i < 200; ++i) {
        int row = list->InsertRow(-1, ("name " + std::to_string(i)).c_str());
        list->SetCellText(row, 2, i == 150 ? "needle" : "hay");
    }
    EXPECT_EQ(list->FindText("needle", 0, -1, true), 150);
    // visualRect is relative to the viewport, so a cell scrolled out of view has its corner
    // outside the viewport's rectangle.
    QRect cell = list->visualRect(list->reportModel()->index(150, 2));
    EXPECT_TRUE(list->viewport()->rect().contains(cell.topLeft())) << "row 150 column 2 shown";
    EXPECT_GT(list->horizontalScrollBar()->value(), 0);
    // Going back to the first cell has to undo the sideways scroll as well as the vertical one.
    EXPECT_TRUE(list->EnsureCellVisible(0, 0, true));
    EXPECT_EQ(list->horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(
        list->viewport()->rect().contains(list->visualRect(list->reportModel()->index(0, 0)).topLeft()));
}
