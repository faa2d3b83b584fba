/*
 * Checks the index search at three levels: CIndexSearch run directly on local files or against a
 * scripted server, the exported qorsearch_ calls with their return values and messages, and the
 * dialog that qorsearch_Showsearch opens. The qorsearch_ calls fill one shared state, which
 * indexsearch_state hands to CIndexSearch, so a test sets type and options first and builds the
 * search afterwards. A search collects at most 600 record addresses here, turns them into rows by
 * the rules of its type, and resultFor gives the value that belongs to one address.
 */
#include "ctreedb.h"
#include "glfixture.h"
#include "hostconnection.h"
#include "indexsearch.h"
#include "indexsearchdlg.h"
#include "input.h"
#include "isam.h"
#include "otherlayouts.h"
#include "payrollfixture.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "scriptedmessages.h"
#include "scriptedserver.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using S = ScriptedServer;

// The session the dialog's set-up reads.
class SearchSession {
public:
    // The control file is written before the environment names it, and both lie in the temporary
    // folder that becomes the working directory. The destructor undoes this before the folder
    // itself goes, because members are destroyed after the destructor's body.
    SearchSession() {
        previous_ = fs::current_path();
        fs::current_path(work_.path());
        std::ofstream(work_.file("qor.ctl")) << "winbasepath=" << work_.path().string() << "\n";
        setenv("QORCTLFILE", work_.file("qor.ctl").c_str(), 1);
        setenv("QORUNIXPATH", "/usr/qor", 1);
        setenv("QORUSER", "clerk", 1);
    }
    ~SearchSession() {
        for (const char* name : {"QORCTLFILE", "QORUNIXPATH", "QORUSER"})
            unsetenv(name);
        fs::current_path(previous_);
    }

private:
    TempFolder work_;
    fs::path previous_;
};

// The product stays "gl" even for the types of other modules, because the local searches in these
// tests are told apart by type and folder.
void initialise(int type, const std::string& folder, int options) {
    qorsearch_Initialize(type, "gl", "01", folder.c_str());
    qorsearch_SetOptions(options);
}

std::vector<std::string> column(const std::vector<SearchRow>& rows, size_t c) {
    std::vector<std::string> out;
    for (const SearchRow& r : rows)
        out.push_back(r.cells[c]);
    return out;
}

// A chart of 1,000 accounts: 1000000 upwards, type 9, with the rows the rules look at early on
// and CASH ON HAND as the 800th.
std::vector<GlFixtureAccount> thousandAccounts() {
    std::vector<GlFixtureAccount> a;
    for (int i = 0; i < 1000; ++i) {
        // Accounts are ten apart, so entry i has the number 1000000 + i * 10: entry 1 is 1000010
        // and entry 800 is 1008000, the values the tests expect.
        GlFixtureAccount account{std::to_string(1000000 + i * 10), "9", "Account " + std::to_string(i)};
        a.push_back(account);
    }
    a[1].title = "ACCOUNT FOR FUTURE USE";
    a[2] = {a[2].account, "13", "ASSETS HEADING"};
    a[3] = {a[3].account, "13", "CURRENT ASSETS"};
    a[4] = {a[4].account, "13", "FIXED ASSETS"};
    a[5].typeCode = "5";
    a[6].title = "FUTURE EXPANSION";
    // Entry 800 lies beyond the 600 records of one collection, so an empty search does not reach
    // it and a search by text must.
    a[800].title = "CASH ON HAND";
    return a;
}

class IndexSearchTest : public ::testing::Test {
protected:
    void SetUp() override { INTISAM(12, 12, 4); }
    TempFolder folder_;
    // Record address of the invoice that the server test writes; the scripted reply is made of it.
    long address_ = 0;
    ScriptedMessages messages_;
};

TEST_F(IndexSearchTest, GlAccountsByTheRowRules) {
    glFixture_createChart(folder_.path(), "01", thousandAccounts());
    // 769 is 0x301 and thus contains 0x100, the option that lets the empty text below run instead
    // of ending in NothingFilled.
    initialise(10, folder_.dir(), 769);
    CIndexSearch search(indexsearch_state());
    std::vector<SearchRow> rows;
    ASSERT_EQ(search.search({""}, rows), CIndexSearch::Listed);
    EXPECT_EQ(search.collected().size(), 600u) << "the first 600 keys";
    ASSERT_GE(rows.size(), 4u);
    // 1000000 listed; FUTURE USE hidden; of three 13s only the first, marked, no Account; type 5 out.
    EXPECT_EQ(rows[0].cells, (std::vector<std::string>{"1000000", "Account 0"}));
    EXPECT_EQ(rows[1].cells, (std::vector<std::string>{"", "ASSETS HEADING"}));
    EXPECT_TRUE(rows[1].marked);
    EXPECT_EQ(rows[2].cells[1], "FUTURE EXPANSION");
    EXPECT_FALSE(rows[2].marked);
    // The four rows left out are entries 1, 3, 4 and 5 of the chart, which is why entry 6, FUTURE
    // EXPANSION, directly follows the heading as rows[2].
    EXPECT_EQ(rows.size(), 600u - 4u);

    // A type-ahead text reaches the whole chart: the 800th account.
    ASSERT_EQ(search.search({"CASH"}, rows), CIndexSearch::Listed);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cells, (std::vector<std::string>{"1008000", "CASH ON HAND"}));
    // FUTURE finds the type-9 FUTURE USE account but never a 13.
    ASSERT_EQ(search.search({"future"}, rows), CIndexSearch::Listed);
    EXPECT_EQ(column(rows, 1), (std::vector<std::string>{"ACCOUNT FOR FUTURE USE", "FUTURE EXPANSION"}));
    // A longer text is refined among the collected records.
    ASSERT_EQ(search.search({"FUTURE U"}, rows), CIndexSearch::Listed);
    EXPECT_EQ(column(rows, 1), (std::vector<std::string>{"ACCOUNT FOR FUTURE USE"}));
    // collected() holds record addresses rather than accounts; resultFor leads from the address of
    // entry 1 to its number, 1000000 + 10.
    EXPECT_EQ(search.resultFor(static_cast<long>(search.collected()[0])), "1000010");
}

TEST_F(IndexSearchTest, LocalTypesOverTheOtherModulesFiles) {
    otherFixture_createClient(folder_.path(), "01");
    struct Case {
        int type;
        std::string text;
        std::vector<std::string> firstRow;
        std::string result; // of the first row; "address" for the record's address
    };
    // Each text picks out exactly one record of the client created above. "EYE" for Eye exam and
    // "myo" for Myopia show again that case is ignored.
    const Case cases[] = {
        {4, "00001", {"Northwind Warehouse", "", "", "Ottawa", ""}, "address"},
        {5, "", {"0000001", "Sales", "4000000"}, "0000001"},
        {6, "PURCH", {"0000001", "Purchases", "5000000"}, "0000001"},
        {11, "EYE", {"000000001", "Eye exam"}, "000000001"},
        {12, "myo", {"D0001", "Myopia"}, "D0001"},
        {13, "SMI", {"00001", "Jane", "Smith"}, "00001"},
    };
    for (const Case& c : cases) {
        // Names the type in a failure message, since the cases share the same checks.
        SCOPED_TRACE(c.type);
        // 768 is 0x300 and contains 0x100 as well, which the empty text of type 5 depends on.
        initialise(c.type, folder_.dir(), 768);
        CIndexSearch search(indexsearch_state());
        std::vector<SearchRow> rows;
        ASSERT_EQ(search.search({c.text}, rows), CIndexSearch::Listed);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].cells, c.firstRow);
        EXPECT_EQ(search.resultFor(rows[0].address),
                  c.result == "address" ? std::to_string(rows[0].address) : c.result);
    }
    // Nothing filled: the message, unless option 0x100 runs the first field empty.
    initialise(11, folder_.dir(), 0);
    CIndexSearch search(indexsearch_state());
    std::vector<SearchRow> rows;
    EXPECT_EQ(search.search({""}, rows), CIndexSearch::NothingFilled);
}

TEST_F(IndexSearchTest, ServerTypesSendTheirFourValuesAndReadTheRecordsHere) {
    // AR invoices of customer 00001: one of 12550 and 700 addresses from the server.
    {
        CQOR_CtreeDB arov;
        arov.SetFile(450, "arov");
        arov.SetFieldTable(&kArOvRecord);
        arov.AddKey(451, &kArOvRecord.keys[1], "ariv");
        arov.AddKey(452, &kArOvRecord.keys[2], "arcv");
        // Has to be set before OpenFiles, as the folder holds no arov files yet.
        arov.SetCreateWhenMissing(true);
        ASSERT_TRUE(arov.OpenFiles(folder_.dir().c_str(), "01"));
        arov.ClearFields();
        arov.SetField(1, "I000777");
        arov.SetField(2, "0301C6");
        // Amounts are stored in hundredths: 12550 appears in the row as 125.5, without the
        // trailing zero.
        arov.SetField(4, "12550");
        arov.SetField(14, "00001");
        ASSERT_TRUE(arov.WriteRecord(true));
        // Taken after the write, which gives the record its place, and before the files are
        // closed.
        address_ = arov.GetRecordAddress();
        arov.CloseFiles();
    }
    // The same address goes out 700 times. Repeats are not merged, so the collection fills up to
    // its limit of 600 and each of the 600 rows shows the same invoice.
    std::string reply;
    for (int i = 0; i < 700; ++i)
        reply += std::to_string(address_) + "\r\n";
    reply += "END[QOR]\r\n";
    S::Script script = S::login("Welcome\r\n");
    // The four hear steps take the four values the search sends after the login: ar, arcv.01,
    // 00001 and 18.
    for (S::Step s : {S::say("Search:\r\n"), S::hear(), S::hear(), S::hear(), S::hear(), S::say(reply), S::stall()})
        script.push_back(s);
    ScriptedServer server({script});
    HostSettings host;
    host.reportsPassword = "reports-pass";
    host_setSettings(host);
    const SessionEnvironment saved = g_session;
    g_session.server = "127.0.0.1";
    // The port is known only once the scripted server exists, so the session is pointed at it here
    // and not earlier.
    g_session.serverPort = server.port();
    qorsearch_Initialize(8, "ar", "01", folder_.dir().c_str());
    qorsearch_SetOptions(257);
    CIndexSearch search(indexsearch_state());
    std::vector<SearchRow> rows;
    ASSERT_EQ(search.search({"00001"}, rows), CIndexSearch::Listed);
    EXPECT_EQ(search.collected().size(), 600u);
    ASSERT_EQ(rows.size(), 600u);
    // The server sent nothing but addresses; these cells come from the record read in the local
    // folder.
    EXPECT_EQ(rows[0].cells, (std::vector<std::string>{"I000777", "125.5", "0301C6"}));
    EXPECT_EQ(search.resultFor(rows[0].address), "I000777");
    std::vector<std::string> heard;
    // The closing "bye" may arrive after the search has returned. The loop therefore polls up to
    // 500 times with 10 ms between, about five seconds, and stops early once seven lines are
    // there.
    for (int i = 0; i < 500 && heard.size() < 7; ++i) {
        heard = server.lines();
        QTest::qWait(10);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"reports", "reports-pass", "ar", "arcv.01", "00001", "18", "bye"}));
    g_session = saved;
    host_setSettings(HostSettings{});
}

TEST(IndexSearchExports, MessagesOfTheFamily) {
    ScriptedMessages messages;
    // Type 14 is above the maximum of 13 and gives the first message. The next call sets a valid
    // type, whose one search field has the number 0.
    qorsearch_Initialize(14, "gl", "01", "/nowhere/");
    qorsearch_Initialize(10, "gl", "01", "/nowhere/");
    EXPECT_EQ(qorsearch_SetDefaultSearchString(3, "x"), 0);
    EXPECT_EQ(qorsearch_SetDefaultSearchString(0, std::string(81, 'x').c_str()), 0);
    // An accepted text returns one more than its length, 5 + 1 = 6, while the two refused calls
    // above return 0.
    EXPECT_EQ(qorsearch_SetDefaultSearchString(0, "1000?"), 6);
    EXPECT_EQ(qorsearch_FindSearchFieldByName("Search"), 0);
    // Field names are compared with case. A miss has to be -1, because 0 is a valid field number.
    EXPECT_EQ(qorsearch_FindSearchFieldByName("search"), -1);
    // The result holds more bits than were passed in: 2 comes back as 0x02 | 0x38 | 0xC0, which is
    // 0xFA.
    EXPECT_EQ(qorsearch_SetOptions(2), 0x2 | 0x38 | 0xC0);
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Search type not set correctly (T:14 M:13)",
                                                          "Error: Invalid Search Field Number\nAttempted:3, Max:0",
                                                          "Default search string too long"}));
    EXPECT_EQ(indexsearch_shownPreset("1000?"), "1000");
    // Just one trailing question mark is taken off, so the first of two stays visible.
    EXPECT_EQ(indexsearch_shownPreset("10??"), "10?");
}

// Runs the step on the Search dialog once it is up.
void onDialog(std::function<void(CIndexSearchDlg*)> step) {
    // Must be called before qorsearch_Showsearch, which blocks; the timer then fires inside the
    // dialog's own event loop.
    QTimer::singleShot(0, [step] {
        auto* dialog = qobject_cast<CIndexSearchDlg*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no Search dialog";
            return;
        }
        step(dialog);
    });
}

TEST(IndexSearchDialog, PresetShownEnterInAnInputStaysAndADoubleClickChooses) {
    SearchSession session;
    TempFolder folder;
    INTISAM(12, 12, 4);
    glFixture_createChart(folder.path(), "01",
                          {{"1000000", "9", "CASH"}, {"1000100", "9", "BANK"}, {"2000000", "13", "LIABILITIES"}});
    ScriptedMessages messages;
    qorsearch_Initialize(10, "gl", "01", folder.dir().c_str());
    qorsearch_SetOptions(769);
    qorsearch_SetDefaultSearchString(0, "1000?");
    onDialog([](CIndexSearchDlg* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Search GL Accounts");
        ASSERT_EQ(dialog->inputs().size(), 1u);
        EXPECT_EQ(dialog->inputs()[0]->GetValueStr(), "1000");
        EXPECT_FALSE(dialog->searchButton()->isVisible()) << "a type-ahead field needs no button";
        QTest::keyClick(dialog->inputs()[0], Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        // The first search starts with a delay after the dialog opens, so the rows are counted
        // only after this wait.
        QTest::qWait(400); // the opening search
        CReportCtrl* list = dialog->list();
        // The preset 1000 fits 1000000 and 1000100 but not 2000000, hence two rows.
        ASSERT_EQ(list->GetRowCount(), 2);
        // The list's column 2 carries what a search row holds as cells[1], so the columns are
        // shifted by one.
        EXPECT_EQ(list->GetItemText(0, 2), "CASH");
        EXPECT_EQ(list->GetItemText(1, 2), "BANK");
        list->SetRowState(0, RPT_SELECT | RPT_FOCUS);
        dialog->takeSelection();
    });
    EXPECT_STREQ(qorsearch_Showsearch(), "1000000");
    // Type and options are still in force from the first run, so the dialog opens again without a
    // new qorsearch_Initialize.
    onDialog([](CIndexSearchDlg* dialog) { dialog->reject(); });
    EXPECT_STREQ(qorsearch_Showsearch(), "");
    EXPECT_TRUE(messages.texts().empty());

    // The refused type also replaces the valid 10 set earlier. The dialog still comes up and has
    // to be closed by the step, and "Search type not set" joins the messages.
    qorsearch_Initialize(14, "gl", "01", folder.dir().c_str());
    onDialog([](CIndexSearchDlg* dialog) { dialog->reject(); });
    EXPECT_STREQ(qorsearch_Showsearch(), "");
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Search type not set correctly (T:14 M:13)",
                                                          "Search type not set"}));
}

} // namespace
