/*
 * Types into a notes editor that limits the characters in a line and the number of lines, and
 * checks the resulting text blocks, messages and geometry. The fixture creates the editor inside a
 * window, sets its limits, and gives it the focus once the window is active, so that key clicks
 * reach it. ScriptedMessages records the message boxes, which lets a test check both that one
 * appeared and that none did.
 */
#include "notesedit.h"

#include "scriptedmessages.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

namespace {

// The employees program's notes page: 40 characters a line, 98 lines.
class NotesEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.resize(400, 400);
        // The height comes before the width: this makes the editor 300 high and 304 wide. Create
        // also sets the limits to 10 characters and 1 line, so the two setters have to follow it.
        ASSERT_TRUE(notes_.Create(10, 10, 300, 304, &window_));
        notes_.SetMaxLineWidth(40);
        notes_.SetMaxLines(98);
        other_ = new QLineEdit(&window_);
        other_->move(10, 350);
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        notes_.setFocus();
    }
    // Line numbers start at 0. A number past the end gives an empty string, because Qt returns an
    // invalid block there.
    std::string line(int n) const { return notes_.document()->findBlockByNumber(n).text().toStdString(); }

    QWidget window_;
    // Declared after window_, its parent, and so destroyed first. In the other order the window
    // would try to delete a child that is not on the heap.
    CNotesEdit notes_;
    QLineEdit* other_ = nullptr;
    ScriptedMessages messages_;
};

TEST_F(NotesEditTest, AFullLineIsKeptWholeAndTheNextCharacterStartsALine) {
    const std::string forty = "Started 01/05/2026 as a part-time clerk.";
    ASSERT_EQ(forty.size(), 40u);
    QTest::keyClicks(&notes_, QString::fromStdString(forty));
    EXPECT_EQ(notes_.document()->blockCount(), 1);
    // The 41st character is not lost: 'X' opens a second line and 'y' follows it. GetText joins
    // the two lines with a carriage return and a line feed.
    QTest::keyClicks(&notes_, "Xy");
    EXPECT_EQ(notes_.document()->blockCount(), 2);
    EXPECT_EQ(line(0), forty);
    EXPECT_EQ(line(1), "Xy");
    EXPECT_EQ(notes_.GetText(), forty + "\r\nXy");
    // Caret keys on a full line add nothing.
    QTest::keyClick(&notes_, Qt::Key_Up);
    QTest::keyClick(&notes_, Qt::Key_End);
    QTest::keyClick(&notes_, Qt::Key_Left);
    QTest::keyClick(&notes_, Qt::Key_Right);
    QTest::keyClick(&notes_, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(notes_.document()->blockCount(), 2);
}

TEST_F(NotesEditTest, TheLastLineRefusesEnterAndAFullPageTakesNoMore) {
    // Stops one line short of the limit of 98, so that the first Enter is still accepted and the
    // second is the one refused.
    for (int i = 0; i < 97; ++i)
        notes_.AppendLine("line " + std::to_string(i + 1));
    EXPECT_EQ(notes_.document()->blockCount(), 97);
    QTest::keyClick(&notes_, Qt::Key_Return);
    EXPECT_EQ(notes_.document()->blockCount(), 98);
    EXPECT_TRUE(messages_.shown().empty());

    QTest::keyClick(&notes_, Qt::Key_Return);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, "Maximum Notes length Reached\nCannot add lines");
    EXPECT_EQ(messages_.shown()[0].caption, "Notes");
    EXPECT_EQ(notes_.document()->blockCount(), 98);

    // The last line still takes its 40 characters. "more" would need a 99th line, so it is
    // dropped.
    QTest::keyClicks(&notes_, QString(40, 'z'));
    QTest::keyClicks(&notes_, "more");
    EXPECT_EQ(notes_.document()->blockCount(), 98);
    EXPECT_EQ(line(97), std::string(40, 'z'));
    // Deleting still works on a full page.
    QTest::keyClick(&notes_, Qt::Key_Backspace);
    EXPECT_EQ(line(97), std::string(39, 'z'));
}

TEST_F(NotesEditTest, BeepModeAndNoWrap) {
    // In this mode a full line refuses characters instead of wrapping: of 45 typed, the last 5 are
    // lost and no second line starts.
    notes_.SetBeepMode(1);
    QTest::keyClicks(&notes_, QString(45, 'b'));
    EXPECT_EQ(notes_.document()->blockCount(), 1);
    EXPECT_EQ(line(0), std::string(40, 'b'));

    notes_.Clear();
    notes_.SetBeepMode(0);
    // Without a line width, all 60 characters stay on one line even though only one line is
    // allowed.
    notes_.SetMaxLineWidth(CNotesEdit::kNoWrap);
    notes_.SetMaxLines(1);
    QTest::keyClicks(&notes_, QString(60, 'n'));
    EXPECT_EQ(line(0), std::string(60, 'n'));
}

TEST_F(NotesEditTest, AppendAfterClearHasNoLeadingBreakAndCreateSetsTheShape) {
    notes_.AppendLine("one");
    notes_.AppendLine("two");
    EXPECT_EQ(notes_.GetText(), "one\r\ntwo");
    notes_.Clear();
    notes_.AppendLine("three");
    EXPECT_EQ(notes_.GetText(), "three");
    // Five is the length of "three", so the caret stands behind the appended text.
    EXPECT_EQ(notes_.textCursor().position(), 5);

    struct Case {
        int width;
        int made;
    };
    // Widths from 300 to 314 are made 304, as the cases on both sides of each bound show; 299 and
    // 315 are kept as given.
    const Case cases[] = {{299, 299}, {300, 304}, {314, 304}, {315, 315}};
    for (const Case& c : cases) {
        CNotesEdit edit;
        ASSERT_TRUE(edit.Create(5, 6, 100, c.width, &window_));
        EXPECT_EQ(edit.geometry(), QRect(5, 6, c.made, 100)) << "width " << c.width;
        EXPECT_EQ(edit.maxLineWidth(), 10);
        EXPECT_EQ(edit.maxLines(), 1);
    }
}

TEST_F(NotesEditTest, CompanionShowsOnlyWithTheFocus) {
    auto* companion = new QLabel("40 x 98", &window_);
    notes_.SetCompanion(companion);
    other_->setFocus();
    // The short wait runs the event loop, so that a change made after the focus event has taken
    // effect before the check.
    QTest::qWait(1);
    EXPECT_FALSE(companion->isVisible());
    notes_.setFocus();
    QTest::qWait(1);
    EXPECT_TRUE(companion->isVisible());
    other_->setFocus();
    QTest::qWait(1);
    EXPECT_FALSE(companion->isVisible());
}

} // namespace
