// The close-out program on the close-out fixture, driven offscreen through the message seam:
// the modes, a whole month end through Select Module, Reports and the worker, the login locks
// while it runs, Active Users, the reports program, and a second close-out kept out.

#include "activeusersdlg.h"
#include "closeoutchannel.h"
#include "closeoutfixture.h"
#include "closeoutprocedure.h"
#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "closereportsdlg.h"
#include "datetext.h"
#include "glcloselog.h"
#include "hostconnection.h"
#include "isam.h"
#include "loginlocks.h"
#include "moduleclosedlg.h"
#include "payrollperiodclosedlg.h"
#include "periodsealmodes.h"
#include "process.h"
#include "qorlogins.h"
#include "scriptedmessages.h"
#include "scriptedserver.h"
#include "selectmoduledlg.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

using S = ScriptedServer;

// getpwuid returns null when the user id has no entry, hence the fallback name. The result is
// copied into a string because the library reuses its buffer.
std::string loginUser() {
    const passwd* pw = getpwuid(geteuid());
    return pw && pw->pw_name ? pw->pw_name : "nouser";
}

std::string hostName() {
    // gethostname need not terminate a truncated name; the zeroed buffer and the size less one
    // keep a final zero byte in place.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return host;
}

// Runs the action on the next modal dialog of the type once it is up.
template <typename Dialog>
void whenModal(std::function<void(Dialog*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        // The cast gives null both when no dialog is up and when another type is, so the timer
        // keeps polling. Timers for different dialog types can therefore be armed together.
        if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(d);
        }
    });
    timer->start();
}

// qWait runs the event loop, which lets timers and queued signals arrive while the test waits. The
// limit counts nominal 20 ms steps, so 60000 allows 3000 rounds, and the condition gets one last
// look at the end.
bool waitFor(const std::function<bool()>& done, int ms = 60000) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (done())
            return true;
        QTest::qWait(20);
    }
    return done();
}

// True when another process can take none of the six lock files.
bool othersKeptOut(const std::string& base, const std::string& client) {
    // Modules 1 to 5 plus 0 make the six files. One that can be locked, or cannot be opened, ends
    // the check with false.
    for (int module : {1, 2, 3, 4, 5, 0}) {
        const std::string path = loginlock_path(base, module, client);
        // The path is built before the fork, so the child needs only open, fcntl and _exit. That
        // matters because a forked child has just the calling thread, and locks held elsewhere
        // could stay locked in it.
        pid_t child = fork();
        if (child == 0) {
            int fd = ::open(path.c_str(), O_RDWR);
            // Zeroing sets the start to 0 and the process id to 0, which open file description
            // locks require. With length 4 the request covers bytes 0 to 3.
            struct flock l {};
            l.l_type = F_WRLCK;
            l.l_len = 4;
            // Exit code 0 means the file opened and the lock was refused; a missing file or a
            // granted lock gives 1. _exit skips the exit handlers and buffers inherited from the
            // test process.
            _exit(fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &l) != 0 ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return false;
    }
    return true;
}

class PeriodsealTest : public ::testing::Test {
protected:
    // Works inside the temporary folder and builds a complete installation there. A derived
    // fixture must fill logins before calling this, as they are handed to the installation here.
    void SetUp() override {
        saved = g_session;
        old = fs::current_path();
        fs::current_path(tmp.path());
        fs::create_directories(tmp.path() / "install");
        CloseoutFixtureOptions o;
        o.logins = logins;
        in = closeoutFixture_createInstallation(tmp.path() / "install", o);
        HostSettings host;
        host.timeoutSeconds = 10;
        host.infoPassword = "info";
        host.copyUser = "qorcopy";
        host.copyPassword = "copy";
        host_setSettings(host);
        closeout_setHoldMilliseconds(100);
        // Port 1 is a placeholder; a test that talks to the scripted server calls environment
        // again with the real port.
        environment(1);
    }
    // Locks, log, logins and ISAM files are let go before the working directory moves back, and
    // the temporary folder disappears only afterwards with its member.
    void TearDown() override {
        closeout_setHoldMilliseconds(1000);
        for (const char* name : {"QORUSER", "QORCTLFILE", "QORGLCL", "QORARCL", "QORAPCL", "QORINVCL", "QORPAYCL",
                                 "QORFOCUSMENU", "QORUNIXPATH", "QORLINENO", "QORPAYALONE", "QORPAYPATH"})
            unsetenv(name);
        loginlock_release();
        glcloselog_close();
        glcloselog_setFileNumbers(GLCLOSELOG_FILE, GLCLOSELOG_MOD_DATE_KEY);
        qorlogins_close();
        CLISAM();
        host_setSettings(HostSettings{});
        g_session = saved;
        g_closeout = CloseoutState{};
        fs::current_path(old);
    }
    // The control file and the environment the menu hands over, the server at the port.
    void environment(int port) {
        // The folder indexes follow the module numbers: 1 for gl, 2 for ar, 3 for ap, 4 for inv
        // and 5 for pay.
        std::string ctl = "winbasepath=" + in.base.string() + "\ngl=" + in.folder[1].string() +
                          "\nar=" + in.folder[2].string() + "\nap=" + in.folder[3].string() +
                          "\ninv=" + in.folder[4].string() + "\npay=" + in.folder[5].string() +
                          "\nserver=127.0.0.1\nserverport=" + std::to_string(port) + "\n";
        tmp.write("qor.ctl", ctl);
        // The real login of the running process, the same name ActiveUsersTest enters for itself
        // in the logins.
        setenv("QORUSER", loginUser().c_str(), 1);
        setenv("QORCTLFILE", tmp.file("qor.ctl").c_str(), 1);
        for (const char* name : {"QORGLCL", "QORARCL", "QORAPCL", "QORINVCL", "QORPAYCL"})
            setenv(name, "01", 1);
        setenv("QORFOCUSMENU", "NO", 1);
        setenv("QORUNIXPATH", "/usr/qor/base", 1);
    }
    // Builds the whole environment of a spawned program. environment must have run first, because
    // getenv returns null for an unset name and that cannot be appended to a string.
    std::vector<std::string> environmentList(const char* lineCode) {
        std::vector<std::string> env;
        for (const char* name : {"QORUSER", "QORCTLFILE", "QORGLCL", "QORARCL", "QORAPCL", "QORINVCL", "QORPAYCL",
                                 "QORFOCUSMENU", "QORUNIXPATH"})
            env.push_back(std::string(name) + "=" + std::getenv(name));
        env.push_back(std::string("QORLINENO=") + lineCode);
        // Lets the spawned program run without a display, and the next entry keeps its home inside
        // the temporary folder.
        env.push_back("QT_QPA_PLATFORM=offscreen");
        env.push_back("HOME=" + tmp.dir());
        return env;
    }
    // One connection: login, a single block of text, then the server closes.
    static S::Script info(const std::string& body) {
        S::Script s = S::login("Welcome\r\n");
        s.push_back(S::say(body));
        s.push_back(S::close());
        return s;
    }
    // One copy connection: after the login the server prompts four times and reads an answer after
    // each prompt, then sends the reply lines and closes. A client sending fewer answers would
    // leave the script waiting.
    static S::Script copy(const std::vector<std::string>& reply) {
        S::Script s = S::login("Welcome\r\n");
        for (int i = 0; i < 4; ++i) {
            s.push_back(S::say("Next:\r\n"));
            s.push_back(S::hear());
        }
        for (const std::string& line : reply)
            s.push_back(S::say(line + "\r\n"));
        s.push_back(S::close());
        return s;
    }

    // Empty unless a derived fixture fills it before SetUp.
    std::vector<CloseoutFixtureLogin> logins;
    SessionEnvironment saved;
    fs::path old;
    TempFolder tmp;
    CloseoutInstallation in;
};

// Case matters: "Y" is a year end for the modules, "y" one for payroll. The two-letter modes must
// match in full, so "sm" gives payroll period mode 1 while "smx" falls back to the ordinary
// close-outs.
TEST(PeriodsealModes, TheModePicksTheDialog) {
    struct Case {
        const char* mode;
        PeriodsealDialog dialog;
        bool payroll, yearEnd;
        int periodMode;
    };
    const Case cases[] = {
        {"", DLG_CLOSE_OUTS, false, false, 0},       {"Y", DLG_CLOSE_OUTS, false, true, 0},
        {"y", DLG_CLOSE_OUTS, true, true, 0},        {"m", DLG_CLOSE_OUTS, true, false, 0},
        {"S", DLG_CLOSE_OUTS, false, false, 0},      {"s", DLG_PAYROLL_PERIOD, false, false, 0},
        {"G", DLG_UPDATE_GL, false, false, 0},       {"g", DLG_UPDATE_GL, false, false, 0},
        {"C", DLG_CONFIGURATION, false, false, 0},   {"H", DLG_HISTORY, false, false, 0},
        {"p", DLG_EI_PAY_PERIOD, false, false, 0},   {"A", DLG_AUTO_CLOSE, false, false, 0},
        {"sm", DLG_PAYROLL_PERIOD, false, false, 1}, {"sy", DLG_PAYROLL_PERIOD, false, false, 2},
        {"smx", DLG_CLOSE_OUTS, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const PeriodsealChoice choice = periodseal_chooseDialog(c.mode);
        EXPECT_EQ(choice.dialog, c.dialog);
        EXPECT_EQ(choice.payroll, c.payroll);
        EXPECT_EQ(choice.yearEnd, c.yearEnd);
        EXPECT_EQ(choice.periodMode, c.periodMode);
        // "G" and "g" open the same dialog and differ in this flag alone, which is why it is
        // derived from the mode instead of being a table column.
        EXPECT_EQ(choice.payrollOnly, std::string(c.mode) == "g");
        EXPECT_EQ(choice.history, std::string(c.mode) == "H");
    }
}

// Payroll modes put 5 in the session and offer one module in the combo; the others start at 4 and
// offer four.
TEST_F(PeriodsealTest, CloseOutsTitlesButtonsAndModule) {
    struct Case {
        const char* mode;
        const char* title;
        const char* button;
        int sessionModule;
    };
    const Case cases[] = {{"", "Month End Close Outs", "Close Month", 4},
                          {"Y", "Year End Close Outs", "Close Year", 4},
                          {"y", "Year End Close Outs", "Close Year", 5},
                          {"m", "Month End Close Outs", "Close Month", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ScriptedMessages messages;
        const PeriodsealChoice choice = periodseal_chooseDialog(c.mode);
        CModuleCloseDlg dialog(choice.payroll, choice.yearEnd);
        ASSERT_TRUE(dialog.Start());
        EXPECT_TRUE(dialog.windowTitle().contains(c.title)) << dialog.windowTitle().toStdString();
        EXPECT_EQ(dialog.closeButton()->text().toStdString(), c.button);
        EXPECT_EQ(g_session.moduleNumber, c.sessionModule);
        EXPECT_EQ(dialog.moduleCombo()->count(), choice.payroll ? 1 : 4);
        // Each pass ends its program before the next begins, since they share the session and the
        // same lock files.
        dialog.EndProgram();
    }
}

TEST_F(PeriodsealTest, AMonthEndThroughTheWholeProgram) {
    date_setNow(0);
    // Three connections in the order the program makes them: server information, the backup copy,
    // then the server's date and time. The date 022026 sent last is the one expected in the close
    // log at the end.
    S server({info("Server Version=2.1\r\nEND\r\n"), copy({"copying glmast", "copying gllive", "END"}),
              info("Server Date=022026\r\nServer Time=17:45:12\r\nEND\r\n")});
    environment(server.port());
    ScriptedMessages messages;
    bool keptOut = false;
    // Replaces the ledger's own engine so the run is short and predictable. The lock check sits
    // inside it because that is the moment the close is under way. The lambda writes to a local by
    // reference, so the run has to end before the test returns.
    CloseoutEngine previous = closeout_setEngine(MODULE_GL, [&] {
        keptOut = othersKeptOut(in.base.string(), "01");
        closeout_postStatus(1, "Closing the ledger", 4, 1);
        return 1;
    });
    CModuleCloseDlg dialog(false, false);
    std::vector<std::string> seen;
    int ticksDuringRun = 0;
    // Status lines and the final result go into one list, which lets the test check their order as
    // well as their text.
    QObject::connect(dialog.channel(), &CloseoutChannel::statusShown,
                     [&](int line, const QString& text, int) { seen.push_back(std::to_string(line) + " " + text.toStdString()); });
    QObject::connect(dialog.channel(), &CloseoutChannel::done, [&](int result) { seen.push_back("done " + std::to_string(result)); });
    QTimer ticks;
    // running() adds 1 for each 10 ms tick during the close. More than five ticks show that the
    // event loop stayed alive while the engine and backup worked.
    QObject::connect(&ticks, &QTimer::timeout, [&] { ticksDuringRun += dialog.channel()->running(); });
    ticks.start(10);
    // Armed before Start so that the dialog is answered whenever it appears; the Reports timer
    // below waits alongside it for its own type.
    whenModal<CSelectModuleDlg>([](CSelectModuleDlg* d) {
        d->moduleButton(MODULE_GL)->click();
        d->accept();
    });
    whenModal<CCloseReportsDlg>([](CCloseReportsDlg* d) { d->accept(); });
    ASSERT_TRUE(dialog.Start());
    ASSERT_TRUE(waitFor([&] { return dialog.closeButton()->isEnabled(); }));
    EXPECT_EQ(dialog.moduleCombo()->currentText().toStdString(), "General Ledger");
    // One lock for each of modules 0 to 5, already held before the close button is pressed.
    EXPECT_EQ(loginlock_heldCount(), 6);
    // Close: no earlier month end, style B to the client itself; the worker runs.
    dialog.OnCloseOut();
    // OnCloseOut returns while the work goes on, and the disabled dialog prevents a second start
    // meanwhile.
    EXPECT_FALSE(dialog.isEnabled());
    // The first timer used itself up on the opening choice, so another is needed for the next
    // Select Module. Cancelling it lets the program reach its end.
    whenModal<CSelectModuleDlg>([](CSelectModuleDlg* d) { d->reject(); });
    ASSERT_TRUE(waitFor([&] { return dialog.ended(); }));
    EXPECT_TRUE(keptOut);
    EXPECT_GT(ticksDuringRun, 5);
    const std::vector<std::string> expected = {"1 Creating Auto Backup...", "1 copying glmast", "1 copying gllive",
                                               "1 Closing the ledger", "1 Close Out Complete", "1 ", "done 1"};
    EXPECT_EQ(seen, expected);
    EXPECT_NE(std::find(messages.texts().begin(), messages.texts().end(), "General Ledger - Close Out Complete"),
              messages.texts().end());
    // After the program: no lock file left, the log entry written.
    for (int module : {0, 1, 2, 3, 4, 5})
        EXPECT_FALSE(fs::exists(loginlock_path(in.base.string(), module, "01")));
    // The program has ended, so the log is opened afresh to read what was really written to disk.
    INTISAM(4, 4, 4);
    glcloselog_open(in.folder[1].c_str(), "01");
    EXPECT_EQ(std::string(glcloselog_lastClose('M', MODULE_GL, "01")), "022026");
    glcloselog_close();
    // The engine table outlives the test, and the replacement refers to locals of this function.
    closeout_setEngine(MODULE_GL, previous);
}

TEST_F(PeriodsealTest, ASecondCloseOutIsKeptOut) {
    // This process plays the first close-out by holding the six locks while a real second program
    // is started.
    ASSERT_TRUE(loginlock_take(in.base.string(), "01"));
    const std::vector<std::string> env = environmentList("m");
    const std::string errFile = tmp.file("stderr.txt");
    int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    SpawnOptions o;
    o.environment = &env;
    // The child's error output goes to a file, and the test closes its own descriptor once the
    // child has been started.
    o.standardError = err;
    SpawnResult r = proc_spawn(QOR_PERIODSEAL, {"periodseal.qor"}, o);
    ::close(err);
    // Checked before waiting, because the process id means something only after a successful
    // start.
    ASSERT_EQ(r.error, 0);
    int status = -1;
    ASSERT_TRUE(proc_waitWithin(r.pid, 120000, &status));
    // Being refused still counts as a normal exit with status 0, so the proof of the refusal is
    // the message in the error output.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(tmp.read("stderr.txt").find("A Close Out is already running for client 01"), std::string::npos)
        << tmp.read("stderr.txt");
    // Ours are still held and still there.
    EXPECT_EQ(loginlock_heldCount(), 6);
    EXPECT_TRUE(fs::exists(loginlock_path(in.base.string(), 0, "01")));
}

TEST_F(PeriodsealTest, ReportsRunTheModulesReportProgram) {
    ScriptedMessages messages;
    // The build puts the reports program where it puts this one.
    EXPECT_TRUE(fs::exists(fs::path(QOR_PERIODSEAL).parent_path() / closeout_reportProgram(MODULE_PAY)));
    fs::create_directories(tmp.path() / "programs");
    tmp.write("programs/ledgerprint.qor", "#!/bin/sh\necho \"focus=$QORFOCUSMENU args=$#\" > \"" +
                                              tmp.file("ran.txt") + "\"\nsleep 0.3\n");
    // Without the execute permission the script could not be started as a program.
    fs::permissions(tmp.path() / "programs/ledgerprint.qor", fs::perms::owner_all);
    proc_setProgramFolder(tmp.file("programs"));
    EXPECT_TRUE(closeout_runReports(MODULE_PAY));
    EXPECT_EQ(tmp.read("ran.txt"), "focus=NO args=0\n");
    // The folder holds only ledgerprint.qor, so the General Ledger's program cannot be loaded: the
    // call returns false and reports the error.
    EXPECT_FALSE(closeout_runReports(MODULE_GL));
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Error :2 trying to load gl/booklister.qor"}));
    proc_setProgramFolder("");
    CCloseReportsDlg reports(MODULE_PAY, CLOSE_YEAR);
    EXPECT_EQ(reports.windowTitle().toStdString(), "Year End - Payroll Reports");
    EXPECT_EQ(reports.previous()->text().toStdString(), "Cancel");
}

class ActiveUsersTest : public PeriodsealTest {
protected:
    void SetUp() override {
        // Set before the base SetUp, which writes them into the installation. Of the three, only
        // ann is expected in the list for client 01: the first entry is this very user and host,
        // and bob is on 002.
        logins = {{loginUser(), "001", hostName()}, {"ann", "001", "FRONT"}, {"bob", "002", "BACK"}};
        PeriodsealTest::SetUp();
    }
};

TEST_F(ActiveUsersTest, OthersListedUntilTheyLeave) {
    ScriptedMessages messages;
    INTISAM(8, 8, 4);
    ASSERT_EQ(qorlogins_open(in.base.string()), 1);
    session_getWindowsUser();
    CActiveUsersDlg users(MODULE_AP, "01");
    ASSERT_EQ(users.list()->topLevelItemCount(), 1);
    EXPECT_EQ(users.list()->topLevelItem(0)->text(0).toStdString(), "ann");
    EXPECT_EQ(users.list()->topLevelItem(0)->text(2).toStdString(), "ann/FRONT");
    EXPECT_FALSE(users.next()->isEnabled());
    // The dialog is never shown, so isVisible would be false regardless; isVisibleTo asks whether
    // the box would appear along with its dialog.
    EXPECT_TRUE(users.ignore()->isVisibleTo(&users));
    users.ignore()->setChecked(true);
    EXPECT_TRUE(users.next()->isEnabled());
    users.ignore()->setChecked(false);
    // Ann signs off: the next tick enables "Next >".
    char key[ISAM_MAX_KEY + 8];
    char image[kQorLoginsLength];
    // Searches the logins in key order and takes out ann's key before her record. The loop must
    // stop there, since the scan's current key no longer exists.
    for (long a = FRSKEY(QORLOGINS_KEY, key); a != 0; a = NXTKEY(QORLOGINS_KEY, key)) {
        READREC(QORLOGINS_FILE, a, image);
        if (qorlogins_unpack(image).user == "ann") {
            DELCHK(QORLOGINS_KEY, key, a);
            RETREC(QORLOGINS_FILE, a);
            break;
        }
    }
    // Called directly instead of waiting for the dialog's timer.
    users.refresh();
    EXPECT_EQ(users.list()->topLevelItemCount(), 0);
    EXPECT_TRUE(users.next()->isEnabled());
    // For these two modules the user gets no way past the active users, as the box is hidden.
    for (int module : {MODULE_AR, MODULE_INV}) {
        CActiveUsersDlg hidden(module, "01");
        EXPECT_FALSE(hidden.ignore()->isVisibleTo(&hidden));
    }
    // Unknown users: the note, and "Next >" only with "Ignore and Continue".
    qorlogins_close();
    // With the logins file closed the list cannot be read, and an unreadable list must not be
    // taken for an empty one: "Next >" stays disabled until the box is ticked.
    CActiveUsersDlg unknown(MODULE_GL, "01");
    EXPECT_EQ(unknown.note()->text().toStdString(), "Active users cannot be checked");
    EXPECT_FALSE(unknown.next()->isEnabled());
    unknown.ignore()->setChecked(true);
    EXPECT_TRUE(unknown.next()->isEnabled());
}

} // namespace
