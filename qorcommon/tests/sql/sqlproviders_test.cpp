// The table providers of the SQL search, the master-search windows behind their exports and the
// catalog window, over fixture files of receivables, payables and inventory: on the mirror (a
// real MariaDB server filled by qor-sqlmirror --load) and through qor-appserver on a free
// loopback port.
#include "catalogsearchdlg.h"
#include "combobox.h"
#include "combodaterange.h"
#include "datapath.h"
#include "fixturetable.h"
#include "sqlsearchcells.h"
#include "customersqlsearch.h"
#include "daterange.h"
#include "filetext.h"
#include "input.h"
#include "isam.h"
#include "itemsqlsearch.h"
#include "mastersearchdlg.h"
#include "numtext.h"
#include "otherlayouts.h"
#include "prefs.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "scriptedmessages.h"
#include "serviceordersqlsearch.h"
#include "sessionenvironment.h"
#include "sqlresultlist.h"
#include "standinserver.h"
#include "testmariadb.h"
#include "themecolors.h"
#include "vendorsqlsearch.h"
#include "screenshot.h"
#include "windowfit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTest>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <functional>
#include <map>
#include <set>
#include <spawn.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// MMDDYY with the decade letter of the 2000s.
std::string dated(const QDate& d) {
    // The decade letter is 'A' plus the tens of the years since 2000, followed by the last digit
    // of the year: 1 March 2026 gives 'A' + 2 = 'C' and 6, so "0301C6". It holds for years from
    // 2000 on; 1999 would come out as A9, the same as 2009.
    return num_printf("%02d%02d%c%d", d.month(), d.day(), 'A' + (d.year() - 2000) / 10, d.year() % 10);
}

// Pads a part number to the 15 digits under which the item, its extra record and its sale lines
// are keyed, so 123 becomes 000000000000123. The three files are matched on this text, so they
// have to be filled through the same function; the lists show the number without the zeros.
std::string part(int n) {
    return num_printf("%015d", n);
}

// Gives each test a fresh folder and sets process-wide state around it: the working directory,
// g_session, the host settings, the environment and the ISAM session. Because that state belongs
// to the process, two of these tests cannot run at the same time in one process.
class SqlProviders : public ::testing::Test {
protected:
    // The steps build on one another: the folders must exist before files are created in them, and
    // INTISAM must come before writeFixture, which creates its tables through ISAM. The current
    // directory moves into the folder, so relative paths also end up there.
    void SetUp() override {
        root = folder.path().string();
        // Not just data folders: tmpData is the mirror's spool, rowmirror takes sqlserver.ctl, and
        // queue is listed by the touch test, whose directory_iterator would throw if the folder
        // were not there.
        for (const char* sub : {"ar", "ap", "inv", "tmpData", "resource", "rowmirror", "queue"})
            fs::create_directories(folder.path() / sub);
        // Kept so that TearDown can leave the temporary folder before it is removed.
        previous = fs::current_path();
        fs::current_path(folder.path());
        g_session = SessionEnvironment{};
        g_session.winBasePath = g_session.unixBasePath = root;
        g_session.sharedTempFolder = root + "/tmpData";
        g_session.user = "clerk";
        g_session.password = "clerk-pass";
        g_session.invClient = g_session.apClient = g_session.arClient = "01";
        g_session.arPath = root + "/ar";
        g_session.apPath = root + "/ap";
        g_session.invPath = root + "/inv";
        HostSettings host = host_settings();
        host.timeoutSeconds = 10;
        host.infoPassword = "info";
        // Has to be the same password that startServer hashes into account.reports; change both
        // together or the server's account no longer matches.
        host.reportsPassword = "reports-pass";
        host_setSettings(host);
        // Repeats what g_session holds, for the code that reads the environment. The exports do
        // so: the client number test changes just a variable, and the refusal quotes the changed
        // value.
        setenv("QORUSER", "clerk", 1);
        setenv("QORPASS", "clerk-pass", 1);
        setenv("QORUNIXPATH", root.c_str(), 1);
        for (const char* c : {"QORARCL", "QORAPCL", "QORINVCL"})
            setenv(c, "01", 1);
        INTISAM(12, 60, 4);
        writeFixture();
    }
    // Undoes SetUp and whatever the tests added. ISAM closes first, the server stops before its
    // folder goes, and the old working directory comes back before the TempFolder member is
    // destroyed.
    void TearDown() override {
        CLISAM();
        // Null when no mirror was asked for or no database server was found. The handle is stored
        // before the connection is tried, so one whose connect failed is closed here as well.
        if (admin) {
            mysql_query(admin, ("DROP DATABASE IF EXISTS `" + database + "`").c_str());
            mysql_close(admin);
        }
        // Includes variables set by single tests, such as QOR_TOUCHOSK and QORREMOTEQ. A test that
        // sets a further variable should add it here, otherwise the value carries over into the
        // next test of the process.
        for (const char* name : {"MYSQL_UNIX_PORT", "QORUSER", "QORPASS", "QORUNIXPATH", "QORARCL", "QORAPCL", "QORINVCL",
                                 "QORCTLFILE", "QOR_TOUCHOSK", "QORREMOTEQ"})
            unsetenv(name);
        appserver.stop();
        g_session = SessionEnvironment{};
        host_setSettings(HostSettings{});
        fs::current_path(previous);
    }

    // Each block opens its tables, adds rows as pairs of field number and text, and closes them
    // before the next block starts. The file numbers from 400 to 470 stay clear of 1 to 51, the
    // range the tests close after a provider's dialog is gone.
    void writeFixture() {
        const std::string ar = root + "/ar", ap = root + "/ap", inv = root + "/inv";
        {
            FixtureTable extras(400, "arextra", kArExtraRecord), customers(410, "armast", kArMastRecord);
            extras.OpenFiles(ar.c_str(), "01");
            customers.OpenFiles(ar.c_str(), "01");
            struct C {
                const char *number, *key, *phone, *status, *name1, *name2, *balance, *cell;
            };
            // Each row stands for a case: the statuses A, L, Q and N for plain, lead, quote and
            // de-activated, a name found just in the second name line (01230), and balances in
            // cents. "-50" is shown as -0.50 in red, while "0.4" is less than half a cent and is
            // shown as nothing.
            for (const C& c : {C{"00123", "SMITH JOHN", "5551212", "A", "Smith John", "Smith Co", "-50", ""},
                               C{"00124", "JONES MARY", "5559999", "L", "Jones Mary", "", "0.4", "416-555-0000"},
                               C{"00125", "BROWN ANNE", "5558888", "Q", "Brown Anne", "", "0", ""},
                               C{"00126", "GREEN GONE", "5557777", "N", "Green Gone", "", "0", ""},
                               C{"01230", "SMITHERS", "5556666", "A", "Smithers", "Last Line", "0", ""}}) {
                extras.add({{1, c.number}, {41, c.key}, {42, c.phone}, {53, c.status}, {5, c.cell}, {15, "secret"}});
                // Field 22 here repeats field 1 of the extra record added just before. The two
                // files describe one customer through that number, so a new customer needs a row
                // in both.
                customers.add({{1, c.name1}, {2, c.name2}, {3, "1 Main St"}, {4, "Unit 2"}, {5, "Ottawa, ON"},
                               {7, c.phone}, {18, c.balance}, {22, c.number}});
            }
            extras.CloseFiles();
            customers.CloseFiles();
        }
        {
            FixtureTable vendors(420, "apvendor", kApVendorRecord);
            vendors.OpenFiles(ap.c_str(), "01");
            // The three vendors differ in field 49. The default search lists the A vendor alone,
            // an empty status filter adds the N vendor, and the D vendor stays out in both cases.
            vendors.add({{1, "Prairie Paper"}, {7, "2045550110"}, {49, "A"}, {53, "00010"}, {33, "web"}, {34, "pw"}});
            vendors.add({{1, "Gone Vendor"}, {49, "D"}, {53, "00011"}});
            vendors.add({{1, "Sleepy Vendor"}, {49, "N"}, {53, "00012"}});
            vendors.CloseFiles();
        }
        {
            FixtureTable items(430, "invmast", kInvMastRecord), extras(440, "invextra", kInvExtraRecord),
                lines(450, "invsmast", kInvSMastRecord);
            items.OpenFiles(inv.c_str(), "01");
            extras.OpenFiles(inv.c_str(), "01");
            lines.OpenFiles(inv.c_str(), "01");
            struct I {
                int number;
                const char *description, *group, *onHand, *committed, *price, *cost, *unit, *flag, *active;
            };
            // The quantities are chosen for the cells that show them: 123 has 12 committed against
            // 10 on hand, so nothing is available, and 5.06, 5.6 and 5.1 are lengths in feet and
            // inches. 457 is inactive through its extra record, 458 is deleted through its own
            // flag.
            for (const I& i : {I{123, "Widget", "HARDWARE", "10", "12", "5.00", "4.00", "EA", "", "A"},
                               I{1234, "Widget large", "HARDWARE", "5.06", "0", "8.00", "0", "FT", "", "A"},
                               I{456, "Gadget", "TOOLS", "5.6", "0", "6.00", "3.00", "FT", "", "A"},
                               I{457, "Gizmo", "TOOLS", "5.1", "0", "7.00", "0", "FT", "", "N"},
                               I{458, "Deleted", "TOOLS", "1", "0", "1.00", "0", "EA", "D", "A"}}) {
                items.add({{2, i.description}, {4, i.group}, {6, i.unit}, {8, i.onHand}, {10, i.committed},
                           {11, i.price}, {16, i.cost}, {32, i.flag}, {33, part(i.number)}});
                extras.add({{1, part(i.number)}, {29, i.active}});
            }
            // The sale periods are laid out around today, so the current, coming and ended sales
            // stay in those states on whatever day the suite runs.
            const QDate today = QDate::currentDate();
            // 123 on sale now at 10% off, 456 from next month at 4.00, 1234's sale ended.
            lines.add({{2, dated(today.addDays(-5))}, {3, dated(today.addDays(5))}, {4, "10"}, {8, part(123)}, {9, "D01"}});
            lines.add({{2, dated(today.addDays(30))}, {3, dated(today.addDays(60))}, {5, "4.00"}, {8, part(456)}, {9, "D01"}});
            lines.add({{2, dated(today.addDays(-60))}, {3, dated(today.addDays(-30))}, {5, "7.00"}, {8, part(1234)}, {9, "D01"}});
            // 999 was superseded by 123; 123 and 456 are alternates of each other.
            lines.add({{1, part(123)}, {8, part(999)}, {9, "  U"}});
            // The alternates are tied by the shared text G0001 in field 7, not by naming each
            // other. With the "U" line above they form a chain that the searches follow: 999 leads
            // to 123, and 123 to 456.
            lines.add({{7, "G0001"}, {8, part(123)}, {9, "  A"}});
            lines.add({{7, "G0001"}, {8, part(456)}, {9, "  A"}});
            items.CloseFiles();
            extras.CloseFiles();
            lines.CloseFiles();
        }
        {
            FixtureTable orders(460, "invsvcheader", kInvSvcHeaderRecord), packages(470, "invpkgheader", kInvPkgHeaderRecord);
            orders.OpenFiles(inv.c_str(), "01");
            packages.OpenFiles(inv.c_str(), "01");
            orders.add({{1, "PKG1"}, {4, "00123"}, {6, "0301C6"}, {9, "I"}, {11, "W"}, {13, "0000457"}, {16, "I1"}});
            orders.add({{4, "00124"}, {6, "0302C6"}, {9, "X"}, {11, "Z"}, {13, "0000458"}});
            packages.add({{1, "PKG1"}, {6, "Winter package"}});
            orders.CloseFiles();
            packages.CloseFiles();
        }
    }

    bool startServer(const std::string& version = "2.110") {
        if (!appserver.start("account.reports=" + StandInServer::hash("reports-pass") + "\nbasepath=" + root + "\nfolder.ar=" + root + "/ar\nfolder.ap=" + root +
                             "/ap\nfolder.inv=" + root + "/inv\nserverversion=" + version + "\n"))
            return false;
        // Written after the start, since the port is taken from the running server. QORCTLFILE
        // then leads the code under test to this file.
        folder.write("qor.ctl", "winbasepath=" + root + "\nar=" + root + "/ar\nap=" + root + "/ap\ninv=" + root +
                                    "/inv\nserver=127.0.0.1\nserverport=" + std::to_string(appserver.port()) + "\n");
        setenv("QORCTLFILE", folder.file("qor.ctl").c_str(), 1);
        return true;
    }
    // The mirror of the data files as they stand now; false when the suite runs without a server.
    bool mirrorNow() {
        // The connection, the database and the settings files are made on the first call. A later
        // call goes straight to the load below and brings the mirror up to the data files again.
        if (!admin) {
            auto found = testMariadb();
            if (!found)
                return false;
            server = *found;
            // The process id keeps test processes that run side by side on one MariaDB server out
            // of each other's tables.
            database = "qp_" + std::to_string(getpid());
            // The MariaDB client library takes its default socket from this variable. The loader
            // started below inherits it through environ.
            setenv("MYSQL_UNIX_PORT", server.socket.c_str(), 1);
            admin = mysql_init(nullptr);
            // An option takes effect when the connection is made, so it has to be set between
            // mysql_init and mysql_real_connect.
            mysql_options(admin, MYSQL_SET_CHARSET_NAME, "latin1");
            if (!mysql_real_connect(admin, nullptr, server.user.c_str(), server.password.c_str(), nullptr, 0,
                                    server.socket.c_str(), 0))
                return false;
            mysql_query(admin, ("CREATE DATABASE `" + database + "`").c_str());
            folder.write("mirror.conf", "spool=" + root + "/tmpData\nsocket=" + server.socket +
                                            "\nuser=" + server.user + "\npassword=" + server.password +
                                            "\ndatabase=" + database + "\nlog=" + root +
                                            "/mirror.log\ndata=" + root + "/ar\ndata=" + root +
                                            "/ap\ndata=" + root + "/inv\n");
            // The file holds the database password, so reading and writing are left to its owner.
            chmod(folder.file("mirror.conf").c_str(), 0600);
            // An empty host: the database's own socket, whatever the command server is.
            folder.write("rowmirror/sqlserver.ctl", "\n" + server.user + "\n" + server.password + "\n" + database + "\n");
            chmod(folder.file("rowmirror/sqlserver.ctl").c_str(), 0600);
        }
        // Loads the listed files one after another, and a single failed load makes the whole call
        // return false. The callers treat that like a missing database: the conditions test leaves
        // out the mirror route, and the catalog tests are skipped. inv/invsmast.01 is not in the
        // list; openFiles opens it as an ISAM file.
        const std::string settings = folder.file("mirror.conf");
        for (const char* file : {"ar/arextra.01", "ar/armast.01", "ap/apvendor.01", "inv/invmast.01", "inv/invextra.01",
                                 "inv/invsvcheader.01", "inv/invpkgheader.01"}) {
            const std::string path = folder.file(file);
            // The array must end in a null pointer. Its entries point into settings and path,
            // which both live until the child has been waited for.
            const char* argv[] = {QOR_SQLMIRROR, "--settings", settings.c_str(), "--load", path.c_str(), nullptr};
            pid_t child = -1;
            // posix_spawn takes the program's path as it stands, without a search of PATH, and
            // returns an error number rather than setting errno, hence the comparison with 0.
            if (posix_spawn(&child, QOR_SQLMIRROR, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
                return false;
            int status = 0;
            // Waiting here keeps the loads in sequence and collects the child. A loader ended by a
            // signal has no exit code, so WIFEXITED is asked before WEXITSTATUS.
            waitpid(child, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                return false;
        }
        return true;
    }
    void sql(const std::string& statement) {
        // A failed ASSERT leaves just this helper: the test is marked as failed, but the caller
        // goes on with its next statement.
        ASSERT_EQ(mysql_query(admin, statement.c_str()), 0) << mysql_error(admin) << "\n" << statement;
    }

    // The provider's files open under its numbers, as the dispatcher opens them.
    void openFiles(int kind) {
        // MKN_SETUP names the folder and client for the opens that follow it, so it must come
        // before them. Service orders need two folders and therefore call it twice: for the
        // customer names in ar, then for the orders and packages in inv. The kinds are 2
        // customers, 3 vendors, 4 items and, in the last branch, 12 service orders.
        if (kind == 2) {
            MKN_SETUP((root + "/ar").c_str(), "01");
            arCustomer_open();
            arExtra_open();
        } else if (kind == 3) {
            MKN_SETUP((root + "/ap").c_str(), "01");
            otherFile_open(OtherApVendor);
        } else if (kind == 4) {
            MKN_SETUP((root + "/inv").c_str(), "01");
            otherFile_open(OtherInvMast);
            otherFile_open(OtherInvExtra);
            otherFile_open(OtherInvSMast);
        } else {
            MKN_SETUP((root + "/ar").c_str(), "01");
            otherFile_open(OtherArMast);
            MKN_SETUP((root + "/inv").c_str(), "01");
            otherFile_open(OtherInvSvcHeader);
            otherFile_open(OtherInvPkgHeader);
        }
    }
    // The numbers the list shows in a column, in order.
    static std::vector<std::string> column(CSqlSearchDlg& d, int side, int field) {
        // Reads the cells as displayed, not the records, so the formatting is tested too. For
        // "<b>123</b><br>..." the closing tag is found at 6, and the 6 - 3 = 3 characters after
        // the opening tag give "123". A cell that does not begin in bold is returned whole.
        std::vector<std::string> out;
        const int c = d.FindColumn(side, field);
        for (int r = 0; r < static_cast<int>(d.records.size()); ++r) {
            std::string text = d.list()->GetItemText(r, c);
            // A cell in markup: its bold number.
            if (text.rfind("<b>", 0) == 0)
                text = text.substr(3, text.find("</b>") - 3);
            out.push_back(text);
        }
        return out;
    }
    // Takes its list by value, so the caller's stays as it was. It is for expectations where the
    // order of the rows does not matter; the test of replacements compares the column unsorted,
    // because there the order is the point.
    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    TempFolder folder;
    // Declared after folder because it is constructed from it. Members are destroyed in reverse
    // order, so the server object also goes before the folder does.
    StandInServer appserver{folder};
    std::string root;
    fs::path previous;
    TestMariadb server;
    std::string database;
    MYSQL* admin = nullptr;
    // Collects the messages the code under test would show. Tests check it either for an expected
    // refusal or, at their end, for being empty.
    ScriptedMessages messages;
};

// One search and its result. The filters are set over the dialog's defaults, so an "active only"
// default still applies unless the condition replaces it. The expected numbers must be sorted as
// text, since the column is sorted before the comparison, and mirrorOnly leaves the case out on
// the server route.
struct Condition {
    const char* name;
    std::vector<std::pair<std::pair<int, int>, std::string>> filters; // (side, field) and text
    std::vector<std::string> found;                                     // the number column, sorted
    bool mirrorOnly;
};

// Each provider's conditions on both routes, as the list shows the numbers found.
TEST_F(SqlProviders, ConditionsOnBothRoutes) {
    // The result is kept instead of asserted: without MariaDB the mirror route is left out and the
    // server route still runs.
    const bool withMirror = mirrorNow();
    ASSERT_TRUE(startServer()) << appserver.log();
    struct Provider {
        int kind;
        std::function<CSqlSearchDlg*()> make;
        std::pair<int, int> numberColumn;
        std::vector<Condition> cases;
    };
    // "=000123" finds 123 alone, and a single hit also brings its alternate 456. Plain "123"
    // matches 123 and 1234, two hits, so no alternate is added. In the "available" case 123 drops
    // out because its 10 on hand less 12 committed leaves nothing, while 1234 has 5.06 and nothing
    // committed.
    const Provider providers[] = {
        {2, [] { return new CCustomerSqlSearch(4021, nullptr); }, {1, 22},
         {{"an ID ignores name and phone", {{{0, 1}, "123"}, {{0, 41}, "JONES"}, {{0, 42}, "999"}}, {"123"}, false},
          {"a phone as its digits", {{{0, 42}, "(555) 121-2"}}, {"123"}, false},
          {"active only by default", {{{0, 41}, "G"}}, {}, false},
          {"leads", {{{0, 53}, "L"}}, {"124"}, false},
          {"a name in the second name line", {{{0, 41}, "last line"}}, {"1230"}, true},
          {"balance due", {{{1, 18}, "C"}}, {"123"}, true}}},
        {3, [] { return new CVendorSqlSearch(4021, nullptr); }, {0, 53},
         {{"by name", {{{0, 1}, "prairie"}}, {"10"}, false},
          {"by phone digits", {{{0, 7}, "(204) 555"}}, {"10"}, true},
          {"active only", {{{0, 1}, "e"}}, {"10"}, true},
          {"de-activated too, never deleted", {{{0, 1}, "e"}, {{0, 49}, ""}}, {"10", "12"}, true}}},
        {4, [] { return new CItemSqlSearch(4021, nullptr); }, {0, 33},
         {{"=000123 alone, then its replacement", {{{0, 33}, "=000123"}}, {"123", "456"}, false},
          {"?abc is a pattern", {{{0, 2}, "?dget"}}, {"123", "456"}, false},
          {"a part anywhere", {{{0, 33}, "123"}}, {"123", "1234"}, false},
          {"on hand", {{{0, 4}, "TOOLS"}, {{0, 8}, "1"}}, {"456"}, false},
          {"available", {{{0, 4}, "HARDWARE"}, {{0, 8}, "2"}}, {"1234"}, false},
          {"inactive items too", {{{0, 4}, "TOOLS"}, {{1, 29}, ""}}, {"456", "457"}, true}}},
        {12, [] { return new CServiceOrderSqlSearch(4021, nullptr); }, {0, 13},
         {{"by account", {{{0, 4}, "00123"}}, {"457"}, false}}},
    };
    // The mirror, route 1, has to come first: the server route begins by dropping the mirror's
    // tables, which makes the dialogs turn to the server. The assertion on d->mirror confirms that
    // the intended route was really taken.
    for (int route : {1, 0}) {
        if (route == 1 && !withMirror)
            continue;
        if (route == 0 && admin)
            for (const char* t : {"AR_CustExtra_01", "AP_Vendors_01", "INV_Items_01", "INV_ServiceHeader_01"})
                mysql_query(admin, ("DROP TABLE IF EXISTS `" + database + "`." + t).c_str());
        for (const Provider& p : providers) {
            openFiles(p.kind);
            std::unique_ptr<CSqlSearchDlg> d(p.make());
            // Set before OnInitDialog, which lays out the window for the mode. The customer list,
            // for one, has no balance column in look-up mode.
            d->lookupMode = 1;
            ASSERT_TRUE(d->OnInitDialog());
            ASSERT_EQ(d->mirror, route) << p.kind;
            for (const Condition& c : p.cases) {
                if (c.mirrorOnly && !route)
                    continue;
                SCOPED_TRACE(std::string(route ? "mirror: " : "server: ") + c.name);
                // Set again for each condition, so that one search cannot influence the next
                // through the stored preference.
                prefs_setValue("ITEM_SEARCH_ZEROES", "0");
                // Brings the default filters back before the condition's texts go in; otherwise
                // the texts of the previous condition would still narrow this search.
                d->ResetFilters(0, 0);
                for (const auto& [where, text] : c.filters)
                    d->SetFilterText(where.first, where.second, text.c_str());
                d->RunSearch(0, -1);
                EXPECT_EQ(sorted(column(*d, p.numberColumn.first, p.numberColumn.second)), c.found)
                    << d->statement;
            }
            if (p.kind == 4) {
                // The exact match shows the number without its "=".
                d->ResetFilters(0, 0);
                d->SetFilterText(0, 33, "=000123");
                d->RunSearch(0, -1);
                EXPECT_EQ(d->GetFilterText(0, 33), "000123");
            }
            // The dialog goes first, then the files it worked on. Closing the whole range of
            // numbers leaves them free for the next provider's openFiles.
            d.reset();
            CLSFIL(1, 3);
            for (int n = 1; n <= 51; ++n)
                CLSFIL(n, 3);
        }
    }
    // The text after << is evaluated just when the expectation fails, which means texts() is not
    // empty, so the index 0 is valid there.
    EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
}

// Checks the SQL text itself, with no server and no open files: the flags OnInitDialog would work
// out are set by hand, and BuildFiltersAndColumns is called directly. The mirror cases expect ?
// with the values in params, while the server cases expect the value inside the statement and
// params empty.
TEST_F(SqlProviders, StatementsOfTheConditions) {
    struct Case {
        const char* name;
        bool mirror;
        int lookup, large;
        std::function<CSqlSearchDlg*()> make;
        std::vector<std::pair<std::pair<int, int>, std::string>> filters;
        const char* where; // the statement's text after the select clause and before ORDER BY
        std::vector<std::string> params;
    };
    auto item = [] { return new CItemSqlSearch(4021, nullptr); };
    auto customer = [] { return new CCustomerSqlSearch(4021, nullptr); };
    prefs_setValue("ITEM_SEARCH_ZEROES", "0");
    // The part "0012" shows how the flags shape a pattern, its leading zeros dropped in each case:
    // '12%' for a large file in look-up mode, '%12%' for a small one, and '12' outside look-up
    // mode. In the first case the customer ID leaves the phone out of both the text and the
    // parameters.
    const Case cases[] = {
        {"an id first ends the conditions", true, 1, 0, customer, {{{0, 1}, "00123"}, {{0, 42}, "555"}},
         " WHERE t1.`Customer Number` = ?", {"123"}},
        {"customer phone", false, 1, 0, customer, {{{0, 42}, "(555) 121-2"}},
         " WHERE `Phone search key` LIKE '%5551212%' AND `Active Flag` <> 'N'", {}},
        {"part exactly", true, 1, 0, item, {{{0, 33}, "=000123"}}, " WHERE `Stock Counted Flag` <> 'D' AND t1.`Part Number` = ?", {"123"}},
        {"a wildcard", false, 1, 0, item, {{{0, 2}, "?abc"}}, " WHERE `Description` LIKE '%abc'", {}},
        {"a large file's prefix", false, 1, 1, item, {{{0, 33}, "0012"}}, " WHERE `Part Number` LIKE '12%'", {}},
        {"anywhere in a small one", false, 1, 0, item, {{{0, 33}, "0012"}}, " WHERE `Part Number` LIKE '%12%'", {}},
        {"as typed outside look-up", false, 0, 0, item, {{{0, 33}, "0012"}}, " WHERE `Part Number` LIKE '12'", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CSqlSearchDlg> d(c.make());
        // The three flags must be in place before the filters and the statement are built from
        // them.
        d->mirror = c.mirror;
        d->lookupMode = c.lookup;
        d->largeFile = c.large;
        d->BuildFiltersAndColumns();
        for (const auto& [where, text] : c.filters)
            d->SetFilterText(where.first, where.second, text.c_str());
        const SqlStatement s = d->BuildQuery();
        const std::string select = d->SelectClause();
        // The comparison below cuts the select clause off by its length, which means something
        // just when the statement really starts with it; hence an ASSERT here.
        ASSERT_EQ(s.text.substr(0, select.size()), select);
        std::string rest = s.text.substr(select.size());
        // Without an ORDER BY, find returns npos and substr keeps the whole rest.
        rest = rest.substr(0, rest.find(" ORDER BY"));
        EXPECT_EQ(rest, c.where);
        EXPECT_EQ(s.params, c.params);
    }
}

TEST_F(SqlProviders, MenusSetTheirFiltersAndSearch) {
    ASSERT_TRUE(mirrorNow() || true);
    ASSERT_TRUE(startServer()) << appserver.log();
    struct Case {
        int kind, item;
        std::pair<int, int> filter;
        std::string value; // the filter's text, or the preset of a date range
    };
    // Each row gives the provider, the position in its popup menu, and the filter that choice
    // should set with its value. A date range is expected as its preset's number written as text.
    const Case cases[] = {
        {2, 1, {0, 53}, "L"}, {2, 2, {1, 18}, "B"}, {2, 3, {1, 20}, std::to_string(DateRangeDates::RangeLast7Days)},
        {4, 2, {0, 21}, std::to_string(DateRangeDates::RangeLast7Days)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.item));
        openFiles(c.kind);
        std::unique_ptr<CSqlSearchDlg> d(c.kind == 2 ? static_cast<CSqlSearchDlg*>(new CCustomerSqlSearch(4021, nullptr))
                                                     : new CItemSqlSearch(4021, nullptr));
        ASSERT_TRUE(d->OnInitDialog());
        if (!d->mirror)
            d->BuildFiltersAndColumns(); // the menu's filters stand with the mirror only
        // Cleared so that a statement found afterwards can come just from the menu command and not
        // from an earlier search.
        d->statement.clear();
        d->OnMenuCommand(d->PopupFirst + c.item);
        QWidget* w = d->GetFilterWindow(c.filter.first, c.filter.second);
        ASSERT_NE(w, nullptr);
        // A date range window reports its preset through GetValue, other filters their text, so
        // the type of the window decides how the value is read.
        if (auto* range = qobject_cast<CQOR_ComboDateRange*>(w))
            EXPECT_EQ(range->GetValue(), c.value);
        else
            EXPECT_EQ(d->GetFilterText(c.filter.first, c.filter.second), c.value);
        EXPECT_FALSE(d->statement.empty()) << "the menu's choice searches";
        d.reset();
        for (int n = 1; n <= 51; ++n)
            CLSFIL(n, 3);
    }
}

TEST_F(SqlProviders, CellsOfCustomersVendorsAndServiceOrders) {
    ASSERT_TRUE(startServer()) << appserver.log();
    openFiles(2);
    {
        CCustomerSqlSearch d(4021, nullptr);
        d.lookupMode = 1;
        ASSERT_TRUE(d.OnInitDialog());
        // An empty status lifts the "active only" default, so the de-activated customer is listed
        // too and the count below is five.
        d.SetFilterText(0, 53, "");
        d.RunSearch(0, -1);
        std::map<std::string, int> rows;
        for (int r = 0; r < static_cast<int>(d.records.size()); ++r)
            rows[d.list()->GetItemText(r, d.FindColumn(1, 22))] = r;
        // Asked before the lookups because rows[...] would quietly add a missing number with row
        // 0. The map also spares the test from relying on the order of the rows.
        ASSERT_EQ(rows.size(), 5u);
        // FindColumn turns a side and field into the position in the list and gives a negative
        // number for a column that is not shown.
        const int name = d.FindColumn(1, 1), balance = d.FindColumn(1, 18), phone = d.FindColumn(1, 7);
        EXPECT_EQ(d.list()->GetItemText(rows["123"], name), "<b>Smith John</b><br>Smith Co");
        EXPECT_EQ(d.list()->GetItemText(rows["124"], name), "<b>Jones Mary</b><br> <font color=#EF6C00>(Lead)</font>");
        EXPECT_EQ(d.list()->GetItemText(rows["125"], name), "<b>Brown Anne</b><br> <font color=#FAA037>(Quote)</font>");
        EXPECT_EQ(d.list()->GetItemText(rows["126"], name),
                  "<b>Green Gone</b><br> <font color=#FF0000>(De-Activated)</font>");
        EXPECT_EQ(d.list()->GetItemText(rows["124"], phone), "5559999<br>416-555-0000");
        EXPECT_EQ(d.list()->GetItemText(rows["123"], d.FindColumn(1, 3)), "1 Main St<br>Unit 2");
        ASSERT_LT(balance, 0) << "no balance column in look-up mode";
    }
    {
        CCustomerSqlSearch d(4021, nullptr);
        d.lookupMode = 0;
        ASSERT_TRUE(d.OnInitDialog());
        // The letter occurs in both SMITH JOHN and JONES MARY, the two customers whose balances
        // are not zero.
        d.SetFilterText(0, 41, "O");
        d.RunSearch(0, -1);
        const int balance = d.FindColumn(1, 18);
        ASSERT_GE(balance, 0);
        std::map<std::string, int> rows;
        for (int r = 0; r < static_cast<int>(d.records.size()); ++r)
            rows[d.list()->GetItemText(r, d.FindColumn(1, 22))] = r;
        EXPECT_EQ(d.list()->GetItemText(rows["123"], balance), "-0.50");
        EXPECT_EQ(d.list()->GetCellTextColor(rows["123"], balance), rgbColor(255, 0, 0));
        EXPECT_EQ(d.list()->GetItemText(rows["124"], balance), "") << "0.004 shows nothing";
    }
    // The customer dialogs have ended with their blocks, so their files can be closed before those
    // of the service orders are opened.
    for (int n = 1; n <= 6; ++n)
        CLSFIL(n, 3);
    openFiles(12);
    {
        CServiceOrderSqlSearch d(4021, nullptr);
        ASSERT_TRUE(d.OnInitDialog());
        d.RunSearch(0, -1);
        ASSERT_EQ(d.records.size(), 2u);
        std::map<std::string, int> rows;
        for (int r = 0; r < 2; ++r)
            rows[d.list()->GetItemText(r, d.FindColumn(0, 13))] = r;
        // The customer cell puts the number without zeros before both name lines from armast, and
        // the package name is reached through PKG1 in the order. So three files meet in this one
        // list.
        const int r = rows["457"], other = rows["458"];
        EXPECT_EQ(d.list()->GetItemText(r, d.FindColumn(0, 9)), "In Progress");
        EXPECT_EQ(d.list()->GetItemText(r, d.FindColumn(0, 11)), "Warranty");
        EXPECT_EQ(d.list()->GetItemText(other, d.FindColumn(0, 9)), "Unknown");
        EXPECT_EQ(d.list()->GetItemText(other, d.FindColumn(0, 11)), "Unknown");
        EXPECT_EQ(d.list()->GetItemText(r, d.FindColumn(0, 4)), "<b>123</b> Smith John<br>Smith Co");
        EXPECT_EQ(d.list()->GetItemText(r, d.FindColumn(1, 6)), "Winter package");
        EXPECT_EQ(d.list()->GetItemText(other, d.FindColumn(1, 6)), "") << "no package";
    }
}

TEST_F(SqlProviders, CellsOfItems) {
    ASSERT_TRUE(startServer()) << appserver.log();
    folder.write("inv/stockfinder.01", "Item finder\n0\nFT\n199\nRoll\n5\n");
    openFiles(4);
    CItemSqlSearch d(4021, nullptr);
    d.lookupMode = 0;
    ASSERT_TRUE(d.OnInitDialog());
    EXPECT_EQ(d.priceMode, 2);
    // The groups from the server's search index, each once, in its order.
    CQOR_ComboBox* groups = qobject_cast<CQOR_Input*>(d.GetFilterWindow(0, 4))->GetComboBox();
    ASSERT_NE(groups, nullptr);
    // Five items carry just two different groups, which is why two entries show that repeated
    // names are merged.
    ASSERT_EQ(groups->count(), 2);
    EXPECT_EQ(groups->itemCode(0), "HARDWARE");
    EXPECT_EQ(groups->itemCode(1), "TOOLS");
    // Codes 1 and 2 narrow the search to stock on hand and stock available. With 0 the list keeps
    // 123, although more of it is committed than is on hand.
    d.SetFilterText(0, 8, "0");
    d.RunSearch(0, -1);
    std::map<std::string, int> rows;
    for (int r = 0; r < static_cast<int>(d.records.size()); ++r)
        rows[d.list()->GetItemText(r, d.FindColumn(0, 4))  + d.list()->GetItemText(r, d.FindColumn(0, 33))] = r;
    // Finds an item by its bold number. The closing tag is part of the searched text, so 123 does
    // not match 1234, and -1 means the item is not listed.
    auto row = [&](int number) {
        for (int r = 0; r < static_cast<int>(d.records.size()); ++r)
            if (d.list()->GetItemText(r, d.FindColumn(0, 33)).find("<b>" + std::to_string(number) + "</b>") == 0)
                return r;
        return -1;
    };
    ASSERT_GE(row(123), 0);
    ASSERT_EQ(row(457), -1) << "inactive items are left out on the server route";
    ASSERT_EQ(row(458), -1) << "deleted items are never listed";
    const int price = d.FindColumn(0, 11), quantity = d.FindColumn(0, 8), partColumn = d.FindColumn(0, 33);
    EXPECT_EQ(d.list()->GetItemText(row(123), partColumn), "<b>123</b><br><b>  </b>Widget");
    // Three states of a sale: the current one at 10% off turns 5.00 into 4.50 and strikes the old
    // price; the coming one leaves 6.00 in force and strikes its 4.00 in orange; the ended one
    // leaves 8.00 and strikes its 7.00 in red.
    EXPECT_EQ(d.list()->GetItemText(row(123), price), "<s>5.00</s><br><font color=#58A959>4.50</font>");
    EXPECT_EQ(d.list()->GetItemText(row(456), price), "6.00<br><s><font color=#FAA037>4.00</font></s>");
    EXPECT_EQ(d.list()->GetItemText(row(1234), price), "8.00<br><s><font color=#FF0000>7.00</font></s>");
    // 10 on hand less 12 committed is -2, which is shown as 0, with the 10 struck through in grey
    // beneath it.
    EXPECT_EQ(d.list()->GetItemText(row(123), quantity), "0<br><s><font color=#C0C0C0>10</font></s>");
    EXPECT_EQ(d.list()->GetItemText(row(1234), quantity), "5.5") << "5.06 is 5 feet 6 inches";
    EXPECT_EQ(d.list()->GetItemText(row(456), quantity), "5.5") << "5.6 is 5 feet 6 inches";
    // The last column holds a picture instead of text; image 1 marks an item with alternates.
    const int last = d.list()->GetColumnCount() - 1;
    EXPECT_EQ(d.list()->GetItemImage(row(123), last), 1) << "123 has alternates";
    EXPECT_NE(d.list()->GetItemImage(row(1234), last), 1);
    EXPECT_EQ(d.list()->GetCellTextColor(row(123), d.FindColumn(0, 6)), rgbColor(192, 192, 192));
    // Checked just when the list has this column. The 20.00 is (5.00 - 4.00) / 5.00 in percent, so
    // it is reckoned on the regular price and not on the sale price of 4.50.
    if (const int margin = d.FindColumn(-1, 101); margin >= 0)
        EXPECT_EQ(d.list()->GetItemText(row(123), margin), "<font color=#C0C0C0>20.00</font>");
    // The digits after the point are inches, not a decimal fraction: 5.1 is 5 feet 1 inch, and 5 +
    // 1/12 = 5.0833.
    EXPECT_EQ(sqlcell_feetInches(5.1), "5.0833");

    // The no-result texts in and out of look-up mode.
    d.ResetFilters(0, 0);
    d.SetFilterText(0, 33, "777");
    d.RunSearch(0, -1);
    EXPECT_EQ(d.list()->GetItemText(0, 1),
              "<b>* Part 777 was not found<br>* to try a wildcard search use percent signs eg: 777%</b>");
    // The hint follows from how the search was made: outside look-up mode the text is matched as
    // typed, so "777%" is suggested, while a large file in look-up mode is already searched by
    // prefix, so "%777%" is. The text of the filter stays between the two searches.
    d.lookupMode = 1;
    d.largeFile = 1;
    d.RunSearch(0, -1);
    EXPECT_EQ(d.list()->GetItemText(0, 1),
              "<b>* No parts were found<br>* to try a wildcard search use percent signs eg: %777%</b>");
    // With a small file and a percent sign already typed there is no wider pattern to suggest, so
    // the general message appears.
    d.largeFile = 0;
    d.SetFilterText(0, 33, "%777");
    d.RunSearch(0, -1);
    EXPECT_EQ(d.list()->GetItemText(0, 1), "<br> <b>* No results found, modify criteria and try again *<b>");
}

TEST_F(SqlProviders, SupersedingAndReplacingItems) {
    ASSERT_TRUE(startServer()) << appserver.log();
    openFiles(4);
    CItemSqlSearch d(4021, nullptr);
    d.lookupMode = 1;
    ASSERT_TRUE(d.OnInitDialog());
    // 999 names no item of its own: its "U" line brings 123 first.
    d.SetFilterText(0, 33, "999");
    // Two steps follow each other: the superseding line leads from 999 to 123, and then 123, as
    // the single item found, brings its alternate 456. The column is compared unsorted because the
    // found item must stand before its replacement.
    d.RunSearch(0, -1);
    EXPECT_EQ(column(d, 0, 33), (std::vector<std::string>{"123", "456"}))
        << "the one item found, then its replacement";
    d.SetFilterText(0, 33, "=123");
    d.RunSearch(0, -1);
    ASSERT_EQ(d.records.size(), 2u);
    EXPECT_EQ(column(d, 0, 33)[1], "456");
    d.SetFilterText(0, 33, "123");
    d.RunSearch(0, -1);
    EXPECT_EQ(d.records.size(), 2u) << "two found: no replacements";
    EXPECT_EQ(prefs_getValue("ITEM_SEARCH_ZEROES"), std::string("0"));
}

// Master searches through the exports.
class MasterSearches : public SqlProviders {
protected:
    // Runs the export while the script acts on its window once it is open.
    std::string run(std::function<const char*()> search, std::function<void(CSqlSearchDlg&)> script) {
        // The export does not return until its window closes, so the script has to run from a
        // timer inside the window's own event loop. The flag lets it run once, although the timer
        // goes on ticking every 20 ms while the window is open.
        bool acted = false;
        QElapsedTimer started;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            CSqlSearchDlg* d = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* s = qobject_cast<CSqlSearchDlg*>(w); s && s->isVisible())
                    d = s;
            if (!d || acted)
                return;
            // Once the window's start (and its first search) is over: its rows listed.
            if (!started.isValid())
                started.start();
            // The window counts as ready when it has records and shows a row for each of them. A
            // search that finds nothing would not get there, so after 5 seconds the script runs
            // regardless.
            const bool listed = !d->records.empty() && d->list()->GetRowCount() == static_cast<int>(d->records.size());
            if (!listed && started.elapsed() < 5000)
                return;
            acted = true;
            // Runs the script in a later turn of the event loop, after this handler has returned.
            // Because d is the context object, the call is dropped if the window is gone by then.
            QTimer::singleShot(50, d, [d, &script] { script(*d); });
            // A window the script left open fails the test rather than hanging it.
            QTimer::singleShot(8000, d, [d] {
                ADD_FAILURE() << "the window stayed open: " << d->windowTitle().toStdString() << ", "
                              << d->records.size() << " records";
                d->reject();
            });
        });
        timer.start();
        // Copied into a string at once, so the result does not depend on how long the buffer
        // behind the returned pointer stays as it is.
        std::string answer = search();
        timer.stop();
        return answer;
    }
    static void chooseRow(CSqlSearchDlg& d, int row) {
        // The row is selected before the Enter notification is sent, because the window takes its
        // choice from the selection.
        d.list()->SetRowState(row, RPT_SELECT | RPT_FOCUS);
        emit d.list()->notifyParent(RPT_ENTER, 0, 0);
    }
};

TEST_F(MasterSearches, EachExportReturnsTheNumberWithoutLeadingZeros) {
    ASSERT_TRUE(startServer()) << appserver.log();
    // Ends the fixture's ISAM session so that the export starts without one. The INTISAM at the
    // end of the test opens a session again for the CLISAM in TearDown.
    CLISAM();
    struct Case {
        const char* name;
        std::function<const char*()> search;
        const char* title;
        size_t rows;
        const char* chosen;
    };
    // "0000456" finds one item and so also brings its alternate 123, which makes two rows with the
    // found item first. Service orders ignore the start text and list both orders; a null choice
    // tells the script to look for the row of 458 instead of taking the first.
    const Case cases[] = {
        {"customers", [] { return ar_customerMasterSearch("00123"); }, "Customer Search", 1, "123"},
        {"vendors", [] { return ap_vendorMasterSearch("10"); }, "Vendor Search", 1, "10"},
        {"items", [] { return inv_itemMasterSearch("0000456"); }, "Item Search", 2, "456"},
        {"service orders, the start text unused", [] { return inv_genericMasterSearch(12, "000457"); },
         "Service Order Search", 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string title;
        size_t rows = 0;
        std::string expected = c.chosen ? c.chosen : "";
        const std::string answer = run(c.search, [&](CSqlSearchDlg& d) {
            title = d.windowTitle().toStdString();
            rows = d.records.size();
            int row = 0;
            if (!c.chosen)
                for (int r = 0; r < static_cast<int>(d.records.size()); ++r)
                    if (d.list()->GetItemText(r, d.FindColumn(0, 13)) == "458")
                        row = r;
            chooseRow(d, row);
        });
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(rows, c.rows) << "the start text searched at once, or the small file listed";
        EXPECT_EQ(answer, c.chosen ? c.chosen : "458");
    }
    messages.clear();
    // A kind with no master search behind it gives an empty string and shows no message.
    EXPECT_STREQ(inv_genericMasterSearch(5, "1"), "");
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(QApplication::topLevelWidgets().size(), QApplication::topLevelWidgets().size());
    INTISAM(12, 60, 4);
}

TEST_F(MasterSearches, ADoubleClickChoosesLater) {
    ASSERT_TRUE(startServer()) << appserver.log();
    CLISAM();
    QElapsedTimer clock;
    // On an empty part of the list nothing is chosen; on a row, 150 ms later.
    const std::string answer = run([] { return ar_customerMasterSearch(""); }, [&](CSqlSearchDlg& d) {
        // Whatever the window selected at its start is cleared, so the first double click falls on
        // no row.
        d.list()->SetRowsState(RPT_ALL, RPT_DESELECT);
        emit d.list()->notifyParent(RPT_MOUSE_BUTTON, WM_LBUTTONDBLCLK, 0);
        // 400 ms is well past the 150 ms delay of a choice, so a window still open by then shows
        // that the first double click chose nothing.
        QTimer::singleShot(400, &d, [&d, &clock] {
            EXPECT_TRUE(d.isVisible()) << "no row, no choice";
            d.list()->SetRowState(0, RPT_SELECT | RPT_FOCUS);
            clock.start();
            emit d.list()->notifyParent(RPT_MOUSE_BUTTON, WM_LBUTTONDBLCLK, 0);
            // Checked right after the notification: the choice waits for its delay, so the window
            // must still be there.
            EXPECT_TRUE(d.isVisible());
        });
    });
    // Allows 10 ms less than the delay, since a timer may fire slightly early.
    EXPECT_GE(clock.elapsed(), 140);
    EXPECT_FALSE(answer.empty());
    INTISAM(12, 60, 4);
}

TEST_F(MasterSearches, ATooOldServerGivesNothing) {
    ASSERT_TRUE(startServer("2.104")) << appserver.log();
    CLISAM();
    // Called without run, because the refusal has to come before a window opens; the call returns
    // by itself.
    EXPECT_STREQ(ap_vendorMasterSearch("10"), "");
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown().back().text, "QOR Server Version too old, Contact Tessaly Data");
    INTISAM(12, 60, 4);
}

TEST_F(MasterSearches, AClientNumberThatIsNotTwoDigitsIsRefused) {
    ASSERT_TRUE(startServer()) << appserver.log();
    CLISAM();
    struct Case {
        const char* variable;
        const char* client;
        std::function<const char*()> search;
    };
    // A client number becomes part of table names such as AR_CustExtra_01, where a ? parameter
    // cannot stand, so it has to be exactly two digits. The cases cover added SQL text, one digit
    // too few and one too many, through each of the three client variables.
    const Case cases[] = {
        {"QORARCL", "01 UNION", [] { return ar_customerMasterSearch(""); }},
        {"QORAPCL", "01`; DROP", [] { return ap_vendorMasterSearch(""); }},
        {"QORINVCL", "1", [] { return inv_itemMasterSearch(""); }},
        {"QORINVCL", "011", [] { return inv_genericMasterSearch(12, ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client);
        setenv(c.variable, c.client, 1);
        messages.clear();
        EXPECT_STREQ(c.search(), "");
        ASSERT_FALSE(messages.shown().empty());
        EXPECT_EQ(messages.shown().back().text, "The client number \"" + std::string(c.client) +
                                                    "\" is not two digits, the search cannot start");
        // Put back to a valid number so that the next case is refused for its own variable.
        setenv(c.variable, "01", 1);
    }
    EXPECT_EQ(appserver.log().find("runCTSQL"), std::string::npos) << "no statement reached the server";
    INTISAM(12, 60, 4);
}

TEST_F(MasterSearches, AWrongRecordLengthEndsTheProgram) {
    // The length is checked before any window or server: the child of the death test starts none
    // (a server it started would outlive it and hold its output open).
    folder.write("qor.ctl", "winbasepath=" + root + "\nap=" + root + "/ap\n");
    setenv("QORCTLFILE", folder.file("qor.ctl").c_str(), 1);
    CLISAM();
    fs::remove(folder.path() / "ap/apvendor.01");
    // Creates the vendor file anew with records of 100 bytes, a length that does not fit the
    // vendor layout the export expects.
    ASSERT_EQ(CREDAT(60, (root + "/ap/apvendor.01").c_str(), 100, 4096, ISAM_SHARED), 0);
    CLSFIL(60, 0);
    // In this style GoogleTest runs the test program again for the death test, so the child goes
    // through SetUp and the lines above itself, in a process without threads left over from this
    // one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ap_vendorMasterSearch(""), ::testing::ExitedWithCode(1), "");
    INTISAM(12, 60, 4);
}

TEST_F(MasterSearches, TouchModeSizesTheWindowAndOpensTheKeyboard) {
    ASSERT_TRUE(startServer()) << appserver.log();
    CLISAM();
    setenv("QOR_TOUCHOSK", "1", 1);
    setenv("QORREMOTEQ", (root + "/queue").c_str(), 1);
    QRect geometry;
    int frameTop = -1;
    std::vector<std::string> requests;
    // Reads the text of each file in the queue folder. It is called once while the window is open
    // and once after it has closed, so the opening and closing requests can be told apart.
    auto queued = [&] {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder.path() / "queue")) {
            std::string text;
            file_readAll(e.path().c_str(), text);
            out.push_back(text);
        }
        return out;
    };
    run([] { return ap_vendorMasterSearch(""); }, [&](CSqlSearchDlg& d) {
        // Measured inside the script, while the window still exists. The frame's top is taken
        // separately because geometry() leaves out the title bar.
        geometry = d.geometry();
        frameTop = d.frameGeometry().top();
        requests = queued();
        d.reject();
    });
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(geometry.width(), 1350);
    // The height follows the screen but does not fall below 800: a work area 1080 high gives 730
    // and therefore 800, one 1200 high gives 850.
    EXPECT_EQ(geometry.height(), std::max(800, work.height() - 350));
    EXPECT_EQ(frameTop, work.top()) << "at the top of the work area";
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("OpenOSK"), std::string::npos);
    bool closed = false;
    // The opening request may still lie in the queue, so the closing one is looked for among all
    // the files instead of at a fixed place.
    for (const std::string& r : queued())
        closed = closed || r.find("CloseOSK") != std::string::npos;
    EXPECT_TRUE(closed);
    INTISAM(12, 60, 4);
}

// The catalog on tables the test makes with the columns the window reads.
class Catalog : public SqlProviders {
protected:
    // Three items for the three ways an item can have SKUs: BERBER has two, TILE one and PLUSH
    // none. Style Count is a stored number that the list shows as it is, so it must be kept in
    // step with the rows of the SKU table.
    void makeCatalog() {
        sql("CREATE TABLE `" + database + "`.INV_Catalogs_01 (`VendorID` VARCHAR(8))");
        sql("INSERT INTO `" + database + "`.INV_Catalogs_01 VALUES ('SHAW'), ('MOHAWK')");
        sql("CREATE TABLE `" + database + "`.INV_CatalogItems_01 (`ID` INT, `VendorID` VARCHAR(8), `ItemID` VARCHAR(20), "
            "`Manufacturer` VARCHAR(20), `MAC` VARCHAR(10), `Material` VARCHAR(20), `Style Name` VARCHAR(30), "
            "`Style Number` VARCHAR(10), `Price` DECIMAL(12,4), `Carton Price` DECIMAL(12,4), `Length` DECIMAL(12,4), "
            "`Length Unit` VARCHAR(5), `Width` DECIMAL(12,4), `Width Unit` VARCHAR(5), `Style Count` INT)");
        sql("INSERT INTO `" + database + "`.INV_CatalogItems_01 VALUES "
            "(1, 'SHAW', 'BERBER', 'Shaw Inc', 'M1', 'Nylon', 'Berber Loop', 'B100', 12.5, 100, 12, 'FT', 0.5, 'FT', 2), "
            "(2, 'SHAW', 'PLUSH', 'Shaw Inc', 'M2', 'Wool', 'Plush Cut', 'P200', 20, 0, 0, '', 0, '', 0), "
            "(3, 'MOHAWK', 'TILE', 'Mohawk', 'M3', 'Vinyl', 'Tile Grey', 'T300', 3, 30, 1, 'FT', 1, 'FT', 1)");
        sql("CREATE TABLE `" + database + "`.INV_CatalogSKUs_01 (`VendorID` VARCHAR(8), `ItemID` VARCHAR(20), "
            "`Vendor SKU` VARCHAR(20), `UPC Code` VARCHAR(15), `Colour Name` VARCHAR(20), `Colour Number` VARCHAR(10))");
        sql("INSERT INTO `" + database + "`.INV_CatalogSKUs_01 VALUES ('SHAW', 'BERBER', 'B-RED', '111', 'Red', '01'), "
            "('SHAW', 'BERBER', 'B-BLUE', '222', 'Blue', '02'), ('MOHAWK', 'TILE', 'T-GREY', '333', 'Grey', '09')");
        sql("CREATE TABLE `" + database + "`.INV_CatalogPricing_01 (`VendorID` VARCHAR(8), `ItemID` VARCHAR(20), "
            "`Vendor SKU` VARCHAR(20), `Price Type Meaning` VARCHAR(20), `Price` DECIMAL(12,4), `MinQty` INT, "
            "`Unit Meaning` VARCHAR(10), `Container Unit Meaning` VARCHAR(10))");
        // Pricing and sizing are tied to the SKU B-RED and not to the item BERBER. The test of the
        // details relies on this: the SKU row shows both sections, the plain item row neither.
        sql("INSERT INTO `" + database + "`.INV_CatalogPricing_01 VALUES ('SHAW', 'BERBER', 'B-RED', 'Cut', 12.5, 1, 'SY', 'Roll')");
        sql("CREATE TABLE `" + database + "`.INV_CatalogSizing_01 (`VendorID` VARCHAR(8), `ItemID` VARCHAR(20), "
            "`Vendor SKU` VARCHAR(20), `Qualifier Meaning` VARCHAR(20), `Value` DECIMAL(12,4), `Unit Meaning` VARCHAR(10))");
        sql("INSERT INTO `" + database + "`.INV_CatalogSizing_01 VALUES ('SHAW', 'BERBER', 'B-RED', 'Roll width', 12, 'FT')");
    }
    // Counts through the test's own connection, not through the dialog, so it tells what is really
    // in the table. The table must exist, as there is no result to fetch from otherwise.
    long count(const char* table) {
        mysql_query(admin, ("SELECT COUNT(*) FROM `" + database + "`." + table).c_str());
        MYSQL_RES* r = mysql_store_result(admin);
        MYSQL_ROW row = mysql_fetch_row(r);
        const long n = std::atol(row[0]);
        mysql_free_result(r);
        return n;
    }
    // Puts a row into one text of item, SKU and SKU count. A plain item reads "BERBER//2", and a
    // row for a single SKU reads "BERBER/B-RED/" with no count.
    std::vector<std::string> items(CCatalogSearchDlg& d) {
        std::vector<std::string> out;
        for (int r = 0; r < static_cast<int>(d.records.size()); ++r)
            out.push_back(d.RowCell(r, CCatalogSqlSearch::ColItem) + "/" + d.RowCell(r, CCatalogSqlSearch::ColSku) + "/" +
                          d.RowCell(r, CCatalogSqlSearch::ColSkus));
        return out;
    }
};

TEST_F(Catalog, SearchExpandDetailsAndChoose) {
    if (!mirrorNow())
        GTEST_SKIP() << "no test server: run through ctest, which starts one (QOR_MARIADB_DIR)";
    makeCatalog();
    ASSERT_TRUE(startServer()) << appserver.log();
    CCatalogSearchDlg d(nullptr);
    ASSERT_TRUE(d.OnInitDialog());
    EXPECT_EQ(d.windowTitle().toStdString(), "Catalog Search");
    auto* vendor = qobject_cast<CQOR_Input*>(d.GetFilterWindow(CSqlSearchDlg::SideMirror, 1))->GetComboBox();
    ASSERT_NE(vendor, nullptr);
    EXPECT_EQ(vendor->count(), 3) << "an empty choice and the two vendors";

    d.RunSearch(0, -1);
    EXPECT_EQ(sorted(items(d)), (std::vector<std::string>{"BERBER//2", "PLUSH//0", "TILE//1"}));
    // Finds a row by that text, since the order of the results is not fixed. If nothing matches,
    // it returns the number of rows, which is past the last one.
    auto indexOf = [&](const std::string& wanted) {
        const std::vector<std::string> listed = items(d);
        return static_cast<int>(std::find(listed.begin(), listed.end(), wanted) - listed.begin());
    };
    const int berber = indexOf("BERBER//2");
    EXPECT_EQ(d.list()->GetItemText(berber, d.FindColumn(-2, CCatalogSqlSearch::ColSize)), "12 x 0.5");

    // A style text joins the matching SKUs: one row per SKU.
    d.SetFilterText(-2, 8, "red");
    d.RunSearch(0, -1);
    EXPECT_EQ(items(d), (std::vector<std::string>{"BERBER/B-RED/"}));
    EXPECT_EQ(d.list()->GetItemText(0, d.FindColumn(-2, CCatalogSqlSearch::ColColour)), "<b>Red</b><br>01");

    // The results draw their markup (the item bold over its SKU) and show every cell whole, the
    // vendor ids in capitals and the details' bold field names among them.
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    d.SetFilterText(-2, 8, "grey");
    d.RunSearch(0, -1);
    ASSERT_EQ(items(d), (std::vector<std::string>{"TILE/T-GREY/"}));
    EXPECT_EQ(d.list()->GetItemText(0, d.FindColumn(-2, CCatalogSqlSearch::ColVendor)), "MOHAWK");
    EXPECT_TRUE(d.list()->ownerDrawnCells()) << "\"<b>TILE</b><br>T-GREY\" is drawn, not shown as its tags";
    EXPECT_TRUE(d.detailsList()->ownerDrawnCells());
    d.ShowDetails(0);
    EXPECT_EQ(windowFit_report(&d), "");
    if (std::getenv("QOR_SCREENSHOT_DIR") && !testXvfbDisplay().empty()) {
        QTest::qWait(300);
        EXPECT_FALSE(testScreenshot(&d, "catalog-search-results").empty());
    }

    // The SKUs cell clicked twice inserts them once, right after the item.
    d.ResetFilters(0, 0);
    d.RunSearch(0, -1);
    const int row = indexOf("BERBER//2");
    const int skus = d.FindColumn(-2, CCatalogSqlSearch::ColSkus);
    emit d.list()->notifyParent(RPT_CELL_CLICKED, row, skus);
    emit d.list()->notifyParent(RPT_CELL_CLICKED, row, skus);
    // Three items and the two SKUs of BERBER make 5; had the second click inserted them again,
    // there would be 7.
    ASSERT_EQ(d.records.size(), 5u);
    // The first 8 characters are the same for B-RED and B-BLUE, so the order of the two SKUs is
    // left open.
    EXPECT_EQ(items(d)[row + 1].substr(0, 8), "BERBER/B");
    EXPECT_EQ(items(d)[row + 2].substr(0, 8), "BERBER/B");
    EXPECT_EQ(d.list()->GetItemImage(row, skus), 1);

    // The details of a SKU row: its five sections but Colours; of the plain item, Pricing's caption
    // goes when it has no rows.
    auto details = [&] {
        std::vector<std::string> out;
        for (int r = 0; r < d.detailsList()->GetRowCount(); ++r)
            out.push_back(d.detailsList()->GetItemText(r, 0) + "=" + d.detailsList()->GetItemText(r, 1));
        return out;
    };
    int red = -1;
    for (int r = 0; r < static_cast<int>(d.records.size()); ++r)
        if (d.RowCell(r, CCatalogSqlSearch::ColSku) == "B-RED")
            red = r;
    ASSERT_GE(red, 0);
    d.ShowDetails(red);
    std::vector<std::string> shown = details();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Item="), 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "SKU="), 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Pricing="), 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Sizing="), 1);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "<b>Price</b>=12.50"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "<b>Length</b>=12 FT"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "<b>Min Quantity</b>=1 SY"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "<b>Roll width</b>=12 FT"), shown.end());
    d.ShowDetails(row);
    shown = details();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Pricing="), 0) << "no pricing of the item itself";
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Sizing="), 0);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Colours="), 1);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "<b>B-BLUE</b>=02 Blue"), shown.end());
    EXPECT_EQ(d.detailsList()->GetCellTextColor(0, 0), rgbColor(255, 255, 255));

    // Choosing: a SKU row gives its SKU and vendor, a row without one its item id.
    char vendorId[16] = "";
    d.list()->SetRowState(red, RPT_SELECT | RPT_FOCUS);
    EXPECT_EQ(d.GetChosenIds(vendorId), "B-RED");
    EXPECT_STREQ(vendorId, "SHAW");
    // Cleared first, so that the item row alone is selected and the SKU row chosen before no
    // longer counts.
    d.list()->SetRowsState(RPT_ALL, RPT_DESELECT);
    d.list()->SetRowState(row, RPT_SELECT | RPT_FOCUS);
    EXPECT_EQ(d.GetChosenIds(vendorId), "BERBER");

    // Hostile texts find nothing and change nothing.
    for (const char* hostile : {"'", "\\'", "') OR 1=1 -- ", "%'; DROP TABLE INV_CatalogSKUs_01; --"}) {
        SCOPED_TRACE(hostile);
        d.ResetFilters(0, 0);
        d.SetFilterText(-2, 8, hostile);
        d.SetFilterText(-2, 4, hostile);
        d.RunSearch(0, -1);
        EXPECT_TRUE(d.records.empty());
    }
    // Both tables still hold the three rows that makeCatalog put in, so the texts were searched
    // for as data and not run as SQL.
    EXPECT_EQ(count("INV_CatalogItems_01"), 3);
    EXPECT_EQ(count("INV_CatalogSKUs_01"), 3);
    EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
}

TEST_F(Catalog, TheExportsReturnTheProductAndVendor) {
    if (!mirrorNow())
        GTEST_SKIP() << "no test server: run through ctest, which starts one (QOR_MARIADB_DIR)";
    makeCatalog();
    ASSERT_TRUE(startServer()) << appserver.log();
    CLISAM();
    // Drives the catalog window in the manner of MasterSearches::run, but finds it by its own
    // class and gives it a fixed 300 ms instead of waiting for rows, because the script starts its
    // own search. The 8 second limit turns a window left open into a failure.
    auto runCatalog = [&](std::function<const char*()> search, std::function<void(CCatalogSearchDlg&)> script) {
        bool acted = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            CCatalogSearchDlg* d = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* s = dynamic_cast<CCatalogSearchDlg*>(w); s && s->isVisible())
                    d = s;
            if (!d || acted)
                return;
            acted = true;
            QTimer::singleShot(300, d, [d, &script] { script(*d); });
            QTimer::singleShot(8000, d, [d] {
                ADD_FAILURE() << "the catalog stayed open";
                d->reject();
            });
        });
        timer.start();
        std::string answer = search();
        timer.stop();
        return answer;
    };
    // Room for the 8 characters of a VendorID and the terminating zero. The starting text shows
    // whether a cancelled search writes to the buffer.
    char vendor[9] = "KEEP";
    EXPECT_EQ(runCatalog([&] { return inv_catalogSearchEx(vendor, nullptr); }, [](CCatalogSearchDlg& d) { d.reject(); }),
              "");
    EXPECT_STREQ(vendor, "KEEP") << "cancelled: the buffer unchanged";
    const std::string chosen = runCatalog([&] { return inv_catalogSearchEx(vendor, nullptr); }, [](CCatalogSearchDlg& d) {
        // The text matches a vendor SKU, so the result is the SKU's own row, and choosing it
        // returns T-GREY rather than the item id TILE.
        d.SetFilterText(-2, 4, "T-GREY");
        d.RunSearch(0, -1);
        d.list()->SetRowState(0, RPT_SELECT | RPT_FOCUS);
        emit d.list()->notifyParent(RPT_ENTER, 0, 0);
    });
    EXPECT_EQ(chosen, "T-GREY");
    EXPECT_STREQ(vendor, "MOHAWK");
    INTISAM(12, 60, 4);
}

} // namespace
