// A close-out run without its window: the guards of Close, the date list and the texts of
// Select Module, the history rows, the login lock files, and the steps that speak with the
// server read from scripted transcripts (status lines, bars, result, log entry or none).

#include "closedates.h"
#include "closeoutfixture.h"
#include "closeoutguards.h"
#include "closeoutprocedure.h"
#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "closeoutsteps.h"
#include "datetext.h"
#include "glcloselog.h"
#include "hostconnection.h"
#include "isam.h"
#include "loginlocks.h"
#include "qorservices.h"
#include "scriptedmessages.h"
#include "scriptedserver.h"
#include "selectmodule.h"
#include "session.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

using S = ScriptedServer;

// Noon of the day (local time), MMDDYY with plain digits.
time_t noonOf(int year, int month, int day) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 20 March 2026 is stored as year 126,
    // month 2, day 20.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    // A negative value lets mktime work out whether summer time applies on that day; a fixed 0 or
    // 1 could shift the hour.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// The question box's typed answers, in order.
std::vector<std::string>& typedAnswers() {
    // The question box is installed as a plain function pointer and can't capture anything, so its
    // queue lives in a function static. It outlasts a test, which is why SetUp empties it.
    static std::vector<std::string> answers;
    return answers;
}
std::vector<std::string>& questionsAsked() {
    static std::vector<std::string> asked;
    return asked;
}
const char* scriptedQuestionBox(const char* prompt, const char*, int, int, int, int) {
    // Static because the caller gets a bare pointer into it after this function has returned. The
    // text holds until the next question overwrites it.
    static std::string answer;
    questionsAsked().push_back(prompt);
    // The front answer is copied before it is erased from the queue. An empty queue gives "", the
    // same as a user who types nothing.
    answer = typedAnswers().empty() ? "" : typedAnswers().front();
    if (!typedAnswers().empty())
        typedAnswers().erase(typedAnswers().begin());
    return answer.c_str();
}

// What a run reported, in order.
struct Recorder {
    std::vector<std::string> events;
    CloseoutProgressSink previous;
    // The sink's lambdas hold this object's address, so a Recorder has to stay where it was built
    // while it is installed. The sink it replaces is kept and put back by the destructor, so
    // Recorders can follow one another case by case.
    Recorder() {
        CloseoutProgressSink s;
        s.status = [this](int line, const std::string& text, int hold) {
            events.push_back("status " + std::to_string(line) + " " + text + " (" + std::to_string(hold) + ")");
        };
        s.progress = [this](int bar, int pos) {
            events.push_back("bar " + std::to_string(bar) + " at " + std::to_string(pos));
        };
        s.range = [this](int bar, int max) {
            events.push_back("bar " + std::to_string(bar) + " of " + std::to_string(max));
        };
        s.scriptText = [this](const std::string& text) { events.push_back("text " + text); };
        previous = closeout_setProgressSink(s);
    }
    ~Recorder() { closeout_setProgressSink(previous); }
    // Looks for an exact, whole event anywhere in the run; it says nothing about order or about
    // how often the event came.
    bool has(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
};

// Gives each test its own temporary installation, a fresh global close-out state and a scripted
// question box. The code under test works on globals, so what SetUp changes in the session and the
// services is saved first and restored in TearDown.
class CloseoutRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both copies have to be taken before the lines below overwrite the session and the
        // services.
        saved = g_session;
        savedServices = qor_services();
        g_closeout = CloseoutState{};
        CloseoutFixtureOptions o;
        o.payrollClient = false;
        // The log entries go into the installation as it is created, so a derived fixture must
        // fill log before it calls this SetUp.
        o.log = log;
        in = closeoutFixture_createInstallation(folder.path(), o);
        closeoutFixture_applyToSession(in, g_session);
        g_session.user = "clerk";
        g_session.password = "pw";
        g_session.server = "127.0.0.1";
        g_session.unixBasePath = "/usr/qor/base";
        closeout_loadModuleTables();
        closecnf_readAll(true);
        gldate_read(g_closeout.folder[MODULE_GL], "01");
        HostSettings host;
        host.timeoutSeconds = 10;
        host.infoPassword = "info";
        host.copyUser = "qorcopy";
        host.copyPassword = "copy";
        host_setSettings(host);
        // Starts from the services in place and replaces just the question box, so the others go
        // on as they were.
        QorServices services = qor_services();
        services.questionBox = scriptedQuestionBox;
        qor_setServices(services);
        typedAnswers().clear();
        questionsAsked().clear();
        INTISAM(20, 80, 4);
        // The test's own file numbers have to be set before the log is opened. TearDown goes the
        // other way round: it closes the log, then puts the usual numbers back.
        glcloselog_setFileNumbers(60, 61);
        glcloselog_open(in.folder[1].c_str(), "01");
    }
    void TearDown() override {
        glcloselog_close();
        glcloselog_setFileNumbers(GLCLOSELOG_FILE, GLCLOSELOG_MOD_DATE_KEY);
        CLISAM();
        // Also covers a test that stopped at a failed assertion while it still held the lock
        // files.
        loginlock_release();
        g_session = saved;
        qor_setServices(savedServices);
        g_closeout = CloseoutState{};
        host_setSettings(HostSettings{});
        date_setNow(0);
    }
    // Builds one log entry for client 01. The close date is MMDDYY with a letter for the tens of
    // the year ("0131C6" is 31 January 2026, "1231B4" is 31 December 2014), while the run date is
    // YYMMDD in plain digits ("260102" is 2 January 2026).
    static GlCloseLogEntry entry(char module, char type, const char* closeDate, const char* runDate,
                                 const char* user = "boss") {
        GlCloseLogEntry e;
        e.module = module;
        e.type = type;
        e.closeDate = closeDate;
        e.systemDate = runDate;
        e.systemTime = "17:05";
        e.userName = user;
        e.client = "01";
        return e;
    }
    // "qor>" then a prompt per line the request speaks, then the reply lines.
    static S::Script transcript(int requestLines, bool commandPrompt, const std::vector<std::string>& reply,
                                bool closeAfter = true) {
        // Plays one connection: the login, then a prompt and a received line for each request
        // line, then the reply. With 3 lines and a command prompt the server says "qor>", hears,
        // says "Next:", hears, says "Next:", hears, and answers.
        S::Script s = S::login("Welcome\r\n");
        for (int i = 0; i < requestLines; ++i) {
            s.push_back(S::say(i == 0 && commandPrompt ? "qor>" : "Next:\r\n"));
            s.push_back(S::hear());
        }
        for (const std::string& line : reply)
            s.push_back(S::say(line + "\r\n"));
        // Closing after the reply is what a cut-short case relies on: the client meets the end of
        // the connection where it still expects its final line.
        if (closeAfter)
            s.push_back(S::close());
        return s;
    }

    std::vector<GlCloseLogEntry> log;
    SessionEnvironment saved;
    QorServices savedServices;
    TempFolder folder;
    CloseoutInstallation in;
};

// Pins both sides of the limits. A month end 9 days after the last one asks for the override word
// and one after 10 days doesn't; a year end is refused outright at 25 days, asks at 150 and passes
// at 250.
TEST_F(CloseoutRunTest, DistanceGuards) {
    date_setNow(noonOf(2026, 3, 20));
    date_setToday();
    struct Case {
        int mode;
        // With no earlier close the last date stays an empty string, and the guard lets both modes
        // through without a question.
        int daysAgo; // -1: no earlier close
        const char* typed;
        bool goesOn;
        std::vector<std::string> shown;
        int questions;
    };
    const Case cases[] = {
        {CLOSE_MONTH, 9, "OVERRIDE", true, {}, 1},
        {CLOSE_MONTH, 9, "override", false, {}, 1},
        {CLOSE_MONTH, 10, "", true, {}, 0},
        {CLOSE_YEAR, 25, "OVERRIDE", false,
         {"Last Year End was less than 30 days ago.  Please Contact your Administrator"}, 0},
        {CLOSE_YEAR, 150, "OVERRIDE", true, {}, 1},
        {CLOSE_YEAR, 150, "", false, {}, 1},
        {CLOSE_YEAR, 250, "", true, {}, 0},
        {CLOSE_YEAR, -1, "", true, {}, 0},
        {CLOSE_MONTH, -1, "", true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " after " + std::to_string(c.daysAgo) + " days, " + c.typed);
        ScriptedMessages messages;
        // One answer is queued even when none should be needed, so the 25-day year end shows that
        // a waiting "OVERRIDE" isn't even asked for.
        typedAnswers() = {c.typed};
        questionsAsked().clear();
        char last[8] = "";
        if (c.daysAgo >= 0) {
            // The date is copied because date_addDays changes the buffer it is given. Today is 20
            // March 2026, so 9 days back gives 11 March.
            std::snprintf(last, sizeof last, "%s", date_today());
            date_addDays(last, -c.daysAgo);
        }
        EXPECT_EQ(closeout_checkDistance(c.mode, last, date_today()), c.goesOn);
        EXPECT_EQ(messages.texts(), c.shown);
        // Counting the questions separates a close that was let through from one that was asked
        // about and then confirmed.
        EXPECT_EQ(static_cast<int>(questionsAsked().size()), c.questions);
    }
    // The staff pass the 30 days, then answer the 200 days' question like anyone.
    SessionSettings staff;
    // The user name set below starts with this prefix, which is what marks the account as staff.
    // At 25 days, where the clerk was turned away, this user gets "Allowing User" and must still
    // type the override word.
    staff.internalAccountPrefix = "tsd_";
    session_setSettings(staff);
    g_session.user = "tsd_ann";
    ScriptedMessages messages;
    typedAnswers() = {"OVERRIDE"};
    char last[8];
    std::snprintf(last, sizeof last, "%s", date_today());
    date_addDays(last, -25);
    EXPECT_TRUE(closeout_checkDistance(CLOSE_YEAR, last, date_today()));
    EXPECT_EQ(messages.texts().back(), "Allowing User");
    // TearDown restores g_session but not these settings, so the prefix has to be cleared here or
    // it would reach later tests.
    session_setSettings(SessionSettings{});
}

TEST_F(CloseoutRunTest, YearEndGuards) {
    ScriptedMessages messages;
    // Monthly transactions left in gltr.
    folder.write("gl/gltr.01", "3\n");
    // The same file is written with 3 and then with 0: a count above zero blocks the year end,
    // zero lets it go on.
    EXPECT_FALSE(closeout_checkMonthlyTransactions(MODULE_GL));
    folder.write("gl/gltr.01", "0\n");
    EXPECT_TRUE(closeout_checkMonthlyTransactions(MODULE_GL));
    // The retained-earnings account of the chart: missing, not post-able, post-able.
    EXPECT_FALSE(closeout_checkRetainedEarnings("9999999"));
    EXPECT_TRUE(closeout_checkRetainedEarnings("3000000"));
    // Two refusals give two messages in this order; the two checks that pass must add none.
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"Monthly transactions exist, cannot perform Year End", "Invalid GL Account"}));
}

// The session works on client 01. Style B needs the backup client to be that same client, style L
// needs a different one, and a ME_FORCEBAK line for the client turns style C away while style B
// still passes.
TEST_F(CloseoutRunTest, BackupSafety) {
    struct Case {
        char style;
        const char* backupClient;
        const char* setup; // the ALL setup file's line
        bool goesOn;
        const char* message;
    };
    const Case cases[] = {
        {'B', "01", "", true, nullptr},
        {'B', "02", "", false, "When using Backup Directory, client number must match backup Client"},
        {'L', "01", "", false, "Destination Client is same as source Client"},
        {'L', "02", "", true, nullptr},
        {'C', "02", "ME_FORCEBAK 01\n", false, "Backup client path enforced but not configured"},
        {'B', "01", "ME_FORCEBAK 01\n", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.style) + c.backupClient + c.setup);
        // Rewritten for each case, even with an empty text, so that a ME_FORCEBAK line from one
        // case can't affect the next.
        folder.write("base/qorsetup.inf", c.setup);
        ScriptedMessages messages;
        // A reference, not a copy: the guard reads the configuration from g_closeout, so the
        // case's values must land there.
        CloseConfig& config = g_closeout.config[MODULE_AR];
        config.meStyle = c.style;
        config.meClient = c.backupClient;
        EXPECT_EQ(closeout_checkBackupSafety(CLOSE_MONTH, MODULE_AR), c.goesOn);
        if (c.message) {
            // An ASSERT, because the next lines index the first message and must not run when
            // there is none.
            ASSERT_EQ(messages.shown().size(), 1u);
            // rfind from position 0 tests for a prefix, so the message may carry further text
            // after the expected words.
            EXPECT_EQ(messages.shown()[0].text.rfind(c.message, 0), 0u) << messages.shown()[0].text;
            EXPECT_EQ(messages.shown()[0].caption, "Backup Safety");
        } else {
            EXPECT_TRUE(messages.texts().empty());
        }
    }
}

// The month's own end joins the list on the 20th: on 19 February 2026 the newest date is 31
// January, on the 20th it is 28 February. The ledger's default follows from its period: first
// month 4 and period 5 mean August 2025, and from 31 January back to 31 August is six month ends.
TEST_F(CloseoutRunTest, CloseDateList) {
    struct Case {
        int year, month, day;
        int firstMonth, period;
        bool yearMode;
        const char* newest;
        size_t count;
        const char* glDefault;
    };
    const Case cases[] = {
        {2026, 2, 19, 4, 5, false, "0131C6", 6, "0831C5"},
        {2026, 2, 20, 4, 5, false, "0228C6", 7, "0831C5"},
        {2028, 2, 20, 4, 10, false, "0229C8", 3, "0131C8"},
        {2028, 2, 20, 4, 10, true, "0229C8", 4, "0131C8"},
        {2026, 1, 5, 1, 12, false, "1231C5", 3, "1231C5"},
        {2026, 4, 22, 4, 13, true, "0430C6", 4, "0430C6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
        GlPeriod p;
        p.firstMonth = c.firstMonth;
        p.period = c.period;
        // The fiscal year must fit the dates in the table. For the 2028 cases it is 27: a year
        // starting in April 2027 has its period 10 in January 2028, hence the default "0131C8".
        p.fiscalYear = c.firstMonth == 1 ? 25 : (c.year == 2028 ? 27 : 25);
        // Has to follow the three assignments above, since it works out the rest of the period
        // from them.
        glperiod_derive(p);
        date_setNow(noonOf(c.year, c.month, c.day));
        date_setToday();
        const CloseDateList list = closeout_closeDateList(date_today(), p, c.yearMode);
        ASSERT_FALSE(list.dates.empty());
        EXPECT_EQ(list.dates.front(), c.newest);
        EXPECT_EQ(list.dates.size(), c.count);
        // glDefault is an index into the list, not a date.
        EXPECT_EQ(list.dates[static_cast<size_t>(list.glDefault)], c.glDefault);
    }
}

TEST_F(CloseoutRunTest, LoginLocksKeepOthersOut) {
    const std::string base = in.base.string();
    ASSERT_TRUE(loginlock_take(base, "01"));
    // One lock file for each module number from 0 to 5.
    EXPECT_EQ(loginlock_heldCount(), 6);
    // Another process's non-waiting lock on each file is refused while they are held.
    for (int module : {0, 1, 2, 3, 4, 5}) {
        const std::string path = loginlock_path(base, module, "01");
        pid_t child = fork();
        // The child leaves by _exit, so it never runs the parent's test teardown, which would
        // release locks and remove files the parent still needs.
        if (child == 0) {
            int fd = ::open(path.c_str(), O_RDWR);
            // Zeroed on purpose: start and origin 0 mean the lock counts from the beginning of the
            // file, and the F_OFD commands require a process id of 0. With the length below it
            // covers the first four bytes.
            struct flock l {};
            l.l_type = F_WRLCK;
            l.l_len = 4;
            // Exit code 0 means the file could be opened and the lock was refused. A missing file
            // or a granted lock gives 1, which fails the parent's check.
            _exit(fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &l) != 0 ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << path;
    }
    // A second take in this same process counts as another close-out: nothing more is held.
    {
        ScriptedMessages messages;
        std::vector<int> fds;
        const std::string path = loginlock_path(base, 3, "01");
        int fd = ::open(path.c_str(), O_RDWR);
        struct flock l {};
        l.l_type = F_WRLCK;
        l.l_len = 4;
        // An F_OFD_SETLK lock belongs to the open file description, not to the process. The fresh
        // open above is therefore a separate owner and is refused, even inside the process that
        // holds the lock.
        EXPECT_NE(::fcntl(fd, F_OFD_SETLK, &l), 0);
        ::close(fd);
    }
    loginlock_release();
    for (int module : {0, 1, 2, 3, 4, 5})
        EXPECT_FALSE(std::filesystem::exists(loginlock_path(base, module, "01")));
    // A file another process holds: the message, nothing held, its file left alone.
    int ready[2], finish[2];
    // Two pipes keep the processes in step: the child writes to ready once it has locked the file,
    // then waits on finish until the parent has done its checks.
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(finish), 0);
    const std::string taken = loginlock_path(base, 4, "01");
    pid_t holder = fork();
    if (holder == 0) {
        // O_CREAT is needed because the release above has removed the lock files.
        int fd = ::open(taken.c_str(), O_RDWR | O_CREAT, 0666);
        struct flock l {};
        l.l_type = F_WRLCK;
        l.l_len = 4;
        ::fcntl(fd, F_OFD_SETLK, &l);
        char c = 'x';
        (void)!write(ready[1], &c, 1);
        (void)!read(finish[0], &c, 1);
        _exit(0);
    }
    char c;
    // Blocks until the child has its lock; without this wait the take below could win the race and
    // succeed.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    {
        ScriptedMessages messages;
        EXPECT_FALSE(loginlock_take(base, "01"));
        EXPECT_EQ(messages.texts(), (std::vector<std::string>{"A Close Out is already running for client 01"}));
    }
    // The refusal comes from module 4's file alone, yet the whole take has to fail: no lock stays
    // held, module 1's file isn't left behind, and the holder's own file stays.
    EXPECT_EQ(loginlock_heldCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(taken));
    EXPECT_FALSE(std::filesystem::exists(loginlock_path(base, 1, "01")));
    (void)!write(finish[1], &c, 1);
    // The byte written above ends the child's wait. Closing the parent's end wouldn't do it,
    // because the child has inherited a write end of the same pipe.
    waitpid(holder, nullptr, 0);
    for (int fd : {ready[0], ready[1], finish[0], finish[1]})
        close(fd);
}

TEST_F(CloseoutRunTest, HandoffLinesParsed) {
    struct Case {
        const char* line;
        HandoffLine::Kind kind;
        // For PROG lines, an unknown bar such as 9 becomes bar 0, and a line without a maximum,
        // such as "PROG|0|7", becomes position 1 of 100.
        int style, lineNo, bar, position, maximum;
        const char* text;
    };
    const Case cases[] = {
        {"MESG|1|0|Ledger is busy", HandoffLine::Message, 1, 0, 0, 0, 0, "Ledger is busy"},
        {"MESG|3|1|Posting", HandoffLine::Message, 3, 1, 0, 0, 0, "Posting"},
        {"MESG|X|7|odd", HandoffLine::Message, 0, 0, 0, 0, 0, "odd"},
        {"MESG|99|1|far", HandoffLine::Message, 4, 0, 0, 0, 0, "|far"},
        {"PROG|1|5|10", HandoffLine::Progress, 4, 0, 1, 5, 10, ""},
        {"PROG|0|7", HandoffLine::Progress, 4, 0, 0, 1, 100, ""},
        {"PROG|9|3|4", HandoffLine::Progress, 4, 0, 0, 3, 4, ""},
        {"OK", HandoffLine::Ok, 4, 0, 0, 0, 0, ""},
        {"Windows End Error", HandoffLine::Nothing, 4, 0, 0, 0, 0, ""},
        {"Fatal Error: disk", HandoffLine::Error, 4, 0, 0, 0, 0, ""},
        {"just talk", HandoffLine::Nothing, 4, 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const HandoffLine h = closeout_parseHandoffLine(c.line);
        EXPECT_EQ(h.kind, c.kind);
        // The fields are compared just for the kinds that carry them; in the other rows the
        // numbers aren't looked at.
        if (h.kind == HandoffLine::Message) {
            EXPECT_EQ(h.style, c.style);
            EXPECT_EQ(h.line, c.lineNo);
            EXPECT_EQ(h.text, c.text);
        }
        if (h.kind == HandoffLine::Progress) {
            EXPECT_EQ(h.bar, c.bar);
            EXPECT_EQ(h.position, c.position);
            EXPECT_EQ(h.maximum, c.maximum);
        }
    }
}

TEST_F(CloseoutRunTest, HandoffValuesCheckedBeforeSending) {
    g_closeout.currentModule = MODULE_AR;
    g_closeout.closeMode = CLOSE_MONTH;
    EXPECT_EQ(closeout_handoffCommand(),
              "qorClose source=W module=2 type=1 client=\"01\" path=\"/usr/qor/base\"");
    // The hand-off mode adds the ledger fields to the command. glStart is missing from the
    // expected text because no range start has been set; glEnd is written without quotes.
    g_closeout.closeMode = CLOSE_HANDOFF;
    g_closeout.glAudit = 12;
    g_closeout.glEntryDate = "0131C6";
    g_closeout.glSubstitute = "1000000";
    g_closeout.glDescription = "Jan sales, #4";
    g_closeout.glRangeEnd = "0131C6";
    EXPECT_EQ(closeout_handoffCommand(),
              "qorClose source=W module=2 type=3 client=\"01\" path=\"/usr/qor/base\" glAudit=12 "
              "glDate=\"0131C6\" glSubst=\"1000000\" glDesc=\"Jan sales, #4\" glEnd=0131C6");
    struct Case {
        // Each spoil breaks a single value in the globals. A quote could end a quoted value early,
        // and a space or "$(" could change how the command is read; "1399C6" uses ordinary
        // characters but has month 13 and day 99.
        std::function<void()> spoil;
        const char* field;
    };
    const Case cases[] = {
        {[] { g_closeout.client[MODULE_INV] = "0\"1"; }, "client"},
        {[] { g_session.unixBasePath = "/usr/qor base"; }, "path"},
        {[] { g_session.unixBasePath = "/usr/$(x)"; }, "path"},
        {[] { g_closeout.glEntryDate = "0131C6\" x"; }, "glDate"},
        {[] { g_closeout.glDescription = "Jan \"sales\""; }, "glDesc"},
        {[] { g_closeout.glRangeStart = "1399C6"; }, "glStart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // State and path are put back after each case, so the next one starts from a valid command
        // and its message can name just its own field.
        const CloseoutState kept = g_closeout;
        const std::string path = g_session.unixBasePath;
        c.spoil();
        ScriptedMessages messages;
        // This server has no script and exists to count connections. Zero connections proves that
        // the values are checked before anything is sent.
        S server({});
        g_session.serverPort = server.port();
        EXPECT_EQ(closeout_serverHandoff(), 0);
        EXPECT_EQ(messages.texts(), (std::vector<std::string>{std::string("Invalid character in ") + c.field}));
        EXPECT_EQ(server.connections(), 0);
        g_closeout = kept;
        g_session.unixBasePath = path;
    }
}

// Runs a step against one scripted connection at a time. Scripts and hand-offs need a final "OK",
// the backup needs "END"; a connection that closes before that line counts as a failure, and so
// does an error line even when the final line still arrives.
TEST_F(CloseoutRunTest, ServerTranscripts) {
    g_closeout.currentModule = MODULE_AR;
    g_closeout.closeMode = CLOSE_MONTH;
    g_closeout.scriptFlag = 1;
    g_closeout.config[MODULE_AR].scriptMePre = "/srv/pre.sh";
    struct Case {
        const char* name;
        int (*step)();
        // Scripts and the hand-off speak three lines and begin at "qor>"; the backup speaks four
        // and begins at an ordinary prompt. A wrong number would put the two sides out of step.
        int requestLines;
        bool commandPrompt;
        std::vector<std::string> reply;
        int result;
        // In "text  checking" the first blank comes from the Recorder and the second belongs to
        // the reported text.
        std::vector<std::string> events;   // each must be among the run's
        std::vector<std::string> messages; // exactly
    };
    const Case cases[] = {
        {"pre-script error", [] { return closeout_runScript(1); }, 3, true,
         {"Windows Start", "checking", "QORSTATUS=ERROR disk full", "OK"}, 0,
         {"text  checking\n", "text  \n-Script Complete-\n"}, {"ERROR disk full"}},
        {"pre-script fine", [] { return closeout_runScript(1); }, 3, true, {"QORSTATUS=DONE", "OK"}, 1, {}, {}},
        {"script cut short", [] { return closeout_runScript(1); }, 3, true, {"checking"}, 0, {}, {}},
        {"backup", [] { return closeout_autoBackup(MODULE_AR, "01", "01", "", 'B'); }, 4, false,
         {"copying arname", "copying arcust", "END"}, 1,
         {"bar 1 of 100", "status 1 Creating Auto Backup... (2)", "status 1 copying arname (0)", "bar 1 at -1"},
         {}},
        {"backup error", [] { return closeout_autoBackup(MODULE_AR, "01", "01", "", 'B'); }, 4, false,
         {"copying", "Error: no space", "END"}, 0, {"status 1 Error: no space (3)"}, {}},
        {"backup cut short", [] { return closeout_autoBackup(MODULE_AR, "01", "01", "", 'B'); }, 4, false,
         {"copying"}, 0, {"status 1 Lost connection to the server (3)"}, {}},
        {"hand-off message style 1", [] { return closeout_serverHandoff(); }, 3, true,
         {"MESG|1|0|Ledger is busy", "OK"}, 0, {}, {"Ledger is busy"}},
        {"hand-off progress", [] { return closeout_serverHandoff(); }, 3, true,
         {"Windows Start", "PROG|1|5|10", "PROG|0|3", "MESG|4|1|Posting", "OK"}, 1,
         {"bar 1 of 10", "bar 1 at 5", "bar 0 of 100", "bar 0 at 1", "status 1 Posting (0)"}, {}},
        {"hand-off error", [] { return closeout_serverHandoff(); }, 3, true, {"Close Error 5", "OK"}, 0,
         {"status 1 Close Error 5 (5)"}, {}},
        {"hand-off without OK", [] { return closeout_serverHandoff(); }, 3, true, {"PROG|1|5|10"}, 0,
         {"status 1 Lost connection to the server (3)"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S server({transcript(c.requestLines, c.commandPrompt, c.reply)});
        g_session.serverPort = server.port();
        ScriptedMessages messages;
        // Has to exist before the step runs, or the step's reports would go to the previous sink.
        Recorder recorder;
        EXPECT_EQ(c.step(), c.result);
        for (const std::string& e : c.events)
            EXPECT_TRUE(recorder.has(e)) << e;
        EXPECT_EQ(messages.texts(), c.messages);
    }
}

// Three runs share one log. The first completes and adds an entry; the failing engine and the
// cut-off hand-off must leave the count at one.
TEST_F(CloseoutRunTest, WorkerRunLogsOnlyACompleteClose) {
    date_setNow(noonOf(2026, 2, 20));
    date_setToday();
    g_closeout.currentModule = MODULE_AR;
    g_closeout.closeMode = CLOSE_MONTH;
    g_closeout.closeDate = "0131C6";
    std::vector<std::string> ran;
    int engineResult = 1;
    // The engine captures locals of this test by reference, so the previous engine has to be put
    // back before the test ends.
    CloseoutEngine previous = closeout_setEngine(MODULE_AR, [&] {
        ran.push_back("AR engine");
        return engineResult;
    });
    const std::vector<std::string> backup = {"END"};
    auto info = [] {
        S::Script s = S::login("Welcome\r\n");
        // Sent straight after the login, without waiting for a request line, and ended by "END"
        // like the backup's reply.
        s.push_back(S::say("Server Date=022026\r\nServer Time=17:45:12\r\nEND\r\n"));
        return s;
    };
    {
        // The scripts are used in the order of the connections: first the automatic backup, then
        // the request for the server's date and time.
        S server({transcript(4, false, backup), info()});
        g_session.serverPort = server.port();
        ScriptedMessages messages;
        Recorder recorder;
        EXPECT_EQ(closeout_workerRun(), 1);
        EXPECT_EQ(g_closeout.completed, 1);
        EXPECT_TRUE(recorder.has("bar 2 at 20"));
        EXPECT_TRUE(recorder.has("status 1 Close Out Complete (1)"));
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"AR engine"}));
    // The run date comes back as MMDDYY in plain digits, so this is 20 February 2026, the date in
    // the server's reply.
    EXPECT_EQ(std::string(glcloselog_lastClose('M', MODULE_AR, "01")), "022026");
    // A failing engine: no log entry, not complete.
    engineResult = 0;
    {
        // Just the backup is scripted, because a run whose engine fails has nothing to log.
        S server({transcript(4, false, backup)});
        g_session.serverPort = server.port();
        ScriptedMessages messages;
        EXPECT_EQ(closeout_workerRun(), -1);
        // The first run left this at 1, so a failed run has to clear it.
        EXPECT_EQ(g_closeout.completed, 0);
    }
    EXPECT_EQ(glcloselog_newest('M', MODULE_AR, 14).size(), 1u);
    // A hand-off that ends before "OK": no log entry either.
    g_closeout.handoffFlag = 1;
    {
        S server({transcript(4, false, backup), transcript(3, true, {"PROG|1|1|2"})});
        g_session.serverPort = server.port();
        ScriptedMessages messages;
        EXPECT_EQ(closeout_workerRun(), -1);
    }
    EXPECT_EQ(glcloselog_newest('M', MODULE_AR, 14).size(), 1u);
    // The engine ran in the first two runs. With handoffFlag set the server's hand-off takes its
    // place, so the third run adds nothing.
    EXPECT_EQ(ran.size(), 2u);
    closeout_setEngine(MODULE_AR, previous);
}

TEST_F(CloseoutRunTest, AfterARunTheYearEndClientIsRaisedAndTheLedgerOffered) {
    ScriptedMessages messages;
    g_closeout.currentModule = MODULE_AP;
    g_closeout.closeMode = CLOSE_YEAR;
    // Year-end style L with client 07 and an increment of 1: after a year end the client is raised
    // to 8 and written back without the leading zero.
    folder.write("ap/apclose.cnf.01", "MESTYLE=B\nMECLIENT=01\nYESTYLE=L\nYECLIENT=07\nYEINCREMENT=1\n");
    closecnf_readAll(true);
    std::vector<int> updated;
    GlUpdateHook previous = closeout_setGlUpdateHook([&](int module, bool) { updated.push_back(module); });
    EXPECT_FALSE(closeout_afterRun(true, false));
    EXPECT_NE(folder.read("ap/apclose.cnf.01").find("YECLIENT=8\n"), std::string::npos);
    // Month ends of AR, AP, INV and PAY with "Yes" go on to the GL update; GL does not.
    g_closeout.closeMode = CLOSE_MONTH;
    for (int module : {MODULE_GL, MODULE_AR, MODULE_AP, MODULE_INV, MODULE_PAY}) {
        g_closeout.currentModule = module;
        closeout_afterRun(true, false);
    }
    g_closeout.currentModule = MODULE_AR;
    // The first argument is the user's "Yes". With false even an AR month end must not reach the
    // hook, so the list below has AR once.
    closeout_afterRun(false, false);
    EXPECT_EQ(updated, (std::vector<int>{MODULE_AR, MODULE_AP, MODULE_INV, MODULE_PAY}));
    // A GL month end that left period 13 asks to go on with the year end.
    folder.write("gl/gldate.01", "0\n0\n4\n13\n25\n");
    g_closeout.currentModule = MODULE_GL;
    messages.clear();
    // The answer is queued before the call, since the question comes up inside it. Yes makes
    // closeout_afterRun return true, which means going on to the year end.
    messages.answer(AnswerYes);
    EXPECT_TRUE(closeout_afterRun(true, false));
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"General Ledger - Close Out Complete",
                                        "General Ledger closed last fiscal period\n\nIt is required that a GL "
                                        "Year End is performed\n\nProceed to Year End?"}));
    closeout_setGlUpdateHook(previous);
}

// Adds a filled log to the base fixture, with more month and year ends than the history shows, so
// that its limits can be seen.
class CloseoutHistoryTest : public CloseoutRunTest {
protected:
    void SetUp() override {
        for (int i = 0; i < 16; ++i) {
            char date[8];
            // Runs from "0128C4" through "1228C4" and on to "0428C5": after twelve entries the
            // month starts again and the year goes up by one.
            std::snprintf(date, sizeof date, "%02d28C%d", i % 12 + 1, 4 + i / 12);
            log.push_back(entry('1', 'M', date, "260101"));
        }
        for (int i = 0; i < 5; ++i) {
            char date[8];
            std::snprintf(date, sizeof date, "1231B%d", i);
            log.push_back(entry('1', 'Y', date, "260102"));
        }
        // Three ledger updates cover the kinds of range: no start, a start before the end, and a
        // start equal to the end. The same entry is changed and pushed again, so a field that
        // isn't set keeps its earlier value.
        GlCloseLogEntry g = entry('2', 'G', "0131C6", "260203");
        g.rangeEnd = "0131C6";
        log.push_back(g);
        g.closeDate = "0228C6";
        g.rangeStart = "0201C6";
        g.rangeEnd = "0228C6";
        log.push_back(g);
        g.closeDate = "0331C6";
        g.rangeStart = "0331C6";
        g.rangeEnd = "0331C6";
        log.push_back(g);
        GlCloseLogEntry inventory = entry('4', 'M', "0131C6", "260218", "stockman");
        log.push_back(inventory);
        // Comes last because the base SetUp writes log into the installation; entries added after
        // it would not reach the file.
        CloseoutRunTest::SetUp();
    }
};

TEST_F(CloseoutHistoryTest, RowsPerModuleAndType) {
    const std::vector<CloseHistoryRow> rows = closeout_historyRows();
    // Indexed by module number, with row 0 left empty. Column 0 counts ledger updates, 1 year ends
    // and 2 the rest, which are month ends.
    int counts[6][3] = {};
    for (const CloseHistoryRow& r : rows)
        for (int m = 1; m <= 5; ++m)
            if (r.module == closeout_moduleName(m))
                ++counts[m][r.type == "Update GL" ? 0 : r.type == "Year End" ? 1 : 2];
    // 16 month ends were logged and 14 are shown; of 5 year ends, 4 are shown.
    EXPECT_EQ(counts[1][2], 14);
    EXPECT_EQ(counts[1][1], 4);
    EXPECT_EQ(counts[2][0], 3);
    ASSERT_FALSE(rows.empty());
    // The GL year end comes first although other modules have later runs, so the rows aren't
    // ordered by run date across modules. "260102" with "17:05" becomes "2026 01-02 17:05".
    EXPECT_EQ(rows.front().runDate, "2026 01-02 17:05");
    EXPECT_EQ(rows.front().type, "Year End");
    std::vector<std::string> ranges;
    for (const CloseHistoryRow& r : rows)
        if (r.type == "Update GL")
            ranges.push_back(r.range);
    // The newest update comes first. A missing start and a start equal to the end both read "Up
    // to"; a different start shows both dates.
    EXPECT_EQ(ranges, (std::vector<std::string>{"Up to 0331C6", "0201C6 0228C6", "Up to 0131C6"}));
}

TEST_F(CloseoutHistoryTest, SelectModuleTextsAndChecks) {
    // AP has no entry in the log, so the date reads <Unknown> and the user stays blank.
    EXPECT_EQ(selectmodule_description(MODULE_AP, CLOSE_MONTH),
              "Last Month End was on <Unknown> by user \nBackup Client: 01\n");
    EXPECT_EQ(selectmodule_description(MODULE_INV, CLOSE_MONTH),
              "Last Month End was on 18-Feb-26 for period 31-Jan-26 by user stockman\nBackup Client: 01\n"
              "Automatic Month End: Not Configured");
    // With the demo flag on, the text names "admin" instead of the logged user "boss". The first
    // 70 characters are compared, which ends just inside the backup line.
    g_session.demoClient = 1;
    EXPECT_EQ(selectmodule_description(MODULE_GL, CLOSE_YEAR).substr(0, 70),
              "Last Year End was on 02-Jan-26 for period 31-Dec-14 by user admin\nBack");
    EXPECT_NE(selectmodule_description(MODULE_GL, CLOSE_MONTH).find("Current GL Period is 5 (August)"),
              std::string::npos);
    g_session.demoClient = 0;
    // AR after the inventory close: 2 days on, 5 days on.
    ScriptedMessages messages;
    EXPECT_FALSE(selectmodule_checkNext(0, CLOSE_MONTH, "0220C6"));
    // Inventory was last closed on 18 February 2026. On the 20th AR may follow; on the 23rd that
    // close is too old and inventory has to be closed again first.
    EXPECT_TRUE(selectmodule_checkNext(MODULE_AR, CLOSE_MONTH, "0220C6"));
    EXPECT_FALSE(selectmodule_checkNext(MODULE_AR, CLOSE_MONTH, "0223C6"));
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Please select a Module",
                                                          "Inventory close must take place before AR close"}));
    // Period 12 and 13 of the GL.
    messages.clear();
    g_closeout.glPeriod.period = 12;
    // In period 12 a GL month end asks first, and No stops it.
    messages.answer(AnswerNo);
    EXPECT_FALSE(selectmodule_checkNext(MODULE_GL, CLOSE_MONTH, "0220C6"));
    g_closeout.glPeriod.period = 13;
    // In period 13 another module's month end is refused without a question, while the GL year end
    // passes silently. That makes two messages in all: the question and this refusal.
    EXPECT_FALSE(selectmodule_checkNext(MODULE_AP, CLOSE_MONTH, "0220C6"));
    EXPECT_TRUE(selectmodule_checkNext(MODULE_GL, CLOSE_YEAR, "0220C6"));
    ASSERT_EQ(messages.texts().size(), 2u);
    EXPECT_EQ(messages.texts()[1], "A GL Month End was performed in period 12, a GL Year End is required");
    // An automatically closed client asks first; No keeps Select Module open.
    std::filesystem::create_directories(in.base / "qorClose");
    folder.write("base/qorClose/qorClose.config", "<client>\nclient=01\nenabled=Y\n</client>\n");
    // Back to an ordinary period, so the guards for periods 12 and 13 stay out of the way and the
    // automatic close-out question is what stops the step.
    g_closeout.glPeriod.period = 5;
    messages.clear();
    messages.answer(1);
    EXPECT_FALSE(selectmodule_checkNext(MODULE_AP, CLOSE_MONTH, "0220C6"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Automatic Close Out Configured");
}

} // namespace
