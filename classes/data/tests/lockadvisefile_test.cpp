/*
 * Checks that a note of who holds a record, written by one process, can be read by another, and
 * that it goes only when its own user clears it. GetLockUser opens and closes the files by itself,
 * while the other lookups, SetLock and ClearLock work on files that OpenFiles has opened before.
 * Where nothing is found the answer is Unknown, and a lookup creates no files.
 */
#include "isam.h"
#include "lockadvisefile.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

class LockAdviseTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_session;
        g_session.winBasePath = folder.path().string();
    }
    void TearDown() override {
        CLISAM();
        g_session = saved;
    }
    SessionEnvironment saved;
    TempFolder folder;
};

TEST_F(LockAdviseTest, NoteWrittenByOneProgramIsSeenByAnother) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        CLockAdviseFile writer;
        writer.SetCreateWhenMissing(true);
        writer.OpenFiles(g_session.winBasePath.c_str(), "qor");
        writer.SetLock("01", "paymast", 2946, "jdoe");
        writer.SetLock("01", "paymast", 2946, "jdoe"); // taken again: one note
        writer.SetLock("01", "payytd", 2946, "asmith");
        writer.CloseFiles();
        // The child leaves through _exit so that it does not run on through the test program as a
        // second copy of the parent. Code 2 would mean that CloseFiles left the files open.
        _exit(writer.IsOpen() ? 2 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);

    CLockAdviseFile advice;
    struct Case {
        const char* client;
        const char* stem;
        long address;
        const char* user;
    };
    // Client, table and address must all match: 294 is the beginning of 2946 and still finds
    // nothing.
    const Case cases[] = {{"01", "paymast", 2946, "jdoe"},
                          {"02", "paymast", 2946, "Unknown"},
                          {"01", "paymast", 294, "Unknown"},
                          {"01", "payytd", 2946, "asmith"}};
    for (const Case& c : cases)
        EXPECT_STREQ(advice.GetLockUser(c.client, c.stem, c.address), c.user)
            << c.client << c.stem << c.address;
    EXPECT_FALSE(advice.IsOpen()) << "the lookup closes what it opened";

    ASSERT_TRUE(advice.OpenFiles(g_session.winBasePath.c_str(), "qor"));
    // Three calls to SetLock left two notes, since the second repeats the key of the first.
    EXPECT_EQ(DATENT(150), 2);
    EXPECT_NE(advice.FindLock("01", "paymast", 2946), 0);
    advice.ClearLock("01", "paymast", 2946, "asmith");
    EXPECT_STREQ(advice.LookupLockUser("01", "paymast", 2946), "jdoe") << "another user's note stays";
    advice.ClearLock("01", "paymast", 2946, "jdoe");
    EXPECT_STREQ(advice.LookupLockUser("01", "paymast", 2946), "Unknown");
    EXPECT_TRUE(advice.IsOpen());
}

TEST_F(LockAdviseTest, MissingOrUnreadableFileGivesUnknownAndCreatesNothing) {
    CLockAdviseFile advice;
    EXPECT_STREQ(advice.GetLockUser("01", "paymast", 2946), "Unknown");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    EXPECT_EQ(advice.FindLock("01", "paymast", 2946), 0);
    advice.SetLock("01", "paymast", 2946, "jdoe");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "no note without an open file";

    folder.write("qorLockAdvise.qor", "not a data file");
    EXPECT_STREQ(advice.GetLockUser("01", "paymast", 2946), "Unknown");
    EXPECT_FALSE(std::filesystem::exists(folder.file("qorLockAdvise_idx.qor")));
}

} // namespace
