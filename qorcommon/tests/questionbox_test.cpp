/*
 * Exercises the question box through its exported calls: single questions, added questions, list
 * answers, general ledger accounts and the touch keypad. Each window case queues a step with onBox
 * and then makes the export call, which waits until the step has closed the box. What the export
 * leaves in its result, the question records and the message list is checked afterwards. The
 * ledger tests also watch whether the isam kit is running, since the box starts and stops it only
 * when its caller has not started it.
 */
#include "questionboxdlg.h"
#include "qorcommon.h"
#include "touchkeypaddlg.h"

#include "exportframe.h"
#include "glfixture.h"
#include "input.h"
#include "isam.h"
#include "qorstatic.h"
#include "scriptedmessages.h"
#include "tempfolder.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Runs the step on the question box once it is shown modally.
void onBox(std::function<void(CQuestionBoxDlg*)> step) {
    // The zero timer cannot fire before an event loop runs, and the next one is that of the box
    // itself. So onBox must come before the call that shows the box.
    QTimer::singleShot(0, [step] {
        auto* box = qobject_cast<CQuestionBoxDlg*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no question box shown";
            return;
        }
        step(box);
    });
}

void typeInto(CQOR_Input* input, const char* text) {
    input->setFocus();
    // Selecting everything makes the keystrokes replace a default already in the field; otherwise
    // they could be added to it.
    input->selectAll();
    QTest::keyClicks(input, text);
}

void clickOk(CQuestionBoxDlg* box) {
    box->okButton()->click();
}

QuestionRecord mainRecord(const char* prompt, int type, int length) {
    QuestionRecord r;
    std::snprintf(r.prompt, sizeof r.prompt, "%s", prompt);
    std::snprintf(r.title, sizeof r.title, "Question");
    r.type = type;
    r.length = length;
    return r;
}

// Serves one list row for each index from 0 and returns 0 past the end to stop the caller. Both
// buffers must hold 128 bytes.
int listFiller(int index, char* code, char* display) {
    static const char* items[][2] = {{"ON", "Ontario"}, {"QC", "Quebec"}};
    // Tested before the table is touched, as index 2 is already outside it.
    if (index >= 2)
        return 0;
    std::snprintf(code, 128, "%s", items[index][0]);
    std::snprintf(display, 128, "%s", items[index][1]);
    return 1;
}

} // namespace

TEST(QuestionBox, DefaultServesOneBoxAndTheAnswerBufferIsShared) {
    EXPECT_EQ(_questionBox_setDefault("2026"), 5);
    std::string shown;
    onBox([&shown](CQuestionBoxDlg* box) {
        shown = box->input(0)->GetValue();
        EXPECT_EQ(box->windowTitle(), "Tax Year");
        EXPECT_EQ(box->input(0)->type(), 'B');
        EXPECT_EQ(box->input(0)->maxLength(), 4);
        typeInto(box->input(0), "2025");
        clickOk(box);
    });
    // The type is passed as a number: 66 is the character code of B, the type the step sees on the
    // input.
    const char* first = _questionBox("Enter Tax Year", "Tax Year", 66, 4, 0, 0);
    EXPECT_EQ(shown, "2026");
    EXPECT_STREQ(first, "2025");

    std::string second;
    onBox([&second](CQuestionBoxDlg* box) {
        second = box->input(0)->GetValue();
        typeInto(box->input(0), "2024");
        clickOk(box);
    });
    const char* again = _questionBox("Enter Tax Year", "Tax Year", 66, 4, 0, 0);
    EXPECT_EQ(second, "") << "the default served one box";
    // On two char pointers this compares addresses and not text, which shows that both calls
    // returned the same buffer. A caller that needs an answer after the next box has to copy it.
    EXPECT_EQ(again, first);
    EXPECT_STREQ(first, "2024") << "the first call's pointer shows the second answer";

    _questionBox_setDefault("2023");
    onBox([](CQuestionBoxDlg* box) { box->reject(); });
    // Cancelling returns an empty string, not a null pointer.
    EXPECT_STREQ(_questionBox("Enter Tax Year", "Tax Year", 66, 4, 0, 0), "");
    onBox([&second](CQuestionBoxDlg* box) {
        second = box->input(0)->GetValue();
        box->reject();
    });
    _questionBox("Enter Tax Year", "Tax Year", 66, 4, 0, 0);
    EXPECT_EQ(second, "") << "a cancelled box used the default up too";
}

TEST(QuestionBox, AddedQuestionsCancelRequiredAnswersAndTheirCount) {
    QuestionRecord box = mainRecord("Transit", '@', 5);
    QuestionRecord added[6];
    const char* prompts[] = {"Institution", "Account", "Payee", "Four", "Five", "Six"};
    // Each call returns the question's position, with the main question at 0, so the three added
    // ones get 1, 2 and 3. The flag 0x001 makes an answer required.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(_questionBox_addQuestionQ(&box, &added[i], prompts[i], '@', 12, 0, 0x001, ""), i + 1);
    // Old answers are planted to show what cancelling touches: the main record's answer is
    // emptied, while that of an added question stays.
    std::snprintf(added[1].answer, sizeof added[1].answer, "kept");
    std::snprintf(box.answer, sizeof box.answer, "old");

    onBox([](CQuestionBoxDlg* box) {
        EXPECT_EQ(box->questionCount(), 4);
        typeInto(box->input(0), "12345");
        box->cancelButton()->click();
    });
    EXPECT_EQ(_questionBoxEx(&box), 0);
    EXPECT_STREQ(box.answer, "");
    EXPECT_STREQ(added[1].answer, "kept");

    ScriptedMessages messages;
    bool stayedOpen = false;
    // Account, input 2, is left blank at first. Its record still holds the planted text, yet the
    // question counts as unanswered, so an old answer does not fill the field. The first OK is
    // refused under that question's own prompt and the second one passes.
    onBox([&](CQuestionBoxDlg* box) {
        typeInto(box->input(0), "12345");
        typeInto(box->input(1), "003");
        typeInto(box->input(3), "Smith");
        clickOk(box);
        stayedOpen = box->isVisible();
        typeInto(box->input(2), "778899");
        clickOk(box);
    });
    EXPECT_EQ(_questionBoxEx(&box), 1);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Please answer the question");
    EXPECT_EQ(messages.shown()[0].caption, "Account");
    EXPECT_STREQ(_questionBox_getAnswer(&box, 0), "12345");
    EXPECT_STREQ(_questionBox_getAnswer(&box, 2), "778899");
    EXPECT_STREQ(_questionBox_getAnswer(&box, 3), "Smith");
    // The main question and three added ones fill positions 0 to 3; asking for position 4 gives an
    // empty string.
    EXPECT_STREQ(_questionBox_getAnswer(&box, 4), "");

    // Three are attached already, so the first two calls here bring the count to 5 and the third
    // changes nothing.
    for (int i = 3; i < 6; ++i)
        _questionBox_addQuestionQ(&box, &added[i], prompts[i], '@', 4, 0, 0, "");
    EXPECT_EQ(box.count, 5) << "a sixth question is not attached";
    // A refused question returns the count as it stands.
    EXPECT_EQ(_questionBox_addQuestion(&box, &added[5]), 5);
}

TEST(QuestionBox, MissingRecordAndListAnswers) {
    ScriptedMessages messages;
    EXPECT_EQ(_questionBoxEx(nullptr), 0);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Missing QuestionBox Structure");
    EXPECT_EQ(messages.shown()[0].caption, "Programmer Error");

    QuestionRecord box = mainRecord("Province", '@', 2);
    // This flag together with the filler turns the plain field into a drop-down list.
    box.boxFlags = 0x020;
    box.listFiller = listFiller;
    onBox([](CQuestionBoxDlg* box) {
        CQOR_ComboBox* combo = box->input(0)->GetComboBox();
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->count(), 2);
        // The list is set by code, and the code is also what comes back as the answer, not the
        // displayed Quebec.
        combo->SetValue("QC");
        clickOk(box);
    });
    EXPECT_EQ(_questionBoxEx(&box), 1);
    EXPECT_STREQ(box.answer, "QC");
}

TEST(QuestionBox, SetPathsChangesOneRowOnly) {
    common_sessionSetUp(0);
    // A copy taken before the change, so the comparison below would notice if row 1 moved along
    // with row 4.
    const std::string gl = common_moduleRow(1)->path;
    _questionBox_setPaths(4, "/data/inv", "07");
    EXPECT_EQ(common_moduleRow(4)->path, "/data/inv");
    EXPECT_EQ(common_moduleRow(4)->client, "07");
    EXPECT_EQ(common_moduleRow(1)->path, gl);
    // There is no row 9, so the call must be ignored and leave rows 1 to 5 without that path.
    _questionBox_setPaths(9, "/data/x", "99");
    for (int m = 1; m <= 5; ++m)
        EXPECT_NE(common_moduleRow(m)->path, "/data/x") << m;
}

// Gives each ledger test its own current directory, control file and environment. The chart is not
// made in SetUp, because one test needs it with another record length.
class GlQuestionTest : public ::testing::Test {
protected:
    void SetUp() override {
        CLISAM(); // each case starts with the kit at rest
        before_ = std::filesystem::current_path();
        folder_ = temp_.path().string();
        std::filesystem::current_path(folder_);
        std::filesystem::create_directory(folder_ + "/gl");
        std::ofstream(folder_ + "/qor.ctl") << "gl=" << folder_ << "/gl\nwinbasepath=" << folder_ << "\n";
        setenv("QORCTLFILE", (folder_ + "/qor.ctl").c_str(), 1);
        setenv("QORUNIXPATH", "/usr/qor", 1);
        setenv("QORGLCL", "01", 1);
    }
    void TearDown() override {
        for (const char* name : {"QORCTLFILE", "QORUNIXPATH", "QORGLCL"})
            unsetenv(name);
        std::filesystem::current_path(before_);
    }
    // The default length of 450 is the one the library accepts. The chart holds one account that
    // may be posted to, Bank, and a heading that may not.
    void chart(int recordLength = 450) {
        glFixture_createChart(folder_ + "/gl", "01",
                              {{"1000100", "900", "Bank"}, {"4000100", "13 ", "Sales heading"}}, recordLength);
    }

    TempFolder temp_;
    std::string folder_;
    std::filesystem::path before_;
};

TEST_F(GlQuestionTest, OnlyPostableAccountsPass) {
    chart();
    struct Case {
        const char* typed;
        bool accepted;
    };
    // A heading is refused just like a number that is not in the chart. An empty answer passes,
    // since the question carries no required flag.
    const Case cases[] = {{"1000100", true}, {"4000100", false}, {"7777777", false}, {"", true}};
    for (const Case& c : cases) {
        ScriptedMessages messages;
        QuestionRecord box = mainRecord("GL Account", 'E', 7);
        bool stayedOpen = false;
        onBox([&](CQuestionBoxDlg* box) {
            box->input(0)->SetValue(c.typed);
            clickOk(box);
            // OK on a refused account leaves the box open, so it has to be rejected here or the
            // call below would never return.
            stayedOpen = box->isVisible();
            if (stayedOpen)
                box->reject();
        });
        const int ok = _questionBoxEx(&box);
        EXPECT_EQ(ok, c.accepted ? 1 : 0) << c.typed;
        EXPECT_EQ(stayedOpen, !c.accepted) << c.typed;
        // Counts only the exact refusal, so that each bad account has to give it once and a good
        // one not at all.
        int refusals = 0;
        for (const ScriptedMessages::Shown& m : messages.shown())
            if (m.text == "GL Account is not valid" && m.caption == "Account")
                ++refusals;
        EXPECT_EQ(refusals, c.accepted ? 0 : 1) << c.typed;
    }
    // Starting the kit succeeds only while it is down; the next test shows the error for a kit
    // already running. The CLISAM after it ends the kit that this check started.
    EXPECT_EQ(INTISAM(12, 12, 4), 0) << "the box shut down the kit it started";
    CLISAM();
}

TEST_F(GlQuestionTest, InsideAnExportThatRunsTheKitTheKitStaysUp) {
    chart();
    // Stands in for an export that has the kit running when it asks its question.
    ASSERT_EQ(INTISAM(12, 12, 4), 0);
    QuestionRecord box = mainRecord("GL Account", 'E', 7);
    onBox([](CQuestionBoxDlg* box) {
        box->input(0)->SetValue("1000100");
        clickOk(box);
    });
    EXPECT_EQ(_questionBoxEx(&box), 1);
    EXPECT_STREQ(box.answer, "1000100");
    // The error is the wanted result here: the box used the running kit and left it up for its
    // caller.
    EXPECT_EQ(INTISAM(12, 12, 4), ISAM_ERR_RUNNING);
    EXPECT_EQ(GETFIL(46, 3), -1) << "its files are closed";
    CLISAM();
}

TEST_F(GlQuestionTest, AMasterOfAnotherRecordLengthEndsTheProgram) {
    chart(449);
    QuestionRecord box = mainRecord("GL Account", 'E', 7);
    // The call ends the process, so it runs in a child process and the test run survives. The
    // pattern is a regular expression, hence the escaped brackets; it wants the length found, 449,
    // followed by the one expected, 450.
    EXPECT_EXIT(_questionBoxEx(&box), ::testing::ExitedWithCode(1),
                "GL record Size is Incorrect \\(449\\)\\(450\\)\n\nCall Tessaly Data");
}

TEST(TouchKeypad, MoneyKeysAddAndPercentKeysAnswer) {
    EXPECT_DOUBLE_EQ(keypad_amount("$10"), 10.0);
    // The byte A2 is the cent sign in Latin-1, so the key is worth 25 / 100 = 0.25. A plain digit
    // is no money key and gives 0.
    EXPECT_DOUBLE_EQ(keypad_amount("25\xA2"), 0.25);
    EXPECT_DOUBLE_EQ(keypad_amount("7"), 0.0);

    QuestionRecord box = mainRecord("Tip", 'C', 10);
    box.boxFlags = 0x100 | 0x200;
    std::vector<std::string> seen;
    onBox([&seen](CQuestionBoxDlg* box) {
        // The box is the timer's context object, so the timer dies with the box and cannot fire
        // into a later test.
        QTimer::singleShot(5000, box, [box] { box->reject(); }); // never left hanging
        CTouchKeypadDlg* pad = box->keypad();
        ASSERT_NE(pad, nullptr);
        EXPECT_FALSE(pad->key("$100")->isHidden()) << "money rows shown";
        CQOR_Input* input = box->input(0);
        input->setFocus();
        // Money keys add to what is there: 5 and 10 make 15.00, and ten cents more make 15.10. AC
        // then empties the field, and the digits 1, 2, 3 followed by DEL leave 12.
        pad->press("$5");
        pad->press("$10");
        seen.push_back(input->text().toStdString());
        pad->press("10\xA2");
        seen.push_back(input->text().toStdString());
        pad->press("AC");
        seen.push_back(input->text().toStdString());
        pad->press("1");
        pad->press("2");
        pad->press("3");
        pad->press("DEL");
        // Delivers any events still queued by the key presses, so that the text read next is up to
        // date.
        QCoreApplication::sendPostedEvents();
        seen.push_back(input->text().toStdString());
        pad->press("15%");
    });
    EXPECT_EQ(_questionBoxEx(&box), 1) << "the Enter after 15% closes the box with OK";
    EXPECT_EQ(seen, (std::vector<std::string>{"15.00", "15.10", "", "12"}));
    // The percent key replaced the 12 that was in the field. Only the first two characters are
    // compared, so the test does not depend on how the rest is formatted.
    EXPECT_EQ(std::string(box.answer).substr(0, 2), "15");
}
