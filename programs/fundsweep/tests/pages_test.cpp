// The withdrawal and payment pages and the bank's return files, driven in the window as the
// clerk uses them, against the FTPS server of the ftps fixture.
#include "bankreturnsdlg.h"
#include "multistoredepositdlg.h"
#include "returnfiles.h"
#include "storefixture.h"
#include "submissionpages.h"
#include "submissions.h"

#include "cpa005writer.h"
#include "datetext.h"
#include "input.h"
#include "isam.h"
#include "process.h"
#include "reportctrl.h"
#include "scriptedfiledialogs.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "testftps.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Takes the month from 1 to 12 and the full year, so 2026, 1, 20 becomes tm_year 126 and tm_mon 0.
// Noon keeps the moment well away from a change of day, and -1 leaves it to mktime to find out
// whether summer time applies.
time_t noonOf(int year, int month, int day) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return mktime(&t);
}

// Reads in binary so that line ends stay as written and two files can be compared byte for byte. A
// file that cannot be opened gives an empty string, just as an empty one does.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Fills a blank segment of 240 characters in place, with the amount in cents at 3, the return code
// at 62 and the reference at 150. 12000 becomes "0000012000", the 120.00 of store 1. The amount
// must fit ten digits, as an eleventh would lengthen the segment and shift the fields after it.
std::string cpaSegment(long long cents, const std::string& code, const std::string& reference) {
    std::string segment(240, ' ');
    char amount[16];
    std::snprintf(amount, sizeof amount, "%010lld", cents);
    segment.replace(0, 3, "200");
    segment.replace(3, 10, amount);
    segment.replace(62, code.size(), code);
    segment.replace(150, reference.size(), reference);
    return segment;
}

// A CPA return of C records, six segments each.
std::string cpaReturn(const std::vector<std::string>& segments) {
    // The twenty blanks carry the text from 34 to 54 characters, so the replace at 37 falls inside
    // the string; std::string throws when the position lies past the end.
    std::string a = "A000000001" + std::string("0123456789") + "0042" + "0240610012" + std::string(20, ' ');
    a.replace(37, 6, "026020");
    a.resize(1464, ' ');
    std::string file = "$$AAPDCPA1464[PROD[NL$$\r\n" + a + "\r\n";
    for (size_t i = 0; i < segments.size(); i += 6) {
        // The record's own fields take 1 + 9 + 10 + 4 = 24 characters, and six segments of 240 add
        // 1440, which makes exactly 1464.
        std::string record = std::string("C") + "000000002" + "0123456789" + "0042";
        for (size_t j = i; j < segments.size() && j < i + 6; ++j)
            record += segments[j];
        // A record that is not full is padded with blanks to the same length: three segments end
        // at 24 + 720 = 744. With no segments at all the loop writes no C record.
        record.resize(1464, ' ');
        file += record + "\r\n";
    }
    return file;
}

// A port where nothing listens.
int closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero from the initialiser, so the system picks a free one and getsockname
    // tells which. The socket is closed without ever listening, so a connection to that port is
    // refused.
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    return ntohs(a.sin_port);
}

// The process's umask for one test, put back after.
struct UmaskFor {
    // umask returns the mask it replaces, which is kept for the destructor; that way the old mask
    // also comes back when a failed ASSERT leaves the test early.
    explicit UmaskFor(mode_t mask) : previous(::umask(mask)) {}
    ~UmaskFor() { ::umask(previous); }
    mode_t previous;
};

// What the data folder's files and folders are made with: 0666 and 0777 less the umask.
unsigned sharedMode(unsigned full) {
    // The mask can only be read by setting another, so it is zero for a moment and put back at
    // once. With a mask of 022, 0666 gives 0644 and 0777 gives 0755.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return full & ~mask;
}

// Gives the permission bits without the file type. A path that does not exist gives 0, which
// matches none of the modes expected in these tests.
unsigned modeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Gives each test its own work folder, pay folder and pinned date. SetUp prepares the environment,
// then the test calls open(), which writes a signed-off run and puts the window on it; the helpers
// below need that window. Messages and file dialogs are answered by script, so an answer has to be
// queued before the step that asks for it.
class FundsweepPages : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is pinned before today is set from it, because the tests expect 20 January
        // 2026 in file names (260120) and in the date fields.
        date_setNow(noonOf(2026, 1, 20));
        date_setToday();
        old = fs::current_path();
        fs::current_path(work.path());
        setenv("QORPAYALONE", "YES", 1);
        setenv("QORPAYCL", "01", 1);
        setenv("QORPAYPATH", fixture->pay.dir().c_str(), 1);
        setenv("QORUSER", "clerk", 1);
        setenv("QORUSERID", "7", 1);
    }
    void TearDown() override {
        // The window goes first, while the folder and the environment it was opened with still
        // stand.
        window.reset();
        // This folder lies under the FTPS server's root and not in the work folder, so it is
        // removed separately. The path stays empty in tests that never call connection().
        if (!server.empty())
            fs::remove_all(server);
        // The last two names are set only by tests that start a viewer; unsetting a variable that
        // is not there does no harm.
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH", "QORUSER", "QORUSERID", "QORTEST_CHILD",
                                 "QORTEST_RECORD"})
            unsetenv(name);
        proc_setProgramFolder("");
        // The process steps out of the work folder before that member is destroyed.
        fs::current_path(old);
        date_setNow(0);
    }
    // Three stores signed off today, the settings given, and the window on that process.
    void open(const std::vector<std::pair<const char*, std::string>>& settings) {
        {
            // Everything in this scope is written, closed and released before the window below
            // opens its own run on the same data.
            INTISAM(30, 12, 4);
            CDepositRun run('P');
            ASSERT_TRUE(run.Open());
            run.settingsFile.PutText("StoreList", StoreFixture::members({1, 2, 3}).c_str());
            for (const auto& [key, value] : settings)
                run.settingsFile.PutText(key, value.c_str());
            // Loading comes after the settings are put, so that the run signed off below works
            // with the list of stores and the connection given by the test.
            run.settings.depositSettings_load();
            // The totals by store are 120.00, 50.00 and 30.00, and the withdrawal returns in the
            // tests carry them as 12000, 5000 and 3000 cents.
            ASSERT_TRUE(StoreFixture::addEntry(run, 1, {100.00, 20.00}));
            ASSERT_TRUE(StoreFixture::addEntry(run, 2, {50.00}));
            ASSERT_TRUE(StoreFixture::addEntry(run, 3, {30.00}));
            run.startDate = date_today();
            ASSERT_TRUE(signOff_commit(run));
            run.Close();
            CLISAM();
        }
        window = std::make_unique<CMultiStoreDepositDlg>('P');
        ASSERT_FALSE(window->ended());
        // Several tests wait with the event loop running, so the timer is stopped to let nothing
        // but the test's own steps change the pages.
        window->listTimer()->stop();
        // The window is pointed by hand at the process just signed off: the first one, dated
        // today, at status 1, where the withdrawal file is still to be created.
        window->run().headerId = "00001";
        window->run().startDate = date_today();
        window->run().status = 1;
        window->RefreshPages(true);
        // The login the print files are named by.
        g_session.user = "clerk";
        // The user names the folder and the id ends the file name, as in tmpdata/clerk/printtmp.7,
        // which the tests read back.
        g_session.userId = 7;
    }
    // The connection to the fixture's server, in a folder of this test's own there: "upload",
    // "AAPA" and "AAPD", owned by the server's login so that uploads may land.
    std::vector<std::pair<const char*, std::string>> connection(const TestFtps& ftps, const std::string& password) {
        // The process id keeps the folders of test runs that share one server apart.
        server = fs::path(ftps.root) / ("pages-" + std::to_string(getpid()));
        // The empty name stands for the folder itself, which is thus made and handed over before
        // those inside it.
        for (const char* folder : {"", "upload", "AAPA", "AAPD"}) {
            fs::create_directories(server / folder);
            // When the login is no account of this system getpwnam gives null, and the ownership
            // stays as it is.
            if (const passwd* login = getpwnam(ftps.user.c_str()))
                EXPECT_EQ(chown((server / folder).c_str(), login->pw_uid, login->pw_gid), 0);
        }
        // The server shows its root as "/", so only the last part of the local path is used:
        // process 4242 uploads to /pages-4242/upload/.
        const std::string base = "/" + server.filename().string();
        std::string stored;
        // The setting holds the protected form of the password, never the plain text. A wrong
        // password goes the same way, so that it is the server's login that turns it down.
        EXPECT_TRUE(secret_protect(password, stored));
        return {{"ConType", "S"},
                {"ConHost", "127.0.0.1"},
                {"ConPort", std::to_string(ftps.port)},
                {"ConUser", ftps.user},
                {"ConPass", stored},
                {"ConCAFile", ftps.caFile},
                {"ConPathUL", base + "/upload/"},
                {"ConPathDL", base}};
    }
    CDepositRun& run() { return window->run(); }
    // Looks the header up before each read, so the value does not depend on the record an earlier
    // step left current.
    int headerField(int field) {
        EXPECT_TRUE(submission_findHeader(run()));
        return run().head.GetFieldInt(field);
    }
    // Finds the entry by its id, reads the record and cuts the blanks that fill up the field, so
    // "A14  " becomes "A14". For an all-blank field find_last_not_of gives npos, npos + 1 wraps to
    // 0, and the result is an empty string.
    std::string entryField(const char* id, int field) {
        CDepositProcessStoreFile& s = run().store();
        EXPECT_NE(s.FindKey(s.KeyNumber(CDepositProcessStoreFile::kIdKey), id), 0);
        s.ReadRecord();
        std::string v = s.GetField(field);
        return v.substr(0, v.find_last_not_of(' ') + 1);
    }
    // Works as entryField does, but on the payee lines, whose ids are counted apart from those of
    // the store entries.
    std::string lineField(const char* id, int field) {
        CDepositProcessPayeeFile& p = run().payee();
        EXPECT_NE(p.FindKey(p.KeyNumber(CDepositProcessPayeeFile::kIdKey), id), 0);
        p.ReadRecord();
        std::string v = p.GetField(field);
        return v.substr(0, v.find_last_not_of(' ') + 1);
    }
    // Clears the earlier selection first, so that OnProcess or a view acts on the named file
    // alone. A name that is not in the list leaves nothing selected.
    void select(CReportCtrl* list, const std::string& name) {
        list->SetRowsState(RPT_ALL, RPT_DESELECT);
        for (int r = 0; r < list->GetRowCount(); ++r)
            if (list->GetItemText(r, 0) == name)
                list->SetRowState(r, RPT_SELECT);
    }
    // Keeps the order of the rows, so comparing with a vector checks the sorting of the list as
    // well as its content.
    std::vector<std::string> names(CReportCtrl* list) {
        std::vector<std::string> out;
        for (int r = 0; r < list->GetRowCount(); ++r)
            out.push_back(list->GetItemText(r, 0));
        return out;
    }
    // Made up of the pinned date and the headerId set in open(); a different date or process would
    // need another name.
    std::string withdrawalName() const { return "Withdrawal-260120-00001.submit"; }
    // The ending 01 is the value SetUp gives QORPAYCL.
    fs::path archive() const { return fixture->pay.path() / "PAYADPARCHIVE.01"; }
    fs::path pending() const { return fixture->pay.path() / "PAYADPPENDING.01"; }

    TempFolder work;
    // Created together with the test object, so its pay folder is there when SetUp puts the path
    // in the environment.
    std::unique_ptr<StoreFixture> fixture = std::make_unique<StoreFixture>();
    ScriptedMessages messages;
    ScriptedFileDialogs dialogs;
    std::unique_ptr<CMultiStoreDepositDlg> window;
    fs::path old;
    fs::path server;
};

// Takes one run through all its statuses: the withdrawal file created (2) and sent (3), the
// stores' return processed (4), the payment file created (5) and sent (6), the payment return
// processed (7). Each step reads what the one before left in the files, so the order cannot be
// changed.
TEST_F(FundsweepPages, TheRoadEndToEnd) {
    const auto ftps = testFtps();
    if (!ftps)
        GTEST_SKIP() << "no FTPS server of the ftps fixture";
    // The test server reads what the test writes for it under the umask the suite runs with.
    open(connection(*ftps, ftps->password));
    CSubmissionPage* page = window->withdrawalPage();
    EXPECT_EQ(page->text()->text().toStdString(),
              "Ready to create submission file to withdraw\nfunds from each store.\n"
              "Ensure all dates are correct, then select Create Submission");
    // Dates not yet chosen: the payment tomorrow, the submission today.
    EXPECT_EQ(page->paymentDate()->GetValueStr(), "0121C6");
    // Month and day come first, then C6 for 2026, so 0120C6 is the pinned day and 0121C6 the day
    // after.
    EXPECT_EQ(page->submissionDate()->GetValueStr(), "0120C6");
    EXPECT_TRUE(page->paymentDate()->isEnabled());
    EXPECT_FALSE(page->submissionDate()->isEnabled());
    EXPECT_FALSE(page->cycleDate()->isEnabled());
    // Connection type S offers sending and hides saving; type M in ManualRoad does the opposite.
    // Sending stays disabled until there is a file to send.
    EXPECT_TRUE(page->submitButton()->isVisibleTo(page));
    EXPECT_FALSE(page->saveButton()->isVisibleTo(page));
    EXPECT_FALSE(page->submitButton()->isEnabled());

    // An empty date stops the creation with one message and leaves status 1. Refresh then fills
    // the date in again, so the second click goes through.
    page->paymentDate()->SetValue("");
    page->createButton()->click();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Payment Date cannot be empty"});
    EXPECT_EQ(run().status, 1);
    page->Refresh();
    page->createButton()->click();
    EXPECT_EQ(run().status, 2);
    EXPECT_EQ(headerField(DPH_STATUS), 2);
    const std::string file = readFile(archive() / withdrawalName());
    EXPECT_NE(file.find("S:00003"), std::string::npos);
    EXPECT_EQ(modeOf(archive()), sharedMode(0777));
    EXPECT_EQ(modeOf(archive() / withdrawalName()), sharedMode(0666));
    EXPECT_TRUE(page->submitButton()->isEnabled());
    EXPECT_EQ(page->text()->text().toStdString(),
              "Submission file to withdraw funds from each store created.\n\n"
              "Save Submission file to your computer and submit file to Bank");

    // Emptied first, so that any text found afterwards comes from the upload; it is printed when
    // the check fails.
    messages.clear();
    page->submitButton()->click();
    EXPECT_TRUE(messages.texts().empty()) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(run().status, 3);
    EXPECT_EQ(headerField(DPH_STATUS), 3);
    EXPECT_EQ(readFile(server / "upload" / withdrawalName()), file);
    // The event loop gets a turn before the tab titles are read, so that work queued by the click
    // is done.
    QTest::qWait(50);
    EXPECT_EQ(window->TabTitles().back(), "3 - Store Return");

    // The bank's answer beside what is not one.
    std::ofstream(server / "AAPA" / "RET.001", std::ios::binary)
        << cpaReturn({cpaSegment(12000, "A04", "S:00001"), cpaSegment(5000, "A04", "S:00002"),
                      cpaSegment(3000, "A14", "S:00003")});
    // The check must pass over both of these: one is not named like a return file, and the other
    // has "downloaded" in its name, the mark of a file already fetched.
    std::ofstream(server / "AAPA" / "README") << "read me\n";
    std::ofstream(server / "AAPA" / "x.downloaded.002") << "old\n";
    {
        CBankReturnsDlg returns(run(), window.get());
        EXPECT_EQ(returns.windowTitle(), "Banking Return Files");
        EXPECT_FALSE(returns.importButton()->isEnabled());
        returns.OnCheckBank();
        EXPECT_TRUE(messages.texts().empty()) << ::testing::PrintToString(messages.texts());
        // A fetched file gets a letter after its name for the folder it came from, W for AAPA and
        // D for AAPD.
        EXPECT_EQ(names(returns.pendingList()), std::vector<std::string>{"RET.001W"});
        EXPECT_EQ(modeOf(pending()), sharedMode(0777));
        EXPECT_EQ(modeOf(pending() / "RET.001W"), sharedMode(0666));
        select(returns.pendingList(), "RET.001W");
        returns.OnProcess();
        EXPECT_TRUE(returns.processed());
        EXPECT_EQ(returns.pendingList()->GetRowCount(), 0);
        // The history folder keeps the submission files too.
        const std::vector<std::string> history = names(returns.historyList());
        // Processing moves the file from the pending list to the history, so it is searched for
        // among the other names there.
        EXPECT_NE(std::find(history.begin(), history.end(), "RET.001W"), history.end());
    }
    // The bank marks what was fetched.
    fs::rename(server / "AAPA" / "RET.001", server / "AAPA" / "RET.downloaded.001");
    // Code A04 sets the entry to 2, approved, and A14 sets it to 3, rejected. Hence the header
    // counts two approved and one rejected.
    EXPECT_EQ(entryField("00001", DPS_STATUS), "2");
    EXPECT_EQ(entryField("00002", DPS_STATUS), "2");
    EXPECT_EQ(entryField("00003", DPS_STATUS), "3");
    EXPECT_EQ(entryField("00003", DPS_RETURN_CODE), "A14");
    EXPECT_EQ(entryField("00003", DPS_RETURN_DESCRIPTION), "Cardholder not on File");
    EXPECT_EQ(headerField(DPH_STATUS), 4);
    EXPECT_EQ(headerField(DPH_WITHDRAWAL_APPROVED), 2);
    EXPECT_EQ(headerField(DPH_WITHDRAWAL_REJECTED), 1);

    // The payments of the approved stores only.
    run().status = 4;
    // The dialog has already put 4 in the header. As it was driven directly and not from the
    // window, the run's own status is set by hand before the pages are refreshed.
    window->RefreshPages(true);
    CSubmissionPage* release = window->releasePage();
    EXPECT_EQ(release->approvedCount()->GetValueStr(), "2");
    EXPECT_EQ(release->rejectedCount()->GetValueStr(), "1");
    release->createButton()->click();
    EXPECT_EQ(run().status, 5);
    const std::string deposit = readFile(archive() / "Deposit-260120-00001.submit");
    // Payment lines are referred to by E: and their line id, where the withdrawal file has S: and
    // the id of the store entry.
    EXPECT_NE(deposit.find("E:00001"), std::string::npos);
    EXPECT_NE(deposit.find("E:00003"), std::string::npos);
    EXPECT_EQ(deposit.find("E:00004"), std::string::npos);
    release->submitButton()->click();
    EXPECT_EQ(run().status, 6);
    QTest::qWait(50);
    EXPECT_EQ(window->TabTitles().back(), "5 - Employee Return");
    // The report needs a processed return; the same button is enabled further down, at status 7.
    EXPECT_FALSE(window->paymentReturnPage()->reportButton()->isEnabled());

    const std::string answer = cpaReturn({cpaSegment(10000, "A01", "E:00001"), cpaSegment(2000, "A01", "E:00003")});
    std::ofstream(server / "AAPD" / "RET.002", std::ios::binary) << answer;
    {
        CBankReturnsDlg returns(run(), window.get());
        returns.OnCheckBank();
        EXPECT_EQ(names(returns.pendingList()), std::vector<std::string>{"RET.002D"});
        select(returns.pendingList(), "RET.002D");
        returns.OnProcess();
    }
    EXPECT_EQ(headerField(DPH_STATUS), 7);
    EXPECT_EQ(headerField(DPH_DEPOSIT_APPROVED), 2);
    EXPECT_EQ(headerField(DPH_DEPOSIT_REJECTED), 0);
    EXPECT_EQ(lineField("00001", DPE_STATUS), "2");
    EXPECT_EQ(lineField("00002", DPE_STATUS), "0");

    // The same file again asks first and counts nothing twice.
    messages.clear();
    messages.answer(0);
    {
        CBankReturnsDlg returns(run(), window.get());
        // RET.002 was not renamed on the server this time, so the check fetches it again although
        // it has been processed.
        returns.OnCheckBank();
        select(returns.pendingList(), "RET.002D");
        returns.OnProcess();
        ASSERT_FALSE(messages.shown().empty());
        EXPECT_EQ(messages.shown().back().text, "This return file was already processed\n\nProcess again ?");
        // The default is the second button, not the one scripted above, so pressing Enter alone
        // does not process the file again.
        EXPECT_EQ(messages.shown().back().defaultButton, 1);
    }
    // Processing again sets the counts anew and does not add to them: two approved lines stay 2
    // and do not become 4.
    EXPECT_EQ(headerField(DPH_DEPOSIT_APPROVED), 2);
    EXPECT_EQ(headerField(DPH_DEPOSIT_REJECTED), 0);

    // The payment return page and its report through the viewer.
    fs::create_directories(work.path() / "bin");
    // The test child stands in for the viewer under its file name. The two variables below make it
    // record what it was started with in viewer.txt.
    placeProgram(QOR_TEST_CHILD, work.path() / "bin" / "pagepeek.qor");
    proc_setProgramFolder((work.path() / "bin").string());
    setenv("QORTEST_CHILD", "record", 1);
    setenv("QORTEST_RECORD", work.file("viewer.txt").c_str(), 1);
    run().status = 7;
    window->RefreshPages(true);
    CPaymentReturnPage* result = window->paymentReturnPage();
    EXPECT_EQ(result->text()->text().toStdString(), "Return file has been processed \nPayroll is now complete");
    EXPECT_EQ(result->approvedCount()->GetValueStr(), "2");
    ASSERT_TRUE(result->reportButton()->isEnabled());
    result->reportButton()->click();
    // The viewer is a process of its own, so the test waits until its record contains QORPASS
    // before looking at the rest.
    const std::string seen = work.readOnceWritten("viewer.txt", "QORPASS");
    EXPECT_NE(seen.find("QORCE=tmpdata/clerk/printtmp.7\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("QORLINENO=5\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("QORFOCUSMENU=NO\n"), std::string::npos) << seen;
    const std::string printed = readFile(work.path() / "tmpdata" / "clerk" / "printtmp.7");
    EXPECT_NE(printed.find("01  1     - Payee 1"), std::string::npos) << printed;
    // The printout is for its owner alone, mode 0600, unlike the files of the data folder, which
    // follow the umask.
    EXPECT_EQ(fs::status(work.path() / "tmpdata" / "clerk" / "printtmp.7").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// Tries a refused login and then a port with no server. Neither may move the status, so the clerk
// can try again from the same page.
TEST_F(FundsweepPages, ConnectionFailures) {
    const auto ftps = testFtps();
    if (!ftps)
        GTEST_SKIP() << "no FTPS server of the ftps fixture";
    open(connection(*ftps, "wrong"));
    CSubmissionPage* page = window->withdrawalPage();
    page->createButton()->click();
    // Creating the file needs no connection, so it succeeds even with the wrong password.
    ASSERT_EQ(run().status, 2);
    page->submitButton()->click();
    EXPECT_EQ(messages.texts().back(), "Upload to Bank FAILED\n\nError Code: 67\nError Desc: LOGIN_DENIED");
    EXPECT_EQ(messages.shown().back().caption, "Bank Submission");
    EXPECT_EQ(run().status, 2);
    EXPECT_EQ(headerField(DPH_STATUS), 2);
    EXPECT_TRUE(page->submitButton()->isEnabled());

    // Saving a copy while connected leaves the status.
    dialogs.answer(work.file("copy.submit"));
    // Called directly because the save button is hidden for this connection type.
    page->OnSave();
    EXPECT_EQ(readFile(work.file("copy.submit")), readFile(archive() / withdrawalName()));
    EXPECT_EQ(run().status, 2);

    // A server that does not answer.
    run().settingsFile.PutText("ConPort", std::to_string(closedPort()).c_str());
    // The new port was put in the settings file without loading the settings again. Error 7 in
    // place of the refused login shows that the check used it.
    CBankReturnsDlg returns(run(), window.get());
    EXPECT_TRUE(returns.checkButton()->isEnabled());
    messages.clear();
    returns.OnCheckBank();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Could not connect to Bank\nError:7 (COULDNT_CONNECT)"});
    EXPECT_EQ(messages.shown().back().caption, "Bank Connection Error");
    EXPECT_TRUE(returns.checkButton()->isEnabled());
}

// Follows the run without a connection: the clerk saves the submission file to move on to status 3
// and imports the bank's answer from disk.
TEST_F(FundsweepPages, ManualRoad) {
    // Set before open(), so that everything the program creates falls under it: folders get 0777
    // less 007, which is 0770, and files 0660.
    const UmaskFor office(007);
    open({{"ConType", "M"}});
    CSubmissionPage* page = window->withdrawalPage();
    EXPECT_TRUE(page->saveButton()->isVisibleTo(page));
    EXPECT_FALSE(page->submitButton()->isVisibleTo(page));
    page->createButton()->click();
    ASSERT_EQ(run().status, 2);

    // A destination that cannot be written keeps the status.
    const std::string unwritable = work.file("missing/folder/w.submit");
    // The folders in this path do not exist, hence error 2, no such file or directory. Only a copy
    // that was really written moves the status on.
    dialogs.answer(unwritable);
    page->saveButton()->click();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked()[0].save);
    EXPECT_EQ(dialogs.asked()[0].title, "Save Bank Withdrawal File");
    EXPECT_EQ(dialogs.asked()[0].filter, "Bank Withdrawal Submission files (*.submit)|*.submit||");
    EXPECT_EQ(dialogs.asked()[0].name, withdrawalName());
    EXPECT_EQ(dialogs.asked()[0].extension, "submit");
    const std::string from = (archive() / withdrawalName()).string();
    EXPECT_EQ(messages.texts().back(), "Could not save file, error 2.  Check permissions on destination\n\nFrom: " +
                                           from + "\nTo  : " + unwritable);
    EXPECT_EQ(run().status, 2);

    dialogs.answer(work.file("w.submit"));
    page->saveButton()->click();
    EXPECT_EQ(readFile(work.file("w.submit")), readFile(from));
    EXPECT_EQ(run().status, 3);
    EXPECT_EQ(headerField(DPH_STATUS), 3);

    // A remote session without the local resources.
    g_session.sessionState = 2;
    messages.clear();
    page->OnSave();
    // Saving and importing both stop at the same message in this session state, so the text is
    // expected exactly twice.
    CBankReturnsDlg returns(run(), window.get());
    EXPECT_FALSE(returns.checkButton()->isEnabled());
    returns.OnImport();
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>(2, "This functionality requires QOR Wispgate, please contact your administrator"));
    EXPECT_EQ(messages.shown().back().caption, "QOR Local Resources");
    // The session is global: left at 2 it would also block the imports below and the tests that
    // follow.
    g_session.sessionState = 0;

    // Import, and a second file of a pending name.
    const std::string answer = cpaReturn({cpaSegment(12000, "A04", "S:00001"), cpaSegment(5000, "A04", "S:00002"),
                                          cpaSegment(3000, "A04", "S:00003")});
    work.write("RET.005", answer);
    dialogs.answer(work.file("RET.005"));
    returns.OnImport();
    // An imported file keeps its name as it is, without the W or D that a fetched one gets.
    EXPECT_EQ(names(returns.pendingList()), std::vector<std::string>{"RET.005"});
    EXPECT_EQ(readFile(pending() / "RET.005"), answer);
    // Under an office's umask the group shares them.
    EXPECT_EQ(modeOf(pending()), 0770u);
    EXPECT_EQ(modeOf(pending() / "RET.005"), 0660u);
    EXPECT_EQ(dialogs.asked().back().title, "Bank Return Files");
    EXPECT_EQ(dialogs.asked().back().filter, "Bank Return File |*.*|All Files (*.*)|*.*||");
    work.write("other/RET.005", "changed");
    messages.clear();
    // Answer 1 is the second button and also the default; it declines, so the pending file must
    // still hold the first content and not "changed".
    messages.answer(1);
    dialogs.answer(work.file("other/RET.005"));
    returns.OnImport();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"This import file already exists, overwrite ?"});
    EXPECT_EQ(messages.shown().back().caption, "Already Exists");
    EXPECT_EQ(messages.shown().back().defaultButton, 1);
    EXPECT_EQ(readFile(pending() / "RET.005"), answer);
}

// Every segment carries the rejecting code A14, so an approval can only come from the forced
// answer. The files are put in the pending folder before the dialog is made, which lists them from
// the start.
TEST_F(FundsweepPages, ForcedApprovalOnlyInTestMode) {
    open({{"ConType", "M"}});
    fs::create_directories(pending());
    const std::string answer = cpaReturn({cpaSegment(12000, "A14", "S:00001"), cpaSegment(5000, "A14", "S:00002"),
                                          cpaSegment(3000, "A14", "S:00003")});
    std::ofstream(pending() / "RET.007W", std::ios::binary) << answer;
    std::ofstream(pending() / "notes.txt") << "Call the bank on Monday\n";
    run().testMode = true;
    CBankReturnsDlg returns(run(), window.get());
    ASSERT_EQ(names(returns.pendingList()), (std::vector<std::string>{"RET.007W", "notes.txt"}));
    // Answer 2 is Cancel: the file stays pending and no return code reaches the entries.
    messages.answer(2);
    select(returns.pendingList(), "RET.007W");
    returns.OnProcess();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Test mode is enabled\n\nDo you want to force all as approved ?");
    EXPECT_EQ(messages.shown()[0].caption, "QOR TESTING");
    EXPECT_EQ(messages.shown()[0].labels, (std::vector<std::string>{"Yes", "No", "Cancel"}));
    EXPECT_EQ(messages.shown()[0].defaultButton, 2);
    EXPECT_TRUE(fs::exists(pending() / "RET.007W"));
    EXPECT_EQ(entryField("00001", DPS_RETURN_CODE), "");

    // Answer 0 is Yes: all three entries become 2 in spite of A14, and the header counts three
    // approved.
    messages.answer(0);
    select(returns.pendingList(), "RET.007W");
    returns.OnProcess();
    for (const char* id : {"00001", "00002", "00003"})
        EXPECT_EQ(entryField(id, DPS_STATUS), "2") << id;
    EXPECT_EQ(headerField(DPH_WITHDRAWAL_APPROVED), 3);

    // Not in test mode: no question, the bank's word holds.
    run().testMode = false;
    std::ofstream(pending() / "RET.008W", std::ios::binary) << answer;
    // The file was written after the dialog had filled its list, so the list is filled again
    // before the file can be selected.
    returns.FillPending();
    messages.clear();
    select(returns.pendingList(), "RET.008W");
    returns.OnProcess();
    EXPECT_TRUE(messages.texts().empty()) << ::testing::PrintToString(messages.texts());
    // The later return replaces the forced approval, taking the entry from 2 to 3. The same
    // content under a new name brings no question about having been processed before.
    EXPECT_EQ(entryField("00001", DPS_STATUS), "3");

    // A file no reader knows is printed as it stands and moved unprocessed.
    fs::create_directories(work.path() / "bin");
    placeProgram(QOR_TEST_CHILD, work.path() / "bin" / "pagepeek.qor");
    proc_setProgramFolder((work.path() / "bin").string());
    setenv("QORTEST_CHILD", "record", 1);
    setenv("QORTEST_RECORD", work.file("viewer.txt").c_str(), 1);
    select(returns.pendingList(), "notes.txt");
    returns.OnViewPending();
    // Only the wait matters here; the printout is read once the viewer has been started.
    work.readOnceWritten("viewer.txt", "QORPASS");
    EXPECT_EQ(readFile(work.path() / "tmpdata" / "clerk" / "printtmp.7"), "Call the bank on Monday\n");
    // notes.txt is still selected from the view. It goes to the archive like a return file, while
    // the entries keep their status.
    returns.OnProcess();
    EXPECT_FALSE(fs::exists(pending() / "notes.txt"));
    EXPECT_TRUE(fs::exists(archive() / "notes.txt"));
    EXPECT_EQ(entryField("00001", DPS_STATUS), "3");
    // "View" of the history prints the report of a return file.
    select(returns.historyList(), "RET.008W");
    // A return file is printed as a report with the stores' names, where notes.txt came out word
    // for word.
    returns.OnViewHistory();
    const std::string printed = readFile(work.path() / "tmpdata" / "clerk" / "printtmp.7");
    EXPECT_NE(printed.find("01  - Store 01"), std::string::npos) << printed;
}

} // namespace
