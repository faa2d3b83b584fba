/*
 * Installs provincial tax tables through the settings window and checks the questions asked, the
 * payprov.01 file, the store's TAXTABLES entries and the page's labels. The fixture fixes today's
 * date, because the year choices and the year end guard depend on it. A test prepares files first,
 * opens the window, chooses a province and year, queues its answers and then clicks Install, which
 * uses them up in order. After a refusal or failure, the tests look for the old file and, in
 * several cases, the old store entries and label.
 */
#include "combobox.h"
#include "datetext.h"
#include "glcloselog.h"
#include "pagefixture.h"
#include "provincialtaxpage.h"
#include "settingsstore.h"

#include <QLabel>
#include <QPushButton>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using namespace pagetest;

// 15 January 2026 at noon.
constexpr time_t kToday = 1768478400;

// Read in binary so that line ends are compared as they stand. A file that can't be opened gives
// an empty string, which then shows up as a mismatch against the installed text.
std::string golden(const std::string& name) {
    std::ifstream in(std::string(QOR_TOOLBENCH_GOLDEN) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives 0 for a file that isn't there, so a file that appears or vanishes also counts as changed.
ino_t fileInode(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The members are all strings and are filled by position in stored(), so a change of order here
// must be made there too; the compiler wouldn't notice a swap.
struct StoredChoice {
    std::string provId, provNum, code, year, yearFull, month;
    bool operator==(const StoredChoice&) const = default;
};

class ProvincialTaxPageTest : public SettingsProgram {
protected:
    void SetUp() override {
        SettingsProgram::SetUp();
        // Makes 2026 the current year and matches the "0115C6" from which writeLog counts back.
        date_setNow(kToday);
    }
    void TearDown() override {
        SettingsProgram::TearDown();
        date_setNow(0);
    }
    CProvincialTaxPage& page() { return *dialog->provincialTaxPage(); }
    // Province 0 stands for no selection, made by clearing the list's index; other numbers are
    // picked by value and not by row. The window must already be open.
    void choose(int province, const char* year) {
        if (province == 0)
            page().provinceList()->setCurrentIndex(-1);
        else
            page().provinceList()->SetValueInt(province);
        page().yearList()->SetValue(year);
    }
    void install() { page().installButton()->click(); }
    // Reads through the open window's own store, so it can't be called before start() or after the
    // close. A missing key reads as an empty string.
    StoredChoice stored() {
        CSettingsStore& s = dialog->files().store();
        auto get = [&s](const char* key) {
            return std::string(s.GetValue(5, "TAXTABLES", "CURRENT", key, ""));
        };
        return {get("ProvID"), get("ProvNum"), get("Code"), get("Year"), get("YearFull"), get("Month")};
    }
    // A close-out log in the ledger's folder under the ledger's client, one payroll year end
    // per entry: its run date so many days before today and its client.
    void writeLog(const std::vector<std::pair<int, std::string>>& yearEnds) {
        // The log is written and the file layer closed again before the window opens, so call this
        // ahead of start().
        INTISAM(20, 20, 4);
        ASSERT_EQ(glcloselog_openOrCreate(gl.c_str(), "01"), 1);
        int n = 0;
        for (const auto& [daysBack, client] : yearEnds) {
            // Set anew for each entry, since date_subtractDays changes it in place. The form is
            // month, day, then year, with C6 for 2026: 31 days back gives "1215C5", 15 December
            // 2025.
            char date[8] = "0115C6";
            date_subtractDays(date, daysBack);
            GlCloseLogEntry e;
            char close[16];
            // Close days run from 1 to 28, so the first entry is "1201C5" and the second "1202C5".
            // Past 28 entries the dates would repeat and no longer give an order.
            std::snprintf(close, sizeof close, "12%02dC5", 1 + n++ % 28); // the entries' order is the log's
            e.closeDate = close;
            // Moves the year to the front: "1215C5" is stored as "C51215".
            e.systemDate = std::string(date + 4, 2) + std::string(date, 4);
            e.systemTime = "09:00";
            e.userName = "clerk";
            e.client = client;
            ASSERT_TRUE(glcloselog_append(e));
        }
        glcloselog_close();
        CLISAM();
    }
};

TEST_F(ProvincialTaxPageTest, InstallingOntarioForTheCurrentYear) {
    // Removed so that the page starts with no table, hence the empty label below, and the file
    // compared with the golden copy can only come from this install.
    std::remove(payFile("payprov.01").c_str());
    start(Road::Suite);
    select("Set Provincial Tax Table");
    EXPECT_EQ(page().provinceList()->count(), 13);
    page().provinceList()->SetValueInt(9);
    EXPECT_STREQ(page().provinceList()->GetSelectedText(), "Newfoundland and Labrador");
    EXPECT_EQ(page().yearList()->count(), 2);
    EXPECT_EQ(page().provinceLabel()->text(), "");
    choose(5, "2026");
    // Queued before the click, because the question is asked while install() runs.
    messages.answer(AnswerYes);
    install();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Install Ontario Provincial Tax Tables ?");
    EXPECT_EQ(messages.shown()[0].caption, "Tax Table");
    EXPECT_EQ(messages.shown()[0].buttons, MsgYesNo);
    EXPECT_EQ(messages.shown()[0].defaultButton, AnswerNo);
    EXPECT_EQ(payText("payprov.01"), golden("payprov.01"));
    // The code is the month followed by the two-digit year: 1 and 26 give "126".
    EXPECT_EQ(stored(), (StoredChoice{"ONT", "5", "126", "26", "2026", "1"}));
    EXPECT_EQ(page().provinceLabel()->text(), "Ontario");
    EXPECT_EQ(page().editionLabel()->text(), "January 2026");
    EXPECT_EQ(page().provinceList()->GetValueInt(), 5);
    EXPECT_STREQ(page().yearList()->GetValue(), "2026");
}

TEST_F(ProvincialTaxPageTest, TheEditionsOf2025AndTheRefusals) {
    struct Case {
        const char* name;
        int province;
        const char* year;
        std::vector<int> answers;
        std::vector<std::string> asked;
        const char* code; // nullptr: nothing written
        const char* edition;
    };
    const std::string yearChange = "Payroll year is changing, please ensure Year End was performed";
    const std::string multiple =
        "CRA released multiple tax tables in 2025\n\nPlease choose which month to install\n\n";
    // For the question with three buttons the answer is the button's position: 0 is July, 1 is
    // January and 2 is Cancel. A change to 2025 asks about the year first, so its cases queue
    // AnswerOk ahead of that position. A null code marks the cases that must leave everything as
    // it was.
    const Case cases[] = {
        {"July 2025", 2, "2025", {AnswerOk, 0}, {yearChange, multiple}, "725", "July 2025"},
        {"January 2025", 2, "2025", {AnswerOk, 1}, {yearChange, multiple}, "125", "January 2025"},
        {"Cancel", 2, "2025", {AnswerOk, 2}, {yearChange, multiple}, nullptr, nullptr},
        {"no province", 0, "2026", {}, {"Please select Province"}, nullptr, nullptr},
        {"answered No", 2, "2026", {AnswerNo}, {"Install Alberta Provincial Tax Tables ?"}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = payText("payprov.01");
        start(Road::PayAlone);
        select("Set Provincial Tax Table");
        const StoredChoice was = stored();
        choose(c.province, c.year);
        // Drops anything shown while the window opened, so that the texts compared below come from
        // this install alone.
        messages.clear();
        for (int a : c.answers)
            messages.answer(a);
        install();
        EXPECT_EQ(messages.texts(), c.asked);
        if (c.asked.size() == 2) {
            EXPECT_EQ(messages.shown()[0].caption, "Year");
            EXPECT_EQ(messages.shown()[1].caption, "Multiple Tables");
            EXPECT_EQ(messages.shown()[1].labels,
                      (std::vector<std::string>{"July 2025", "January 2025", "Cancel"}));
            EXPECT_EQ(messages.shown()[1].defaultButton, 2);
        }
        if (c.code) {
            // Compares just the head of the file: three characters for "AB" and its line end, then
            // the code and its line end, as in "AB\n725\n".
            EXPECT_EQ(payText("payprov.01").substr(0, 3 + std::strlen(c.code) + 1),
                      std::string("AB\n") + c.code + "\n");
            EXPECT_EQ(stored().code, c.code);
            EXPECT_EQ(stored().yearFull, "2025");
            EXPECT_EQ(page().provinceLabel()->text(), "Alberta");
            EXPECT_EQ(page().editionLabel()->text(), c.edition);
        } else {
            EXPECT_EQ(payText("payprov.01"), before);
            EXPECT_EQ(stored(), was);
            // Ontario is the province the sample client already has, so the label must not have
            // moved to Alberta.
            EXPECT_EQ(page().provinceLabel()->text(), "Ontario");
        }
        closeDialog();
        TearDown();
        SetUp();
    }
}

TEST_F(ProvincialTaxPageTest, TheYearEndGuardReadsTheLedgersLog) {
    const std::string asked31 =
        "Last Payroll Year End was 15-Dec-25\n\nNormally a tax table year is changed after a "
        "Year End is completed\n\nIgnore and Continue ?";
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> log; // none: no log at all
        const char* year;
        std::vector<int> answers;
        std::vector<std::string> asked;
        bool installed;
    };
    std::vector<std::pair<int, std::string>> others;
    // The client's own entry goes in first and so has the earliest close date, with 14 entries of
    // another client after it. The guard must give up before it gets back to this one.
    others.push_back({31, "01"});
    for (int n = 0; n < 14; ++n)
        others.push_back({5, "02"});
    // The warning starts at 31 days; 30 is still quiet. In the empty client case the later entry
    // decides, although the earlier one was run more recently, so the log's order counts and not
    // the run date. A 1 among the answers picks January 2025 in the question about multiple
    // tables, and the last case's Yes answers the Install Ontario question.
    const Case cases[] = {
        {"no log, nothing asked", {}, "2025", {1}, {}, true},
        {"31 days back asks; No stops", {{31, "01"}}, "2025", {AnswerNo}, {asked31}, false},
        {"31 days back asks; Yes goes on", {{31, "01"}}, "2025", {AnswerYes, 1}, {asked31}, true},
        {"30 days back asks nothing", {{30, "01"}}, "2025", {1}, {}, true},
        {"another client's entry is skipped", {{31, "01"}, {5, "02"}}, "2025", {AnswerNo}, {asked31}, false},
        {"an empty client counts", {{5, "01"}, {31, ""}}, "2025", {AnswerNo}, {asked31}, false},
        {"after 14 entries of other clients nothing is found", others, "2025", {1}, {}, true},
        {"the same year asks nothing", {{31, "01"}}, "2026", {AnswerYes}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.log.empty())
            writeLog(c.log);
        const std::string before = payText("payprov.01");
        // Taken before the window opens; a changed inode afterwards is the sign of an install,
        // since the text could come out the same.
        const ino_t beforeInode = fileInode(payFile("payprov.01"));
        start(Road::Suite);
        select("Set Provincial Tax Table");
        choose(5, c.year);
        messages.clear();
        for (int a : c.answers)
            messages.answer(a);
        install();
        std::vector<std::string> texts = messages.texts();
        // Removes the questions that belong to any install, matched by how they begin, so that
        // what is left is the guard's own.
        std::erase_if(texts, [](const std::string& t) {
            return t.rfind("CRA released", 0) == 0 || t.rfind("Install Ontario", 0) == 0;
        });
        EXPECT_EQ(texts, c.asked);
        if (!c.asked.empty()) {
            // The guard asks before the other questions, so its message is the first one shown.
            EXPECT_EQ(messages.shown()[0].caption, "Last Year End");
        }
        // Installed means written anew, even with the same lines.
        EXPECT_EQ(fileInode(payFile("payprov.01")) != beforeInode, c.installed);
        if (!c.installed) {
            EXPECT_EQ(payText("payprov.01"), before);
        }
        closeDialog();
        TearDown();
        SetUp();
    }
}

TEST_F(ProvincialTaxPageTest, AWrongSizedLogCancelsThisInstallOnly) {
    INTISAM(4, 4, 4);
    // Builds the log with records of 66 where the program wants 67, the two numbers in the message
    // below. Both files are closed before the window starts, so the program opens them itself.
    ASSERT_EQ(CREDAT(12, (gl / "glcloselog.01").c_str(), 66, 0, 3), 0);
    CLSFIL(12, 3);
    ASSERT_EQ(CREIDX(13, (gl / "glcloselog_modDate.01").c_str(), 12, 0, 1, 0, 0, 3), 0);
    CLSFIL(13, 3);
    CLISAM();
    const std::string before = payText("payprov.01");
    start(Road::Suite);
    select("Set Provincial Tax Table");
    choose(5, "2025");
    // No answers are queued: the size message must be the only one, with neither the table choice
    // nor the install question reached.
    install();
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"GL CloseOut Log Size is Incorrect (66)(67)\n\nCall Tessaly Data"});
    EXPECT_EQ(payText("payprov.01"), before);
    // The window goes on: another page, then the close with its saves.
    select("T4 E-File");
    EXPECT_TRUE(dialog->isVisible());
    closeDialog();
    EXPECT_TRUE(payHas("pyt619.01"));
}

TEST_F(ProvincialTaxPageTest, AnUnwritableFolderNamesTheFileAndKeepsTheStore) {
    start(Road::PayAlone);
    select("Set Provincial Tax Table");
    const StoredChoice was = stored();
    const std::string before = payText("payprov.01");
    choose(2, "2026");
    messages.answer(AnswerYes);
    {
        // The folder is blocked just for the install; leaving the braces ends the guard before the
        // file is read again and the fixture cleans up.
        Unwritable guard(pay);
        install();
    }
    // The first message is the install question answered Yes above, the second the failure.
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[1].text.rfind("Could not write " + payFile("payprov.01") + "\n\n", 0), 0u)
        << messages.shown()[1].text;
    // The text must go on after the file's name, but the reason itself isn't fixed here because it
    // may differ between systems.
    EXPECT_GT(messages.shown()[1].text.size(), ("Could not write " + payFile("payprov.01") + "\n\n").size());
    // The store must not run ahead of the file: when payprov.01 can't be written, the entries for
    // Alberta must not be stored either.
    EXPECT_EQ(stored(), was);
    EXPECT_EQ(payText("payprov.01"), before);
    EXPECT_EQ(page().provinceLabel()->text(), "Ontario");
}

} // namespace
