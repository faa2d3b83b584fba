#include "datapath.h"
#include "deductiondefinition.h"
#include "deductionsetupdlg.h"
#include "isam.h"
#include "pensionsetupdlg.h"
#include "qorservices.h"
#include "questionrecord.h"
#include "reportctrl.h"
#include "scriptedfiledialogs.h"
#include "scriptedmessages.h"
#include "session.h"
#include "sessionenvironment.h"
#include "t4fixture.h"
#include "t4slipsdlg.h"
#include "tempfolder.h"
#include "text.h"

#include <QApplication>
#include "printercombo.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The question box's scripted answers and the prompts it was asked.
std::deque<std::string> g_answers;
std::vector<std::string> g_asked;
std::string g_default;
std::string g_answer;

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
    g_asked.push_back(std::string(box->title) + "|" + box->prompt + "|" + box->defaultAnswer + "|" +
                      (box->count > 0 ? box->added[0].question->defaultAnswer : ""));
    if (g_answers.empty() || g_answers.front().empty()) {
        if (!g_answers.empty())
            g_answers.pop_front();
        return 0;
    }
    const std::string a = g_answers.front();
    g_answers.pop_front();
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
    box->added[box->count++].question = q;
    return box->count;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string loginName() {
    const passwd* pw = getpwuid(geteuid());
    return pw ? pw->pw_name : "";
}

// Runs work on the next modal dialog once it is up.
void onModal(std::function<void(QWidget*)> work) {
    QTimer::singleShot(0, [work] {
        for (int i = 0; i < 200 && !QApplication::activeModalWidget(); ++i)
            QTest::qWait(10);
        work(QApplication::activeModalWidget());
    });
}

class Yearform : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        fs::current_path(tmp.path());
        fs::create_directories(pay);
        t4Fixture_createClient(pay, "01", 5, t4Fixture_sampleEmployees());
        setenv("QORPAYALONE", "YES", 1);
        setenv("QORPAYCL", "01", 1);
        setenv("QORPAYPATH", (pay.string() + "/").c_str(), 1);
        QorServices services;
        services.questionBox = fakeQuestionBox;
        services.questionBoxSetDefault = fakeSetDefault;
        services.questionBoxEx = fakeQuestionBoxEx;
        services.questionBoxAddQuestionQ = fakeAddQuestion;
        previous = qor_setServices(services);
        g_answers.clear();
        g_asked.clear();
    }
    void TearDown() override {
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
    CT4SlipsDlg& start() {
        dialog.reset();
        CLISAM();
        g_session = SessionEnvironment{};
        dialog = std::make_unique<CT4SlipsDlg>();
        dialog->show();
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
        const std::vector<std::string> t = titles();
        const auto c = std::find(t.begin(), t.end(), title);
        for (int r = 0; r < dialog->list()->GetRowCount(); ++r) {
            if (dialog->list()->GetItemText(r, 0) == id && c != t.end())
                return dialog->list()->GetItemText(r, static_cast<int>(c - t.begin()));
        }
        return "(none)";
    }

    TempFolder tmp;
    fs::path pay = tmp.path() / "pay";
    fs::path old;
    ScriptedMessages messages;
    ScriptedFileDialogs files;
    QorServices previous;
    std::unique_ptr<CT4SlipsDlg> dialog;
};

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
    d.typeCombo()->setCurrentIndex(1);
    EXPECT_TRUE(d.printerCombo()->isEnabled());
    d.efileRadio()->click();
    EXPECT_FALSE(d.printButton()->isEnabled());
    EXPECT_TRUE(d.exportButton()->isEnabled());
    EXPECT_TRUE(d.printerLabel()->isHidden());
    EXPECT_TRUE(messages.texts().empty());
}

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
    for (const Case& c : cases) {
        messages.clear();
        g_asked.clear();
        g_answers = {c.answer};
        d.OnT4Year();
        EXPECT_EQ(d.run().year, c.year) << c.answer;
        EXPECT_EQ(messages.texts(), c.messages) << c.answer;
        ASSERT_EQ(g_asked.size(), 1u);
        EXPECT_EQ(g_asked[0].substr(0, 14), "Enter T4 Year|") << c.answer;
        if (std::string(c.answer) == "2023")
            EXPECT_TRUE(d.list()->isColumnHidden(5));
    }
    EXPECT_EQ(messages.shown().empty() ? "" : messages.shown()[0].caption, "");
    const std::vector<std::string> t = titles();
    EXPECT_EQ(std::vector<std::string>(t.end() - 4, t.end()),
              (std::vector<std::string>{"Box 57", "Box 58", "Box 59", "Box 60"}));
    g_answers = {"1.5"};
    d.OnEIFactor();
    EXPECT_DOUBLE_EQ(d.eiFactor(), 1.5);
    EXPECT_EQ(g_asked.back(), "Enter EI Factor|1.400");
}

TEST_F(Yearform, PriorYearDataOrADateRange) {
    fs::copy_file(pay / "payytd.01", pay / "payytd-2024.01");
    fs::copy_file(pay / "payydx.01", pay / "payydx-2024.01");
    CT4SlipsDlg& d = start();
    EXPECT_TRUE(messages.texts().empty());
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
    EXPECT_EQ(d.list()->GetRowCount(), 6);
    // A date range of the first quarter.
    messages.clear();
    messages.answer(2);
    g_asked.clear();
    g_answers = {"2024", "0101C4|0331C4"};
    d.OnT4Year();
    ASSERT_EQ(g_asked.size(), 2u);
    EXPECT_EQ(g_asked[1], "Date Range|Start|010124|123124");
    EXPECT_EQ(d.run().source, T4Source::DateRange);
    EXPECT_EQ(d.run().rangeStart, "20240101");
    EXPECT_EQ(d.run().rangeEnd, "20240331");
    EXPECT_EQ(d.windowTitle().toStdString(), "01 - Tax Year 2024 T4 Slips - Active Data (Sample Payroll Co.)");
    // The fixture's cheques are all of 2025: nothing in the range.
    EXPECT_EQ(d.list()->GetRowCount(), 0);
    // Cancelled: the active data.
    messages.answer(2);
    g_answers = {"2024", ""};
    d.OnT4Year();
    EXPECT_EQ(d.run().source, T4Source::ActiveYear);
    EXPECT_EQ(d.list()->GetRowCount(), 6);
    messages.answer(1);
    g_answers = {"2024"};
    d.OnT4Year();
    EXPECT_EQ(d.run().source, T4Source::ActiveYear);
}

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
        s->list()->QTableView::selectRow(2);
        onModal([s](QWidget* w) {
            auto* modify = qobject_cast<CDeductionModifyDlg*>(w);
            ASSERT_NE(modify, nullptr);
            EXPECT_EQ(modify->windowTitle().toStdString(), "Deduction - Union Dues");
            modify->boxCombo()->setCurrentIndex(0);
            modify->typeCombo()->setCurrentIndex(1);
            modify->accept();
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
    EXPECT_EQ(cell("1", "Income - 14"), "52,520.00");
    EXPECT_EQ(cell("1", "Box 30"), "520.00");
    EXPECT_EQ(cell("1", "Box 44"), "(none)");
    // The next run reads the deduction file again.
    start();
    EXPECT_EQ(g_deductionTable.entry[3].t4Box, 44);
    EXPECT_EQ(cell("1", "Income - 14"), "52,000.00");
}

TEST_F(Yearform, PensionSetup) {
    CT4SlipsDlg& d = start();
    onModal([this](QWidget* w) {
        auto* p = qobject_cast<CPensionSetupDlg*>(w);
        ASSERT_NE(p, nullptr);
        p->numberEdit()->setText("123456789");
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
            EXPECT_TRUE(p->isVisible()) << r.formula;
            EXPECT_EQ(messages.texts(), std::vector<std::string>{r.message}) << r.formula;
        }
        messages.clear();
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
    EXPECT_EQ(titles().back(), "Pension");

    CCalculationDlg calc("");
    calc.findChild<QPushButton*>("op+")->click();
    calc.staticValue()->setText("12.5");
    calc.OnAddStatic();
    calc.OnFieldClicked(2);  // Gross Earnings
    calc.OnFieldClicked(10); // " -Pay Codes-": no field
    const QList<QListWidgetItem*> hours = calc.fields()->findItems(" -Insurable Hours-", Qt::MatchExactly);
    ASSERT_EQ(hours.size(), 1);
    calc.OnFieldClicked(calc.fields()->row(hours[0]) + 1);
    EXPECT_EQ(calc.formula(), "+K12.503999");
}

std::string golden(const char* name) {
    return readFile(std::string(QOR_YEARFORM_GOLDEN) + "/" + name);
}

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
    EXPECT_FALSE(fs::exists(tmp.file("t4export-01.csv")));

    // The full export, for the maker's own accounts only.
    SessionSettings internal;
    internal.internalAccountPrefix = loginName().substr(0, 2);
    session_setSettings(internal);
    messages.answer(0);
    files.answer(tmp.file("full.csv"));
    d.OnExportCsv();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Tessaly Data - Export Full Employee Info too?");
    EXPECT_EQ(messages.shown()[0].defaultButton, 1);
    EXPECT_EQ(readFile(tmp.file("full.csv")), golden("t4export-full.csv"));
    struct stat st {};
    ASSERT_EQ(stat(tmp.file("full.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Yearform, CsvExportInARemoteSession) {
    CT4SlipsDlg& d = start();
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
    bool request = false;
    for (const auto& entry : fs::directory_iterator(queue))
        request = request || readFile(entry.path().string()).find("t4export-01.csv") != std::string::npos;
    EXPECT_TRUE(request);
}

} // namespace
