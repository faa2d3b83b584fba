/*
 * Plays both sides of a file request that crosses a queue folder: the test calls
 * localq_requestFileOpen, which blocks, while a second thread watches for the request record or
 * stops the wait. The two sides meet in files named after user 7, qorq.7 for the request and
 * qorc2s.7 for the reply. The fixture points g_session at a temporary queue, makes another
 * temporary folder the current one, and puts both settings back afterwards.
 */
#include "localqueue.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The agent on the PC: once the request is there, it uploads a file and answers.
class FileOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = g_session;
        // The queue sits one level below the temporary folder, so a name such as ../x still
        // resolves inside that folder.
        fs::create_directory(queue_.path() / "q");
        g_session.remoteQueue = (queue_.path() / "q").string();
        g_session.userId = 7;
        g_session.remoteIsMac = 0;
        // Uploads are copied to the relative path tmpdata, so the working directory decides where
        // they land.
        previous_ = fs::current_path();
        fs::current_path(work_.path());
    }
    void TearDown() override {
        // The working directory is left before the fixture's members, and with them the folder
        // work_, are destroyed.
        fs::current_path(previous_);
        g_session = saved_;
    }
    fs::path queueFile(const std::string& name) const { return fs::path(g_session.remoteQueue) / name; }
    std::string request() const {
        std::ifstream in(queueFile("qorq.7"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Waits (bounded) until the request record is complete.
    bool requestArrived() const {
        // 1000 looks 10 ms apart give up after about ten seconds, so a request that does not come
        // cannot hang the helper.
        for (int i = 0; i < 1000; ++i) {
            if (request().find("END\n") != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void answer(const std::string& uploadName, const std::string& bytes) const {
        // The upload goes in first, so it is there by the time a reply names it. Empty bytes mean
        // a reply without an upload.
        if (!bytes.empty())
            std::ofstream(queueFile(uploadName)) << bytes;
        // The reply is written under another name and then renamed, so the waiting side cannot
        // read half of it.
        const fs::path temp = queueFile("reply.tmp");
        std::ofstream(temp) << "<FileUpload>" << uploadName << "</FileUpload>\n";
        fs::rename(temp, queueFile("qorc2s.7"));
    }

    TempFolder queue_, work_;
    fs::path previous_;
    SessionEnvironment saved_;
    ScriptedMessages messages_;
};

TEST_F(FileOpenTest, TheUploadIsCopiedIntoTmpdata) {
    char name[256] = "unchanged";
    // The launch policy matters: a deferred helper would not run before agent.get(), which comes
    // after the blocking call.
    auto agent = std::async(std::launch::async, [&] {
        if (requestArrived())
            answer("report.csv", "a,b\n1,2\n");
    });
    std::string path = localq_requestFileOpen(name, "csv", "Pick the file", "CSV (*.csv)|*.csv||", 2048);
    agent.get();
    EXPECT_EQ(path, "tmpdata/report.csv");
    EXPECT_STREQ(name, "report.csv");
    std::ifstream copy(work_.path() / "tmpdata/report.csv");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "a,b\n1,2\n");
    EXPECT_FALSE(fs::exists(queueFile("report.csv"))) << "the upload is deleted from the queue";
    EXPECT_FALSE(fs::exists(queueFile("qorc2s.7")));
    EXPECT_EQ(request(), "START\n<ACTION>FileOpen</ACTION>\n<EXT>csv</EXT>\n<FILTER>CSV (*.csv)|*.csv||</FILTER>\n"
                         "<TITLE>Pick the file</TITLE>\n<MAXSIZE>2048</MAXSIZE>\n<UID>7</UID>\nEND\n");
}

TEST_F(FileOpenTest, AnAnswerThatIsNotABareNameTouchesNothing) {
    const char* answers[] = {"", "../x", "/etc/passwd", "a/b", "a\\b", ".", "..", ".x"};
    // Seen from tmpdata, the answer ../x would lead to this file.
    std::ofstream(work_.path() / "x") << "keep";
    for (const char* bad : answers) {
        SCOPED_TRACE(bad);
        char name[256] = "unchanged";
        auto agent = std::async(std::launch::async, [&] {
            if (requestArrived())
                answer(bad, "");
        });
        EXPECT_STREQ(localq_requestFileOpen(name, "csv", "t", "", 10), "");
        agent.get();
        EXPECT_STREQ(name, "unchanged");
        // The old record must go, or the next round's helper would find its END line and answer
        // before the new request is written.
        fs::remove(queueFile("qorq.7"));
    }
    EXPECT_TRUE(fs::exists(work_.path() / "x"));
    EXPECT_TRUE(fs::exists("/etc/passwd"));
    EXPECT_FALSE(fs::exists(work_.path() / "tmpdata/passwd"));
}

TEST_F(FileOpenTest, AStoppedWaitEndsAtOnceAndALateAnswerIsLeftAlone) {
    char name[256] = "unchanged";
    // Declared before the future, whose destructor waits for the thread, so that wait and name
    // outlive their use there.
    LocalQueueWait wait;
    auto request = std::async(std::launch::async,
                              [&] { return std::string(localq_requestFileOpen(name, "csv", "t", "", 10, &wait)); });
    ASSERT_TRUE(requestArrived());
    const auto stopped = std::chrono::steady_clock::now();
    wait.stop();
    ASSERT_EQ(request.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::milliseconds(900))
        << "the wait ends on the stop, not on its next look";
    EXPECT_EQ(request.get(), "");
    answer("late.csv", "late");
    EXPECT_TRUE(fs::exists(queueFile("late.csv")));
    EXPECT_FALSE(fs::exists(work_.path() / "tmpdata/late.csv"));
    EXPECT_STREQ(name, "unchanged");
}

TEST_F(FileOpenTest, TextsThatWouldBreakTheRecordAreRefused) {
    char name[256] = "";
    // Angle brackets would read as tags and a line break would split a line of the record; these
    // two refusals show one message apiece.
    EXPECT_STREQ(localq_requestFileOpen(name, "csv", "a <b>", "", 10), "");
    EXPECT_STREQ(localq_requestFileOpen(name, "csv\n", "t", "", 10), "");
    EXPECT_EQ(messages_.texts().size(), 2u);
    EXPECT_FALSE(fs::exists(queueFile("qorq.7")));
    g_session.remoteQueue.clear();
    EXPECT_STREQ(localq_requestFileOpen(name, "csv", "t", "", 10), "");
}

} // namespace
