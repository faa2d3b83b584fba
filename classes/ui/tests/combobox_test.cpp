/*
 * Drives the combo box and its date-range variant through a live dialog, with simulated keys and
 * focus changes, and checks values, callbacks, messages and painting. The fixture places the combo
 * between two edits, so a test can tell from the focus whether Enter or Escape moved on. Look-ups
 * and question boxes go through the replaceable service table, where fakes take their answers from
 * globals and record what they were asked. A test sets those globals before the action that reads
 * them, and the previous table is put back afterwards.
 */
#include "combobox.h"
#include "combodaterange.h"

#include "balloon.h"
#include "prefs.h"
#include "qorservices.h"
#include "questionrecord.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Texts handed to the fake item search, in call order. The fakes capture nothing, so they share
// their data with the tests through globals.
std::vector<std::string> g_searched;
// The fake returns a pointer into this string, which stays good only until the string is changed
// again.
std::string g_searchAnswer;

// A dialog of an edit, the combo under test and another edit, shown and active, in a
// temporary work folder with the search picture.
class ComboTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        // The search picture is found by a path relative to the work folder, so the folder must
        // change before resource/find.bmp is written and before a combo loads it.
        fs::current_path(tmp_.path());
        fs::create_directories("resource");
        QImage picture(13, 13, QImage::Format_RGB32);
        picture.fill(Qt::white);
        picture.save("resource/find.bmp", "BMP");
        // The path applies to QSettings objects created later, so it must be set before the next
        // line. It keeps the tests away from the user's real settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(tmp_.dir()));
        QSettings("TessalyData", "Payroll").clear();
        g_session.user = "tester";
        g_searched.clear();
        g_searchAnswer.clear();
        QorServices s;
        s.invItemSearch = [](const char* text) {
            g_searched.push_back(text);
            return g_searchAnswer.c_str();
        };
        // The call hands back the table in force until now; TearDown needs it to undo the change.
        services_ = qor_setServices(s);

        auto* layout = new QVBoxLayout(&dialog_);
        before_ = new QLineEdit(&dialog_);
        combo_ = new CQOR_ComboBox(&dialog_);
        after_ = new QLineEdit(&dialog_);
        layout->addWidget(before_);
        layout->addWidget(combo_);
        layout->addWidget(after_);
        dialog_.show();
        dialog_.activateWindow();
        // Keyboard focus works only in the active window, so the focus checks below would fail if
        // the test went on too early.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_));
        before_->setFocus();
    }
    void TearDown() override {
        dialog_.hide();
        qor_setServices(services_);
        // Leaves the temporary folder before tmp_ is destroyed, which happens after TearDown.
        fs::current_path(old_);
        // The loop walks a copy, so it stays valid even when deleting a balloon changes the live
        // list.
        for (CBalloonMsgWnd* b : std::vector<CBalloonMsgWnd*>(CBalloonMsgWnd::live()))
            delete b;
    }
    // Goes through the first edit so that the combo gets a new focus-in event even if it already
    // had the focus. The event loop then runs once for work that was queued by the change.
    void focusCombo() {
        before_->setFocus();
        combo_->setFocus();
        QApplication::processEvents();
    }
    std::string selectedEditText() const { return combo_->lineEdit()->selectedText().toStdString(); }

    TempFolder tmp_;
    fs::path old_;
    QorServices services_;
    QDialog dialog_;
    QLineEdit* before_ = nullptr;
    CQOR_ComboBox* combo_ = nullptr;
    QLineEdit* after_ = nullptr;
    ScriptedMessages messages_;
};

} // namespace

TEST_F(ComboTest, CodesDisplayTextsAndValues) {
    combo_->AddItem("Y", "Accrue on");
    combo_->AddItem("N", "");
    combo_->SetValue("y");
    EXPECT_EQ(combo_->currentIndex(), 0) << "codes match without regard to case";
    EXPECT_STREQ(combo_->GetValue(), "Y");
    EXPECT_STREQ(combo_->GetSelectedText(), "Accrue on");
    EXPECT_EQ(combo_->itemDisplayText(1), "N") << "an item without a display text shows its code";
    // Text that matches no item is kept as free text with index -1, and its trailing blank is
    // dropped.
    combo_->SetValue("Maybe ");
    EXPECT_EQ(combo_->currentIndex(), -1);
    EXPECT_EQ(combo_->editText(), "Maybe");
    EXPECT_STREQ(combo_->GetValue(), "Maybe");
    EXPECT_STREQ(combo_->GetSelectedText(), "Maybe");
    // Item 1 has no display text and so shows its code N; the lower-case text still finds it.
    combo_->DeleteItemText("n");
    EXPECT_EQ(combo_->count(), 1);
    combo_->ClearItems(1);
    EXPECT_EQ(combo_->count(), 0);
    EXPECT_STREQ(combo_->GetValue(), "");
}

TEST_F(ComboTest, FieldTypes) {
    // One field type with its input and what must come out: the text shown, the value returned and
    // whether the field counts as empty. Shown text and value can differ, as 1234-567 and 1234567
    // do for type E.
    struct Case {
        char type;
        int maxLength;
        int kind;
        const char* item; // code of the one item, or null
        const char* set;
        const char* shown;
        const char* value;
        int empty;
    };
    // Type A pads the value on the left with zeros and raises its case, so "ab" gives 000AB. Type
    // E fills on the right, so "12" gives 1200000 and shows 1200-000. Type C adds two decimals,
    // and type B drops the x from "1x2". 00000 and 0.00 count as empty although their values are
    // not empty strings. A drop list still shows a value that is not among its items.
    const Case cases[] = {
        {'A', 5, CQOR_ComboBox::KindDropDown, "12", "12", "12", "00012", 0},
        {'A', 5, CQOR_ComboBox::KindDropDown, nullptr, "00000", "", "00000", 1},
        {'A', 5, CQOR_ComboBox::KindDropDown, nullptr, "ab", "ab", "000AB", 0},
        {'E', 8, CQOR_ComboBox::KindDropDown, nullptr, "1234567", "1234-567", "1234567", 0},
        {'E', 8, CQOR_ComboBox::KindDropDown, nullptr, "12", "1200-000", "1200000", 0},
        {'C', 10, CQOR_ComboBox::KindDropDown, nullptr, "12.5", "12.50", "12.50", 0},
        {'C', 10, CQOR_ComboBox::KindDropDown, nullptr, "0", "0.00", "0.00", 1},
        {'B', 10, CQOR_ComboBox::KindDropDown, nullptr, "1x2", "12", "12", 0},
        {'@', 10, CQOR_ComboBox::KindDropList, "Y", "Other", "Other", "Other", 0},
        {'@', 10, CQOR_ComboBox::KindDropList, "Y", "y", "Y", "Y", 0},
    };
    for (const Case& c : cases) {
        // A new combo for each case, so that neither items nor format carry over from the case
        // before.
        CQOR_ComboBox combo(&dialog_, c.kind);
        combo.SetFormat(c.type, c.maxLength, 0);
        if (c.item)
            combo.AddItem(c.item, "");
        combo.SetValue(c.set);
        EXPECT_EQ(combo.editText(), c.shown) << c.type << " " << c.set;
        EXPECT_STREQ(combo.GetValue(), c.value) << c.type << " " << c.set;
        EXPECT_EQ(combo.IsEmpty(), c.empty) << c.type << " " << c.set;
    }
}

TEST_F(ComboTest, TypeAheadCompletesAndBackspaceDoesNot) {
    combo_->SetFlags(CQOR_ComboBox::OptionTypeAhead);
    combo_->AddItem("Calgary", "");
    combo_->AddItem("Chatham", "");
    focusCombo();
    // Calgary is the first item that begins with C. The completed part is left selected, so the
    // next key replaces it.
    QTest::keyClicks(combo_, "C");
    EXPECT_EQ(combo_->editText(), "Calgary");
    EXPECT_EQ(selectedEditText(), "algary");
    // Backspace deletes the selected "algary" and leaves the typed C. Completing again here would
    // make it impossible to shorten the text.
    QTest::keyClick(combo_, Qt::Key_Backspace);
    EXPECT_EQ(combo_->editText(), "C") << "Backspace does not complete again";
    QTest::keyClicks(combo_, "h");
    EXPECT_EQ(combo_->editText(), "Chatham");
    EXPECT_EQ(selectedEditText(), "atham");
    EXPECT_STREQ(combo_->GetValue(), "Chatham");
    // The x replaces the selected "atham", which gives Chx. No item is current any more, and the
    // value follows the typed text.
    QTest::keyClicks(combo_, "x");
    EXPECT_EQ(combo_->editText(), "Chx") << "no item begins so: the typed text stays";
    EXPECT_EQ(combo_->currentIndex(), -1);
    EXPECT_STREQ(combo_->GetValue(), "Chx");
}

TEST_F(ComboTest, EnterAndEscapeMoveBetweenFields) {
    focusCombo();
    QTest::keyClick(combo_, Qt::Key_Return);
    EXPECT_TRUE(after_->hasFocus()) << "Enter moves to the next field";
    combo_->setFocus();
    QApplication::processEvents();
    QTest::keyClick(combo_, Qt::Key_Escape);
    EXPECT_TRUE(before_->hasFocus()) << "Escape moves to the previous field";

    int calls = 0;
    // Returns 1 on the first call and 0 afterwards, so one callback covers both outcomes: stay in
    // the field, then move on.
    combo_->SetEnterCallback([&](CQOR_ComboBox*) { return ++calls == 1 ? 1 : 0; });
    focusCombo();
    QTest::keyClick(combo_, Qt::Key_Return);
    EXPECT_EQ(calls, 0) << "no callback for an empty text";
    EXPECT_TRUE(after_->hasFocus());
    combo_->SetValue("abc");
    focusCombo();
    QTest::keyClick(combo_, Qt::Key_Return);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(combo_->hasFocus()) << "a callback returning nonzero keeps the focus";
    // The focus never left the combo, so a second Enter can follow directly; this time the
    // callback returns 0 and the move happens.
    QTest::keyClick(combo_, Qt::Key_Return);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(after_->hasFocus());
}

TEST_F(ComboTest, LookUpByQuestionMark) {
    combo_->SetSearchType(3);
    EXPECT_TRUE(combo_->hasSearchPicture());
    combo_->AddItem("ITEM7", "Widget");
    int enters = 0;
    // Returning 1 keeps the focus in the combo, which the check at the end of the loop relies on
    // when the look-up succeeds.
    combo_->SetEnterCallback([&](CQOR_ComboBox*) {
        ++enters;
        return 1;
    });
    struct Case {
        const char* answer;
        const char* text;
        int index;
        int enters;
    };
    // The search gets the text before the question mark, here "IT". An answer is put into the
    // combo, selects the matching item and then acts as Enter, so the callback runs once.
    const Case cases[] = {
        {"ITEM7", "ITEM7", 0, 1},
        {"", "IT?", -1, 0}, // a cancelled look-up leaves the text and presses no Enter
    };
    for (const Case& c : cases) {
        g_searched.clear();
        enters = 0;
        // Must be set before Enter is pressed, since the search runs during that key press.
        g_searchAnswer = c.answer;
        combo_->SetValue("");
        focusCombo();
        QTest::keyClicks(combo_, "IT?");
        QTest::keyClick(combo_, Qt::Key_Return);
        EXPECT_EQ(g_searched, std::vector<std::string>{"IT"}) << c.answer;
        EXPECT_EQ(combo_->editText(), c.text) << c.answer;
        EXPECT_EQ(combo_->currentIndex(), c.index) << c.answer;
        EXPECT_EQ(enters, c.enters) << c.answer;
        EXPECT_TRUE(combo_->hasFocus()) << c.answer;
    }
    messages_.clear();
    // With the file gone, setting another search type must report the failed load and drop the
    // picture loaded before.
    fs::remove("resource/find.bmp");
    combo_->SetSearchType(2);
    EXPECT_EQ(messages_.texts(), std::vector<std::string>{"Could not load search bitmap"});
    EXPECT_FALSE(combo_->hasSearchPicture());
}

TEST_F(ComboTest, RememberedValueAndF3) {
    combo_->AddItem("N", "North");
    combo_->AddItem("S", "South");
    combo_->SetRememberKey("Region", "LAST_REGION");
    // Stored after the key was set, so the combo has to read the preference later than
    // SetRememberKey to see it.
    prefs_setValue("LAST_REGION", "S");
    focusCombo();
    QTest::keyClick(combo_, Qt::Key_F3);
    EXPECT_STREQ(combo_->GetValue(), "S");
    EXPECT_TRUE(after_->hasFocus()) << "F3 becomes Enter";
    // Differs from the stored S, so finding N afterwards proves that leaving the field wrote it.
    combo_->SetValue("N");
    focusCombo();
    after_->setFocus();
    QApplication::processEvents();
    EXPECT_STREQ(prefs_getValue("LAST_REGION"), "N") << "remembered on leaving";
    // The N saved by the step before must survive: a text that ends in a question mark is a
    // request, not a choice.
    combo_->SetValue("N?");
    focusCombo();
    after_->setFocus();
    QApplication::processEvents();
    EXPECT_STREQ(prefs_getValue("LAST_REGION"), "N") << "a look-up request is not remembered";
}

TEST_F(ComboTest, RequiredAndSizes) {
    // A failed check returns 0, shows the field's name in the message and moves the focus to the
    // combo, so the user lands on the field to fill in.
    EXPECT_EQ(combo_->CheckRequired("Region", 2, 1), 0);
    EXPECT_EQ(messages_.texts(), std::vector<std::string>{"Region cannot be empty"});
    EXPECT_TRUE(combo_->hasFocus());
    combo_->SetValue("x");
    EXPECT_EQ(combo_->CheckRequired("Region", 2, 1), 1);
    EXPECT_EQ(combo_->CheckValid("Region", 2, 0), 1) << "no validation kind";

    for (int i = 0; i < 100; ++i)
        combo_->AddItemNumber(i, "Item " + std::to_string(i));
    // -1 leaves the number of rows to the combo, which stops at 40 here although it has 100 items.
    // A positive number is taken as given.
    combo_->SetVisibleItems(-1);
    EXPECT_EQ(combo_->maxVisibleItems(), 40);
    combo_->SetVisibleItems(7);
    EXPECT_EQ(combo_->maxVisibleItems(), 7);

    combo_->ClearItems(1);
    combo_->AddItem("1", std::string(60, 'W'));
    // Starts narrower than the text, so the fitted width has to come from the item and not from
    // the present size.
    combo_->resize(60, combo_->height());
    int fitted = combo_->FitDropDownWidth(-1);
    // The width of the widest text in the combo's font plus 5 pixels. SetWidth(-1) must arrive at
    // the same number and also resize the combo.
    EXPECT_EQ(fitted, QFontMetrics(combo_->font()).horizontalAdvance(QString(60, 'W')) + 5);
    EXPECT_EQ(combo_->SetWidth(-1), fitted);
    EXPECT_EQ(combo_->width(), fitted);
}

TEST_F(ComboTest, SortedItems) {
    // Set before the items are added. They go in as pear, Apple, fig and must stand at 2, 0 and 1.
    combo_->SetFlags(CQOR_ComboBox::OptionSorted);
    for (const char* code : {"pear", "Apple", "fig"})
        combo_->AddItem(code, "");
    EXPECT_EQ(combo_->itemCode(0), "Apple");
    EXPECT_EQ(combo_->itemCode(1), "fig");
    EXPECT_EQ(combo_->itemCode(2), "pear");
}

TEST_F(ComboTest, InformationIconTakesTheHighestFreeSlot) {
    QWidget a(&dialog_), b(&dialog_);
    // Slots 4 and 2 are taken, so the highest free one is 3, and the icon has to land there.
    combo_->SetCompanion(&a, 4);
    combo_->SetCompanion(&b, 2);
    combo_->SetInfoTip("Region", "Where the employee works", 1234);
    ASSERT_TRUE(combo_->hasInfoIcon());
    EXPECT_EQ(combo_->GetLinkedWindow(3), combo_->infoIcon());
    // The icon sits 2 pixels to the right of the combo and level with its top.
    EXPECT_EQ(combo_->infoIcon()->pos(), QPoint(combo_->x() + combo_->width() + 2, combo_->y()));
    EXPECT_FALSE(combo_->infoIcon()->isVisible());
    focusCombo();
    EXPECT_TRUE(combo_->infoIcon()->isVisible()) << "shown with the focus";
    after_->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(combo_->infoIcon()->isVisible());
    messages_.clear();
    // Clicking the icon shows the tip as a message, with the field's title as its caption.
    combo_->infoIcon()->Click();
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, "Where the employee works");
    EXPECT_EQ(messages_.shown()[0].caption, "Region");
}

TEST_F(ComboTest, TreeDropDown) {
    combo_->SetTreeDropDown(1);
    CComboTreePopup* tree = combo_->treePopup();
    ASSERT_NE(tree, nullptr);
    auto* branch = new QTreeWidgetItem(tree, QStringList{"Ontario"});
    auto* leaf = new QTreeWidgetItem(branch, QStringList{"Ottawa"});
    // Nothing is current in the tree yet, so there is nothing to take; the result is 0 and the
    // combo stays as it was.
    EXPECT_EQ(combo_->TakeTreeSelection(), 0) << "no caret item";
    combo_->ShowTreeDropDown();
    EXPECT_TRUE(tree->isVisible());
    tree->setCurrentItem(branch);
    tree->OnChoose();
    EXPECT_TRUE(tree->isVisible()) << "a branch keeps the tree open";
    tree->setCurrentItem(leaf);
    // A leaf closes the tree and its text becomes the combo's one item, so the count goes from 0
    // to 1 without an AddItem.
    tree->OnChoose();
    EXPECT_FALSE(tree->isVisible());
    EXPECT_EQ(combo_->count(), 1);
    EXPECT_STREQ(combo_->GetValue(), "Ottawa");
    combo_->SetTreeDropDown(0);
    EXPECT_EQ(combo_->treePopup(), nullptr);
}

// ---- the date-range combo ----

namespace {

// What the fake question box was asked, copied as strings so that it can be checked after the
// combo's own records are gone.
struct AskedBox {
    std::string title, ok, startPrompt, startDefault, endPrompt, endDefault;
    int type = 0, length = 0, endType = 0, endLength = 0;
};
AskedBox g_asked;
int g_accept = 0;
// Index 0 answers the box's own question, the start date; index 1 answers the added one, the end
// date.
std::string g_answers[2];
// Points at a record owned by the caller. It is read only inside the fake questionBoxEx, while the
// caller still waits for its box.
QuestionRecord* g_endQuestion = nullptr;

// Builds a service table whose question box needs no user. Adding a question fills the caller's
// record and links it to the box, running the box copies its contents to g_asked and returns
// g_accept, and the answers come from g_answers.
QorServices questionBoxFakes() {
    QorServices s;
    s.questionBoxAddQuestionQ = [](QuestionRecord* box, QuestionRecord* q, const char* prompt, int type,
                                   int length, int, int, const char* def) {
        *q = QuestionRecord{};
        std::snprintf(q->prompt, sizeof q->prompt, "%s", prompt);
        std::snprintf(q->defaultAnswer, sizeof q->defaultAnswer, "%s", def);
        q->type = type;
        q->length = length;
        // Links the question and raises the count in one step; the fake questionBoxEx looks at
        // that count to know whether an end question exists.
        box->added[box->count++].question = q;
        g_endQuestion = q;
        return 1;
    };
    s.questionBoxEx = [](QuestionRecord* box) {
        g_asked.title = box->title;
        g_asked.ok = box->okText;
        g_asked.startPrompt = box->prompt;
        g_asked.startDefault = box->defaultAnswer;
        g_asked.type = box->type;
        g_asked.length = box->length;
        if (box->count == 1) {
            g_asked.endPrompt = g_endQuestion->prompt;
            g_asked.endDefault = g_endQuestion->defaultAnswer;
            g_asked.endType = g_endQuestion->type;
            g_asked.endLength = g_endQuestion->length;
        }
        return g_accept;
    };
    s.questionBoxGetAnswer = [](QuestionRecord*, int index) { return g_answers[index].c_str(); };
    return s;
}

} // namespace

TEST_F(ComboTest, DateRangeComboComputesOnSelection) {
    CQOR_ComboDateRange ranges;
    // The text is month, day, then a letter for the decade and a digit for the year: A0 is 2000
    // and C6 is 2026, as the cases below show. The date given stands for today, so the results do
    // not depend on the clock.
    ranges.FillRanges("0315C6");
    ASSERT_EQ(ranges.count(), 12);
    EXPECT_EQ(ranges.itemDisplayText(6), "Last Month");
    EXPECT_EQ(ranges.itemDisplayText(11), "Custom...");
    std::string seen;
    ranges.SetSelChangeCallback([&](CQOR_ComboBox* c) {
        // The callback receives the base type; the cast is valid because the object it is set on
        // is a CQOR_ComboDateRange.
        auto* r = static_cast<CQOR_ComboDateRange*>(c);
        seen = std::string(r->startDate) + "-" + r->endDate;
    });
    struct Case {
        int form;
        const char* code;
        const char* range;
    };
    // Counted from March 15, 2026: code 2 is the day before, 6 the whole of February, 9 the year
    // so far and 10 the whole of 2025. An unknown code gives the same widest range as code 0, from
    // 2000 to 2051. The form changes only how the dates are written: 0 coded, 1 as 20260101, 2
    // with dashes.
    const Case cases[] = {
        {0, "2", "0314C6-0314C6"},         {0, "6", "0201C6-0228C6"},     {0, "10", "0101C5-1231C5"},
        {2, "0", "2000-01-01-2051-01-01"}, {1, "9", "20260101-20260315"}, {0, "no code", "0101A0-0101F1"},
    };
    for (const Case& c : cases) {
        // Has to be set before the selection, because the dates are written in this form when the
        // choice is made.
        ranges.outputForm = c.form;
        ranges.SetValueAndNotify(c.code);
        EXPECT_EQ(seen, c.range) << c.code;
        char start[21], end[21];
        ranges.GetRange(start, end);
        EXPECT_EQ(std::string(start) + "-" + end, c.range) << c.code;
    }

    int routed = 0;
    // A nonzero result means that the change was dealt with, so the selection callback must not
    // run after it. The counter returns 1 on its first call.
    ranges.SetRouteCallback([&](CQOR_ComboBox*, int) { return ++routed; });
    seen.clear();
    ranges.SetValueAndNotify("1");
    EXPECT_EQ(routed, 1);
    EXPECT_EQ(seen, "") << "the dialog handled the change itself";
}

TEST_F(ComboTest, DateRangeComboCustomRange) {
    QorServices previous = qor_setServices(questionBoxFakes());
    CQOR_ComboDateRange ranges("0315C6");
    ranges.FillRanges("0315C6");
    ranges.SetCustomRange("0101C6", "0131C6");
    // The answers are filled in although the box is cancelled, so using them by mistake would show
    // up as February dates.
    g_accept = 0;
    g_answers[0] = "0201C6";
    g_answers[1] = "0210C6";
    ranges.SetValueAndNotify("11");
    EXPECT_EQ(g_asked.title, "Date Range");
    EXPECT_EQ(g_asked.ok, "Accept");
    EXPECT_EQ(g_asked.startPrompt, "Start");
    EXPECT_EQ(g_asked.endPrompt, "End");
    EXPECT_EQ(g_asked.startDefault, "0101C6");
    EXPECT_EQ(g_asked.endDefault, "0131C6");
    EXPECT_EQ(g_asked.type, 'G');
    EXPECT_EQ(g_asked.endType, 'G');
    EXPECT_EQ(g_asked.length, 15);
    EXPECT_EQ(g_asked.endLength, 15);
    EXPECT_STREQ(ranges.startDate, "0101C6") << "a cancel keeps the custom range";
    EXPECT_STREQ(ranges.endDate, "0131C6");

    g_accept = 1;
    ranges.outputForm = DateRangeDates::FormLong;
    // Code 11 is already selected, yet choosing it again must open the box once more; otherwise a
    // custom range could not be changed.
    ranges.SetValueAndNotify("11");
    // The custom range keeps the coded form, ready to be offered as the next default, while
    // startDate and endDate follow outputForm.
    EXPECT_STREQ(ranges.customStart, "0201C6");
    EXPECT_STREQ(ranges.startDate, "20260201");
    EXPECT_STREQ(ranges.endDate, "20260210");
    qor_setServices(previous);
}

TEST_F(ComboTest, ItemPictures) {
    combo_->AddItem("A", "Alpha");
    combo_->AddItem("B", "Beta");
    EXPECT_TRUE(combo_->itemIcon(0).isNull()) << "no image list, no picture";
    QPixmap first(16, 16), second(16, 16);
    first.fill(Qt::red);
    second.fill(Qt::blue);
    // Item 0 was given no picture number and still shows the red one, so items start with image 0.
    combo_->SetImageList({first, second});
    combo_->SetItemImage(1, 1);
    EXPECT_EQ(combo_->itemIcon(0).pixmap(16, 16).toImage().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(combo_->itemIcon(1).pixmap(16, 16).toImage().pixelColor(0, 0), QColor(Qt::blue));
    // The list has two pictures, so 7 lies outside it. The item must lose its blue picture instead
    // of keeping it.
    combo_->SetItemImage(1, 7);
    EXPECT_TRUE(combo_->itemIcon(1).isNull()) << "an index outside the list draws none";
}

TEST_F(ComboTest, FlatPaintLeavesTheOuterRing) {
    CQOR_ComboBox list(&dialog_, CQOR_ComboBox::KindDropList);
    list.resize(120, 24);
    list.AddItem("A", "Alpha");
    list.SetValue("A");
    // Draws the list over magenta and returns a pixel one step in from the left edge, at half
    // height. The widget's background is not rendered, so a pixel that the paint code leaves out
    // stays magenta.
    auto ringPixel = [&] {
        QImage image(list.size(), QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        list.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.pixelColor(1, list.height() / 2);
    };
    EXPECT_NE(ringPixel(), QColor(Qt::magenta));
    list.SetFlatPaint(1, 0);
    EXPECT_NE(ringPixel(), QColor(Qt::magenta)) << "flat paint alone paints as usual";
    // Both arguments must be 1 before the outer ring is left unpainted.
    list.SetFlatPaint(1, 1);
    EXPECT_EQ(ringPixel(), QColor(Qt::magenta));
}

TEST_F(ComboTest, ChoosingAnItemRunsTheSelectionCallbacks) {
    CQOR_ComboBox* list = new CQOR_ComboBox(&dialog_, CQOR_ComboBox::KindDropList);
    // A child created after its dialog was shown stays hidden until something shows it. The layout
    // does that, and a hidden widget cannot take the focus.
    dialog_.layout()->addWidget(list);
    list->AddItem("W", "Weekly");
    list->AddItem("B", "Biweekly");
    list->SetValue("W");
    std::vector<std::string> seen;
    list->SetSelChangeCallback(
        [&](CQOR_ComboBox* c) { seen.push_back(std::string("plain ") + c->GetValue()); });
    list->SetSelChangeCallbackEx(
        [&](CQOR_ComboBox* c, int v) { seen.push_back(std::to_string(v) + " " + c->GetValue()); }, 42);
    list->setFocus();
    QApplication::processEvents();
    // Moves from Weekly to Biweekly as a user would. The plain callback runs first, then the
    // extended one with its stored number 42.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(seen, (std::vector<std::string>{"plain B", "42 B"}));
    list->SetValue("W");
    EXPECT_EQ(seen.size(), 2u) << "a value set by the program is no user's choice";
}
