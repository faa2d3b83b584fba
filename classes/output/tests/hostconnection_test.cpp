/*
 * Drives CHostConnection and the two request functions against servers on the loopback address and
 * checks result codes, messages shown and lines received. Most tests hand ScriptedServer a list of
 * say, hear, stall and close steps, so the order of the steps is the conversation being tested.
 * The fixture shortens the time-out and restores the global session and settings after each test.
 * The server hears its lines independently of the client, so tests that compare them poll for the
 * expected number first. The last test runs its own trickling thread with a longer time-out and
 * therefore does without the fixture.
 */
#include "hostconnection.h"
#include "scriptedmessages.h"
#include "scriptedserver.h"
#include "sessionenvironment.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>
#include <cerrno>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace {

using S = ScriptedServer;

class HostConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostSettings settings;
        // Keeps the stalling tests short; the expected text "within 1 seconds" depends on this
        // value.
        settings.timeoutSeconds = 1;
        settings.convertUser = "convert";
        settings.convertPassword = "c0nv";
        host_setSettings(settings);
        // g_session is global and the tests change server, port, user and password, so the whole
        // of it is saved and put back.
        saved_ = g_session;
        g_session.server = "127.0.0.1";
    }
    void TearDown() override {
        g_session = saved_;
        host_setSettings(HostSettings{});
    }

    SessionEnvironment saved_;
    // Collects the message texts, so a test can check both what was shown and that nothing else
    // was.
    ScriptedMessages messages_;
};

TEST_F(HostConnectionTest, ReadLineKeepsToItsByteBudget) {
    struct Case {
        const char* name;
        std::string bytes;
        int limit;
        std::string text;
        // Bytes taken before the end of the line, carriage returns included, plus one for the end
        // itself. "ok\r\n" gives 3 + 1 = 4.
        int result;
        std::string next; // the following line, read with the default budget
    };
    // A limit of n lets n - 1 characters through: 11 reads the ten of "Username: ", and 4 reads
    // "abc" although two carriage returns lie between. That row returns 6, five bytes plus one.
    // Limit 0 means the default budget.
    const Case cases[] = {
        {"a 10-byte prompt exactly", "Username: X\n", 11, "Username: ", 11, "X"},
        {"a longer prompt leaves the rest", "Username:  X\n", 11, "Username: ", 11, " X"},
        {"a CR-LF line", "ok\r\nnext\n", 0, "ok", 4, "next"},
        {"carriage returns use no budget", "ab\r\rcd\n", 4, "abc", 6, "d"},
        {"an empty line", "\nnext\n", 0, "", 1, "next"},
    };
    for (const Case& c : cases) {
        ScriptedServer server({{S::say(c.bytes), S::stall()}});
        CHostConnection host;
        ASSERT_EQ(host.Connect("127.0.0.1", server.port()), 0) << c.name;
        char buffer[1024];
        EXPECT_EQ(host.ReadLine(buffer, c.limit), c.result) << c.name;
        EXPECT_EQ(std::string(buffer), c.text) << c.name;
        // Whatever the first read left must still be there, which shows that it neither lost nor
        // swallowed bytes past its budget.
        EXPECT_GT(host.ReadLine(buffer, 0), 0) << c.name;
        EXPECT_EQ(std::string(buffer), c.next) << c.name;
        host.OpenSession(1);
    }
}

// Three endings a caller must tell apart: 0 when the peer closed before any byte, a positive count
// for an unfinished last line, and -1 with timedOut() set for silence. "half" counts 4 + 1 = 5.
TEST_F(HostConnectionTest, ReadLineReportsClosingStallingAndEnd) {
    {
        ScriptedServer server({{S::close()}});
        CHostConnection host;
        ASSERT_EQ(host.Connect("127.0.0.1", server.port()), 0);
        char buffer[16];
        EXPECT_EQ(host.ReadLine(buffer, 0), 0) << "peer closed before the first byte";
        EXPECT_FALSE(host.timedOut());
    }
    {
        ScriptedServer server({{S::say("half"), S::close()}});
        CHostConnection host;
        ASSERT_EQ(host.Connect("127.0.0.1", server.port()), 0);
        char buffer[16];
        EXPECT_EQ(host.ReadLine(buffer, 0), 5) << "a last line without its line feed";
        EXPECT_STREQ(buffer, "half");
    }
    {
        ScriptedServer server({{S::stall()}});
        CHostConnection host;
        ASSERT_EQ(host.Connect("127.0.0.1", server.port()), 0);
        char buffer[16];
        EXPECT_EQ(host.ReadLine(buffer, 0), -1) << "a server that never answers";
        EXPECT_TRUE(host.timedOut());
        host.OpenSession(1);
    }
}

TEST_F(HostConnectionTest, ConnectRefusesWhatIsNotADottedAddress) {
    CHostConnection host;
    // Connect gives 1 for failure. A host name is turned down with the same message form as a
    // failed connection, carrying EADDRNOTAVAIL.
    EXPECT_EQ(host.Connect("appserver.example", 6543), 1);
    EXPECT_FALSE(host.isConnected());
    ASSERT_EQ(messages_.texts().size(), 1u);
    EXPECT_EQ(messages_.texts()[0],
              "Error " + std::to_string(EADDRNOTAVAIL) + " connecting to the server, please retry");

    // Nothing listens on a port just freed.
    int port = 0;
    {
        // The inner block ends the server but keeps its port number, which gives a port that was
        // valid a moment ago and now refuses.
        ScriptedServer server({});
        port = server.port();
    }
    // Drops the first refusal, so that the count below belongs to the second attempt alone.
    messages_.clear();
    EXPECT_EQ(host.Connect("127.0.0.1", port), 1);
    ASSERT_EQ(messages_.texts().size(), 1u);
    EXPECT_EQ(messages_.texts()[0],
              "Error " + std::to_string(ECONNREFUSED) + " connecting to the server, please retry");
}

TEST_F(HostConnectionTest, ConnectGivesUpAfterTheTimeOut) {
    // A listener that never accepts: once its queue is full, the loopback drops further handshakes.
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    // The port stays 0, so bind picks a free one; getsockname reads it back for the connections.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
    // The connections are kept alive in the vector, because each must go on holding its place in
    // the listener's queue for the next one to be left unanswered.
    std::vector<std::unique_ptr<CHostConnection>> queued;
    int result = 0;
    for (int i = 0; i < 4 && result == 0; ++i) {
        queued.push_back(std::make_unique<CHostConnection>());
        result = queued.back()->Connect("127.0.0.1", ntohs(a.sin_port));
    }
    ::close(listener);
    // Four successful connections mean the queue never filled, so there was no time-out to check.
    if (result == 0)
        GTEST_SKIP() << "this kernel completes every handshake to a full listener";
    EXPECT_EQ(messages_.texts().back(), "The server did not answer within 1 seconds");
}

TEST_F(HostConnectionTest, RequestTranscripts) {
    // After the log-in the print request reads a 4-byte prompt, then a line before each field.
    const S::Script printing = {S::say("qor>"),       S::hear(), S::say("file?\n"),   S::hear(),
                                S::say("printer?\n"), S::hear(), S::say("module?\n"), S::hear(),
                                S::say("queued\n")};
    // Puts the log-in exchange, with the given reply to it, before the steps of the case.
    auto withLogin = [](const std::string& reply, const S::Script& rest) {
        S::Script script = S::login(reply);
        script.insert(script.end(), rest.begin(), rest.end());
        return script;
    };
    // One conversation: the server's script, the request made, and then what must come of it.
    // lines is what the server heard, in order; messages is what the user was shown.
    struct Case {
        const char* name;
        S::Script script;
        bool convert;
        std::string returnAddress;
        std::string printer;
        int result;
        std::vector<std::string> lines;
        std::vector<std::string> messages;
    };
    // In "accepted", the log-in hears user and password and the four hear steps of printing take
    // command, file, printer and module; "bye" follows the server's last answer. A refused log-in
    // or a time-out still sends "bye", but a connection closed by the server does not.
    const std::vector<Case> cases = {
        {"accepted",
         withLogin("Welcome jdoe\n", printing),
         false,
         "",
         "laser1",
         1,
         {"jdoe", "s3cret", "printfile", "printtmp.7", "laser1", "pay", "bye"},
         {}},
        {"Auth Failed",
         withLogin("Login Auth Failed for jdoe\n", {}),
         false,
         "",
         "laser1",
         0,
         {"jdoe", "s3cret", "bye"},
         {"Login Auth Failed for jdoe"}},
        {"an empty reply refuses",
         withLogin("\n", {}),
         false,
         "",
         "laser1",
         0,
         {"jdoe", "s3cret", "bye"},
         {"The server refused the log-in"}},
        {"peer closing after log-in",
         withLogin("Welcome jdoe\n", {S::say("qor>"), S::hear(), S::close()}),
         false,
         "",
         "laser1",
         0,
         {"jdoe", "s3cret", "printfile"},
         {"Lost connection to the server"}},
        {"time-out",
         withLogin("Welcome jdoe\n", {S::stall()}),
         false,
         "",
         "laser1",
         0,
         {"jdoe", "s3cret", "bye"},
         {"The server did not answer within 1 seconds"}},
        {"the return-address path",
         withLogin(
             "Welcome jdoe\n",
             [&] {
                 // The address exchange comes before the print exchange. Its "ok" has no line feed
                 // and the next prompt follows directly, so the stream reads "okqor>". A client
                 // waiting for a line end there would stall, because the server's next step is to
                 // hear.
                 S::Script s = {S::say("qor>"), S::hear(), S::say("address?\n"), S::hear(), S::say("ok")};
                 s.insert(s.end(), printing.begin(), printing.end());
                 return s;
             }()),
         false,
         "payroll@b.ca",
         "/usr/bin/qormail 'Stubs' 'a@b.ca' 'Stubs' PDF",
         1,
         {"jdoe", "s3cret", "setreturnemail", "payroll@b.ca", "printfile", "printtmp.7",
          "/usr/bin/qormail 'Stubs' 'a@b.ca' 'Stubs' PDF", "pay", "bye"},
         {}},
        {"conversion",
         withLogin("Welcome convert\n",
                   {S::say("file?\n"), S::hear(), S::say("module?\n"), S::hear(), S::say("converted\n")}),
         true,
         "",
         "",
         1,
         {"convert", "c0nv", "printtmp.7", "pay", "bye"},
         {}},
    };
    for (const Case& c : cases) {
        // Each case has its own server and connection, so nothing left unread can spill into the
        // next one.
        ScriptedServer server({c.script});
        g_session.serverPort = server.port();
        g_session.user = "jdoe";
        g_session.password = "s3cret";
        messages_.clear();
        CHostConnection host;
        int result = 0;
        if (c.convert) {
            // No user is passed: the conversion logs in with the convert account from SetUp, which
            // is why its case does not expect jdoe.
            result = host_convertRequest(host, "printtmp.7", "pay");
        } else {
            HostPrintRequest request;
            request.fileName = "printtmp.7";
            request.printer = c.printer;
            request.moduleKey = "pay";
            request.returnAddress = c.returnAddress;
            result = host_printRequest(host, g_session.user, g_session.password, request);
        }
        EXPECT_EQ(result, c.result) << c.name;
        // The request functions close the connection themselves, whatever the result.
        EXPECT_FALSE(host.isConnected()) << c.name;
        EXPECT_EQ(messages_.texts(), c.messages) << c.name;
        host.OpenSession(1);
        // The server has the last word only once the client is gone.
        for (int i = 0; i < 3000 && server.lines().size() < c.lines.size(); ++i)
            usleep(10000);
        // The wait above lasts at most 3000 times 10 ms, 30 seconds, so a line that never comes
        // fails this comparison instead of hanging the test.
        EXPECT_EQ(server.lines(), c.lines) << c.name;
    }
}

// Fields travel one per line, so a line break inside one would reach the server as an extra line.
// The request is turned down before connecting, which is why the server counts no connections.
TEST_F(HostConnectionTest, ALineBreakInAFieldSendsNothing) {
    ScriptedServer server({});
    g_session.serverPort = server.port();
    CHostConnection host;
    HostPrintRequest request;
    request.fileName = "printtmp.7";
    request.printer = "laser1\nrm -rf /";
    EXPECT_EQ(host_printRequest(host, "jdoe", "pw", request), 0);
    request.printer = "laser1";
    // The explicit length 3 is needed to get the zero byte into the password; a plain literal
    // would stop at "p". A zero byte is turned down like a line break.
    EXPECT_EQ(host_printRequest(host, "jdoe", std::string("p\0w", 3), request), 0);
    EXPECT_EQ(server.connections(), 0);
    ASSERT_EQ(messages_.texts().size(), 2u);
    EXPECT_EQ(messages_.texts()[0], "A text of this request holds a line break and cannot be sent.");
}

TEST_F(HostConnectionTest, TheModuleKeyDefaultsToInventory) {
    ScriptedServer server({[] {
        S::Script s = S::login("Welcome\n");
        // Four prompts, each answered by one line: command, file, printer and module key.
        for (const char* line : {"qor>", "f\n", "p\n", "m\n"}) {
            s.push_back(S::say(line));
            s.push_back(S::hear());
        }
        s.push_back(S::say("done\n"));
        return s;
    }()});
    g_session.serverPort = server.port();
    CHostConnection host;
    HostPrintRequest request;
    request.fileName = "printtmp.1";
    request.printer = "laser1";
    // Changes the command from "printfile" to "printpdf". moduleKey is left unset on purpose, and
    // "inv" has to arrive in its place.
    request.pdfDocument = true;
    EXPECT_EQ(host_printRequest(host, "jdoe", "pw", request), 1);
    // Seven lines: user, password, the four answers and "bye".
    for (int i = 0; i < 3000 && server.lines().size() < 7; ++i)
        usleep(10000);
    EXPECT_EQ(server.lines(),
              (std::vector<std::string>{"jdoe", "pw", "printpdf", "printtmp.1", "laser1", "inv", "bye"}));
}


// A server that trickles its banner a byte every 2.5 seconds, each byte just inside the
// 3-second time-out: the log-in gives up at the reply's deadline, not after hours.
TEST(HostConnectionDeadline, ATricklingServerRunsIntoTheWholeReplysTimeOut) {
    HostSettings settings;
    // Must be longer than the 2.5 seconds between two bytes, or the first gap alone would end the
    // wait and prove nothing about the whole reply.
    settings.timeoutSeconds = 3;
    host_setSettings(settings);
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // Tells the trickling thread to stop early; atomic because both threads use it.
    std::atomic<bool> done{false};
    std::thread trickler([&] {
        int fd = accept(listener, nullptr, nullptr);
        // Eight bytes at 2.5 seconds each keep the server talking for about 20 seconds, far past
        // the deadline.
        for (int i = 0; i < 8 && fd >= 0 && !done; ++i) {
            // With MSG_NOSIGNAL a send to a closed connection returns an error instead of raising
            // SIGPIPE, which would end the test program.
            if (send(fd, "Q", 1, MSG_NOSIGNAL) != 1)
                break;
            // 25 ticks of 100 ms make the 2.5 seconds; the short steps let the thread notice done
            // within about a tenth of a second.
            for (int tick = 0; tick < 25 && !done; ++tick)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (fd >= 0)
            close(fd);
    });
    ScriptedMessages messages;
    CHostConnection host;
    ASSERT_EQ(host.Connect("127.0.0.1", ntohs(address.sin_port)), 0);
    auto begun = std::chrono::steady_clock::now();
    EXPECT_EQ(host.Login("clerk", "secret"), CHostConnection::LoginLost);
    auto took = std::chrono::steady_clock::now() - begun;
    EXPECT_TRUE(host.timedOut());
    // Bytes come at about 0, 2.5 and 5 seconds. A deadline for the whole reply ends the wait near
    // 3 seconds, while one restarted by each byte would still be running at 4.5. The lower bound
    // leaves 100 ms for timer inaccuracy.
    EXPECT_GE(took, std::chrono::milliseconds(2900));
    EXPECT_LT(took, std::chrono::milliseconds(4500)) << "one reply's deadline, not one per byte";
    // done is set before the join, which would otherwise wait until the thread had sent its
    // remaining bytes.
    done = true;
    host.OpenSession(1);
    trickler.join();
    close(listener);
    // There is no fixture to do it here, so the default settings are put back by hand for the
    // tests that follow.
    host_setSettings(HostSettings{});
}

} // namespace
