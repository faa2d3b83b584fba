/*
 * Checks how sqldb_readServerList turns the text of a server list file into one SqlServerEntry:
 * which group of four lines it picks, how it cuts and cleans the lines, what it does with the word
 * localhost, and when it warns about the file's mode. The tests put their file into a TempFolder
 * and hand the reader its path. The reader also depends on the global g_session, so a test that
 * sets fields there puts them back at its end; otherwise the next test would start from its
 * values.
 */
#include "sqldb.h"

#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace {

struct Entry {
    std::string host, user, password, database;
};

// Each value gets a line feed, the last one too, so cases about carriage returns or a missing
// final line feed spell out their text by hand.
std::string lines(std::initializer_list<std::string> values) {
    std::string text;
    for (const std::string& v : values)
        text += v + "\n";
    return text;
}

// Two entries of four lines each, behind a count line and a selection line.
std::string twoServers(const std::string& selected) {
    // The count stays 2 while the selection is free text, so values outside 1 to 2, such as "5"
    // and "-3", can be tried.
    return lines(
        {"2", selected, "db1.lan", "user1", "secret1", "mirror1", "db2.lan", "user2", "secret2", "mirror2"});
}

TEST(SqlServerList, SelectsTheEntry) {
    // Each length is above what the reader keeps: 200 is cut to 127, 100 to 60, 300 to 127 and 200
    // to 130.
    const std::string longHost(200, 'h');
    const std::string longUser(100, 'u');
    const std::string longPassword(300, 'p');
    const std::string longDatabase(200, 'd');
    struct Case {
        const char* name;
        std::string file;
        Entry expected;
    };
    const Case cases[] = {
        {"four lines are one entry",
         lines({"db1.lan", "user1", "secret1", "mirror1"}),
         {"db1.lan", "user1", "secret1", "mirror1"}},
        {"2/2 uses the second", twoServers("2"), {"db2.lan", "user2", "secret2", "mirror2"}},
        {"2/5 uses the last", twoServers("5"), {"db2.lan", "user2", "secret2", "mirror2"}},
        {"2/0 uses the first", twoServers("0"), {"db1.lan", "user1", "secret1", "mirror1"}},
        {"2/-3 uses the first", twoServers("-3"), {"db1.lan", "user1", "secret1", "mirror1"}},
        {"2/1 uses the first", twoServers("1"), {"db1.lan", "user1", "secret1", "mirror1"}},
        {"carriage returns are dropped",
         "db1.lan\r\nuser1\r\nsec\rret1\r\nmirror1\r\n",
         {"db1.lan", "user1", "secret1", "mirror1"}},
        {"no line feed after the last line",
         "db1.lan\nuser1\nsecret1\nmirror1",
         {"db1.lan", "user1", "secret1", "mirror1"}},
        {"blanks inside values are kept",
         lines({"db1.lan", "user one", " pass word ", "mirror1"}),
         {"db1.lan", "user one", " pass word ", "mirror1"}},
        {"a short file leaves the rest empty", lines({"db1.lan", "user1"}), {"db1.lan", "user1", "", ""}},
        {"a short second entry takes nothing of the first",
         lines({"2", "2", "db1.lan", "user1", "secret1", "mirror1", "db2.lan", "user2"}),
         {"db2.lan", "user2", "", ""}},
        {"a selected entry past the end is empty",
         lines({"2", "2", "db1.lan", "user1", "secret1", "mirror1"}),
         {"", "", "", ""}},
        {"an empty file is an empty entry", "", {"", "", "", ""}},
        {"an address as host is not a count",
         lines({"10.1.2.3", "user1", "secret1", "mirror1"}),
         {"10.1.2.3", "user1", "secret1", "mirror1"}},
        {"a count with blanks is a count",
         lines({" 2 ", "2", "a", "b", "c", "d", "e", "f", "g", "h"}),
         {"e", "f", "g", "h"}},
        {"oversized lines are cut and the next line still read",
         lines({longHost, longUser, longPassword, longDatabase}),
         {std::string(127, 'h'), std::string(60, 'u'), std::string(127, 'p'), std::string(130, 'd')}},
        {"lines at the width less one are whole",
         lines({std::string(127, 'h'), std::string(60, 'u'), std::string(127, 'p'), std::string(130, 'd')}),
         {std::string(127, 'h'), std::string(60, 'u'), std::string(127, 'p'), std::string(130, 'd')}},
        {"localhost is the control file's server",
         lines({"localhost", "user1", "secret1", "mirror1"}),
         {"appserver.lan", "user1", "secret1", "mirror1"}},
        {"localhost of the selected entry",
         lines({"2", "2", "db1.lan", "u1", "p1", "m1", "localhost", "u2", "p2", "m2"}),
         {"appserver.lan", "u2", "p2", "m2"}},
        {"only the exact word localhost",
         lines({"LocalHost", "user1", "secret1", "mirror1"}),
         {"LocalHost", "user1", "secret1", "mirror1"}},
    };
    TempFolder folder;
    // The localhost cases expect this name as their host, so it must be set before the first read.
    g_session.server = "appserver.lan";
    for (const Case& c : cases) {
        folder.write("sqlserver.ctl", c.file);
        // A new entry per case, so that a value left from the case before cannot pass for one just
        // read.
        SqlServerEntry entry;
        // The file has no port line. Starting from 17 shows that the reader itself stores 3306.
        entry.port = 17;
        // The result is 1 even for an empty file; only the fields tell that nothing was found.
        ASSERT_EQ(sqldb_readServerList(folder.file("sqlserver.ctl").c_str(), &entry), 1) << c.name;
        EXPECT_EQ(entry.host, c.expected.host) << c.name;
        EXPECT_EQ(entry.user, c.expected.user) << c.name;
        EXPECT_EQ(entry.password, c.expected.password) << c.name;
        EXPECT_EQ(entry.database, c.expected.database) << c.name;
        EXPECT_EQ(entry.port, 3306) << c.name;
    }
    g_session.server.clear();
}

TEST(SqlServerList, MissingFileLeavesTheEntryUntouched) {
    TempFolder folder;
    // All fields start filled, and the port differs from 3306, so that clearing the entry or
    // storing defaults before the file is opened would show.
    SqlServerEntry entry{"keep.lan", "keepuser", "keeppass", "keepdb", 4406};
    EXPECT_EQ(sqldb_readServerList(folder.file("sqlserver.ctl").c_str(), &entry), 0);
    EXPECT_EQ(entry.host, "keep.lan");
    EXPECT_EQ(entry.user, "keepuser");
    EXPECT_EQ(entry.password, "keeppass");
    EXPECT_EQ(entry.database, "keepdb");
    EXPECT_EQ(entry.port, 4406);
}

TEST(SqlServerList, WarnsWhenEveryUserCanReadIt) {
    struct Case {
        mode_t mode;
        bool warns;
    };
    // The read bit for others, 04, decides: 0644 and 0604 have it, while 0640 opens the file to
    // the group only. The owner can read in all four modes, so each read succeeds.
    const Case cases[] = {{0644, true}, {0604, true}, {0640, false}, {0600, false}};
    TempFolder folder;
    const std::string path = folder.file("sqlserver.ctl");
    // The password is a word found nowhere else in the file or the message, so a search of the log
    // for it is conclusive.
    folder.write("sqlserver.ctl", lines({"db1.lan", "user1", "Tr0ub4dor", "mirror1"}));
    for (const Case& c : cases) {
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        SqlServerEntry entry;

        // Before the session knows its base path, on standard error.
        g_session.winBasePath.clear();
        // With an empty base path the warning goes to standard error, so the capture has to begin
        // before the call.
        testing::internal::CaptureStderr();
        EXPECT_EQ(sqldb_readServerList(path.c_str(), &entry), 1);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("can be read by every user") != std::string::npos, c.warns) << std::oct << c.mode;
        EXPECT_EQ(log.find("Tr0ub4dor"), std::string::npos) << "the password is never logged";

        // Then in the system log.
        g_session.winBasePath = folder.path().string();
        g_session.invClient = "01";
        // The log of the mode before is removed first; otherwise the warning for 0604 would still
        // be found when 0640 is checked. The log's suffix is the invClient set above.
        std::remove(folder.file("qordebug.log.01").c_str());
        EXPECT_EQ(sqldb_readServerList(path.c_str(), &entry), 1);
        log = folder.read("qordebug.log.01");
        EXPECT_EQ(log.find(path + " can be read by every user") != std::string::npos, c.warns)
            << std::oct << c.mode << ": " << log;
        EXPECT_EQ(log.find("Tr0ub4dor"), std::string::npos) << "the password is never logged";
    }
    // The base path points into this test's temporary folder, so the whole session is reset before
    // later tests use it.
    g_session = SessionEnvironment{};
}

} // namespace
