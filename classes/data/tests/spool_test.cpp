/*
 * Checks the spool, a file to which a short text record is appended for each data record written
 * or deleted. The record holds the operation, the data file's path moved from the session's base
 * folder to the Unix one, and the address; it goes to sqlupdate.N in rowmirror/spool, where N is
 * the user id. A writer first takes one byte of .LOCKING and logs the wait if that byte was held.
 * A spool once switched off stays off until spool_resetState, which the fixture calls before and
 * after each test.
 */
#include "isam.h"
#include "sessionenvironment.h"
#include "spool.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <thread>

namespace fs = std::filesystem;

namespace {

class SpoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_session;
        g_session.winBasePath = folder.path().string();
        g_session.unixBasePath = "/usr/data";
        g_session.userId = 7;
        spool = folder.file("rowmirror/spool");
        fs::create_directories(spool);
        spool_resetState();
    }
    void TearDown() override {
        g_session = saved;
        spool_resetState();
        CLISAM();
    }
    std::string spooled(const std::string& name = "sqlupdate.7") const {
        return folder.read("rowmirror/spool/" + name);
    }

    SessionEnvironment saved;
    TempFolder folder;
    std::string spool;
};

// The expected bytes are spelled out here by hand, so a change in the order of the fields or in
// the line ends shows up.
std::string record(const char* type, const std::string& file, long address) {
    return std::string("START\nTYPE:") + type + "\nSOURCE:WINDOWS\nFILE:" + file +
           "\nDRN:" + std::to_string(address) + "\nEND\n";
}

TEST_F(SpoolTest, RecordBytes) {
    std::string name = g_session.winBasePath + "\\pay\\paymast.01";
    spool_writeChange(name.c_str(), 2946, "WRTREC");
    spool_writeChange(name.c_str(), 2946, "RETREC");
    EXPECT_EQ(spooled(), record("WRTREC", "/usr/data/pay/paymast.01", 2946) +
                             record("RETREC", "/usr/data/pay/paymast.01", 2946));
    EXPECT_TRUE(fs::exists(spool + "/.LOCKING"));
    EXPECT_FALSE(fs::exists(spool + "/.LOCKING.log")) << "no wait, no log";
}

TEST_F(SpoolTest, UnixPathOfADataFile) {
    struct Case {
        const char* winBase;
        const char* unixBase;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"W:", "/usr/data", "W:\\pay\\paymast.01", "/usr/data/pay/paymast.01"},
        {"W://", "/usr/data/", "W:/pay/payytd.01", "/usr/data/pay/payytd.01"},
        {"W://", "/usr/data", "W:/pay/payytd.01", "/usr/data/pay/payytd.01"},
        {"/srv/qor", "/usr/data", "/srv/qor/pay/paymast.01", "/usr/data/pay/paymast.01"},
        {"/srv/qor", "/usr/data", "/elsewhere/paymast.01", "/usr/data/elsewhere/paymast.01"},
        {"/srv/qor", "/usr/data", "paymast.01", "/usr/data/paymast.01"},
    };
    for (const Case& c : cases) {
        g_session.winBasePath = c.winBase;
        g_session.unixBasePath = c.unixBase;
        EXPECT_EQ(spool_unixPath(c.name), c.expected) << c.winBase << " " << c.name;
    }
}

TEST_F(SpoolTest, MissingFolderSwitchesTheSpoolOffForTheRun) {
    fs::remove_all(folder.file("rowmirror"));
    spool_writeChange("/x/paymast.01", 16, "WRTREC");
    // The folder is back, but the first call found it missing and that answer holds for the run.
    fs::create_directories(spool);
    spool_writeChange("/x/paymast.01", 16, "WRTREC");
    EXPECT_TRUE(fs::is_empty(spool)) << "no spool file and no .LOCKING";

    // An empty base would put the spool at /rowmirror/spool, in the root.
    g_session.winBasePath.clear();
    spool_resetState();
    spool_writeChange("/x/paymast.01", 16, "WRTREC");
    EXPECT_FALSE(fs::exists("/rowmirror"));
}

TEST_F(SpoolTest, HeldLockIsWaitedForAndLogged) {
    struct Case {
        int userId;
        long lockByte;
        const char* file;
    };
    // Without a user id the lock is byte 0 and the file keeps the id it has.
    const Case cases[] = {{7, 7, "sqlupdate.7"}, {-1, 0, "sqlupdate.-1"}};
    for (const Case& c : cases) {
        fs::remove(spool + "/.LOCKING.log");
        g_session.userId = c.userId;
        int fd = open((spool + "/.LOCKING").c_str(), O_RDWR | O_CREAT, 0666);
        ASSERT_GE(fd, 0);
        struct flock lk {};
        lk.l_type = F_WRLCK;
        lk.l_whence = SEEK_SET;
        lk.l_start = c.lockByte;
        lk.l_len = 1;
        // This lock belongs to the open file description, not to the process. The writer runs in
        // this same process, and an ordinary fcntl lock would not hold it back.
        ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lk), 0);
        // Let go only once the writer has found the byte taken: its failed try closes a
        // descriptor of the lock file it had opened for writing.
        int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        // The watch has to be in place before the writer starts, or its first failed try could be
        // missed.
        ASSERT_GE(inotify_add_watch(watch, (spool + "/.LOCKING").c_str(), IN_CLOSE_WRITE), 0);
        std::thread release([fd, watch] {
            pollfd p{watch, POLLIN, 0};
            // After a minute the lock is let go even without an event, so the writer cannot be
            // kept waiting for ever.
            poll(&p, 1, 60000);
            close(watch);
            close(fd);
        });
        spool_writeChange((g_session.winBasePath + "/paymast.01").c_str(), 32, "WRTREC");
        release.join();
        EXPECT_EQ(spooled(c.file), record("WRTREC", "/usr/data/paymast.01", 32)) << c.file;
        std::string log = folder.read("rowmirror/spool/.LOCKING.log");
        EXPECT_TRUE(std::regex_match(
            log, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d - windows waited [1-9]\\d* "
                            "for lock \\(user:" +
                            std::to_string(c.userId) + "\\)\n")))
            << log;
    }
}

TEST_F(SpoolTest, SharedFilesAreGroupWritableAndNeverFollowLinks) {
    // With umask 002 a file made with mode 0666 comes out as 0664; the common 022 would take the
    // group's write bit away.
    mode_t old = umask(002);
    // The link leads to a file that does not exist, so a writer that followed it would create it.
    fs::create_symlink(folder.file("stolen"), spool + "/sqlupdate.7");
    spool_writeChange("/x/paymast.01", 48, "WRTREC");
    umask(old);
    EXPECT_FALSE(fs::exists(folder.file("stolen")));
    // The record is not lost when the usual name is a link: it goes to a name made of the process
    // id, a 1 and the user id.
    std::string fallback = "sqlupdate." + std::to_string(getpid()) + "-1.7";
    EXPECT_EQ(spooled(fallback), record("WRTREC", "/usr/data/x/paymast.01", 48));
    struct stat st {};
    ASSERT_EQ(stat((spool + "/" + fallback).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
    ASSERT_EQ(stat((spool + "/.LOCKING").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
}

TEST_F(SpoolTest, EveryKitWriteAndDeleteIsSpooledOnceAfterItSucceeded) {
    std::string data = folder.file("paymast.01");
    std::string var = folder.file("paysettings.01");
    ASSERT_EQ(CREDAT(1, data.c_str(), 8, 0, 3), 0);
    ASSERT_EQ(CREDAT(2, var.c_str(), 4, 0, 7), 0);
    // Taking a new address is not spooled by itself; the expected text starts with the write that
    // follows.
    long a = NEWREC(1);
    ASSERT_EQ(WRTREC(1, a, "00042ABC"), 0);
    long v = NEWVREC(2, 10);
    ASSERT_EQ(WRTVREC(2, v, "0123456789", 10), 0);
    ASSERT_EQ(RETVREC(2, v), 0);
    ASSERT_EQ(RETREC(1, a), 0);
    // The record at this address was deleted just above, so the kit refuses both calls.
    EXPECT_NE(WRTREC(1, a, "00042ABC"), 0) << "a refused write spools nothing";
    EXPECT_NE(RETREC(1, a), 0);
    EXPECT_EQ(spooled(), record("WRTREC", "/usr/data/paymast.01", a) +
                             record("WRTVREC", "/usr/data/paysettings.01", v) +
                             record("RETVREC", "/usr/data/paysettings.01", v) +
                             record("RETREC", "/usr/data/paymast.01", a));
}

} // namespace
