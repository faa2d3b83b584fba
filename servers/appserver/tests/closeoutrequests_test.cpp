// The close-outs' requests against the server stand-in: its information, a script and a simple
// request run from its script folder, and client copies.

#include "appserverfixture.h"
#include "scriptedmessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

namespace {

// Collects reply lines up to and including the first that begins with last or with either error
// mark. "QORSTATUS=DONE" does not end the reading, so the "OK" after it is collected too. When
// ReadLine returns 0 or less the lines so far are returned, without an end mark and possibly
// empty.
std::vector<std::string> readUntil(CHostConnection& host, const char* last) {
    std::vector<std::string> lines;
    char line[CHostConnection::kLineSize];
    while (host.ReadLine(line, 0) > 0) {
        lines.push_back(line);
        if (lines.back().rfind(last, 0) == 0 || lines.back().rfind("Error:", 0) == 0 ||
            lines.back().rfind("QORSTATUS=ERROR", 0) == 0)
            break;
    }
    return lines;
}

class CloseOutRequestsTest : public AppServerTest {
protected:
    // The base set-up comes first: it makes the folders written to here and sets the host settings
    // that are then read, extended and set again, which keeps its time limit. The passwords must
    // match those in kAccounts.
    void SetUp() override {
        AppServerTest::SetUp();
        HostSettings host = host_settings();
        host.infoPassword = "info";
        host.copyUser = "qorcopy";
        host.copyPassword = "copy-pass";
        host_setSettings(host);
        // Its last line reports how its arguments arrived: $1 is the request's own first word, so
        // $2 is "source=W".
        script("qorClose", "#!/bin/sh\necho \"Windows Start\"\necho \"MESG|4|0|Closing $2\"\necho \"PROG|1|5|10\"\n"
                           "echo \"args $#: $*\"\n");
        script("scripts", "#!/bin/sh\necho \"running $1\"\necho QORSTATUS=DONE\n");
        // Any kind but "a" prints an error line and exits with 2, after the three ordinary lines
        // have gone out.
        script("shelfseal", "#!/bin/sh\necho \"Windows Start\"\necho 10\necho \"$1 $2 $3\"\n"
                            "[ \"$2\" = a ] || { echo \"Error: unknown kind $2\"; exit 2; }\n");
        folder.write("pay/paymast.01", "MASTER");
        folder.write("pay/payytd.01", "YTD");
    }
    // The server runs these as programs, so the file needs its execute permission as well as its
    // place in the folder named by scriptfolder.
    void script(const std::string& name, const std::string& text) {
        folder.write("scripts/" + name, text);
        fs::permissions(folder.file("scripts/" + name), fs::perms::owner_all);
    }
    // Gathers the messages shown during a test: none are expected in the first, just one in the
    // second.
    ScriptedMessages messages;
};

TEST_F(CloseOutRequestsTest, InformationScriptsAndSimpleRequests) {
    ASSERT_TRUE(start()) << log();
    CHostConnection info;
    ASSERT_EQ(info.RequestServerInfo(), 0);
    EXPECT_STREQ(info.serverInfo().ServerVersion, "2.110");
    EXPECT_EQ(std::string(info.serverInfo().ScriptPath), folder.file("scripts"));
    EXPECT_EQ(std::strlen(info.serverInfo().ServerDate), 6u);
    char today[8];
    std::time_t t = std::time(nullptr);
    std::strftime(today, sizeof today, "%m%d%y", std::localtime(&t));
    EXPECT_STREQ(info.serverInfo().ServerDate, today);
    EXPECT_EQ(std::strlen(info.serverInfo().ServerTime), 8u);

    struct Case {
        const char* name;
        int (*request)(CHostConnection&);
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"hand-off",
         [](CHostConnection& h) {
             // The quotes group a value and are gone when the script sees it: client=\"01\"
             // arrives as client=01, and the six words are counted as six arguments.
             return h.RunScript("clerk", "clerk-pass", "qorClose",
                                "qorClose source=W module=1 type=1 client=\"01\" path=\"/u/qor\"");
         },
         {"Windows Start", "MESG|4|0|Closing source=W", "PROG|1|5|10",
          "args 6: qorClose source=W module=1 type=1 client=01 path=/u/qor", "OK"}},
        {"pre-close script",
         [](CHostConnection& h) { return h.RunScript("clerk", "clerk-pass", "scripts", "/srv/pre.sh"); },
         {"running /srv/pre.sh", "QORSTATUS=DONE", "OK"}},
        {"inventory month end",
         [](CHostConnection& h) { return h.PostSimple("clerk", "clerk-pass", "inv", "shelfseal", "a", "01"); },
         {"Windows Start", "10", "inv a 01", "OK"}},
        {"inventory kind refused by the program",
         [](CHostConnection& h) { return h.PostSimple("clerk", "clerk-pass", "inv", "shelfseal", "z", "01"); },
         {"Windows Start", "10", "inv z 01", "Error: unknown kind z"}},
        {"a program outside the script folder",
         [](CHostConnection& h) { return h.PostSimple("clerk", "clerk-pass", "inv", "../bin/sendmail", "a", "01"); },
         {"Error: ../bin/sendmail is not a program of this server"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHostConnection host;
        // Zero is expected even for the two requests that end in an error: a refusal by the script
        // or the server comes as a reply line, not as the return value.
        ASSERT_EQ(c.request(host), 0);
        // The whole reply is compared, so an error case also proves that no "OK" came before its
        // error line.
        EXPECT_EQ(readUntil(host, "OK"), c.lines);
        host.OpenSession(1);
    }
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(CloseOutRequestsTest, ClientCopiesForEachStyle) {
    ASSERT_TRUE(start()) << log();
    struct Case {
        const char* name;
        char style;
        const char* backup;
        std::string path;
        const char* copied;
    };
    // The source is always client 01. Style B keeps the file name under the backup folder, L puts
    // paymast.05 beside the original, and C writes paymast.07 into the path given.
    const Case cases[] = {
        {"backup folder", 'B', "01", "", "backup/pay/paymast.01"},
        {"another client", 'L', "05", "", "pay/paymast.05"},
        {"a path", 'C', "07", folder.file("backup/month"), "backup/month/paymast.07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHostConnection host;
        ASSERT_EQ(host.ClientCopy("pay", "01", c.backup, c.path.c_str(), c.style), 0);
        // Reading to "END" before looking at the files lets the server finish the copy first.
        std::vector<std::string> lines = readUntil(host, "END");
        host.OpenSession(1);
        ASSERT_FALSE(lines.empty());
        // readUntil also stops at an error line, so the last line has to be checked.
        EXPECT_EQ(lines.back(), "END");
        EXPECT_EQ(folder.read(c.copied), "MASTER");
    }
    // A wrong password: the reply shown, -1, and the server heard the goodbye.
    HostSettings host = host_settings();
    // Only the client's side changes; the running server still holds the hash of the right
    // password. TearDown puts the default settings back.
    host.copyPassword = "wrong";
    host_setSettings(host);
    CHostConnection refused;
    EXPECT_EQ(refused.ClientCopy("pay", "01", "01", "", 'B'), -1);
    // The list covers the whole test, so it also shows that the three copies above raised no
    // message.
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Auth Failed"}));
    EXPECT_FALSE(refused.isConnected());
    EXPECT_NE(log().find("log-in refused for qorcopy"), std::string::npos) << log();
}

} // namespace
