/*
 * Loads small report files into the preview window and checks what its pane and controls then
 * show. The fixture writes each file byte for byte, hands its path to LoadFile, and the tests read
 * the pane's text, character formats or pixels back. Paging, zoom and layout are driven through
 * the real buttons or the public methods, so a test sees the selector, the page and the buttons
 * change together. Page numbers are zero-based in the code and one-based in the selector's text.
 */
#include "reportpreview.h"

#include "combobox.h"
#include "styledbutton.h"
#include "tempfolder.h"

#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class ReportPreviewTest : public ::testing::Test {
protected:
    // Create comes before MoveTo, and the window must be exposed before a test clicks or grabs
    // pixels. A failed ASSERT here makes the framework skip the test body.
    void SetUp() override {
        window_.resize(1000, 700);
        preview_.Create(&window_);
        preview_.MoveTo(0, 0, 800, 650);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }
    // Binary mode keeps the carriage returns and form feeds exactly as given, since paging depends
    // on them. The unnamed stream closes at the end of its statement, so the file is complete
    // before the path is returned.
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = tmp_.dir() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string shown() const { return preview_.pane()->toPlainText().toStdString(); }

    TempFolder tmp_;
    QWidget window_;
    // Declared after window_, so it is destroyed first, while the window it was created on still
    // exists.
    CReportPreviewWnd preview_;
};

// A page without form feeds holds 101 lines: 250 lines split into 1 to 101, 102 to 202 and 203 to
// 250, the last page having 48.
TEST_F(ReportPreviewTest, LongFileShowsThreePagesWithTheSelector) {
    std::string bytes;
    for (int i = 1; i <= 250; ++i)
        bytes += "line " + std::to_string(i) + "\r\n";
    preview_.LoadFile(write("print.txt", bytes).c_str());
    ASSERT_EQ(preview_.pageCount(), 3);
    CQOR_ComboBox* combo = preview_.pageCombo();
    ASSERT_EQ(combo->count(), 3);
    // The index, the text and the value differ by design: index 2 reads "3 of 3" but carries the
    // value "2".
    combo->setCurrentIndex(2);
    EXPECT_STREQ(combo->GetSelectedText(), "3 of 3");
    EXPECT_STREQ(combo->GetValue(), "2");
    combo->setCurrentIndex(0);
    EXPECT_STREQ(combo->GetSelectedText(), "1 of 3");
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_TRUE(preview_.nextButton()->isEnabled());
    EXPECT_EQ(preview_.pane()->document()->blockCount(), 101);
    EXPECT_EQ(preview_.pane()->document()->lastBlock().text(), "line 101");

    QTest::mouseClick(preview_.nextButton(), Qt::LeftButton);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(preview_.pane()->document()->firstBlock().text(), "line 102");
    QTest::mouseClick(preview_.nextButton(), Qt::LeftButton);
    EXPECT_EQ(preview_.pane()->document()->blockCount(), 48);
    // Already on the last page, so this click must change nothing. The third click back further
    // down checks the same at the first page.
    QTest::mouseClick(preview_.nextButton(), Qt::LeftButton);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(preview_.pane()->document()->firstBlock().text(), "line 203");
    QTest::mouseClick(preview_.prevButton(), Qt::LeftButton);
    QTest::mouseClick(preview_.prevButton(), Qt::LeftButton);
    QTest::mouseClick(preview_.prevButton(), Qt::LeftButton);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(preview_.pane()->document()->firstBlock().text(), "line 1");

    // Choosing an item in the list shows its page.
    combo->setCurrentIndex(2);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it itself.
    emit combo->activated(2);
    EXPECT_EQ(preview_.pane()->document()->firstBlock().text(), "line 203");
    // Index 3 is one past the last page; it empties the pane instead of keeping the old page.
    preview_.ShowPage(3);
    EXPECT_EQ(shown(), "");
}

// The bytes split at the form feeds into "first", nothing, "second" and nothing. The empty pieces,
// one in the middle and one at the end, are dropped, which leaves two pages.
TEST_F(ReportPreviewTest, FormFeedPairsGiveNoEmptyPage) {
    preview_.LoadFile(write("ff.txt", "first\r\n\f\fsecond\r\n\f").c_str());
    ASSERT_EQ(preview_.pageCount(), 2);
    preview_.pageCombo()->setCurrentIndex(1);
    EXPECT_STREQ(preview_.pageCombo()->GetSelectedText(), "2 of 2");
    preview_.pageCombo()->setCurrentIndex(0);
    EXPECT_EQ(shown(), "first");
}

TEST_F(ReportPreviewTest, HeadingIsBoldAndRulesAreStruckBlanks) {
    preview_.LoadFile(write("rules.txt", "PAYROLL REGISTER\r\nEmp Name\r\n--- -------\r\n"
                                         "---------------\r\n001 Smith\r\n")
                          .c_str());
    // Three dashes are no rule; the first line of four is.
    QTextDocument* doc = preview_.pane()->document();
    EXPECT_EQ(doc->findBlockByNumber(2).text(), "--- -------");
    EXPECT_EQ(doc->findBlockByNumber(3).text(), QString(15, ' '));
    // A cursor's charFormat describes the character before it, so the cursor goes one past pos to
    // read the character at pos itself.
    auto formatAt = [&](int pos) {
        QTextCursor c(doc);
        c.setPosition(pos + 1);
        return c.charFormat();
    };
    EXPECT_EQ(formatAt(0).fontWeight(), QFont::Bold);
    const int ruleStart = doc->findBlockByNumber(3).position();
    // Three before the rule's start is still a dash in the "--- -------" line, because the block
    // separator takes one position. That line therefore counts as heading.
    EXPECT_EQ(formatAt(ruleStart - 3).fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatAt(ruleStart + 2).fontStrikeOut());
    EXPECT_NE(formatAt(ruleStart + 2).fontWeight(), QFont::Bold);
    const int detail = doc->findBlockByNumber(4).position();
    EXPECT_NE(formatAt(detail).fontWeight(), QFont::Bold);
    EXPECT_FALSE(formatAt(detail).fontStrikeOut());
    // Formatting must leave the cursor at the start, so the report opens at its top.
    EXPECT_EQ(preview_.pane()->textCursor().position(), 0);

    // The struck blanks draw a line across the rule's row.
    QTextCursor c(doc);
    // The middle of the 15 blanks, so the 80 columns scanned around it lie near the rule's centre.
    // Blanks have no ink of their own; more than 40 dark pixels must come from the strike-out.
    c.setPosition(ruleStart + 7);
    QRect at = preview_.pane()->cursorRect(c);
    QImage image = preview_.pane()->viewport()->grab().toImage();
    int dark = 0;
    for (int y = at.top(); y <= at.bottom(); ++y)
        for (int x = at.left() - 40; x < at.left() + 40; ++x)
            if (x >= 0 && qGray(image.pixel(x, y)) < 128)
                ++dark;
    EXPECT_GT(dark, 40);
}

TEST_F(ReportPreviewTest, ZoomRunsFromOneToTwenty) {
    preview_.LoadFile(write("z.txt", "text\r\n").c_str());
    EXPECT_EQ(preview_.zoom(), 7);
    // The font is 14 points times zoom over 8: 12.25 at the starting zoom of 7 and 35 at 20.
    // Dividing by 8.0 keeps the fraction.
    EXPECT_DOUBLE_EQ(preview_.pane()->font().pointSizeF(), 14 * 7 / 8.0);
    for (int i = 0; i < 13; ++i)
        QTest::mouseClick(preview_.plusButton(), Qt::LeftButton);
    EXPECT_EQ(preview_.zoom(), 20);
    QTest::mouseClick(preview_.plusButton(), Qt::LeftButton);
    EXPECT_EQ(preview_.zoom(), 20);
    EXPECT_DOUBLE_EQ(preview_.pane()->font().pointSizeF(), 14 * 20 / 8.0);
    // From 20, 25 steps down would reach -5; the zoom stops at 1.
    for (int i = 0; i < 25; ++i)
        preview_.OnZoomOut();
    EXPECT_EQ(preview_.zoom(), 1);
}

TEST_F(ReportPreviewTest, UnopenableFileIsReportedInThePane) {
    // A good file is loaded first, so the failed load has to clear a page and disable controls
    // that were in use.
    preview_.LoadFile(write("ok.txt", "page\r\n").c_str());
    std::string missing = tmp_.dir() + "/none/print.txt";
    preview_.LoadFile(missing.c_str());
    EXPECT_EQ(shown(), "Error, could not open " + missing + "\n");
    EXPECT_EQ(preview_.pageCount(), 0);
    EXPECT_FALSE(preview_.pageCombo()->isEnabled());
    EXPECT_FALSE(preview_.nextButton()->isEnabled());
    EXPECT_FALSE(preview_.minusButton()->isEnabled());
}

TEST_F(ReportPreviewTest, MoveToLaysOutThePaneWithinItsCap) {
    struct Case {
        int width;
        int pane;
    };
    // A width of 500 loses 20 for the margins, while 600 and 800 both give 590. A negative width
    // sets the pane itself, so -700 gives 700. The return value is the outer width, 20 more than
    // the pane.
    const Case cases[] = {{1000, 945}, {500, 480}, {600, 590}, {800, 590}, {-700, 700}};
    for (const Case& c : cases) {
        EXPECT_EQ(preview_.MoveTo(5, 6, c.width, 400), c.pane + 20) << "width " << c.width;
        EXPECT_EQ(preview_.pane()->geometry(), QRect(10, 40, c.pane, 350)) << "width " << c.width;
        EXPECT_EQ(preview_.geometry(), QRect(5, 6, c.pane + 20, 400)) << "width " << c.width;
    }
    EXPECT_EQ(preview_.pageCombo()->geometry(), QRect(50, 5, 100, 20));
    EXPECT_EQ(preview_.prevButton()->geometry(), QRect(155, 10, 16, 16));
    EXPECT_EQ(preview_.plusButton()->geometry(), QRect(295, 10, 16, 16));
}

} // namespace
