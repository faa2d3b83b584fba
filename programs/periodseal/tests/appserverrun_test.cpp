// A whole close-out run against the server stand-in on a free loopback port, with the test's
// own scripts: the pre-close script's status, the automatic backup through the client copy,
// the hand-off to the server's close program, the log entry with the server's date.

#include "appserverfixture.h"
#include "closecnf.h"
#include "closeoutfixture.h"
#include "closeoutprocedure.h"
#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "glcloselog.h"
#include "isam.h"
#include "scriptedmessages.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class AppServerRunTest : public AppServerTest {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        // Taken before closeoutFixture_applyToSession overwrites the global session; TearDown puts
        // it back for the tests that follow.
        saved = g_session;
        fs::create_directories(folder.path() / "install");
        CloseoutFixtureOptions o;
        o.payrollClient = false;
        std::string ar = closeoutFixture_defaultConfiguration("01") + "SCRIPT_MEPRE=/srv/pre-month.sh\n";
        o.configurations = {"", "", ar};
        in = closeoutFixture_createInstallation(folder.path() / "install", o);
        closeoutFixture_applyToSession(in, g_session);
        g_session.user = "clerk";
        g_session.password = "clerk-pass";
        g_session.unixBasePath = "/usr/qor/base";
        g_closeout = CloseoutState{};
        closeout_loadModuleTables();
        closecnf_readAll(true);
        // Starts from the current settings and changes three credentials, so the other fields keep
        // what was set before.
        HostSettings host = host_settings();
        host.infoPassword = "info";
        host.copyUser = "qorcopy";
        host.copyPassword = "copy-pass";
        host_setSettings(host);
        // The answer depends on the path passed as the first argument: /srv/fail-month.sh matches
        // *fail* and reports ERROR, while /srv/pre-month.sh falls through to DONE. Both print the
        // "checking" line first.
        script("scripts", "#!/bin/sh\necho \"checking $1\"\ncase \"$1\" in *fail*) echo QORSTATUS=ERROR disk full;; "
                          "*) echo QORSTATUS=DONE;; esac\n");
        // The PROG line arrives at the sink as "bar 1 of 10", and the third argument, module=2,
        // comes back in the status text "1 Closing module=2".
        script("qorClose", "#!/bin/sh\necho \"Windows Start\"\necho \"PROG|1|5|10\"\necho \"MESG|4|1|Closing $3\"\n");
        closeout_setHoldMilliseconds(20);
        INTISAM(20, 80, 4);
        // The log's file numbers must be chosen after INTISAM and before the log is opened;
        // TearDown closes the log before restoring the usual numbers.
        glcloselog_setFileNumbers(70, 71);
        glcloselog_open(in.folder[1].c_str(), "01");
    }
    void TearDown() override {
        glcloselog_close();
        glcloselog_setFileNumbers(GLCLOSELOG_FILE, GLCLOSELOG_MOD_DATE_KEY);
        CLISAM();
        closeout_setHoldMilliseconds(1000);
        g_closeout = CloseoutState{};
        g_session = saved;
        AppServerTest::TearDown();
    }
    void script(const std::string& name, const std::string& text) {
        folder.write("scripts/" + name, text);
        fs::permissions(folder.file("scripts/" + name), fs::perms::owner_all);
    }
    SessionEnvironment saved;
    CloseoutInstallation in;
};

TEST_F(AppServerRunTest, ScriptBackupHandOffAndLogEntry) {
    ASSERT_TRUE(start("folder.ar=" + in.folder[2].string() + "\n")) << log();
    ScriptedMessages messages;
    std::vector<std::string> events;
    CloseoutProgressSink sink;
    // The three callbacks write into one list, told apart by prefix: the line number for a status,
    // "bar" for a range, "text" for script output.
    sink.status = [&](int line, const std::string& text, int) { events.push_back(std::to_string(line) + " " + text); };
    sink.range = [&](int bar, int maximum) { events.push_back("bar " + std::to_string(bar) + " of " + std::to_string(maximum)); };
    sink.scriptText = [&](const std::string& text) { events.push_back("text" + text); };
    CloseoutProgressSink previous = closeout_setProgressSink(sink);
    g_closeout.currentModule = MODULE_AR;
    g_closeout.closeMode = CLOSE_MONTH;
    g_closeout.closeDate = "0131C6";
    g_closeout.scriptFlag = 1;
    g_closeout.handoffFlag = 1;
    // The pre-close script fails: nothing else runs.
    g_closeout.config[MODULE_AR].scriptMePre = "/srv/fail-month.sh";
    EXPECT_EQ(closeout_workerRun(), -1);
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"ERROR disk full",
                                                          "Pre-CloseOut script failed - CloseOut Aborted\n\nContact "
                                                          "System Administrator"}));
    // No backup folder shows that the failing script stopped the run before the backup step, not
    // merely before the hand-off.
    EXPECT_FALSE(fs::exists(folder.path() / "backup" / "ar"));
    // A good script: the backup, the hand-off, the log entry.
    messages.clear();
    // Without this, the first run's events could satisfy the search made after the second.
    events.clear();
    g_closeout.config[MODULE_AR].scriptMePre = "/srv/pre-month.sh";
    EXPECT_EQ(closeout_workerRun(), 1) << log();
    // front() is evaluated only when the expectation fails, which is when the list has an entry.
    EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
    EXPECT_EQ(g_closeout.completed, 1);
    EXPECT_TRUE(fs::exists(folder.path() / "backup" / "ar" / "arname.01")) << log();
    for (const char* e : {"text checking /srv/pre-month.sh\n", "1 Creating Auto Backup...", "bar 1 of 10",
                          "1 Closing module=2", "1 Close Out Complete"})
        EXPECT_NE(std::find(events.begin(), events.end(), e), events.end()) << e;
    // The date is the server's, so only its length is pinned: six characters, as in "0131C6".
    EXPECT_EQ(std::string(glcloselog_lastClose('M', MODULE_AR, "01")).size(), 6u);
    // The sink's callbacks refer to the local events list, so the former sink has to be back
    // before this function returns.
    closeout_setProgressSink(previous);
}

} // namespace
