// The mirror service against a real MariaDB server (fixture mariadb): changes made through the
// kit with the spool on, then qor-sqlmirror --once, and the rows it leaves.
#include "mirrorservice.h"

#include "fieldlayout.h"
#include "isam.h"
#include "mysqlaccess.h"
#include "scriptedmessages.h"
#include "otherlayouts.h"
#include "sessionenvironment.h"
#include "spool.h"
#include "sqldb.h"
#include "tempfolder.h"
#include "testmariadb.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kArMast = 1;
// The second data files of the tests share this number. One is closed with CLSFIL before the next
// is created under it; a file still open when a test ends goes with CLISAM in TearDown.
constexpr int kOther = 2;

// A process started with an argument vector; its exit status once it ended.
struct Child {
    pid_t pid = -1;
    // Repeats waitpid when a signal interrupts the wait. A process killed by a signal gives -1, so
    // a crash of the service matches neither of the exit statuses the tests expect, 0 and 1.
    int wait() const {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// argv holds pointers into the strings of args, not copies, so args must stay alive until
// posix_spawn returns. The closing null pointer ends the list. posix_spawn takes argv[0] as a path
// and does not search PATH.
Child start(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Child child;
    EXPECT_EQ(posix_spawn(&child.pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    return child;
}

// The result has exactly width characters: longer text is cut and shorter text is filled with
// blanks, so "Alpha" at width 25 gets 20 blanks.
std::string padded(const std::string& text, int width) {
    std::string field = text.substr(0, static_cast<std::size_t>(width));
    field.resize(static_cast<std::size_t>(width), ' ');
    return field;
}

// A customer record: name, customer number, balance due.
std::string customer(const std::string& name, const std::string& number, const std::string& balance = "0") {
    std::string record(kArMastLength, ' ');
    // Replaces as many bytes as it inserts, because padded() returns the field's own length. The
    // record therefore stays kArMastLength long and the later fields keep their offsets.
    auto put = [&](int field, const std::string& text) {
        record.replace(static_cast<std::size_t>(layout_fieldOffset(kArMastRecord, field)),
                       static_cast<std::size_t>(kArMastRecord.fields[field].length),
                       padded(text, kArMastRecord.fields[field].length));
    };
    put(1, name);
    put(22, number);
    put(18, balance);
    // Every record made here carries this one date, MMDDYY for 15 March 2026, which is why the
    // expected rows end in 2026-03-15.
    put(20, "031526");
    return record;
}

// Gives each test its own database, folder and open armast.01. Writes through the kit leave change
// records in the spool, runOnce() starts the service as a separate process to apply them, and
// customers() reads the outcome over the admin connection. The service runs only when a test
// starts it, so the test decides which changes one run sees.
class SqlMirrorService : public testing::Test {
protected:
    void SetUp() override {
        auto found = testMariadb();
        if (!found)
            GTEST_SKIP() << "no test server: run through ctest, which starts one (QOR_MARIADB_DIR)";
        server = *found;
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test processes that share one server apart. MariaDB allows 64
        // characters in a database name: the longest test name here has 49, which with "qm_", "_"
        // and a seven-digit id makes 60, so a new test name has little room to grow.
        database = "qm_" + std::string(test->name()) + "_" + std::to_string(getpid());
        // "localhost" in sqlserver.ctl reaches the server through the client library's default
        // socket, which the library reads once, at its first handle.
        setenv("MYSQL_UNIX_PORT", server.socket.c_str(), 1);
        admin = mysql_init(nullptr);
        mysql_options(admin, MYSQL_SET_CHARSET_NAME, "latin1");
        ASSERT_NE(mysql_real_connect(admin, nullptr, server.user.c_str(), server.password.c_str(), nullptr, 0,
                                     server.socket.c_str(), 0),
                  nullptr)
            << mysql_error(admin);
        sql("CREATE DATABASE `" + database + "`");
        sql("USE `" + database + "`");
        // Stands in the way of the customer name that contains DROP TABLE x: it has to be there,
        // and empty, after the run.
        sql("CREATE TABLE x (n INT)");

        spool = base.file("rowmirror/spool");
        fs::create_directories(spool);
        fs::create_directories(base.path() / "ar");
        g_session.winBasePath = base.path().string();
        g_session.unixBasePath = base.path().string();
        // The user id names the spool file, sqlupdate.7, and is also the byte of .LOCKING that the
        // writer of that file holds.
        g_session.userId = 7;
        // Follows each change of the base path, here and in the tests, so that the spool works
        // from the new path and not from what it kept of the old one.
        spool_resetState();

        settingsFile = base.file("mirror.conf");
        base.write("mirror.conf", "spool=" + spool + "\nsocket=" + server.socket + "\nuser=" + server.user +
                                      "\npassword=" + server.password + "\ndatabase=" + database + "\nlog=" +
                                      base.file("mirror.log") + "\ndata=" + base.file("ar") + "\n");
        // The service refuses settings that others may read, so the mode must be set before the
        // first run.
        chmod(settingsFile.c_str(), 0600);

        INTISAM(12, 12, 4);
        armast = base.file("ar/armast.01");
        ASSERT_EQ(CREDAT(kArMast, armast.c_str(), kArMastLength, 4096, ISAM_SHARED), 0);
    }

    void TearDown() override {
        // Closes the kit's files while their folder still exists: base is a member and is
        // destroyed only after TearDown.
        CLISAM();
        // A skipped SetUp still leads here, with admin null because it returned before mysql_init.
        if (admin) {
            sql("DROP DATABASE IF EXISTS `" + database + "`");
            mysql_close(admin);
        }
        unsetenv("MYSQL_UNIX_PORT");
        g_session = SessionEnvironment{};
        spool_resetState();
    }

    void sql(const std::string& statement) {
        // A failed ASSERT leaves only this function. The caller goes on, with the test marked as
        // failed.
        ASSERT_EQ(mysql_query(admin, statement.c_str()), 0) << statement << ": " << mysql_error(admin);
    }

    // Returns each row as one string, its columns joined by "|" and SQL nulls shown as NULL. A
    // failing statement comes back as a single row with the server's message, so a comparison that
    // fails shows the reason instead of an empty list.
    std::vector<std::string> rows(const std::string& statement) {
        std::vector<std::string> out;
        if (mysql_query(admin, statement.c_str()) != 0)
            return {"(failed: " + std::string(mysql_error(admin)) + ")"};
        MYSQL_RES* result = mysql_store_result(admin);
        if (!result)
            return out;
        unsigned fields = mysql_num_fields(result);
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            std::string line;
            for (unsigned i = 0; i < fields; ++i)
                line += (i ? "|" : "") + std::string(row[i] ? row[i] : "NULL");
            out.push_back(line);
        }
        // The result is freed before the next statement uses the same connection; the row texts
        // were copied into out.
        mysql_free_result(result);
        return out;
    }

    // Sorted by record address, so the tests can list their rows in the order in which they wrote
    // the records.
    std::vector<std::string> customers() {
        return rows("SELECT CtreeDRN, `Customer Number`, `Name 1`, `Balance Due`, `Last Sales Date` FROM "
                    "AR_Customers_01 ORDER BY CtreeDRN");
    }

    // Adds a new record and returns its address, which the mirror table holds as CtreeDRN. While
    // the base path is set, the write also leaves a change record in the spool.
    long write(const std::string& record, int file = kArMast) {
        long address = NEWREC(file);
        EXPECT_GT(address, 0);
        EXPECT_EQ(WRTREC(file, address, record.data()), 0);
        return address;
    }

    // Waits for the process to end, so the tables, the spool folder and the log can be examined
    // straight afterwards.
    int runOnce() { return start({QOR_SQLMIRROR, "--settings", settingsFile, "--once"}).wait(); }

    // Counts both names a spool file can have, as written and as taken by the service, and ignores
    // others such as .LOCKING. An empty list after a run means that nothing waits and nothing was
    // left half done.
    std::vector<std::string> spoolFiles() {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(spool)) {
            std::string name = item.path().filename().string();
            if (name.rfind("sqlupdate.", 0) == 0 || name.rfind("work.", 0) == 0)
                names.push_back(name);
        }
        return names;
    }

    // A change record holds no field values, only the kind of change, the file and the address.
    // What a row is to contain must therefore be read from the data file.
    std::string change(const std::string& file, long address, const char* type = "WRTREC") {
        return std::string("START\nTYPE:") + type + "\nSOURCE:WINDOWS\nFILE:" + file +
               "\nDRN:" + std::to_string(address) + "\nEND\n";
    }

    std::string row(long address, const char* rest) { return std::to_string(address) + "|" + rest; }

    TestMariadb server;
    std::string database;
    MYSQL* admin = nullptr;
    TempFolder base;
    std::string spool, settingsFile, armast;
};

TEST_F(SqlMirrorService, WritesRewritesAndDeletes) {
    // The name field holds 25 characters of the name as typed.
    const std::string hostile = "O'Brien\\'); DROP TABLE x; --";
    long a = write(customer("Alpha", "00123", "12.50"));
    long b = write(customer(hostile, "00000"));
    long c = write(customer("Gamma", "  777"));
    ASSERT_EQ(runOnce(), 0) << base.read("mirror.log");
    // The numbers lose their leading zeros and blanks, "00000" keeps one zero, and 12.50 returns
    // as 12.5 because the column is a DOUBLE.
    EXPECT_EQ(customers(), (std::vector<std::string>{row(a, "123|Alpha|12.5|2026-03-15"),
                                                      row(b, "0|O'Brien\\'); DROP TABLE x;|0|2026-03-15"),
                                                      row(c, "777|Gamma|0|2026-03-15")}));
    // Had the quote in the name ended the SQL text early and the rest been run, x would be gone
    // and rows() would return a "(failed: ...)" line instead of 0.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM x"), std::vector<std::string>{"0"}) << "every table intact";
    EXPECT_TRUE(spoolFiles().empty());

    // Rewrite one, delete one, and write one that is deleted again before the service runs.
    ASSERT_EQ(WRTREC(kArMast, a, customer("Alpha Two", "123").data()), 0);
    ASSERT_EQ(RETREC(kArMast, c), 0);
    long d = write(customer("Delta", "4"));
    // The spool now holds a write of d whose record no longer exists when the service comes to it.
    // The run must still succeed and leave no row for d.
    ASSERT_EQ(RETREC(kArMast, d), 0);
    ASSERT_EQ(runOnce(), 0) << base.read("mirror.log");
    EXPECT_EQ(customers(), (std::vector<std::string>{row(a, "123|Alpha Two|0|2026-03-15"),
                                                      row(b, "0|O'Brien\\'); DROP TABLE x;|0|2026-03-15")}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM AR_Customers_01"),
              std::vector<std::string>{std::to_string(DATENT(kArMast))});

    // The searches' own check agrees: in step to the record, and one change behind once a
    // record goes while the service is not running.
    base.write("rowmirror/sqlserver.ctl", "localhost\n" + server.user + "\n" + server.password + "\n" + database + "\n");
    // These four lines, host, user, password and database, are what CMySqlAccess connects with,
    // apart from the service's own settings.
    chmod(base.file("rowmirror/sqlserver.ctl").c_str(), 0600);
    ScriptedMessages messages;
    CMySqlAccess access;
    EXPECT_EQ(access.CheckMirrorTable("AR_Customers_01", kArMast, 0, 1), 1);
    ASSERT_EQ(RETREC(kArMast, a), 0);
    // The file now has one record and the table still two rows. With 0 as the third argument the
    // check answers 0, with 5 it answers 1.
    EXPECT_EQ(access.CheckMirrorTable("AR_Customers_01", kArMast, 0, 0), 0);
    EXPECT_EQ(access.CheckMirrorTable("AR_Customers_01", kArMast, 5, 0), 1);
    access.Close();
    // The text after << is evaluated only when the expectation fails, so element 0 exists whenever
    // it is read.
    EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
}

TEST_F(SqlMirrorService, ASpoolAppliedTwiceGivesTheSameRows) {
    long a = write(customer("Alpha", "1"));
    write(customer("Beta", "2"));
    ASSERT_EQ(WRTREC(kArMast, a, customer("Alpha 2", "1").data()), 0);
    // Copied before the run, because the service removes the file it has applied. It holds three
    // changes for two records, and the second run gets exactly the same text.
    std::string spooled = base.read("rowmirror/spool/sqlupdate.7");
    ASSERT_FALSE(spooled.empty());
    ASSERT_EQ(runOnce(), 0);
    std::vector<std::string> first = customers();
    ASSERT_EQ(first.size(), 2u);
    base.write("rowmirror/spool/sqlupdate.7", spooled);
    ASSERT_EQ(runOnce(), 0);
    EXPECT_EQ(customers(), first);
}

TEST_F(SqlMirrorService, AWorkFileLeftByACrashIsAppliedAtStart) {
    long a = write(customer("Alpha", "1"));
    // Taken, then the service died before its commit.
    fs::rename(spool + "/sqlupdate.7", spool + "/work.sqlupdate.7.12345");
    // The earlier spool file was renamed, so this write starts a new sqlupdate.7. One run has to
    // apply the left work file and the new file.
    long b = write(customer("Beta", "2"));
    ASSERT_EQ(runOnce(), 0) << base.read("mirror.log");
    EXPECT_EQ(customers().size(), 2u);
    // The comparison includes the "|" so that the whole address must match: 245 would otherwise
    // also match the start of 2450.
    EXPECT_EQ(customers()[0].substr(0, std::to_string(a).size() + 1), std::to_string(a) + "|");
    EXPECT_EQ(customers()[1].substr(0, std::to_string(b).size() + 1), std::to_string(b) + "|");
    EXPECT_TRUE(spoolFiles().empty());
}

TEST_F(SqlMirrorService, AWriterHoldingTheLockIsWaitedFor) {
    long a = write(customer("Alpha", "1"));
    // This test plays the writer: it holds user 7's byte while it appends.
    int lockFd = open((spool + "/.LOCKING").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(lockFd, 0);
    // The braces zero the whole structure; F_OFD_SETLK requires l_pid to be 0.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 7;
    lock.l_len = 1;
    // This lock belongs to the open file description, not to the process. O_CLOEXEC above keeps
    // the service from inheriting it, so the close further down is enough to release it.
    ASSERT_EQ(fcntl(lockFd, F_OFD_SETLK, &lock), 0);
    Child service = start({QOR_SQLMIRROR, "--settings", settingsFile, "--once"});
    // Whenever the service reaches the lock, the record appended under it goes with the file.
    usleep(200000);
    // Turns the spool off for the next write, because this test itself holds the byte a spool
    // writer would need. Beta goes only into the data file, and its change record is appended by
    // hand below.
    g_session.winBasePath.clear();
    spool_resetState();
    long b = write(customer("Beta", "2"));
    g_session.winBasePath = base.path().string();
    spool_resetState();
    {
        // The block ends the stream's life, so the text has reached the file before the lock is
        // released.
        std::ofstream out(spool + "/sqlupdate.7", std::ios::app | std::ios::binary);
        out << change(armast, b);
    }
    close(lockFd);
    ASSERT_EQ(service.wait(), 0) << base.read("mirror.log");
    std::vector<std::string> seen = customers();
    ASSERT_EQ(seen.size(), 2u) << base.read("mirror.log");
    EXPECT_EQ(seen[0], row(a, "1|Alpha|0|2026-03-15"));
    EXPECT_EQ(seen[1], row(b, "2|Beta|0|2026-03-15"));
    EXPECT_TRUE(spoolFiles().empty());
}

TEST_F(SqlMirrorService, UnmappedFilesWrongLengthsAndTornRecordsAreDropped) {
    std::string paymast = base.file("ar/paymast.01");
    ASSERT_EQ(CREDAT(kOther, paymast.c_str(), 100, 4096, ISAM_SHARED), 0);
    write(std::string(100, 'p'), kOther);
    // Frees the number for armast.02 below.
    CLSFIL(kOther, ISAM_SHARED);
    std::string shortFile = base.file("ar/armast.02");
    ASSERT_EQ(CREDAT(kOther, shortFile.c_str(), 200, 4096, ISAM_SHARED), 0);
    long wrong = write(std::string(200, 'w'), kOther);
    long a = write(customer("Alpha", "1"));
    // A torn record at the end: the writer died in the middle of it.
    {
        std::ofstream out(spool + "/sqlupdate.7", std::ios::app | std::ios::binary);
        // The last record stops inside its FILE line, without DRN or END, so it names a mirrored
        // file but no address.
        out << change(shortFile, wrong) << "START\nTYPE:WRTREC\nSOURCE:WINDOWS\nFILE:" << armast;
    }
    ASSERT_EQ(runOnce(), 0) << base.read("mirror.log");
    EXPECT_EQ(customers(), std::vector<std::string>{row(a, "1|Alpha|0|2026-03-15")});
    // Neither paymast.01 nor armast.02 may have left a table, not even an empty one.
    EXPECT_EQ(rows("SHOW TABLES"), (std::vector<std::string>{"AR_Customers_01", "x"}));
    std::string log = base.read("mirror.log");
    EXPECT_NE(log.find("armast.02: records of 200 bytes where armast has 245"), std::string::npos) << log;
    EXPECT_NE(log.find("torn"), std::string::npos) << log;
    EXPECT_TRUE(spoolFiles().empty());
}

TEST_F(SqlMirrorService, AFileOutsideTheDataFoldersChangesNoRow) {
    long a = write(customer("Alpha", "1", "12.50"));
    ASSERT_EQ(runOnce(), 0) << base.read("mirror.log");
    const std::vector<std::string> before = customers();
    ASSERT_EQ(before, std::vector<std::string>{row(a, "1|Alpha|12.5|2026-03-15")});

    // A planted copy with a crafted record at the same address, an empty one, and links that
    // reach them from inside the data folder.
    fs::create_directories(base.path() / "elsewhere");
    const std::string crafted = base.file("elsewhere/armast.01");
    ASSERT_EQ(CREDAT(kOther, crafted.c_str(), kArMastLength, 4096, ISAM_SHARED), 0);
    // The copy's first record has to land at Alpha's address, as otherwise its changes could not
    // touch Alpha's row and the test would prove nothing.
    ASSERT_EQ(write(customer("Mallory", "1", "-999"), kOther), a);
    CLSFIL(kOther, ISAM_SHARED);
    fs::create_directories(base.path() / "empty");
    const std::string empty = base.file("empty/armast.01");
    ASSERT_EQ(CREDAT(kOther, empty.c_str(), kArMastLength, 4096, ISAM_SHARED), 0);
    CLSFIL(kOther, ISAM_SHARED);
    fs::create_directory_symlink(base.path() / "elsewhere", base.path() / "ar/out");
    struct Case {
        const char* what;
        std::string file;
    };
    const Case cases[] = {
        {"a file in another folder", crafted},
        {"an empty file in another folder", empty},
        {"a path that climbs out of the data folder", base.file("ar/../elsewhere/armast.01")},
        {"a link in the data folder to a file outside", base.file("ar/out/armast.01")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both kinds of change are tried in one spool file: a write taken from the copy would
        // alter the row, and a delete would remove it.
        base.write("rowmirror/spool/sqlupdate.9", change(c.file, a) + change(c.file, a, "RETREC"));
        ASSERT_EQ(runOnce(), 0) << base.read("mirror.log");
        EXPECT_EQ(customers(), before);
        EXPECT_TRUE(spoolFiles().empty()) << "the record is taken and skipped";
    }
    fs::create_symlink(crafted, base.file("ar/armast.02"));
    // Judged by its name alone, this link is client 02's customer file, so following the path as
    // written would create AR_Customers_02.
    base.write("rowmirror/spool/sqlupdate.9", change(base.file("ar/armast.02"), a));
    ASSERT_EQ(runOnce(), 0) << base.read("mirror.log");
    EXPECT_EQ(rows("SHOW TABLES LIKE 'AR_Customers_02'"), std::vector<std::string>{})
        << "a link is followed to its end";
    const std::string log = base.read("mirror.log");
    EXPECT_NE(log.find(crafted + ": not a file of the data folders served, its changes are skipped"),
              std::string::npos)
        << log;
}

TEST_F(SqlMirrorService, LoadWritesEveryRecordAndDropsGoneOnes) {
    // With the spool off these writes leave no change records, so only --load can bring the rows
    // into the table.
    g_session.winBasePath.clear();
    spool_resetState();
    std::vector<long> addresses;
    for (int i = 1; i <= 30; ++i)
        addresses.push_back(write(customer("Customer " + std::to_string(i), std::to_string(i))));
    // Removes numbers 1, 4, 7 and so on up to 28, ten of the thirty, which leaves 20 records with
    // 2 as the lowest number.
    for (int i = 0; i < 30; i += 3)
        ASSERT_EQ(RETREC(kArMast, addresses[static_cast<std::size_t>(i)]), 0);
    CLSFIL(kArMast, ISAM_SHARED);
    ASSERT_EQ(start({QOR_SQLMIRROR, "--settings", settingsFile, "--load", armast}).wait(), 0)
        << base.read("mirror.log");
    // No record has this address, so the second load must remove the row as well as rewrite the
    // others.
    sql("INSERT INTO AR_Customers_01 (CtreeDRN, `Name 1`) VALUES (999999, 'stale')");
    ASSERT_EQ(start({QOR_SQLMIRROR, "--settings", settingsFile, "--load", armast}).wait(), 0);
    // The +0 compares the customer numbers as numbers; as text the lowest would be "11", not "2".
    EXPECT_EQ(rows("SELECT COUNT(*), MIN(`Customer Number`+0), SUM(`Name 1`='stale') FROM AR_Customers_01"),
              std::vector<std::string>{"20|2|0"});
    EXPECT_EQ(start({QOR_SQLMIRROR, "--settings", settingsFile, "--load", base.file("ar/nothing.01")}).wait(), 1);
}

} // namespace
