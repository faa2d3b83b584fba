// The customer, vendor and item searches through qor-appserver on a free loopback port, over
// fixture files of receivables, payables and inventory that the server and the dialog share.
#include "checklistcombo.h"
#include "ctreedb.h"
#include "datapath.h"
#include "exportframe.h"
#include "fixturetable.h"
#include "genericsearch.h"
#include "genericsearchdlg.h"
#include "hostconnection.h"
#include "input.h"
#include "isam.h"
#include "numtext.h"
#include "otherfiles.h"
#include "otherlayouts.h"
#include "prefs.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "screenshot.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "standinserver.h"
#include "tempfolder.h"
#include "text.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

namespace fs = std::filesystem;

// Pads to 15 digits, the form in which the fixture stores part numbers: 1234 becomes
// 000000000001234.
std::string part(int n) {
    return num_printf("%015d", n);
}

class GenericSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = folder.path().string();
        for (const char* sub : {"ar", "ap", "inv", "tmpData", "empty"})
            fs::create_directories(folder.path() / sub);
        previous = fs::current_path();
        fs::current_path(folder.path());
        // The session is global, so it is replaced as a whole; values left by another test could
        // otherwise send the search elsewhere.
        g_session = SessionEnvironment{};
        g_session.winBasePath = g_session.unixBasePath = root;
        g_session.sharedTempFolder = root + "/tmpData";
        g_session.user = "clerk";
        g_session.invClient = g_session.apClient = g_session.arClient = "01";
        // These are the plain passwords the dialog sends. startServer() gives the server the
        // hashes of the same three, so the two places must change together.
        HostSettings host = host_settings();
        host.timeoutSeconds = 10;
        host.searchPasswordAR = "ar-search";
        host.searchPasswordAP = "ap-search";
        host.searchPasswordINV = "inv-search";
        host_setSettings(host);
        setenv("QORUSER", "clerk", 1);
        setenv("QORUNIXPATH", root.c_str(), 1);
        for (const char* c : {"QORARCL", "QORAPCL", "QORINVCL"})
            setenv(c, "01", 1);
        // Has to come before writeFixture(), whose tables are opened through it; TearDown() closes
        // it again with CLISAM().
        INTISAM(12, 60, 4);
        writeFixture();
    }
    void TearDown() override {
        CLISAM();
        for (const char* name : {"QORUSER", "QORUNIXPATH", "QORARCL", "QORAPCL", "QORINVCL", "QORCTLFILE"})
            unsetenv(name);
        appserver.stop();
        g_session = SessionEnvironment{};
        host_setSettings(HostSettings{});
        fs::current_path(previous);
    }

    // Each pair in add() is a field number and its text. A customer and its extra record belong
    // together through the account number, field 22 in one and field 1 in the other, and items do
    // the same with fields 33 and 1. The tables are closed after writing so that the server and
    // the dialog can open them.
    void writeFixture() {
        const std::string ar = root + "/ar", ap = root + "/ap", inv = root + "/inv";
        {
            FixtureTable customers(400, "armast", kArMastRecord), extras(410, "arextra", kArExtraRecord);
            customers.OpenFiles(ar.c_str(), "01");
            extras.OpenFiles(ar.c_str(), "01");
            customers.add({{1, "Northwind Traders"}, {3, "1 Bank St"}, {5, "Ottawa, ON"}, {7, "613-555-0101"}, {22, "00001"}});
            // Field 5 is the cell number, given digits that differ from the phone in field 42, so
            // that a test can tell which of the two was matched.
            extras.add({{1, "00001"}, {5, "(613) 555-7777"}, {41, "NORTHWIND TRADERS"}, {42, "6135550101"}, {53, "A"}});
            customers.add({{1, "Maple Leaf Supply"}, {5, "Toronto, ON"}, {7, "416-555-0102"}, {22, "00002"}});
            extras.add({{1, "00002"}, {41, "MAPLE LEAF SUPPLY"}, {42, "4165550102"}, {53, "A"}});
            customers.CloseFiles();
            extras.CloseFiles();
        }
        {
            FixtureTable vendors(420, "apvendor", kApVendorRecord);
            vendors.OpenFiles(ap.c_str(), "01");
            // Field 49 differs in the three vendors: A is found by a plain search, N only when
            // inactive vendors are asked for, and D not even then.
            vendors.add({{1, "Prairie Paper"}, {7, "204-555-0110"}, {49, "A"}, {53, "00010"}});
            vendors.add({{1, "Gone Paper"}, {49, "D"}, {53, "00011"}});
            vendors.add({{1, "Sleepy Paper"}, {49, "N"}, {53, "00012"}});
            vendors.CloseFiles();
        }
        {
            FixtureTable items(430, "invmast", kInvMastRecord), extras(440, "invextra", kInvExtraRecord);
            items.OpenFiles(inv.c_str(), "01");
            extras.OpenFiles(inv.c_str(), "01");
            items.add({{2, "Copy paper"}, {6, "EA"}, {8, "40"}, {10, "4"}, {33, part(1234)}});
            extras.add({{1, part(1234)}, {29, "Y"}});
            // The quantity shown is field 8 less field 10. This item comes to 2 - 3 = -1, the one
            // that hiding zero quantities leaves out, while the others come to 36 and 75.
            items.add({{2, "Stapler"}, {6, "EA"}, {8, "2"}, {10, "3"}, {33, part(5678)}});
            extras.add({{1, part(5678)}, {29, "Y"}});
            // 75 square yards on a roll 12 feet wide.
            items.add({{2, "Acme Berber"}, {6, "SQYD"}, {8, "80"}, {10, "5"}, {15, "12"}, {20, "ROYAL BLUE"},
                       {33, part(9001)}});
            extras.add({{1, part(9001)}, {29, "Y"}});
            items.CloseFiles();
            extras.CloseFiles();
        }
        // After the opening lines a field takes three: its number, heading and width. A number
        // marked ! becomes an input and a column, an unmarked one just a column, and one marked #
        // in the next file just an input. This file therefore gives three inputs and four columns,
        // which follow the account in column 0.
        folder.write("ar/custfinder.01", "customers\n41E!\nName\n30\n22!\nAcct\n5\n7!\nPhone\n14\n1\nCustomer Name\n20\n");
        folder.write("inv/stockfinder.01",
                     "items\n0\nSQ\n33!\nPart No\n15\n2\nDescription\n40\n20#\nStyle\n20\n99\nQty\n6\n199\nFeet\n8\n");
        // One house brand: Acme's goods sold as Homestead, its style ROYAL as CLASSIC.
        std::string brands = "1\nAcme\nHomestead\nROYAL\nCLASSIC\n";
        // Fills the file up with 23 empty pairs of lines after the pair ROYAL and CLASSIC, 24
        // pairs in all.
        for (int i = 1; i < 24; ++i)
            brands += "\n\n";
        folder.write("inv/invhouse.01", brands);
    }

    // The argument moves only the server's receivables folder; the control file goes on naming the
    // fixture's own, so the two sides can be made to disagree.
    bool startServer(const std::string& arFolder = "") {
        if (!appserver.start("folder.ar=" + (arFolder.empty() ? root + "/ar" : arFolder) + "\nfolder.ap=" + root +
                             "/ap\nfolder.inv=" + root + "/inv\nsearch.ar=" + StandInServer::hash("ar-search") +
                             "\nsearch.ap=" + StandInServer::hash("ap-search") + "\nsearch.inv=" +
                             StandInServer::hash("inv-search") + "\n"))
            return false;
        // Written after the start because it carries the port, which is asked of the running
        // server.
        folder.write("qor.ctl", "winbasepath=" + root + "\nar=" + root + "/ar\nap=" + root + "/ap\ninv=" + root +
                                    "/inv\nserver=127.0.0.1\nserverport=" + std::to_string(appserver.port()) + "\n");
        setenv("QORCTLFILE", folder.file("qor.ctl").c_str(), 1);
        return true;
    }

    // Runs the export while the script acts on its window once its first search is over.
    std::string run(std::function<const char*()> search, std::function<void(CGenericSearchDlg&)> script,
                    bool waitForSearch = true) {
        // The search blocks in its own modal window, so a timer looks for that window every 20 ms
        // from within its event loop. This flag lets the script run once only, although the timer
        // goes on firing.
        bool acted = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            CGenericSearchDlg* d = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* s = qobject_cast<CGenericSearchDlg*>(w); s && s->isVisible())
                    d = s;
            // A window opened without a start text has not searched by itself, so waiting for a
            // first search would never end; such callers pass false.
            if (!d || acted || (waitForSearch && d->searches() == 0))
                return;
            acted = true;
            // The script runs from its own timer, not inside the poll. Both timers are tied to the
            // dialog, so neither fires once it is gone, and the 10 second one closes a window the
            // script left open.
            QTimer::singleShot(20, d, [d, &script] { script(*d); });
            QTimer::singleShot(10000, d, [d] {
                ADD_FAILURE() << "the window stayed open";
                d->reject();
            });
        });
        timer.start();
        std::string answer = search();
        timer.stop();
        return answer;
    }

    // The dialog over the kind's open files, as the export has them.
    void openFiles(int kind) {
        // Kind 2 is customers and 3 vendors; the tests pass 4 for items. The session and the
        // folder with its client number are set up before the files are opened, as the open calls
        // name neither.
        common_sessionSetUp(SetUpControlFile);
        const std::string folderOf = root + (kind == 2 ? "/ar" : kind == 3 ? "/ap" : "/inv");
        MKN_SETUP(folderOf.c_str(), "01");
        if (kind == 2) {
            otherFile_open(OtherArMast);
            otherFile_open(OtherArExtra);
        } else if (kind == 3) {
            otherFile_open(OtherApVendor);
        } else {
            otherFile_open(OtherInvMast);
            otherFile_open(OtherInvExtra);
        }
    }

    static std::vector<std::string> column(CGenericSearchDlg& d, int c) {
        std::vector<std::string> out;
        for (int r = 0; r < d.list()->GetRowCount(); ++r)
            out.push_back(d.list()->GetItemText(r, c));
        return out;
    }

    TempFolder folder;
    // Takes the folder in its constructor, so it must stay declared after it.
    StandInServer appserver{folder};
    std::string root;
    fs::path previous;
    ScriptedMessages messages;
};

using Texts = std::vector<std::string>;

TEST_F(GenericSearchTest, ItemStartTextSearchesAtOnceAndTheChoiceLosesItsZeros) {
    ASSERT_TRUE(startServer()) << appserver.log();
    // Closes the file system the fixture opened, so that the exported searches start without one.
    // It is opened again at the end of the test for TearDown() to close.
    CLISAM();
    std::string partNo;
    int rows = -1;
    const std::string answer = run([] { return inv_itemSearch("001234"); }, [&](CGenericSearchDlg& d) {
        // Copied inside the script, because the dialog and its inputs belong to the search call
        // and are out of reach once run() returns.
        partNo = d.inputs()[1]->GetValueStr();
        rows = d.list()->GetRowCount();
        d.selectButton()->click();
    });
    // Compared without leading zeros, so the check holds however far the input pads the number.
    EXPECT_EQ(text_skipLeadingZeros(partNo.c_str()), std::string("1234")) << partNo;
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(answer, "1234");
    // Cancelled: empty.
    EXPECT_EQ(run([] { return ap_vendorSearch(""); }, [](CGenericSearchDlg& d) { d.reject(); }, false), "");
    EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
    INTISAM(12, 60, 4);
}

TEST_F(GenericSearchTest, ABracketedPhoneFindsTheCustomerByCellNumber) {
    ASSERT_TRUE(startServer()) << appserver.log();
    openFiles(2);
    CGenericSearchDlg d(2, "", nullptr);
    // Name (41E), Acct, Phone; columns Acct, Name, Phone, Customer Name.
    ASSERT_EQ(d.inputs().size(), 3u);
    d.inputs()[2]->SetValue("(613) 555-7777");
    d.OnSearch();
    // The phone is stripped to its digits before it is sent. They match the customer's cell number
    // and not the main phone, 6135550101, so the row proves that both are searched.
    EXPECT_EQ(const_cast<CGenericSearch&>(d.search()).textsToSend({"", "", "(613) 555-7777"}),
              (Texts{"", "", "6135557777"}));
    ASSERT_EQ(d.list()->GetRowCount(), 1);
    EXPECT_EQ(d.list()->GetItemText(0, 0), "1");
    EXPECT_EQ(column(d, 3), Texts{"(613) 555-7777"}) << "the cell number instead of the phone";
    EXPECT_EQ(column(d, 4), Texts{"Northwind Traders"});
    // A plain search shows the phone itself.
    d.inputs()[2]->SetValue("");
    // Lower case and only the beginning of the name: it is found through the upper case copy in
    // field 41.
    d.inputs()[0]->SetValue("north");
    d.OnSearch();
    EXPECT_EQ(column(d, 3), Texts{"613-555-0101"});
}

TEST_F(GenericSearchTest, ZeroQuantityAndTheStoredPreference) {
    ASSERT_TRUE(startServer()) << appserver.log();
    openFiles(4);
    {
        CGenericSearchDlg d(4, "", nullptr);
        CCheckListCombo* options = d.showOptions();
        ASSERT_EQ(options->count(), 2);
        EXPECT_EQ(options->itemText(0), "Zero Quantity");
        EXPECT_TRUE(options->IsChecked(0)) << "no preference yet: zero quantities shown";
        d.OnSearch();
        EXPECT_EQ(column(d, 0), (Texts{"1234", "5678", "9001"}));
        // The stored preference is the reverse of the box: clearing it stores "1", and with
        // nothing stored the box starts checked.
        options->SetCheck(0, 0);
        d.OnSearch();
        EXPECT_STREQ(prefs_getValue("ITEM_SEARCH_ZEROES"), "1");
        EXPECT_EQ(column(d, 0), (Texts{"1234", "9001"})) << "2 on hand less 3 committed is left out";
    }
    // A new dialog, made after the first has gone, can know the choice only from the stored
    // preference.
    CGenericSearchDlg again(4, "", nullptr);
    EXPECT_FALSE(again.showOptions()->IsChecked(0));
}

TEST_F(GenericSearchTest, RollGoodsAndHouseBrands) {
    ASSERT_TRUE(startServer()) << appserver.log();
    openFiles(4);
    CGenericSearchDlg d(4, "", nullptr);
    // Description (field 0), Part No, Style; columns Part No, Description, Qty, Feet.
    ASSERT_EQ(d.inputs().size(), 3u);
    // The beginnings of house names are turned into the vendor's before sending: "home" fits
    // Homestead and becomes ACME, "class" fits CLASSIC and becomes ROYAL. The item is stored as
    // Acme Berber in ROYAL BLUE, so the typed words themselves would not match it.
    d.inputs()[0]->SetValue("home");
    d.inputs()[2]->SetValue("class");
    d.OnSearch();
    EXPECT_EQ(const_cast<CGenericSearch&>(d.search()).textsToSend({"home", "", "class"}),
              (Texts{"ACME", "", "ROYAL"}));
    ASSERT_EQ(d.list()->GetRowCount(), 1);
    EXPECT_EQ(d.list()->GetItemText(0, 1), "9001");
    EXPECT_EQ(d.list()->GetItemText(0, 2), "Homestead") << "the house name for the vendor's";
    // 80 less 5, in square yards.
    EXPECT_EQ(d.list()->GetItemText(0, 3), "75");
    EXPECT_EQ(d.list()->GetItemText(0, 4), "56.03") << "56.25 feet: 56 feet 3 inches";

    struct Case {
        const char* value;
        const char* unit;
        double width;
        const char* shown;
    };
    // Square yards times 9 and divided by the width give feet, and the two digits after the point
    // are inches: 14 * 9 / 12 = 10.5 becomes 10.06. A width of 0 counts as 12, so 16 gives 12.00.
    // The unit need only contain SQ, in either case, as "sq" and ROLLSQ show; EA leaves the number
    // alone.
    const Case cases[] = {{"75", "SQYD", 12, "56.03"}, {"14", "sq", 12, "10.06"}, {"16", "SQ", 0, "12.00"},
                          {"75", "EA", 12, "75"},      {"4", "ROLLSQ", 9, "4.00"}};
    for (const Case& c : cases)
        EXPECT_EQ(genericsearch_rollLength(c.value, c.unit, "SQ", c.width), c.shown) << c.value << " " << c.unit;
}

TEST_F(GenericSearchTest, VendorsDeletedNeverInactiveOnAsk) {
    ASSERT_TRUE(startServer()) << appserver.log();
    openFiles(3);
    CGenericSearchDlg d(3, "", nullptr);
    // The fixture writes no finder file for payables, so these five inputs are there without one.
    ASSERT_EQ(d.inputs().size(), 5u);
    // All three vendors have Paper in their names, so only their status decides which are listed.
    d.inputs()[0]->SetValue("paper");
    d.OnSearch();
    EXPECT_EQ(column(d, 0), Texts{"10"});
    ASSERT_EQ(d.showOptions()->itemText(0), "Inactive");
    // Adds vendor 12, marked N; vendor 11, marked D, stays out even now.
    d.showOptions()->SetCheck(0, 1);
    d.OnSearch();
    EXPECT_EQ(column(d, 0), (Texts{"10", "12"}));
}

TEST_F(GenericSearchTest, NothingFoundErrorsAndSelection) {
    ASSERT_TRUE(startServer()) << appserver.log();
    openFiles(2);
    {
        CGenericSearchDlg d(2, "", nullptr);
        d.inputs()[0]->SetValue("nobody");
        d.OnSearch();
        EXPECT_EQ(d.list()->GetRowCount(), 0);
        EXPECT_FALSE(d.list()->isEnabled());
        // The progress text and the outcome are both kept, each on its own line.
        EXPECT_EQ(d.messageTexts(), (Texts{"Searching... Please Wait", "* No items to display *", ""}));
        // Two rows, none selected.
        d.inputs()[0]->SetValue("");
        d.OnSearch();
        ASSERT_EQ(d.list()->GetRowCount(), 2);
        // With two rows and none selected there is nothing to return: the click shows a message
        // and the result stays empty. Once the second row is selected, the same click returns its
        // account, without the zeros.
        d.selectButton()->click();
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, "Please select one");
        EXPECT_EQ(messages.shown()[0].caption, "");
        EXPECT_EQ(d.result(), "");
        d.list()->SetRowState(1, RPT_SELECT | RPT_FOCUS);
        d.selectButton()->click();
        EXPECT_EQ(d.result(), "2");
    }
    // The next check compares the whole list of messages, so the earlier one has to go.
    messages.clear();
    // A refused log-in shows the server's line.
    HostSettings host = host_settings();
    // Changes the dialog's side only. The server still holds the hash of the right password and
    // refuses the log-in.
    host.searchPasswordAR = "wrong";
    host_setSettings(host);
    {
        CGenericSearchDlg d(2, "", nullptr);
        d.OnSearch();
        EXPECT_EQ(messages.texts(), Texts{"Auth Failed"});
    }
    messages.clear();
    host.searchPasswordAR = "ar-search";
    host_setSettings(host);
    // The server's files of another folder: "ERROR".
    appserver.stop();
    // The log-in is right again and the dialog's own files are still in place, but the server's
    // receivables folder is empty, so the failure comes from its side.
    ASSERT_TRUE(startServer(root + "/empty")) << appserver.log();
    {
        CGenericSearchDlg d(2, "", nullptr);
        d.OnSearch();
        EXPECT_EQ(messages.texts(), Texts{"Searching Error - Contact System Administrator"});
    }
}

TEST_F(GenericSearchTest, AtMostFiveHundredOfSixHundred) {
    {
        FixtureTable customers(400, "armast", kArMastRecord), extras(410, "arextra", kArExtraRecord);
        customers.OpenFiles((root + "/ar").c_str(), "01");
        extras.OpenFiles((root + "/ar").c_str(), "01");
        // Commits the 1,196 records added below as one group.
        isam_beginGroup();
        // Runs from 100 to 697, which is 598 customers; with the fixture's two that makes 600.
        // Starting at 100 keeps clear of accounts 1 and 2.
        for (int n = 100; n < 698; ++n) {
            customers.add({{1, "Bulk " + std::to_string(n)}, {22, num_printf("%05d", n)}});
            extras.add({{1, num_printf("%05d", n)}, {41, "BULK " + std::to_string(n)}, {42, std::to_string(n)}, {53, "A"}});
        }
        isam_commitGroup();
        customers.CloseFiles();
        extras.CloseFiles();
    }
    ASSERT_TRUE(startServer()) << appserver.log();
    openFiles(2);
    CGenericSearchDlg d(2, "", nullptr);
    d.OnSearch();
    EXPECT_EQ(d.list()->GetRowCount(), 500) << "600 found, 500 kept";
    // The fixture's first customer still heads the list, so the limit did not push it out.
    EXPECT_EQ(d.list()->GetItemText(0, 0), "1");
}

// The suite's environment names the screenshots folder (under ctest as run whole).
TEST_F(GenericSearchTest, Screenshot) {
    // Without the folder there is nowhere to save the picture, so the test fails at once.
    ASSERT_NE(std::getenv("QOR_SCREENSHOT_DIR"), nullptr);
    ASSERT_TRUE(startServer()) << appserver.log();
    openFiles(4);
    CGenericSearchDlg d(4, "", nullptr);
    d.show();
    d.OnSearch();
    QElapsedTimer clock;
    clock.start();
    // Nothing runs an event loop here, as the dialog is shown without being executed. Half a
    // second of events lets it lay itself out and paint before the picture is taken.
    while (clock.elapsed() < 500)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // An empty result would mean that no picture was saved.
    EXPECT_FALSE(testScreenshot(&d, "genericsearch").empty());
}

} // namespace
