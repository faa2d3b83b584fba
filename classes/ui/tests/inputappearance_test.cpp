/*
 * Drives a CQOR_Input on a live dialog and checks what the user would see: icon, width,
 * companions, prompt, replacement combo and the text a search leaves behind. The fixture installs
 * search hooks that log into g_calls and answer from g_answer, and moves into a temporary work
 * folder; TearDown puts the former hooks and folder back. focusInput and leaveInput shift the
 * focus between the input and the plain edits, then run the event loop so that checks see the
 * settled state. Many expected positions follow from the input's place at x 100, y 50, 120 wide
 * and 22 high.
 */
#include "input.h"

#include "balloon.h"
#include "childprogram.h"
#include "process.h"
#include "qorservices.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The search hooks capture nothing, so their log and their answer live at namespace scope. SetUp
// empties both, which keeps one test's calls out of the next.
std::vector<std::string> g_calls;
// The show-search hook returns a pointer into this string, so it must stay unchanged while a
// search is still reading the answer.
std::string g_answer;

// A dialog with an input placed by hand between two plain edits, in a temporary work folder
// with the search picture.
class InputAppearance : public ::testing::Test {
protected:
    void SetUp() override {
        // The work folder belongs to the whole process, so the old one is kept for TearDown. The
        // picture below is saved under a relative path and needs the switch first.
        old_ = fs::current_path();
        fs::current_path(tmp_.path());
        fs::create_directories("resource");
        QImage picture(13, 13, QImage::Format_RGB32);
        picture.fill(Qt::white);
        picture.save("resource/find.bmp", "BMP");
        // Redirects only QSettings objects made afterwards, so it has to come before the controls
        // are created.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(tmp_.dir()));
        g_calls.clear();
        g_answer.clear();
        QorServices s;
        s.qorsearchInitialize = [](int type, const char* product, const char*, const char*) {
            g_calls.push_back("init " + std::to_string(type) + " " + product);
            return 1;
        };
        s.qorsearchSetDefaultSearchString = [](int, const char* text) {
            g_calls.push_back(std::string("preset ") + text);
            return 1;
        };
        s.qorsearchShowsearch = []() { return g_answer.c_str(); };
        // The call hands back the services that were in force, and TearDown installs them again.
        services_ = qor_setServices(s);
        dialog_.resize(500, 300);
        before_ = new QLineEdit(&dialog_);
        before_->setGeometry(10, 10, 100, 22);
        input_ = new CQOR_Input(&dialog_);
        input_->setGeometry(100, 50, 120, 22);
        after_ = new QLineEdit(&dialog_);
        after_->setGeometry(10, 100, 100, 22);
        dialog_.show();
        dialog_.activateWindow();
        // Focus events need an active window. A failure here is fatal and skips the test body,
        // which could prove nothing without them.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_));
        // Each test begins with the focus outside the input, the state in which the prompt shows
        // and focus-bound parts are hidden.
        before_->setFocus();
    }
    void TearDown() override {
        dialog_.hide();
        qor_setServices(services_);
        fs::current_path(old_);
    }
    // Goes by way of the first edit, so the input receives a real focus change even if it already
    // had the focus.
    void focusInput() {
        before_->setFocus();
        input_->setFocus();
        QApplication::processEvents();
    }
    void leaveInput() {
        after_->setFocus();
        QApplication::processEvents();
    }

    TempFolder tmp_;
    fs::path old_;
    QorServices services_;
    QDialog dialog_;
    // The three edits are children of dialog_ and are deleted with it.
    QLineEdit* before_ = nullptr;
    CQOR_Input* input_ = nullptr;
    QLineEdit* after_ = nullptr;
    ScriptedMessages messages_;
};

} // namespace

// Slots are tried from 4 down to 0 and the first free one wins: with 4, 3 and 1 taken the icon
// lands in 2. With all five taken it still exists but belongs to no slot.
TEST_F(InputAppearance, InformationIconTakesTheHighestFreeSlot) {
    struct Case {
        std::vector<int> taken;
        int slot; // -1: created but not placed
    };
    const Case cases[] = {
        {{}, 4}, {{4}, 3}, {{4, 3, 1}, 2}, {{3, 2, 1, 0}, 4}, {{4, 3, 2, 1, 0}, -1},
    };
    for (const Case& c : cases) {
        CQOR_Input input(&dialog_);
        input.setGeometry(100, 50, 120, 22);
        std::vector<QWidget*> others;
        for (int n : c.taken) {
            others.push_back(new QWidget(&dialog_));
            input.SetCompanion(others.back(), n);
        }
        input.SetInfoTip("Hours", "Hours worked this period", 2001);
        ASSERT_TRUE(input.hasInfoIcon());
        // Finds the slot by comparing pointers, so -1 remains when the icon is in none of them.
        int slot = -1;
        for (int n = 0; n < 5; ++n)
            if (input.GetCompanion(n) == input.infoIcon())
                slot = n;
        EXPECT_EQ(slot, c.slot) << "taken " << c.taken.size();
        EXPECT_EQ(input.infoIcon()->title(), "Hours");
        if (slot >= 0) {
            EXPECT_EQ(input.infoIcon()->pos(), QPoint(100 + 120 + 2, 50)) << "2 pixels right of the control";
        }
        // The dialog owns these widgets, so without the delete they would pile up in it from case
        // to case.
        for (QWidget* w : others)
            delete w;
    }
}

TEST_F(InputAppearance, InformationIconShowsWithTheFocus) {
    input_->SetInfoTip("Hours", "Hours worked", 2001);
    CInfoIconStatic* icon = input_->infoIcon();
    EXPECT_FALSE(icon->isVisible());
    focusInput();
    EXPECT_TRUE(icon->isVisible());
    leaveInput();
    EXPECT_FALSE(icon->isVisible());
    // The flag alone is not expected to show the hidden icon; the next focus shows it, and leaving
    // then no longer hides it.
    input_->SetInfoIconFlags(CQOR_Input::InfoKeepVisible);
    focusInput();
    leaveInput();
    EXPECT_TRUE(icon->isVisible()) << "keep-visible";
    int clicked = 0;
    // The two trailing numbers are handed to the function on a click, and its result comes back
    // from Click: 3 + 4 gives 7.
    icon->SetClickFunctionEx([&](int a, int b) { return clicked = a + b; }, 3, 4);
    EXPECT_EQ(icon->Click(), 7);
    EXPECT_TRUE(messages_.shown().empty()) << "the click function stands in for the message";
}

TEST_F(InputAppearance, MeasureWidthAndAutoSize) {
    static const std::string wide(200, 'W');
    const char* kWide = wide.c_str();
    QFontMetrics metrics(input_->font());
    auto extent = [&](const char* text) { return metrics.horizontalAdvance(QString::fromLatin1(text)); };
    struct Case {
        char type;
        int maxLength;
        int searchKind;
        const char* sample;
        int width;
    };
    // Without a sample the width is that of maxLength repeating letters plus 12, or plus 29 for
    // type G, and a search kind adds 17. A sample replaces the letters and drops the 17, so
    // "Hello" with kind 9 gets only its own width plus 12. Results stay between 20 and 300.
    const Case cases[] = {
        {'G', 9, 0, "", extent("ABCABCABC") + 29},
        {'G', 9, 3, "", extent("ABCABCABC") + 29 + 17},
        {'@', 5, 0, "", extent("ABCAB") + 12},
        {'@', 5, 9, "", extent("ABCAB") + 12 + 17},
        {'@', 5, 9, "Hello", extent("Hello") + 12},
        {'@', 0, 0, "", 20},
        {'@', 1, 0, "", std::max(20, extent("A") + 12)},
        {'@', 60, 0, "",
         std::min(300, extent("ABCABCABCabcABCabcABCabcABCabcABCabcABCabcABCabcABCabcABCabcABC") + 12)},
        {'@', 5, 0, kWide, 300},
    };
    for (const Case& c : cases) {
        // Search kind 0 is not set explicitly below, so without the reset the kind of one row
        // would carry over and widen the next by 17.
        input_->ResetSettings();
        input_->SetFormat(c.type, c.maxLength, 0);
        if (c.searchKind)
            input_->SetSearchType(c.searchKind);
        EXPECT_EQ(input_->MeasureWidth(c.sample), c.width)
            << c.type << c.maxLength << " [" << c.sample << "]";
        // AutoSize takes no sample, so only rows without one can be compared with it. Passing -1
        // asks for the measured width and a height of 22.
        if (!*c.sample) {
            input_->AutoSize(-1, -1);
            EXPECT_EQ(input_->size(), QSize(c.width, 22)) << c.type << c.maxLength;
        }
    }
    input_->AutoSize(80, 30);
    EXPECT_EQ(input_->size(), QSize(80, 30));
}

TEST_F(InputAppearance, CreatedAtRunTime) {
    CQOR_Input created;
    QFont font = dialog_.font();
    int searched = 0;
    // Creation alone has to supply the parent, the id as object name, and a size: no geometry is
    // set here, so the width must come from the measuring rule.
    created.CreateInput('G', 9, 0, &dialog_, 3001, &font, 0, [&](CQOR_Input*) { ++searched; });
    EXPECT_EQ(created.parentWidget(), &dialog_);
    EXPECT_EQ(created.objectName(), "3001");
    EXPECT_EQ(created.pos(), QPoint(0, 0));
    EXPECT_EQ(created.type(), 'G');
    EXPECT_EQ(created.height(), 22);
    EXPECT_EQ(created.width(), created.MeasureWidth(""));
    EXPECT_TRUE(created.hasSearchPicture());
    created.setParent(nullptr);
}

// Offsets count from the anchored edge. The label sits at 100 - 60 = 40 and 50 + 2 = 52, the unit
// at 100 + 120 + 4 = 224. After the move to 200, 80 they must be at 140, 82 and 324, 80.
TEST_F(InputAppearance, CompanionsFollowTheControl) {
    QWidget* label = input_->AddCompanionLabel("Name", -60, 2, 0, CQOR_Input::AnchorLeft);
    QWidget* unit = input_->AddCompanionLabel("hours", 4, 0, 1, CQOR_Input::AnchorRight);
    QLabel focusOnly("!", &dialog_);
    input_->AddCompanion(&focusOnly, 4, 20, 2, CQOR_Input::AnchorRight);
    input_->SetCompanionFlags(2, CQOR_Input::CompanionFocusOnly);
    EXPECT_EQ(label->pos(), QPoint(40, 52));
    EXPECT_EQ(unit->pos(), QPoint(224, 50));
    EXPECT_EQ(label->size(), QSize(QFontMetrics(input_->font()).horizontalAdvance("Name") + 12, 24));
    input_->move(200, 80);
    EXPECT_EQ(label->pos(), QPoint(140, 82));
    EXPECT_EQ(unit->pos(), QPoint(324, 80));

    input_->ShowWithCompanions(false);
    EXPECT_FALSE(input_->isVisible());
    EXPECT_FALSE(label->isVisible());
    // Showing the group must not override the focus-only flag, because the input does not have the
    // focus at this point.
    input_->ShowWithCompanions(true);
    EXPECT_TRUE(input_->isVisible());
    EXPECT_TRUE(unit->isVisible());
    EXPECT_FALSE(focusOnly.isVisible()) << "shown only with the focus";
    focusInput();
    EXPECT_TRUE(focusOnly.isVisible());
    leaveInput();
    EXPECT_FALSE(focusOnly.isVisible());

    struct Size {
        int x, y;
        QSize size;
    };
    // A label 16 above the control is cut to that height, since the full 24 would overlap it by 8.
    // At 40 above, or moved 50 to the left, it keeps 24. Only heights are compared; the widths in
    // this table are not used.
    const Size sizes[] = {{0, -16, QSize(0, 16)}, {0, -40, QSize(0, 24)}, {-50, -16, QSize(0, 24)}};
    for (const Size& s : sizes) {
        QSize got = ui_companionLabelSize(input_->font(), "Rate", s.x, s.y);
        EXPECT_EQ(got.height(), s.size.height()) << s.x << "," << s.y;
    }
    // Label widths keep the same limits as the control, 20 at least and 300 at most.
    EXPECT_EQ(ui_companionLabelSize(input_->font(), "", 0, 0).width(), 20);
    EXPECT_EQ(ui_companionLabelSize(input_->font(), std::string(300, 'W'), 0, 0).width(), 300);
}

TEST_F(InputAppearance, CountersOfAMultiLineControl) {
    input_->SetFormat('@', 200, 0);
    input_->SetMultiLine(1);
    QLabel left(&dialog_), length(&dialog_);
    input_->AddCompanion(&left, 0, 24, 0, CQOR_Input::AnchorLeft);
    input_->SetCompanionFlags(0, CQOR_Input::CompanionLeftCounter);
    input_->AddCompanion(&length, 40, 24, 1, CQOR_Input::AnchorLeft);
    input_->SetCompanionFlags(1, CQOR_Input::CompanionLengthCounter);
    // The focus fills the counter before anything is typed. Five letters then leave 200 - 5 = 195,
    // while the other counter shows 5.
    focusInput();
    EXPECT_EQ(left.text(), "200");
    QTest::keyClicks(input_, "abcde");
    EXPECT_EQ(left.text(), "195");
    EXPECT_EQ(length.text(), "5");
}

TEST_F(InputAppearance, PromptTextAndColours) {
    // The prompt is real text in the edit, so text() returns it while GetValue and IsEmpty must
    // treat the control as empty.
    input_->SetCueText("Search name");
    EXPECT_EQ(input_->text(), "Search name");
    EXPECT_TRUE(input_->cueShown());
    EXPECT_STREQ(input_->GetValue(), "");
    EXPECT_TRUE(input_->IsEmpty(0));
    EXPECT_EQ(input_->palette().color(QPalette::Text), QColor(172, 168, 153));
    focusInput();
    EXPECT_EQ(input_->text(), "") << "typing starts from an empty control";
    QTest::keyClicks(input_, "Li");
    leaveInput();
    EXPECT_STREQ(input_->GetValue(), "Li");
    EXPECT_FALSE(input_->cueShown());
    input_->SetValue("");
    EXPECT_TRUE(input_->cueShown()) << "an empty value shows the prompt again";

    // Button colours differ between styles, so the expected disabled background is read from the
    // running application.
    QPalette plain = QApplication::palette(input_);
    input_->setEnabled(false);
    EXPECT_EQ(input_->palette().color(QPalette::Disabled, QPalette::Base), plain.color(QPalette::Button));
    input_->setEnabled(true);
    input_->SetBkColor(QColor(255, 255, 200));
    EXPECT_EQ(input_->palette().color(QPalette::Base), QColor(255, 255, 200));
}

TEST_F(InputAppearance, ReplacementCombo) {
    input_->SetFormat('@', 10, 0);
    CQOR_ComboBox* combo = input_->CreateComboBox(1, 4001, 0);
    ASSERT_EQ(input_->GetComboBox(), combo);
    EXPECT_FALSE(input_->isVisible());
    EXPECT_TRUE(combo->isVisible());
    EXPECT_EQ(combo->geometry(), QRect(100, 50, 140, 22)) << "20 pixels wider, in the control's place";
    EXPECT_EQ(combo->maxVisibleItems(), 15);
    EXPECT_EQ(combo->lineEdit(), nullptr) << "kind 1 is a drop-down list";
    EXPECT_EQ(input_->AddComboItem("H", "Hourly"), 0);
    input_->AddComboItem("S", "Salaried");
    // The lower-case s must select the item with code S, and GetValue returns the code as it was
    // added.
    input_->SetValue("s");
    EXPECT_STREQ(input_->GetValue(), "S") << "the value lives in the combo";
    EXPECT_FALSE(input_->IsEmpty(0));
    before_->setFocus();
    input_->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(combo->hasFocus()) << "the focus moves to the combo";
    before_->setFocus();
    QTest::keyClick(before_, Qt::Key_Tab);
    EXPECT_TRUE(combo->hasFocus()) << "the combo takes the control's place in the tab order";
    input_->EnableInput(0);
    EXPECT_FALSE(combo->isEnabled());
    input_->SetInfoTip("Pay", "How the employee is paid", 4002);
    EXPECT_TRUE(combo->hasInfoIcon());
    EXPECT_FALSE(input_->hasInfoIcon());
    // A formatted balloon points at the combo, not at the hidden control.
    combo->move(300, 150);
    balloon_showFormatted(input_, "Pay", "%d kinds", 2);
    ASSERT_EQ(CBalloonMsgWnd::live().size(), 1u);
    EXPECT_EQ(CBalloonMsgWnd::live()[0]->text(), "2 kinds");
    EXPECT_EQ(CBalloonMsgWnd::live()[0]->point(), combo->mapToGlobal(QPoint(10, combo->height() / 2 + 5)));
    delete CBalloonMsgWnd::live()[0];

    input_->ResetSettings();
    EXPECT_EQ(input_->GetComboBox(), nullptr);
    EXPECT_TRUE(input_->isVisible()) << "the control stands again";

    // With both flags the combo keeps the control's width of 120 instead of growing to 140.
    CQOR_ComboBox* narrow = input_->CreateComboBox(0, 4003, 0x04 | 0x40);
    EXPECT_EQ(narrow->width(), 120);
    EXPECT_FALSE(narrow->isVisible()) << "created hidden";
    EXPECT_NE(narrow->lineEdit(), nullptr) << "kind 0 is an editable drop-down";
}

TEST_F(InputAppearance, AccountLookUpPresetAndTheResultTaken) {
    input_->SetupGLAccountInput(-1, 1, nullptr);
    int enters = 0;
    input_->SetEnterCallback([&](CQOR_Input*) { return ++enters; }, 0);
    struct Case {
        const char* value;
        const char* answer;
        const char* preset;
        const char* shown;
        int enters;
    };
    // The preset is the account without its outer zeros, so 0012000 searches for 12. SetValue
    // displays that account as 0012-000, and a chosen result counts as one Enter.
    const Case cases[] = {
        {"1234500", "7654321", "12345", "7654321", 1},
        {"0012000", "", "12", "0012-000", 0}, // cancelled: the text stays, no Enter
    };
    for (const Case& c : cases) {
        g_calls.clear();
        enters = 0;
        g_answer = c.answer;
        input_->SetValue(c.value);
        input_->DoSearch();
        // The whole log is compared, so the search must be initialised before the preset is given,
        // and neither call may be repeated.
        EXPECT_EQ(g_calls, (std::vector<std::string>{"init 10 gl", std::string("preset ") + c.preset}))
            << c.value;
        EXPECT_EQ(input_->text().toStdString(), c.shown) << c.value;
        EXPECT_EQ(enters, c.enters) << c.value;
    }
}

TEST_F(InputAppearance, OutsideSearchProgram) {
    TempFolder programs;
    TempFolder runtime;
    // A started program inherits these variables, so they are set before the first search. They
    // name the record file and the reply the test program gives.
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    setenv("QORTEST_RECORD", tmp_.file("record").c_str(), 1);
    setenv("QORTEST_CHILD", "reply:ST-100", 1);
    proc_setProgramFolder(programs.path().string());
    std::string program = programs.file("inv/stockfinder.qor");

    input_->SetFormat('@', 20, 0);
    input_->SetSearchType(4);
    input_->SetValue("bolt");
    input_->DoSearch();
    EXPECT_EQ(messages_.texts(), std::vector<std::string>{"Could not find program " + program});
    EXPECT_EQ(input_->text(), "bolt") << "a missing program leaves the text";

    messages_.clear();
    fs::create_directories(programs.file("inv"));
    // The link puts the test program under the name the search looks for, so the same search that
    // failed above now finds it.
    fs::create_symlink(QOR_TEST_CHILD, program);
    CQOR_ComboBox combo(&dialog_);
    combo.SetSearchType(12);
    combo.SetValue("nut");
    combo.DoSearch();
    input_->DoSearch();
    EXPECT_TRUE(messages_.texts().empty());
    EXPECT_EQ(input_->text(), "ST-100");
    EXPECT_STREQ(combo.GetValue(), "ST-100");
    std::string record = tmp_.read("record");
    EXPECT_NE(record.find("QORCE=nut\nQORLINENO=V\n"), std::string::npos) << record;
    EXPECT_NE(record.find("QORCE=bolt\nQORLINENO=I\n"), std::string::npos) << record;
    // The variable has to be present but empty, as a missing one would give null and fail the
    // comparison.
    EXPECT_STREQ(std::getenv("QORLINENO"), "");

    // The program folder and the environment are shared by the whole process and would otherwise
    // reach later tests.
    proc_setProgramFolder("");
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("QORTEST_RECORD");
    unsetenv("QORTEST_CHILD");
}
