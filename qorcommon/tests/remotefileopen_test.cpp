/*
 * Plays the remote side of a file open: qor_remoteFileOpenDlg() puts a request into a queue folder
 * and waits in a modal window while the test answers through the same folder. The fixture points
 * the environment and a control file at a temporary folder. whenWaiting() must be called before
 * the blocking call; it runs its step once the window is up and the request is complete, and
 * answer() delivers a file with its reply.
 */
#include "qorcommon.h"
#include "remotefileopendlg.h"
#include "scriptedmessages.h"
#include "tempfolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A remote session whose queue folder the test watches as the PC's agent would.
class RemoteFileOpenTest : public ::testing::Test {
protected:
    // The current folder changes because received files go to the relative folder tmpdata. The
    // user ID 7 set here is the ending of the request and reply names, qorq.7 and qorc2s.7.
    void SetUp() override {
        before_ = fs::current_path();
        fs::current_path(work_.path());
        queue_ = work_.path() / "queue";
        fs::create_directory(queue_);
        std::ofstream(work_.file("qor.ctl")) << "winbasepath=" << work_.path().string() << "\n";
        setenv("QORCTLFILE", work_.file("qor.ctl").c_str(), 1);
        setenv("QORUNIXPATH", "/usr/qor", 1);
        setenv("QORUSER", "clerk", 1);
        setenv("QORUSERID", "7", 1);
        setenv("QORREMOTEQ", queue_.c_str(), 1);
    }
    void TearDown() override {
        for (const char* name : {"QORCTLFILE", "QORUNIXPATH", "QORUSER", "QORUSERID", "QORREMOTEQ"})
            unsetenv(name);
        fs::current_path(before_);
    }
    // The closing END line shows that the request is written to its end. A file not there yet
    // reads as empty and gives false.
    bool requestWritten() const {
        std::ifstream in(queue_ / "qorq.7");
        return std::string(std::istreambuf_iterator<char>(in), {}).find("END\n") != std::string::npos;
    }
    // The data file goes first, since the reply names it. The reply is written under another name
    // and renamed, so that the waiting side can't read half of it.
    void answer(const std::string& name, const std::string& bytes) const {
        std::ofstream(queue_ / name) << bytes;
        std::ofstream(queue_ / "reply.tmp") << "<FileUpload>" << name << "</FileUpload>\n";
        fs::rename(queue_ / "reply.tmp", queue_ / "qorc2s.7");
    }
    // Runs the step once the window is up and the request is in the queue.
    void whenWaiting(std::function<void(CRemoteFileOpenDlg*)> step) {
        // The function holds a shared pointer to itself so that it can queue itself again after
        // whenWaiting() has returned.
        auto poll = std::make_shared<std::function<void()>>();
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        *poll = [this, step, poll, started] {
            auto* dialog = qobject_cast<CRemoteFileOpenDlg*>(QApplication::activeModalWidget());
            if (dialog && requestWritten()) {
                step(dialog);
                return;
            }
            // After 20 seconds the test fails and closes the window; otherwise the blocking call
            // would hang the whole run.
            if (started->elapsed() > 20000) {
                ADD_FAILURE() << "the request never arrived";
                if (dialog)
                    dialog->done(QDialog::Rejected);
                return;
            }
            QTimer::singleShot(20, *poll);
        };
        QTimer::singleShot(0, *poll);
    }

    TempFolder work_;
    fs::path queue_, before_;
    ScriptedMessages messages_;
};

TEST_F(RemoteFileOpenTest, TheWindowClosesByItselfWhenTheFileArrives) {
    char name[256] = "old.csv";
    whenWaiting([this](CRemoteFileOpenDlg* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Remote File Open");
        EXPECT_EQ(dialog->stateEdit()->text(), "Waiting for user...");
        answer("report.csv", "1,2\n");
    });
    // The path returned is relative to the current folder, while the caller's buffer receives the
    // bare file name. The checks below show that the file was moved out of the queue, not copied.
    EXPECT_STREQ(qor_remoteFileOpenDlg(name, "csv", "Deposit File", "", 2), "tmpdata/report.csv");
    EXPECT_STREQ(name, "report.csv");
    EXPECT_TRUE(fs::exists(work_.path() / "tmpdata/report.csv"));
    EXPECT_FALSE(fs::exists(queue_ / "report.csv"));
}

TEST_F(RemoteFileOpenTest, CancelAsksAndYesReturnsAtOnce) {
    char name[256] = "old.csv";
    // The answers are used in order, one for each click on Cancel.
    messages_.answer(AnswerNo);
    messages_.answer(AnswerYes);
    whenWaiting([](CRemoteFileOpenDlg* dialog) {
        dialog->cancelButton()->click(); // No: keeps waiting
        EXPECT_TRUE(dialog->isVisible());
        dialog->cancelButton()->click(); // Yes
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_STREQ(qor_remoteFileOpenDlg(name, "csv", "Deposit File", "", 2), "");
    // No file was delivered, so a quick return shows that Yes ends the wait, and the caller's name
    // stays as it was.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_STREQ(name, "old.csv");
    ASSERT_EQ(messages_.shown().size(), 2u);
    EXPECT_EQ(messages_.shown()[0].text,
              "Server has not received file from Remote User\n\nAre you sure you want to cancel ?");
    EXPECT_EQ(messages_.shown()[0].caption, "Confirm Cancel");
    EXPECT_EQ(messages_.shown()[0].defaultButton, AnswerNo);
    // The agent's late answer is left where it lies.
    answer("late.csv", "x");
    // Gives anything still watching the queue time to pick the file up before the checks.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(fs::exists(queue_ / "late.csv"));
    EXPECT_FALSE(fs::exists(work_.path() / "tmpdata/late.csv"));
}

} // namespace
