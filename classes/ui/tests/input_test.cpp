/*
 * Drives CQOR_Input fields in a real, active dialog with simulated keys and clicks, and checks
 * what they show, what they store and where the focus goes. Much of the behaviour happens when a
 * field gains or loses the focus, so a typical test sets a format, enters the first field through
 * focusFirst, types, leaves with a key and only then reads the results. The fixture fixes the
 * date, the settings, the service callbacks and the current folder, which are shared by the whole
 * process, and TearDown puts back the services, the clock and the folder. Message boxes are
 * answered and recorded by ScriptedMessages, and balloons are read from the list of live ones.
 */
#include "input.h"

#include "balloon.h"
#include "datetext.h"
#include "isam.h"
#include "localeswitch.h"
#include "prefs.h"
#include "qorservices.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "taskstatusbar.h"
#include "tempfolder.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Noon keeps the calendar day clear of midnight, and tm_isdst of -1 lets mktime work out daylight
// saving itself. The tm fields count years from 1900 and months from 0, so 14 March 2026 goes in
// as 126, 2, 14.
time_t localNoon(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// A dialog of three inputs and a default button, shown and active, in a temporary work folder
// with the pictures the buttons load; today is 14 March 2026.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        fs::current_path(tmp_.path());
        fs::create_directories("resource");
        QImage picture(13, 13, QImage::Format_RGB32);
        picture.fill(Qt::white);
        picture.setPixel(6, 6, qRgb(0, 0, 0));
        picture.save("resource/find.bmp", "BMP");
        picture.save("resource/calendar.bmp", "BMP");
        // The settings path must point into the temporary folder before a QSettings object is
        // made, or clear() would empty the user's own settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(tmp_.dir()));
        QSettings("TessalyData", "Payroll").clear();
        g_session.user = "tester";
        date_setNow(localNoon(2026, 3, 14));
        // Empty services make sure that a test reaches only the callbacks it installs itself; the
        // previous set is kept for TearDown.
        services_ = qor_setServices(QorServices{});

        auto* layout = new QVBoxLayout(&dialog_);
        for (auto*& input : inputs_) {
            input = new CQOR_Input(&dialog_);
            layout->addWidget(input);
        }
        ok_ = new QPushButton("OK", &dialog_);
        ok_->setDefault(true);
        layout->addWidget(ok_);
        QObject::connect(ok_, &QPushButton::clicked, &dialog_, &QDialog::accept);
        dialog_.show();
        dialog_.activateWindow();
        // Focus events need an active window, and without them nearly every test below would fail
        // in a confusing way, so setup stops here if activation does not come.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_));
        // The focus starts on the button, so that a test's first move into an input is a real
        // focus change.
        ok_->setFocus();
    }
    void TearDown() override {
        dialog_.hide();
        qor_setServices(services_);
        date_setNow(0);
        fs::current_path(old_);
        // The loop walks a copy, because the list of live balloons can shrink while they are
        // deleted.
        for (CBalloonMsgWnd* b : std::vector<CBalloonMsgWnd*>(CBalloonMsgWnd::live()))
            delete b;
    }

    // Makes sure the first input really gains the focus: if it already has it, the focus goes to
    // the button first, since setFocus on the focused widget brings no new focus event. Handlers
    // that run on entering, such as the swap to the raw date, depend on this.
    CQOR_Input* focusFirst() {
        if (inputs_[0]->hasFocus())
            ok_->setFocus();
        inputs_[0]->setFocus();
        QApplication::processEvents();
        return inputs_[0];
    }

    TempFolder tmp_;
    fs::path old_;
    QorServices services_;
    QDialog dialog_;
    CQOR_Input* inputs_[3] = {};
    QPushButton* ok_ = nullptr;
    ScriptedMessages messages_;
};

TEST_F(InputTest, TypedShownAndStoredForms) {
    struct Case {
        char type;
        int maxLength;
        int flags;
        const char* typed;
        int today; // YYYYMMDD
        const char* shown;
        const char* stored;
        int empty;
        int valid;
    };
    // In the stored 'G' date a letter gives the year's tens, A for 2000, B for 2010 and C for
    // 2020, so 0305C6 is 5 March 2026. A lone day takes today's month and year: 5 becomes
    // 05-Mar-26, but 31 typed in February gives no date and the field ends empty. An 'E' value is
    // filled with zeros on the right (12 becomes 1200000), an 'A' value on the left (12 becomes
    // 000012), and 'H' takes the last two digits as decimals, so 1234 becomes 12.34.
    const Case cases[] = {
        {'G', 9, 0, "5", 20260314, "05-Mar-26", "0305C6", 0, 1},
        {'G', 9, 0, "5", 20251231, "05-Dec-25", "1205C5", 0, 1},
        {'G', 9, 0, "31", 20260214, "", "", 1, 1},
        {'G', 9, 0, "1231", 20260102, "31-Dec-26", "1231C6", 0, 0},
        {'G', 9, 0, "0314", 20260314, "14-Mar-26", "0314C6", 0, 1},
        // Far dates are asked about on Tab (Yes here) and then marked when leaving.
        {'G', 9, 0, "0229A4", 20260314, "29-Feb-04", "0229A4", 0, 0},
        {'G', 9, 0, "022901", 20260314, "", "", 1, 1},
        {'G', 9, 0, "1301C6", 20260314, "", "", 1, 1},
        {'G', 9, 0x20, "010125", 20260314, "01-Jan-25", "010125", 0, 0},
        {'G', 9, 0x20, "010115", 20260314, "01-Jan-15", "0101B5", 0, 1},
        // A letter stands only for the year's tens, and only as a decade letter.
        {'G', 9, 0, "01010A", 20260314, "", "", 1, 1},
        {'G', 9, 0, "0101K6", 20260314, "", "", 1, 1},
        {'E', 7, 0, "12", 20260314, "1200-000", "1200000", 0, 1},
        {'E', 7, 0, "1234567", 20260314, "1234-567", "1234567", 0, 1},
        {'E', 7, 0, "12a4", 20260314, "1240-000", "1240000", 0, 1},
        {'E', 7, 0, "1234-56", 20260314, "1234-056", "1234056", 0, 1},
        {'E', 7, 0, "", 20260314, "0000-000", "0000000", 1, 1},
        {'E', 7, 0, "123456789", 20260314, "1234-567", "1234567", 0, 1},
        {'A', 6, 0, "12", 20260314, "12", "000012", 0, 1},
        {'A', 6, 0, "000000", 20260314, "", "", 1, 1},
        {'A', 6, 0, "ab1", 20260314, "AB1", "000AB1", 0, 1},
        // Without a length nothing is padded and nothing is lost.
        {'A', 0, 0, "12", 20260314, "12", "12", 0, 1},
        {'C', 8, 0, "12", 20260314, "12.00", "12.00", 0, 1},
        {'C', 8, 0, "12.5", 20260314, "12.50", "12.50", 0, 1},
        {'C', 8, 0, "12.345", 20260314, "12.345", "12.345", 0, 1},
        {'C', 8, 0x80, "12.345", 20260314, "12.35", "12.35", 0, 1},
        {'C', 8, 0, "", 20260314, "0.00", "0.00", 1, 1},
        {'C', 8, 0x400, "", 20260314, "", "", 1, 1},
        {'C', 8, 0, "0", 20260314, "0.00", "0.00", 1, 1},
        // A money amount wider than its field keeps every digit and is marked invalid.
        {'C', 6, 0, "123456", 20260314, "123456.00", "123456.00", 0, 0},
        {'H', 8, 0, "1234", 20260314, "12.34", "12.34", 0, 1},
        {'H', 8, 0, "12.3", 20260314, "12.30", "12.30", 0, 1},
        {'B', 8, 0, "0", 20260314, "0", "0", 0, 1},
        {'B', 8, 0, "1a2b", 20260314, "12", "12", 0, 1},
        {'B', 8, 0, "", 20260314, "0", "0", 0, 1},
        {'J', 10, 0, "01/05/15", 20260314, "01/05/2015", "20150105", 0, 1},
        {'J', 10, 0, "01/05/26", 20260314, "01/05/1926", "19260105", 0, 1},
        {'@', 10, 0, "abc  ", 20260314, "abc", "abc", 0, 1},
        {'@', 4, 0, "abcdef", 20260314, "abcd", "abcd", 0, 1},
    };
    for (const Case& c : cases) {
        std::string name = std::string(1, c.type) + " '" + c.typed + "' flags " + std::to_string(c.flags) +
                           " on " + std::to_string(c.today);
        // Takes the YYYYMMDD number apart: 20260314 / 10000 is 2026, 20260314 / 100 % 100 is 3 and
        // 20260314 % 100 is 14.
        date_setNow(localNoon(c.today / 10000, c.today / 100 % 100, c.today % 100));
        CQOR_Input* input = inputs_[0];
        // All rows share one input, so the settings of the row before are cleared before the new
        // format is set.
        input->ResetSettings();
        input->SetFormat(c.type, c.maxLength, c.flags);
        input->SetValue("");
        focusFirst();
        // The answer belongs to this row alone: if no question comes up, it goes away with the
        // object and cannot answer a later row's question.
        ScriptedMessages farDate; // a far date's question answered Yes
        farDate.answer(AnswerYes);
        QTest::keyClicks(input, c.typed);
        // Leaving the field is what completes the date, pads the value and judges it, so the
        // checks must come after this key.
        QTest::keyClick(input, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), inputs_[1]) << name;
        EXPECT_EQ(input->text().toStdString(), c.shown) << name;
        EXPECT_STREQ(input->GetValue(), c.stored) << name;
        EXPECT_EQ(input->IsEmpty(0), c.empty) << name;
        EXPECT_EQ(input->isValid(), c.valid) << name;
    }
}

TEST_F(InputTest, StoredValuesShowAndSwapToTheirRawForm) {
    CQOR_Input* input = inputs_[0];
    input->SetFormat('J', 10, 0);
    // Format 'J' stores YYYYMMDD and shows MM/DD/YYYY, so the text and the stored value differ
    // from the start.
    input->SetValue("20260105");
    EXPECT_EQ(input->text(), "01/05/2026");
    EXPECT_STREQ(input->GetValue(), "20260105");

    input->ResetSettings();
    input->SetFormat('G', 9, 0);
    input->SetValue("0305C6");
    EXPECT_EQ(input->text(), "05-Mar-26");
    // Entering a 'G' field swaps its text for six plain digits: 05-Mar-26 becomes 030526, with the
    // century left out. Leaving swaps it back, and the stored 0305C6 must survive the round trip.
    focusFirst();
    EXPECT_EQ(input->text(), "030526") << "the user edits MMDDYY";
    EXPECT_EQ(input->textLimit(), 6);
    EXPECT_EQ(input->isChanged(), 0) << "the swap is no change";
    QTest::keyClick(input, Qt::Key_Tab);
    EXPECT_EQ(input->text(), "05-Mar-26");
    EXPECT_STREQ(input->GetValue(), "0305C6");

    // A value set wider than a money field is never cut.
    input->ResetSettings();
    input->SetFormat('C', 6, 0);
    // The value has ten characters in a field of six. It stays whole, because a shortened amount
    // would look like a different, believable one; the field is marked invalid instead.
    input->SetValue("1234567.89");
    EXPECT_EQ(input->text(), "1234567.89");
    EXPECT_EQ(input->isValid(), 0);
    // The second argument chooses how a failure is reported: 0 says nothing, 1 uses a balloon and
    // 2, as here, a message box.
    EXPECT_EQ(input->CheckValid("Rate", 2, 0), 0);
    EXPECT_EQ(messages_.texts(), std::vector<std::string>{"Rate is invalid"});
}

TEST_F(InputTest, EnterAndEscapeMoveBetweenFieldsWithoutClosingTheDialog) {
    focusFirst();
    QTest::keyClick(inputs_[0], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), inputs_[1]);
    QTest::keyClick(inputs_[1], Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), inputs_[2]);
    QTest::keyClick(inputs_[2], Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), inputs_[1]);
    EXPECT_TRUE(dialog_.isVisible());
    // A result of 0 alone would not show that the dialog stayed open, since Rejected is 0 as well;
    // the visibility check above settles it.
    EXPECT_EQ(dialog_.result(), 0);

    // Without Enter as Tab the dialog's default button takes Enter; without Escape as back-Tab
    // the dialog takes Escape, also when an arrow of flag 0x40 stands for it.
    inputs_[1]->SetEnterAsTab(0);
    QTest::keyClick(inputs_[1], Qt::Key_Return);
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(dialog_.result(), QDialog::Accepted);

    dialog_.show();
    dialog_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_));
    // With flag 0x40 the Down arrow acts as Enter and the Up arrow as Escape, so the arrows walk
    // through the fields.
    inputs_[1]->SetFormat('@', 10, 0x40);
    inputs_[1]->setFocus();
    QTest::keyClick(inputs_[1], Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), inputs_[2]);
    QTest::keyClick(inputs_[2], Qt::Key_Escape);
    QTest::keyClick(inputs_[1], Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), inputs_[0]);
    inputs_[0]->SetFormat('@', 10, 0x40);
    // Up now stands for an Escape that no longer moves back, so it goes on to the dialog and
    // rejects it.
    inputs_[0]->SetEscapeAsBackTab(0);
    QTest::keyClick(inputs_[0], Qt::Key_Up);
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(dialog_.result(), QDialog::Rejected);
}

TEST_F(InputTest, EnterCallbackModesAndFlags) {
    struct Case {
        const char* name;
        int mode;
        int flags;
        const char* typed;
        bool setNotTyped;
        Qt::Key key;
        int returns;
        bool post;
        bool called;
        bool moved;
        bool posted;
    };
    // The mode decides when Enter runs the callback: 0 skips an empty field, 1 calls for an empty
    // one too, and 2 skips a value that was set by code and not typed. A nonzero return keeps the
    // focus in the field. Flag 0x1000 stops the call on Tab but not on Enter, and the message is
    // posted in both cases. Posting does not depend on the callback: an empty field in mode 0
    // makes no call and still posts.
    const Case cases[] = {
        {"mode 0, empty, Enter", 0, 0, "", false, Qt::Key_Return, 0, false, false, true, false},
        {"mode 1, empty, Enter", 1, 0, "", false, Qt::Key_Return, 0, false, true, true, false},
        {"mode 0, text, Enter", 0, 0, "x", false, Qt::Key_Return, 0, false, true, true, false},
        {"mode 0, text, Tab", 0, 0, "x", false, Qt::Key_Tab, 0, false, true, true, false},
        {"returns nonzero", 0, 0, "x", false, Qt::Key_Return, 1, false, true, false, false},
        {"flag 0x1000, Tab", 0, 0x1000, "x", false, Qt::Key_Tab, 0, true, false, true, true},
        {"flag 0x1000, Enter", 0, 0x1000, "x", false, Qt::Key_Return, 0, true, true, true, true},
        {"mode 2, set not typed", 2, 0, "x", true, Qt::Key_Return, 0, false, false, true, false},
        {"mode 2, typed", 2, 0, "x", false, Qt::Key_Return, 0, false, true, true, false},
        {"posting, empty", 0, 0, "", false, Qt::Key_Return, 0, true, false, true, true},
    };
    // Counts only the inputs' own message events and hands the others to QObject, so unrelated
    // events cannot make a row pass.
    struct Receiver : QObject {
        int posted = 0;
        bool event(QEvent* e) override {
            if (e->type() == CQorMessageEvent::eventType()) {
                ++posted;
                return true;
            }
            return QObject::event(e);
        }
    };
    for (const Case& c : cases) {
        CQOR_Input* input = inputs_[0];
        input->ResetSettings();
        input->SetFormat('@', 10, c.flags);
        int calls = 0;
        input->SetEnterCallback(
            [&](CQOR_Input*) {
                ++calls;
                return c.returns;
            },
            c.mode);
        Receiver receiver;
        if (c.post)
            input->SetEnterPostMessage(&receiver, 0x8123, 1, 2);
        input->SetValue("");
        focusFirst();
        // The same text arrives by code or by keys, which is the one difference between the two
        // mode 2 rows. It is set after the focus has come in, as typing would be.
        if (c.setNotTyped)
            input->SetValue(c.typed);
        else
            QTest::keyClicks(input, c.typed);
        QTest::keyClick(input, c.key);
        // A posted event waits in the queue until events are processed; without this the receiver
        // would still count 0.
        QApplication::processEvents();
        EXPECT_EQ(calls > 0, c.called) << c.name;
        EXPECT_EQ(QApplication::focusWidget() != input, c.moved) << c.name;
        EXPECT_EQ(receiver.posted > 0, c.posted) << c.name;
    }
}

TEST_F(InputTest, RememberedValueIsRecalledWithF3) {
    CQOR_Input* input = inputs_[0];
    input->SetFormat('A', 5, 0);
    input->SetRememberKey("Employee", "LAST_EMP");
    focusFirst();
    // The two typed digits are remembered in their stored form, padded to the field's length of 5,
    // so 42 is kept as 00042.
    QTest::keyClicks(input, "42");
    QTest::keyClick(input, Qt::Key_Tab);
    EXPECT_STREQ(prefs_getValue("LAST_EMP"), "00042") << "stored on leaving";

    // A value that is itself a look-up request is not remembered.
    input->SetValue("");
    focusFirst();
    // The percent sign makes this a look-up request; had it been remembered, the check below would
    // no longer find 00042.
    QTest::keyClicks(input, "7%");
    QTest::keyClick(input, Qt::Key_Tab);
    EXPECT_STREQ(prefs_getValue("LAST_EMP"), "00042");

    // The hint in the status bar while the field has the focus.
    statusbar_create(&dialog_);
    // Flag 0x08 turns on the hint. It shows the remembered key without its leading zeros, as the
    // field itself does, and F3 clears it.
    input->SetFormat('A', 5, 0x08);
    input->SetValue("");
    focusFirst();
    EXPECT_EQ(statusbar_get()->paneText(2), "* Press F3 to load Employee 42 *");
    QTest::keyClick(input, Qt::Key_F3);
    EXPECT_EQ(statusbar_get()->paneText(2), "");
    EXPECT_EQ(QApplication::focusWidget(), inputs_[1]) << "F3 acts as Enter";
    EXPECT_STREQ(input->GetValue(), "00042");

    // Recalling does not depend on the hint: without flag 0x08, F3 still fills the field and moves
    // on.
    input->SetFormat('A', 5, 0);
    input->SetValue("");
    focusFirst();
    QTest::keyClick(input, Qt::Key_F3);
    EXPECT_EQ(QApplication::focusWidget(), inputs_[1]) << "F3 acts as Enter";
    EXPECT_STREQ(input->GetValue(), "00042");
    EXPECT_EQ(input->text(), "42");
}

TEST_F(InputTest, QuestionMarkAndEnterRunsTheEmployeeSearch) {
    // The service callbacks capture nothing, so what they record must be static. It is cleared
    // first because static data outlives one run of the test.
    static std::vector<std::string> calls;
    calls.clear();
    QorServices services;
    services.pyEmployeeSearch = [](const char* path, const char* client, const char* start) -> const char* {
        calls.push_back(std::string(path) + "|" + client + "|" + start);
        return "00042";
    };
    qor_setServices(services);
    g_session.payPath = "/data/pay/";
    g_session.payClient = "07";

    CQOR_Input* input = inputs_[0];
    input->SetFormat('A', 5, 0);
    // Search type 9 leads to the employee search service; other tests here use it to get the
    // search button.
    input->SetSearchType(9);
    focusFirst();
    // The question mark asks for the search and is cut off before the call, so the service gets
    // 123 as the start text.
    QTest::keyClicks(input, "123?");
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_EQ(calls, std::vector<std::string>{"/data/pay/|07|123"});
    EXPECT_EQ(QApplication::focusWidget(), input) << "without an Enter callback no Enter follows";
    EXPECT_EQ(input->text(), "42");
    EXPECT_TRUE(input->isModified());

    // With an Enter callback the dialog acts on the chosen key as if Enter was pressed.
    int entered = 0;
    // The callback runs after the chosen key is in the field, so it reads the stored 00042, which
    // atoi turns into 42.
    input->SetEnterCallback(
        [&](CQOR_Input* in) {
            entered = std::atoi(in->GetValue());
            return 0;
        },
        0);
    input->SetValue("");
    QTest::keyClicks(input, "?");
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(calls.back(), "/data/pay/|07|");
    EXPECT_EQ(entered, 42);
    EXPECT_EQ(QApplication::focusWidget(), inputs_[1]);

    // A cancelled search leaves the text as it was.
    services.pyEmployeeSearch = [](const char*, const char*, const char*) -> const char* { return ""; };
    qor_setServices(services);
    focusFirst();
    // The field still holds the earlier result, so it is selected for the typed text to replace
    // it.
    input->selectAll();
    QTest::keyClicks(input, "55?");
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(input->text(), "55?");
    EXPECT_EQ(QApplication::focusWidget(), input);
}

TEST_F(InputTest, SearchButtonKeyBindingsAndCompanionValues) {
    static int searches;
    searches = 0;
    QorServices services;
    services.pyEmployeeSearch = [](const char*, const char*, const char*) -> const char* {
        ++searches;
        return "00007";
    };
    qor_setServices(services);
    CQOR_Input* input = inputs_[0];
    input->SetFormat('A', 5, 0);
    input->SetSearchType(9);
    ASSERT_TRUE(input->hasSearchPicture());
    focusFirst();
    // The button's place is asked for after the focus has come in, because the button belongs to
    // the focused field.
    QPoint button = input->buttonRect().center();
    QTest::mouseClick(input, Qt::LeftButton, Qt::NoModifier, button);
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(input->text(), "7");
    QTest::mouseClick(input, Qt::LeftButton, Qt::NoModifier, button);
    EXPECT_EQ(searches, 1) << "a second click before the focus comes back starts nothing";
    // The search is available again once the field has lost the focus and got it back, which
    // focusFirst brings about.
    focusFirst();
    QTest::mouseClick(input, Qt::LeftButton, Qt::NoModifier, button);
    EXPECT_EQ(searches, 2);

    // A bound key posts its message and still reaches the edit.
    struct Receiver : QObject {
        std::vector<int> messages;
        bool event(QEvent* e) override {
            if (e->type() != CQorMessageEvent::eventType())
                return QObject::event(e);
            messages.push_back(static_cast<CQorMessageEvent*>(e)->message);
            return true;
        }
    } receiver;
    // Both bindings use the same key, so the receiver must get one message, the later 0x8200, and
    // not two.
    inputs_[1]->AddKeyBinding(Qt::Key_X, &receiver, 0x8100, 0, 0);
    inputs_[1]->AddKeyBinding(Qt::Key_X, &receiver, 0x8200, 0, 0);
    inputs_[1]->setFocus();
    QTest::keyClicks(inputs_[1], "x");
    QApplication::processEvents();
    EXPECT_EQ(receiver.messages, std::vector<int>{0x8200}) << "the later binding replaces the earlier";
    EXPECT_EQ(inputs_[1]->text(), "x");

    // A mirror input follows every change; bound variables are shown on request.
    inputs_[2]->SetMirrorInput(inputs_[0]);
    inputs_[2]->setFocus();
    QTest::keyClicks(inputs_[2], "ab");
    EXPECT_EQ(inputs_[0]->text(), "ab");
    EXPECT_EQ(inputs_[0]->isChanged(), 1);
    double rate = 12.5;
    int hours = 40;
    inputs_[1]->ResetSettings();
    inputs_[1]->SetFormat('C', 10, 0);
    // The input is given the variable's address, so rate and hours must stay alive as long as the
    // value may be shown. Binding shows nothing by itself; ShowBoundValue reads the variable and
    // formats it, 12.5 as 12.50 in a money field.
    inputs_[1]->SetBoundDouble(&rate);
    inputs_[1]->ShowBoundValue();
    EXPECT_EQ(inputs_[1]->text(), "12.50");
    inputs_[1]->ResetSettings();
    inputs_[1]->SetBoundInt(&hours);
    inputs_[1]->ShowBoundValue();
    EXPECT_EQ(inputs_[1]->text(), "40");
    // With -1 decimals an input without a format shows as many as the number needs: 2.25 stays
    // 2.25 and 3.0 becomes 3. A money field still shows two.
    inputs_[1]->SetValueDouble(2.2500, -1);
    EXPECT_EQ(inputs_[1]->text(), "2.25");
    inputs_[1]->SetValueDouble(3.0, -1);
    EXPECT_EQ(inputs_[1]->text(), "3");
}

TEST_F(InputTest, InputMask) {
    struct Case {
        const char* mask;
        int upper;
        const char* typed;
        const char* shown;
    };
    // In a mask # takes a digit, ! a capital letter, and other characters are filled in by the
    // field. A key that does not fit its place is dropped: in 12a3 the a goes and 123 remains,
    // with no dash until a fourth digit comes. Without upper-casing, a1B loses the a, then the 1
    // because a letter is still due, and keeps only B.
    const Case cases[] = {
        {"###-###-####", 0, "1234567890", "123-456-7890"},
        {"###-###-####", 0, "12a3", "123"},
        {"###-###-####", 0, "1234567890123", "123-456-7890"},
        {"!#! #!#", 1, "a1b2c3", "A1B 2C3"},
        {"!#! #!#", 0, "a1B", "B"},
        {"!#! #!#", 0, "A1B2C3", "A1B 2C3"},
    };
    for (const Case& c : cases) {
        CQOR_Input* input = inputs_[0];
        input->ResetSettings();
        input->SetFormat('@', 20, c.upper ? 0x02 : 0);
        input->SetInputMask(c.mask);
        input->SetValue("");
        focusFirst();
        QTest::keyClicks(input, c.typed);
        EXPECT_EQ(input->text().toStdString(), c.shown) << c.mask << " " << c.typed;
    }
}

TEST_F(InputTest, FarDateQuestionOnEnter) {
    struct Case {
        const char* name;
        int days;
        int years;
        const char* question;
    };
    // Offsets count from 14 March 2026. Years are rounded up: exactly three years back reads as 3,
    // and one day more already reads as 4.
    const Case cases[] = {
        {"200 days ahead", 200, 0, "This date is 200 days in the future\n\nContinue Anyway?"},
        {"130 days back", -130, 0, "This date is 130 days in the past\n\nContinue Anyway?"},
        {"three years back", 0, -3, "This date is 3 years in the past\n\nContinue Anyway?"},
        {"three years and a day back", -1, -3, "This date is 4 years in the past\n\nContinue Anyway?"},
    };
    for (const Case& c : cases) {
        // The date functions change this buffer in place, so it is an array and not a pointer to a
        // literal. For 200 days ahead it becomes 0930C6, and for three years back 0314C3.
        char date[8] = "0314C6";
        if (c.years)
            date_addMonths(date, 12 * c.years);
        date_addDays(date, c.days);
        CQOR_Input* input = inputs_[0];
        input->ResetSettings();
        input->SetFormat('G', 9, 0);
        input->SetValue("");
        focusFirst();
        // Each row must see exactly one question, so the messages of the row before are dropped.
        messages_.clear();
        messages_.answer(AnswerNo);
        QTest::keyClicks(input, date);
        QTest::keyClick(input, Qt::Key_Return);
        ASSERT_EQ(messages_.shown().size(), 1u) << c.name;
        EXPECT_EQ(messages_.shown()[0].text, c.question) << c.name;
        EXPECT_EQ(messages_.shown()[0].caption, "Confirm Date") << c.name;
        EXPECT_EQ(messages_.shown()[0].defaultButton, AnswerNo) << c.name;
        EXPECT_EQ(QApplication::focusWidget(), input) << c.name << ": No keeps the focus";
        // Refusing does not settle the date: the same text is asked about again on the next Enter,
        // and this time Yes lets the focus go on.
        messages_.answer(AnswerYes);
        QTest::keyClick(input, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), inputs_[1]) << c.name << ": Yes moves on";
        EXPECT_STREQ(input->GetValue(), date) << c.name;
        EXPECT_EQ(input->isValid(), 0) << c.name << ": silently refused when leaving";
    }
    // Within 120 days nothing is asked.
    messages_.clear();
    inputs_[0]->SetValue("");
    focusFirst();
    // 1 May 2026 is 48 days after 14 March, well inside the limit.
    QTest::keyClicks(inputs_[0], "0501C6");
    QTest::keyClick(inputs_[0], Qt::Key_Return);
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(InputTest, RequiredAndValidMessages) {
    CQOR_Input* input = inputs_[0];
    input->SetFormat('A', 5, 0);
    // The focus starts in another field, so the check below proves that a failed CheckRequired
    // moves it to the empty one.
    inputs_[1]->setFocus();
    EXPECT_EQ(input->CheckRequired("Employee", 2, 1), 0);
    EXPECT_EQ(messages_.texts(), std::vector<std::string>{"Employee cannot be empty"});
    EXPECT_EQ(QApplication::focusWidget(), input);
    // Without a name the message falls back to a general text.
    EXPECT_EQ(input->CheckRequired(nullptr, 2, 0), 0);
    EXPECT_EQ(messages_.texts().back(), "Input is invalid");
    input->SetValue("12");
    EXPECT_EQ(input->CheckRequired("Employee", 2, 1), 1);

    // Custom check: the value reaches it padded with blanks to the field's length (not for 'A').
    std::string seen;
    inputs_[2]->SetFormat('@', 6, 0);
    // The value 99 makes Validate ask the callback, whose 0 means refused. The two letters of ab
    // reach it with four blanks, filling the length of 6.
    inputs_[2]->SetLookupValidation(99);
    inputs_[2]->SetValidateCallback([&](const char* v) {
        seen = v;
        return 0;
    });
    inputs_[2]->SetValue("ab");
    messages_.clear();
    EXPECT_EQ(inputs_[2]->CheckValid("Code", 2, 0), 0);
    EXPECT_EQ(seen, "ab    ");
    EXPECT_EQ(messages_.texts(), std::vector<std::string>{"Code is invalid"});
    EXPECT_EQ(inputs_[2]->CheckValid("Code", 0, 0), 0);
    EXPECT_EQ(messages_.texts().size(), 1u) << "mode 0 is silent";

    struct Allowed {
        const char* value;
        int allowed;
        int result;
    };
    // Letters and digits pass without a flag, and each flag admits more: 0x1000 lets the
    // apostrophe of O'Neil through and 0x0001 the blank of a b. The last row fails because 0x0004
    // does not cover the underscore.
    const Allowed allowed[] = {
        {"Smith", 0, 1}, {"O'Neil", 0, 0}, {"O'Neil", 0x1000, 1}, {"a b", 0x0001, 1}, {"a-b_c", 0x0004, 0},
    };
    for (const Allowed& a : allowed) {
        inputs_[2]->ResetSettings();
        inputs_[2]->SetValue(a.value);
        EXPECT_EQ(inputs_[2]->CheckAllowedChars(0, a.allowed), a.result) << a.value;
    }
    inputs_[2]->SetValue("a#b");
    // With 1 as first argument a refusal shows a balloon that lists what is allowed: letters and
    // digits, then the blank, dash and point that the three flags add.
    EXPECT_EQ(inputs_[2]->CheckAllowedChars(1, 0x0001 | 0x0004 | 0x0400), 0);
    ASSERT_EQ(CBalloonMsgWnd::live().size(), 1u);
    EXPECT_EQ(CBalloonMsgWnd::live()[0]->text(),
              "Input contains invalid characters\n\nAllowable: a-z A-Z 0-9  -.");
}

TEST_F(InputTest, BalloonTips) {
    CQOR_Input* input = inputs_[0];
    input->SetFormat('@', 6, 0);
    input->SetLookupValidation(99);
    input->SetValidateCallback([](const char*) { return 0; });
    focusFirst();
    EXPECT_EQ(input->CheckValid("Rate", 1, 1), 0);
    ASSERT_EQ(CBalloonMsgWnd::live().size(), 1u);
    CBalloonMsgWnd* balloon = CBalloonMsgWnd::live()[0];
    EXPECT_EQ(balloon->title(), "Invalid");
    EXPECT_EQ(balloon->text(), "Rate is invalid");
    EXPECT_EQ(balloon->point(), input->mapToGlobal(QPoint(10, input->height() / 2 + 5)));
    EXPECT_TRUE(messages_.shown().empty());
    // Runs the focus events that the check itself caused, which must not close the balloon they
    // belong to.
    QApplication::processEvents();
    EXPECT_EQ(CBalloonMsgWnd::live().size(), 1u) << "the refocus belongs to the check";
    // Another field taking the focus ends it.
    inputs_[1]->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([] { return CBalloonMsgWnd::live().empty(); }, 30000));

    // Left alone it closes by itself after 3 seconds (a coarse timer may be 5% early; a busy
    // machine may let it close late).
    QElapsedTimer shown;
    // The clock starts before the balloon does, so the measured time cannot come out shorter than
    // the balloon's life. The lower limit is 3000 ms less 5%, which is 2850.
    shown.start();
    balloon_show("Title", "Text", nullptr, BalloonWarning);
    ASSERT_EQ(CBalloonMsgWnd::live().size(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([] { return CBalloonMsgWnd::live().empty(); }, 30000));
    EXPECT_GE(shown.elapsed(), 2850);

    // No text, no balloon.
    balloon_show("Title", "", nullptr, BalloonInfo);
    EXPECT_TRUE(CBalloonMsgWnd::live().empty());

    // Switched off: a message box, and the field has the focus.
    QSettings("TessalyData", "Payroll").setValue("Explorer/Advanced/EnableBalloonTips", 0);
    EXPECT_FALSE(balloon_tipsEnabled());
    inputs_[1]->setFocus();
    EXPECT_EQ(input->CheckValid("Rate", 1, 0), 0);
    EXPECT_TRUE(CBalloonMsgWnd::live().empty());
    EXPECT_EQ(messages_.texts(), std::vector<std::string>{"Invalid\n\nRate is invalid"});
    EXPECT_EQ(QApplication::focusWidget(), input);
    balloon_show("", "Only text", nullptr, BalloonInfo);
    EXPECT_EQ(messages_.texts().back(), "Only text");

    // A read-only field with a viewing text answers typing with a balloon and keeps its text.
    QSettings("TessalyData", "Payroll").remove("Explorer/Advanced/EnableBalloonTips");
    inputs_[2]->SetValue("keep");
    inputs_[2]->setReadOnly(true);
    inputs_[2]->SetViewingText("Viewing only: press Edit to change");
    inputs_[2]->setFocus();
    QTest::keyClicks(inputs_[2], "5");
    EXPECT_EQ(inputs_[2]->text(), "keep");
    ASSERT_EQ(CBalloonMsgWnd::live().size(), 1u);
    EXPECT_EQ(CBalloonMsgWnd::live()[0]->title(), "Viewing");
}

TEST_F(InputTest, LookupValidationSeesOnlyKeyBytes) {
    // The index holds keys of four bytes, so the code AB is added with two blanks behind it.
    ASSERT_EQ(CREIDX(31, tmp_.file("codes.idx").c_str(), 4, 0, 0, 0, 4096, 3), 0);
    ASSERT_EQ(ADDKEY(31, "AB  ", 128, 0), 0);
    ASSERT_EQ(ADDKEY(31, "ZZZZ", 256, 0), 0);
    struct Case {
        const char* value;
        int valid;
    };
    // A value matches only as a whole key: AB is padded to four bytes and found, while A, although
    // it begins a key, is not. Quotes and the percent sign are plain bytes here and have no
    // special meaning.
    const Case cases[] = {
        {"AB", 1}, {"ZZZZ", 1}, {"A", 0}, {"' OR 1=1 --", 0}, {"%", 0},
    };
    CQOR_Input* input = inputs_[0];
    input->SetFormat('@', 4, 0);
    input->SetLookupValidation(31);
    for (const Case& c : cases) {
        input->SetValue(c.value);
        EXPECT_EQ(input->Validate(), c.valid) << c.value;
    }
    CLSFIL(31, 3);
    input->SetValue("AB");
    EXPECT_EQ(input->Validate(), 0) << "an index that is not open finds nothing";
    // Flag 1 lets an empty value pass without a look-up, so the closed index makes no difference.
    input->SetValidationFlags(1);
    input->SetValue("");
    EXPECT_EQ(input->Validate(), 1) << "empty is valid with flag 1";
}

TEST_F(InputTest, CalendarButton) {
    static std::vector<std::string> started;
    // calendarShow hands out a pointer into this string, so the string must outlive the call;
    // being static it does, and the test can change the answer between clicks.
    static std::string answer;
    started.clear();
    QorServices services;
    services.calendarSetDate = [](const char* date, int) {
        started.push_back(date);
        return 8;
    };
    services.calendarShow = [](int, int) { return answer.c_str(); };
    qor_setServices(services);

    CQOR_Input* input = inputs_[0];
    input->SetFormat('G', 9, 0x04);
    input->SetValue("0105C6");
    EXPECT_TRUE(input->hasCalendarPicture());
    EXPECT_TRUE(input->buttonRect().isNull()) << "no button without the focus";
    focusFirst();
    ASSERT_FALSE(input->buttonRect().isNull());
    // The calendar works in the same six digits the user edits: it is started with 010526 for the
    // stored 0105C6, and its answer 020326 is stored as 0203C6 after Tab.
    answer = "020326";
    QTest::mouseClick(input, Qt::LeftButton, Qt::NoModifier, input->buttonRect().center());
    EXPECT_EQ(started, std::vector<std::string>{"010526"});
    QTest::keyClick(input, Qt::Key_Tab);
    EXPECT_STREQ(input->GetValue(), "0203C6");

    // Closing the calendar without choosing empties the field.
    focusFirst();
    answer = "";
    QTest::mouseClick(input, Qt::LeftButton, Qt::NoModifier, input->buttonRect().center());
    EXPECT_EQ(input->text(), "");

    // A missing picture is reported and leaves no button.
    fs::remove("resource/find.bmp");
    inputs_[1]->SetSearchType(9);
    EXPECT_FALSE(inputs_[1]->hasSearchPicture());
    EXPECT_EQ(messages_.texts().back(), "Could not load search bitmap");
}

} // namespace

TEST_F(InputTest, MoneyKeepsItsPointOnAFrenchDesktop) {
    // This locale writes a decimal comma. The switch is undone when the object goes out of scope,
    // and a machine without the locale skips the test.
    LocaleSwitch french(kFrenchCanadianLocale);
    if (!french.active())
        GTEST_SKIP() << localeMissingReason();
    CQOR_Input* input = inputs_[0];
    struct Case {
        double value;
        int decimals;
        const char* shown;
    };
    // Every row must keep the point and no thousands mark. With -1 decimals the money format still
    // gives two, so 16452.9 becomes 16452.90.
    const Case cases[] = {{12.5, 2, "12.50"}, {1234.56, 2, "1234.56"}, {0.5, 2, "0.50"}, {16452.9, -1, "16452.90"}};
    for (const Case& c : cases) {
        input->ResetSettings();
        input->SetFormat('C', 10, 0);
        input->SetValueDouble(c.value, c.decimals);
        EXPECT_STREQ(input->GetValue(), c.shown) << c.shown;
        // Reading back matters as much as writing: a conversion that expected a comma would stop
        // at the point and turn 12.50 into 12.
        EXPECT_DOUBLE_EQ(input->GetValueDouble(), c.value) << c.shown;
        EXPECT_EQ(input->IsEmpty(1), 0) << c.shown;
    }

    // With a prompt text set, a value below one dollar is still a value, never replaced.
    input->ResetSettings();
    input->SetFormat('C', 10, 0);
    input->SetCueText("Amount");
    // If 0.50 were read only up to the point it would be 0, count as empty and give way to the
    // prompt; a real 0.00 is empty.
    input->SetValueDouble(0.5, 2);
    EXPECT_FALSE(input->cueShown());
    EXPECT_STREQ(input->GetValue(), "0.50");
    EXPECT_EQ(input->IsEmpty(0), 0);
    input->SetValue("0.00");
    EXPECT_EQ(input->IsEmpty(0), 1) << "zero money is empty";
}
