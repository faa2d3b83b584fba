// The inventory close with the server's own item close: the request reaches the server stand-in
// on a free loopback port, the script's number lines move the step bar, "Error:" fails the
// close, and the item master is left to the server.

#include "appserverfixture.h"
#include "closecnf.h"
#include "closeoutfixture.h"
#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "companyfiles.h"
#include "datetext.h"
#include "invengine.h"
#include "isam.h"
#include "payrollfixture.h"
#include "scriptedmessages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

class ShelfsealTest : public AppServerTest {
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
        g_closeout = CloseoutState{};
        closeout_loadModuleTables();
        closecnf_readAll(true);
        invname_read((in.folder[4] / "invname.01").c_str(), g_closeout.invCompany);
        date_setToday();
        closeout_setHoldMilliseconds(0);
        INTISAM(20, 120, 4);
        otherFixture_addRecord(in.folder[4], "01", "invmast", {{24, "120"}, {25, "900"}, {33, "000000000001234"}});
        otherFixture_addRecord(in.folder[4], "01", "invextra", {{1, "000000000001234"}});
        // The script answers as the inventory product's close program does: the item count as it
        // goes, and an error for a year end.
        folder.write("scripts/shelfseal", "#!/bin/sh\necho \"Windows Start\"\necho \"args $1 $2 $3\"\necho 1\n"
                                          "[ \"$2\" = a ] || { echo \"Error: year end refused\"; exit 2; }\n"
                                          "echo 2\necho \"Windows End\"\n");
        fs::permissions(folder.file("scripts/shelfseal"), fs::perms::owner_all);
        folder.write("install/inv/shelfseal", "server close program\n");
    }
    void TearDown() override {
        CLISAM();
        closeout_setProgressSink(CloseoutProgressSink{});
        closeout_setHoldMilliseconds(1000);
        g_closeout = CloseoutState{};
        g_session = saved;
        AppServerTest::TearDown();
    }
    SessionEnvironment saved;
    CloseoutInstallation in;
};

TEST_F(ShelfsealTest, ItemsClosedByTheServer) {
    ASSERT_TRUE(start()) << log();
    const std::string items = folder.read("install/inv/invmast.01");
    struct Case {
        const char* name;
        int mode;
        int result;
        std::vector<std::string> statuses; // those beginning "Scanning" or "Error", and "args"
        std::vector<int> positions;         // of the step bar
    };
    const Case cases[] = {
        {"month end", CLOSE_MONTH, 1, {"Scanning 1 Items"}, {0, 0, 1, 2}},
        {"year end refused by the server", CLOSE_YEAR, 0, {"Scanning 1 Items", "Error: year end refused"}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> statuses;
        std::vector<int> positions;
        CloseoutProgressSink sink;
        sink.status = [&](int, const std::string& text, int) {
            if (text.rfind("Scanning", 0) == 0 || text.rfind("Error", 0) == 0)
                statuses.push_back(text);
        };
        sink.progress = [&](int bar, int position) {
            if (bar == 1 && position >= 0)
                positions.push_back(position);
        };
        sink.range = [](int, int) {};
        closeout_setProgressSink(sink);
        g_closeout.currentModule = MODULE_INV;
        g_closeout.closeMode = c.mode;
        ScriptedMessages messages;
        isam_beginGroup();
        EXPECT_EQ(closeout_runINV(), c.result);
        if (c.result == 1)
            EXPECT_EQ(isam_commitGroup(), 0);
        else
            isam_abortGroup();
        closeout_setProgressSink(CloseoutProgressSink{});
        EXPECT_EQ(statuses, c.statuses);
        ASSERT_GE(positions.size(), c.positions.size());
        EXPECT_EQ(std::vector<int>(positions.begin(), positions.begin() + static_cast<long>(c.positions.size())),
                  c.positions);
        // The item master is the server's to close.
        EXPECT_EQ(folder.read("install/inv/invmast.01"), items);
        EXPECT_TRUE(messages.texts().empty());
    }
    const std::string serverLog = log();
    EXPECT_NE(serverLog.find("postsimple shelfseal inv a 01"), std::string::npos) << serverLog;
}

} // namespace
