// The window as the menu starts it on a fixture head office (payroll-alone), driven through the
// message seam.
#include "multistoredepositdlg.h"
#include "depositsettingsdlg.h"
#include "session.h"
#include "testftps.h"
#include "storefixture.h"

#include "datapath.h"
#include "datetext.h"
#include "isam.h"
#include "killtest.h"
#include "reportctrl.h"
#include "handover.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Broken-down time counts years from 1900 and months from 0, so noonOf(2026, 1, 20) fills in 126,
// 0 and 20. Noon keeps the result half a day away from either date change.
time_t noonOf(int year, int month, int day) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    // A negative value lets mktime work out whether daylight saving applies on that day; 0 would
    // claim standard time and move a summer noon by an hour.
    t.tm_isdst = -1;
    return mktime(&t);
}

// Runs the action on the modal dialog that the call opens.
template <class Dialog>
void onModal(std::function<void(Dialog*)> action) {
    // The timer fires once an event loop runs, which is the one the modal dialog starts. So
    // onModal has to come before the call that opens the dialog, as that call blocks until the
    // action closes it. A dialog of another class makes the cast null, and the assertion then
    // leaves this lambda without running the action.
    QTimer::singleShot(0, [action] {
        auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        action(d);
    });
}

// Each test gets a folder of its own, a fixed date and an environment that names the fixture's
// payroll folder. prepare and addHeader write the files through their own short ISAM session, so a
// test calls them while no window is open and then builds the window on what they left.
class FundsweepWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Today is 20 January 2026 for the tests of this fixture, which makes 0120C6 the date of a
        // run started now and the dates in the expectations fixed.
        date_setNow(noonOf(2026, 1, 20));
        old = fs::current_path();
        fs::current_path(work.path());
        // These go into the process environment and not just into the session because the program
        // started through popen inherits them and so works on the same fixture folder.
        setenv("QORPAYALONE", "YES", 1);
        setenv("QORPAYCL", "01", 1);
        setenv("QORPAYPATH", fixture->pay.dir().c_str(), 1);
        setenv("QORUSER", "clerk", 1);
    }
    void TearDown() override {
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH", "QORUSER"})
            unsetenv(name);
        // The process leaves the work folder here, before the members are destroyed and the folder
        // with them.
        fs::current_path(old);
        date_setNow(0);
    }
    // Members and waiting entries, written before the window opens.
    void prepare(char mode, const std::vector<int>& members, const std::vector<std::pair<int, double>>& entries) {
        // The ISAM layer is opened and closed inside the helper, so the window opened later starts
        // from files at rest. A failed ASSERT in a helper ends the helper alone; the test that
        // called it goes on.
        INTISAM(30, 12, 4);
        CDepositRun run(mode);
        ASSERT_TRUE(run.Open());
        run.settingsFile.PutText(run.settings.storeListKey(), StoreFixture::members(members).c_str());
        // Each pair is a store number and one amount. The store need not be among the members: the
        // sign-off test passes store 4 that way to get a row outside the settings.
        for (auto [client, amount] : entries)
            ASSERT_TRUE(StoreFixture::addEntry(run, client, {amount}));
        run.Close();
        CLISAM();
    }
    void addHeader(const char* date, const char* module, int status) {
        INTISAM(30, 12, 4);
        CDepositProcessHeaderFile head;
        ASSERT_TRUE(head.Open(fixture->pay.dir().c_str()));
        // An empty module still needs a mode to create the header, so 'P' stands in for it; the
        // field itself is then set to the empty text below. That is how a test gets a header
        // without a module letter.
        ASSERT_TRUE(head.processHeader_findOrCreate(date, module[0] ? module[0] : 'P', true));
        head.ReadRecord();
        head.SetField(DPH_SOURCE_MODULE, module);
        head.SetFieldInt(DPH_STATUS, status);
        ASSERT_TRUE(head.WriteRecord(false));
        head.CloseFiles();
        CLISAM();
    }
    TempFolder work;
    // Created with the test object, before SetUp runs, because SetUp already asks it for the
    // payroll folder.
    std::unique_ptr<StoreFixture> fixture = std::make_unique<StoreFixture>();
    // Stands in for the message boxes: answer() sets the index of the button to be pressed before
    // the box comes up, and shown() keeps text, caption and default button for the checks
    // afterwards.
    ScriptedMessages messages;
    fs::path old;
};

// A child process takes the in-use lock and keeps it. The window inside this process and the
// program started as a separate process must both be turned away, and once the child is killed the
// window must open without a message.
TEST_F(FundsweepWindow, OneCopyPerFolderUntilTheHolderDies) {
    prepare('P', {1, 2, 3}, {});
    CLISAM();
    // The child reports over this pipe once it has tried for the lock. Without that handshake the
    // window below could open first and take the lock itself.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    if (holder == 0) {
        INTISAM(30, 12, 4);
        CDepositRun run('P');
        // The lock is tried only if the run opened. Either failure sends 'n', so the parent fails
        // on the comparison and does not go on without a holder.
        char ok = run.Open() && run.LockInUse() ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        // Sleeps with the lock held until a signal comes. The _exit after it keeps the child from
        // ever running on into the parent's part of the test.
        pause();
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    {
        CMultiStoreDepositDlg window('P');
        EXPECT_TRUE(window.ended());
        ASSERT_FALSE(messages.shown().empty());
        EXPECT_EQ(messages.shown().back().text, "Another user is processing MultiClient Auto Deposit");
        EXPECT_EQ(messages.shown().back().caption, "In Use");
    }
    // The program as the menu starts it ends at once with the message.
    const std::string program = std::string(std::getenv("QOR_PROGRAM_DIR")) + "/fundsweep.qor";
    // The mode goes in through QORLINENO, for this command alone. Standard error is joined to the
    // output so the message is found on whichever stream it is written, and the quotes keep a path
    // with blanks in one piece.
    const std::string command = "QORLINENO=P '" + program + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buffer[256];
    size_t n;
    // The output is read to its end before pclose, so the program cannot block on a full pipe or
    // be stopped by a reader that has gone.
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    // pclose returns the wait status, so 0 means a normal exit with code 0: finding the folder in
    // use is not reported as a failure.
    EXPECT_EQ(pclose(p), 0);
    EXPECT_NE(out.find("Another user is processing MultiClient Auto Deposit"), std::string::npos) << out;
    // SIGKILL cannot be caught, so no clean-up code of the holder runs and the lock has to go with
    // the process. waitpid then makes sure the process has really ended before the next window
    // tries.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    messages.clear();
    CMultiStoreDepositDlg window('P');
    EXPECT_FALSE(window.ended());
    EXPECT_TRUE(messages.texts().empty());
    close(ready[0]);
    close(ready[1]);
}

// The date text is month, day, decade letter and year digit: 0119C6 is 19 January 2026. Of the
// three headers the one without a module counts as payroll and the one marked A does not, so the
// payroll list has two rows, 0119C6 first and 0112C6 second.
TEST_F(FundsweepWindow, ProcessListByModeNewestFirst) {
    prepare('P', {1}, {});
    // Start dates as the program writes them (decade letter).
    addHeader("0112C6", "", 7);
    addHeader("0113C6", "A", 3);
    addHeader("0119C6", "P", 1);
    {
        CMultiStoreDepositDlg window('P');
        ASSERT_FALSE(window.ended());
        CDepositProcessListDlg list(window.run(), &window);
        EXPECT_EQ(list.windowTitle(), "Multiple Store - Payroll Processing");
        ASSERT_EQ(list.list()->GetRowCount(), 2);
        EXPECT_EQ(list.list()->GetItemText(0, 3), "Stores Signed Off");
        EXPECT_EQ(list.list()->GetItemText(1, 3), "Complete");
        // New is open although the run of 19 January stands at status 1. It closes further down,
        // once a payroll header of today at status 0 exists.
        EXPECT_TRUE(list.newButton()->isEnabled());
    }
    addHeader("0120C6", "P", 0);
    {
        CMultiStoreDepositDlg window('P');
        CDepositProcessListDlg list(window.run(), &window);
        EXPECT_FALSE(list.newButton()->isEnabled());
        // Row 0 is the newest run, here the one of today. OnLoad takes the selected row and copies
        // its date and status into the window's run.
        list.list()->SetRowState(0, RPT_SELECT);
        list.OnLoad();
        EXPECT_EQ(window.run().startDate, "0120C6");
        EXPECT_EQ(window.run().status, 0);
    }
    CMultiStoreDepositDlg window('A');
    CDepositProcessListDlg list(window.run(), &window);
    EXPECT_EQ(list.windowTitle(), "Multiple Store - AP Processing");
    ASSERT_EQ(list.list()->GetRowCount(), 1);
    EXPECT_EQ(list.list()->GetItemText(0, 3), "Store Withdrawal Submitted, waiting for Bank Return");
    // The payroll run of today does not count here: a run of the other mode leaves New open for
    // payables.
    EXPECT_TRUE(list.newButton()->isEnabled());
    EXPECT_EQ(window.run().settings.writer.creditTransactionCode, 700);
    // The settings button shows its picture, or without it its name.
    auto* settings = list.findChild<QPushButton*>("settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(!settings->icon().isNull() || settings->text() == "Settings");
    // Of these inputs only the capital A selects payables; the small letter and the empty text
    // fall back to payroll.
    for (auto [line, mode] : std::vector<std::pair<const char*, char>>{{"A", 'A'}, {"a", 'P'}, {"", 'P'}, {"P", 'P'}})
        EXPECT_EQ(CDepositRun::ModeOf(line), mode) << line;
}

TEST_F(FundsweepWindow, TabsFollowTheStatus) {
    prepare('A', {1}, {});
    CMultiStoreDepositDlg window('A');
    ASSERT_FALSE(window.ended());
    using Titles = std::vector<std::string>;
    const Titles all = {"1 - Store Processing", "2 - Store Withdrawal", "3 - Store Return", "4 - Vendor Payment",
                        "5 - Vendor Return"};
    // Indexed by status + 1, because the loop starts at -1 for no run loaded. Status 1 and 2 share
    // two tabs, 4 and 5 share four, 6 and 7 share five; status 3, for example, reads counts[4] and
    // expects the first three titles.
    const size_t counts[] = {0, 1, 2, 2, 3, 4, 4, 5, 5};
    for (int status = -1; status <= 7; ++status) {
        window.run().status = status;
        window.RefreshPages(true);
        const Titles expected(all.begin(), all.begin() + static_cast<long>(counts[status + 1]));
        EXPECT_EQ(window.TabTitles(), expected) << status;
        // The window is not shown in this test, so isVisible would be false throughout;
        // isVisibleTo tells whether the tabs would appear if the window did.
        EXPECT_EQ(window.tabs()->isVisibleTo(&window), status >= 0);
        // With a run loaded the page in front is the last one, the step the status has reached.
        if (status >= 0)
            EXPECT_EQ(window.tabs()->currentIndex(), window.tabs()->count() - 1);
    }
    // Close with a bank connection and a file not yet uploaded asks first.
    window.run().settings.bankConnection = true;
    window.run().status = 2;
    // Button 1 means stay and is also the default, so the status remains 2. With answer 0 further
    // down the run is given up: the status goes back to -1 and the list timer starts, while the
    // window itself has not ended.
    messages.answer(1);
    window.OnClose();
    EXPECT_EQ(messages.shown().back().text, "Warning: Bank file not submitted\n\nAre you sure you want to close ?");
    EXPECT_EQ(messages.shown().back().defaultButton, 1);
    EXPECT_EQ(window.run().status, 2);
    messages.answer(0);
    window.OnClose();
    EXPECT_EQ(window.run().status, -1);
    EXPECT_TRUE(window.listTimer()->isActive());
}

// Follows a payroll run from New to sign-off while another process adds an entry. The list must
// notice the change, block sign-off until it is refreshed, and afterwards keep only the stores of
// the settings.
TEST_F(FundsweepWindow, SignOffFromTheStorePageAndThePoll) {
    prepare('P', {1, 2, 3}, {{1, 120.50}, {2, 80.00}, {3, 19.50}, {4, 5.00}});
    CMultiStoreDepositDlg window('P');
    ASSERT_FALSE(window.ended());
    window.show();
    // The test opens the list itself.
    window.listTimer()->stop();
    onModal<CDepositProcessListDlg>([](CDepositProcessListDlg* d) { d->OnNew(); });
    ASSERT_TRUE(window.ShowProcessList());
    EXPECT_EQ(window.run().status, 0);
    CStoreProcessingPage* page = window.storePage();
    CReportCtrl* list = page->list();
    // Three members and store 04, which has an entry waiting but is not in the settings. It is
    // listed and marked as left out, and does not stop the sign-off.
    ASSERT_EQ(list->GetRowCount(), 4);
    EXPECT_EQ(list->GetItemText(0, 5), "Complete");
    EXPECT_EQ(list->GetItemText(3, 1), "04");
    EXPECT_EQ(list->GetItemText(3, 5), "Not Included in Settings");
    EXPECT_EQ(list->GetCellBackColor(3, 2), 0xFFFFu);
    // Sign-off and Refresh take turns: while the list matches the files sign-off is open and
    // Refresh is closed, and the poll swaps them when the files have changed.
    EXPECT_TRUE(page->signOffButton()->isEnabled());
    EXPECT_FALSE(page->refreshButton()->isEnabled());
    EXPECT_TRUE(page->pollTimer()->isActive());

    // A store's program writes the store file meanwhile, a process of its own.
    QTest::qWait(1100);
    // The environment is put together before fork, so the child has nothing to do but execve.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back("FUNDSWEEP_STORE_PAY=" + fixture->pay.dir());
    env.push_back("FUNDSWEEP_STORE_AP=" + fixture->ap.dir());
    // These pointers lead into the strings of env, so env must not grow or change from here until
    // execve has run: a reallocation would leave them dangling.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    // execve has no length argument; it reads the list up to a null pointer.
    envp.push_back(nullptr);
    // In the child this link still leads to the same test binary, whatever its path is. The texts
    // are arrays because argv takes pointers to writable characters.
    char self[] = "/proc/self/exe";
    char filter[] = "--gtest_filter=FundsweepStoreProgram.*";
    char* argv[] = {self, filter, nullptr};
    pid_t writer = fork();
    if (writer == 0) {
        execve(self, argv, envp.data());
        // Reached only if execve fails. The code is not 0, so the check of the exit status below
        // catches it.
        _exit(127);
    }
    int status = 0;
    waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The wait runs the event loop, which the poll timer needs in order to fire, and ends as soon
    // as Refresh opens, after four seconds at the latest.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->refreshButton()->isEnabled(); }, 4000));
    // What is on screen is out of date now, so it cannot be signed off until OnRefresh has read
    // the files again.
    EXPECT_FALSE(page->signOffButton()->isEnabled());
    page->OnRefresh();
    EXPECT_EQ(list->GetRowCount(), 5);

    messages.answer(0); // go on without stores 04 and 05
    messages.answer(0);
    page->OnSignOff();
    EXPECT_EQ(window.run().status, 1);
    // OnSignOff changes the status at once, but the tabs follow only when the event loop delivers
    // the message; read without this wait, the titles would still be those of the old status.
    QTest::qWait(50); // the queued 0x8064
    EXPECT_EQ(window.TabTitles().back(), "2 - Store Withdrawal");
    // Stores 04 and 05 have dropped out of the five rows, which leaves members 01 to 03.
    ASSERT_EQ(list->GetRowCount(), 3);
    std::string value = list->GetItemText(0, 4);
    value.erase(0, value.find_first_not_of(' '));
    EXPECT_EQ(value, "120.50"); // the picture pads it to the column
}

// The store's side of the poll: one waiting entry of store 05, written when the test above
// starts this binary with the folders (skipped otherwise).
TEST(FundsweepStoreProgram, WritesOneEntryWhenStarted) {
    const char* pay = std::getenv("FUNDSWEEP_STORE_PAY");
    const char* ap = std::getenv("FUNDSWEEP_STORE_AP");
    if (!pay || !ap)
        GTEST_SKIP() << "started only by SignOffFromTheStorePageAndThePoll";
    // This test has no fixture class, so it sets the session folders and the ISAM layer up itself,
    // in a process that shares nothing with the waiting window but the files.
    g_session.payPath = pay;
    g_session.apPath = ap;
    MKN_SETUP(pay, "01");
    INTISAM(30, 12, 4);
    {
        CDepositRun run('P');
        ASSERT_TRUE(run.Open());
        ASSERT_TRUE(StoreFixture::addEntry(run, 5, {1.00}));
        run.Close();
    }
    CLISAM();
}

// A run signed off whose bank return approved store 01 and rejected store 02.
void returnedRun() {
    INTISAM(30, 12, 4);
    CDepositRun run('P');
    ASSERT_TRUE(run.Open());
    run.settings.depositSettings_load();
    // The tests look the header up by date_today(), so the run has to carry the same date.
    run.startDate = date_today();
    ASSERT_TRUE(signOff_commit(run));
    CDepositProcessStoreFile& store = run.store();
    // The key is the five digits of the header id followed by the store in three characters: 00001
    // and "01 " make "0000101 ". The blank at the end belongs to it. Status 2 is approved and 3 is
    // rejected.
    for (auto [key, s] : std::vector<std::pair<const char*, int>>{{"0000101 ", 2}, {"0000102 ", 3}}) {
        ASSERT_NE(store.FindKey(store.KeyNumber(CDepositProcessStoreFile::kHeadIdKey), key), 0);
        store.ReadRecord();
        store.SetFieldInt(DPS_STATUS, s);
        ASSERT_TRUE(store.WriteRecord(false));
    }
    run.head.processHeader_findOrCreate(run.startDate.c_str(), 'P', false);
    // The two counts repeat what the store records above say, one approved and one rejected. They
    // are not written on their own but go to the file with the status set below.
    run.head.SetFieldInt(DPH_WITHDRAWAL_APPROVED, 1);
    run.head.SetFieldInt(DPH_WITHDRAWAL_REJECTED, 1);
    ASSERT_TRUE(run.head.processHeader_setStatus(3));
    run.Close();
    CLISAM();
}

// An override touches two records, the store's status and the header's counts. The test stops the
// process at one write after another and checks that the files show both changes or none of them.
TEST_F(FundsweepWindow, AnOverrideKilledAtAnyWriteChangesTheStoreAndTheCountsOrNeither) {
    prepare('P', {1, 2}, {{1, 100.00}, {2, 50.00}});
    returnedRun();
    // As another program finds them: store 01's status and the header's approved/rejected counts.
    auto state = [&] {
        // Opens and closes a session of its own, so the result comes from the files and not from
        // the buffers of the run that was killed.
        INTISAM(30, 12, 4);
        CDepositRun run('P');
        EXPECT_TRUE(run.Open());
        CDepositProcessStoreFile& store = run.store();
        std::string s = "none";
        if (store.FindKey(store.KeyNumber(CDepositProcessStoreFile::kHeadIdKey), "0000101 ") != 0) {
            store.ReadRecord();
            s = std::to_string(store.GetFieldInt(DPS_STATUS));
        }
        run.head.processHeader_findOrCreate(date_today(), 'P', false);
        s += " " + std::to_string(run.head.GetFieldInt(DPH_WITHDRAWAL_APPROVED)) + "/" +
             std::to_string(run.head.GetFieldInt(DPH_WITHDRAWAL_REJECTED));
        run.Close();
        CLISAM();
        return s;
    };
    ASSERT_EQ(state(), "2 1/1");
    // The copy is taken once the run is prepared and put back after every attempt, so each kill
    // starts from the same files.
    const fs::path saved = work.path() / "pay.saved";
    fs::copy(fixture->pay.path(), saved, fs::copy_options::recursive);
    ASSERT_EQ(test_killAtEveryWrite(
                  [](long at) {
                      CMultiStoreDepositDlg window('P');
                      window.run().headerId = "00001";
                      window.run().startDate = date_today();
                      // The header in the file stands at 3, where the page refuses overrides; 4 is
                      // set in memory to open them.
                      window.run().status = 4;
                      window.RefreshPages(true);
                      onModal<CStoreOverrideDlg>([](CStoreOverrideDlg* d) {
                          // Index 0 of the box is approved and index 1 is rejected.
                          d->statusBox()->setCurrentIndex(1);
                          d->reasonInput()->setPlainText("Account closed");
                          d->OnSave();
                      });
                      // Set after the window is open and the dialog's action is waiting, so the
                      // writes made while opening are not counted and the numbers cover the
                      // override itself.
                      isam_setCrashAt(at);
                      window.returnPage()->OnRowActivated(0);
                  },
                  [&](long at, bool finished) {
                      const std::string now = state();
                      // A finished override must show store 01 rejected and counts of 0/2. After a
                      // kill the old state "2 1/1" is accepted as well, but a mixture such as "3
                      // 1/1" is not.
                      EXPECT_TRUE(now == (finished ? "3 0/2" : "2 1/1") || now == "3 0/2")
                          << "killed at write " << at << ": " << now;
                      // The folder is emptied first; copying over it would leave behind files that
                      // the killed process had added.
                      fs::remove_all(fixture->pay.path());
                      fs::copy(saved, fixture->pay.path(), fs::copy_options::recursive);
                  }),
              "");
}

TEST_F(FundsweepWindow, StoreReturnOverrides) {
    prepare('P', {1, 2}, {{1, 100.00}, {2, 50.00}});
    returnedRun();
    CMultiStoreDepositDlg window('P');
    ASSERT_FALSE(window.ended());
    window.run().headerId = "00001";
    window.run().startDate = date_today();
    window.run().status = 3;
    window.RefreshPages(true);
    CStoreReturnPage* page = window.returnPage();
    EXPECT_TRUE(page->text()->text().endsWith("before proceeding to Pay Employees"));
    // At status 3 the row is refused with a message and no dialog opens, which is why no onModal
    // action is set up here.
    page->OnRowActivated(0);
    EXPECT_EQ(messages.texts().back(), "Unable to change status now");
    EXPECT_EQ(messages.shown().back().caption, "Too Late");

    window.run().status = 4;
    window.RefreshPages(true);
    EXPECT_EQ(page->text()->text(), "Return file has been processed \nContinue to payments");
    ASSERT_EQ(page->list()->GetRowCount(), 2);
    EXPECT_EQ(page->list()->GetItemText(0, 5), "Approved");
    EXPECT_EQ(page->list()->GetItemText(1, 5), "Rejected");

    auto counts = [&] {
        CDepositProcessHeaderFile& head = window.run().head;
        head.processHeader_findOrCreate(date_today(), 'P', false);
        return std::to_string(head.GetFieldInt(DPH_WITHDRAWAL_APPROVED)) + "/" +
               std::to_string(head.GetFieldInt(DPH_WITHDRAWAL_REJECTED));
    };
    // The same status again changes no count; an empty reason is refused first.
    onModal<CStoreOverrideDlg>([this](CStoreOverrideDlg* d) {
        // The first Save has no reason, so it shows the message and leaves the dialog open; the
        // second one closes it. The status box is left as it was, on approved, so the counts stay
        // 1/1.
        d->OnSave();
        EXPECT_EQ(messages.texts().back(), "Override Reason cannot be empty");
        d->reasonInput()->setPlainText("Checked with the bank");
        d->OnSave();
    });
    page->OnRowActivated(0);
    EXPECT_EQ(counts(), "1/1");
    onModal<CStoreOverrideDlg>([](CStoreOverrideDlg* d) {
        // Store 01 goes from approved to rejected: one is taken from the first count and added to
        // the second, 1/1 to 0/2.
        d->statusBox()->setCurrentIndex(1);
        EXPECT_EQ(d->userInput()->text().toStdString(), g_session.user);
        d->reasonInput()->setPlainText("Account closed");
        d->OnSave();
    });
    page->OnRowActivated(0);
    EXPECT_EQ(counts(), "0/2");
    EXPECT_EQ(page->list()->GetItemText(0, 5), "Rejected by " + g_session.user);

    // A store the bank never answered (still submitted) approved by hand takes no rejection away.
    CDepositProcessStoreFile& store = window.run().store();
    // The row key is the record's address, so the record behind a row is reached without a key
    // search.
    store.SetRecordAddress(page->list()->GetRowKey(0));
    store.ReadRecord();
    store.SetFieldInt(DPS_STATUS, 1);
    ASSERT_TRUE(store.WriteRecord(false));
    onModal<CStoreOverrideDlg>([](CStoreOverrideDlg* d) {
        d->statusBox()->setCurrentIndex(0);
        d->reasonInput()->setPlainText("Confirmed by phone");
        d->OnSave();
    });
    page->OnRowActivated(0);
    // Status 1 belongs to neither count, so the approval only adds: 0/2 becomes 1/2. The sum
    // exceeds the two stores because the test changed the record without touching the header.
    EXPECT_EQ(counts(), "1/2");
}

} // namespace

namespace {

// Joins the contents of every regular file below the folder, so one search covers data, settings
// and whatever else lies there.
std::string allBytes(const fs::path& folder) {
    std::string all;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file())
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        // This iterator hands over raw bytes; one that reads formatted would skip blanks and line
        // ends. The empty braces stand for the end of the stream.
        all.append(std::istreambuf_iterator<char>(in), {});
    }
    return all;
}

// Adds the head office's store flags and control over who counts as an internal user. The session
// settings are global to the process, so they are kept in SetUp and put back in TearDown.
class FundsweepSettings : public FundsweepWindow {
protected:
    void SetUp() override {
        FundsweepWindow::SetUp();
        // The name is followed by 500 flags counted from 0: seven given ones and 113 zeros fill 0
        // to 119, the next 1 is at 120, and 379 zeros complete the row. Flag 120 belongs to the
        // highest store the dialog lists.
        fixture->pay.write("pysetup.inf", "HEADOFFICEADP " + std::string("0110100") + std::string(113, '0') + "1" +
                                              std::string(379, '0') + "\n");
        prepare('P', {1}, {});
        saved = session_settings();
    }
    void TearDown() override {
        session_setSettings(saved);
        FundsweepWindow::TearDown();
    }
    // The program signs on as this login (payroll alone); internal when it has the prefix.
    void internalUser(bool on) {
        SessionSettings s = saved;
        // The whole login name serves as the prefix, so the login is sure to begin with it.
        s.internalAccountPrefix = on ? test_loginName() : "";
        session_setSettings(s);
    }
    // What the settings file holds, past the cache of the run's settings store.
    static std::string stored(CDepositRun& run, const char* key) {
        run.settingsFile.Close();
        run.settingsFile.OpenOrCreate(5);
        run.settingsFile.SetSection(5, "QORADP", "");
        const std::string value = run.settingsFile.GetText(key, "<none>");
        run.settingsFile.Close();
        run.settingsFile.OpenOrCreate(5);
        run.settingsFile.SetSection(5, "QORADP", "");
        return value;
    }
    SessionSettings saved;
};

TEST_F(FundsweepSettings, MembersAndConnectionSavedOnlyWhenChanged) {
    internalUser(true);
    CMultiStoreDepositDlg window('P');
    ASSERT_FALSE(window.ended());
    CDepositRun& run = window.run();
    {
        CDepositSettingsDlg d(run, &window);
        ASSERT_EQ(d.stores()->topLevelItemCount(), 3);
        EXPECT_EQ(d.stores()->topLevelItem(0)->text(1), "01 - North Store");
        EXPECT_EQ(d.stores()->topLevelItem(0)->checkState(0), Qt::Checked);
        EXPECT_EQ(d.stores()->topLevelItem(2)->text(1), "120 - Far Store");
        EXPECT_EQ(d.SubmissionValue("Client Name"), "HEAD OFFICE LTD");
        EXPECT_EQ(d.SubmissionValue("Submission Mode"), "Production");
        EXPECT_TRUE(d.testModeButton()->isVisibleTo(&d));
        EXPECT_FALSE(d.input("ConHost")->isEnabled()); // manual
        // Store 120 is the third row, and ticking it is the only change before Save.
        d.stores()->topLevelItem(2)->setCheckState(0, Qt::Checked);
        d.OnSave();
    }
    EXPECT_EQ(run.settings.Get("StoreList").size(), 500u);
    // The list has one character per store number, so position 120 stands for store 120 and '1'
    // makes it a member.
    EXPECT_EQ(run.settings.Get("StoreList")[120], '1');
    // The connection was not touched, so its keys are still missing from the file: Save does not
    // write the values it merely displayed.
    EXPECT_EQ(stored(run, "ConHost"), "<none>");
    EXPECT_EQ(stored(run, "ConPathUL"), "<none>");
    EXPECT_EQ(stored(run, "ConType"), "<none>");
    {
        CDepositSettingsDlg d(run, &window);
        d.typeBox()->setCurrentIndex(1);
        EXPECT_TRUE(d.input("ConHost")->isEnabled());
        d.input("ConHost")->setText("bank.example");
        d.input("ConPass")->setText("Plain-Secret-77");
        d.OnSave();
    }
    EXPECT_EQ(run.settings.Get("ConType"), "S");
    EXPECT_EQ(run.settings.Get("ConHost"), "bank.example");
    // The same holds key by key: host and password were saved, but the user name was not edited
    // and stays missing.
    EXPECT_EQ(stored(run, "ConUser"), "<none>");
    // From here to the end of the test this name hides the fixture's stored() function; later
    // checks read through run.settings.Get.
    const std::string stored = run.settings.Get("ConPass");
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // value begins with the mark of a protected password.
    EXPECT_EQ(stored.rfind("enc1:", 0), 0u);
    std::string back;
    ASSERT_TRUE(secret_reveal(stored, back));
    EXPECT_EQ(back, "Plain-Secret-77");
    {
        CDepositSettingsDlg d(run, &window);
        // The dialog shows a fixed placeholder, not the password. Saving it unchanged must neither
        // store the placeholder nor alter the protected value, which the comparison below checks
        // in full.
        EXPECT_EQ(d.input("ConPass")->text().toStdString(), CDepositSettingsDlg::kPasswordPlaceholder);
        d.OnSave();
    }
    EXPECT_EQ(run.settings.Get("ConPass"), stored);
    // A plain value of older settings is protected at the next Save.
    run.settingsFile.PutText("ConPass", "Older-Plain-55");
    {
        CDepositSettingsDlg d(run, &window);
        d.OnSave();
    }
    ASSERT_TRUE(secret_reveal(run.settings.Get("ConPass"), back));
    EXPECT_EQ(run.settings.Get("ConPass").rfind("enc1:", 0), 0u);
    EXPECT_EQ(back, "Older-Plain-55");
    // The files are closed first, so the search below sees what is really on disk. It looks for
    // the first password only, since the test itself wrote the older one in plain.
    window.run().Close();
    CLISAM();
    EXPECT_EQ(allBytes(fixture->pay.path()).find("Plain-Secret-77"), std::string::npos);

    messages.clear();
    internalUser(false);
    INTISAM(30, 12, 4);
    CDepositRun other('P');
    ASSERT_TRUE(other.Open());
    other.settings.depositSettings_load();
    CDepositSettingsDlg d(other);
    EXPECT_FALSE(d.testModeButton()->isVisibleTo(&d));
    EXPECT_FALSE(d.input("ConHost")->isEnabled());
    EXPECT_FALSE(d.typeBox()->isEnabled());
    EXPECT_TRUE(d.testButton()->isEnabled());
    // Called directly, past the hidden button: the method itself does nothing for a user who is
    // not internal, and says nothing either.
    d.OnTestMode();
    EXPECT_FALSE(other.testMode);
    EXPECT_TRUE(messages.texts().empty());
    other.Close();
}

TEST_F(FundsweepSettings, TestAgainstTheBankServer) {
    const auto ftps = testFtps();
    if (!ftps)
        GTEST_SKIP() << "no FTPS server of the ftps fixture";
    internalUser(true);
    CMultiStoreDepositDlg window('P');
    ASSERT_FALSE(window.ended());
    // The message window lets events run; the list is not what this test opens.
    window.listTimer()->stop();
    // Written to the settings before the dialog is built, so the connection test can check the
    // certificate of the test server.
    window.run().settingsFile.PutText("ConCAFile", ftps->caFile.c_str());
    CDepositSettingsDlg d(window.run(), &window);
    d.typeBox()->setCurrentIndex(1);
    d.input("ConHost")->setText("127.0.0.1");
    d.input("ConPort")->setText(QString::number(ftps->port));
    d.input("ConUser")->setText(QString::fromStdString(ftps->user));
    d.input("ConPass")->setText(QString::fromStdString(ftps->password));
    // No Save comes before this, so the test connects with what is typed in the fields.
    EXPECT_TRUE(d.OnTest());
    EXPECT_EQ(d.lastTestText(), "Connection succeeded");
    d.input("ConPass")->setText("wrong");
    EXPECT_FALSE(d.OnTest());
    // 67 is libcurl's code for a refused login, so the server was reached and it was the password
    // that failed.
    EXPECT_EQ(messages.texts().back(), "Could not connect to Bank\nError:67 (LOGIN_DENIED)");
    EXPECT_TRUE(d.testButton()->isEnabled());
    d.OnTestMode();
    EXPECT_TRUE(window.run().testMode);
    EXPECT_EQ(messages.texts().back(), "QOR Test mode: Enabled");
}

} // namespace

#include "combobox.h"
#include "consolidateaccountsdlg.h"
#include "fieldvaluelist.h"
#include "input.h"
#include "qorservices.h"
#include "questionrecord.h"
#include "recordeditdlg.h"

#include <deque>

namespace {

// The question box as the user answers it: each box takes the next set of answers (main
// question first); an empty set cancels. The titles and the defaults shown are kept.
struct FakeBox {
    // The service is a plain function pointer with no room for an object, so answers and records
    // are static. They outlive a test and have to be cleared before the next one.
    static inline std::deque<std::vector<std::string>> answers;
    static inline std::vector<std::string> titles;
    static inline std::vector<std::vector<std::string>> defaults;
    static int boxEx(QuestionRecord* box) {
        // Title and defaults are recorded before the answer is looked at, so a cancelled box is
        // recorded too.
        titles.push_back(box->title);
        std::vector<std::string> shown = {box->defaultAnswer};
        for (int i = 0; i < box->count; ++i)
            shown.push_back(box->added[i].question->defaultAnswer);
        defaults.push_back(shown);
        // A box that nobody planned for is cancelled, the same as one given an empty set, so it
        // cannot hang the test.
        if (answers.empty())
            return 0;
        const std::vector<std::string> next = answers.front();
        answers.pop_front();
        if (next.empty())
            return 0;
        // snprintf cuts an answer that is too long to the size of the field and ends it with a
        // zero.
        std::snprintf(box->answer, sizeof box->answer, "%s", next[0].c_str());
        // Answer 0 belongs to the main question, so added question i takes answer i + 1. The loop
        // ends with the shorter of the two lists, and a question without an answer keeps what it
        // held.
        for (int i = 0; i < box->count && i + 1 < static_cast<int>(next.size()); ++i)
            std::snprintf(box->added[i].question->answer, sizeof box->added[i].question->answer, "%s",
                          next[static_cast<size_t>(i) + 1].c_str());
        return 1;
    }
};

class FundsweepAccounts : public FundsweepSettings {
protected:
    void SetUp() override {
        FundsweepSettings::SetUp();
        FakeBox::answers.clear();
        FakeBox::titles.clear();
        FakeBox::defaults.clear();
        services = qor_services();
        // The fake is a copy with the box functions replaced, so the other services go on working;
        // the untouched set is put back in TearDown.
        QorServices fake = services;
        fake.questionBoxEx = FakeBox::boxEx;
        fake.questionBoxAddQuestionQ = nullptr;
        qor_setServices(fake);
    }
    void TearDown() override {
        qor_setServices(services);
        FundsweepSettings::TearDown();
    }
    QorServices services;
};

TEST_F(FundsweepAccounts, ConsolidationAppliedOrDropped) {
    prepare('A', {1}, {});
    CMultiStoreDepositDlg window('A');
    ASSERT_FALSE(window.ended());
    CDepositRun& run = window.run();
    CDepositSettings& s = run.settings;
    {
        CConsolidateAccountsDlg d(s);
        EXPECT_EQ(d.windowTitle(), "Consolidate Payee Accounts");
        EXPECT_EQ(d.typeBox()->currentData().toString(), "N");
        EXPECT_FALSE(d.list()->isEnabled());
        d.typeBox()->setCurrentIndex(2);
        EXPECT_TRUE(d.list()->isEnabled());
        // Limited mode with an empty list is refused before anything is saved, as the missing key
        // below shows.
        d.OnApply();
        EXPECT_EQ(messages.texts().back(), "Limited mode requires one or more accounts");
        EXPECT_EQ(messages.shown().back().caption, "Limited");
        EXPECT_EQ(stored(run, "ConsolidateType"), "<none>");
        // Three sets for three calls: the first two add a row each, and the empty third one
        // cancels, so two rows remain.
        FakeBox::answers = {{"Rent", "00011", "0003", "123456"}, {"Hydro", "00022", "0004", "998877"}, {}};
        d.OnAdd();
        d.OnAdd();
        d.OnAdd(); // cancelled
        EXPECT_EQ(FakeBox::titles.front(), "Payee Account");
        ASSERT_EQ(d.list()->GetRowCount(), 2);
        EXPECT_EQ(d.list()->GetItemText(1, 3), "998877");
        // A change of an account shows it as it stands.
        FakeBox::answers = {{"Rent Co", "00011", "0003", "123456"}};
        d.OnEdit(0);
        EXPECT_EQ(FakeBox::defaults.back(), (std::vector<std::string>{"Rent", "00011", "0003", "123456"}));
        EXPECT_EQ(d.list()->GetItemText(0, 0), "Rent Co");
        // Remove works on the selected rows, so the selection is cleared first to get the message;
        // selecting row 1 then takes out Hydro and leaves Rent Co.
        d.list()->SetRowsState(RPT_ALL, RPT_DESELECT);
        d.OnRemove();
        EXPECT_EQ(messages.texts().back(), "Please select account to remove");
        d.list()->SetRowState(1, RPT_SELECT);
        d.OnRemove();
        EXPECT_EQ(d.list()->GetRowCount(), 1);
        d.OnApply();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(stored(run, "ConsolidateType"), "L");
    // One line per account, its four fields separated by bars and the line closed by a line feed.
    EXPECT_EQ(stored(run, "ConsolidateList"), "Rent Co|00011|0003|123456\n");
    EXPECT_EQ(s.consolidateType, 'L');
    ASSERT_EQ(s.accounts.size(), 1u);
    {
        // Closed without Apply: what was changed is dropped.
        CConsolidateAccountsDlg d(s);
        d.typeBox()->setCurrentIndex(1);
        FakeBox::answers = {{"Water", "00033", "0005", "4444"}};
        d.OnAdd();
        // The dialog edits a copy of its own, and OnApply is what hands it over, so neither the
        // new type nor the Water account reaches the settings or the file.
        d.reject();
    }
    EXPECT_EQ(s.consolidateType, 'L');
    EXPECT_EQ(s.accounts.size(), 1u);
    EXPECT_EQ(stored(run, "ConsolidateList"), "Rent Co|00011|0003|123456\n");
    {
        // The table holds 50.
        std::vector<BankAccountLine> fifty(50, BankAccountLine{"Payee", "00011", "0003", "1", false});
        ASSERT_TRUE(s.consolidate_apply('L', fifty));
        CConsolidateAccountsDlg d(s);
        ASSERT_EQ(d.list()->GetRowCount(), 50);
        FakeBox::answers = {{"One more", "00011", "0003", "2"}};
        d.OnAdd();
        EXPECT_EQ(messages.texts().back(), "At most 50 consolidation accounts");
        EXPECT_EQ(d.list()->GetRowCount(), 50);
        // The answer is still waiting, which shows that the limit was checked before the question
        // box opened.
        EXPECT_EQ(FakeBox::answers.size(), 1u);
    }
    // The settings dialog shows it as a link of the payables mode.
    CDepositSettingsDlg d(run, &window);
    EXPECT_EQ(d.SubmissionValue("Payee Consolidation"), "Limited");
}

TEST_F(FundsweepAccounts, LocalAccountOfThePayablesMode) {
    prepare('A', {1}, {});
    {
        CMultiStoreDepositDlg window('A');
        ASSERT_FALSE(window.ended());
        CDepositRun& run = window.run();
        CDepositSettingsDlg d(run, &window);
        EXPECT_EQ(d.SubmissionValue("Local Deposit Account"), "Not configured");
        struct Case {
            std::vector<std::string> answers;
            const char* setup;
            const char* account;
            const char* shown;
        };
        // An account with an empty second or last field is stored as typed but marked N, so the
        // dialog goes on showing it as not configured.
        const Case cases[] = {
            {{"Head office", "00011", "0003", "7777777"}, "Y", "Head office|00011|0003|7777777", "Configured"},
            {{"Head office", "", "0003", "7777777"}, "N", "Head office||0003|7777777", "Not configured"},
            {{"Head office", "00011", "0003", ""}, "N", "Head office|00011|0003|", "Not configured"},
        };
        for (const Case& c : cases) {
            FakeBox::answers = {c.answers};
            d.OnLocalAccount();
            EXPECT_EQ(FakeBox::titles.back(), "Local Account that will NOT be deposited into");
            EXPECT_EQ(stored(run, "NoDepAcctSetup"), c.setup) << c.account;
            EXPECT_EQ(stored(run, "NoDepAcct"), c.account);
            EXPECT_EQ(d.SubmissionValue("Local Deposit Account"), c.shown) << c.account;
        }
        // Filled with the configured account; cancelled, nothing changes.
        FakeBox::answers = {{"Head office", "00011", "0003", "7777777"}, {}};
        d.OnLocalAccount();
        d.OnLocalAccount();
        EXPECT_EQ(FakeBox::defaults.back(), (std::vector<std::string>{"Head office", "00011", "0003", "7777777"}));
        EXPECT_EQ(stored(run, "NoDepAcctSetup"), "Y");
        // Loading again shows that the stored line is taken apart into its fields: the last part
        // of Head office|00011|0003|7777777 becomes the account.
        run.settings.depositSettings_load();
        EXPECT_TRUE(run.settings.localConfigured);
        EXPECT_EQ(run.settings.localAccount.account, "7777777");
    }
    // Never in payroll mode: no link, and the stored account is not read.
    CMultiStoreDepositDlg window('P');
    ASSERT_FALSE(window.ended());
    // The payables window above left a configured account in the same folder, so this shows that
    // the payroll mode ignores it and not that there is none.
    EXPECT_FALSE(window.run().settings.localConfigured);
    CDepositSettingsDlg d(window.run(), &window);
    EXPECT_EQ(d.SubmissionValue("Local Deposit Account"), "");
    FakeBox::titles.clear();
    // Called directly, as there is no link in this mode; no recorded title means no question box
    // was opened.
    d.OnLocalAccount();
    EXPECT_TRUE(FakeBox::titles.empty());
}

TEST_F(FundsweepWindow, RecordEditorInTestMode) {
    prepare('P', {1}, {});
    addHeader("0119C6", "P", 1);
    CMultiStoreDepositDlg window('P');
    ASSERT_FALSE(window.ended());
    CDepositRun& run = window.run();
    ASSERT_TRUE(run.head.processHeader_findOrCreate("0119C6", 'P', false));
    // The address identifies the record for the editor and for the reading afterwards, whatever
    // record the file is on by then.
    const long address = run.head.GetRecordAddress();
    {
        CRecordEditDlg d(run.head, address, &window);
        EXPECT_EQ(d.windowTitle(), "QOR Edit");
        CFieldValueList* list = d.list();
        ASSERT_EQ(list->GetRowCount(), 18); // no Reserved row
        EXPECT_EQ(list->FieldRow(DPH_RESERVED), -1);
        EXPECT_EQ(list->GetColumnTitle(0), "Field");
        EXPECT_EQ(list->GetColumnTitle(1), "Value");
        // Rows are looked up by field because the reserved field has no row, so a field's number
        // need not be its row.
        const int date = list->FieldRow(DPH_START_DATE);
        EXPECT_EQ(list->GetItemText(date, 0), "Start Date");
        EXPECT_EQ(list->GetCellBackColor(date, 0), CFieldValueList::kNameShade);
        EXPECT_EQ(list->GetItemText(date, 1), "19-Jan-26");
        // The status drop-down offers the eight statuses by number and text.
        const int status = list->FieldRow(DPH_STATUS);
        ASSERT_EQ(list->StartEdit(status, 1), 1);
        CQOR_ComboBox* combo = list->editor()->GetComboBox();
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->count(), 8);
        // The entry shows number and text, but its value is the number alone, which is what goes
        // into the cell.
        EXPECT_EQ(combo->itemDisplayText(4), "4 - Store Withdrawal Returned, proceed to Payments");
        EXPECT_EQ(combo->itemText(4).toStdString(), "4");
        // Drops the edit without taking a value; the cells are then filled directly.
        list->EndEdit(false);
        list->SetCellText(status, 1, "4");
        list->SetCellText(list->FieldRow(DPH_TOTAL_VALUE), 1, "1234.50");
        list->SetCellText(list->FieldRow(DPH_WITHDRAWAL_SUBMISSION), 1, "21-Jan-26");
        list->SetCellText(list->FieldRow(DPH_WITHDRAWAL_FILENAME), 1, "Withdrawal-260121-00001.submit");
        d.OnOK();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // The record is read again from the file, so the checks see what OK wrote. The date typed as
    // 21-Jan-26 must come back as 0121C6, and the fields that were not edited must be as before.
    run.head.SetRecordAddress(address);
    run.head.ReadRecord();
    EXPECT_EQ(run.head.GetFieldInt(DPH_STATUS), 4);
    EXPECT_DOUBLE_EQ(run.head.GetFieldDouble(DPH_TOTAL_VALUE), 1234.50);
    EXPECT_STREQ(run.head.GetField(DPH_WITHDRAWAL_SUBMISSION), "0121C6");
    EXPECT_STREQ(run.head.GetField(DPH_START_DATE), "0119C6");
    EXPECT_STREQ(run.head.GetField(DPH_ID), "00001");
    EXPECT_STREQ(run.head.GetField(DPH_SOURCE_MODULE), "P");
    std::string name = run.head.GetField(DPH_WITHDRAWAL_FILENAME);
    // The field is padded with blanks to its width. If it held nothing else, the search result
    // plus one would wrap to 0 and the whole text would be erased.
    name.erase(name.find_last_not_of(' ') + 1);
    EXPECT_EQ(name, "Withdrawal-260121-00001.submit");

    // In test mode a double click on the list opens it; OK rebuilds the list.
    run.testMode = true;
    CDepositProcessListDlg list(run, &window);
    ASSERT_EQ(list.list()->GetRowCount(), 1);
    EXPECT_EQ(list.list()->GetItemText(0, 3), "Store Withdrawal Returned, proceed to Payments");
    list.list()->SetRowState(0, RPT_SELECT);
    onModal<CRecordEditDlg>([](CRecordEditDlg* d) {
        d->list()->SetCellText(d->list()->FieldRow(DPH_STATUS), 1, "7");
        d->OnOK();
    });
    // Outside test mode a run is loaded from this list; here the editor opens on the selected row.
    // The status of -1 at the end confirms that no run was loaded.
    list.OnActivated();
    EXPECT_EQ(list.list()->GetItemText(0, 3), "Complete");
    EXPECT_EQ(list.result(), 0); // the list stays open
    EXPECT_EQ(run.status, -1);
}

} // namespace
