/*
 * Works the list through clicks and key presses and checks cell editing, the grid's focus cell,
 * check boxes and group selection. Input goes to the viewport, the list or its editor widget; the
 * tests then compare the list's state with the messages recorded by its handler. Several tests run
 * a table of cases on one list, so each case first sets the modes and row states it depends on,
 * and cell texts changed by one case are still there for the next. The dialog must be active
 * before a test begins, as typing needs keyboard focus.
 */
#include "reportctrl.h"

#include "input.h"
#include "scriptedmessages.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Message {
    int message;
    long long wParam;
    long long lParam;
};

// A dialog with a list of three typed columns and three rows, its messages recorded.
class ReportEdit : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.resize(600, 300);
        list = new CReportCtrl(&dialog);
        list->setGeometry(0, 0, 600, 300);
        // Comes back as the lParam of a commit message once setNotifyById is on, which the commit
        // test relies on.
        list->setProperty("controlId", 1207);
        list->AddColumn({"Code", '@', 8, ""});
        list->AddColumn({"Amount", 'C', 10, ""});
        list->AddColumn({"Name", '@', 12, ""});
        const char* rows[][3] = {
            {"A1", "10.00", "Adams"}, {"B2", "20.00", "Brown"}, {"C3", "30.00", "Clark"}};
        for (auto& r : rows) {
            // The row is added empty and its cells are filled through the index that InsertRow
            // returns. The handler is set later, so none of this is recorded.
            int row = list->InsertRow(-1, "");
            for (int c = 0; c < 3; ++c)
                list->SetCellText(row, c, r[c]);
        }
        list->setMessageHandler([this](int message, long long w, long long l) {
            messages.push_back({message, w, l});
            return 0LL;
        });
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    int count(int message) const {
        int n = 0;
        for (const Message& m : messages)
            n += m.message == message;
        return n;
    }
    // Searches from the newest message back and gives null when there is none, so tests assert on
    // the result before using it. The pointer goes into the vector and is invalid after the next
    // message or a clear.
    const Message* last(int message) const {
        for (auto it = messages.rbegin(); it != messages.rend(); ++it)
            if (it->message == message)
                return &*it;
        return nullptr;
    }
    QPoint cellCentre(int row, int column) const {
        return list->visualRect(list->reportModel()->index(row, column)).center();
    }
    void click(int row, int column, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, cellCentre(row, column));
    }
    std::vector<int> selectedRows() const {
        std::vector<int> rows;
        // The search begins after the row passed in, so -1 includes row 0, and a negative result
        // ends the loop. The rows come out in ascending order.
        for (int r = list->FindNextRow(RPT_SELECTED, -1); r >= 0; r = list->FindNextRow(RPT_SELECTED, r))
            rows.push_back(r);
        return rows;
    }

    QWidget dialog;
    CReportCtrl* list = nullptr;
    std::vector<Message> messages;
};

} // namespace

TEST_F(ReportEdit, KeysMoveTheEditorAsATable) {
    // One key press in an open editor. The flag committed says whether the parent must be told,
    // and the last pair says where the editor stands afterwards.
    struct Case {
        const char* name;
        int row, column;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int vertical;
        const char* typed; // replaces the cell's text when not null
        bool committed;
        int nextRow, nextColumn; // -1: no editor open afterwards
    };
    const Case cases[] = {
        {"Tab commits a change and moves right", 0, 0, Qt::Key_Tab, {}, 0, "X1", true, 0, 1},
        {"Tab on the last column stays and reopens nothing",
         0,
         2,
         Qt::Key_Tab,
         {},
         0,
         nullptr,
         false,
         -1,
         -1},
        {"Shift+Tab moves left", 1, 1, Qt::Key_Backtab, Qt::ShiftModifier, 0, nullptr, false, 1, 0},
        {"Shift+Tab on column 0 stays", 1, 0, Qt::Key_Backtab, Qt::ShiftModifier, 0, nullptr, false, -1, -1},
        {"Down moves down", 0, 1, Qt::Key_Down, {}, 0, nullptr, false, 1, 1},
        {"Up on the first row stays", 0, 1, Qt::Key_Up, {}, 0, nullptr, false, -1, -1},
        {"Down on the last row stays", 2, 2, Qt::Key_Down, {}, 0, nullptr, false, -1, -1},
        {"Enter commits and closes the editor", 1, 2, Qt::Key_Return, {}, 0, "Baker", true, -1, -1},
        {"Escape drops the typed value", 1, 2, Qt::Key_Escape, {}, 0, "Zed", false, -1, -1},
        {"vertical Tab moves down", 0, 0, Qt::Key_Tab, {}, 1, nullptr, false, 1, 0},
        {"vertical Shift+Tab moves up", 1, 0, Qt::Key_Backtab, Qt::ShiftModifier, 1, nullptr, false, 0, 0},
        {"vertical Enter on the last row commits and stays", 2, 0, Qt::Key_Return, {}, 1, "Z9", true, -1, -1},
    };
    list->EnableEdit(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->setVerticalTabEnter(c.vertical);
        // Read anew for each case, because commits persist. The Enter case leaves "Baker" in cell
        // (1, 2), and that is what the Escape case after it must find unchanged after typing
        // "Zed".
        std::string before = list->GetItemText(c.row, c.column);
        // Cleared before StartEdit, so that the counts below belong to this case alone.
        messages.clear();
        ASSERT_EQ(list->StartEdit(c.row, c.column), 1);
        EXPECT_EQ(count(RPT_EDIT_STARTED), 1);
        EXPECT_EQ(list->IsEditing(), 1);
        EXPECT_EQ(list->GetRowState(c.row) & (RPT_SELECTED | RPT_FOCUSED), RPT_SELECTED | RPT_FOCUSED);
        if (c.typed) {
            // With the whole text selected, the first typed key replaces it instead of adding to
            // it.
            list->editor()->selectAll();
            QTest::keyClicks(list->editor(), c.typed);
        }
        // The key goes to the editor, not the list: Tab, Enter and the arrows have to be handled
        // there while a cell is being edited.
        QTest::keyClick(list->editor(), c.key, c.modifiers);
        EXPECT_EQ(count(RPT_EDIT_COMMITTED), c.committed ? 1 : 0);
        if (c.committed) {
            ASSERT_NE(last(RPT_EDIT_COMMITTED), nullptr);
            EXPECT_EQ(last(RPT_EDIT_COMMITTED)->wParam, c.row);
            EXPECT_EQ(last(RPT_EDIT_COMMITTED)->lParam, c.column);
            EXPECT_EQ(list->GetItemText(c.row, c.column), c.typed);
        } else {
            EXPECT_EQ(list->GetItemText(c.row, c.column), before);
        }
        EXPECT_EQ(list->editRow(), c.nextRow);
        EXPECT_EQ(list->editColumn(), c.nextColumn);
        // The editor object outlives an edit and is merely hidden, so it can be asked for its
        // visibility when no cell is open.
        EXPECT_EQ(list->editor()->isVisible(), c.nextRow >= 0);
        // Cases that move on leave an editor open in the next cell. Closing it without a commit
        // gives the following case a fresh start and leaves the texts alone.
        list->EndEdit(false);
    }
}

TEST_F(ReportEdit, EditModeOneEditsOnTheSecondClickAndModeTwoOnTheFirst) {
    list->EnableEdit(1);
    // In mode 1 the first click on a cell just selects its row; the second click on the same cell
    // opens the editor.
    click(1, 2);
    EXPECT_EQ(list->IsEditing(), 0);
    EXPECT_EQ(selectedRows(), std::vector<int>{1});
    click(1, 2);
    EXPECT_EQ(list->IsEditing(), 1);
    EXPECT_EQ(list->editRow(), 1);
    EXPECT_EQ(list->editColumn(), 2);
    // A click elsewhere commits; in mode 2 it opens the editor there at once.
    list->EnableEdit(2);
    click(2, 0);
    EXPECT_EQ(list->editRow(), 2);
    EXPECT_EQ(list->editColumn(), 0);
    // Switching editing off also closes the editor that the click on row 2 has opened.
    list->EnableEdit(0);
    EXPECT_EQ(list->IsEditing(), 0);
    EXPECT_FALSE(list->editor()->isVisible());
    // Every button tells the parent first.
    messages.clear();
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, cellCentre(0, 0));
    ASSERT_NE(last(RPT_MOUSE_BUTTON), nullptr);
    EXPECT_EQ(last(RPT_MOUSE_BUTTON)->wParam, WM_RBUTTONDOWN);
}

TEST_F(ReportEdit, CommitOnlyWhenChangedWithTheCellsEditRecord) {
    // One call with row -1 makes column 1 editable and also turns on grid mode and edit mode 1,
    // which the next two checks confirm.
    list->SetCellEditable(-1, 1, 1, 'C', 10, 0x80);
    EXPECT_EQ(list->gridMode(), 1);
    EXPECT_EQ(list->editMode(), 1);
    list->SortByColumn(0, true);
    ASSERT_EQ(list->StartEdit(0, 1), 1);
    // Nothing was typed, so ending with a commit returns 0, sends no message and leaves the sort
    // on column 0 in place.
    EXPECT_EQ(list->EndEdit(true), 0);
    EXPECT_EQ(count(RPT_EDIT_COMMITTED), 0);
    EXPECT_EQ(list->sortColumn(), 0);
    // Only the marked column is editable.
    EXPECT_EQ(list->StartEdit(0, 2), 0);
    EXPECT_EQ(list->GetCellEditRecord(0, 2), nullptr);

    list->setNotifyById(1);
    char bound[16] = "untouched";
    list->setCopyBackEdits(1);
    // The committed text is copied into this buffer, so it has to live as long as edits can
    // happen; its size goes along as the limit.
    list->SetCellBoundBuffer(0, 1, bound, sizeof bound);
    ASSERT_EQ(list->StartEdit(0, 1), 1);
    list->editor()->selectAll();
    QTest::keyClicks(list->editor(), "12.5");
    QTest::keyClick(list->editor(), Qt::Key_Return);
    // The cell's type 'C' reformats the input: "12.5" becomes "12.50", and the bound buffer
    // receives the formatted text, not the typed one.
    EXPECT_EQ(list->GetItemText(0, 1), "12.50");
    EXPECT_STREQ(bound, "12.50");
    // A real change drops the sort, even though the list was sorted by column 0 and the edit was
    // in column 1.
    EXPECT_EQ(list->sortColumn(), -1);
    ASSERT_NE(last(RPT_EDIT_COMMITTED), nullptr);
    // With notification by id the cell is packed into wParam, column 1 above the low 16 bits and
    // row 0 in them, giving 65536, and lParam carries the control's id. Without it, row and column
    // arrive separately, as the key test expects.
    EXPECT_EQ(last(RPT_EDIT_COMMITTED)->wParam, (1LL << 16) | 0);
    EXPECT_EQ(last(RPT_EDIT_COMMITTED)->lParam, 1207);
    // In grid mode the edited cell becomes the focus cell.
    EXPECT_EQ(list->focusCellRow(), 0);
    EXPECT_EQ(list->focusCellColumn(), 1);
}

TEST_F(ReportEdit, MissingRowsAndPlainListsAreRefusedWithAMessage) {
    ScriptedMessages shown;
    // Row 0 exists, so this call fails because advanced edit is off. The next three name rows 3, 3
    // and 5 while the last row is 2, and they report the missing row although advanced edit is
    // still off.
    list->SetCellEditor(0, 1, 1, 0, 0, nullptr);
    list->SetCellEditor(3, 1, 1, 0, 0, nullptr);
    list->SetCellEditableFlag(3, 1, 1);
    list->SetCellEditType(5, 1, 'C', 10, 0);
    std::vector<std::string> expected = {"CReportCtrl: Advanced edit must be enabled first",
                                         "Row doesn't Exist yet!", "Row doesn't Exist yet!",
                                         "Row doesn't Exist yet!"};
    EXPECT_EQ(shown.texts(), expected);
    // The refused calls must leave no trace: neither mode was switched on and the cell has no
    // drop-down.
    EXPECT_EQ(list->editMode(), 0);
    EXPECT_EQ(list->gridMode(), 0);
    EXPECT_EQ(list->GetRowData(0)->cells[1].edit.dropDown, 0);
    // With advanced edit on the cell gets its drop-down.
    list->SetCellEditable(0, 1, 1, 'A', 4, 0);
    list->SetCellEditor(0, 1, 1, 7, 0, nullptr);
    EXPECT_EQ(shown.texts().size(), expected.size());
    ASSERT_NE(list->GetCellEditRecord(0, 1), nullptr);
    EXPECT_EQ(list->GetCellEditRecord(0, 1)->dropDown, 1);
    EXPECT_EQ(list->GetCellEditRecord(0, 1)->dropParameter, 7);
}

TEST_F(ReportEdit, GridModeMovesTheFocusCellWithTheArrows) {
    list->setGridMode(1);
    list->EnableEdit(2);
    list->setFocus();
    list->SetFocusCell(0, 0);
    struct Step {
        Qt::Key key;
        int row, column;
    };
    // Each step starts from the cell the previous one reached. A repeated target marks an edge:
    // the second Left at column 0, the second Up at row 0 and the third Right at column 2 change
    // nothing.
    const Step steps[] = {{Qt::Key_Right, 0, 1}, {Qt::Key_Down, 1, 1},  {Qt::Key_Left, 1, 0},
                          {Qt::Key_Left, 1, 0},  {Qt::Key_Up, 0, 0},    {Qt::Key_Up, 0, 0},
                          {Qt::Key_Right, 0, 1}, {Qt::Key_Right, 0, 2}, {Qt::Key_Right, 0, 2}};
    for (const Step& s : steps) {
        QTest::keyClick(list, s.key);
        EXPECT_EQ(list->focusCellRow(), s.row) << s.key;
        EXPECT_EQ(list->focusCellColumn(), s.column) << s.key;
    }
    std::vector<int> before = selectedRows();
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(selectedRows(), before);
    // Enter opens the editor on the focus cell, which the steps have left at row 0, column 2.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(list->editRow(), 0);
    EXPECT_EQ(list->editColumn(), 2);
    QTest::keyClick(list->editor(), Qt::Key_Escape);
    EXPECT_EQ(list->IsEditing(), 0);
    // Outside grid mode Enter goes to the parent.
    list->setGridMode(0);
    messages.clear();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(count(RPT_ENTER), 1);
}

TEST_F(ReportEdit, CheckModesReactToClicksAndKeepOneCheckInModeTwo) {
    struct Case {
        const char* name;
        int mode;
        int preChecked; // -1 none
        int fixedRow;   // a row whose box clicks do not change, -1 none
        int clicked;
        std::vector<int> checked;
        bool notified;
    };
    const Case cases[] = {
        {"mode 1 checks freely", 1, 0, -1, 2, {0, 2}, true},
        {"mode 2 leaves only the clicked row checked", 2, 0, -1, 2, {2}, true},
        {"mode 3 puts the box back", 3, 0, -1, 2, {0}, false},
        {"a fixed row keeps its box", 1, -1, 1, 1, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Mode 1 lets the boxes be set freely. The starting state is built in it, and the mode
        // under test is switched on afterwards, just before the click.
        list->EnableCheckBoxes(1);
        list->SetRowsState(RPT_ALL, RPT_UNCHECK | RPT_DESELECT);
        for (int r = 0; r < 3; ++r)
            list->SetRowFlags(r, r == c.fixedRow ? 1 | kRowCheckFixed : 1);
        if (c.preChecked >= 0)
            list->SetRowCheck(c.preChecked, true);
        list->EnableCheckBoxes(c.mode);
        messages.clear();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->checkBoxRect(c.clicked).center());
        std::vector<int> checked;
        for (int r = list->FindNextRow(RPT_CHECKED, -1); r >= 0; r = list->FindNextRow(RPT_CHECKED, r))
            checked.push_back(r);
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(count(RPT_ROW_CHECKED), c.notified ? 1 : 0);
        if (c.notified) {
            EXPECT_EQ(last(RPT_ROW_CHECKED)->wParam, c.clicked);
            EXPECT_EQ(last(RPT_ROW_CHECKED)->lParam, WM_LBUTTONDOWN);
            // A click on the box that changes it also selects its row, and that row alone.
            EXPECT_EQ(selectedRows(), std::vector<int>{c.clicked});
        }
    }
    // Every other path keeps one checked row in mode 2 as well, the first when switching on.
    list->EnableCheckBoxes(1);
    list->SetRowsState(RPT_ALL, RPT_CHECK);
    list->EnableCheckBoxes(2);
    EXPECT_EQ(list->CountRows(RPT_CHECKED), 1);
    EXPECT_EQ(list->FindNextRow(RPT_CHECKED, -1), 0);
    // Checking row 2 must uncheck row 0, and SetRowState below must in turn move the check from
    // row 2 to row 1.
    list->SetRowCheck(2, true);
    EXPECT_EQ(list->CountRows(RPT_CHECKED), 1);
    EXPECT_EQ(list->FindNextRow(RPT_CHECKED, -1), 2);
    list->SetRowState(1, RPT_CHECK);
    EXPECT_EQ(list->CountRows(RPT_CHECKED), 1);
    EXPECT_EQ(list->FindNextRow(RPT_CHECKED, -1), 1);
    list->SetRowsState(RPT_ALL, RPT_CHECK);
    EXPECT_EQ(list->CountRows(RPT_CHECKED), 1);
}

TEST_F(ReportEdit, RowsWithEqualTagsSelectTogether) {
    for (int i = 0; i < 3; ++i)
        list->InsertRow(-1, "more");
    // Rows 0 and 1 form one group and rows 2 and 3 another; row 4 has -1, meaning no tag, and row
    // 5 is alone with 9.
    const int tags[] = {5, 5, 7, 7, -1, 9};
    for (int r = 0; r < 6; ++r)
        list->SetRowTag(r, tags[r]);
    struct Case {
        const char* name;
        int mode;
        int exclusive;
        std::vector<int> afterSecond;
    };
    const Case cases[] = {
        {"mode 1 forgets the group at each click", 1, 0, {2, 3}},
        {"mode 2 keeps the group being selected", 2, 0, {0, 1, 2, 3}},
        {"exclusive groups select one group", 2, 1, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Grouping is turned off while the rows are deselected, so each case starts with no
        // selection and with its own mode freshly set.
        list->setGroupSelect(0);
        list->SetRowsState(RPT_ALL, RPT_DESELECT);
        list->setGroupSelect(c.mode);
        list->setExclusiveGroups(c.exclusive);
        click(0, 0);
        EXPECT_EQ(selectedRows(), (std::vector<int>{0, 1}));
        // Row 3 brings in row 2 through their common tag 7. Whether rows 0 and 1 stay selected
        // from the first click is what separates the three cases.
        click(3, 0);
        EXPECT_EQ(selectedRows(), c.afterSecond);
    }
    // A row without a tag is selected alone.
    list->setGroupSelect(1);
    list->setExclusiveGroups(0);
    click(4, 0);
    EXPECT_EQ(selectedRows(), std::vector<int>{4});
}
