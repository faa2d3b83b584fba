// The "Auto Deposit Menu" window offscreen: its list and summary, the generation through the
// dialogs and the seams, and the program started the way the menu starts it.

#include "autodepositdlg.h"
#include "banklinkfixture.h"
#include "generatesubmissiondlg.h"
#include "input.h"
#include "process.h"
#include "reportctrl.h"
#include "scriptedfiledialogs.h"
#include "scriptedmessages.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>

using namespace banklinktest;

namespace {

// Collects the cells as displayed, padding included, so one comparison covers the order, the texts
// and the number of rows.
std::vector<std::vector<std::string>> rows(CReportCtrl* list) {
    std::vector<std::vector<std::string>> out;
    for (int r = 0; r < list->GetRowCount(); ++r) {
        std::vector<std::string> cells;
        for (int c = 0; c < list->GetColumnCount(); ++c)
            cells.push_back(list->GetItemText(r, c));
        out.push_back(cells);
    }
    return out;
}

// Tells whether someone else holds a lock on the first four bytes, without taking one. The query
// is made for this function's own open of the file, so it also sees a lock held by a dialog in
// this same process. A file that cannot be opened counts as not locked.
bool lockHeld(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The empty braces also zero l_pid, which the F_OFD commands require.
    struct flock lk {};
    lk.l_type = F_WRLCK;
    lk.l_whence = SEEK_SET;
    lk.l_start = 0;
    lk.l_len = 4;
    // F_OFD_GETLK sets the type to F_UNLCK when the lock could be had; any other type describes
    // the lock in the way.
    const bool held = fcntl(fd, F_OFD_GETLK, &lk) == 0 && lk.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

} // namespace

// Follows one batch from the list through the generation to the emptied list, then tries again
// with nothing left.
TEST(AutoDepositDlg, ListsTheUnsubmittedEntriesAndGeneratesTheSubmission) {
    BankLinkClient client;
    ScriptedMessages messages;
    ScriptedFileDialogs files;
    const std::string chosen = (client.exportFolder / "mine.adep").string();
    // The answer must be in place before the click, because the save dialog is asked for during
    // it.
    files.answer(chosen);
    client.environment(Road::Suite);
    auto dialog = std::make_unique<CAutoDepositDlg>();
    ASSERT_FALSE(dialog->ended()) << ::testing::PrintToString(messages.texts());
    EXPECT_TRUE(messages.texts().empty()) << ::testing::PrintToString(messages.texts());
    const std::vector<std::vector<std::string>> expected = {
        {"1", "Adams, Alice", "15-Jan-26", "      1", "    1,573.92"},
        {"2", "Brown, Bob", "15-Jan-26", "      2", "    1,967.40"},
        {"3", "Chen, Carol", "15-Jan-26", "      3", "    1,455.88"}};
    EXPECT_EQ(rows(dialog->list()), expected);
    // Rows count from 0, so this is Chen's row. Her record slot and deposit number are both 3
    // here.
    EXPECT_EQ(dialog->list()->GetRowTag(2), 3);
    // The total is 1573.92 + 1967.40 + 1455.88 = 4997.20.
    EXPECT_EQ(dialog->summary()->text().toStdString(), "Submission Total:   4997.20\n"
                                                       "Submission ID   :         1\n"
                                                       "Submission Count:         3\n"
                                                       "Historical Count:         0\n");

    int asked = 0;
    // Takes the place of the modal dialog, which would wait for a user. Returning true accepts the
    // date and number set here, and the counter shows whether the question was put at all.
    dialog->SetSubmissionAsker([&asked](int entries, std::string& date, int& number) {
        ++asked;
        EXPECT_EQ(entries, 3);
        date = "0115C6";
        number = 1;
        return true;
    });
    dialog->generateButton()->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Generation Complete, Press <OK> to Continue"});
    ASSERT_EQ(files.asked().size(), 1u);
    EXPECT_TRUE(files.asked()[0].save);
    EXPECT_EQ(files.asked()[0].title, "Save Bank Submission File");
    EXPECT_EQ(files.asked()[0].filter, "Bank Submission files (*.adep)|*.adep||");
    EXPECT_EQ(files.asked()[0].extension, "adep");
    EXPECT_EQ(files.asked()[0].name, client.exportFolder.string() + "/banklink.01.adep");
    // The file the user chose and the archive copy must agree byte for byte.
    EXPECT_EQ(readFile(chosen), readFile(client.pay / "PAYADEPARCHIVE.01/banklink-01.20260115.adep"));
    EXPECT_EQ(dialog->list()->GetRowCount(), 0);
    // The three entries have moved from the submission to the history, and the next submission ID
    // has gone from 1 to 2.
    EXPECT_EQ(dialog->summary()->text().toStdString(), "Submission Total:      0.00\n"
                                                       "Submission ID   :         2\n"
                                                       "Submission Count:         0\n"
                                                       "Historical Count:         3\n");

    // Nothing left: no dialog is asked for.
    messages.clear();
    dialog->generateButton()->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"There are no batch entries to Submit"});
    dialog->closeButton()->click();
    EXPECT_FALSE(lockHeld(client.pay / "payadepb.01")) << "Close lets the batch go";
}

// The number offered depends on what was already submitted for the date, so the test first
// generates submission 1 for 0115C6. The dialog then offers 2 for that date and 1 for 0116C6,
// which has no submission.
TEST(AutoDepositDlg, SubmissionDialogNumbersTheDate) {
    BankLinkClient client;
    ScriptedMessages messages;
    ScriptedFileDialogs files;
    files.answer((client.exportFolder / "mine.adep").string());
    client.environment(Road::PayAlone);
    CAutoDepositDlg dialog;
    ASSERT_FALSE(dialog.ended());
    dialog.SetSubmissionAsker([](int, std::string& date, int& number) {
        date = "0115C6";
        number = 1;
        return true;
    });
    dialog.generateButton()->click();
    CGenerateSubmissionDlg ask(2, false, &dialog);
    EXPECT_EQ(ask.text()->text().toStdString(), "This program is about to process 2 entries into a Bank submission file");
    EXPECT_EQ(ask.dateInput()->GetValueStr(), "0115C6") << "today by default";
    EXPECT_EQ(ask.Number(), 2);
    ask.SetDate("0116C6");
    EXPECT_EQ(ask.Number(), 1);
    EXPECT_EQ(ask.numberInput()->GetValueStr(), "1");
    messages.clear();
    // With the date emptied, accept must show its message and leave the dialog unaccepted.
    ask.SetDate("");
    ask.accept();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Please enter a date"});
    EXPECT_NE(ask.result(), QDialog::Accepted);
    CGenerateSubmissionDlg headOffice(4, true, &dialog);
    EXPECT_EQ(headOffice.text()->text().toStdString(), "This program is about to process 4 entries to Head Office");
}

// The submission ID in test mode depends on the bank format: Royal shows TEST and CIBC shows
// nothing. Each case builds its own client, so no file of the first can affect the second.
TEST(AutoDepositDlg, TestModeShowsTheNoteAndTouchesNoCreationNumber) {
    struct Case {
        const char* format;
        const char* id;
    };
    for (const Case& c : {Case{"Royal", "TEST"}, Case{"CIBC", ""}}) {
        ClientOptions o;
        o.testMode = true;
        o.format = c.format;
        BankLinkClient client(o);
        ScriptedMessages messages;
        client.environment(Road::PayAlone);
        CAutoDepositDlg dialog;
        ASSERT_FALSE(dialog.ended());
        // Must stop the test on failure, since the next lines index the first message.
        ASSERT_EQ(messages.shown().size(), 1u) << c.format;
        EXPECT_EQ(messages.shown()[0].text,
                  "Note : You are set in Testing Mode, the Bank file will be generated with a Test flag");
        EXPECT_EQ(messages.shown()[0].caption, "Testing");
        EXPECT_EQ(dialog.SubmissionId(), c.id) << c.format;
        const std::string summary = dialog.summary()->text().toStdString();
        // The ID is right-aligned in seven places after three blanks: TEST gets three more blanks
        // in front, and an empty ID gives seven.
        EXPECT_NE(summary.find(std::string("Submission ID   :   ") + (std::string(7 - std::strlen(c.id), ' ') + c.id)),
                  std::string::npos)
            << summary;
        // In a normal start the summary makes this file; in test mode it must not appear.
        EXPECT_FALSE(fs::exists(client.pay / "autofc.01")) << c.format;
    }
}

// Runs the real program as a child process, first without its settings and then while a second
// window tries for the same batch. Messages of the child are read from its standard error.
TEST(AutoDepositDlg, StartedAsTheMenuStartsIt) {
    BankLinkClient client;
    client.environment(Road::PayAlone);
    // Unconfigured: the message, and the program ends with nothing made.
    fs::rename(client.pay / "paydepinfo.01", client.pay / "paydepinfo.keep");
    // Taken after the rename, so that the moved settings file does not show up as a change. The
    // error text lies outside the folders that the snapshot covers.
    const auto unconfigured = client.snapshot();
    const std::string errors = client.tmp.file("stderr.txt");
    // Starts the program with its standard error sent to a file that is emptied on each start.
    // With wait set it also collects the exit status; otherwise the caller must end and reap the
    // process.
    auto start = [&](bool wait, int* status) {
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        SpawnOptions o;
        o.standardError = err;
        SpawnResult r = proc_spawn(QOR_BANKLINK, {"banklink.qor"}, o);
        ::close(err);
        EXPECT_EQ(r.error, 0);
        if (wait) {
            EXPECT_TRUE(proc_waitWithin(r.pid, 120000, status));
        }
        return r.pid;
    };
    int status = -1;
    start(true, &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(client.tmp.read("stderr.txt").find("Auto Deposit has not been configured"), std::string::npos);
    EXPECT_EQ(changedFiles(unconfigured, client.snapshot()), std::vector<std::string>{});
    fs::rename(client.pay / "paydepinfo.keep", client.pay / "paydepinfo.01");

    // Running, it holds the batch: a second window is refused and closes.
    const pid_t pid = start(false, nullptr);
    // Ends and reaps the child even when an ASSERT leaves the test early, so no program stays
    // behind holding the batch.
    struct Ender {
        pid_t pid;
        ~Ender() {
            kill(pid, SIGTERM);
            int s = 0;
            waitpid(pid, &s, 0);
        }
    };
    std::unique_ptr<Ender> ender(new Ender{pid});
    const fs::path batch = client.pay / "payadepb.01";
    // Polls at 50 ms, at most 1200 times, which is about 60 seconds, and stops as soon as the lock
    // is seen.
    for (int i = 0; i < 1200 && !lockHeld(batch); ++i)
        QTest::qWait(50);
    ASSERT_TRUE(lockHeld(batch)) << client.tmp.read("stderr.txt");
    // The summary, after the lock, makes the creation-number file: the start is over then.
    auto started = [&] {
        if (!fs::exists(client.pay / "autofc.01"))
            return false;
        for (const auto& e : fs::directory_iterator(client.pay))
            if (e.path().filename().string().rfind("autofc.01.", 0) == 0)
                return false;
        return true;
    };
    for (int i = 0; i < 1200 && !started(); ++i)
        QTest::qWait(50);
    ASSERT_TRUE(started());
    // Must wait for the end of the start, or the child's own writes would be taken for changes by
    // the refused window.
    const auto before = client.snapshot();
    ScriptedMessages messages;
    {
        // The inner block destroys the refused window before the second snapshot, so anything its
        // closing might write is compared too.
        CAutoDepositDlg refused;
        EXPECT_TRUE(refused.ended());
    }
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Another user is in Pay Employees or Auto Deposits"});
    EXPECT_EQ(changedFiles(before, client.snapshot()), std::vector<std::string>{});
    // Reset sends SIGTERM and waits for the child to be gone. The lock goes with the process, so
    // the check below needs no polling.
    ender.reset();
    EXPECT_FALSE(lockHeld(batch));
}
