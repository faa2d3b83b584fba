// The SQL search window with a provider of this test over the payables vendors, on both routes:
// the mirror (a real MariaDB server filled by qor-sqlmirror --load) and the server (qor-appserver
// on a free loopback port, running the statement over the data files).
#include "filetext.h"
#include "hostconnection.h"
#include "numtext.h"
#include "process.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "combodaterange.h"
#include "daterange.h"
#include "fieldlayout.h"
#include "input.h"
#include "isam.h"
#include "otherlayouts.h"
#include "reportctrl.h"
#include "scriptedmessages.h"
#include "sqldb.h"
#include "sqlsearchdlg.h"
#include "standinserver.h"
#include "testmariadb.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cstring>
#include <set>
#include <spawn.h>

// Passed to posix_spawn in mirrorNow, so the loader inherits this process's environment, including
// the MYSQL_UNIX_PORT set just before.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// File numbers under which SetUp creates the vendor data file and its index. VendorSearch hands
// the same two to the window, so the search and add() work on the same open files.
constexpr int kVendorFile = 60;
constexpr int kVendorKey = 61;
// Positions in kApVendorRecord.fields. None is 0, which lets the case table of
// BothRoutesFindTheSameRecords use 0 for "no filter".
constexpr int kNameField = 1, kTerritoryField = 12, kPurchaseDateField = 17, kNumberField = 53;

// Gives exactly width characters: longer text is cut, shorter text filled with blanks. "NN" at
// width 1 becomes "N", and "Alpha" at width 7 gets two blanks.
std::string padded(const std::string& text, int width) {
    std::string field = text.substr(0, static_cast<std::size_t>(width));
    field.resize(static_cast<std::size_t>(width), ' ');
    return field;
}

// Texts as they go into the record, without conversion; vendorRecord cuts or pads each to its
// field's length.
struct Vendor {
    std::string name;
    std::string number; // five digits
    std::string territory;
    std::string purchased; // MMDDYY
};

// Starts from an all-blank record, so fields not put here hold spaces. Each put replaces a field's
// length by text of that same length; a different length would shift the later fields and change
// the record size that WRTREC relies on.
std::string vendorRecord(const Vendor& v) {
    std::string record(kApVendorLength, ' ');
    auto put = [&](int field, const std::string& text) {
        record.replace(static_cast<std::size_t>(layout_fieldOffset(kApVendorRecord, field)),
                       static_cast<std::size_t>(kApVendorRecord.fields[field].length),
                       padded(text, kApVendorRecord.fields[field].length));
    };
    put(kNameField, v.name);
    put(kNumberField, v.number);
    put(kTerritoryField, v.territory);
    put(kPurchaseDateField, v.purchased);
    put(50, "A");
    return record;
}

// The provider: vendors by name, number, territory and last purchase.
class VendorSearch : public CSqlSearchDlg {
public:
    // These members describe the vendors to the base class and must stand before the window builds
    // its filters or opens. mainFields has to be the layout vendorRecord packs with, and keyField
    // decides what GetChosenKey returns.
    VendorSearch() : CSqlSearchDlg(4021, nullptr) {
        moduleKind = SqlSearchPayables;
        mainFile = kVendorFile;
        mainIndex = kVendorKey;
        mainFields = &kApVendorRecord;
        keyField = kNumberField;
    }
    std::string MirrorTableName() override { return "AP_Vendors_01"; }
    // The statement's form depends on mirror at the time BuildQuery runs: the mirror's table
    // carries the alias t1, the server's has none. ColumnRef follows the same flag, giving
    // t1.`Territory` or plain `Territory`.
    std::string SelectClause() override {
        return mirror ? "SELECT t1.CtreeDRN FROM AP_Vendors_01 t1" : "SELECT CtreeDRN FROM AP_Vendors_01";
    }
    // The leading blank is needed because this text directly follows the select clause. Filter
    // conditions are then joined to it with AND, so there must be a WHERE even when no filter is
    // filled in.
    std::string BaseWhere() override { return " WHERE " + ColumnRef(SideMain, "Active Status") + " <> 'N'"; }
    // The order matters twice: the conditions in the statement follow it, and Layout expects the
    // inputs from left to right in it, with the purchase date last, next to the search button.
    void AddFilters() override {
        AddFilter(SideMain, kNameField, "Name", -1, -1, nullptr);
        AddFilter(SideMain, kNumberField, "Vendor", -1, -1, nullptr);
        AddFilter(SideMain, kTerritoryField, "Territory", -1, -1, nullptr);
        AddFilter(SideMain, kPurchaseDateField, "Purchased", -1, -1, nullptr);
    }
    void AddColumns() override {
        AddColumn(SideMain, kNumberField, "", -1, -1);
        AddColumn(SideMain, kNameField, "", -1, -1);
        AddColumn(SideMain, kPurchaseDateField, "", -1, -1);
    }
    // With territoryAlone set, the territory filter asks to be the last condition: singleCondition
    // makes the base class keep the name condition built before it and leave out the date after
    // it. The value arrives ready for the route, as ? on the mirror or as a quoted literal such as
    // 'N' on the server, so it must not be quoted again.
    std::string FilterCondition(int side, int field, const FieldDef& entry, QWidget* input, const std::string& value,
                                const std::string& second) override {
        if (field == kTerritoryField && territoryAlone) {
            singleCondition = 1;
            return ColumnRef(SideMain, entry.name) + " = " + value;
        }
        return CSqlSearchDlg::FilterCondition(side, field, entry, input, value, second);
    }
    // Counts the searches that really start, which is how ResultDisplay sees that a call to
    // RunSearch was ignored.
    void BeforeSearch() override { ++searches; }
    // Calls RunSearch from within ResetFilters on purpose. The base class has to ignore that call,
    // so searches must not rise during a reset.
    void ResetFilter(int, int, QWidget*) override {
        // A filter's default coming back must not start a search.
        RunSearch(0, -1);
    }
    bool territoryAlone = false;
    int searches = 0;
};

// Each test gets its own folder with an empty vendor file and session globals pointing to it. The
// server and the mirror start only when a test asks. The mirror is a copy taken by mirrorNow, so
// records added later are known to the data file and the server but not to the mirror.
class SqlSearch : public ::testing::Test {
protected:
    void SetUp() override {
        root = folder.path().string();
        fs::create_directories(folder.path() / "ap");
        fs::create_directories(folder.path() / "tmpData");
        fs::create_directories(folder.path() / "resource");
        g_session.winBasePath = root;
        g_session.unixBasePath = root;
        g_session.sharedTempFolder = root + "/tmpData";
        g_session.user = "clerk";
        g_session.password = "clerk-pass";
        g_session.userId = 7;
        g_session.invClient = g_session.apClient = "01";
        g_session.apPath = root + "/ap";
        // Changes two values of the current host settings and keeps the others; TearDown puts the
        // defaults back.
        HostSettings host = host_settings();
        host.timeoutSeconds = 10;
        host.infoPassword = "info";
        host_setSettings(host);
        // The ISAM layer must be initialised before the files can be created, and CLISAM in
        // TearDown closes it with them.
        INTISAM(12, 12, 4);
        vendors = root + "/ap/apvendor.01";
        ASSERT_EQ(CREDAT(kVendorFile, vendors.c_str(), kApVendorLength, 4096, ISAM_SHARED), 0);
        // The key is five bytes long, the width to which add() pads the vendor number.
        ASSERT_EQ(CREIDX(kVendorKey, (root + "/ap/apvendi.01").c_str(), 5, 0, 0, 0, 4096, ISAM_SHARED), 0);
    }
    // Undoes the process-wide state, since the next test may run in the same process: open files,
    // the database, the socket variable, the server, the session and the host settings. admin is
    // null when no test database was sought or found, and then nothing is dropped.
    void TearDown() override {
        CLISAM();
        if (admin) {
            mysql_query(admin, ("DROP DATABASE IF EXISTS `" + database + "`").c_str());
            mysql_close(admin);
        }
        unsetenv("MYSQL_UNIX_PORT");
        appserver.stop();
        g_session = SessionEnvironment{};
        host_setSettings(HostSettings{});
    }
    bool start(const std::string& extra) { return appserver.start(extra); }
    void stop() { appserver.stop(); }
    std::string log() const { return appserver.log(); }

    // Reserves a record, writes it, then enters its key, so the index never points to an unwritten
    // record. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value. byNumber keeps the address for later comparison with the search results.
    long add(const Vendor& v) {
        const long address = NEWREC(kVendorFile);
        EXPECT_EQ(WRTREC(kVendorFile, address, vendorRecord(v).data()), 0);
        EXPECT_EQ(ADDKEY(kVendorKey, padded(v.number, 5).data(), address, 0), 0);
        byNumber[v.number] = address;
        return address;
    }
    // The values are chosen to overlap: "00123" and "01230" both contain 123, "apt1." contains the
    // alias text "t1.", and "NN" is longer than the territory field. Without the apostrophe vendor
    // four records remain, none of which contains a quote.
    void sample(bool apostrophe = true) {
        if (apostrophe)
            add({"O'Brien Lumber", "00123", "S", "011526"});
        for (const Vendor& v : {Vendor{"Alpha Supply", "00010", "N", "031526"},
                                Vendor{"apt1. Rentals", "00200", "N", "121525"},
                                Vendor{"Beta Tools", "01230", "N", "031026"},
                                Vendor{"Gamma_Parts", "00300", "NN", "061525"}})
            add(v);
    }
    // The default version is above the oldest one the window accepts, which lies between 2.104 and
    // 2.105 according to AnOldOrMissingServerCancelsTheWindow.
    bool startServer(const std::string& version = "2.110") {
        return start("basepath=" + root + "\nfolder.ap=" + root + "/ap\nserverversion=" + version + "\n");
    }
    // The mirror of the vendors as they stand now; false when the suite runs without a server.
    bool mirrorNow() {
        // The database, the connection and the settings files are made on the first call only; a
        // further call in the same test just loads the vendor file again.
        if (!admin) {
            auto found = testMariadb();
            if (!found)
                return false;
            server = *found;
            // The process id keeps test processes that run side by side on one database server out
            // of each other's tables.
            database = "qs_" + std::to_string(getpid());
            // The client library takes its default socket from this variable, so a connection to
            // "localhost" reaches the test server instead of one installed on the machine.
            setenv("MYSQL_UNIX_PORT", server.socket.c_str(), 1);
            admin = mysql_init(nullptr);
            // Must be set before connecting. With a single-byte character set a byte such as \xe9
            // is a character of its own, as the escaping test needs.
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
            // The file holds the database password, so only its owner may read it; the same goes
            // for sqlserver.ctl below.
            chmod(folder.file("mirror.conf").c_str(), 0600);
            fs::create_directories(folder.path() / "rowmirror");
            // The lines count by position: host, user, password, database.
            folder.write("rowmirror/sqlserver.ctl",
                         "localhost\n" + server.user + "\n" + server.password + "\n" + database + "\n");
            chmod(folder.file("rowmirror/sqlserver.ctl").c_str(), 0600);
        }
        const std::string settings = folder.file("mirror.conf");
        // The list must end with a null pointer, and settings and vendors must live until the
        // spawn. posix_spawn does not search PATH, so QOR_SQLMIRROR has to be a path to the
        // program.
        const char* argv[] = {QOR_SQLMIRROR, "--settings", settings.c_str(), "--load", vendors.c_str(), nullptr};
        pid_t child = -1;
        if (posix_spawn(&child, QOR_SQLMIRROR, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            return false;
        int status = 0;
        // Waiting makes the load complete before mirrorNow returns, so a test can query the table
        // at once. A loader ended by a signal counts as failed, like one with a nonzero exit code.
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    long mirrorRows() {
        // A missing table gives -1, which equals none of the expected counts.
        if (mysql_query(admin, ("SELECT COUNT(*) FROM `" + database + "`.AP_Vendors_01").c_str()) != 0)
            return -1;
        MYSQL_RES* r = mysql_store_result(admin);
        // COUNT(*) without grouping returns exactly one row with a number in it, so row[0] can be
        // read without a check.
        MYSQL_ROW row = mysql_fetch_row(r);
        long n = std::atol(row[0]);
        mysql_free_result(r);
        return n;
    }
    // The mirror's settings as a program on the database's own machine reads them: "localhost"
    // there is the fixture server's socket, not the command server's address.
    void readMirrorSettings(VendorSearch& d) {
        // The session's server name is emptied only while the settings are read, then restored,
        // because the window still needs the command server. Call this before OnInitDialog, which
        // chooses the route.
        const std::string server = g_session.server;
        g_session.server.clear();
        d.access.ReadDefaultSettings();
        g_session.server = server;
    }
    // A set leaves the order of the rows out of the comparison, so only which records were found
    // counts.
    std::set<long> found(VendorSearch& d) const {
        std::set<long> out;
        for (const auto& e : d.records)
            out.insert(e.address);
        return out;
    }
    // The records must have been added before: a number not in byNumber is entered there with
    // address 0, and the comparison then fails.
    std::set<long> addresses(std::initializer_list<const char*> numbers) {
        std::set<long> out;
        for (const char* n : numbers)
            out.insert(byNumber[n]);
        return out;
    }
    // The bytes of the data file only, without the index, for a comparison before and after.
    std::string kitBytes() const {
        std::string bytes;
        file_readAll(vendors.c_str(), bytes);
        return bytes;
    }

    // Declared before appserver, which is built from it and is therefore destroyed first.
    TempFolder folder;
    StandInServer appserver{folder};
    std::string root, vendors;
    std::map<std::string, long> byNumber;
    TestMariadb server;
    std::string database;
    // Non-null once mirrorNow has begun its setup; both its first-call branch and the clean-up in
    // TearDown depend on it.
    MYSQL* admin = nullptr;
    ScriptedMessages messages;
};

// Today's range of a preset, as the combo computes it, in ISO form.
std::pair<std::string, std::string> isoRange(int preset) {
    DateRangeDates dates;
    dates.outputForm = DateRangeDates::FormIso;
    char start[24], end[24];
    dates.ComputeRange(preset, start, end);
    return {start, end};
}

// Needs neither a server nor a mirror: the route is set by hand and the statement is only built,
// never run.
TEST_F(SqlSearch, StatementsOfEachRoute) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> filters; // field, text (date: the preset)
        bool territoryAlone;
        // A negative limit leaves out the LIMIT clause and also the closing semicolon, as the last
        // case shows.
        int limit;
        std::string mirror;
        std::vector<std::string> params;
        std::string server;
    };
    const std::string where = " WHERE t1.`Active Status` <> 'N'";
    const std::string serverWhere = " WHERE `Active Status` <> 'N'";
    // The date cases choose preset 4 and expect this range, so RangeLast30Days and that 4 must
    // stand for the same preset.
    const auto [from, to] = isoRange(DateRangeDates::RangeLast30Days);
    // The mirror's text holds a ? for each value and the values travel in params; the server's
    // text holds quoted literals. So O'Brien stays as typed in the parameter but becomes O\'Brien
    // in the literal. "00123" loses its zeros and is searched as %123%, while the one-character
    // territory is compared with = instead of LIKE. "apt1." must keep its "t1." on the server,
    // where the column names have no alias.
    const Case cases[] = {
        {"no filter", {}, false, 800,
         "SELECT t1.CtreeDRN FROM AP_Vendors_01 t1" + where + " ORDER BY `Name 1` LIMIT 800;", {},
         "SELECT CtreeDRN FROM AP_Vendors_01" + serverWhere + " ORDER BY `Name 1` LIMIT 800;"},
        {"contains", {{kNameField, "lumber"}}, false, 800,
         "SELECT t1.CtreeDRN FROM AP_Vendors_01 t1" + where + " AND t1.`Name 1` LIKE ? ORDER BY `Name 1` LIMIT 800;",
         {"%lumber%"},
         "SELECT CtreeDRN FROM AP_Vendors_01" + serverWhere + " AND `Name 1` LIKE '%lumber%' ORDER BY `Name 1` LIMIT 800;"},
        {"length 1", {{kTerritoryField, "N"}}, false, 800,
         "SELECT t1.CtreeDRN FROM AP_Vendors_01 t1" + where + " AND t1.`Territory` = ? ORDER BY `Name 1` LIMIT 800;",
         {"N"}, "SELECT CtreeDRN FROM AP_Vendors_01" + serverWhere + " AND `Territory` = 'N' ORDER BY `Name 1` LIMIT 800;"},
        {"date range", {{kPurchaseDateField, "4"}}, false, 800,
         "SELECT t1.CtreeDRN FROM AP_Vendors_01 t1" + where +
             " AND t1.`Last Purch Date` BETWEEN ? AND ? ORDER BY `Name 1` LIMIT 800;",
         {from, to},
         "SELECT CtreeDRN FROM AP_Vendors_01" + serverWhere + " AND `Last Purch Date` BETWEEN '" + from + "' AND '" +
             to + "' ORDER BY `Name 1` LIMIT 800;"},
        {"identifier zeros", {{kNumberField, "00123"}}, false, 800,
         "SELECT t1.CtreeDRN FROM AP_Vendors_01 t1" + where + " AND t1.`Vendor Number` LIKE ? ORDER BY `Name 1` LIMIT 800;",
         {"%123%"},
         "SELECT CtreeDRN FROM AP_Vendors_01" + serverWhere + " AND `Vendor Number` LIKE '%123%' ORDER BY `Name 1` LIMIT 800;"},
        {"apostrophe", {{kNameField, "O'Brien"}}, false, 800,
         "SELECT t1.CtreeDRN FROM AP_Vendors_01 t1" + where + " AND t1.`Name 1` LIKE ? ORDER BY `Name 1` LIMIT 800;",
         {"%O'Brien%"},
         "SELECT CtreeDRN FROM AP_Vendors_01" + serverWhere + " AND `Name 1` LIKE '%O\\'Brien%' ORDER BY `Name 1` LIMIT 800;"},
        {"single condition", {{kNameField, "a"}, {kTerritoryField, "N"}, {kPurchaseDateField, "4"}}, true, 800,
         "SELECT t1.CtreeDRN FROM AP_Vendors_01 t1" + where +
             " AND t1.`Name 1` LIKE ? AND t1.`Territory` = ? ORDER BY `Name 1` LIMIT 800;",
         {"%a%", "N"},
         "SELECT CtreeDRN FROM AP_Vendors_01" + serverWhere +
             " AND `Name 1` LIKE '%a%' AND `Territory` = 'N' ORDER BY `Name 1` LIMIT 800;"},
        {"alias in a value", {{kNameField, "apt1."}}, false, -1,
         "SELECT t1.CtreeDRN FROM AP_Vendors_01 t1" + where + " AND t1.`Name 1` LIKE ? ORDER BY `Name 1`", {"%apt1.%"},
         "SELECT CtreeDRN FROM AP_Vendors_01" + serverWhere + " AND `Name 1` LIKE '%apt1.%' ORDER BY `Name 1`"},
    };
    for (const Case& c : cases) {
        for (int mirror : {1, 0}) {
            SCOPED_TRACE(std::string(c.name) + (mirror ? " mirror" : " server"));
            VendorSearch d;
            // The route and the options have to be set before the filters are built and BuildQuery
            // reads them.
            d.mirror = mirror;
            d.rowLimit = c.limit;
            d.territoryAlone = c.territoryAlone;
            d.BuildFiltersAndColumns();
            for (const auto& [field, text] : c.filters) {
                // A date filter is a choice of preset, so its text is turned into a number; the
                // others take the text as typed.
                if (field == kPurchaseDateField)
                    d.SetFilterPreset(0, field, std::atoi(text.c_str()));
                else
                    d.SetFilterText(0, field, text.c_str());
            }
            const SqlStatement s = d.BuildQuery();
            EXPECT_EQ(s.text, mirror ? c.mirror : c.server);
            // On the server route the list must be empty, since the values are already in the
            // text.
            EXPECT_EQ(s.params, mirror ? c.params : std::vector<std::string>{});
        }
    }
}

TEST_F(SqlSearch, BothRoutesFindTheSameRecords) {
    sample();
    // Loaded after sample(), because the mirror holds only the records present at the time of
    // loading.
    const bool withMirror = mirrorNow();
    ASSERT_TRUE(startServer()) << log();
    struct Case {
        int field;
        const char* text;
        std::set<long> expected;
    };
    const Case cases[] = {
        {0, "", addresses({"00010", "00123", "00200", "01230", "00300"})},
        {kNameField, "lumber", addresses({"00123"})},
        {kNameField, "O'Brien", addresses({"00123"})},
        {kNameField, "apt1.", addresses({"00200"})},
        {kNameField, "a_p", addresses({"00010", "00300"})}, // typed wildcards stay wildcards: "Alp", "a_P"
        {kTerritoryField, "N", addresses({"00010", "00200", "01230", "00300"})}, // "NN" is cut to one
        {kNumberField, "00123", addresses({"00123", "01230"})},
    };
    // The mirror must come first: its pass ends by dropping the table, and that makes the next
    // window choose the server. Without a test database only the server pass runs.
    for (int route : {1, 0}) {
        if (route == 1 && !withMirror)
            continue;
        VendorSearch d;
        readMirrorSettings(d);
        ASSERT_TRUE(d.OnInitDialog()) << messages.texts().size();
        ASSERT_EQ(d.mirror, route) << "the route chosen by the mirror's state";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(route ? "mirror " : "server ") + c.text);
            // One window runs all the cases, so the previous case's filter has to be cleared or
            // its condition would be added to the next.
            d.ResetFilters(0, 0);
            if (c.field)
                d.SetFilterText(0, c.field, c.text);
            d.RunSearch(0, -1);
            EXPECT_EQ(found(d), c.expected);
        }
        // A row holds the live record.
        d.ResetFilters(0, 0);
        d.SetFilterText(0, kNameField, "Alpha");
        d.RunSearch(0, -1);
        ASSERT_EQ(d.list()->GetRowCount(), 1);
        EXPECT_EQ(d.list()->GetItemText(0, d.FindColumn(0, kNameField)), "Alpha Supply");
        // The list shows the number without its leading zeros, while GetChosenKey below returns
        // the full five digits of the key.
        EXPECT_EQ(d.list()->GetItemText(0, d.FindColumn(0, kNumberField)), "10");
        d.list()->SetRowState(0, RPT_SELECT);
        EXPECT_EQ(d.GetChosenKey(), "00010");
        if (withMirror && route == 1) {
            // Without the mirror the next window takes the server.
            mysql_query(admin, ("DROP TABLE `" + database + "`.AP_Vendors_01").c_str());
        }
    }
    // The text after << is evaluated only when the check fails, and then there is at least one
    // message to index.
    EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
}

TEST_F(SqlSearch, TheMirrorServesUntilItIsMoreThanFiveRecordsBehind) {
    for (int i = 0; i < 1000; ++i)
        add({"Vendor " + std::to_string(i), num_printf("%05d", i + 1), "N", "010126"});
    if (!mirrorNow())
        GTEST_SKIP() << "no test server: run through ctest, which starts one (QOR_MARIADB_DIR)";
    ASSERT_TRUE(startServer()) << log();
    ASSERT_EQ(mirrorRows(), 1000);
    // These five are written after the load, so the mirror lacks them. 1,005 - 1,000 = 5 is still
    // accepted; the sixth, added further down, tips the choice to the server.
    for (int i = 1000; i < 1005; ++i)
        add({"Late " + std::to_string(i), num_printf("%05d", i + 1), "N", "010126"});
    {
        VendorSearch d;
        readMirrorSettings(d);
        ASSERT_TRUE(d.OnInitDialog());
        EXPECT_EQ(d.mirror, 1) << "1,005 records beside 1,000 rows";
        EXPECT_TRUE(d.filterButton()->isVisibleTo(&d));
    }
    add({"Late 1005", "01006", "N", "010126"});
    VendorSearch d;
    readMirrorSettings(d);
    ASSERT_TRUE(d.OnInitDialog());
    EXPECT_EQ(d.mirror, 0) << "1,006 records beside 1,000 rows";
    EXPECT_FALSE(d.filterButton()->isVisibleTo(&d)) << "the configured filters need the mirror";
    d.SetFilterText(0, kNameField, "Late");
    d.RunSearch(0, -1);
    // Late 1000 to Late 1004 and Late 1005 make six. All of them are missing in the mirror, so
    // finding them shows that the data file was searched.
    EXPECT_EQ(d.records.size(), 6u) << "the server lists the records the mirror lacks";
}

// Compares the program's own quoting with that of a live connection, which is why the test needs
// the database although it runs no search.
TEST_F(SqlSearch, TheServerRoutesLiteralsEscapeAsTheMirrorsConnection) {
    if (!mirrorNow())
        GTEST_SKIP() << "no test server: run through ctest, which starts one (QOR_MARIADB_DIR)";
    // The string with the zero byte is given its length, as it would otherwise end there. "%_" is
    // included because wildcards are not quoting characters.
    const std::string values[] = {"plain", "O'Brien", "\\'", "\"quoted\"", std::string("nul\0", 4), "line\nfeed\r",
                                  "ctrl\x1aZ", "%_", "caf\xe9"};
    for (const std::string& v : values)
        EXPECT_EQ(sqlsearch_literal(v), "'" + sqldb_escape(admin, v) + "'") << v;
}

TEST_F(SqlSearch, AnOldOrMissingServerCancelsTheWindow) {
    struct Case {
        const char* version; // null: no server
        bool opens;
    };
    // The two versions lie on either side of the limit: 2.104 is refused, 2.105 opens. A server
    // that cannot be reached must cancel with the same message as an old one.
    for (const Case& c : {Case{"2.104", false}, Case{nullptr, false}, Case{"2.105", true}}) {
        SCOPED_TRACE(c.version ? c.version : "no server");
        // Ends the server of the previous round, so that the case without a version really has
        // none.
        stop();
        if (c.version)
            ASSERT_TRUE(startServer(c.version)) << log();
        else
            g_session.serverPort = 1;
        messages.clear();
        VendorSearch d;
        EXPECT_EQ(d.OnInitDialog(), c.opens);
        if (c.opens) {
            EXPECT_TRUE(messages.texts().empty());
            continue;
        }
        // Stops the test if no message was shown, since back() on an empty list is undefined.
        ASSERT_FALSE(messages.shown().empty());
        EXPECT_EQ(messages.shown().back().text, "QOR Server Version too old, Contact Tessaly Data");
        EXPECT_EQ(messages.shown().back().caption, "Server");
    }
}

TEST_F(SqlSearch, HostileTextsFindNothingAndChangeNothing) {
    // Without O'Brien Lumber, because the single quote among the texts would rightly find that
    // vendor.
    sample(false);
    const bool withMirror = mirrorNow();
    ASSERT_TRUE(startServer()) << log();
    const std::string before = kitBytes();
    // Quotes, backslashes, comment marks, a zero byte and a text far longer than the name field.
    // No name of the sample contains any of them, so each search has to come back empty.
    const std::string hostile[] = {"'", "\\'", "\\\\'", "'; DROP TABLE t; --", "%'/*", "\"",
                                   std::string("x\0y", 3), std::string(10000, 'x')};
    for (int route : {1, 0}) {
        if (route == 1 && !withMirror)
            continue;
        VendorSearch d;
        readMirrorSettings(d);
        ASSERT_TRUE(d.OnInitDialog());
        ASSERT_EQ(d.mirror, route);
        for (const std::string& text : hostile) {
            SCOPED_TRACE((route ? "mirror " : "server ") + text.substr(0, 20));
            messages.clear();
            d.ResetFilters(0, 0);
            // The input takes what it can hold; the statement gets it whole as a value.
            d.SetFilterText(0, kNameField, text.c_str());
            d.RunSearch(0, -1);
            EXPECT_TRUE(d.records.empty());
            EXPECT_EQ(d.list()->GetRowCount(), 1) << "the no-results row";
        }
        if (route == 1) {
            EXPECT_EQ(mirrorRows(), 4) << "the mirror's table intact";
            // As in BothRoutesFindTheSameRecords, losing the table sends the second pass to the
            // server.
            mysql_query(admin, ("DROP TABLE `" + database + "`.AP_Vendors_01").c_str());
        }
    }
    // The search must only read: the data file is the same byte for byte and still counts the four
    // records of the sample.
    EXPECT_EQ(kitBytes(), before);
    EXPECT_EQ(DATENT(kVendorFile), 4);
}

TEST_F(SqlSearch, ResultDisplay) {
    ASSERT_TRUE(startServer()) << log();
    // Names run from "Bulk 000" to "Bulk 499" with three digits, so the order by name is also the
    // numeric order, and row n shows number n.
    for (int i = 0; i < 500; ++i)
        add({num_printf("Bulk %03d", i), num_printf("%05d", i + 1), "N", "010126"});
    // Written before the window opens, as the window reads its configured columns then. After the
    // title line each entry takes three lines: field, heading and width.
    folder.write("ap/vendfinder.01", "Vendor finder\n16\nYTD\n10\n13#\nComments\n0\n14\nHidden\n0\n");
    VendorSearch d;
    ASSERT_TRUE(d.OnInitDialog());
    ASSERT_EQ(d.mirror, 0);
    d.resize(900, 600);
    d.show();
    // The columns: the message column, the provider's three (the date 8 wide, widened to its
    // title "Last Purch Date" and 2), the configured one of width 10 and none for width 0, the spacer.
    CReportCtrl* list = d.list();
    ASSERT_EQ(list->GetColumnCount(), 6);
    // "Last Purch Date" has 15 characters, and 15 + 2 = 17.
    EXPECT_EQ(list->columnWidthChars(d.FindColumn(0, kPurchaseDateField)), 17);
    EXPECT_GE(d.FindColumn(0, 16), 0);
    EXPECT_LT(d.FindColumn(0, 14), 0);

    // The message row before any search, and when nothing is found.
    ASSERT_EQ(list->GetRowCount(), 1);
    EXPECT_EQ(list->GetItemText(0, 2), "<br> <b>* Type or select criteria to search *</b>");
    d.SetFilterText(0, kNameField, "Nobody");
    d.RunSearch(0, -1);
    ASSERT_EQ(list->GetRowCount(), 1);
    EXPECT_EQ(list->GetItemText(0, 2), "<br> <b>* No results found, modify criteria and try again *<b>");
    EXPECT_EQ(list->GetCellTextColor(0, 2), rgbColor(112, 112, 112));

    // 499 records are read and shown at once.
    d.ResetFilters(0, 0);
    d.SetFilterText(0, kNameField, "Bulk 4");
    d.RunSearch(0, -1);
    // Only "Bulk 400" to "Bulk 499" contain "Bulk 4", hence 100 rows beginning with 400.
    ASSERT_EQ(d.records.size(), 100u);
    EXPECT_EQ(list->GetItemText(0, d.FindColumn(0, kNameField)), "Bulk 400");
    add({"Bulk extra", "09999", "N", "010126"});
    d.ResetFilters(0, 0);
    d.SetFilterText(0, kNameField, "Bulk");
    // 501 vendors now match, but the limit stops at 499, just below the size at which the list
    // fills on demand. "Bulk extra" sorts after the digits, so the last row is "Bulk 498".
    d.rowLimit = 499;
    d.RunSearch(0, -1);
    ASSERT_EQ(d.records.size(), 499u);
    ASSERT_EQ(list->GetRowCount(), 499);
    EXPECT_EQ(list->GetItemText(498, d.FindColumn(0, kNameField)), "Bulk 498");

    // 500 fill on demand: only the rows shown are read.
    auto shown = [&](int row, int column) {
        return list->model()->data(list->model()->index(row, column)).toString().toStdString();
    };
    d.rowLimit = 800;
    const long beforeSearch = d.recordReads;
    d.RunSearch(0, -1);
    ASSERT_EQ(d.records.size(), 501u);
    ASSERT_EQ(list->GetRowCount(), 501);
    QApplication::processEvents();
    const long afterSearch = d.recordReads;
    // At most 111 reads for 501 rows: filling the whole list at once would exceed this bound.
    EXPECT_LE(afterSearch - beforeSearch, 51 + 60);
    list->scrollToBottom();
    // The repaint is forced so that the rows now in view are requested before the reads are
    // counted.
    list->viewport()->repaint();
    QApplication::processEvents();
    EXPECT_EQ(shown(500, d.FindColumn(0, kNameField)), "Bulk extra");
    EXPECT_LT(d.recordReads - afterSearch, 100) << "reads " << d.recordReads - afterSearch;

    // A record deleted since the search loses its row when it is shown.
    const long gone = d.records[450].address;
    ASSERT_EQ(RETREC(kVendorFile, gone), 0);
    EXPECT_EQ(shown(450, d.FindColumn(0, kNameField)), "");
    // The row is not removed while the model is answering for it but later, from the event loop,
    // so the events must run before the count is checked: 501 - 1 = 500.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(list->GetRowCount(), 500);
    EXPECT_TRUE(std::none_of(d.records.begin(), d.records.end(), [gone](const auto& e) { return e.address == gone; }));

    // Search while the filters are being reset does nothing.
    const int searches = d.searches;
    d.ResetFilters(0, 0);
    EXPECT_EQ(d.searches, searches);
    d.hide();
}

TEST_F(SqlSearch, TheInventoryKindShowsItsMessageInColumnOne) {
    ASSERT_TRUE(startServer()) << log();
    VendorSearch d;
    // The kind decides the message's column, 1 here and 2 for payables, and must be set before the
    // window opens. The configured filters and columns are switched off in the next line.
    d.moduleKind = SqlSearchInventory;
    d.filtersFromConfig = d.columnsFromConfig = 0;
    ASSERT_TRUE(d.OnInitDialog());
    d.SetFilterText(0, kNameField, "Nobody");
    d.RunSearch(0, -1);
    ASSERT_EQ(d.list()->GetRowCount(), 1);
    EXPECT_EQ(d.list()->GetItemText(0, 1), "<br> <b>* No results found, modify criteria and try again *<b>");
    EXPECT_EQ(d.list()->GetCellTextColor(0, 1), rgbColor(112, 112, 112));
}

TEST_F(SqlSearch, Layout) {
    struct Case {
        int buttonStyle;
        bool panel;
        int lookup;
        QRect list;
        QPoint firstFilter;
        // Only y is used: a negative one skips the button's checks, and x is not compared.
        QPoint search;
    };
    // A client area of 900 by 600, four top-bar filters.
    const Case cases[] = {
        {8, false, 0, QRect(0, 60, 900, 517), QPoint(25, 28), QPoint(0, 28)},
        {8, true, 0, QRect(0, 60, 650, 517), QPoint(25, 28), QPoint(0, 28)},
        {8, false, 1, QRect(0, 60, 900, 540), QPoint(25, 28), QPoint(0, 28)},
        {0x20, false, 0, QRect(0, 18, 900, 559), QPoint(25, 28), QPoint(-1, -1)},
        {0x40, false, 0, QRect(0, 0, 900, 577), QPoint(25, 28), QPoint(0, 28)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttonStyle);
        VendorSearch d;
        d.buttonStyle = c.buttonStyle;
        d.lookupMode = c.lookup;
        d.filterPanelShown = c.panel ? 1 : 0;
        d.BuildFiltersAndColumns();
        d.resize(900, 600);
        // Called directly because the window is never shown; it works from the size set just
        // before.
        d.LayoutControls();
        EXPECT_EQ(d.list()->geometry(), c.list);
        QWidget* first = d.GetFilterWindow(0, kNameField);
        EXPECT_EQ(first->pos(), c.firstFilter);
        EXPECT_EQ(first->height(), 24);
        QWidget* second = d.GetFilterWindow(0, kNumberField);
        EXPECT_EQ(second->x(), first->x() + first->width() + 1) << "one pixel apart";
        if (c.search.y() >= 0) {
            QWidget* last = d.GetFilterWindow(0, kPurchaseDateField);
            // The button follows the purchase date because AddFilters adds that filter last.
            EXPECT_EQ(d.searchButton()->x(), last->x() + last->width() + 5);
            EXPECT_EQ(d.searchButton()->y(), 28);
            EXPECT_EQ(d.searchButton()->width(), 80);
        }
    }
}

} // namespace
