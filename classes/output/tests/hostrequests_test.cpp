/*
 * Drives CHostConnection through its requests against a ScriptedServer on the local machine, then
 * compares three things: the return code, the messages shown and the lines the server heard. A
 * script is a list of steps that speak, listen, run code, stall or close, so it fixes the order in
 * which the client has to answer. The fixture fills the process-wide g_session and host settings
 * before a test and puts them back afterwards. A test must store its server's port in
 * g_session.serverPort before it makes the request, because the connection is given no address of
 * its own.
 */
#include "hostconnection.h"
#include "scriptedmessages.h"
#include "scriptedserver.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <chrono>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using S = ScriptedServer;

// The server records on its own thread: what the client sent last may still be on its way.
std::vector<std::string> heardAtLeast(ScriptedServer& server, std::size_t count) {
    // The wait is capped at 500 rounds of 10 ms, about five seconds. When too few lines arrive,
    // the caller gets what there is, so a missing line shows up as a failed comparison and not as
    // a test that hangs.
    for (int i = 0; i < 500 && server.lines().size() < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return server.lines();
}

// Gives a test a known session, known passwords and an empty shared folder. The tests rely on
// these exact values: user id 7 appears in the spool file names, and client number 03 and the
// folder name tmpData appear in what the server hears.
class HostRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostSettings settings;
        // Kept short so that a request left waiting for a silent server gives up quickly.
        settings.timeoutSeconds = 2;
        settings.infoPassword = "info-secret";
        settings.reportsPassword = "reports-secret";
        host_setSettings(settings);
        // The copy has to be taken before the assignments below, since TearDown writes it back
        // over the whole session.
        saved_ = g_session;
        g_session.server = "127.0.0.1";
        g_session.user = "clerk";
        g_session.password = "pw";
        g_session.userId = 7;
        g_session.invClient = "03";
        g_session.sharedTempFolder = tmp_.path().string() + "/tmpData";
        // TempFolder supplies only the parent; without this call the spool could not be written
        // and spoolFiles would throw on a missing directory.
        std::filesystem::create_directory(g_session.sharedTempFolder);
    }
    void TearDown() override {
        // Session and settings are globals shared by all tests in the process, so both are reset
        // here; otherwise a cleared password or a bad client number would carry over into the next
        // test.
        g_session = saved_;
        host_setSettings(HostSettings{});
    }
    // Joins a log-in exchange and the steps that follow it into one script for a single
    // connection. The log-in part already listens for two lines, user and password, so the first
    // S::hear in rest receives the line after them.
    static S::Script withLogin(const std::string& reply, S::Script rest) {
        S::Script s = S::login(reply);
        s.insert(s.end(), rest.begin(), rest.end());
        return s;
    }
    int spoolFiles() const {
        // rfind with position 0 can match only at the start of the name, which makes it a prefix
        // test; its true or false is added as 1 or 0. The 7 is the user id from SetUp.
        int n = 0;
        for (auto& e : std::filesystem::directory_iterator(g_session.sharedTempFolder))
            n += e.path().filename().string().rfind("sqlQuery.7.", 0) == 0;
        return n;
    }

    // Declared first and therefore destroyed last, after the other members are gone.
    TempFolder tmp_;
    SessionEnvironment saved_;
    ScriptedMessages messages_;
};

// Runs a table of replies through RequestServerInfo. A new server and a new connection per case
// keep values parsed in one case from hiding a missing value in the next.
TEST_F(HostRequestsTest, ServerInformationIsParsedByItsRules) {
    struct Case {
        const char* name;
        std::string reply;
        void (*check)(const ServerInfo&);
    };
    const Case cases[] = {
        {"product line then version", "Lumden Version:7\r\nServer Version=2.110\r\nEND\r\n",
         [](const ServerInfo& i) {
             // The product line is split at a colon and the others at an equals sign. This reply
             // has no config.qor line, and ConfigVersion is then expected to be 2.0.
             EXPECT_EQ(i.ProductVersion, 7);
             EXPECT_STREQ(i.ServerVersion, "2.110");
             EXPECT_DOUBLE_EQ(i.ConfigVersion, 2.0);
         }},
        {"no equals sign changes nothing; a value may hold one",
         "Server Version\r\nbasepath=/u/qor=base\r\n# comment=x\r\nDefaultUserID=42\r\nconfig.qor Version=3.5\r\n",
         [](const ServerInfo& i) {
             // A key with no equals sign leaves its field empty. The split is at the first equals
             // sign, so "basepath=/u/qor=base" keeps "/u/qor=base" whole. With no product line,
             // ProductVersion stays 1. This reply also has no END: the closing connection finishes
             // it and the request still returns 0.
             EXPECT_STREQ(i.ServerVersion, "");
             EXPECT_STREQ(i.BasePath, "/u/qor=base");
             EXPECT_EQ(i.DefaultUserId, 42);
             EXPECT_DOUBLE_EQ(i.ConfigVersion, 3.5);
             EXPECT_EQ(i.ProductVersion, 1);
         }},
        {"dispatch keys before an entry are ignored",
         "dispatchSys=5\r\ndispatchID=pos\r\ndispatchSys=9\r\ndispatchTitle=Point of sale\r\nEND\r\n",
         [](const ServerInfo& i) {
             // dispatchID opens an entry and the later dispatch keys fill the one opened last. The
             // 5 comes before any entry exists and is lost; the 9 follows "pos" and lands in it.
             // The count is asserted first because the next lines index the array.
             ASSERT_EQ(i.DispatchCount, 1);
             EXPECT_STREQ(i.Dispatch[0].Id, "pos");
             EXPECT_EQ(i.Dispatch[0].System, 9);
             EXPECT_STREQ(i.Dispatch[0].Title, "Point of sale");
         }},
        {"a ninth entry is dropped with its keys",
         "dispatchID=1\r\ndispatchID=2\r\ndispatchID=3\r\ndispatchID=4\r\ndispatchID=5\r\ndispatchID=6\r\n"
         "dispatchID=7\r\ndispatchID=8\r\ndispatchCmd=run8\r\ndispatchID=9\r\ndispatchCmd=run9\r\n"
         "Server Date=122726\r\n",
         [](const ServerInfo& i) {
             // The table holds eight entries. "run9" must not overwrite the command of entry 8,
             // which is still the last one stored, and the date after it shows that parsing goes
             // on once an entry has been dropped.
             ASSERT_EQ(i.DispatchCount, 8);
             EXPECT_STREQ(i.Dispatch[7].Id, "8");
             EXPECT_STREQ(i.Dispatch[7].Command, "run8");
             EXPECT_STREQ(i.ServerDate, "122726");
         }},
        {"ENDxyz ends the reply", "Server Time=10:15\r\nENDxyz\r\nServer Version=9\r\n",
         [](const ServerInfo& i) {
             EXPECT_STREQ(i.ServerTime, "10:15");
             EXPECT_STREQ(i.ServerVersion, "");
         }},
        {"values are cut to the width less one", "Server Version=1234567890123\r\nUpdateUser=" +
                                                     std::string(40, 'u') + "\r\n",
         [](const ServerInfo& i) {
             // Thirteen digits come back as nine and forty letters as thirty, so the fields are 10
             // and 31 characters wide with the last place kept for the terminating zero.
             EXPECT_STREQ(i.ServerVersion, "123456789");
             EXPECT_EQ(std::string(i.UpdateUser), std::string(30, 'u'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server({withLogin("Welcome\r\n", {S::say(c.reply), S::close()})});
        g_session.serverPort = server.port();
        CHostConnection host;
        ASSERT_EQ(host.RequestServerInfo(), 0);
        c.check(host.serverInfo());
        std::vector<std::string> heard = heardAtLeast(server, 2);
        // Asserted before the indexing below, since heardAtLeast may return fewer lines than asked
        // for.
        ASSERT_GE(heard.size(), 2u);
        EXPECT_EQ(heard[0], "info");
        EXPECT_EQ(heard[1], "info-secret");
    }
}

// Covers two ways to be refused with one connection object: no password configured, where no
// server is even started, and a password the server rejects. The message count runs on from 1 to 2
// because the list is not cleared in between.
TEST_F(HostRequestsTest, ServerInformationNeedsItsPasswordAndAnAcceptedLogin) {
    HostSettings settings = host_settings();
    settings.infoPassword.clear();
    host_setSettings(settings);
    CHostConnection host;
    EXPECT_EQ(host.RequestServerInfo(), -1);
    ASSERT_EQ(messages_.texts().size(), 1u);
    EXPECT_NE(messages_.texts()[0].find("InfoPassword"), std::string::npos);

    settings.infoPassword = "wrong";
    host_setSettings(settings);
    ScriptedServer server({S::login("Login Auth Failed\r\n")});
    g_session.serverPort = server.port();
    EXPECT_EQ(host.RequestServerInfo(), -1);
    ASSERT_EQ(messages_.texts().size(), 2u);
    // The server's own refusal is shown word for word, without its line ending.
    EXPECT_EQ(messages_.texts()[1], "Login Auth Failed");
    EXPECT_STREQ(host.serverInfo().ServerVersion, "");
}

// Follows one query from spool file to result rows. The client writes the SQL into the shared
// folder, sends command, client number and file name, reads lines up to "OK" and then removes the
// file.
TEST_F(HostRequestsTest, ServerSqlSendsTheSpoolAndKeepsTheResultLines) {
    std::string spoolSeen;
    std::string spoolName;
    ScriptedServer server({withLogin(
        "Welcome\r\n",
        {S::say("cmd>"), S::hear(), S::say("client?\r\n"), S::hear(), S::say("file?\r\n"), S::hear(),
         S::run([&] {
             // Runs after the file name was heard and before the reply is sent, the one moment at
             // which the spool is sure to exist. The two strings filled here are read by the test
             // only after RunServerSql has returned, which needs the reply that follows this step.
             for (auto& e : std::filesystem::directory_iterator(g_session.sharedTempFolder)) {
                 spoolName = e.path().filename().string();
                 std::ifstream in(e.path());
                 std::stringstream text;
                 text << in.rdbuf();
                 spoolSeen = text.str();
                 struct stat st {};
                 ::stat(e.path().c_str(), &st);
                 // The mask drops the file type bits. 0640 lets the owner read and write and the
                 // group read, and shuts out others.
                 EXPECT_EQ(st.st_mode & 0777, 0640u);
             }
         }),
         S::say("CtreeDRN,Name\r\n1040,Alpha\r\nWindows Start 10:00\r\n2080,Beta\r\nOK\r\nignored\r\n"),
         S::stall()})});
    g_session.serverPort = server.port();
    ServerSqlRows rows{"earlier"};
    CHostConnection host;
    EXPECT_EQ(host.RunServerSql(rows, "SELECT CtreeDRN,Name FROM AR_Customers_03"), 4);
    // New lines go behind the row that was already there. The "Windows Start" line is left out,
    // "OK" ends the result without being stored, and "ignored" after it is not taken up.
    EXPECT_EQ(rows, (ServerSqlRows{"earlier", "CtreeDRN,Name", "1040,Alpha", "2080,Beta"}));
    EXPECT_EQ(spoolSeen, "SELECT CtreeDRN,Name FROM AR_Customers_03\n");
    std::vector<std::string> heard = heardAtLeast(server, 6);
    ASSERT_EQ(heard.size(), 6u);
    EXPECT_EQ(heard[0], "clerk");
    EXPECT_EQ(heard[2], "runCTSQL");
    EXPECT_EQ(heard[3], "03");
    // The server is told the last folder name plus the file name, not the client's full path, so
    // both sides must know the shared folder by the same final name.
    EXPECT_EQ(heard[4], "tmpData/" + spoolName);
    EXPECT_EQ(heard[5], "bye");
    EXPECT_EQ(spoolFiles(), 0) << "the spool is removed after the reply";
}

// Goes through three stages at which a query can fail: the log-in, writing the spool, and checking
// the values to send. All return -1, and the running message count tells which of them also inform
// the user.
TEST_F(HostRequestsTest, ServerSqlFailures) {
    {
        ScriptedServer server({S::login("Auth Failed for clerk\r\n")});
        g_session.serverPort = server.port();
        ServerSqlRows rows;
        CHostConnection host;
        EXPECT_EQ(host.RunServerSql(rows, "SELECT 1"), -1);
        ASSERT_EQ(messages_.texts().size(), 1u);
        EXPECT_EQ(messages_.texts()[0], "Auth Failed for clerk");
        EXPECT_EQ(spoolFiles(), 0);
    }
    // No shared folder to write the spool into: -1 and no message.
    g_session.sharedTempFolder = tmp_.path().string() + "/missing";
    ServerSqlRows rows;
    CHostConnection host;
    EXPECT_EQ(host.RunServerSql(rows, "SELECT 1"), -1);
    // Still one message, the one from the refused log-in above.
    EXPECT_EQ(messages_.texts().size(), 1u);
    // A client number holding a line break never reaches the server.
    g_session.sharedTempFolder = tmp_.path().string() + "/tmpData";
    g_session.invClient = "03\nrm";
    EXPECT_EQ(host.RunServerSql(rows, "SELECT 1"), -1);
    EXPECT_EQ(messages_.texts().size(), 2u);
}

// The request returns once its values are sent and leaves the reply to the caller, who must read
// up to the end mark and then close the session.
TEST_F(HostRequestsTest, SearchIndexSendsItsFourValuesAndLeavesTheConnectionOpen) {
    ScriptedServer server({withLogin("Welcome\r\n", {S::say("ready\r\n"), S::hear(), S::hear(), S::hear(),
                                                     S::hear(), S::say("A1\r\nB2\r\nEND[QOR]\r\n"), S::stall()})});
    g_session.serverPort = server.port();
    CHostConnection host;
    ASSERT_EQ(host.RequestSearchIndex("inv", "invpidx.03", "", 128), 0);
    ASSERT_TRUE(host.isConnected());
    std::vector<std::string> entries;
    char line[CHostConnection::kLineSize];
    // A ReadLine result of zero or less also ends the loop, so a lost connection cannot keep it
    // running. The end mark is compared as a prefix, and lines arrive without their line ending,
    // as the entries "A1" and "B2" show.
    while (host.ReadLine(line, 0) > 0 && std::string(line).rfind("END[QOR]", 0) != 0)
        entries.push_back(line);
    host.OpenSession(1);
    EXPECT_EQ(entries, (std::vector<std::string>{"A1", "B2"}));
    std::vector<std::string> heard = heardAtLeast(server, 7);
    // The empty third value still goes out as a line of its own; skipping it would make the server
    // take 128 for the third value. "bye" comes last, after OpenSession(1).
    EXPECT_EQ(heard, (std::vector<std::string>{"reports", "reports-secret", "inv", "invpidx.03", "", "128", "bye"}));

    HostSettings settings = host_settings();
    settings.reportsPassword.clear();
    host_setSettings(settings);
    EXPECT_EQ(host.RequestSearchIndex("inv", "invpidx.03", "", 128), -1);
    ASSERT_EQ(messages_.texts().size(), 1u);
    EXPECT_NE(messages_.texts()[0].find("ReportsPassword"), std::string::npos);
}

} // namespace

namespace {

TEST_F(HostRequestsTest, AnUnknownCommandLeavesTheInformationEmpty) {
    // The reply ends at "Unknown Command"; what follows it, or a server closing early, adds nothing.
    const char* replies[] = {"Unknown Command\r\nServer Version=2.2\r\nbasepath=/u\r\n", "Server Ver"};
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        ScriptedServer server({withLogin("Welcome\r\n", {S::say(reply), S::close()})});
        g_session.serverPort = server.port();
        CHostConnection host;
        // An unknown command counts as a completed request, not a failure: the result is 0 and the
        // fields keep their starting values, with ProductVersion at 1. The second reply breaks off
        // in the middle of a key and must not be stored either.
        ASSERT_EQ(host.RequestServerInfo(), 0);
        const ServerInfo& i = host.serverInfo();
        EXPECT_EQ(i.ProductVersion, 1);
        EXPECT_STREQ(i.ServerVersion, "");
        EXPECT_STREQ(i.BasePath, "");
        EXPECT_STREQ(i.ScriptPath, "");
        EXPECT_STREQ(i.ServerDate, "");
        EXPECT_EQ(i.DispatchCount, 0);
    }
}

// Checks the exact lines and their order for the three kinds of request. RunScript and PostSimple
// log in with the account passed to them and send a command word first; ClientCopy uses the copy
// account from the settings and starts directly with its values.
TEST_F(HostRequestsTest, CloseOutRequestsSpeakTheirLinesInOrder) {
    HostSettings settings = host_settings();
    settings.copyUser = "qorcopy";
    settings.copyPassword = "copy-secret";
    host_setSettings(settings);
    // Each read of the client is answered by one prompt line; the first prompt carries no line feed.
    auto prompts = [](int lines, bool commandPrompt) {
        // Builds the server's side for a given number of lines after the log-in. With 3 and a
        // command prompt it says "qor>", hears "runscript", says "Next:", hears "scripts", says
        // "Next:", hears the script line and then prints its output.
        S::Script s = S::login("Welcome\r\n");
        for (int i = 0; i < lines; ++i) {
            s.push_back(S::say(i == 0 && commandPrompt ? "qor>" : "Next:\r\n"));
            s.push_back(S::hear());
        }
        s.push_back(S::say("output line\r\n"));
        return s;
    };
    struct Case {
        const char* name;
        // Must equal the number of lines sent between the password and "bye". The path given with
        // 'B' is not sent, which makes 4; with 'C' it follows as the fifth.
        int lines;
        bool commandPrompt;
        int (*request)(CHostConnection&);
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"run script", 3, true,
         [](CHostConnection& h) { return h.RunScript("clerk", "pw", "scripts", "/srv/pre.sh \"a b\""); },
         {"clerk", "pw", "runscript", "scripts", "/srv/pre.sh \"a b\"", "bye"}},
        {"simple request", 5, true,
         [](CHostConnection& h) { return h.PostSimple("clerk", "pw", "inv", "shelfseal", "a", "03"); },
         {"clerk", "pw", "postsimple", "inv", "shelfseal", "a", "03", "bye"}},
        {"client copy to the backup folder", 4, false,
         [](CHostConnection& h) { return h.ClientCopy("gl", "03", "03", "/ignored", 'B'); },
         {"qorcopy", "copy-secret", "gl", "03", "03", "B", "bye"}},
        {"client copy to another client", 4, false,
         [](CHostConnection& h) { return h.ClientCopy("ar", "03", "13", "", 'L'); },
         {"qorcopy", "copy-secret", "ar", "03", "13", "L", "bye"}},
        {"client copy to a path", 5, false,
         [](CHostConnection& h) { return h.ClientCopy("pay", "03", "23", "/bak/pay", 'C'); },
         {"qorcopy", "copy-secret", "pay", "03", "23", "C", "/bak/pay", "bye"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server({prompts(c.lines, c.commandPrompt)});
        g_session.serverPort = server.port();
        CHostConnection host;
        ASSERT_EQ(c.request(host), 0);
        // The connection stays open for the caller to read the reply.
        char line[CHostConnection::kLineSize];
        ASSERT_GT(host.ReadLine(line, 0), 0);
        // The first line the caller reads is already output, so the request itself must have
        // consumed all the prompts.
        EXPECT_STREQ(line, "output line");
        host.OpenSession(1);
        EXPECT_EQ(heardAtLeast(server, c.heard.size()), c.heard);
    }
    EXPECT_TRUE(messages_.texts().empty());
}

TEST_F(HostRequestsTest, CloseOutRequestsRefusedOrMisconfigured) {
    // A refused log-in: the reply shown, "bye" said, -1.
    ScriptedServer refusing({S::login("Auth Failed for clerk\r\n"), S::login("Auth Failed\r\n")});
    g_session.serverPort = refusing.port();
    CHostConnection host;
    EXPECT_EQ(host.RunScript("clerk", "wrong", "scripts", "/x"), -1);
    HostSettings settings = host_settings();
    settings.copyUser = "qorcopy";
    settings.copyPassword = "wrong";
    host_setSettings(settings);
    EXPECT_EQ(host.ClientCopy("gl", "03", "03", "", 'B'), -1);
    EXPECT_EQ(messages_.texts(), (std::vector<std::string>{"Auth Failed for clerk", "Auth Failed"}));
    EXPECT_EQ(heardAtLeast(refusing, 6),
              (std::vector<std::string>{"clerk", "wrong", "bye", "qorcopy", "wrong", "bye"}));
    EXPECT_FALSE(host.isConnected());
    // Without the copy account nothing is tried; the message names the setting.
    messages_.clear();
    // Leaves one half of the account empty in each round. The list is not cleared between rounds,
    // so back() picks the newest message; were the second round silent, the old "CopyUser" text
    // would fail the search for "CopyPassword".
    for (auto [user, password, setting] : {std::tuple{"", "x", "CopyUser"}, std::tuple{"qorcopy", "", "CopyPassword"}}) {
        settings.copyUser = user;
        settings.copyPassword = password;
        host_setSettings(settings);
        EXPECT_EQ(host.ClientCopy("gl", "03", "03", "", 'B'), -1);
        ASSERT_FALSE(messages_.texts().empty());
        EXPECT_NE(messages_.texts().back().find(setting), std::string::npos);
    }
    // A value holding a line break is never sent.
    messages_.clear();
    EXPECT_EQ(host.RunScript("clerk", "pw", "scripts", "/x\nrm -rf /"), -1);
    ASSERT_EQ(messages_.texts().size(), 1u);
    EXPECT_EQ(messages_.texts()[0], "A text of this request holds a line break and cannot be sent.");
    // A server that closes before the last prompt: -1, the loss reported.
    messages_.clear();
    // The server hears "runscript" and closes, while RunScript still has two lines to send and is
    // waiting for the next prompt.
    ScriptedServer closing({withLogin("Welcome\r\n", {S::say("qor>"), S::hear(), S::close()})});
    g_session.serverPort = closing.port();
    EXPECT_EQ(host.RunScript("clerk", "pw", "scripts", "/x"), -1);
    EXPECT_EQ(messages_.texts(), (std::vector<std::string>{"Lost connection to the server"}));
}

} // namespace
