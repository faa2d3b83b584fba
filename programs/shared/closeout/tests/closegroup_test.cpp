// The close-log entry, and a close's writes over the GL and payroll folders as one kit group
// that a crash at any step leaves whole or not at all.

#include "closelog.h"
#include "closeoutfixture.h"
#include "closeoutstate.h"
#include "datetext.h"
#include "glcloselog.h"
#include "gldate.h"
#include "groupfile.h"
#include "hostconnection.h"
#include "isam.h"
#include "scriptedmessages.h"
#include "scriptedserver.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using S = ScriptedServer;

class CloseGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_session;
        g_closeout = CloseoutState{};
        CloseoutFixtureOptions o;
        o.payrollClient = false;
        o.configurations = {"", "MESTYLE=B\nMECLIENT=01\nYESTYLE=L\nYECLIENT=09\n"};
        in = closeoutFixture_createInstallation(folder.path(), o);
        closeoutFixture_applyToSession(in, g_session);
        g_session.user = "clerk";
        closeout_loadModuleTables();
        closecnf_readAll(true);
        folder.write("pay/paysumtx.01", "7\n1000\n" + std::string(632 * 7, 'p'));
        HostSettings host;
        host.timeoutSeconds = 10;
        host.infoPassword = "info";
        host_setSettings(host);
        g_session.server = "127.0.0.1";
    }
    void TearDown() override {
        glcloselog_close();
        CLISAM();
        g_session = saved;
        g_closeout = CloseoutState{};
        host_setSettings(HostSettings{});
        date_setNow(0);
    }
    // The log's fields of its only entry of the module and type, as "field|field|...".
    std::string entry(char type, int module) {
        CQOR_CtreeDB t;
        t.SetFile(GLCLOSELOG_FILE, "glcloselog");
        t.SetFieldTable(&kGlCloseLogRecord);
        t.AddKey(GLCLOSELOG_MOD_DATE_KEY, &kGlCloseLogRecord.keys[1], "GL CloseOut Log Key");
        char prefix[4];
        std::snprintf(prefix, sizeof prefix, "%d%c", module, type);
        if (t.FindLastKey(GLCLOSELOG_MOD_DATE_KEY, prefix, 2) == 0)
            return "none";
        t.ReadRecord();
        std::string out;
        for (int f = GCL_CLOSE_DATE; f <= GCL_RANGE_END; ++f) {
            std::string v = t.GetField(f);
            while (!v.empty() && v.back() == ' ')
                v.pop_back();
            out += v + "|";
        }
        return out;
    }
    SessionEnvironment saved;
    TempFolder folder;
    CloseoutInstallation in;
};

TEST_F(CloseGroupTest, LogEntriesTakeTheServersDateOrTheirOwn) {
    date_setNow(1768478400 + 9 * 3600); // 15 January 2026
    date_setToday();
    ASSERT_EQ(glcloselog_open(in.folder[1].c_str(), "01"), 1);
    // The server answers with its date and time.
    S server({[] {
        S::Script s = S::login("Welcome info\r\n");
        s.push_back(S::say("Server Date=021426\r\nServer Time=17:45:12\r\nEND\r\n"));
        return s;
    }()});
    g_session.serverPort = server.port();
    g_closeout.currentModule = MODULE_GL;
    g_closeout.closeDate = "0131C6";
    ASSERT_TRUE(closeout_writeLogEntry('M', 0, "", ""));
    EXPECT_EQ(entry('M', 1), "0131C6|260214|17:45|clerk|01|01||||");
    // No server: this machine's date and time; the year end goes to the year-end client; the
    // close-out date not chosen is today.
    g_session.serverPort = 1;
    g_closeout.closeDate.clear();
    {
        ScriptedMessages messages;
        ASSERT_TRUE(closeout_writeLogEntry('Y', 0, "", ""));
    }
    const std::string expected = std::string(date_today()) + "|" + date_todayYYMMDD() + "|";
    EXPECT_EQ(entry('Y', 1).substr(0, expected.size()), expected);
    EXPECT_EQ(entry('Y', 1).substr(expected.size() + 6), "clerk|01|09||||");
    // A GL update names the GL client, its audit and range.
    g_closeout.currentModule = MODULE_AR;
    {
        ScriptedMessages messages;
        ASSERT_TRUE(closeout_writeLogEntry('G', 17, "0101C6", "0131C6"));
    }
    EXPECT_EQ(entry('G', 2).substr(expected.size() + 6), "clerk|01|01|17|0101C6|0131C6|");
}

// The close's writes: the period moved on in gldate, the log entry, the payroll summary reset.
int runClose(const CloseoutInstallation& in, long crashAt) {
    INTISAM(20, 60, 4);
    ScriptedMessages messages;
    glcloselog_open(in.folder[1].c_str(), "01");
    if (!gldate_read(in.folder[1].string(), "01"))
        return 20;
    g_closeout.glPeriod.period += 1;
    g_closeout.currentModule = MODULE_PAY;
    isam_setCrashAt(crashAt);
    isam_beginGroup();
    bool good = gldate_write() && closeout_writeLogEntry('M', 0, "", "") &&
                groupfile_replace((in.folder[5] / "paysumtx.01").string(), "0\n1000\n");
    if (!good) {
        isam_abortGroup();
        return 21;
    }
    return isam_commitGroup() == 0 ? 0 : 22;
}

TEST_F(CloseGroupTest, ACrashAtAnyStepLeavesBothFoldersWholeOrAsBefore) {
    namespace fs = std::filesystem;
    g_session.serverPort = 1; // no server: the entry takes this machine's time
    const std::string gldateBefore = folder.read("gl/gldate.01");
    const std::string summaryBefore = folder.read("pay/paysumtx.01");
    // The two folders as they were, put back after every run that got through.
    const fs::path pristine = folder.path() / "pristine";
    fs::create_directories(pristine);
    for (const char* f : {"gl", "pay"})
        fs::copy(folder.path() / f, pristine / f, fs::copy_options::recursive);
    auto restore = [&] {
        for (const char* f : {"gl", "pay"}) {
            fs::remove_all(folder.path() / f);
            fs::copy(pristine / f, folder.path() / f, fs::copy_options::recursive);
        }
    };
    int crashes = 0;
    bool finished = false;
    for (long at = 1; at < 400 && !finished; ++at) {
        SCOPED_TRACE(at);
        pid_t pid = fork();
        if (pid == 0) {
            int rc = runClose(in, at);
            CLISAM();
            _exit(rc);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        // The next program opens either folder first.
        INTISAM(20, 60, 4);
        const std::string first = (at % 2 ? in.folder[5] : in.folder[1]).string() + "/x";
        isam_recoverFolderOf(first.c_str());
        ASSERT_EQ(glcloselog_open(in.folder[1].c_str(), "01"), 1);
        const long entries = DATENT(GLCLOSELOG_FILE);
        char key[16];
        const bool keyed = FRSKEY(GLCLOSELOG_MOD_DATE_KEY, key) != 0;
        glcloselog_close();
        CLISAM();
        const std::string gldate = folder.read("gl/gldate.01");
        const std::string summary = folder.read("pay/paysumtx.01");
        const bool none = gldate == gldateBefore && summary == summaryBefore && entries == 0 && !keyed;
        const bool all = gldate == "0\n0\n4\n6\n25\n" && summary == "0\n1000\n" && entries == 1 && keyed;
        ASSERT_TRUE(none || all) << "gldate " << gldate << " summary " << summary.substr(0, 8) << " entries "
                                 << entries;
        if (!killed) {
            EXPECT_TRUE(all);
            finished = true;
        } else {
            ++crashes;
        }
        restore();
    }
    EXPECT_TRUE(finished);
    EXPECT_GE(crashes, 5);
}

} // namespace
