/*
 * Drives the code table pages for deductions, payment codes, departments, jobs and GL accounts
 * through their own buttons, on client files in a test directory. A click on a page button blocks
 * while a dialog is open, so a test sets up its dialog script, question answers and message
 * answers first and clicks afterwards. The results are then checked in the list and, in many
 * tests, in the files, through the file classes or a separate command line tool. The suite road
 * works with a ledger chart, the payroll-alone road without one, and several rules differ between
 * them.
 */
#include "pagefixture.h"

#include "codetablepages.h"
#include "codetables.h"
#include "combobox.h"
#include "deductionfile.h"
#include "deductionrulelists.h"
#include "glfixture.h"
#include "modifydeductiondlg.h"
#include "modifyjobdlg.h"
#include "paycodefile.h"
#include "payjobm.h"
#include "paymentcodedlg.h"
#include "qorservices.h"
#include "questionrecord.h"
#include "reportctrl.h"
#include "settingsstore.h"
#include "datapath.h"
#include "text.h"

#include <QTimer>

#include <deque>
#include <functional>

namespace {

using pagetest::SettingsProgram;

// Runs the action on the next modal dialog as soon as it shows; the action closes it. Nothing
// runs when no dialog opens before the script goes.
class ModalScript {
public:
    // Polls every 5 ms for a modal dialog. The timer fires inside the dialog's own event loop,
    // while the click that opened it is still waiting, so the script must exist before the click.
    // The timer callback holds this object's address, so the object has to stay in place until the
    // click returns.
    explicit ModalScript(std::function<void(QWidget*)> action) : action_(std::move(action)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            // Stopped before the action runs, so that events handled inside the action cannot
            // start it a second time.
            timer_.stop();
            ran_ = true;
            action_(modal);
            // A dialog the action left open would hold the test forever.
            if (modal->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                static_cast<QDialog*>(modal)->reject();
            }
        });
        timer_.start();
    }
    // Tells whether a dialog opened at all. Tests of a refused click rely on it being false; the
    // others assert it, since expectations inside an action that never ran would pass unnoticed.
    bool ran() const { return ran_; }

private:
    std::function<void(QWidget*)> action_;
    QTimer timer_;
    bool ran_ = false;
};

// The shared library's question boxes, scripted: each answer in turn, then cancel.
struct FakeQuestions {
    struct Asked {
        std::string prompt, title, defaultAnswer;
        int type, length, searchKind;
    };
    // Static because the services take plain functions with no object to carry state. The state
    // therefore outlives a test, and SetUp empties the answers and both logs.
    static inline std::deque<std::string> answers;
    static inline std::vector<Asked> asked;
    static inline std::string pendingDefault;
    static inline std::vector<std::string> paths;
    static inline std::string buffer;

    // The default answer reaches this box through an earlier setDefault call, so it is taken from
    // there and cleared, or the next question would seem to have it too. The question is logged
    // even when no answer is left. The returned pointer refers to the static buffer and holds
    // until the next call.
    static const char* box(const char* prompt, const char* title, int type, int length, int, int) {
        asked.push_back({prompt, title, pendingDefault, type, length, 0});
        pendingDefault.clear();
        buffer = answers.empty() ? "" : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return buffer.c_str();
    }
    // The record form brings its default and search kind with it. Without an answer left it
    // returns 0 and does not touch the answer field; otherwise it copies the text, bounded by the
    // field's size, and returns 1.
    static int boxEx(QuestionRecord* q) {
        asked.push_back({q->prompt, q->title, q->defaultAnswer, q->type, q->length, q->searchKind});
        if (answers.empty())
            return 0;
        text_copyBounded(q->answer, answers.front().c_str(), sizeof q->answer);
        answers.pop_front();
        return 1;
    }
    static int setDefault(const char* text) {
        pendingDefault = text;
        return 1;
    }
    static void setPaths(int module, const char* path, const char* client) {
        paths.push_back(std::to_string(module) + " " + path + " " + client);
    }
};

// Replaces the four question box services for the length of a test and offers helpers for the list
// and the files. The remaining services stay as the base class set them up.
class CodeTablePages : public SettingsProgram {
protected:
    void SetUp() override {
        SettingsProgram::SetUp();
        FakeQuestions::answers.clear();
        FakeQuestions::asked.clear();
        FakeQuestions::paths.clear();
        QorServices services = qor_services();
        // Kept before the replacements are made, so TearDown can put back exactly what was there.
        saved = services;
        services.questionBox = FakeQuestions::box;
        services.questionBoxEx = FakeQuestions::boxEx;
        services.questionBoxSetDefault = FakeQuestions::setDefault;
        services.questionBoxSetPaths = FakeQuestions::setPaths;
        qor_setServices(services);
    }
    void TearDown() override {
        // Restored before the base class takes down its part, the reverse of the order in SetUp.
        qor_setServices(saved);
        SettingsProgram::TearDown();
    }
    // The ledger's chart on the suite road.
    void chart() {
        // The tests expect 2200100 and 5000100 to be postable and 1000000 to exist without being
        // postable. 7777777 is not in the chart and serves as the unknown account. Tests on the
        // suite road create the chart before they start the program.
        glFixture_createChart(gl, "01",
                              {{"2200100", "900", "Union Dues Payable"},
                               {"2210100", "901", "Pension Payable"},
                               {"1000000", "13 ", "Assets Heading"},
                               {"5000100", "950", "Wages Expense"}});
    }
    std::vector<std::string> rowTexts(CReportCtrl* list, int row) const {
        std::vector<std::string> out;
        for (int c = 0; c < list->GetColumnCount(); ++c)
            out.push_back(list->GetItemText(row, c));
        return out;
    }
    void selectRow(CReportCtrl* list, int row) {
        // Clears the earlier selection first, so exactly one row is selected when a button acts on
        // it.
        list->SetRowsState(RPT_ALL, RPT_DESELECT);
        list->SetRowState(row, RPT_SELECT);
    }
    // Looks at the files from a separate process, so it sees what was really written and not what
    // the program holds in memory. The output is collected block by block until a read gives
    // nothing; if the tool cannot be started, the result is empty.
    std::string kit(const std::string& args) const {
        std::string out;
        FILE* p = popen((std::string(QORKIT) + " " + args).c_str(), "r");
        char buffer[4096];
        for (size_t n; p && (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        if (p)
            pclose(p);
        return out;
    }

    QorServices saved;
};

// The check is an EXPECT because an ASSERT can only be used in a function that returns nothing.
template <class D> D* as(QWidget* w) {
    auto* d = dynamic_cast<D*>(w);
    EXPECT_NE(d, nullptr) << "another dialog opened";
    return d;
}

// An account must exist and not be a heading: 1000000 is in the chart but refused. Seven blanks
// count as no account. The zero account passes only when the caller allows it, which the last two
// cases show with the same text. An unknown account has an empty title.
TEST_F(CodeTablePages, PostableAccountsAsATable) {
    chart();
    start(Road::Suite);
    struct Case {
        const char* account;
        int allowZero;
        int expected;
    };
    // In this order: the empty account comes right after a postable one.
    const Case cases[] = {
        {"2200100", 0, 1}, {"", 0, 0},        {"1000000", 0, 0}, {"7777777", 0, 0},
        {"5000100", 0, 1}, {"       ", 0, 0}, {"0000000", 1, 1}, {"0000000", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(glaccount_isPostable(c.account, c.allowZero), c.expected)
            << "'" << c.account << "' allow zero " << c.allowZero;
    EXPECT_EQ(glaccount_title("2210100"), "Pension Payable");
    EXPECT_EQ(glaccount_title("7777777"), "");
}

// The four flags are hours, wages, and whether each can be edited. Type B forces both to Y and
// locks them; type C forces hours to N and locks only those. A changed type also resets the flags
// it leaves free, so C turns wages N into Y on a change, while merely opening such a code keeps
// the stored N.
TEST(CodeTableRules, PayCodeTypeRule) {
    struct Case {
        char type;
        InsurableFlags stored;
        bool changed;
        InsurableFlags expected;
    };
    // Starting from N for both flags makes a Y in a result visible as the work of the rule.
    const InsurableFlags noNo{'N', 'N', true, true};
    const Case cases[] = {
        {'B', noNo, true, {'Y', 'Y', false, false}},
        {'C', noNo, true, {'N', 'Y', false, true}},
        {'N', noNo, true, {'Y', 'Y', true, true}},
        {'S', noNo, true, {'Y', 'Y', true, true}},
        // Opening a code keeps what is stored unless its type forces it.
        {'N', noNo, false, {'N', 'N', true, true}},
        {'S', {'N', 'Y', true, true}, false, {'N', 'Y', true, true}},
        {'B', noNo, false, {'Y', 'Y', false, false}},
        {'C', {'Y', 'N', true, true}, false, {'N', 'N', false, true}},
    };
    for (const Case& c : cases) {
        const InsurableFlags f = paycode_typeRule(c.type, c.stored, c.changed);
        const std::string name = std::string(1, c.type) + (c.changed ? " changed" : " opened");
        EXPECT_EQ(f.hours, c.expected.hours) << name;
        EXPECT_EQ(f.wages, c.expected.wages) << name;
        EXPECT_EQ(f.hoursEnabled, c.expected.hoursEnabled) << name;
        EXPECT_EQ(f.wagesEnabled, c.expected.wagesEnabled) << name;
    }
}

TEST(CodeTableRules, IdentifiersAndAmounts) {
    // Deductions count in letters after a zero, so 5 gives "0E"; payment codes are two-digit
    // decimal numbers, so 4 gives "04".
    EXPECT_EQ(codetable_deductionId(1), "0A");
    EXPECT_EQ(codetable_deductionId(5), "0E");
    EXPECT_EQ(codetable_payCodeId(4), "04");
    EXPECT_EQ(codetable_payCodeId(18), "18");
    EXPECT_EQ(codetable_accountText("2200100", "Union Dues Payable"), "2200-100  Union Dues Payable");
    // The two blanks after the number stay even when there is no title to follow them.
    EXPECT_EQ(codetable_accountText("0000000", ""), "0000-000  ");
    EXPECT_EQ(job_centsText(1234.5), "123450");
    // In binary, 0.29 times 100 comes out slightly below 29, so cutting off the fraction would
    // give "28"; this case holds the conversion to rounding.
    EXPECT_EQ(job_centsText(0.29), "29");
    EXPECT_DOUBLE_EQ(job_amountOfCents("123450"), 1234.5);
}

// Deductions.

TEST_F(CodeTablePages, DeductionRowsOnTheSuiteRoad) {
    chart();
    start(Road::Suite);
    CReportCtrl* list = dialog->deductionsPage()->list();
    ASSERT_EQ(list->GetRowCount(), 4);
    EXPECT_EQ(rowTexts(list, 0), (std::vector<std::string>{"01", "Voluntary Tax", "", "0000-000"}));
    EXPECT_EQ(rowTexts(list, 2),
              (std::vector<std::string>{"03", "Union Dues", "Union Dues", "2200-100  Union Dues Payable"}));
    EXPECT_EQ(rowTexts(list, 3), (std::vector<std::string>{"04", "Pension", "Pension Plan", "2210-100  Pension Payable"}));
    // The window colour marks an active deduction; a deactivated one turns grey.
    EXPECT_EQ(list->GetCellBackColor(2, 0), CReportModel::windowColor());

    // On this page button 0 adds and button 1 edits. With no row selected the edit ends in a
    // message, so no dialog script is needed here.
    dialog->deductionsPage()->button(1)->click();
    EXPECT_EQ(messages.shown().at(0).text, "Please select deduction to Edit");
    EXPECT_EQ(messages.shown().at(0).caption, "Deduction");
}

// The same steps run twice, first left by Cancel and then by Save. The button's text changes as
// soon as the question is answered, but the record may change only through Save.
TEST_F(CodeTablePages, DeductionDeactivatedBySaveOnly) {
    chart();
    start(Road::Suite);
    CBenefitsDeductionsPage* page = dialog->deductionsPage();
    CReportCtrl* list = page->list();
    // The row key is the record's address in the file, which lets the tool dump just this record
    // for the comparison after Cancel.
    const std::string before = kit("dump " + payFile("paydeduct.01") + " " + std::to_string(list->GetRowKey(2)));
    for (bool save : {false, true}) {
        messages.clear();
        // Queued before the click, because the question is asked from inside the dialog, before
        // the click returns.
        messages.answer(AnswerYes);
        selectRow(list, 2);
        ModalScript script([&](QWidget* w) {
            auto* d = as<CModifyDeductionDlg>(w);
            EXPECT_TRUE(d->deactivateButton()->isEnabled());
            EXPECT_EQ(d->deactivateButton()->text(), "Deactivate");
            d->deactivateButton()->click();
            EXPECT_EQ(d->deactivateButton()->text(), "Reactivate");
            (save ? d->saveButton() : d->cancelButton())->click();
        });
        page->button(1)->click();
        ASSERT_TRUE(script.ran());
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].caption, "Deactivate");
        EXPECT_EQ(messages.shown()[0].buttons, MsgYesNo);
        EXPECT_EQ(messages.shown()[0].defaultButton, AnswerNo);
        EXPECT_EQ(messages.shown()[0].text.rfind("Deactivating a Deduction removes it from being configured", 0), 0u);
        if (!save) {
            EXPECT_EQ(kit("dump " + payFile("paydeduct.01") + " " + std::to_string(list->GetRowKey(2))), before);
        }
    }
    EXPECT_EQ(list->GetCellBackColor(2, 0), rgbColor(127, 127, 127));
    EXPECT_EQ(list->GetCellBackColor(2, 3), rgbColor(127, 127, 127));

    // And back, asked as a reactivation.
    messages.clear();
    selectRow(list, 2);
    ModalScript script([&](QWidget* w) {
        auto* d = as<CModifyDeductionDlg>(w);
        d->deactivateButton()->click();
        d->saveButton()->click();
    });
    page->button(1)->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Reactivate this Deduction?");
    EXPECT_EQ(messages.shown()[0].caption, "Reactivate");
    EXPECT_EQ(list->GetCellBackColor(2, 0), CReportModel::windowColor());
}

// The cases run in order on the same files and build on each other: row 2 goes from U to %G to
// %T2, and the fourth case opens the full list only because the third one saved a code the short
// list lacks. The typed "%t2" is stored as "%T2". A listed code shows its description in the Rule
// column, an unlisted one shows itself.
TEST_F(CodeTablePages, DeductionRuleLists) {
    chart();
    start(Road::Suite);
    CBenefitsDeductionsPage* page = dialog->deductionsPage();
    CReportCtrl* list = page->list();
    struct Case {
        int row;
        const char* choose; // a short-list code to choose, or null
        const char* typed;  // then typed into the full list, or null
        bool fullShown;
        const char* stored;
        const char* shown; // the Rule column afterwards
    };
    const Case cases[] = {
        {2, nullptr, nullptr, false, "U", "Union Dues"},               // opens on its rule
        {2, "%G", nullptr, false, "%G", "Percentage of Gross Wages+Vacation Pay"},
        {2, "X", "%t2", true, "%T2", "%T2"},                           // any code through the full list
        {2, nullptr, nullptr, true, "%T2", "%T2"},                     // a code not listed opens the full list
        {0, nullptr, nullptr, false, "", ""},                          // the blank rule
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + (c.choose ? c.choose : "-") + " " + (c.typed ? c.typed : "-"));
        selectRow(list, c.row);
        ModalScript script([&](QWidget* w) {
            auto* d = as<CModifyDeductionDlg>(w);
            CDeductionRuleLists* rules = d->rules();
            if (c.row == 0) {
                EXPECT_EQ(rules->ShortList()->itemDisplayText(rules->ShortList()->currentIndex()), "")
                    << "the blank rule shows empty";
                EXPECT_EQ(rules->FullList()->itemDisplayText(0), "<Blank> - Deduct amount every payment");
                // The new client's deductions have no account yet; the suite road needs one.
                d->glAccount()->SetValue("5000100");
            }
            if (c.choose) {
                rules->ShortList()->SetValue(c.choose);
                // Qt sends activated only for a choice made by the user, not for a value set from
                // code, so the test sends it itself. Choosing "X" this way is what switches to the
                // full list.
                emit rules->ShortList()->activated(rules->ShortList()->currentIndex());
            }
            if (c.typed) {
                EXPECT_TRUE(rules->FullListShown());
                rules->FullList()->SetValue(c.typed);
            }
            EXPECT_EQ(rules->FullListShown(), c.fullShown);
            EXPECT_EQ(rules->ShortList()->isHidden(), c.fullShown);
            d->saveButton()->click();
        });
        page->button(1)->click();
        ASSERT_TRUE(script.ran());
        EXPECT_EQ(list->GetItemText(c.row, 2), c.shown);
        CDeductionFile& file = dialog->files().deductions();
        // Read again from the file by the row's address, since the list shows a description and
        // not the stored code.
        file.SetRecordAddress(list->GetRowKey(c.row));
        file.ReadRecord(1);
        EXPECT_STREQ(file.GetField(DED_DEFAULT_RULE), c.stored);
    }
    EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
}

// On the suite road a deduction needs an account that the ledger accepts; on the payroll-alone
// road both a missing and an unknown account are saved. The title is required on both and is
// checked first: with title and account both empty, only the title is reported.
TEST_F(CodeTablePages, DeductionChecksOnEitherRoad) {
    struct Case {
        Road road;
        const char* title;
        const char* account;
        std::vector<std::string> messages; // empty: saved
    };
    const Case cases[] = {
        {Road::Suite, "", "2200100", {"Title cannot be empty"}},
        {Road::Suite, "Parking", "", {"GL Account cannot be empty"}},
        {Road::Suite, "Parking", "7777777", {"GL Account is invalid"}},
        {Road::Suite, "Parking", "5000100", {}},
        {Road::PayAlone, "", "", {"Title cannot be empty"}},
        {Road::PayAlone, "Parking", "", {}},
        {Road::PayAlone, "Parking", "7777777", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.road == Road::Suite ? "suite " : "alone ") + c.title + " " + c.account);
        chart();
        messages.clear();
        start(c.road);
        CBenefitsDeductionsPage* page = dialog->deductionsPage();
        ModalScript script([&](QWidget* w) {
            auto* d = as<CModifyDeductionDlg>(w);
            d->title()->SetValue(c.title);
            d->glAccount()->SetValue(c.account);
            d->saveButton()->click();
            // Checked inside the script, while the dialog is still up: a refused save must leave
            // it open, and a successful one must have closed it. An open dialog is then cancelled
            // so that the click can return.
            EXPECT_EQ(messages.texts(), c.messages);
            EXPECT_EQ(d->isVisible(), !c.messages.empty());
            if (d->isVisible())
                d->cancelButton()->click();
        });
        page->button(0)->click();
        ASSERT_TRUE(script.ran());
        EXPECT_EQ(page->list()->GetRowCount(), c.messages.empty() ? 5 : 4);
        closeDialog();
        // Every case gets fresh files, so a deduction saved by one case does not raise the row
        // count of the next: 5 rows after a save, 4 after a refusal. The last SetUp leaves a
        // fixture for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(CodeTablePages, DeductionsAddedUpToTheLimitFromAnEmptyTable) {
    {
        // The client's deductions all gone.
        INTISAM(4, 4, 4);
        CDeductionFile file(30, 31);
        ASSERT_TRUE(file.OpenFiles((pay.string() + "/").c_str(), "01"));
        // The lookup starts afresh after each deletion, so no position in the index has to survive
        // one. It ends when no record is found and the address is 0.
        while (long a = file.FindKey(31, "")) {
            file.SetRecordAddress(a);
            file.DeleteRecord();
        }
        file.CloseFiles();
        // The file layer opened for this preparation is closed again before the program starts and
        // opens the files itself.
        CLISAM();
    }
    start(Road::PayAlone);
    CBenefitsDeductionsPage* page = dialog->deductionsPage();
    ASSERT_EQ(page->list()->GetRowCount(), 0);
    for (int n = 1; n <= kMaxDeductions; ++n) {
        ModalScript script([&](QWidget* w) {
            auto* d = as<CModifyDeductionDlg>(w);
            // A deduction that is not stored yet cannot be deactivated, and its T4 type starts as
            // N.
            EXPECT_FALSE(d->deactivateButton()->isEnabled());
            EXPECT_EQ(d->t4Type()->GetValue(), std::string("N"));
            d->title()->SetValue("Deduction " + std::to_string(n));
            d->saveButton()->click();
        });
        page->button(0)->click();
        ASSERT_TRUE(script.ran()) << n;
    }
    ASSERT_EQ(page->list()->GetRowCount(), kMaxDeductions);
    EXPECT_EQ(rowTexts(page->list(), 0)[0], "0A");
    EXPECT_EQ(rowTexts(page->list(), 0)[1], "Deduction 1");
    EXPECT_EQ(rowTexts(page->list(), 1)[0], "0B");
    EXPECT_TRUE(messages.texts().empty());
    // No dialog is expected now. Should one open after all, this script closes it, so the test
    // fails and does not hang.
    ModalScript none([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    page->button(0)->click();
    EXPECT_FALSE(none.ran());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Maximum number of deductions reached");
    EXPECT_EQ(messages.shown()[0].caption, "Maximum");
    // Counted in the file, to show that the refused addition left no record behind.
    EXPECT_EQ(kit("count " + payFile("paydeduct.01")), std::to_string(kMaxDeductions) + "\n");
}

// Payment codes.

TEST_F(CodeTablePages, NewPaymentCodeAndTheLimit) {
    start(Road::PayAlone);
    CPayCodeTitlesPage* page = dialog->payCodesPage();
    ASSERT_EQ(page->list()->GetRowCount(), 3);
    EXPECT_EQ(rowTexts(page->list(), 2), (std::vector<std::string>{"03", "Commission", "Commission", "Yes", "Yes"}));
    page->button(1)->click();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Please select Payment Code to Edit"});
    messages.clear();
    // The client starts with three codes, so the first new one gets number 4 and the loop fills
    // the table up to its limit.
    for (int n = 4; n <= kMaxPayCodes; ++n) {
        ModalScript script([&](QWidget* w) {
            auto* d = as<CPaymentCodeDlg>(w);
            // Only the first dialog checks the starting values and the refusal of an empty title.
            // The refused save leaves the dialog open, so the script goes on to enter a title and
            // saves again.
            if (n == 4) {
                EXPECT_EQ(d->hoursInsurable()->GetValue(), std::string("Y"));
                EXPECT_EQ(d->wagesInsurable()->GetValue(), std::string("Y"));
                EXPECT_EQ(d->type()->GetValue(), std::string("N"));
                EXPECT_FALSE(d->deactivateButton()->isEnabled());
                d->saveButton()->click();
                EXPECT_EQ(messages.texts(), std::vector<std::string>{"Payment Code Title cannot be empty"});
                // Cleared so that the refusal is not counted when the limit message is expected as
                // the only one.
                messages.clear();
            }
            d->title()->SetValue("Code " + std::to_string(n));
            d->saveButton()->click();
        });
        page->button(0)->click();
        ASSERT_TRUE(script.ran()) << n;
    }
    EXPECT_EQ(rowTexts(page->list(), 3), (std::vector<std::string>{"04", "Code 4", "", "Yes", "Yes"}));
    EXPECT_EQ(rowTexts(page->list(), 17)[0], "18");
    page->button(0)->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Maximum number of Payment Codes reached");
    EXPECT_EQ(messages.shown()[0].caption, "Maximum");
}

// Shows that opening and saving a code keeps its stored flags, while choosing a type in the dialog
// applies that type's rule. Only the third of the three codes can be deactivated.
TEST_F(CodeTablePages, PaymentCodeTypesAndStoredFlags) {
    {
        // A standard code whose hours were stored not insurable.
        INTISAM(4, 4, 4);
        CPayCodeFile file(30, 31);
        ASSERT_TRUE(file.OpenFiles((pay.string() + "/").c_str(), "01"));
        file.FindKey(31, "");
        // Steps on from the first key to the second code, Overtime, whose hours flag is then
        // changed in the file before the program reads it.
        file.FindNextKey(31, "");
        file.ReadRecord(0);
        file.SetField(PC_HOURS_FLAG, "N");
        ASSERT_TRUE(file.WriteRecord(false));
        file.CloseFiles();
        CLISAM();
    }
    start(Road::PayAlone);
    CPayCodeTitlesPage* page = dialog->payCodesPage();
    CReportCtrl* list = page->list();
    EXPECT_EQ(rowTexts(list, 1), (std::vector<std::string>{"02", "Overtime", "", "No", "Yes"}));
    for (int row : {0, 1, 2}) {
        selectRow(list, row);
        ModalScript script([&](QWidget* w) {
            auto* d = as<CPaymentCodeDlg>(w);
            EXPECT_EQ(d->deactivateButton()->isEnabled(), row == 2) << row;
            if (row == 1) {
                EXPECT_EQ(d->hoursInsurable()->GetValue(), std::string("N"));
                d->title()->SetValue("Overtime 1.5");
                d->saveButton()->click();
                // Save has already closed the dialog, so the script must not go on to the Cancel
                // at its end.
                return;
            }
            if (row == 2) {
                EXPECT_EQ(d->hoursInsurable()->GetValue(), std::string("N")) << "commission forces hours";
                EXPECT_FALSE(d->hoursInsurable()->isEnabled());
                struct Step {
                    const char* type;
                    const char* hours;
                    const char* wages;
                    bool enabled[2];
                };
                const Step steps[] = {{"B", "Y", "Y", {false, false}},
                                      {"C", "N", "Y", {false, true}},
                                      {"N", "Y", "Y", {true, true}},
                                      {"S", "Y", "Y", {true, true}}};
                for (const Step& s : steps) {
                    // Set to N before each type is chosen, so the Y expected in every step has to
                    // come from the type change and not from the step before.
                    d->wagesInsurable()->SetValue("N");
                    d->type()->SetValue(s.type);
                    emit d->type()->activated(d->type()->currentIndex());
                    EXPECT_EQ(d->hoursInsurable()->GetValue(), std::string(s.hours)) << s.type;
                    EXPECT_EQ(d->wagesInsurable()->GetValue(), std::string(s.wages)) << s.type;
                    EXPECT_EQ(d->hoursInsurable()->isEnabled(), s.enabled[0]) << s.type;
                    EXPECT_EQ(d->wagesInsurable()->isEnabled(), s.enabled[1]) << s.type;
                }
            }
            // The type changes tried on the commission code are dropped here and never reach the
            // file.
            d->cancelButton()->click();
        });
        page->button(1)->click();
        ASSERT_TRUE(script.ran()) << row;
    }
    EXPECT_EQ(rowTexts(list, 1), (std::vector<std::string>{"02", "Overtime 1.5", "", "No", "Yes"}))
        << "a rename keeps the stored flags";
    EXPECT_TRUE(messages.texts().empty());
}

// Departments.

TEST_F(CodeTablePages, DepartmentTitles) {
    // The file holds the number of titles and then one title a line. A department's number is not
    // stored but follows from its place, so "Shop" on the fifth line is department 5.
    tmp.write("pay/paydept.01", "5\nOffice\nSales\nWarehouse\nDrivers\nShop\n");
    start(Road::PayAlone);
    CDepartmentTitlesPage* page = dialog->departmentsPage();
    CReportCtrl* list = page->list();
    ASSERT_EQ(list->GetRowCount(), 5);
    EXPECT_EQ(rowTexts(list, 4), (std::vector<std::string>{"5", "Shop"}));

    page->button(1)->click();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Please select department to Edit"});
    messages.clear();

    // Row 2 is not the last one. Removing it would move the titles after it up and so change their
    // numbers, which is why the page refuses without asking.
    selectRow(list, 2);
    page->button(2)->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Due to constraints with Department Codes,\n you may only delete the last Title");
    EXPECT_EQ(messages.shown()[0].caption, "Delete");
    EXPECT_EQ(list->GetRowCount(), 5);

    messages.clear();
    messages.answer(AnswerYes);
    selectRow(list, 4);
    page->button(2)->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "About to delete Department\n\n5 - Shop\n\nContinue ?");
    EXPECT_EQ(messages.shown()[0].caption, "Confirm Delete");
    EXPECT_EQ(messages.shown()[0].defaultButton, AnswerNo);
    EXPECT_EQ(list->GetRowCount(), 4);

    // An edit with the title as its default answer, cut to twelve characters.
    FakeQuestions::answers = {"Drivers and Helpers"};
    selectRow(list, 3);
    page->button(1)->click();
    ASSERT_EQ(FakeQuestions::asked.size(), 1u);
    EXPECT_EQ(FakeQuestions::asked[0].prompt, "Enter Department Title");
    EXPECT_EQ(FakeQuestions::asked[0].title, "Department");
    EXPECT_EQ(FakeQuestions::asked[0].length, kDepartmentTitleLength);
    EXPECT_EQ(FakeQuestions::asked[0].defaultAnswer, "Drivers");
    // The first twelve characters of "Drivers and Helpers" are "Drivers and" and a blank; the
    // blank at the end is dropped, which leaves eleven.
    EXPECT_EQ(rowTexts(list, 3)[1], "Drivers and");
    EXPECT_EQ(tmp.read("pay/paydept.01"), "5\nOffice\nSales\nWarehouse\nDrivers\nShop\n") << "written at close";
    closeDialog();
    std::string golden;
    ASSERT_TRUE(file_readAll(QOR_TOOLBENCH_GOLDEN "/paydept.four", golden));
    // The deletion and the edit reach the file together when the window closes, and the whole file
    // is compared with a stored sample.
    EXPECT_EQ(tmp.read("pay/paydept.01"), golden);
}

TEST_F(CodeTablePages, DepartmentsUpToTheLimitAndUnchangedCloses) {
    fs::remove(pay / "paydept.01");
    start(Road::PayAlone);
    CDepartmentTitlesPage* page = dialog->departmentsPage();
    EXPECT_EQ(page->list()->GetRowCount(), 0) << "no file, no departments";
    // With no rows, a delete does nothing and shows no message. An empty answer to the title
    // question then adds nothing, so the table still counts as unchanged at close.
    page->button(2)->click();
    FakeQuestions::answers = {""};
    page->button(0)->click();
    EXPECT_TRUE(messages.texts().empty());
    closeDialog();
    EXPECT_FALSE(fs::exists(pay / "paydept.01")) << "nothing changed, nothing written";

    start(Road::PayAlone);
    // The page belongs to the dialog just started, so the pointer from the closed one must not be
    // used any more.
    page = dialog->departmentsPage();
    for (int n = 1; n <= kMaxDepartments; ++n) {
        FakeQuestions::answers = {"Dept " + std::to_string(n)};
        page->button(0)->click();
    }
    FakeQuestions::answers = {"One too many"};
    page->button(0)->click();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Maximum number of departments reached"});
    // The answer is still in the queue, so the limit was checked before the question was asked.
    EXPECT_EQ(FakeQuestions::answers.size(), 1u) << "not asked";
    closeDialog();
    const std::vector<std::string> titles = paydept_read(payFile("paydept.01"));
    ASSERT_EQ(titles.size(), static_cast<size_t>(kMaxDepartments));
    EXPECT_EQ(titles.back(), "Dept 32");

    // The content would be the same after a rewrite too, so the test compares the inode, which
    // changes when a new file takes the old one's place.
    const ino_t inode = inodeOf(payFile("paydept.01"));
    start(Road::PayAlone);
    closeDialog();
    EXPECT_EQ(inodeOf(payFile("paydept.01")), inode) << "an unchanged table is not rewritten";
}

TEST_F(CodeTablePages, UnwritableDepartmentFileIsReportedAndTheWindowCloses) {
    tmp.write("pay/paydept.01", "1\nOffice\n");
    start(Road::PayAlone);
    FakeQuestions::answers = {"Sales"};
    dialog->departmentsPage()->button(0)->click();
    {
        // The guard covers only the close, which is when the department table is written; the
        // program starts and takes the new title under normal conditions.
        Unwritable guard(pay);
        closeDialog();
    }
    bool reported = false;
    // Only the start of the text is compared, because the reason after the blank lines comes from
    // the system. The message is searched for, so other messages may appear beside it.
    for (const std::string& text : messages.texts())
        if (text.rfind("Could not write " + payFile("paydept.01") + "\n\n", 0) == 0)
            reported = true;
    EXPECT_TRUE(reported) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(tmp.read("pay/paydept.01"), "1\nOffice\n");
}

// Jobs.

TEST_F(CodeTablePages, JobsAddedEditedAndDeleted) {
    start(Road::PayAlone);
    CJobTitlesPage* page = dialog->jobsPage();
    CReportCtrl* list = page->list();
    ASSERT_EQ(list->GetRowCount(), 1);
    EXPECT_EQ(rowTexts(list, 0), (std::vector<std::string>{"1", "5000-100", "General", "0.00", "0.00"}));

    page->button(1)->click();
    page->button(2)->click();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Please select Job to Edit", "Please select Job to Edit"}));
    messages.clear();

    struct Attempt {
        const char* number;
        const char* account;
        const char* message; // null: saved
        const char* caption;
    };
    // All four attempts are made in one dialog. The number is checked before the account: first
    // that there is one, then that it is not taken. Each refusal leaves the dialog open with the
    // description and amounts entered above, and the last attempt saves them.
    const Attempt attempts[] = {{"", "5100200", "Job Number cannot be empty", ""},
                                {"1", "5100200", "Job Number already exists", "Job Exists"},
                                {"7", "", "GL Account cannot be empty", ""},
                                {"7", "5100200", nullptr, nullptr}};
    ModalScript script([&](QWidget* w) {
        auto* d = as<CModifyJobDlg>(w);
        d->description()->SetValue("Paving");
        d->currentMonth()->SetValue("1234.5");
        d->currentYear()->SetValue("20000");
        for (const Attempt& a : attempts) {
            messages.clear();
            d->jobNumber()->SetValue(a.number);
            d->glAccount()->SetValue(a.account);
            d->okButton()->click();
            if (a.message) {
                // A failed ASSERT leaves only this script, not the test. ModalScript then finds
                // the dialog open, reports it and closes it.
                ASSERT_EQ(messages.shown().size(), 1u) << a.number;
                EXPECT_EQ(messages.shown()[0].text, a.message);
                EXPECT_EQ(messages.shown()[0].caption, a.caption);
                EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
            }
        }
    });
    page->button(0)->click();
    ASSERT_TRUE(script.ran());
    ASSERT_EQ(list->GetRowCount(), 2);
    EXPECT_EQ(rowTexts(list, 1), (std::vector<std::string>{"7", "5100-200", "Paving", "1,234.50", "20,000.00"}));
    const long address = list->GetRowKey(1);
    // The job record is shared by the whole program, so its address must be set before the fields
    // are unpacked. Amounts are stored as whole cents: 1234.5 becomes "123450" and 20000 becomes
    // "2000000".
    payjobm_record().address = address;
    payjobm_unpackFields(1);
    EXPECT_STREQ(payjobm_field(JOB_MONTH_CENTS), "123450");
    EXPECT_STREQ(payjobm_field(JOB_YEAR_CENTS), "2000000");

    // An edit keeps the number.
    selectRow(list, 1);
    ModalScript edit([&](QWidget* w) {
        auto* d = as<CModifyJobDlg>(w);
        // The number is the job's key, so it is locked when an existing job is edited.
        EXPECT_FALSE(d->jobNumber()->isEnabled());
        EXPECT_EQ(d->currentMonth()->GetValueDouble(), 1234.5);
        d->description()->SetValue("Paving East");
        d->okButton()->click();
    });
    page->button(1)->click();
    ASSERT_TRUE(edit.ran());
    EXPECT_EQ(rowTexts(list, 1)[2], "Paving East");

    messages.clear();
    // The first click is answered No and the second Yes. The row stays selected after the refusal,
    // so both questions name job 7 and only the second removes it.
    messages.answer(AnswerNo);
    page->button(2)->click();
    messages.answer(AnswerYes);
    page->button(2)->click();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Delete Job Number 7 ?", "Delete Job Number 7 ?"}));
    EXPECT_EQ(messages.shown()[0].caption, "Confirm Delete");
    EXPECT_EQ(messages.shown()[0].defaultButton, AnswerNo);
    EXPECT_EQ(list->GetRowCount(), 1);
    // The key is padded with blanks to seven characters; 0 means that no such key is left.
    EXPECT_EQ(EQLKEY(PAYJOBM_KEY, "7      "), 0);
    closeDialog();
    // The data file and the index are checked separately, since a deletion has to take the job out
    // of both.
    EXPECT_EQ(kit("count " + payFile("payjobm.01")), "1\n");
    EXPECT_EQ(kit("keys " + payFile("payjobi.01")).find("7"), std::string::npos);
}

TEST_F(CodeTablePages, JobLockedByAnotherProgramIsNeitherEditedNorDeleted) {
    start(Road::PayAlone);
    CJobTitlesPage* page = dialog->jobsPage();
    const long address = page->list()->GetRowKey(0);
    const std::string before = tmp.read("pay/payjobm.01");
    // The kit tool holds the lock on this job's record. The test goes on only once the lock is
    // confirmed, or the clicks could come too early and open a dialog.
    LockHolder holder(QORKIT, payFile("payjobm.01"), address);
    ASSERT_TRUE(holder.locked());
    selectRow(page->list(), 0);
    // One script watches both clicks, as neither the edit nor the delete may open a dialog on a
    // locked record.
    ModalScript none([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    page->button(1)->click();
    page->button(2)->click();
    EXPECT_FALSE(none.ran());
    ASSERT_EQ(messages.shown().size(), 2u);
    for (const auto& shown : messages.shown()) {
        EXPECT_EQ(shown.text, "Record locked by another user");
        EXPECT_EQ(shown.caption, "Locked");
    }
    holder.release();
    closeDialog();
    // The file must be identical byte for byte, so the refused edit and delete have left no trace
    // in it.
    EXPECT_EQ(tmp.read("pay/payjobm.01"), before);
    EXPECT_EQ(kit("count " + payFile("payjobm.01")), "1\n");
}

// GL accounts.

TEST_F(CodeTablePages, GlAccountsAskedUntilPostableAndStoredAtOnce) {
    chart();
    start(Road::Suite);
    CGlAccountsPage* page = dialog->glAccountsPage();
    CReportCtrl* list = page->list();
    ASSERT_EQ(list->GetRowCount(), 8);
    std::vector<std::string> areas;
    for (int r = 0; r < 8; ++r)
        areas.push_back(list->GetItemText(r, 0));
    EXPECT_EQ(areas, (std::vector<std::string>{"Bank Account", "Federal Tax", "CPP Payable", "EI Payable", "TB Expense",
                                               "Employer's Expense", "Advances", "Vacation Accrual"}));
    EXPECT_EQ(list->GetItemText(0, 1), "0000-000");

    page->button(0)->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Please select GL Account");
    EXPECT_EQ(messages.shown()[0].caption, "GL Account");
    // Without a selected row the page stops at the message and asks for no account.
    EXPECT_TRUE(FakeQuestions::asked.empty());

    messages.clear();
    selectRow(list, 3);
    // The question is repeated until an account can be used: 1000000 is a heading, 7777777 is not
    // in the chart, and 2200100 is accepted. That makes two messages and three questions.
    FakeQuestions::answers = {"1000000", "7777777", "2200100"};
    page->button(0)->click();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Account is not valid", "Account is not valid"}));
    EXPECT_EQ(messages.shown()[0].caption, "Account");
    ASSERT_EQ(FakeQuestions::asked.size(), 3u);
    EXPECT_EQ(FakeQuestions::asked[0].prompt, "Enter GL Account");
    EXPECT_EQ(FakeQuestions::asked[0].title, "GL Account Code");
    EXPECT_EQ(FakeQuestions::asked[0].type, 'E');
    EXPECT_EQ(FakeQuestions::asked[0].length, 8);
    EXPECT_EQ(FakeQuestions::asked[0].searchKind, 10);
    EXPECT_EQ(FakeQuestions::asked[0].defaultAnswer, "0000000");
    // The search path is handed over once for all three questions: module 1, the ledger's
    // directory and client 01.
    EXPECT_EQ(FakeQuestions::paths, std::vector<std::string>{"1 " + g_session.glPath + " 01"});
    EXPECT_EQ(list->GetItemText(3, 1), "2200-100  Union Dues Payable");

    // Cancel changes nothing.
    FakeQuestions::answers.clear();
    // The answer queue is empty, so the scripted box returns 0, which the page takes as a cancel.
    selectRow(list, 0);
    page->button(0)->click();
    EXPECT_EQ(list->GetItemText(0, 1), "0000-000");
    closeDialog();

    // The settings are opened anew after the window has closed, so these values come from the
    // file. The accepted account is stored under EI, the fourth row, and the cancelled bank
    // account keeps its zeros.
    INTISAM(4, 4, 4);
    MKN_SETUP((pay.string() + "/").c_str(), "01");
    CSettingsStore store;
    store.Open(5);
    EXPECT_STREQ(store.GetValue(5, "GLACCOUNTS", "ACCOUNT", "EI", ""), "2200100");
    EXPECT_STREQ(store.GetValue(5, "GLACCOUNTS", "ACCOUNT", "BANK", ""), "0000000");
    store.Close();
    CLISAM();
}

// There is no chart to check against on this road, so 7777777, refused on the suite road, is taken
// at the first question and shown without a title.
TEST_F(CodeTablePages, GlAccountsTakeAnyAnswerOnThePayrollAloneRoad) {
    start(Road::PayAlone);
    CGlAccountsPage* page = dialog->glAccountsPage();
    selectRow(page->list(), 7);
    FakeQuestions::answers = {"7777777"};
    page->button(0)->click();
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(page->list()->GetItemText(7, 1), "7777-777");
    EXPECT_EQ(FakeQuestions::asked.size(), 1u);
}

} // namespace
