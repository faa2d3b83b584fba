// Against a real MariaDB server started by the test fixture (scripts/mariadb-test-start).
#include "sqldb.h"
#include "sqldocs.h"

#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "testmariadb.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One entry without a count line. This works because the hosts used here are not bare numbers: a
// first line such as "3" would be read as a count of servers.
std::string settings(const std::string& host, const std::string& user, const std::string& password,
                     const std::string& database) {
    return host + "\n" + user + "\n" + password + "\n" + database + "\n";
}

// One database per test, dropped at the end, so that tests can share the one server.
class SqlMirror : public testing::Test {
protected:
    // Prepares a database of its own for the test through the admin connection, then points the
    // session and the settings file at it. The skip leaves SetUp before admin is set, which is why
    // TearDown tests it for null.
    void SetUp() override {
        auto found = testMariadb();
        if (!found)
            GTEST_SKIP() << "no test server: run through ctest, which starts one (QOR_MARIADB_DIR)";
        server = *found;
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps apart two runs of the same test that share a server.
        database = "qt_" + std::string(test->name()) + "_" + std::to_string(getpid());

        // "localhost" reaches the server through the client library's default socket, which
        // the library reads once, at its first handle.
        setenv("MYSQL_UNIX_PORT", server.socket.c_str(), 1);
        admin = mysql_init(nullptr);
        // Set before connecting, as sqldb_connect does, so that a byte such as \xE9 in the test's
        // own statements is stored as the same character the layer will ask for.
        mysql_options(admin, MYSQL_SET_CHARSET_NAME, "latin1");
        ASSERT_NE(mysql_real_connect(admin, "localhost", server.user.c_str(), server.password.c_str(),
                                     nullptr, 0, server.socket.c_str(), 0),
                  nullptr)
            << mysql_error(admin);
        // Must come before USE, which makes it the default database for the tables that later
        // statements create.
        run("CREATE DATABASE `" + database + "`");
        run("USE `" + database + "`");

        g_session.winBasePath = base.path().string();
        g_session.server = "localhost";
        g_session.payClient = "07";
        writeSettings(settings("localhost", server.user, server.password, database));
    }

    // Runs after a skipped or failed SetUp too. The database is dropped while admin is still open,
    // and the session is reset because it is global to all tests of the process.
    void TearDown() override {
        if (admin) {
            run("DROP DATABASE IF EXISTS `" + database + "`");
            mysql_close(admin);
        }
        unsetenv("MYSQL_UNIX_PORT");
        g_session = SessionEnvironment{};
    }

    // The assertion returns from this helper only, so the caller goes on after a failed statement;
    // a derived SetUp can ask HasFatalFailure to stop.
    void run(const std::string& statement) {
        ASSERT_EQ(mysql_query(admin, statement.c_str()), 0) << statement << ": " << mysql_error(admin);
    }

    void writeSettings(const std::string& text) {
        std::filesystem::create_directories(base.path() / "rowmirror");
        base.write("rowmirror/sqlserver.ctl", text);
        // Readable by the owner only, so that sqldb_readServerList does not write its warning
        // about a file that every user can read.
        std::filesystem::permissions(base.path() / "rowmirror/sqlserver.ctl",
                                     std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write);
    }

    // The first cell of a statement's first row on a connection of this layer.
    static std::string firstCell(MYSQL* connection, const std::string& statement) {
        // A failed statement becomes text instead of an empty cell, so the comparison in the test
        // fails and prints the reason. No row and NULL both give an empty string.
        if (!sqldb_query(connection, statement.c_str()))
            return "(failed: " + std::string(sqldb_lastError()) + ")";
        MYSQL_RES* result = mysql_store_result(connection);
        std::string cell;
        // The cell is copied because the row's memory belongs to the result and goes with it.
        if (MYSQL_ROW row = result ? mysql_fetch_row(result) : nullptr; row && row[0])
            cell = row[0];
        if (result)
            mysql_free_result(result);
        return cell;
    }

    TestMariadb server;
    std::string database;
    MYSQL* admin = nullptr;
    TempFolder base;
    ScriptedMessages messages;
};

TEST_F(SqlMirror, OpensAndSelectsTheDatabase) {
    MYSQL* connection = sqldb_open(1);
    ASSERT_NE(connection, nullptr) << sqldb_lastError();
    EXPECT_EQ(firstCell(connection, "SELECT DATABASE()"), database);
    EXPECT_EQ(firstCell(connection, "SELECT @@character_set_connection"), "latin1");
    mysql_close(connection);
    EXPECT_TRUE(messages.texts().empty());
}

// The login succeeds here and only the selection fails. The box then shows a fixed text, while the
// server's own message, which names the database, stays in sqldb_lastError.
TEST_F(SqlMirror, MissingDatabaseIsCouldNotSelectDb) {
    writeSettings(settings("localhost", server.user, server.password, database + "_missing"));
    EXPECT_EQ(sqldb_openQuiet(0), nullptr);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(sqldb_open(1), nullptr);
    // Exactly one text after two opens: the quiet one before added none.
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Could not select DB"});
    EXPECT_NE(std::string(sqldb_lastError()).find("_missing"), std::string::npos) << sqldb_lastError();
}

TEST_F(SqlMirror, RefusedLoginShowsTheServersMessageOnlyWhenAsked) {
    const std::string wrong = "Wr0ngPassw0rd";
    writeSettings(settings("localhost", server.user, wrong, database));
    EXPECT_EQ(sqldb_open(0), nullptr);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(sqldb_open(1), nullptr);
    ASSERT_EQ(messages.texts().size(), 1u);
    const std::string shown = messages.texts()[0];
    EXPECT_NE(shown.find("Access denied"), std::string::npos) << shown;
    EXPECT_EQ(shown.back(), '\n');
    EXPECT_EQ(shown.find(wrong), std::string::npos) << "the password is never shown";
}

TEST_F(SqlMirror, StatementsRunAndFailuresSetTheErrorText) {
    MYSQL* connection = sqldb_open(1);
    ASSERT_NE(connection, nullptr) << sqldb_lastError();
    // The number goes through the format, so 5 makes the table t5 that the following statements
    // use.
    EXPECT_EQ(sqldb_queryFormat(connection, "CREATE TABLE t%d (n INT)", 5), 1);
    EXPECT_EQ(sqldb_queryFormat(connection, "INSERT INTO t5 VALUES (%d), (%d)", 1, 2), 1);
    EXPECT_EQ(firstCell(connection, "SELECT SUM(n) FROM t5"), "3");
    EXPECT_EQ(sqldb_query(connection, "SELECT * FROM no_such_table"), 0);
    std::string error = sqldb_lastError();
    EXPECT_NE(error.find("no_such_table"), std::string::npos) << error;
    EXPECT_EQ(error.back(), '\n');
    // A statement that would be cut short is not run at all.
    std::string padding(8200, ' ');
    // The padding is only blanks, so a statement cut to 8191 characters would still be valid and
    // insert the 7. The count of 2 below shows that it never ran.
    EXPECT_EQ(sqldb_queryFormat(connection, "INSERT INTO t5 VALUES (7)%s", padding.c_str()), 0);
    EXPECT_EQ(firstCell(connection, "SELECT COUNT(*) FROM t5"), "2");
    mysql_close(connection);
}

// Escaping follows the live connection, also when the server takes backslashes literally.
TEST_F(SqlMirror, EscapedTextComesBackUnchanged) {
    const std::string texts[] = {"O'Brien", "C:\\data\\",         "\\'",        "''",
                                 "a\"b",    "Ren\xE9 Lef\xE8vre", "line\nbreak"};
    // The second mode carries its own quotes because it is placed into the SET statement as it
    // stands, while DEFAULT has to stay a bare keyword.
    for (const char* mode : {"DEFAULT", "'NO_BACKSLASH_ESCAPES'"}) {
        MYSQL* connection = sqldb_open(1);
        ASSERT_NE(connection, nullptr) << sqldb_lastError();
        // The mode is set before escaping, since the client library learns it from the server's
        // reply. With backslash escapes O'Brien is sent as O\'Brien, without them as O''Brien;
        // escaping for the wrong mode would change the text or break the literal.
        ASSERT_EQ(sqldb_queryFormat(connection, "SET SESSION sql_mode=%s", mode), 1) << sqldb_lastError();
        for (const std::string& text : texts)
            EXPECT_EQ(firstCell(connection, "SELECT '" + sqldb_escape(connection, text) + "'"), text)
                << mode << ": " << text;
        mysql_close(connection);
    }
}

class SqlDocumentTags : public SqlMirror {
protected:
    void SetUp() override {
        SqlMirror::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for here before tables are created without a database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // DocKey compares without padding, so only our own trimming finds a key typed with
        // trailing blanks.
        for (const char* table : {"PAY_DocumentsTags_07", "PAY_DocumentsTags_7"}) {
            run(std::string("CREATE TABLE ") + table +
                " (DocType VARCHAR(20), DocKey VARCHAR(40) COLLATE latin1_nopad_bin, Status CHAR(1),"
                " CtreeDRN INT) CHARACTER SET latin1");
            // Of the three rows for EMPLOYEE 123 two are live, as an empty status also differs
            // from 'D'. The name with the quote passes two levels of escaping: C++ turns it into
            // O\'Br\\ien, and the server stores O'Br\ien.
            run(std::string("INSERT INTO ") + table +
                " VALUES ('EMPLOYEE','123','A',1), ('EMPLOYEE','123','',2), ('EMPLOYEE','123','D',3),"
                " ('EMPLOYEE','1234','A',4), ('INVOICE','123','A',5), ('EMPLOYEE','O\\'Br\\\\ien','A',6),"
                " ('EMPLOYEE','O\\'Br\\\\ien','D',7), ('EMPLOYEE','Ren\xE9','A',8), ('EMPLOYEE',' "
                "99','A',9)");
        }
    }
};

// Runs each case through both functions. The fixture's client "07" leads sqldocs_countTags to the
// same table that the second call names, so the counts must agree.
TEST_F(SqlDocumentTags, CountsLiveTagsOfTheKey) {
    struct Case {
        const char* name;
        const char* docType;
        const char* key;
        int expected;
    };
    const Case cases[] = {
        {"live tags, the deleted one left out", "EMPLOYEE", "123", 2},
        {"trailing blanks are trimmed", "EMPLOYEE", "123   ", 2},
        {"leading blanks are kept", "EMPLOYEE", " 99", 1},
        {"no prefix match", "EMPLOYEE", "12", 0},
        {"another document type", "INVOICE", "123", 1},
        {"quote and backslash matched literally", "EMPLOYEE", "O'Br\\ien", 1},
        {"quote and backslash with trailing blanks", "EMPLOYEE", "O'Br\\ien  ", 1},
        {"a quote cannot widen the statement", "EMPLOYEE", "123' OR '1'='1", 0},
        {"a backslash cannot eat the closing quote", "EMPLOYEE", "123\\", 0},
        {"Windows-1252 text", "EMPLOYEE", "Ren\xE9", 1},
        {"unknown key", "EMPLOYEE", "555", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sqldocs_countTags(c.docType, c.key), c.expected) << c.name;
        EXPECT_EQ(sqldocs_countTagsIn("PAY_DocumentsTags_07", c.docType, c.key), c.expected) << c.name;
    }
    EXPECT_TRUE(messages.texts().empty());
}

// Each value fails the check on its length or on its digits, "07 " for having three characters and
// "0x" for its second one, so no connection is opened and the count is 0.
TEST_F(SqlDocumentTags, OnlyATwoDigitClientNamesATable) {
    for (const char* client : {"7", "07 ", "0x", "07`", ""}) {
        g_session.payClient = client;
        EXPECT_EQ(sqldocs_countTags("EMPLOYEE", "123"), 0) << "client '" << client << "'";
    }
    // The single-digit table exists and holds matching tags; it is reachable only by name.
    EXPECT_EQ(sqldocs_countTagsIn("PAY_DocumentsTags_7", "EMPLOYEE", "123"), 2);
}

TEST_F(SqlDocumentTags, FailuresCountNothing) {
    // Two digits pass the check, so this time the query is sent and the server refuses it; the
    // error text naming the table proves that it got that far.
    g_session.payClient = "08"; // no table for this client
    EXPECT_EQ(sqldocs_countTags("EMPLOYEE", "123"), 0);
    EXPECT_NE(std::string(sqldb_lastError()).find("PAY_DocumentsTags_08"), std::string::npos)
        << sqldb_lastError();
    // The backquotes inside the name are doubled, which makes the whole string one identifier of a
    // table that does not exist. The count of 2 that follows shows the real table still there with
    // its rows.
    EXPECT_EQ(
        sqldocs_countTagsIn("PAY_DocumentsTags_07`; DROP TABLE `PAY_DocumentsTags_07", "EMPLOYEE", "123"), 0);
    EXPECT_EQ(sqldocs_countTagsIn("PAY_DocumentsTags_07", "EMPLOYEE", "123"), 2);
    // Now the failure comes earlier: the database cannot be selected, the open gives nullptr, and
    // the count is 0 without a message.
    writeSettings(settings("localhost", server.user, server.password, database + "_missing"));
    EXPECT_EQ(sqldocs_countTags("EMPLOYEE", "123"), 0);
    EXPECT_TRUE(messages.texts().empty());
}

// "localhost" in the settings file is the control file's server; over TCP here.
TEST_F(SqlMirror, LocalhostIsTheControlFilesServer) {
    auto tcp = testMariadb("QOR_MARIADB_TCP_DIR");
    if (!tcp || tcp->port == 0)
        GTEST_SKIP() << "no TCP test server: run through ctest, which starts one (QOR_MARIADB_TCP_DIR)";
    // sqldb_readServerList puts this in place of "localhost". An address, unlike that name, makes
    // the client library use TCP and not the socket.
    g_session.server = "127.0.0.1";
    writeSettings(settings("localhost", tcp->user, tcp->password, "mysql"));
    SqlServerEntry entry;
    ASSERT_EQ(sqldb_readServerList((base.path() / "rowmirror/sqlserver.ctl").c_str(), &entry), 1);
    EXPECT_EQ(entry.host, "127.0.0.1");
    // Reading always sets port 3306, so the test server's port has to be put in afterwards. That
    // is why the test reads and connects in two steps and does not call sqldb_open.
    entry.port = tcp->port;
    MYSQL* connection = sqldb_connect(entry);
    ASSERT_NE(connection, nullptr) << sqldb_lastError();
    EXPECT_NE(std::string(mysql_get_host_info(connection)).find("127.0.0.1 via TCP/IP"), std::string::npos)
        << mysql_get_host_info(connection);
    // sqldb_connect selects no database, so this is done separately; "mysql" is the server's own
    // system database and needs no setup.
    EXPECT_EQ(mysql_select_db(connection, "mysql"), 0);
    mysql_close(connection);
}

} // namespace
