/*
 * Drives a masked edit control with real key and mouse events and checks the text, caret,
 * selection and focus that follow. The fixture shows a dialog with two masked edits and a plain
 * one and waits for the window to become active, because keyboard focus cannot be checked before
 * that. A test calls Setup with a mask and a starting text, then sends keys through press, which
 * turns a short string into clicks on the first edit, or through QTest directly. Table cases share
 * one control, so each case depends on its own Setup to replace what the previous case left.
 */
#include "medit.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <string>

namespace {

// Eight positions with the same character class, so the shown text is eight characters long
// whatever is filled in. The class accepts '_' too, which then looks the same as an empty
// position.
const char* const kSaveCustomMask =
    "[a-zA-Z0-9_][a-zA-Z0-9_][a-zA-Z0-9_][a-zA-Z0-9_][a-zA-Z0-9_][a-zA-Z0-9_][a-zA-Z0-9_][a-zA-Z0-9_]";
// Five positions, of which index 2 is the literal '-'. The literal counts in caret positions, so
// the caret goes from 1 straight to 3 and ends at 5.
const char* const kDigitsDash = "[0-9][0-9]-[0-9][0-9]";

// A dialog with two masked edits and a plain edit after them, shown and active.
class MaskedEditTest : public ::testing::Test {
protected:
    // The dialog is parent to the three edits and deletes them. Qt's default tab order follows
    // creation, so edit_, second_, plain_ is also the order the Tab test relies on.
    void SetUp() override {
        auto* layout = new QVBoxLayout(&dialog_);
        edit_ = new CmEdit(&dialog_);
        second_ = new CmEdit(&dialog_);
        plain_ = new QLineEdit(&dialog_);
        layout->addWidget(edit_);
        layout->addWidget(second_);
        layout->addWidget(plain_);
        dialog_.show();
        dialog_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_));
    }
    // Keys as letters: '<' backspace, '~' delete, '{' left, '}' right, '^' home, '$' end, '|' Tab.
    void press(const std::string& keys) {
        for (char k : keys) {
            switch (k) {
            case '<':
                QTest::keyClick(edit_, Qt::Key_Backspace);
                break;
            case '~':
                QTest::keyClick(edit_, Qt::Key_Delete);
                break;
            case '{':
                QTest::keyClick(edit_, Qt::Key_Left);
                break;
            case '}':
                QTest::keyClick(edit_, Qt::Key_Right);
                break;
            case '^':
                QTest::keyClick(edit_, Qt::Key_Home);
                break;
            case '$':
                QTest::keyClick(edit_, Qt::Key_End);
                break;
            default:
                QTest::keyClick(edit_, k);
                break;
            }
        }
    }

    QDialog dialog_;
    CmEdit* edit_ = nullptr;
    CmEdit* second_ = nullptr;
    QLineEdit* plain_ = nullptr;
};

TEST_F(MaskedEditTest, SetupShowsTheMaskedTextAndTypingFollowsTheMask) {
    struct Case {
        const char* name;
        const char* mask;
        const char* text;
        const char* shown;
        const char* keys;
        const char* after;
        int caret;
    };
    // The starting text leaves out the literal: "1234" fills indices 0, 1, 3 and 4 and shows
    // "12-34". A refused starting character still uses up its position, so "my.rpt" shows
    // "my_rpt__" and the letters behind the dot do not move up. In "digits over the literal", '9'
    // and '8' fill indices 0 and 1 and the caret skips the dash to stand at 3.
    const Case cases[] = {
        {"file name typed over", kSaveCustomMask, "", "________", "PAY_1", "PAY_1___", 5},
        {"dot refused in a file name", kSaveCustomMask, "AB", "AB______", ".x", "xB______", 1},
        {"file name shown as stored", kSaveCustomMask, "WEEKLY", "WEEKLY__", "^Z", "ZEEKLY__", 1},
        {"invalid initial characters used up", kSaveCustomMask, "my.rpt", "my_rpt__", "", "my_rpt__", 0},
        {"digits over the literal", kDigitsDash, "1234", "12-34", "98", "98-34", 3},
        {"letter in a digit position", kDigitsDash, "1a34", "1_-34", "x", "1_-34", 0},
        {"last position", kDigitsDash, "", "__-__", "1234", "12-34", 5},
        {"backspace at the first position", kDigitsDash, "1234", "12-34", "<", "12-34", 0},
        {"backspace over the literal", kDigitsDash, "1234", "12-34", "}}<", "1_-34", 1},
        {"delete and left", kDigitsDash, "1234", "12-34", "}}~{", "12-_4", 3},
        {"end and right", kDigitsDash, "1234", "12-34", "$}", "12-34", 5},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(edit_->Setup(c.mask, c.text)) << c.name;
        // Nothing in the loop enables or focuses the control, so both have to come from Setup.
        EXPECT_TRUE(edit_->isEnabled()) << c.name;
        EXPECT_TRUE(edit_->hasFocus()) << c.name;
        EXPECT_EQ(edit_->GetText(), c.shown) << c.name;
        // The focus selected everything; a click puts the caret at the first position again.
        QTest::keyClick(edit_, Qt::Key_Home);
        press(c.keys);
        EXPECT_EQ(edit_->GetText(), c.after) << c.name;
        // The control's own caret and Qt's cursor are checked separately, because they have to
        // stay in step.
        EXPECT_EQ(edit_->caret(), c.caret) << c.name;
        EXPECT_EQ(edit_->cursorPosition(), c.caret) << c.name;
        EXPECT_FALSE(edit_->hasSelectedText()) << c.name;
    }
}

// The selected positions go back to '_' while the literal stays, and the typed character lands in
// the first of them: "12-34" wholly selected and then '9' gives "9_-__" with the caret at 1.
TEST_F(MaskedEditTest, TypingOverASelectionResetsIt) {
    ASSERT_TRUE(edit_->Setup(kDigitsDash, "1234"));
    EXPECT_EQ(edit_->selectedText(), "12-34"); // the focus selects all
    QTest::keyClick(edit_, '9');
    EXPECT_EQ(edit_->GetText(), "9_-__");
    EXPECT_EQ(edit_->caret(), 1);

    // Shift+End selects from the caret to behind the last position; Delete resets it.
    QTest::keyClick(edit_, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(edit_->selectedText(), "_-__");
    // The four digits show as "56-78". Selecting three characters from index 1 covers '6', the
    // dash and '7', and Delete resets just the two digits, with the caret left at the start of the
    // selection.
    edit_->SetMaskedText("5678");
    edit_->setSelection(1, 3);
    QTest::keyClick(edit_, Qt::Key_Delete);
    EXPECT_EQ(edit_->GetText(), "5_-_8");
    EXPECT_EQ(edit_->caret(), 1);
}

TEST_F(MaskedEditTest, BadMasksShowTheirFailureInADisabledControl) {
    struct Case {
        std::string mask;
        const char* shown;
    };
    // Brackets that are unbalanced or nested fail as "Init failed.". The masks with balanced
    // brackets or none get further and fail as "SetValidChars failed.".
    const Case cases[] = {
        {"[0-9", "Init failed."},
        {"0-9]", "Init failed."},
        {"[[0-9]]", "Init failed."},
        {"[-a]", "SetValidChars failed."},
        {std::string(257, 'x'), "SetValidChars failed."},
    };
    for (const Case& c : cases) {
        // A good Setup before each bad one gives the failure an enabled control to disable, and
        // shows that a failed control can be set up again.
        ASSERT_TRUE(edit_->Setup("[0-9]", "1"));
        EXPECT_FALSE(edit_->Setup(c.mask, "1")) << c.mask;
        EXPECT_EQ(edit_->GetText(), c.shown) << c.mask;
        EXPECT_FALSE(edit_->isEnabled()) << c.mask;
        EXPECT_FALSE(edit_->isSetUp()) << c.mask;
    }
    // Until a Setup the control is disabled.
    EXPECT_FALSE(second_->isEnabled());
    // An escaped '-' and a: both accepted.
    ASSERT_TRUE(edit_->Setup("[\\-a][\\-a]", ""));
    QTest::keyClicks(edit_, "-a");
    EXPECT_EQ(edit_->GetText(), "-a");
}

TEST_F(MaskedEditTest, TabMovesToTheNextControlAndPassesShiftOn) {
    // Setup takes the focus, so edit_ is set up last to be the starting point. second_ needs its
    // Setup as well, since a disabled control is skipped by Tab.
    ASSERT_TRUE(second_->Setup(kDigitsDash, ""));
    ASSERT_TRUE(edit_->Setup(kDigitsDash, ""));
    QTest::keyClick(edit_, Qt::Key_Tab);
    EXPECT_TRUE(second_->hasFocus());
    QTest::keyClick(second_, Qt::Key_Tab);
    EXPECT_TRUE(plain_->hasFocus());
    second_->setFocus();
    // Shift is pressed without a release, so it is still held when Backtab moves the focus. edit_
    // must then report it as down although the key press itself went to second_.
    QTest::keyPress(second_, Qt::Key_Shift);
    EXPECT_TRUE(second_->shiftDown());
    QTest::keyClick(second_, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(edit_->hasFocus());
    EXPECT_TRUE(edit_->shiftDown());
    QTest::keyRelease(edit_, Qt::Key_Shift);
    EXPECT_FALSE(edit_->shiftDown());
    // Up and Down do nothing.
    int caret = edit_->caret();
    QTest::keyClick(edit_, Qt::Key_Down);
    QTest::keyClick(edit_, Qt::Key_Up);
    EXPECT_EQ(edit_->caret(), caret);
}

TEST_F(MaskedEditTest, ClickPlacesTheCaretAndDoubleClickSelectsAll) {
    ASSERT_TRUE(edit_->Setup(kDigitsDash, "1234"));
    const int charWidth = edit_->fontMetrics().horizontalAdvance('1');
    // Click beside the last character: the caret lands there, a typed digit overwrites it.
    QTest::mouseClick(edit_, Qt::LeftButton, Qt::NoModifier, QPoint(edit_->width() - 4, edit_->height() / 2));
    EXPECT_EQ(edit_->caret(), 5);
    QTest::keyClick(edit_, Qt::Key_Left);
    QTest::keyClick(edit_, '7');
    EXPECT_EQ(edit_->GetText(), "12-37");
    // A plain QLineEdit would select the word under the mouse; here the selection has to cover the
    // literal and both halves.
    QTest::mouseDClick(edit_, Qt::LeftButton, Qt::NoModifier, QPoint(charWidth, edit_->height() / 2));
    EXPECT_EQ(edit_->selectedText(), "12-37");
}

} // namespace
