// A receivables Update General Ledger handed to the server stand-in's close program: the
// command the test's "qorClose" script is given, and nothing posted here.

#include "appserverfixture.h"
#include "closecnf.h"
#include "closeoutfixture.h"
#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "datetext.h"
#include "glcloselog.h"
#include "gldate.h"
#include "glfixture.h"
#include "isam.h"
#include "loginlocks.h"
#include "scriptedmessages.h"
#include "updategeneralledgerdlg.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Prepares a receivables batch of two lines that balance, an empty GL batch and a close script
// that records its arguments. The test can then tell a hand-off from a local posting by comparing
// files.
class ArHandoffTest : public AppServerTest {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        saved = g_session;
        fs::create_directories(folder.path() / "install");
        CloseoutFixtureOptions o;
        o.payrollClient = false;
        in = closeoutFixture_createInstallation(folder.path() / "install", o);
        closeoutFixture_applyToSession(in, g_session);
        g_session.user = "clerk";
        g_session.password = "clerk-pass";
        g_session.unixBasePath = "/usr/qor/base";
        g_closeout = CloseoutState{};
        closeout_setHoldMilliseconds(0);
        INTISAM(60, 120, 4);
        closeout_loadModuleTables();
        closecnf_readAll(true);
        gldate_read(g_closeout.folder[MODULE_GL], "01");
        // The fixture's own chart is removed so that the new one holds just the two accounts the
        // batch lines use.
        for (const char* name : {"glmast.01", "glidx.01", "glidxf.01"})
            fs::remove(in.folder[1] / name);
        glFixture_createChart(in.folder[1], "01", {{"1000000", "900", "Bank"}, {"4000000", "900", "Sales"}});
        folder.write("install/gl/gltr.01", "0\n0\n");
        folder.write("install/gl/glyltx.01", "0\n0\n");
        glcloselog_setFileNumbers(70, 71);
        glcloselog_openOrCreate(in.folder[1].c_str(), "01");
        // The batch is a header padded to 44 bytes, with the count 2 on its first line, followed
        // by two 44-byte records: 132 bytes in all.
        std::string lines = "2\n0\n";
        lines.resize(44, '\0');
        for (auto [account, cents] : {std::pair<const char*, double>{"1000000", 500}, {"4000000", -500}}) {
            std::string r(44, '\0');
            // Each record has the account at 0, with a zero byte after its seven digits, the
            // amount as a native double at 8 and the date at 16. The amounts 500 and -500 add up
            // to zero.
            std::memcpy(r.data(), account, 7);
            std::memcpy(r.data() + 8, &cents, sizeof cents);
            std::memcpy(r.data() + 16, "0815C5", 6);
            lines += r;
        }
        folder.write("install/ar/arglfl.01", lines);
        std::string detail = "0\n0\n";
        // The detail file has a zero count and a header of 68 bytes, wider than the 44 of the
        // lines file.
        detail.resize(68, '\0');
        folder.write("install/ar/arglfld.01", detail);
        folder.write("install/ar/artr.01", "0\n0\n");
        // The script keeps the words it was given, and answers as the server's close program.
        folder.write("scripts/qorClose",
                     "#!/bin/sh\necho \"$*\" > \"$(dirname \"$0\")/qorClose.args\"\necho \"Windows Start\"\n"
                     "echo \"PROG|1|1|1\"\n");
        // The script is started as a program, so it needs the execute bit. It writes its
        // arguments, joined by spaces, next to itself, where the test reads them.
        fs::permissions(folder.file("scripts/qorClose"), fs::perms::owner_all);
    }
    void TearDown() override {
        loginlock_release();
        // The log is closed while its test file numbers still apply, and the ISAM layer is shut
        // down after that.
        glcloselog_close();
        glcloselog_setFileNumbers(GLCLOSELOG_FILE, GLCLOSELOG_MOD_DATE_KEY);
        CLISAM();
        closeout_setHoldMilliseconds(1000);
        g_closeout = CloseoutState{};
        g_session = saved;
        AppServerTest::TearDown();
    }
    SessionEnvironment saved;
    CloseoutInstallation in;
};

TEST_F(ArHandoffTest, TheUpdateGoesToTheServersCloseProgram) {
    ASSERT_TRUE(start()) << log();
    // Read before the update starts, as the reference for the comparison at the end.
    const std::string lines = folder.read("install/ar/arglfl.01");
    g_closeout.handoffFlag = 1;
    ScriptedMessages messages;
    CUpdateGeneralLedgerDlg dialog(false, MODULE_AR, false);
    ASSERT_TRUE(dialog.Init());
    ASSERT_EQ(dialog.moduleCombo()->currentData().toInt(), MODULE_AR);
    ASSERT_TRUE(dialog.updateButton()->isEnabled());
    dialog.OnUpdateGl();
    const std::string args = folder.file("scripts/qorClose.args");
    // OnUpdateGl returns before the run is over. Waiting with qWait keeps the event loop turning
    // so the dialog can be updated; after 30 seconds the loop gives up and the next assertion
    // reports it.
    for (int waited = 0; waited < 30000 && dialog.updateButton()->text() != "Process"; waited += 20)
        QTest::qWait(20);
    ASSERT_EQ(dialog.updateButton()->text().toStdString(), "Process") << log();
    // The calendar's picture is not in this test folder.
    for (const std::string& t : messages.texts())
        if (t.find("Calendar bitmap") == std::string::npos)
            ADD_FAILURE() << t;
    ASSERT_TRUE(fs::exists(args)) << log();
    const std::string words = folder.read("scripts/qorClose.args");
    const GlPeriod& p = g_closeout.glPeriod;
    // These words come from the dialog's presets, since the test types nothing. The audit number
    // is the calendar month plus 200, so August would give 208.
    for (const std::string& part :
         {std::string("module=2"), std::string("type=3"), "glAudit=" + std::to_string(p.calendarMonth + 200),
          std::string("glDate=") + date_today(), std::string("glDesc=AR ME")})
        EXPECT_NE(words.find(part), std::string::npos) << part << " in " << words;
    // Only the presence of the substitute account is checked, not its value.
    EXPECT_NE(words.find("glSubst="), std::string::npos) << words;
    // Nothing was posted here: the lines and the GL batch are as they were.
    EXPECT_EQ(folder.read("install/ar/arglfl.01"), lines);
    // Still a zero count: a local posting would have added records to the GL batch.
    EXPECT_EQ(folder.read("install/gl/gltr.01"), "0\n0\n");
}

} // namespace
