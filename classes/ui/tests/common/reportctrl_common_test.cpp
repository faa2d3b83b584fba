// The list as the shared library builds it, with that build's additions.
#include "reportctrl.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Gives each test a two-column list in a dialog that is never shown. The dialog is the list's
// parent and deletes it.
class CommonList : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.resize(400, 300);
        list = new CReportCtrl(&dialog);
        list->AddColumn({"Name", '@', 20, ""});
        list->AddColumn({"Value", 'C', 10, ""});
    }
    QWidget dialog;
    CReportCtrl* list = nullptr;
};

} // namespace

TEST_F(CommonList, NameValueRowsAndCellData) {
    // The Value column has type C, so 1234.5 is stored with two decimals as 1234.50.
    int row = list->AddNameValueRow("Gross", "1234.5");
    EXPECT_EQ(row, 0);
    EXPECT_EQ(list->GetItemText(row, 0), "Gross");
    EXPECT_EQ(list->GetItemText(row, 1), "1234.50");
    list->SetCellData(row, 1, 99);
    EXPECT_EQ(list->GetCellData(row, 1), 99);
    EXPECT_EQ(list->GetCellData(-1, 1), 0);
    // A write to a row that does not exist must be harmless, just as the read above returns 0.
    list->SetCellData(-1, 1, 5);
    // Too large for 32 bits, so a narrower field would cut it off.
    list->SetColumnData(1, 1234567890123LL);
    EXPECT_EQ(list->GetColumnData(1), 1234567890123LL);
    EXPECT_EQ(list->GetColumnData(7), 0);
}

TEST_F(CommonList, ItemsWithImagesKeysAndCallbackTexts) {
    // The last three values are the image, the row key and the state; 0x02 must arrive as
    // RPT_SELECTED.
    int row = list->InsertItem({-1, "first", 2, 17, 0x02});
    EXPECT_EQ(list->GetRowKey(row), 17);
    EXPECT_EQ(list->GetItemImage(row, 0), 2);
    EXPECT_EQ(list->GetRowState(row) & RPT_SELECTED, RPT_SELECTED);
    // Asked only for cells without their own text: the second row was inserted without one, while
    // "first" stays.
    list->setTextCallback(
        [](int r, int c) { return "row " + std::to_string(r) + " col " + std::to_string(c); });
    int second = list->InsertRowWithImage(-1, 1);
    EXPECT_EQ(list->GetItemText(second, 0), "row 1 col 0");
    EXPECT_EQ(list->GetItemImage(second, 0), 1);
    EXPECT_EQ(list->GetItemText(row, 0), "first");
}

TEST_F(CommonList, ColumnsByLetterAndWidthInCharacters) {
    list->SetColumnAlignLetter(0, 'C');
    EXPECT_EQ(list->GetColumnAlignLetter(0), 'C');
    // A letter that is not known falls back to L instead of keeping the C set before.
    list->SetColumnAlignLetter(0, 'x');
    EXPECT_EQ(list->GetColumnAlignLetter(0), 'L');
    list->SetColumnWidthChars(1, 4);
    EXPECT_EQ(list->columnWidthChars(1), 4);
    EXPECT_EQ(list->columnWidth(1), 37);
    // Neither argument takes a style away: those of both are set afterwards.
    list->ModifyExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES, LVS_EX_GRIDLINES);
    EXPECT_EQ(list->GetExtendedStyle(), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
    list->FillParent();
    EXPECT_EQ(list->geometry(), dialog.rect());
}
