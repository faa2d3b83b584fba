/*
 * Launches a helper program through child_launchModal and checks the reply text, the messages
 * shown, the parent dialog's state and the removal of the reply file. The fixture steers the
 * helper through the environment: QORTEST_CHILD picks its behaviour, QORTEST_RECORD names the file
 * it records to, and XDG_RUNTIME_DIR moves the hand-over folder to a temporary place. A child gets
 * its environment when it starts, so a test must set these before it launches.
 */
#include "childlaunch.h"
#include "childprogram.h"

#include "scriptedmessages.h"
#include "tempfolder.h"

#include <QDialog>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class ChildLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        setenv("QORTEST_RECORD", tmp.file("record").c_str(), 1);
    }
    // The environment belongs to the whole process, so values left here would reach children
    // launched by later tests.
    void TearDown() override {
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("QORTEST_RECORD");
        unsetenv("QORTEST_CHILD");
    }
    // Hand-over files left in the user's private folder.
    int leftovers() const {
        // With an error code the iterator does not throw: a folder that was never created yields
        // the end iterator, and the count stays 0.
        std::error_code ec;
        int n = 0;
        for (fs::directory_iterator it(runtime.file("qor"), ec), end; !ec && it != end; it.increment(ec))
            ++n;
        return n;
    }
    TempFolder runtime;
    TempFolder tmp;
    ScriptedMessages messages;
};

} // namespace

TEST_F(ChildLaunch, RepliesAndTheirFailures) {
    struct Case {
        const char* mode;
        int wantReply;
        std::string reply;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"reply:100234", 1, "100234", {}},
        {"reply:", 1, "", {}},
        {"reply:unwanted", 0, "", {}},
        {"silent", 1, "", {"Error reading from pipe"}},
        {"crash", 1, "", {"Error reading from pipe"}},
        {"oversized", 1, "", {"Error reading from pipe"}},
    };
    QDialog parent;
    parent.show();
    for (const auto& c : cases) {
        messages.clear();
        // The old reply makes a launch that forgets to clear it visible: the silent and crash
        // cases must end with an empty text, not "stale".
        child_setReplyText("stale");
        setenv("QORTEST_CHILD", c.mode, 1);
        child_launchModal(QOR_TEST_CHILD, &parent, c.wantReply, 0);
        EXPECT_EQ(child_replyText(), c.reply) << c.mode;
        EXPECT_EQ(messages.texts(), c.shown) << c.mode;
        EXPECT_TRUE(parent.isEnabled()) << c.mode;
        EXPECT_EQ(leftovers(), 0) << c.mode << ": the reply file is removed";
    }
}

TEST_F(ChildLaunch, HandsOverTheReplyFileInTheEnvironment) {
    setenv("QORTEST_CHILD", "record", 1);
    child_launchModal(QOR_TEST_CHILD, nullptr, 0, 0);
    child_launchModal(QOR_TEST_CHILD, nullptr, 1, 0);
    std::string record = tmp.read("record");
    EXPECT_NE(record.find("QORPIPENAME=NONE\nQORFOCUSMENU=NO\n"), std::string::npos) << record;
    // Only the start of the path is compared, so whatever follows QORTMP in the file name does not
    // matter to the test.
    std::string wanted = "QORPIPENAME=" + runtime.file("qor/QORTMP");
    EXPECT_NE(record.find(wanted), std::string::npos) << record;
    EXPECT_STREQ(std::getenv("QORFOCUSMENU"), "NO") << "the parent keeps the values it handed over";
}

TEST_F(ChildLaunch, ParentWaitsDisabledWithItsEventLoopRunning) {
    setenv("QORTEST_CHILD", "wait:300", 1);
    QDialog parent;
    parent.show();
    int ticks = 0;
    bool disabledWhileWaiting = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        // Overwritten at each tick, so after the launch it holds what the last tick saw.
        disabledWhileWaiting = !parent.isEnabled();
    });
    // At 20 ms a tick, a 300 ms wait has room for about 15; asking for 5 leaves slack on a slow
    // machine.
    timer.start(20);
    child_launchModal(QOR_TEST_CHILD, &parent, 1, 0);
    EXPECT_EQ(child_replyText(), "waited");
    EXPECT_GE(ticks, 5) << "timers fire while the child runs";
    EXPECT_TRUE(disabledWhileWaiting);
    EXPECT_TRUE(parent.isEnabled());

    setenv("QORTEST_CHILD", "wait:100", 1);
    child_launchModal(QOR_TEST_CHILD, &parent, 1, 1);
    QTest::qWait(50);
    EXPECT_TRUE(parent.isVisible()) << "a hidden parent is shown again";
}

TEST_F(ChildLaunch, MissingOrUnstartableProgramCountsAsCancelled) {
    tmp.write("notexec.qor", "");
    // Without an execute bit the start fails with EACCES, which is the 13 in the expected message.
    // The file exists, so this is a different path from the program that cannot be found.
    chmod(tmp.file("notexec.qor").c_str(), 0644);
    struct Case {
        std::string program;
        std::string shown;
    };
    const Case cases[] = {
        {tmp.file("stockfinder.qor"), "Could not find program " + tmp.file("stockfinder.qor")},
        {tmp.file("notexec.qor"), "Error :13 trying to load " + tmp.file("notexec.qor")},
    };
    for (const auto& c : cases) {
        messages.clear();
        child_setReplyText("stale");
        child_launchModal(c.program.c_str(), nullptr, 1, 0);
        EXPECT_EQ(child_replyText(), "") << c.program;
        EXPECT_EQ(messages.texts(), std::vector<std::string>{c.shown});
        EXPECT_EQ(leftovers(), 0) << c.program;
    }
}
