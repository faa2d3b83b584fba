/*
 * Drives the year-end T4 programs through their real dialogs and checks the lists, messages and
 * files they produce. The Yearform fixture builds a sample client in a temporary folder, replaces
 * question boxes, message boxes and file dialogs with scripted ones, and start opens a fresh
 * CT4SlipsDlg. Answers are queued before the command that asks, and onModal is armed before the
 * call that opens a modal dialog. YearformEfile adds the steps of filling and exporting a batch,
 * YearformPrinting those of printing from the suite. Environment, session, clock and ISAM files
 * are process-wide, so tests reset what they change.
 */
#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "datapath.h"
#include "datetext.h"
#include "deductiondefinition.h"
#include "deductionsetupdlg.h"
#include "exportsummarydlg.h"
#include "isam.h"
#include "numtext.h"
#include "payname.h"
#include "payrollclose.h"
#include "payytd.h"
#include "pdftools.h"
#include "pensionsetupdlg.h"
#include "printerlayer.h"
#include "qorservices.h"
#include "questionrecord.h"
#include "reportctrl.h"
#include "schemacheck.h"
#include "scriptedfiledialogs.h"
#include "scriptedmessages.h"
#include "session.h"
#include "sessionenvironment.h"
#include "t4fixture.h"
#include "t4settings.h"
#include "t4slipsdlg.h"
#include "t4summarydlg.h"
#include "taxyearcopy.h"
#include "tempfolder.h"
#include "testcups.h"
#include "text.h"

#include <QApplication>
#include "printercombo.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "handover.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The question box's scripted answers and the prompts it was asked.
std::deque<std::string> g_answers;
std::vector<std::string> g_asked;
// Kept from one call to the next: a question asked without setting a new default is recorded with
// the previous one.
std::string g_default;
std::string g_answer;

// Records "prompt|default" and hands out the next scripted answer, or an empty text when the queue
// has run out. The pointer refers to g_answer, so it is good only until the next question.
const char* fakeQuestionBox(const char* prompt, const char*, int, int, int, int) {
    g_asked.push_back(std::string(prompt) + "|" + g_default);
    g_answer.clear();
    if (!g_answers.empty()) {
        g_answer = g_answers.front();
        g_answers.pop_front();
    }
    return g_answer.c_str();
}
int fakeSetDefault(const char* text) {
    g_default = text ? text : "";
    return 1;
}
// The date range: "Start|End" as answers, empty to cancel.
int fakeQuestionBoxEx(QuestionRecord* box) {
    // The record joins title, prompt, first default and the default of the added question, for
    // example "Date Range|Start|010124|123124". Without an added question the last part is empty.
    g_asked.push_back(std::string(box->title) + "|" + box->prompt + "|" + box->defaultAnswer + "|" +
                      (box->count > 0 ? box->added[0].question->defaultAnswer : ""));
    // Both an exhausted queue and an empty answer count as Cancel. The empty answer is taken off
    // the queue, so the following question gets the one after it.
    if (g_answers.empty() || g_answers.front().empty()) {
        if (!g_answers.empty())
            g_answers.pop_front();
        return 0;
    }
    const std::string a = g_answers.front();
    g_answers.pop_front();
    // "0101C4|0331C4" gives the start "0101C4" and the end "0331C4". Without a bar both fields get
    // the whole text, because npos + 1 wraps round to 0.
    text_copyBounded(box->answer, a.substr(0, a.find('|')).c_str(), sizeof box->answer);
    text_copyBounded(box->added[0].question->answer, a.substr(a.find('|') + 1).c_str(),
                     sizeof box->added[0].question->answer);
    return 1;
}
int fakeAddQuestion(QuestionRecord* box, QuestionRecord* q, const char* prompt, int type, int length, int, int,
                    const char* preset) {
    q->type = type;
    q->length = length;
    text_copyBounded(q->prompt, prompt, sizeof q->prompt);
    text_copyBounded(q->defaultAnswer, preset, sizeof q->defaultAnswer);
    // Only the pointer is stored, so the caller's question record has to live as long as the box
    // is in use. The answer is later written through this same pointer.
    box->added[box->count++].question = q;
    return box->count;
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so a test that
// compares two files needs another check that they exist.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Changes every field with this tag and silently does nothing for an unknown one, so a misspelt
// tag shows up only as a missing setting later.
void setValue(std::vector<T4SettingsField>& form, const std::string& tag, const std::string& value) {
    for (T4SettingsField& f : form)
        if (f.tag == tag)
            f.value = value;
}

// The e-filing settings of the client, complete, written as the settings program writes them.
struct EfileSettings {
    std::vector<T4SettingsField> transmitter = t4xml_defineSettingsFields(T4FormTransmitter);
    std::vector<T4SettingsField> employer = t4xml_defineSettingsFields(T4FormEmployer);
    EfileSettings() {
        for (auto [tag, value] :
             {std::pair{"rpt_tcd", "O"}, {"bn15", "123456789RP0001"}, {"sbmt_ref_id", "2025"},
              {"l1_nm", "Sample Payroll Co."}, {"TransmitterCountryCode", "CAN"}, {"cntc_nm", "Pat Payroll"},
              {"cntc_area_cd", "613"}, {"cntc_phn_nbr", "555-0199"}, {"cntc_email_area", "pat@example.com"}})
            setValue(transmitter, tag, value);
        for (auto [tag, value] :
             {std::pair{"bn", "123456789RP0001"}, {"l1_nm", "Sample Payroll Co."}, {"addr_l1_txt", "1 Main Street"},
              {"cty_nm", "Ottawa"}, {"prov_cd", "ON"}, {"cntry_cd", "CAN"}, {"pstl_cd", "K1A0A1"},
              {"cntc_nm", "Pat Payroll"}, {"cntc_area_cd", "613"}, {"cntc_phn_nbr", "555-0199"}})
            setValue(employer, tag, value);
    }
    // The extension "01" is the client number used throughout these tests. A failed ASSERT leaves
    // only this function, and the calling test carries on with the failure recorded.
    void write(const fs::path& folder) const {
        ASSERT_TRUE(t4xml_writeSettings((folder / "pyt619.01").c_str(), transmitter, nullptr));
        ASSERT_TRUE(t4xml_writeSettings((folder / "pyt4sum.01").c_str(), employer, nullptr));
    }
};

// Runs work on the next modal dialog once it is up.
void onModal(std::function<void(QWidget*)> work) {
    // The zero timer fires only once an event loop runs, which is normally the loop of the modal
    // dialog itself. So onModal has to be called before the blocking call that opens the dialog.
    QTimer::singleShot(0, [work] {
        // Waits at most 200 times 10 ms, about 2 seconds. If no dialog came up the work receives
        // null, which is why most callbacks test their cast first.
        for (int i = 0; i < 200 && !QApplication::activeModalWidget(); ++i)
            QTest::qWait(10);
        work(QApplication::activeModalWidget());
    });
}

// Holds one client, one dialog and the scripted seams for a test. SetUp prepares the folder,
// environment and services but opens no dialog; a test calls start when its own files and answers
// are ready.
class Yearform : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        // Relative paths such as "resource" now resolve inside the temporary folder, which the
        // print tests rely on when they copy the form images.
        fs::current_path(tmp.path());
        fs::create_directories(pay);
        t4Fixture_createClient(pay, "01", 5, t4Fixture_sampleEmployees());
        EfileSettings().write(pay);
        // The environment has to be in place before a dialog is made, since start clears g_session
        // and the program has to find its client again.
        setenv("QORPAYALONE", "YES", 1);
        setenv("QORPAYCL", "01", 1);
        setenv("QORPAYPATH", (pay.string() + "/").c_str(), 1);
        QorServices services;
        services.questionBox = fakeQuestionBox;
        services.questionBoxSetDefault = fakeSetDefault;
        services.questionBoxEx = fakeQuestionBoxEx;
        services.questionBoxAddQuestionQ = fakeAddQuestion;
        // The former services are kept so that TearDown can put them back for tests outside this
        // fixture.
        previous = qor_setServices(services);
        // The queues are globals, so anything a previous test left unanswered would otherwise be
        // taken by this one.
        g_answers.clear();
        g_asked.clear();
    }
    void TearDown() override {
        // The dialog goes first, while the scripted services and the client's files it works with
        // are still in place.
        dialog.reset();
        qor_setServices(previous);
        session_setSettings(SessionSettings{});
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH", "QORSESSIONSTATE", "QORREMOTEQ"})
            unsetenv(name);
        CLISAM();
        db_forgetSetUp();
        g_session = SessionEnvironment{};
        fs::current_path(old);
    }
    // Starts the slips program as if newly launched: the old dialog is destroyed, the ISAM files
    // are closed and the session is blanked. Changes to g_session made before this call are
    // therefore lost, and a reference from an earlier start is dangling afterwards.
    CT4SlipsDlg& start() {
        dialog.reset();
        CLISAM();
        g_session = SessionEnvironment{};
        dialog = std::make_unique<CT4SlipsDlg>();
        dialog->show();
        // The first tick may ask questions or show messages, so their answers must be queued
        // before start. The wait gives up after about 5 seconds and the expectation below reports
        // it.
        for (int i = 0; i < 500 && !dialog->started(); ++i)
            QTest::qWait(10);
        EXPECT_TRUE(dialog->started());
        return *dialog;
    }
    std::vector<std::string> column(int c) const {
        std::vector<std::string> out;
        for (int r = 0; r < dialog->list()->GetRowCount(); ++r)
            out.push_back(dialog->list()->GetItemText(r, c));
        return out;
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const T4ListColumn& c : dialog->columns())
            out.push_back(c.title);
        return out;
    }
    // The row's cell under the column title.
    std::string cell(const std::string& id, const std::string& title) const {
        // Columns are found by title because their number and order change with the year and the
        // deductions in use. "(none)" means that either the employee's row or the column is
        // missing.
        const std::vector<std::string> t = titles();
        const auto c = std::find(t.begin(), t.end(), title);
        for (int r = 0; r < dialog->list()->GetRowCount(); ++r) {
            if (dialog->list()->GetItemText(r, 0) == id && c != t.end())
                return dialog->list()->GetItemText(r, static_cast<int>(c - t.begin()));
        }
        return "(none)";
    }

    TempFolder tmp;
    // Uses tmp, so it must stay declared after it: members are initialised in the order of
    // declaration.
    fs::path pay = tmp.path() / "pay";
    fs::path old;
    ScriptedMessages messages;
    ScriptedFileDialogs files;
    QorServices previous;
    // Declared last and so destroyed first should TearDown not have released it.
    std::unique_ptr<CT4SlipsDlg> dialog;
};

// Checks the default list against View All and View Active, then which controls each output choice
// enables. Employee 5 has 0.00 in box 14, so the list goes from 6 rows to 7 and back to 6.
TEST_F(Yearform, ListsTheActiveSlipsOrAll) {
    CT4SlipsDlg& d = start();
    EXPECT_EQ(d.windowTitle().toStdString(), "01 - Tax Year 2025 T4 Slips - Active Data (Sample Payroll Co.)");
    // In name order; Evans, with nothing in box 14, is left out.
    EXPECT_EQ(column(1), (std::vector<std::string>{"Adams, Alice", "Brown, Bob", "Chen, Carol", "Dubois, Dana",
                                                   "Gill, Glen", "O\"Brien, Faye"}));
    EXPECT_EQ(cell("2", "Income - 14"), "110,300.00");
    EXPECT_EQ(cell("2", "CPP2 - 16A"), "2,505.90");
    EXPECT_EQ(cell("3", "Box 30"), "1,040.00");
    EXPECT_EQ(cell("2", "Box 34"), "1,300.00");
    EXPECT_EQ(cell("1", "Box 44"), "520.00");
    EXPECT_EQ(d.RowEmployee(0), "00001");
    // Column 5 is visible for 2025; the year test finds the same column hidden once 2023 is
    // chosen.
    EXPECT_FALSE(d.list()->isColumnHidden(5));
    d.OnViewAll();
    EXPECT_EQ(d.list()->GetRowCount(), 7);
    EXPECT_EQ(cell("5", "Income - 14"), "0.00");
    d.OnViewActive();
    EXPECT_EQ(d.list()->GetRowCount(), 6);
    // Print and e-filing enable their own controls; the printer only for the manual listing.
    EXPECT_TRUE(d.printButton()->isEnabled());
    EXPECT_FALSE(d.addButton()->isEnabled());
    EXPECT_FALSE(d.printerCombo()->isEnabled());
    // Index 1 is the manual listing, the choice that makes the printer selectable.
    d.typeCombo()->setCurrentIndex(1);
    EXPECT_TRUE(d.printerCombo()->isEnabled());
    d.efileRadio()->click();
    EXPECT_FALSE(d.printButton()->isEnabled());
    EXPECT_TRUE(d.exportButton()->isEnabled());
    EXPECT_TRUE(d.printerLabel()->isHidden());
    EXPECT_TRUE(messages.texts().empty());
}

// Runs a list of answers to the year question on one open dialog, so each case starts from the
// year the previous one left. A refused or empty answer must leave 2025 standing.
TEST_F(Yearform, T4YearChanges) {
    CT4SlipsDlg& d = start();
    struct Case {
        const char* answer;
        int year;
        std::vector<std::string> messages;
    } cases[] = {{"2011", 2025, {"Unsupported T4 year"}},
                 {"2027", 2025, {"Unsupported T4 year"}},
                 {"", 2025, {}},
                 {"2023", 2023, {}},
                 {"2020", 2020, {"For the 2020 tax year, the Canada Revenue Agency (CRA) has introduced additional "
                                 "reporting for the T4 slip\n\nThe following T4 Boxes will be automatically "
                                 "generated\n  - Code 57: Income \x96 March 15 to May 9\n  - Code 58: Income \x96 "
                                 "May 10 to July 4\n  - Code 59: Income \x96 July 5 to August 29\n  - Code 60: "
                                 "Income \x96 August 30 to September 26\n"}},
                 {"2020", 2020, {}}};
    // Order matters here: the first 2020 brings the message about the extra boxes, and the second
    // 2020 expects none because that year is already set.
    for (const Case& c : cases) {
        messages.clear();
        g_asked.clear();
        g_answers = {c.answer};
        d.OnT4Year();
        EXPECT_EQ(d.run().year, c.year) << c.answer;
        EXPECT_EQ(messages.texts(), c.messages) << c.answer;
        // One question per case, so a refused year is not asked again within the same command.
        ASSERT_EQ(g_asked.size(), 1u);
        EXPECT_EQ(g_asked[0].substr(0, 14), "Enter T4 Year|") << c.answer;
        if (std::string(c.answer) == "2023") {
            EXPECT_TRUE(d.list()->isColumnHidden(5));
        }
    }
    EXPECT_EQ(messages.shown().empty() ? "" : messages.shown()[0].caption, "");
    const std::vector<std::string> t = titles();
    // The boxes announced for 2020 have to be the last four columns, in ascending order.
    EXPECT_EQ(std::vector<std::string>(t.end() - 4, t.end()),
              (std::vector<std::string>{"Box 57", "Box 58", "Box 59", "Box 60"}));
    g_answers = {"1.5"};
    d.OnEIFactor();
    EXPECT_DOUBLE_EQ(d.eiFactor(), 1.5);
    // The current factor is offered with three decimals as the default; the answer "1.5" is then
    // stored as a number.
    EXPECT_EQ(g_asked.back(), "Enter EI Factor|1.400");
}

TEST_F(Yearform, PriorYearDataOrADateRange) {
    // A prior year's data is a pair of files named with the year. Copying the active pair under
    // the 2024 names is enough to have that year offered.
    fs::copy_file(pay / "payytd.01", pay / "payytd-2024.01");
    fs::copy_file(pay / "payydx.01", pay / "payydx-2024.01");
    // 2024 was closed and the active data holds no payment since: the closed year is offered
    // first; the active data is titled by its own year, not the closed one.
    std::tm noon{};
    // Fixes the date at noon on 15 January 2026: tm_year counts from 1900 and tm_mon from 0. The
    // -1 lets mktime work out daylight saving time itself.
    noon.tm_year = 126, noon.tm_mon = 0, noon.tm_mday = 15, noon.tm_hour = 12, noon.tm_isdst = -1;
    date_setNow(std::mktime(&noon));
    // Button 1 is "Use Active Data". It is queued before start because the question comes up
    // during the first tick.
    messages.answer(1);
    CT4SlipsDlg& d = start();
    // The fixed date is needed only while the dialog chooses its starting year, and is lifted
    // before any check can end the test.
    date_setNow(0);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].labels,
              (std::vector<std::string>{"Load 2024 Data", "Use Active Data", "Use Date Range"}));
    // The default is the 2024 file, but the scripted answer picked the active data, so the title
    // has to show 2025.
    EXPECT_EQ(messages.shown()[0].defaultButton, 0);
    EXPECT_EQ(d.windowTitle().toStdString(),
              "01 - Tax Year 2025 T4 Slips - Active Data (Sample Payroll Co.)");
    messages.clear();
    // Load the prior year's file.
    messages.answer(0);
    g_answers = {"2024"};
    d.OnT4Year();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Multiple T4 year data detected\n\nPlease select Payroll Year for T4 totals");
    EXPECT_EQ(messages.shown()[0].caption, "Load T4 Year");
    EXPECT_EQ(messages.shown()[0].labels,
              (std::vector<std::string>{"Load 2024 Data", "Use Active Data", "Use Date Range"}));
    EXPECT_EQ(d.windowTitle().toStdString(), "01 - Tax Year 2024 T4 Slips - Prior Year Data (Sample Payroll Co.)");
    EXPECT_EQ(d.run().source, T4Source::PriorYear);
    // The prior-year file is a copy of the active one, hence the same 6 slips.
    EXPECT_EQ(d.list()->GetRowCount(), 6);
    // A date range of the first quarter.
    messages.clear();
    messages.answer(2);
    g_asked.clear();
    // The first answer is for the year question and the second for the range. "C4" in the last two
    // places stands for 2024, so "0101C4" becomes 20240101 and "0331C4" becomes 20240331.
    g_answers = {"2024", "0101C4|0331C4"};
    d.OnT4Year();
    ASSERT_EQ(g_asked.size(), 2u);
    // The range question offers the whole chosen year, 010124 to 123124, as its defaults.
    EXPECT_EQ(g_asked[1], "Date Range|Start|010124|123124");
    EXPECT_EQ(d.run().source, T4Source::DateRange);
    EXPECT_EQ(d.run().rangeStart, "20240101");
    EXPECT_EQ(d.run().rangeEnd, "20240331");
    EXPECT_EQ(d.windowTitle().toStdString(), "01 - Tax Year 2024 T4 Slips - Active Data (Sample Payroll Co.)");
    // The fixture's cheques are all of 2025: nothing in the range.
    EXPECT_EQ(d.list()->GetRowCount(), 0);
    // Cancelled: the active data.
    messages.answer(2);
    // The empty second answer cancels the range question. The run then falls back to the active
    // year instead of keeping the earlier range.
    g_answers = {"2024", ""};
    d.OnT4Year();
    EXPECT_EQ(d.run().source, T4Source::ActiveYear);
    EXPECT_EQ(d.list()->GetRowCount(), 6);
    messages.answer(1);
    g_answers = {"2024"};
    d.OnT4Year();
    EXPECT_EQ(d.run().source, T4Source::ActiveYear);
}

// Changes a deduction's T4 box through two nested modal dialogs and checks that the list is
// recalculated. The change must hold for the open run only.
TEST_F(Yearform, DeductionBoxForTheRun) {
    CT4SlipsDlg& d = start();
    EXPECT_EQ(cell("1", "Income - 14"), "52,000.00");
    // Union dues (the third deduction) become a taxable benefit of box 30.
    onModal([](QWidget* setup) {
        auto* s = qobject_cast<CDeductionSetupDlg*>(setup);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->list()->GetItemText(2, 0), "Union Dues");
        EXPECT_EQ(s->list()->GetItemText(2, 1), "44");
        EXPECT_EQ(s->list()->GetItemText(5, 2), "Allowance");
        EXPECT_EQ(s->list()->GetItemText(4, 2), "Benefit");
        // Row 2 is table entry 3, as rows count from 0 and the deduction table from 1.
        s->list()->QTableView::selectRow(2);
        // Armed inside the outer callback and before OnModify, so that it runs in the event loop
        // of the inner dialog.
        onModal([s](QWidget* w) {
            auto* modify = qobject_cast<CDeductionModifyDlg*>(w);
            ASSERT_NE(modify, nullptr);
            EXPECT_EQ(modify->windowTitle().toStdString(), "Deduction - Union Dues");
            modify->boxCombo()->setCurrentIndex(0);
            modify->typeCombo()->setCurrentIndex(1);
            modify->accept();
            // Runs after the inner dialog has closed and OnModify has had the chance to refresh
            // the row. Checking directly after accept would be too early, as the inner loop has
            // not returned yet.
            QTimer::singleShot(0, s, [s] {
                EXPECT_EQ(s->list()->GetItemText(2, 1), "30");
                EXPECT_EQ(s->list()->GetItemText(2, 2), "Benefit");
                s->accept();
            });
        });
        s->OnModify();
    });
    d.OnDeductionSetup();
    EXPECT_EQ(g_deductionTable.entry[3].t4Box, 30);
    EXPECT_EQ(g_deductionTable.entry[3].t4Type, 'B');
    // As a taxable benefit the 520.00 is added to income: 52,000.00 + 520.00 = 52,520.00. The same
    // amount now stands in box 30, and the box 44 column has gone because nothing else uses it.
    EXPECT_EQ(cell("1", "Income - 14"), "52,520.00");
    EXPECT_EQ(cell("1", "Box 30"), "520.00");
    EXPECT_EQ(cell("1", "Box 44"), "(none)");
    // The next run reads the deduction file again.
    start();
    // The new start brings back box 44, which shows that the setup changed the table in memory and
    // not the deduction file.
    EXPECT_EQ(g_deductionTable.entry[3].t4Box, 44);
    EXPECT_EQ(cell("1", "Income - 14"), "52,000.00");
}

TEST_F(Yearform, PensionSetup) {
    CT4SlipsDlg& d = start();
    // Keeps one pension dialog open through four refused formulas and then accepts a valid one,
    // all from inside its own modal loop.
    onModal([this](QWidget* w) {
        auto* p = qobject_cast<CPensionSetupDlg*>(w);
        ASSERT_NE(p, nullptr);
        p->numberEdit()->setText("123456789");
        // The number is cut to its first seven characters, so the nine typed digits end at 7.
        EXPECT_EQ(p->number(), "1234567");
        struct Refused {
            const char* formula;
            const char* message;
        } refused[] = {{"2+39", "Invalid field number"},
                       {"39)", "Missing Bracket"},
                       {"((39))", "Invalid calculation"},
                       {"39+A", "Invalid character"}};
        for (const Refused& r : refused) {
            messages.clear();
            p->formulaEdit()->setText(r.formula);
            p->accept();
            // A refused formula must leave the dialog open, otherwise the next case would be typed
            // into a closed one.
            EXPECT_TRUE(p->isVisible()) << r.formula;
            EXPECT_EQ(messages.texts(), std::vector<std::string>{r.message}) << r.formula;
        }
        messages.clear();
        // K marks a constant, so this is 5 percent of field 39 less field 37. For employee 1 the
        // result is 2,600.00, which means a base of 52,000.00.
        p->formulaEdit()->setText("(39-37)*K0.05");
        p->accept();
    });
    d.OnPension();
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(d.run().pensionNumber, "1234567");
    EXPECT_EQ(titles().back(), "Pension");
    EXPECT_EQ(cell("1", "Pension"), "2,600.00");
    // Without a number no column; a cancelled setup keeps what was set.
    onModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    d.OnPension();
    // The column is still there after the cancelled setup, so reject left the number and formula
    // of the run alone.
    EXPECT_EQ(titles().back(), "Pension");

    // The calculator is used without being shown; its slots are called directly and the button is
    // found by its object name.
    CCalculationDlg calc("");
    calc.findChild<QPushButton*>("op+")->click();
    calc.staticValue()->setText("12.5");
    calc.OnAddStatic();
    calc.OnFieldClicked(2);  // Gross Earnings
    calc.OnFieldClicked(10); // " -Pay Codes-": no field
    const QList<QListWidgetItem*> hours = calc.fields()->findItems(" -Insurable Hours-", Qt::MatchExactly);
    ASSERT_EQ(hours.size(), 1);
    calc.OnFieldClicked(calc.fields()->row(hours[0]) + 1);
    // Read in pieces: "+" from the button, "K12.50" for the constant 12.5, "39" for Gross Earnings
    // and "99" for the insurable hours. The heading that was clicked adds nothing.
    EXPECT_EQ(calc.formula(), "+K12.503999");
}

// A missing reference file gives an empty string, so it fails a comparison with real output.
std::string golden(const char* name) {
    return readFile(std::string(QOR_YEARFORM_GOLDEN) + "/" + name);
}

// Compares the export byte by byte with stored files, first the ordinary one and then the full one
// that asks an extra question.
TEST_F(Yearform, CsvExport) {
    CT4SlipsDlg& d = start();
    const std::string path = tmp.file("out.csv");
    files.answer(path);
    d.OnExportCsv();
    ASSERT_EQ(files.asked().size(), 1u);
    EXPECT_EQ(files.asked()[0].name, "t4export-01.csv");
    EXPECT_EQ(files.asked()[0].title, "Save CSV File");
    EXPECT_EQ(files.asked()[0].filter, "CSV files (*.csv)|*.csv||");
    EXPECT_EQ(readFile(path), golden("t4export.csv"));
    EXPECT_TRUE(messages.texts().empty());
    // A cancelled save writes nothing.
    files.answer("");
    d.OnExportCsv();
    // The suggested name is the one a wrongly ignored cancel would be likely to use, in the
    // current folder.
    EXPECT_FALSE(fs::exists(tmp.file("t4export-01.csv")));

    // The full export, for the maker's own accounts only.
    SessionSettings internal;
    // The first two letters of the login running the test are made the internal prefix, so that
    // the question about the full export appears whoever runs it.
    internal.internalAccountPrefix = test_loginName().substr(0, 2);
    session_setSettings(internal);
    messages.answer(0);
    files.answer(tmp.file("full.csv"));
    d.OnExportCsv();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Tessaly Data - Export Full Employee Info too?");
    // The default is button 1, so pressing Enter does not export the full employee data; the
    // script has to choose button 0.
    EXPECT_EQ(messages.shown()[0].defaultButton, 1);
    EXPECT_EQ(readFile(tmp.file("full.csv")), golden("t4export-full.csv"));
    struct stat st {};
    ASSERT_EQ(stat(tmp.file("full.csv").c_str(), &st), 0);
    // The full file holds personal data, so only its owner may read or write it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// In a remote session the export does not open a file dialog. Without a queue folder it stops with
// a message; with one it writes the file there under its usual name.
TEST_F(Yearform, CsvExportInARemoteSession) {
    CT4SlipsDlg& d = start();
    // Set after start, because start resets the whole session.
    g_session.sessionState = 2;
    d.OnExportCsv();
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"This functionality requires QOR Wispgate, please contact your administrator"});
    EXPECT_TRUE(files.asked().empty());
    const fs::path queue = tmp.path() / "queue";
    fs::create_directories(queue);
    g_session.remoteQueue = queue.string();
    messages.clear();
    d.OnExportCsv();
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_TRUE(files.asked().empty());
    EXPECT_EQ(readFile((queue / "t4export-01.csv").string()), golden("t4export.csv"));
    // The name of the request file is not known here, so every file in the queue is searched for
    // the export's name.
    bool request = false;
    for (const auto& entry : fs::directory_iterator(queue))
        request = request || readFile(entry.path().string()).find("t4export-01.csv") != std::string::npos;
    EXPECT_TRUE(request);
}

// Prints with nothing selected, then employer copies, then employee copies, and follows which
// files each run leaves behind.
TEST_F(Yearform, PrintTheSelectedSlips) {
    fs::create_directories("resource");
    const fs::path programs = std::getenv("QOR_PROGRAM_DIR");
    for (const char* image :
         {"T4.2025.P1.jpg", "T4.2026.P1.jpg", "T4Form.P2.jpg", "T4Summary.P1.jpg", "T4Summary.P2.jpg"})
        fs::copy_file(programs / "resource" / image, fs::path("resource") / image);
    CT4SlipsDlg& d = start();
    const fs::path queue = tmp.path() / "queue";
    fs::create_directories(queue);
    // With a queue folder set, the request to open the PDF becomes a file that the test can look
    // for instead of a viewer being started.
    g_session.remoteQueue = queue.string();
    d.OnPrint();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Please select at least one employee to print"});
    EXPECT_EQ(messages.shown()[0].caption, "Selection");
    messages.clear();
    // Employer copies of two employees, payroll-alone: the data folder's T4s.pdf.
    d.copyCombo()->setCurrentIndex(1);
    d.list()->QTableView::selectRow(0);
    // Select adds this row to the one already chosen; selecting it with selectRow could replace
    // the first.
    d.list()->selectionModel()->select(d.list()->model()->index(1, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(d.SelectedEmployees(), (std::vector<std::string>{"00001", "00002"}));
    d.OnPrint();
    const std::string pdfPath = (pay / "T4s.pdf").string();
    // Payroll-alone, the PDF goes to the data folder under a fixed name, so a later print replaces
    // it.
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"The 2025 T4 slips of 2 employee(s) are written to " + pdfPath});
    EXPECT_TRUE(fs::exists(pay / "T4s.pdf"));
    EXPECT_FALSE(fs::exists(pay / "PAYT4s.01"));
    bool request = false;
    for (const auto& entry : fs::directory_iterator(queue))
        request = request || readFile(entry.path().string()).find("OpenPDF") != std::string::npos;
    EXPECT_TRUE(request);
    // Employee copies file the historical copies too.
    messages.clear();
    // Index 0 is the employee copies. Only this choice files a PDF per employee and year, and only
    // then does the message name that folder.
    d.copyCombo()->setCurrentIndex(0);
    d.OnPrint();
    EXPECT_TRUE(fs::exists(pay / "PAYT4s.01" / "00001" / "2025.pdf"));
    EXPECT_TRUE(fs::exists(pay / "PAYT4s.01" / "00002" / "2025.pdf"));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{
                                    "The 2025 T4 slips of 2 employee(s) are written to " + pdfPath +
                                    "\n\nEach employee's copy is kept in " + (pay / "PAYT4s.01").string()});
}

// The T4 year starts as the year the data holds: the last payment's year of the employees the
// active year-to-date file holds pay of, else the year before today; the slips, their form and
// the historical copies follow it.
TEST_F(Yearform, TheT4YearIsTheYearOfTheData) {
    fs::create_directories("resource");
    const fs::path programs = std::getenv("QOR_PROGRAM_DIR");
    for (const char* image : {"T4.2025.P1.jpg", "T4.2026.P1.jpg", "T4Form.P2.jpg"})
        fs::copy_file(programs / "resource" / image, fs::path("resource") / image);
    // After the year end the active file starts empty: a 2026 client whose pay is all of 2026.
    std::vector<T4FixtureEmployee> staff = t4Fixture_sampleEmployees();
    // The employees stay but have no cheques, which is the state of an active file just after a
    // year end.
    for (T4FixtureEmployee& e : staff)
        e.cheques.clear();
    fs::remove_all(pay);
    fs::create_directories(pay);
    t4Fixture_createClient(pay, "01", 5, staff);
    EfileSettings().write(pay);
    char today[8];
    // Takes the two year digits of today's YYMMDD date: "26" gives 2000 + 26 - 1 = 2025.
    std::snprintf(today, sizeof today, "%.2s", date_todayYYMMDD());
    const int yearBefore = 2000 + std::atoi(today) - 1;
    EXPECT_EQ(start().run().year, yearBefore) << "no pay yet: the year before today";

    T4FixtureCheque cheque;
    cheque.date = "20260109";
    cheque.gross = cheque.insurable = cheque.cppEarnings = 2000;
    cheque.tax = 300;
    cheque.cpp = 110;
    cheque.ei = 33;
    // The second cheque is a copy of the first with a December date. Two payments of 2,000 make
    // the 4,000.00 expected in box 14.
    const std::vector<T4FixtureCheque> paid = {cheque, [&] {
                                                   T4FixtureCheque later = cheque;
                                                   later.date = "20261225";
                                                   return later;
                                               }()};
    // The open dialog has used these files, so they are closed and set up again for posting, and
    // closed once more before the next start reads them.
    CLISAM();
    INTISAM(12, 40, 4);
    MKN_SETUP((pay.string() + "/").c_str(), "01");
    t4Fixture_postCheques(pay, "01", "00001", paid, true);
    CLISAM();
    CT4SlipsDlg& d = start();
    EXPECT_EQ(d.run().year, 2026);
    EXPECT_EQ(d.windowTitle().toStdString(),
              "01 - Tax Year 2026 T4 Slips - Active Data (Sample Payroll Co.)");
    EXPECT_EQ(cell("1", "Income - 14"), "4,000.00");
    d.list()->QTableView::selectRow(0);
    ASSERT_EQ(d.SelectedEmployees(), std::vector<std::string>{"00001"});
    messages.clear();
    d.OnPrint();
    // The historical copy takes its name from the year of the data, so nothing may be filed under
    // 2025 even though that is the fixture's usual year.
    EXPECT_TRUE(fs::exists(pay / "PAYT4s.01" / "00001" / "2026.pdf"));
    EXPECT_FALSE(fs::exists(pay / "PAYT4s.01" / "00001" / "2025.pdf"));
    ASSERT_TRUE(fs::exists(pay / "T4s.pdf")) << ::testing::PrintToString(messages.texts());
    const std::string text = pdftools_text((pay / "T4s.pdf").string());
    EXPECT_NE(text.find("2026"), std::string::npos) << text;
    EXPECT_EQ(messages.texts().size(), 1u);
}

// Box 10 prints the CRA's province code, as the return does, and box 54 the business number of
// the T4 settings when the company record has none.
TEST_F(Yearform, ProvinceCodeAndBusinessNumberOnAManitobaSlip) {
    // Without the PDF tools the text cannot be read back, so the test is skipped rather than
    // passed.
    if (!pdftools_available())
        GTEST_SKIP() << "poppler-utils and qpdf are needed to read the PDF back";
    fs::remove_all(pay);
    fs::create_directories(pay);
    t4Fixture_createClient(pay, "01", 4, t4Fixture_sampleEmployees());
    EfileSettings().write(pay);
    fs::create_directories("resource");
    const fs::path programs = std::getenv("QOR_PROGRAM_DIR");
    for (const auto& entry : fs::directory_iterator(programs / "resource"))
        if (entry.path().extension() == ".jpg")
            fs::copy_file(entry.path(), fs::path("resource") / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
    CT4SlipsDlg& d = start();
    // Cleared after start, once the company header has been loaded, so the slip has to take its
    // number from the T4 settings.
    std::memset(g_companyHeader.businessNumber, 0, sizeof g_companyHeader.businessNumber);
    d.copyCombo()->setCurrentIndex(1);
    d.list()->QTableView::selectRow(0);
    d.OnPrint();
    ASSERT_TRUE(fs::exists(pay / "T4s.pdf")) << (messages.texts().empty() ? "" : messages.texts().back());
    const std::string text = pdftools_text((pay / "T4s.pdf").string());
    EXPECT_NE(text.find("MB"), std::string::npos) << text;
    // Both directions are checked: "MB" must be printed and the longer "MAN" must not appear
    // anywhere in the text.
    EXPECT_EQ(text.find("MAN"), std::string::npos) << text;
    EXPECT_NE(text.find("123456789RP0001"), std::string::npos) << text;
}

// Opens the summary from the slips dialog, ticks one deduction and writes the PDF from within the
// modal loop.
TEST_F(Yearform, T4SummaryDialog) {
    fs::create_directories("resource");
    const fs::path programs = std::getenv("QOR_PROGRAM_DIR");
    for (const char* image : {"T4Summary.P1.jpg", "T4Summary.P2.jpg"})
        fs::copy_file(programs / "resource" / image, fs::path("resource") / image);
    CT4SlipsDlg& d = start();
    const fs::path queue = tmp.path() / "queue";
    fs::create_directories(queue);
    g_session.remoteQueue = queue.string();
    onModal([](QWidget* w) {
        auto* s = qobject_cast<CT4SummaryDlg*>(w);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->yearEnding()->text().toStdString(), "2025");
        EXPECT_EQ(s->eiFactorEdit()->text().toStdString(), "1.400");
        EXPECT_FALSE(s->eiFactorEdit()->isEnabled());
        ASSERT_EQ(s->list()->GetRowCount(), 6);
        // Names are cut to 12 characters after the letter, which leaves "Voluntary Ta".
        EXPECT_EQ(s->list()->GetItemText(0, 0), "A.  Voluntary Ta");
        EXPECT_EQ(s->list()->GetItemText(5, 0), "F.  Housing Allo");
        s->list()->SetRowCheck(2, true);
        // Ticking row 2 sets position 3, as the row's key is its place in the table, counted from
        // 1.
        EXPECT_EQ(s->Included()[3], true);
        EXPECT_EQ(s->Included()[4], false);
        s->OnViewSummary();
        // Ends the modal loop; without it OnT4Summary would not return.
        s->reject();
    });
    d.OnT4Summary();
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_TRUE(fs::exists(pay / "T4summary.pdf"));
    bool request = false;
    for (const auto& entry : fs::directory_iterator(queue))
        request = request || readFile(entry.path().string()).find("OpenPDF") != std::string::npos;
    EXPECT_TRUE(request);
}

// Adds the e-filing steps: choosing employees, answering the Export Summary and checking the
// result. The batch lives both in the dialog and in a file in the client's folder, and the tests
// check that the two stay in step.
class YearformEfile : public Yearform {
protected:
    void SetUp() override {
        Yearform::SetUp();
        fs::create_directories("resource");
        const fs::path programs = std::getenv("QOR_PROGRAM_DIR");
        for (const char* image : {"T4.2025.P1.jpg", "T4.2026.P1.jpg", "T4Form.P2.jpg"})
            fs::copy_file(programs / "resource" / image, fs::path("resource") / image);
    }
    // Selects the rows of the employees (their ID cells) and adds them to the batch.
    void add(const std::vector<std::string>& ids) {
        // Starts from an empty selection, so a call adds exactly the named employees. An ID that
        // is not in the list is passed over without an error.
        dialog->list()->clearSelection();
        for (int r = 0; r < dialog->list()->GetRowCount(); ++r)
            for (const std::string& id : ids)
                if (dialog->list()->GetItemText(r, 0) == id)
                    dialog->list()->selectionModel()->select(dialog->list()->model()->index(r, 0),
                                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        dialog->OnAddEmployees();
    }
    // Export, answering the Export Summary (its rows into summaryRows).
    void exportBatch(bool proceed) {
        // Armed before OnExport, which blocks in the summary dialog. A test that expects the
        // export to stop earlier calls OnExport itself, because here a missing summary counts as a
        // failure.
        onModal([this, proceed](QWidget* w) {
            auto* s = qobject_cast<CExportSummaryDlg*>(w);
            ASSERT_NE(s, nullptr);
            // Each row is kept as "title|value" and outlives the dialog, so the test can compare
            // it after the export has returned.
            summaryRows.clear();
            for (int r = 0; r < s->list()->GetRowCount(); ++r)
                summaryRows.push_back(s->list()->GetItemText(r, 0) + "|" + s->list()->GetItemText(r, 1));
            if (proceed)
                s->accept();
            else
                s->reject();
        });
        dialog->OnExport();
    }
    // The demo's employees filed electronically into the file of that name, checked against the
    // schema; its path.
    std::string fileDemoReturn(const std::vector<std::string>& ids, const char* name) {
        dialog->efileRadio()->click();
        add(ids);
        // The demo's SINs are valid, so unlike the sample client no question may come up while
        // adding.
        EXPECT_TRUE(messages.texts().empty())
            << "every demo SIN is valid: " << ::testing::PrintToString(messages.texts());
        const std::string saved = tmp.file(name);
        // The save name is queued before the export starts, since the file dialog opens within it.
        files.answer(saved);
        exportBatch(true);
        EXPECT_TRUE(fs::exists(saved)) << ::testing::PrintToString(messages.texts());
        EXPECT_EQ(schemaCheck(saved), "");
        return saved;
    }
    // Returns an empty text for a valid return. When the schemas are not there it returns a
    // sentence instead, so a test expecting "" fails rather than passing unchecked.
    std::string schemaCheck(const std::string& path) {
        const fs::path schema = referenceSchema("cra/T619_T4.xsd");
        if (schema.empty())
            return "(no reference schemas beside the clone: the return was not checked)";
        return schemaErrors(schema, path);
    }
    // The fixture's SINs are 8 digits: Add names them and asks, No by default; the scripted
    // seam answers Yes. The question is the only message, and is cleared.
    void expectSinQuestion(const std::vector<std::string>& names) {
        std::string list;
        for (const std::string& n : names) {
            // The SINs differ only in one digit, the employee number: employee 1 has 40001123. A
            // name other than the first two is taken to be employee 3.
            std::string number = n == "Adams, Alice" ? "1" : n == "Brown, Bob" ? "2" : "3";
            list += (list.empty() ? "" : "\n") + std::string(" - SIN 4000") + number + "123 of " + n +
                    " is not 9 digits";
        }
        ASSERT_GE(messages.shown().size(), 1u) << ::testing::PrintToString(messages.texts());
        EXPECT_EQ(messages.shown()[0].text, "The CRA refuses a slip whose SIN is not valid:\n\n" + list +
                                                "\n\nAdd the slips to the EFile batch anyway?");
        EXPECT_EQ(messages.shown()[0].caption, "SIN");
        EXPECT_EQ(messages.shown()[0].defaultButton, 1);
        // Slips that were added: the sample employees have no postal code, named before the file
        // is written.
        if (messages.shown().size() > 1) {
            // The postal code notice puts one line per employee into a single message, in the
            // order the names are given.
            std::string postal;
            for (const std::string& n : names)
                postal += (postal.empty() ? "" : "\n") + n +
                          " has no postal code: the slip is filed with postal code UNKNOWN";
            EXPECT_EQ(messages.shown()[1].text, postal);
            EXPECT_EQ(messages.shown().size(), 2u) << ::testing::PrintToString(messages.texts());
        }
        // Leaves the record empty, so the caller can go on to check the messages of the export
        // alone.
        messages.clear();
    }
    std::vector<std::string> summaryRows;
    // Initialised from the base class's pay, which is complete by the time these members are
    // built.
    fs::path work = pay / "t4return.01.xml";
    fs::path batchFile = pay / "t4tmpslp.01";
};

// Starts the program three times with different settings on disk: one file missing, two fields
// blank, and everything complete. Only the last may enable Electronic Filing.
TEST_F(YearformEfile, TheStartCheckOfTheSettings) {
    const std::string head =
        "CRA E-Filing is not fully configured.\n\nIf you'd like to E-File please close T4s and "
        "go to Configuration, Administration and select T4 E-File";
    fs::remove(pay / "pyt4sum.01");
    start();
    // With a whole file missing the message has no list of fields, only the general text.
    EXPECT_EQ(messages.texts(), std::vector<std::string>{head});
    EXPECT_EQ(messages.shown()[0].caption, "CRA EFile");
    EXPECT_FALSE(dialog->efileRadio()->isEnabled());
    EfileSettings settings;
    // One blank field in each form, so the message must list both portions under their own
    // headings.
    setValue(settings.transmitter, "cntc_email_area", "");
    setValue(settings.employer, "pstl_cd", "");
    settings.write(pay);
    messages.clear();
    start();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{head + "\n\nThe following fields are missing\n\n"
                                                                "Transmitter portion\n - Contact Email\n\n"
                                                                "Employer portion\n - Employer Postal Code\n"});
    EXPECT_FALSE(dialog->efileRadio()->isEnabled());
    EfileSettings().write(pay);
    messages.clear();
    start();
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_TRUE(dialog->efileRadio()->isEnabled());
}

// Follows a batch from empty, through two additions, to the saved return, and then checks that
// nothing of it remains.
TEST_F(YearformEfile, AddEmployeesAndExportTheReturn) {
    CT4SlipsDlg& d = start();
    d.efileRadio()->click();
    d.OnExport();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No T4 Slips in EFile batch"});
    EXPECT_FALSE(fs::exists(work));
    messages.clear();
    add({"1"});
    expectSinQuestion({"Adams, Alice"});
    EXPECT_EQ(d.batchLabel()->text().toStdString(), "1 T4 Slip in EFile Batch\nPress Export when complete");
    // While the batch holds slips, printing is locked; the export at the end unlocks it again.
    EXPECT_FALSE(d.printRadio()->isEnabled());
    // A successful add clears the selection, so the same employees are not added again by a second
    // press.
    EXPECT_TRUE(d.SelectedEmployees().empty());
    EXPECT_TRUE(fs::exists(pay / "PAYT4s.01" / "00001" / "2025.pdf"));
    add({"2", "3"});
    expectSinQuestion({"Brown, Bob", "Chen, Carol"});
    EXPECT_EQ(d.batchLabel()->text().toStdString(), "3 T4 Slips in EFile Batch\nPress Export when complete");
    const std::string saved = tmp.file("saved.xml");
    files.answer(saved);
    exportBatch(true);
    EXPECT_EQ(summaryRows[0], "Number of T4s|3");
    // The sum of the three box 14 amounts: 52,000.00 + 110,300.00 + 38,480.00 = 200,780.00.
    EXPECT_EQ(summaryRows[1], "Employment Income|" + std::string("200,780.00"));
    EXPECT_EQ(summaryRows.back(), "EI Factor|1.400");
    ASSERT_EQ(files.asked().size(), 1u);
    EXPECT_EQ(files.asked()[0].name, "t4return.01.xml");
    EXPECT_EQ(files.asked()[0].title, "Save EFile Export File");
    EXPECT_EQ(files.asked()[0].filter, "EFile files (*.xml)|*.xml||");
    ASSERT_EQ(messages.texts().size(), 1u);
    // A search from position 0 that returns 0 means the message begins with this text; what
    // follows is not compared.
    EXPECT_EQ(messages.texts()[0].rfind("T4 EFile export saved as\n\n" + saved + "\n\nTo submit this file online, "
                                        "browse to\n",
                                        0),
              0u);
    EXPECT_EQ(messages.shown()[0].caption, "EFile");
    // The return is first written in the data folder and the user's file is a plain copy of it.
    EXPECT_EQ(readFile(saved), readFile(work.string()));
    EXPECT_EQ(schemaCheck(saved), "");
    const std::string xml = readFile(saved);
    for (const char* want : {"<slp_cnt>3</slp_cnt>", "<summ_cnt>1</summ_cnt>",
                             "<tot_empt_incamt>200780.00</tot_empt_incamt>", "<empt_prov_cd>ON</empt_prov_cd>",
                             "<snm>Brown</snm>", "<sin>40002123</sin>", "<prsnl_vhcl_amt>1300.00</prsnl_vhcl_amt>"})
        EXPECT_NE(xml.find(want), std::string::npos) << want;
    struct stat st {};
    ASSERT_EQ(stat(saved.c_str(), &st), 0);
    // The return holds SINs and pay, so the saved copy is limited to its owner.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The batch is gone with the export; printing is back.
    EXPECT_FALSE(fs::exists(batchFile));
    EXPECT_EQ(d.batch().count, 0);
    EXPECT_TRUE(d.printRadio()->isEnabled());
    EXPECT_TRUE(d.batchLabel()->text().isEmpty());
    messages.clear();
    d.OnExport();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No T4 Slips in EFile batch"});
}

// Stops the export at each stage in turn and checks what is kept. Before the summary is accepted
// the batch survives; after that it is used up, even when the save is cancelled.
TEST_F(YearformEfile, AnExportThatStopsKeepsTheBatch) {
    CT4SlipsDlg& d = start();
    d.efileRadio()->click();
    add({"1"});
    // Taken as a reference, so each failed export can be shown to have left the batch file
    // unchanged to the byte.
    const std::string batch = readFile(batchFile.string());
    struct Missing {
        const char* file;
        const char* message;
    } missing[] = {{"pyt619.01", "EFiling Not Setup, Please go to Administration and setup T4 EFile"},
                   {"pyt4sum.01", "EFiling Not Setup 2, Call QOR"}};
    for (const Missing& m : missing) {
        messages.clear();
        // One settings file is removed per round and both are written back at its end, so the next
        // round misses only its own file.
        fs::remove(pay / m.file);
        d.OnExport();
        EXPECT_EQ(messages.texts(), std::vector<std::string>{m.message});
        EXPECT_FALSE(fs::exists(work)) << m.file;
        EXPECT_EQ(readFile(batchFile.string()), batch) << m.file;
        EXPECT_EQ(d.batch().count, 1) << m.file;
        EfileSettings().write(pay);
    }
    // A value the CRA refuses stops the export too.
    EfileSettings phone;
    // An area code of two digits is present, so the settings count as filled in; the refusal comes
    // from checking the value.
    setValue(phone.employer, "cntc_area_cd", "61");
    phone.write(pay);
    messages.clear();
    d.OnExport();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Contact Area Code of the employer is not accepted by the "
                                                         "CRA: \"61\" is not 3 digits"});
    EXPECT_FALSE(fs::exists(work));
    EfileSettings().write(pay);
    // Cancelled at the summary: nothing written.
    messages.clear();
    exportBatch(false);
    EXPECT_FALSE(fs::exists(work));
    EXPECT_EQ(d.batch().count, 1);
    // A cancelled save: the work file stays, the batch and its totals are gone.
    files.answer("");
    exportBatch(true);
    // The return was written before the save dialog asked for a place, which is why it exists
    // although no copy was saved.
    EXPECT_TRUE(fs::exists(work));
    EXPECT_FALSE(fs::exists(batchFile));
    EXPECT_EQ(d.batch().count, 0);
    // The totals must go back to zero with the count, or the next return would report the amounts
    // of slips it does not hold.
    EXPECT_DOUBLE_EQ(d.batch().totals.box14, 0);
    EXPECT_TRUE(messages.texts().empty());
    // The next export holds only its own slips.
    add({"3"});
    const std::string saved = tmp.file("chen.xml");
    files.answer(saved);
    exportBatch(true);
    const std::string xml = readFile(saved);
    EXPECT_NE(xml.find("<slp_cnt>1</slp_cnt>"), std::string::npos);
    // 38,480.00 is employee 3 alone, which shows that nothing of the cancelled export was carried
    // over.
    EXPECT_NE(xml.find("<tot_empt_incamt>38480.00</tot_empt_incamt>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<snm>Adams</snm>"), std::string::npos);
    EXPECT_EQ(schemaCheck(saved), "");
}

TEST_F(YearformEfile, ASinTheCraRefusesStopsTheAddUnlessTheClerkGoesOn) {
    CT4SlipsDlg& d = start();
    d.efileRadio()->click();
    messages.clear();
    // Answered explicitly, because the script would otherwise choose Yes.
    messages.answer(1); // No, the default
    add({"1"});
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "SIN");
    EXPECT_EQ(d.batch().count, 0);
    EXPECT_FALSE(fs::exists(batchFile));
    // A declined add must leave no trace at all: no count, no batch file and no historical copy.
    EXPECT_FALSE(fs::exists(pay / "PAYT4s.01" / "00001" / "2025.pdf"));
    messages.clear();
    messages.answer(0);
    add({"1"});
    expectSinQuestion({"Adams, Alice"});
    EXPECT_EQ(d.batch().count, 1);
    // After Yes the number is filed exactly as it stands, with its eight digits.
    EXPECT_NE(readFile(batchFile.string()).find("<sin>40001123</sin>"), std::string::npos);
}

TEST_F(YearformEfile, RefusedAtAddTheOthersAdded) {
    EfileSettings rt;
    // The letters RT instead of RP pass as a filled-in field but break the required form, so each
    // slip is refused when it is added.
    setValue(rt.employer, "bn", "123456789RT0001");
    rt.write(pay);
    CT4SlipsDlg& d = start();
    d.efileRadio()->click();
    add({"1", "2"});
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown()[0].caption, "SIN");
    const std::vector<std::string> texts = messages.texts();
    // The first message is the SIN question. The refusals follow together in one message, one line
    // for each employee.
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 1, texts.end()),
              std::vector<std::string>{"Business Number of Adams, Alice is not accepted by the CRA: \"123456789RT0001\" "
                                       "is not 9 digits, RP and 4 digits\nBusiness Number of Brown, Bob is not "
                                       "accepted by the CRA: \"123456789RT0001\" is not 9 digits, RP and 4 digits"});
    EXPECT_EQ(d.batch().count, 0);
    EXPECT_FALSE(fs::exists(batchFile));
    // With no slip accepted the batch never began, so printing stays available.
    EXPECT_TRUE(d.printRadio()->isEnabled());
    messages.clear();
    d.OnAddEmployees();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Please select at least one employee to add"});
}

// Takes the saving step through its outcomes: a failed copy, a remote session without a queue, and
// a remote session with one.
TEST_F(YearformEfile, SavingTheCopy) {
    CT4SlipsDlg& d = start();
    d.efileRadio()->click();
    // A folder that is not there: the copy fails, the work file stays.
    add({"1"});
    expectSinQuestion({"Adams, Alice"});
    // The folder "missing" is never created, so the copy ends with error 2, the system's code for
    // no such file or directory.
    const std::string target = tmp.file("missing/t4.xml");
    files.answer(target);
    exportBatch(true);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "Could not save file, error 2.  Check permissions on destination\n\nFrom: " +
                                       work.string() + "\nTo  : " + target);
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    EXPECT_TRUE(fs::exists(work));
    // A remote session without a local queue cannot export.
    add({"1"});
    g_session.sessionState = 2;
    messages.clear();
    d.OnExport();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"This functionality requires QOR Wispgate, please contact "
                                                         "your administrator"});
    // The remote check comes before anything is written, so the slip stays in the batch and the
    // next export can use it.
    EXPECT_EQ(d.batch().count, 1);
    // With a local queue the return goes to the queue folder and the PC is asked to save it.
    const fs::path queue = tmp.path() / "queue";
    fs::create_directories(queue);
    g_session.remoteQueue = queue.string();
    messages.clear();
    // Forgets the earlier save dialog, so that an empty list proves none was opened this time.
    files.clear();
    exportBatch(true);
    EXPECT_TRUE(files.asked().empty());
    EXPECT_EQ(readFile((queue / "t4return.01.xml").string()), readFile(work.string()));
    bool request = false;
    for (const auto& entry : fs::directory_iterator(queue)) {
        const std::string text = readFile(entry.path().string());
        // The request must name both the command and the file; the return itself lies in the same
        // folder and does not count as a request.
        request = request || (text.find("FileSave") != std::string::npos &&
                              text.find("t4return.01.xml") != std::string::npos &&
                              entry.path().filename() != "t4return.01.xml");
    }
    EXPECT_TRUE(request);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0].rfind("T4 EFile export saved as\n\nt4return.01.xml\n\n", 0), 0u);
}

// Print tests that need form images and choose rows.
class YearformPrinting : public Yearform {
protected:
    void SetUp() override {
        // Goes first because it creates the temporary folder's client and moves there; the images
        // below are copied to a relative path.
        Yearform::SetUp();
        fs::create_directories("resource");
        const fs::path programs = std::getenv("QOR_PROGRAM_DIR");
        for (const char* image :
             {"T4.2025.P1.jpg", "T4.2026.P1.jpg", "T4Form.P2.jpg", "T4Summary.P1.jpg", "T4Summary.P2.jpg"})
            fs::copy_file(programs / "resource" / image, fs::path("resource") / image);
    }
    void TearDown() override {
        // These are set only by some of the tests, but unsetting a name that is not there does no
        // harm. The base then clears its own.
        for (const char* name : {"CUPS_SERVER", "QORUSER", "QORCTLFILE", "QORFOCUSMENU", "QORUNIXPATH"})
            unsetenv(name);
        Yearform::TearDown();
    }
    // The program as the suite's menu starts it, not payroll-alone.
    CT4SlipsDlg& startInTheSuite() {
        fs::create_directories(tmp.path() / "win");
        // The control file tells the suite where the payroll data lies, in place of the
        // payroll-alone path.
        tmp.write("qor.ctl", "winbasepath=" + (tmp.path() / "win").string() + "\npay=" + pay.string() + "\n");
        // SetUp had chosen payroll-alone, so this has to be undone before start reads the
        // environment.
        unsetenv("QORPAYALONE");
        setenv("QORUNIXPATH", "/usr/data", 1);
        setenv("QORUSER", test_loginName().c_str(), 1);
        setenv("QORCTLFILE", tmp.file("qor.ctl").c_str(), 1);
        setenv("QORFOCUSMENU", "NO", 1);
        CT4SlipsDlg& d = start();
        EXPECT_FALSE(g_session.payAlone);
        // Messages of the start are dropped, so tests see only those of printing. The
        // payroll-alone check above shows that the switch took effect.
        messages.clear();
        return d;
    }
    void select(const std::vector<std::string>& ids) {
        // Replaces the selection by the rows with these IDs, without adding them to a batch.
        dialog->list()->clearSelection();
        for (int r = 0; r < dialog->list()->GetRowCount(); ++r)
            for (const std::string& id : ids)
                if (dialog->list()->GetItemText(r, 0) == id)
                    dialog->list()->selectionModel()->select(dialog->list()->model()->index(r, 0),
                                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

TEST_F(YearformPrinting, ManualListingToARawQueue) {
    // A private scheduler with one queue, "laser"; where it cannot run, the test is skipped.
    TestCups cups({"laser"});
    if (!cups.running())
        GTEST_SKIP() << "no CUPS scheduler of our own: " << cups.reason();
    // Must be set before the dialog and its printer list ask for queues, so that they see the
    // private scheduler and not the computer's own.
    setenv("CUPS_SERVER", cups.socket().c_str(), 1);
    CT4SlipsDlg& d = startInTheSuite();
    // The queues of this computer: the scheduler's default one.
    d.printerCombo()->FillList("Win", "pay", 0);
    ASSERT_EQ(d.printerCombo()->selectedDestination(), "laser");
    d.typeCombo()->setCurrentIndex(1);
    d.copyCombo()->setCurrentIndex(1);
    EXPECT_TRUE(d.printerCombo()->isEnabled());
    messages.clear();
    select({"1", "2"});
    d.OnPrint();
    const std::string want = golden("listing-raw.txt");
    ASSERT_FALSE(want.empty());
    // Waits for as many bytes as the reference has, since the scheduler delivers on its own time,
    // and then compares them.
    EXPECT_EQ(cups.waitForOutput("laser", want.size()), want);
    EXPECT_TRUE(messages.texts().empty());
    // The print file is gone after delivery.
    for (const auto& entry : fs::directory_iterator(pay))
        EXPECT_EQ(entry.path().filename().string().rfind("printtmp.", 0), std::string::npos) << entry.path();
}

TEST_F(YearformPrinting, ManualListingOnTheLocalPrinterPayrollAlone) {
    if (!pdftools_available())
        GTEST_SKIP() << "poppler-utils and qpdf are needed to read the PDF back";
    CT4SlipsDlg& d = start();
    // "<Local>": the text pages on the printer the print dialog gives, here a PDF file.
    SpoolerPrinterLayer layer;
    const std::string pdf = tmp.file("local.pdf");
    // Stands in for the print dialog: it turns the printer into a PDF file and reports that the
    // user accepted.
    layer.setChooser([pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    });
    ReportPrinterLayer* previousLayer = report_setPrinterLayer(&layer);
    d.typeCombo()->setCurrentIndex(1);
    d.copyCombo()->setCurrentIndex(1);
    select({"3"});
    d.OnPrint();
    // The layer is a local object, so the former one has to be back before the test returns.
    report_setPrinterLayer(previousLayer);
    EXPECT_TRUE(messages.texts().empty());
    ASSERT_TRUE(fs::exists(pdf));
    const std::string text = pdftools_text(pdf);
    for (const char* want : {"T4 for Year 2025", "Chen, Carol", "38,480.00"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

TEST_F(YearformPrinting, TheViewerOfTheSettingShowsThePdfsInARemoteSession) {
    if (!pdftools_available())
        GTEST_SKIP() << "poppler-utils and qpdf are needed to read the PDF back";
    // Sends the user's settings to the temporary folder, so the viewer set below neither reads nor
    // changes the real ones. It has to come before the first QSettings object.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(tmp.file("conf")));
    // The script writes its arguments to a side file and then renames it, so the reader cannot
    // catch it half written. The closing "end" shows that the record is complete.
    tmp.write("viewer.sh", "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo end; } > '" +
                               tmp.file("viewer.rec.tmp") + "' && /bin/mv '" + tmp.file("viewer.rec.tmp") + "' '" +
                               tmp.file("viewer.rec") + "'\n");
    ::chmod(tmp.file("viewer.sh").c_str(), 0755);
    {
        // The block ends the object's life, which writes the setting to disk before the program
        // looks for a viewer.
        QSettings settings("TessalyData", "Payroll");
        settings.setValue("PdfViewer", QString::fromStdString(tmp.file("viewer.sh")));
    }
    CT4SlipsDlg& d = startInTheSuite();
    g_session.sessionState = 2;
    d.copyCombo()->setCurrentIndex(1);
    select({"1"});
    d.OnPrint();
    const std::string folder = fs::current_path().string() + "/" + g_session.userTempFolder + "/";
    // Outside payroll-alone the PDF goes to the user's temporary folder with the user id in its
    // name, so users do not overwrite each other.
    const std::string slips = folder + "T4s-" + std::to_string(g_session.userId) + ".pdf";
    // The viewer gets two arguments, "-restrict" and the full path, one per line in the record.
    EXPECT_EQ(tmp.readOnceWritten("viewer.rec", "end"), "-restrict\n" + slips + "\nend\n");
    EXPECT_EQ(pdftools_info(slips).pages, 1);
    EXPECT_FALSE(fs::exists(pay / "T4s.pdf"));
    // The summary takes the same road.
    fs::remove(tmp.file("viewer.rec"));
    onModal([](QWidget* w) {
        auto* s = qobject_cast<CT4SummaryDlg*>(w);
        ASSERT_NE(s, nullptr);
        s->OnViewSummary();
        s->reject();
    });
    d.OnT4Summary();
    const std::string summary = folder + "T4summary-" + std::to_string(g_session.userId) + ".pdf";
    EXPECT_EQ(tmp.readOnceWritten("viewer.rec", "end"), "-restrict\n" + summary + "\nend\n");
    EXPECT_EQ(pdftools_info(summary).pages, 2);
    // Only printing the slips reports a path; the summary leaves no message of its own.
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"The 2025 T4 slips of 1 employee(s) are written to " + slips});
    QSettings("TessalyData", "Payroll").remove("PdfViewer");
}

} // namespace

namespace {

// The README's road on the demo's own data: the demo's data tool, its pay run, then the T4 slips
// of the year of the data filed electronically; the return is valid against the CRA's schema.
TEST_F(YearformEfile, TheDemosRoadWritesAValidReturn) {
    // Removes the sample client first, so the data comes from the demo's tool alone.
    fs::remove_all(pay);
    ASSERT_EQ(std::system((std::string(QOR_DEMODATA) + " '" + pay.string() + "' >/dev/null").c_str()), 0);
    // Runs the pay program for 15 January 2026, written 0115C6, and expects an exit status of 0.
    ASSERT_EQ(
        std::system((std::string(QOR_POSTRUN) + " '" + pay.string() + "/' 01 0115C6 >/dev/null").c_str()), 0);
    CT4SlipsDlg& d = start();
    EXPECT_EQ(d.run().year, 2026) << "the year of the demo's pay run";
    EXPECT_TRUE(messages.texts().empty()) << ::testing::PrintToString(messages.texts());
    ASSERT_GE(d.list()->GetRowCount(), 8);
    std::vector<std::string> ids;
    // All listed employees are filed, so a single slip that the checks refuse would fail the test.
    for (int r = 0; r < d.list()->GetRowCount(); ++r)
        ids.push_back(d.list()->GetItemText(r, 0));
    const std::string saved = fileDemoReturn(ids, "demo-return.xml");
    EXPECT_NE(readFile(saved).find("<sin>464542000</sin>"), std::string::npos);
}

} // namespace

namespace {

// The payroll year end on the demo's own data: a December run, the month end, the year end
// through the shared close as Payroll Period Close runs it, a January run of the next year,
// then the closed year's slips from its prior-year file and its return against the schema.
TEST_F(YearformEfile, TheDemosYearEndRoadGivesTheClosedYearsSlips) {
    // Plays a whole year end in order: December run, month close, copy for the tax year, year
    // close, January run, slips. Each step needs the files the previous one left.
    fs::remove_all(pay);
    ASSERT_EQ(std::system((std::string(QOR_DEMODATA) + " '" + pay.string() + "' >/dev/null").c_str()), 0);
    // The demo's time sheets, entered again for the January run.
    const std::string sheets = readFile((pay / "paytp.01").string());
    auto post = [&](const char* date) {
        return std::system(
            (std::string(QOR_POSTRUN) + " '" + pay.string() + "/' 01 " + date + " >/dev/null").c_str());
    };
    ASSERT_EQ(post("1218C6"), 0);
    std::tm noon{};
    // The clock is set to noon on 31 December 2026, after the run of 18 December, so the closes
    // see the end of that year.
    noon.tm_year = 126, noon.tm_mon = 11, noon.tm_mday = 31, noon.tm_hour = 12, noon.tm_isdst = -1;
    date_setNow(std::mktime(&noon));
    struct Clock {
        // Resets the clock in a destructor, because a failed ASSERT returns from the test at once
        // and would skip an ordinary reset.
        ~Clock() { date_setNow(0); }
    } clock;

    CLISAM();
    g_session = SessionEnvironment{};
    // No dialog fills the session here, so the fields the close needs are set by hand before the
    // files are opened.
    g_session.payAlone = 1;
    g_session.payPath = pay.string() + "/";
    g_session.payClient = "01";
    g_session.user = "clerk";
    g_closeout = CloseoutState{};
    closeout_loadModuleTables();
    // No pause between the steps, so the test does not wait on progress displays.
    closeout_setHoldMilliseconds(0);
    INTISAM(20, 20, 4);
    MKN_SETUP(g_session.payPath.c_str(), "01");
    // The December year to date of every employee, as the slips must carry it.
    std::map<std::string, std::string> december;
    payytd_openOrCreate();
    // Walks the year-to-date file from record to record; 0 both starts the walk and marks its end.
    for (long at = isam_nextRecord(PAYYTD_FILE, 0); at != 0; at = isam_nextRecord(PAYYTD_FILE, at)) {
        payytd_record().address = at;
        payytd_unpackFields(1);
        // Kept as the text in the file, an amount in cents, under the trimmed employee number that
        // the slips use too.
        december[text_trimmedRight(payytd_field(YTD_EMPLOYEE))] = text_trimmedRight(payytd_field(YTD_GROSS));
    }
    CLSFIL(PAYYTD_FILE, 0);
    CLSFIL(PAYYTD_KEY, 0);
    ASSERT_EQ(december.size(), 8u);
    for (const auto& [employee, gross] : december)
        EXPECT_GT(std::atof(gross.c_str()), 0) << employee;

    // The month end, then the year end of the year the data holds.
    auto close = [&](int mode, int year) {
        // Takes the client, makes the safety copy, closes, releases and logs, in that order. A
        // failed ASSERT leaves only this lambda, so later checks in the test still run.
        ASSERT_TRUE(payrollclose_takeClient(mode == CLOSE_YEAR ? "Year End" : "Month End"));
        ASSERT_TRUE(payrollclose_safetyCopy(mode == CLOSE_YEAR ? 'Y' : 'M', year));
        g_closeout.closeMode = mode;
        MKN_SETUP(g_session.payPath.c_str(), "01");
        payname_loadHeader();
        EXPECT_EQ(payrollclose_run(mode), 1);
        payrollclose_releaseClient();
        EXPECT_TRUE(payrollclose_writeCloseLog(mode == CLOSE_MONTH));
    };
    close(CLOSE_MONTH, 0);
    EXPECT_TRUE(fs::exists(pay / "autoback" / "paysumtx.01M"));
    EXPECT_EQ(closeout_monthlyTransactionsExist(MODULE_PAY), 0);
    EXPECT_EQ(payrollclose_monthGuard(), 1) << "no month left open";
    // The year offered is the year of the data, and the checks that follow accept 2026 and object
    // to 2025.
    ASSERT_EQ(taxyear_preset(), 2026);
    EXPECT_EQ(taxyear_check(2026).text, "");
    EXPECT_NE(taxyear_check(2025).text, "") << "only the year of the data";
    // The prior-year copy has to be made before the year close, because the active file no longer
    // holds the year afterwards.
    ASSERT_EQ(payytd_copyForTaxYear(2026), 1);
    close(CLOSE_YEAR, 2026);
    EXPECT_TRUE(fs::exists(pay / "autoback" / ("payytd." + payrollclose_yearSuffix(2026))));
    EXPECT_TRUE(fs::exists(pay / "payytd-2026.01"));
    // With the 2026 file in place, the same year is now reported as existing, where it was
    // accepted before the close.
    EXPECT_EQ(taxyear_check(2026).caption, "Exists");
    CLISAM();

    // January of the next year.
    std::ofstream(pay / "paytp.01", std::ios::binary | std::ios::trunc) << sheets;
    // A separate program posts 15 January 2027, which is why the ISAM files were closed just
    // before.
    ASSERT_EQ(post("0115C7"), 0);
    EXPECT_EQ(payytd_dataYear(pay.string(), "01"), 2027) << "the January run posted";
    // Reuses the same structure for 20 January 2027; the hour stays at noon.
    noon.tm_year = 127, noon.tm_mon = 0, noon.tm_mday = 20;
    date_setNow(std::mktime(&noon));

    // The slips program opens on the closed year, its prior-year file offered first.
    messages.answer(0);
    CT4SlipsDlg& d = start();
    ASSERT_EQ(messages.shown().size(), 1u) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(messages.shown()[0].labels[0], "Load 2026 Data");
    // The active file now holds 2027 pay, yet the dialog opens on the closed year because its
    // prior-year file was chosen.
    EXPECT_EQ(d.run().year, 2026);
    EXPECT_EQ(d.run().source, T4Source::PriorYear);
    ASSERT_EQ(d.list()->GetRowCount(), 8);
    std::vector<std::string> ids;
    for (int r = 0; r < d.list()->GetRowCount(); ++r) {
        ids.push_back(d.list()->GetItemText(r, 0));
        T4SlipData slip;
        t4_buildSlip(d.run(), ids.back().c_str(), &slip);
        ASSERT_FALSE(slip.employee.empty()) << ids.back();
        ASSERT_TRUE(december.count(slip.employee)) << slip.employee;
        // The stored gross is in cents, so it is divided by 100. Both sides are turned into text
        // with two decimals, which avoids comparing floating-point values directly.
        EXPECT_EQ(num_fixed(slip.box14, 2), num_fixed(std::atof(december[slip.employee].c_str()) / 100, 2))
            << slip.employee;
    }
    // The opening question is already checked; it is cleared because fileDemoReturn expects no
    // messages while adding.
    messages.clear();
    const std::string saved = fileDemoReturn(ids, "demo-2026.xml");
    // The tax year in the return is the closed one, not that of the clock or of the active file.
    EXPECT_NE(readFile(saved).find("<tx_yr>2026</tx_yr>"), std::string::npos);
}

} // namespace
