// The GL close-out: the account master at month end and year end, the retained earnings, the
// control files, the flag rolls of the live files and the GL period.

#include "closecnf.h"
#include "closeoutfixture.h"
#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "companyfiles.h"
#include "glengine.h"
#include "gldate.h"
#include "gllive.h"
#include "glmast.h"
#include "glrecords.h"
#include "isam.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

namespace {

// Field numbers of glmast the tests set and read.
enum { CM = 6, CY = 7, ACTIVE = 8, LY = 9, PRIOR1 = 10, PYO = 22, PYA = 23, FISCAL1 = 35 };

using Fields = std::map<int, std::string>;

// Builds a GL installation for a chosen period and mode, sets balances directly in the account
// master, runs the close-out and reads the fields back through the same table object.
class GlEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_session;
        g_closeout = CloseoutState{};
        INTISAM(20, 120, 4);
    }
    void TearDown() override {
        // The close-out's own files are closed first, while the ISAM session they belong to still
        // exists.
        closeout_closeModuleFiles(MODULE_GL);
        CLISAM();
        g_session = saved;
        g_closeout = CloseoutState{};
    }
    void install(int period, int mode, const std::string& retained = "3000000") {
        CloseoutFixtureOptions o;
        o.payrollClient = false;
        o.period = period;
        o.configurations = {"", "MESTYLE=B\nMECLIENT=01\nYESTYLE=B\nYECLIENT=01\nGLRETAINED=" + retained + "\n"};
        in = closeoutFixture_createInstallation(folder.path(), o);
        // Each step feeds the next: the session gives the module tables their folders, and the
        // configurations, period and company file are then read from those folders.
        closeoutFixture_applyToSession(in, g_session);
        closeout_loadModuleTables();
        closecnf_readAll(true);
        gldate_read(g_closeout.folder[MODULE_GL], "01");
        glname_read((in.folder[1] / "glname.01").c_str(), g_closeout.glCompany);
        g_closeout.currentModule = MODULE_GL;
        g_closeout.closeMode = mode;
    }
    // Opens the master on first use and again after closeMaster(), so tests can mix field access
    // with runs. The layout and keys are given anew at each opening.
    CQOR_CtreeDB& master() {
        if (!table.IsOpen()) {
            table.SetFile(CLOSE_GLMAST_FILE, "glmast");
            table.SetFieldTable(&kGlMasterRecord);
            table.AddKey(CLOSE_GLIDX_KEY, &kGlMasterRecord.keys[1], "GL Account Key");
            table.AddKey(CLOSE_GLIDXF_KEY, &kGlMasterRecord.keys[2], "GL Suffix Key");
            EXPECT_TRUE(table.OpenFiles(folder.dir().append("gl/").c_str(), "01"));
        }
        return table;
    }
    void setAccount(const std::string& account, const Fields& fields) {
        CQOR_CtreeDB& t = master();
        // In this void helper a failing ASSERT leaves only the helper; the test goes on with the
        // failure recorded.
        ASSERT_NE(t.FindKey(CLOSE_GLIDX_KEY, account.c_str()), 0) << account;
        t.ReadRecord();
        for (const auto& [f, v] : fields)
            t.SetField(f, v.c_str());
        // false rewrites the record just read, so fields not named by the caller keep their
        // values.
        ASSERT_TRUE(t.WriteRecord(false));
    }
    std::string field(const std::string& account, int f) {
        CQOR_CtreeDB& t = master();
        EXPECT_NE(t.FindKey(CLOSE_GLIDX_KEY, account.c_str()), 0) << account;
        t.ReadRecord();
        std::string v = t.GetField(f);
        // Stored values can carry trailing blanks; without trimming, an emptied field would not
        // compare equal to "".
        while (!v.empty() && v.back() == ' ')
            v.pop_back();
        return v;
    }
    void closeMaster() { table.CloseFiles(); }
    // Runs the close-out as one group of writes, with the test's own handle on the master closed
    // beforehand. The group is committed for a refused close too, so it is never left open for the
    // next run.
    int run() {
        closeMaster();
        isam_beginGroup();
        int result = closeout_runGL();
        EXPECT_EQ(isam_commitGroup(), 0);
        return result;
    }
    SessionEnvironment saved;
    TempFolder folder;
    CloseoutInstallation in;
    CQOR_CtreeDB table;
};

// Period 5 belongs in FISCAL1 + 4. The month's 1500 replaces the 77 stored there instead of being
// added to it, and the balance of period 12 is left alone.
TEST_F(GlEngineTest, MonthEndMovesTheMonthIntoItsFiscalPeriod) {
    install(5, CLOSE_MONTH);
    setAccount("1000000", {{CM, "1500"}, {CY, "9000"}, {ACTIVE, "Y"}, {FISCAL1 + 4, "77"}, {FISCAL1 + 11, "50"}});
    std::vector<std::string> statuses;
    // Records each text with its hold value, so the checks can tell a passing message, "/0", from
    // one that is held, "/1".
    closeout_setProgressSink({[&](int, const std::string& text, int hold) {
                                  statuses.push_back(text + "/" + std::to_string(hold));
                              },
                              nullptr, nullptr});
    ASSERT_EQ(run(), 1);
    // The sink refers to the local vector statuses, so it is removed before the test returns.
    closeout_setProgressSink({});
    EXPECT_EQ(field("1000000", FISCAL1 + 4), "1500");
    EXPECT_EQ(field("1000000", CM), "");
    EXPECT_EQ(field("1000000", ACTIVE), "");
    EXPECT_EQ(field("1000000", CY), "9000");
    EXPECT_EQ(field("1000000", FISCAL1 + 11), "50");
    EXPECT_EQ(folder.read("gl/gltr.01"), "0\n0\n");
    EXPECT_EQ(folder.read("gl/gldate.01"), "0\n0\n4\n6\n25\n");
    EXPECT_EQ(g_closeout.glPeriod.period, 6);
    EXPECT_EQ(statuses.front(), "Scanning Accounts/0");
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Scanned Accounts/1"), statuses.end());
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Updated GL Recurring/1"), statuses.end());
}

// Period 12 adds where the other test's period 5 replaces: 100 + 50 gives 150, and an empty
// balance plus -20 gives -20.
TEST_F(GlEngineTest, MonthEndOfPeriodTwelveAddsTheStoredBalanceAndLeavesPeriodThirteen) {
    install(12, CLOSE_MONTH);
    setAccount("1000000", {{CM, "100"}, {FISCAL1 + 11, "50"}});
    setAccount("4000000", {{CM, "-20"}});
    ASSERT_EQ(run(), 1);
    EXPECT_EQ(field("1000000", FISCAL1 + 11), "150");
    EXPECT_EQ(field("4000000", FISCAL1 + 11), "-20");
    EXPECT_EQ(folder.read("gl/gldate.01"), "0\n0\n4\n13\n25\n");
    // A month end at period 13 is refused before anything changes.
    ScriptedMessages messages;
    const std::string before = folder.read("gl/gldate.01");
    // The first run left the period at 13 in memory and the mode at month end, so calling again is
    // enough to reach the refusal.
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"A GL Year End is required"}));
    EXPECT_EQ(folder.read("gl/gldate.01"), before);
}

// Balances move back one year: last year's 120000 goes to PYO and this year's 250000 to LY. A
// balance-sheet account keeps its CY, while income-statement accounts are emptied and their total
// goes to retained earnings.
TEST_F(GlEngineTest, YearEndShiftsTheYearAndClosesTheIncomeStatement) {
    install(13, CLOSE_YEAR);
    setAccount("1000000", {{CM, "5"}, {CY, "250000"}, {LY, "120000"}, {PYO, "1"}, {PYA, "9"}, {FISCAL1, "11"},
                           {FISCAL1 + 11, "12"}, {ACTIVE, "Y"}});
    setAccount("3000000", {{CY, "-1000"}});
    setAccount("4000000", {{CY, "-250000.5"}}); // the first income-statement account is closed
    setAccount("5000000", {{CY, "100000"}});
    ASSERT_EQ(run(), 1);
    EXPECT_EQ(field("1000000", PYO), "120000");
    EXPECT_EQ(field("1000000", LY), "250000");
    EXPECT_EQ(field("1000000", CY), "250000");
    EXPECT_EQ(field("1000000", CM), "");
    EXPECT_EQ(field("1000000", PYA), "");
    EXPECT_EQ(field("1000000", ACTIVE), "");
    // The twelve fiscal balances move to the prior-year fields in the same order, checked here at
    // the first and the last.
    EXPECT_EQ(field("1000000", PRIOR1), "11");
    EXPECT_EQ(field("1000000", PRIOR1 + 11), "12");
    EXPECT_EQ(field("1000000", FISCAL1), "");
    EXPECT_EQ(field("4000000", CY), "");
    EXPECT_EQ(field("4000000", LY), "-250000.5");
    EXPECT_EQ(field("5000000", CY), "");
    // The sum is -1000 + (-250000.5 + 100000) = -151000.5. It is written without the trailing
    // zeros of its four decimals.
    EXPECT_EQ(field("3000000", CY), "-151000.5"); // "%.4f" trimmed
    EXPECT_EQ(folder.read("gl/glyltx.01"), "0\n0\n0\n");
    EXPECT_EQ(folder.read("gl/gldate.01"), "0\n0\n4\n1\n26\n");
}

TEST_F(GlEngineTest, ATinyTotalPostsNothing) {
    install(13, CLOSE_YEAR);
    setAccount("3000000", {{CY, "-1000"}});
    // The income statement totals 0.000005, too little to show in four decimals, so the retained
    // earnings stay as set.
    setAccount("4000000", {{CY, "0.000005"}});
    ASSERT_EQ(run(), 1);
    EXPECT_EQ(field("3000000", CY), "-1000");
}

// The retained earnings account is checked before anything is written: after a refusal the income
// account, the period file and the absence of glyltx.01 are as before.
TEST_F(GlEngineTest, YearEndRefusedWithoutAPostableRetainedEarningsAccount) {
    struct Case {
        const char* retained;
        const char* message;
    };
    const Case cases[] = {{"3999000", "Invalid GL Account"}, {"3000000", "GL Account is not Post-able"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retained);
        install(13, CLOSE_YEAR, c.retained);
        // Field 2 set to "100" is what makes 3000000 not post-able. In the first case it plays no
        // part, as 3999000 is not in the master.
        setAccount("3000000", {{2, "100"}});
        setAccount("4000000", {{CY, "-500"}});
        closeMaster();
        const std::string before = folder.read("gl/gldate.01");
        ScriptedMessages messages;
        ASSERT_EQ(run(), 0);
        EXPECT_EQ(messages.texts(), (std::vector<std::string>{c.message}));
        EXPECT_EQ(messages.shown()[0].caption, "Retained Earnings");
        EXPECT_EQ(field("4000000", CY), "-500");
        EXPECT_EQ(folder.read("gl/gldate.01"), before);
        EXPECT_FALSE(std::filesystem::exists(folder.file("gl/glyltx.01")));
        // The table is closed because the next case installs its files over the same folder.
        closeMaster();
    }
}

// Live records newest last: System ID, source module, transaction type, the flag.
struct Live {
    const char* id;
    char source;
    char type;
    char flag;
};

// Appends the records in list order, so the last one is the newest. The caller chooses the flag
// field, which lets one list serve month end and year end.
void addLive(const std::string& folder, const std::vector<Live>& records, int flagField) {
    gllive_open(folder.c_str(), "01");
    for (const Live& l : records) {
        CProceduralRecord& r = gllive_record();
        // The record buffer is shared between calls, so it is cleared to keep values of the
        // previous record out of the new one.
        r.clearSlots();
        std::strcpy(gllive_field(GLL_ACCOUNT), "1000000");
        std::strcpy(gllive_field(GLL_SYSTEM_DATE), "C60115");
        std::snprintf(gllive_field(GLL_SOURCE_MODULE), 4, "%c", l.source);
        std::snprintf(gllive_field(GLL_TYPE), 4, "%c", l.type);
        std::snprintf(gllive_field(flagField), 4, "%c", l.flag);
        gllive_saveRecord(1);
    }
    gllive_close();
}

// Returns one character per record in date and System ID order, oldest first, with '_' for an
// empty flag.
std::string liveFlags(const std::string& folder, int flagField) {
    gllive_open(folder.c_str(), "01");
    std::string flags;
    char key[64];
    for (long a = FRSKEY(GLLIVE_DATE_ID_KEY, key); a != 0; a = NXTKEY(GLLIVE_DATE_ID_KEY, key)) {
        gllive_record().address = a;
        gllive_record().unpack(1);
        flags += gllive_field(flagField)[0] ? gllive_field(flagField)[0] : '_';
    }
    gllive_close();
    return flags;
}

// Traced from the newest back at month end: the last Y becomes L, the module 2 and payroll records
// stay Y, L becomes N, the 'X' record with N is passed, and Y becomes L. The journal with N then
// ends the walk, so the oldest Y stays.
TEST_F(GlEngineTest, LiveFlagsRollFromTheNewestBack) {
    // Oldest first. The walk starts at the newest: a GL journal 'N' of the GL ends it; other
    // 'N' records are passed; payroll lines take part only at year end.
    const std::vector<Live> records = {
        {"", '1', 'J', 'Y'}, {"", '1', 'J', 'N'}, {"", '1', 'J', 'Y'}, {"", '1', 'X', 'N'},
        {"", '1', 'J', 'L'}, {"", '5', 'X', 'Y'}, {"", '2', 'X', 'Y'}, {"", '1', 'J', 'Y'},
    };
    struct Case {
        int mode;
        int flag;
        const char* after;
    };
    const Case cases[] = {
        {CLOSE_MONTH, GLL_CURRENT_MONTH, "YNLNNYYL"},
        {CLOSE_YEAR, GLL_CURRENT_YEAR, "YNLNNLYL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        install(c.mode == CLOSE_MONTH ? 5 : 13, c.mode);
        // Live files from the installation or the previous case are deleted, so the flags read
        // back belong to this list alone.
        for (const auto& entry : std::filesystem::directory_iterator(in.folder[1]))
            if (entry.path().filename().string().rfind("gllive", 0) == 0)
                std::filesystem::remove(entry.path());
        addLive(in.folder[1].string(), records, c.flag);
        ASSERT_EQ(run(), 1);
        EXPECT_EQ(liveFlags(in.folder[1].string(), c.flag), c.after);
    }
}

TEST_F(GlEngineTest, SummaryFlagsAndRecurringHeaders) {
    install(5, CLOSE_MONTH);
    {
        // This block writes the records and closes both files again before run() opens them for
        // the close-out.
        CGlSummaryFile sum;
        ASSERT_TRUE(sum.Open(in.folder[1].string(), "01"));
        for (char flag : {'Y', 'L', 'N', ' ', 'Y'}) {
            sum.ClearFields();
            sum.SetField(GLS_ACCOUNT, "1000000");
            sum.SetField(GLS_SYSTEM_DATE, "C60115");
            sum.SetField(GLS_CURRENT_MONTH, std::string(1, flag).c_str());
            ASSERT_TRUE(sum.AddRecord());
        }
        // The System ID is the smallest free one under its date.
        EXPECT_EQ(glsum_nextSystemId("C60115"), 6);
        EXPECT_EQ(glsum_nextSystemId("C60116"), 1);
        sum.CloseFiles();
        CGlRecurHeadFile recur;
        ASSERT_TRUE(recur.OpenFiles(folder.dir().append("gl/").c_str(), "01"));
        for (const char* id : {"00001", "00002"}) {
            recur.ClearFields();
            recur.SetField(GRC_ID, id);
            recur.SetField(GRC_MONTHLY_PROCESSED, "Y");
            ASSERT_TRUE(recur.WriteRecord(true));
        }
        recur.CloseFiles();
    }
    ASSERT_EQ(run(), 1);
    CGlSummaryFile sum;
    ASSERT_TRUE(sum.Open(in.folder[1].string(), "01"));
    std::string flags;
    char key[64];
    for (long a = FRSKEY(GLSUM_DATE_ID_KEY, key); a != 0; a = NXTKEY(GLSUM_DATE_ID_KEY, key)) {
        sum.SetRecordAddress(a);
        sum.ReadRecord();
        flags += sum.GetField(GLS_CURRENT_MONTH)[0];
    }
    // Y becomes L and L becomes N, while N and a blank both end as N. Unlike the live file, an N
    // in the middle stops nothing.
    EXPECT_EQ(flags, "LNNNL");
    sum.CloseFiles();
    CGlRecurHeadFile recur;
    ASSERT_TRUE(recur.OpenFiles(folder.dir().append("gl/").c_str(), "01"));
    for (long a = FRSKEY(GLRECURHEAD_ID_KEY, key); a != 0; a = NXTKEY(GLRECURHEAD_ID_KEY, key)) {
        recur.SetRecordAddress(a);
        recur.ReadRecord();
        EXPECT_STREQ(recur.GetField(GRC_MONTHLY_PROCESSED), "N");
    }
    recur.CloseFiles();
}

// The first call makes the header for account 3 and returns 1; the second finds it and returns 0,
// leaving one record. The key has the number in two digits before the word, 03ACTIVE.
TEST_F(GlEngineTest, ActiveReconcileHeaderMadeOnce) {
    CGlReconHeaderFile h;
    ASSERT_TRUE(h.Open(folder.path().string(), "01"));
    EXPECT_EQ(glreconheader_getActive(h, 3), 1);
    EXPECT_EQ(glreconheader_getActive(h, 3), 0);
    EXPECT_EQ(DATENT(GLRECONHEADER_FILE), 1);
    ASSERT_NE(EQLKEY(GLRECONHEADER_ID_KEY, "03ACTIVE"), 0);
    h.CloseFiles();
}

TEST_F(GlEngineTest, WrongRecordLengthsEndTheProgram) {
    struct Case {
        const char* stem;
        // One byte less than the program expects: 258 for 259 and 670 for 671.
        int length;
        void (*open)(const std::string&);
        const char* message;
    };
    const Case cases[] = {
        {"glsum", 258, [](const std::string& f) { CGlSummaryFile().Open(f, "01"); },
         "GLSummary record Size is Incorrect \\(Actual:258\\)\\(Expected:259\\)"},
        {"glreconheader", 670, [](const std::string& f) { CGlReconHeaderFile().Open(f, "01"); },
         "GL Reconcile Header record Size is Incorrect \\(670\\)\\(671\\)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        ASSERT_EQ(CREDAT(90, folder.file(std::string(c.stem) + ".01").c_str(), c.length, 0, ISAM_SHARED), 0);
        CLSFIL(90, 0);
        // EXPECT_EXIT runs the call in a child process, so ending the program does not end the
        // tests. The message is a regular expression matched against standard error, hence the
        // escaped brackets.
        EXPECT_EXIT(c.open(folder.path().string()), ::testing::ExitedWithCode(1), c.message);
    }
}

// Repeats the month end with a kill at write 1, 2, 3 and so on until a run gets through. After
// each one the files must show the old state or the finished one, never a mixture.
TEST_F(GlEngineTest, AMonthEndKilledAtAnyStepIsWholeOrAsBefore) {
    namespace fs = std::filesystem;
    install(5, CLOSE_MONTH);
    setAccount("1000000", {{CM, "1500"}, {FISCAL1 + 4, "77"}});
    closeMaster();
    addLive(in.folder[1].string(), {{"", '1', 'J', 'Y'}, {"", '1', 'J', 'L'}}, GLL_CURRENT_MONTH);
    // The transaction file starts with a count of 4 and contents, so that its reset to "0\n0\n"
    // can be seen in the state.
    folder.write("gl/gltr.01", "4\n0\n" + std::string(88 * 4, 't'));
    const fs::path pristine = folder.path() / "pristine";
    fs::copy(in.folder[1], pristine, fs::copy_options::recursive);
    // Joins one sign of each part of the close: the period file, the head of the transaction file,
    // two master fields and the live flags. A close that did only some of them matches neither
    // expected text.
    auto state = [&] {
        std::string s = folder.read("gl/gldate.01") + "|" + folder.read("gl/gltr.01").substr(0, 4) + "|" +
                        field("1000000", FISCAL1 + 4) + "|" + field("1000000", CM) + "|";
        closeMaster();
        return s + liveFlags(in.folder[1].string(), GLL_CURRENT_MONTH);
    };
    CLISAM();
    INTISAM(20, 120, 4);
    const std::string before = state();
    // Period 6, an emptied transaction file, 1500 in period 5, no current month, and the live
    // flags Y and L rolled to L and N.
    const std::string after = "0\n0\n4\n6\n25\n|0\n0\n|1500||LN";
    int crashes = 0;
    bool finished = false;
    for (long at = 1; at < 2000 && !finished; ++at) {
        SCOPED_TRACE(at);
        // No ISAM file may be open across the fork. The child starts a session of its own and
        // changes only its own copy of g_closeout, so the parent's period stays at 5 for the next
        // round.
        CLISAM();
        pid_t pid = fork();
        if (pid == 0) {
            INTISAM(20, 120, 4);
            ScriptedMessages quiet;
            isam_setCrashAt(at);
            isam_beginGroup();
            int result = closeout_runGL();
            // A refused close or a failed commit exits with 3, which the check in the parent
            // accepts neither as a kill nor as success.
            int rc = result == 1 && isam_commitGroup() == 0 ? 0 : 3;
            CLISAM();
            _exit(rc);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        INTISAM(20, 120, 4);
        const std::string now = state();
        ASSERT_TRUE(now == before || now == after) << now;
        // The first run that was not killed had fewer writes than the crash point, so going on
        // would add nothing. The limit of 2000 only keeps the loop from running without end.
        if (!killed)
            finished = true;
        else
            ++crashes;
        // The folder is replaced only while ISAM is shut down, so no open file refers to the
        // deleted copies.
        CLISAM();
        fs::remove_all(in.folder[1]);
        fs::copy(pristine, in.folder[1], fs::copy_options::recursive);
        INTISAM(20, 120, 4);
    }
    EXPECT_TRUE(finished);
    // A lower bound on the kills shows that the crash point was really reached at several writes;
    // without it a crash hook that did nothing would pass.
    EXPECT_GE(crashes, 8);
}

} // namespace
