// The library's access layer, its result list and the quick SQL report against a real MariaDB
// server (fixture mariadb).
#include "mysqlaccess.h"
#include "quicksqlreportdlg.h"
#include "sqlresultlist.h"

#include "isam.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "testmariadb.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Gives each test a database of its own on the shared test server. Tables are made and filled
// through the raw connection `admin`, apart from the library under test, which finds the same
// database through the settings file below g_session.winBasePath. A test can therefore change or
// remove those settings and still reach its data.
class SqlAccess : public testing::Test {
protected:
    void SetUp() override {
        auto found = testMariadb();
        // GTEST_SKIP returns from SetUp at once, so `admin` is still null when TearDown runs. A
        // derived SetUp has to check IsSkipped() itself.
        if (!found)
            GTEST_SKIP() << "no test server: run through ctest, which starts one (QOR_MARIADB_DIR)";
        server = *found;
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process id keep databases apart when several test processes share the
        // server, for example qa_TableNamesMatchExactly_4711. The server limits a database name to
        // 64 characters, and one test appends "_missing", so test names can't grow freely.
        database = "qa_" + std::string(test->name()) + "_" + std::to_string(getpid());
        // "localhost" reaches the server through the client library's default socket.
        setenv("MYSQL_UNIX_PORT", server.socket.c_str(), 1);
        admin = mysql_init(nullptr);
        // Has to come before the connect to take effect. With latin1 a byte such as \xE9 in a
        // test's statement counts as one character, not as broken UTF-8.
        mysql_options(admin, MYSQL_SET_CHARSET_NAME, "latin1");
        ASSERT_NE(mysql_real_connect(admin, "localhost", server.user.c_str(), server.password.c_str(), nullptr, 0,
                                     server.socket.c_str(), 0),
                  nullptr)
            << mysql_error(admin);
        sql("CREATE DATABASE `" + database + "`");
        sql("USE `" + database + "`");
        g_session.winBasePath = base.path().string();
        g_session.server = "localhost";
        writeSettings(database);
    }

    // Also runs after a skipped or failed SetUp, hence the null check and IF EXISTS. The
    // environment variable and g_session are process-wide and would otherwise carry this test's
    // server and folder into the next one.
    void TearDown() override {
        if (admin) {
            sql("DROP DATABASE IF EXISTS `" + database + "`");
            mysql_close(admin);
        }
        unsetenv("MYSQL_UNIX_PORT");
        g_session = SessionEnvironment{};
    }

    // ASSERT_EQ leaves only this helper when a statement fails. The calling test is marked as
    // failed but carries on with its next line.
    void sql(const std::string& statement) {
        ASSERT_EQ(mysql_query(admin, statement.c_str()), 0) << statement << ": " << mysql_error(admin);
    }

    // Writes the four lines host, user, password and database. There is no line for the socket,
    // which is why SetUp puts it in the environment. Tests call this again to point the library at
    // another database.
    void writeSettings(const std::string& db) {
        std::filesystem::create_directories(base.path() / "rowmirror");
        base.write("rowmirror/sqlserver.ctl", "localhost\n" + server.user + "\n" + server.password + "\n" + db + "\n");
        // The file holds the password, so the permissions are replaced by read and write for the
        // owner alone.
        std::filesystem::permissions(base.path() / "rowmirror/sqlserver.ctl",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }

    // Turns a list into one string per row with '|' between the cells, so a whole list compares in
    // one expectation. Empty cells stay countable: "<b>N</b> Note|||" is a row of four columns
    // whose last three are empty, and a list of one column gives the bare text.
    std::vector<std::string> cells(const CReportCtrl& list) {
        std::vector<std::string> out;
        for (int r = 0; r < list.GetRowCount(); ++r) {
            std::string line;
            for (int c = 0; c < list.GetColumnCount(); ++c)
                line += (c ? "|" : "") + list.GetItemText(r, c);
            out.push_back(line);
        }
        return out;
    }

    TestMariadb server;
    std::string database;
    // Owned by the fixture. Null means SetUp never got as far as the server, and TearDown then has
    // nothing to drop or close.
    MYSQL* admin = nullptr;
    TempFolder base;
    // Collects the texts the library would show, so a test can check both the wording and that
    // nothing was shown.
    ScriptedMessages messages;
};

TEST_F(SqlAccess, QueriesKeepTheirRowsAsText) {
    sql("CREATE TABLE t (n INT, name VARCHAR(20), amount DOUBLE)");
    sql("INSERT INTO t VALUES (1, 'one', 1.5), (2, NULL, NULL), (3, 'three', 3)");
    CMySqlAccess access;
    ASSERT_EQ(access.Query("SELECT n, name, amount FROM t ORDER BY n", 0), 1) << sqldb_lastError();
    EXPECT_EQ(access.columnCount, 3);
    EXPECT_EQ(access.rowCount, 3);
    EXPECT_STREQ(access.GetCell(0, 1), "one");
    EXPECT_STREQ(access.GetCell(1, 1), "") << "a NULL cell is an empty text";
    EXPECT_STREQ(access.GetCell(3, 0), "") << "a row past the count";
    EXPECT_STREQ(access.GetCell(0, 3), "") << "a column past the count";
    EXPECT_STREQ(access.GetCell(-1, 0), "");
    EXPECT_EQ(access.connection, nullptr) << "the connection is closed after each statement";

    // The format is filled in printf style, giving n > 1, which leaves rows 2 and 3.
    ASSERT_EQ(access.QueryFormat("SELECT n FROM t WHERE n > %d", 1), 1);
    EXPECT_EQ(access.rowCount, 2);
    // A second argument of 1 appends instead of replacing: the two rows already held plus this one
    // make 3.
    ASSERT_EQ(access.Query("SELECT n FROM t WHERE n = 1", 1), 1);
    EXPECT_EQ(access.rowCount, 3) << "appended rows count with the stored ones";

    // A statement that changes data has no result set.
    ASSERT_EQ(access.Query("UPDATE t SET n = n + 10", 0), 1);
    EXPECT_EQ(access.columnCount, 0);
    EXPECT_EQ(access.rowCount, 0);

    // The running-total variables start at 0 for every statement.
    ASSERT_EQ(access.Query("SELECT @user1:=@user1+n FROM t ORDER BY n", 0), 1);
    EXPECT_STREQ(access.GetCell(2, 0), "36.00");

    // Static because the lambda below has to be without captures to convert to a plain function
    // pointer. It is cleared first, since a static keeps its content when the test is repeated in
    // one process.
    static std::vector<std::string> seen;
    seen.clear();
    // The row's pointers belong to the client library's result, so the callback copies the text
    // into a string. Anything else it needs arrives through userData, here the address of `mark`,
    // which must outlive the query.
    access.rowCallbackData = [](MYSQL_ROW row, void* data) {
        seen.push_back(std::string(row[0]) + *static_cast<std::string*>(data));
    };
    std::string mark = "!";
    access.userData = &mark;
    ASSERT_EQ(access.Query("SELECT n FROM t ORDER BY n", 0), 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"11!", "12!", "13!"}));
    EXPECT_TRUE(messages.texts().empty());
}

// Separates the stages at which access can fail: the statement, the missing settings and the
// choice of database. Each has its own rule for whether a message appears.
TEST_F(SqlAccess, FailuresAndTheirMessages) {
    CMySqlAccess access;
    EXPECT_EQ(access.Query("SELECT * FROM no_such_table", 0), 0);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find("no_such_table"), std::string::npos) << messages.texts()[0];
    EXPECT_EQ(access.connection, nullptr);
    messages.clear();
    // Silences the message only; the return value still reports the failure.
    access.showMessages = 0;
    EXPECT_EQ(access.Query("SELECT * FROM no_such_table", 0), 0);
    EXPECT_TRUE(messages.texts().empty());

    // No settings file: no connection, no message.
    std::filesystem::remove(base.path() / "rowmirror/sqlserver.ctl");
    // A new object, so nothing from the earlier successful connection can help it. Connect(1) asks
    // for messages, yet absent settings stay silent.
    CMySqlAccess unconfigured;
    EXPECT_EQ(unconfigured.Connect(1), 0);
    EXPECT_EQ(unconfigured.Query("SELECT 1", 0), 0);
    EXPECT_TRUE(messages.texts().empty());

    // User and password remain valid and only the database doesn't exist, so the failure comes
    // from selecting it. The argument of Connect decides about the message: none for 0, one for 1.
    writeSettings(database + "_missing");
    CMySqlAccess missing;
    EXPECT_EQ(missing.Connect(0), 0);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(missing.Connect(1), 0);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Could not select DB"});
    EXPECT_EQ(missing.connection, nullptr);
}

// In a LIKE pattern "_" stands for any one character and "%" for any run of them. A lookup by
// unescaped pattern would take ARxCustomers_01 for AR_Customers_01. The second table differs from
// the name asked for in case alone.
TEST_F(SqlAccess, TableNamesMatchExactly) {
    sql("CREATE TABLE ARxCustomers_01 (n INT)");
    sql("CREATE TABLE ar_customers_02 (n INT)");
    sql("CREATE TABLE AR_Customers_03 (n INT)");
    CMySqlAccess access;
    struct Case {
        const char* table;
        int exists;
    };
    // The fifth name holds one real backslash, the escaped form a LIKE pattern would accept for
    // the third table. The last would close a quoted literal and make the condition true for every
    // row.
    const Case cases[] = {{"AR_Customers_01", 0}, {"AR_Customers_02", 0}, {"AR_Customers_03", 1},
                          {"AR_Customers_0%", 0}, {"AR\\_Customers_03", 0}, {"x' OR '1'='1", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(access.TableExists(c.table), c.exists) << c.table;
    // Relies on TableExists leaving the connection open, unlike Query, which closes it after its
    // statement. An empty table counts 0 and a failed count gives -1, so callers can tell the two
    // apart.
    EXPECT_EQ(sqldb_countRows(access.connection, "AR_Customers_03"), 0);
    EXPECT_EQ(sqldb_countRows(access.connection, "AR_Customers_04"), -1);
    // The backtick would end a quoted table name and begin a second statement; the result has to
    // be a plain failure.
    EXPECT_EQ(sqldb_countRows(access.connection, "AR_Customers_03`; DROP TABLE x"), -1);
    access.Close();
}

// Compares the row count of an SQL table with the record count of an ISAM file. With 1000 rows and
// a tolerance of 5, 1005 records still pass and 1006 do not.
TEST_F(SqlAccess, MirrorTableInStepWithinTheTolerance) {
    sql("CREATE TABLE AR_Customers_01 (CtreeDRN BIGINT PRIMARY KEY)");
    // seq_1_to_1000 is a virtual table of MariaDB's sequence engine and yields the numbers 1 to
    // 1000 without a loop of inserts.
    sql("INSERT INTO AR_Customers_01 SELECT seq FROM seq_1_to_1000");
    // The ISAM layer must be initialised before CREDAT can create a file, and CLISAM at the end of
    // the test closes it again.
    ASSERT_EQ(INTISAM(12, 12, 4), 0);
    const std::string file = base.file("armast.01");
    ASSERT_EQ(CREDAT(1, file.c_str(), 16, 4096, ISAM_SHARED), 0);
    // Sixteen characters fill the record length given to CREDAT; the seventeenth byte is the
    // string's terminator.
    const char record[17] = "0123456789abcdef";
    for (int i = 0; i < 1005; ++i)
        ASSERT_EQ(WRTREC(1, NEWREC(1), record), 0);

    CMySqlAccess access;
    EXPECT_EQ(access.CheckMirrorTable("AR_Customers_01", 1, 5, 1), 1);
    EXPECT_TRUE(messages.texts().empty());
    // Record 1006 makes the difference 6, one more than the tolerance.
    ASSERT_EQ(WRTREC(1, NEWREC(1), record), 0);
    EXPECT_EQ(access.CheckMirrorTable("AR_Customers_01", 1, 5, 0), 0);
    EXPECT_TRUE(messages.texts().empty()) << "no message without the show flag";
    // The two flags are set against each other here. "Out of sync" follows the call's last
    // argument alone, while "not found" needs that argument and showMessages together.
    access.showMessages = 0;
    EXPECT_EQ(access.CheckMirrorTable("AR_Customers_01", 1, 5, 1), 0);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"SQL Table AR_Customers_01 out of sync, please try again in 5 minutes\n\n"
                                       "If problem persists please contact Tessaly Data"})
        << "shown under the show flag whatever the object's flag";
    messages.clear();
    EXPECT_EQ(access.CheckMirrorTable("AR_Customers_09", 1, 5, 1), 0);
    EXPECT_TRUE(messages.texts().empty()) << "not found is shown only under both flags";
    access.showMessages = 1;
    EXPECT_EQ(access.CheckMirrorTable("AR_Customers_09", 1, 5, 1), 0);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"SQL Table AR_Customers_09 not found, please contact Tessaly Data"});
    access.Close();
    CLISAM();
}

// Needs no server, as the column is worked out from the field's type, length and name alone. Text
// widths are held between 2 and 20, so 1 becomes 2, 12 stays and 60 becomes 20. The names CtreeDRN
// and rowid narrow a number column from 10 to 5.
TEST(SqlResultColumns, TypesAndWidthsOfTheFields) {
    struct Case {
        const char* name;
        int fieldType;
        unsigned long length;
        const char* fieldName;
        int type, width;
    };
    const Case cases[] = {
        {"double is money", 5, 22, "Balance", 'C', 10},
        {"new decimal is a number", 246, 12, "Qty", 'B', 10},
        {"long is a number", 3, 11, "n", 'B', 10},
        {"year is a number", 13, 4, "y", 'B', 10},
        {"varchar is text of its length", 253, 12, "Name", '@', 12},
        {"long text held at 20", 253, 60, "Email", '@', 20},
        {"short text held at 2", 254, 1, "Flag", '@', 2},
        {"date is text", 10, 10, "When", '@', 10},
        {"CtreeDRN is 5 wide", 8, 20, "CtreeDRN", 'B', 5},
        {"rowid is 5 wide", 3, 11, "rowid", 'B', 5},
    };
    for (const Case& c : cases) {
        SqlResultColumn column = sqlresult_column(c.fieldType, c.length, c.fieldName);
        EXPECT_EQ(column.type, c.type) << c.name;
        EXPECT_EQ(column.width, c.width) << c.name;
    }
}

TEST_F(SqlAccess, ResultListFillsColumnsRowKeysAndPairs) {
    sql("CREATE TABLE c (DRN BIGINT, name VARCHAR(12), balance DOUBLE, note VARCHAR(30))");
    // A \x escape takes in every hex digit that follows it. Here a quote comes next and ends it; a
    // letter from a to f would be swallowed.
    sql("INSERT INTO c VALUES (245, 'Alpha', 1234.5, NULL), (490, 'Ren\xE9', 0, 'x')");
    CSqlResultList list;
    list.FillFromQuery("SELECT DRN, name, balance, note FROM c ORDER BY DRN", 0);
    // DRN becomes the row key instead, so the column indexes below are one less than the positions
    // in the SELECT.
    ASSERT_EQ(list.GetColumnCount(), 3) << "DRN gets no column";
    EXPECT_EQ(list.GetColumnTitle(0), "name");
    EXPECT_EQ(list.columnType(1), 'C');
    EXPECT_EQ(list.GetRowKey(0), 245);
    EXPECT_EQ(list.GetRowKey(1), 490);
    EXPECT_EQ(list.GetItemText(0, 0), "Alpha");
    EXPECT_EQ(list.GetItemText(1, 0), "Ren\xE9");
    EXPECT_EQ(list.GetItemText(0, 2), "") << "a NULL cell shows empty";
    EXPECT_EQ(list.access.connection, nullptr);

    // Key/value form on a list of two columns of its own: a row per field.
    CSqlResultList pairs;
    pairs.AddColumn({"Field", '@', 15, ""});
    pairs.AddColumn({"Value", '@', 20, ""});
    // Both switches must be set before the fill. The list then keeps its own two columns, and DRN
    // is written out as a row like the other fields instead of becoming a key.
    pairs.autoColumns = 0;
    pairs.keyValueMode = 1;
    pairs.FillFromQuery("SELECT name, balance, note, DRN FROM c WHERE DRN = 490", 0);
    EXPECT_EQ(cells(pairs), (std::vector<std::string>{"<b>name</b>|Ren\xE9", "<b>balance</b>|0",
                                                       "<b>note</b>|x", "<b>DRN</b>|490"}));

    // A failing statement leaves the list empty and shows the server's message.
    list.FillFromQuery("SELECT * FROM missing_table", 0);
    EXPECT_EQ(list.GetRowCount(), 0);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find("missing_table"), std::string::npos);
}

// Adds the tables that the built-in statements of the quick report read. Their rows are chosen so
// that ordering, filtering and the dropping of empty fields each show in the expected lists.
class QuickSqlReport : public SqlAccess {
protected:
    void SetUp() override {
        SqlAccess::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function. Without this
        // check the statements below would run on a null or unconnected `admin`.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The mirror tables of the document views have no layout of ours: the columns the
        // statements use, made here.
        for (const char* kind : {"WorkOrder", "Quote"}) {
            // The two document kinds differ only in table names and in the name of the number
            // column, so one loop builds both and one test can expect the same lists for them.
            std::string number = std::string(kind) == "WorkOrder" ? "`Work Order Number`" : "`Quote Number`";
            sql(std::string("CREATE TABLE INV_") + kind + "Headers_01 (" + number +
                " VARCHAR(10), `Soldto Name 1` VARCHAR(30), `Soldto Address 1` VARCHAR(30), `Soldto City` "
                "VARCHAR(30), `Soldto Home Phone` VARCHAR(14), `Soldto Work Phone` VARCHAR(14))");
            sql(std::string("CREATE TABLE INV_") + kind + "Details_01 (" + number +
                " VARCHAR(10), `Entry Type` INT, `Line Sort` INT, `Installer` VARCHAR(10), `Part Number` "
                "VARCHAR(20), `Description` VARCHAR(40), `Quantity` DOUBLE, `Unit of Sale` VARCHAR(5), `Price` "
                "DOUBLE)");
            sql(std::string("INSERT INTO INV_") + kind + "Headers_01 VALUES ('123', 'Jane Doe', '1 Main St', "
                "'Ottawa', '613-555-0100', NULL)");
            // Inserted out of `Line Sort` order, so a report without sorting would fail. The entry
            // types 1, 6, 4 and 3 cover a part, a labour line, a line left out of the report and a
            // note.
            sql(std::string("INSERT INTO INV_") + kind + "Details_01 VALUES ('123', 1, 2, '', 'P-2', 'Filter', 2, "
                "'EA', 1250.5), ('123', 6, 1, 'Bob', 'P-1', 'Labour', 1, 'HR', 80), ('123', 4, 3, '', 'X', "
                "'hidden', 1, 'EA', 1), ('123', 3, 4, '', 'N', 'Note', 5, 'EA', 0)");
        }
        sql("CREATE TABLE INV_POHeaders_01 (`Purchase Order Number` VARCHAR(10), `Vendor Number` VARCHAR(5))");
        sql("CREATE TABLE INV_PODetails_01 (`Purchase Order Number` VARCHAR(10), `Line Number` INT, `Part Number` "
            "VARCHAR(20), `Vendor Part` VARCHAR(20), `Description` VARCHAR(40), `Colour` VARCHAR(10), `Colour Name` "
            "VARCHAR(20), `Quantity` DOUBLE, `Unit of Order` VARCHAR(5))");
        sql("CREATE TABLE AP_Vendors_01 (`Vendor Number` VARCHAR(5), `Name 1` VARCHAR(25), `Name 2` VARCHAR(25))");
        sql("INSERT INTO INV_POHeaders_01 VALUES ('P9', '77')");
        sql("INSERT INTO AP_Vendors_01 VALUES ('77', 'Parts Inc', 'East')");
        // The second line repeats its colour code as the colour name, the case in which the report
        // prints it once.
        sql("INSERT INTO INV_PODetails_01 VALUES ('P9', 1, 'A-1', 'V-1', 'Bolt', 'RD', 'Red', 10, 'BX'), "
            "('P9', 2, 'A-2', 'V-2', 'Nut', 'BL', 'BL', 5, 'EA')");
        // Not read by the reports. It is the table the hostile document numbers try to drop.
        sql("CREATE TABLE x (n INT)");
    }

    // Builds the statements of a view as the dialog's callers would hand them over. The connection
    // serves only the building and is closed before a dialog runs them. The "01" values match the
    // _01 ending of the tables. EXPECT is used because ASSERT can't return from a function with a
    // result.
    QuickSqlStatements statements(int view, const char* document, const char* package = "") {
        CMySqlAccess access;
        EXPECT_EQ(access.Connect(1), 1);
        QuickSqlStatements s =
            quicksql_builtInStatements(view, document, package, access.connection, {"01", "01", "01"});
        access.Close();
        return s;
    }
};

TEST_F(QuickSqlReport, WorkOrderAndQuoteViews) {
    for (int view : {1, 2}) {
        CQuickSqlReportDlg dialog(nullptr, "Work Order 123", statements(view, "123"), view, 0);
        dialog.start();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Work Order 123"));
        // The work phone is NULL and gets no row, which leaves five rows.
        EXPECT_EQ(cells(*dialog.headerA()),
                  (std::vector<std::string>{"<b>Customer</b>", "Jane Doe", "1 Main St", "Ottawa", "613-555-0100"}))
            << view;
        EXPECT_FALSE(dialog.headerB()->isVisible());
        // Ordered by `Line Sort`: the labour line leads with its installer in place of the part
        // number, and the line of type 4 is missing. The amount is quantity times price, 2 x
        // 1,250.50 = 2,501.00. The note prints no quantity or price although its row holds a
        // quantity of 5.
        EXPECT_EQ(cells(*dialog.detail()),
                  (std::vector<std::string>{"<b>Bob</b> Labour|1 HR|80.00|80.00",
                                            "<b>P-2</b> Filter|2 EA|1,250.50|2,501.00", "<b>N</b> Note|||"}))
            << view;
        EXPECT_EQ(dialog.detail()->columnWidthChars(0), 50);
        EXPECT_EQ(dialog.detail()->GetColumnAlignLetter(2), 'R');
        EXPECT_EQ(dialog.headerA()->width(), 350);
        // Five header rows at 20 each plus 5, so the expected value changes with the number of
        // rows in the header list.
        EXPECT_EQ(dialog.headerArea(), 20 * 5 + 5);
        // The streamed part is evaluated only when the expectation fails, and then texts() has a
        // first entry; on success the index is never used.
        EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
    }
}

TEST_F(QuickSqlReport, PurchaseOrderViewHasOneHeaderList) {
    QuickSqlStatements s = statements(3, "P9");
    // An empty statement is how a view says it has no second header list, and the dialog then
    // keeps that list hidden.
    EXPECT_TRUE(s.headerB.empty());
    CQuickSqlReportDlg dialog(nullptr, "PO", s, 3, 0);
    dialog.start();
    EXPECT_EQ(cells(*dialog.headerA()), (std::vector<std::string>{"<b>Vendor</b>", "77", "Parts Inc", "East"}));
    EXPECT_FALSE(dialog.headerB()->isVisible());
    EXPECT_EQ(dialog.headerA()->width(), 350);
    // Code and name are joined as "RD  Red" when they differ; with both equal to BL the colour
    // appears once.
    EXPECT_EQ(cells(*dialog.detail()),
              (std::vector<std::string>{"A-1|V-1|Bolt|RD  Red|10 BX", "A-2|V-2|Nut|BL|5 EA"}));
}

TEST_F(QuickSqlReport, ServiceOrderViewHasTwoHeaderLists) {
    // These tables are created here and not in SetUp, so the other tests keep the fixed table
    // count that one of them checks.
    sql("CREATE TABLE INV_ServiceHeader_01 (`Service Order Number` VARCHAR(10), `Customer Number` VARCHAR(5))");
    sql("CREATE TABLE INV_ServiceDetail_01 (`Service Order Number` VARCHAR(10), `Line Number` INT, `Entry Type` "
        "INT, `Part Number` VARCHAR(20), `Comments` VARCHAR(40), `Quantity` DOUBLE, `Price` DOUBLE)");
    sql("CREATE TABLE INV_PackageHeader_01 (`Package ID` VARCHAR(10), `Description` VARCHAR(30), "
        "`Primary Component ID` VARCHAR(10))");
    sql("CREATE TABLE INV_PackageDetail_01 (`Component ID` VARCHAR(10), `Item Type` VARCHAR(10))");
    sql("CREATE TABLE AR_Customers_01 (`Customer Number` VARCHAR(5), `Name 1` VARCHAR(25), `Name 2` VARCHAR(25), "
        "`Address 1` VARCHAR(25), `City & Province` VARCHAR(25), `Phone Number` VARCHAR(12))");
    sql("INSERT INTO INV_ServiceHeader_01 VALUES ('S1', '123')");
    sql("INSERT INTO AR_Customers_01 VALUES ('123', 'Alpha', NULL, '2 Elm', 'Kingston ON', '613-555-0101')");
    // The package is followed in two steps: K1 names C1 as its primary component, and C1 leads to
    // the item type Labour in the detail table.
    sql("INSERT INTO INV_PackageHeader_01 VALUES ('K1', 'Brake job', 'C1')");
    sql("INSERT INTO INV_PackageDetail_01 VALUES ('C1', 'Labour')");
    // The line numbers again run against the insert order. Type 5 must not appear, and type 2
    // shows its text without the quantity of 3.
    sql("INSERT INTO INV_ServiceDetail_01 VALUES ('S1', 2, 1, 'B-2', 'Pads', 2, 40), ('S1', 1, 2, 'L', 'Work', 3, "
        "0), ('S1', 3, 5, 'X', 'hidden', 1, 1)");
    QuickSqlStatements s = statements(4, "S1", "K1");
    CQuickSqlReportDlg dialog(nullptr, "Service", s, 4, 0);
    dialog.start();
    EXPECT_EQ(cells(*dialog.headerA()), (std::vector<std::string>{"<b>Customer</b>", "123", "Alpha", "2 Elm",
                                                                   "Kingston ON", "613-555-0101"}));
    EXPECT_EQ(cells(*dialog.headerB()), (std::vector<std::string>{"<b>Package</b>", "Brake job", "Labour"}));
    EXPECT_TRUE(dialog.headerB()->isVisible());
    // The second list starts 5 to the right of a first list 350 wide, and the next check has it
    // end at the window's right edge.
    EXPECT_EQ(dialog.headerB()->x(), 355);
    EXPECT_EQ(dialog.headerB()->x() + dialog.headerB()->width(), dialog.width());
    EXPECT_EQ(cells(*dialog.detail()), (std::vector<std::string>{"<b>L</b> Work|||", "<b>B-2</b> Pads|2|40.00|80.00"}));
    EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
}

TEST_F(QuickSqlReport, HostileDocumentNumbersFindNothing) {
    // In C++ spelling "\\'" is a backslash and a quote, and "123\\" ends in one backslash that
    // would escape the closing quote of an SQL literal. Each value has to be treated as text that
    // matches no document.
    for (const char* document : {"x' OR '1'='1", "\\'", "'; DROP TABLE x; --", "123\\"}) {
        for (int view : {1, 3}) {
            CQuickSqlReportDlg dialog(nullptr, "t", statements(view, document), view, 0);
            dialog.start();
            EXPECT_EQ(dialog.detail()->GetRowCount(), 0) << document;
            EXPECT_EQ(dialog.headerA()->GetRowCount(), 0) << document;
        }
    }
    // An empty list alone would not prove much, because a statement with broken syntax also
    // returns no rows. The absence of messages shows that the statements ran.
    EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
    CMySqlAccess access;
    ASSERT_EQ(access.Query("SELECT COUNT(*) FROM x", 0), 1) << "every table intact";
    ASSERT_EQ(access.Query("SHOW TABLES", 0), 1);
    // Two document kinds with two tables each, three tables for purchase orders and vendors, and x
    // make 8.
    EXPECT_EQ(access.rowCount, 8);
}

// View 0 takes the caller's own statement from the third slot, with both header statements empty.
// The last constructor argument turns on the key/value form, so one row of three fields becomes
// three rows. They hold the values alone, without the field names.
TEST_F(QuickSqlReport, CallersStatementInKeyValueForm) {
    CQuickSqlReportDlg dialog(nullptr, "Vendor",
                              {"", "", "SELECT `Vendor Number`, `Name 1`, `Name 2` FROM AP_Vendors_01"}, 0, 1);
    dialog.start();
    EXPECT_EQ(cells(*dialog.detail()), (std::vector<std::string>{"77", "Parts Inc", "East"}));
    EXPECT_FALSE(dialog.headerA()->isVisible());

    CQuickSqlReportDlg failing(nullptr, "Broken", {"", "", "SELECT nothing FROM nowhere"}, 0, 0);
    failing.start();
    EXPECT_EQ(failing.detail()->GetRowCount(), 0);
    EXPECT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(failing.windowTitle(), QStringLiteral("Broken")) << "the window still opens";
}

} // namespace
