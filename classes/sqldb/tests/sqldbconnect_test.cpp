// Failures that need no server: nothing listening, a server that never answers, no settings.
#include "sqldb.h"
#include "sqldocs.h"

#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A port of 127.0.0.1 that accepts connections (the kernel completes them) and never speaks;
// without listening it refuses them, and no other program can take the port meanwhile.
class SilentListener {
public:
    // Binds a loopback socket to a port the kernel picks: sin_port stays 0 from the value
    // initialisation, which asks for a free one. The socket holds that port until the destructor
    // closes it, so the object must outlive the connection attempt.
    explicit SilentListener(bool listening = true) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        if (listening)
            listen(fd_, 8);
        socklen_t length = sizeof address;
        // Only after bind is the chosen port known; it comes back in network byte order, hence
        // ntohs.
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Measured with the steady clock, so a change of the system time during the work does not distort
// the result.
double secondsOf(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(SqlConnect, ServerThatNeverAnswersFailsWithinTheTimeOut) {
    SilentListener listener;
    SqlServerEntry entry{"127.0.0.1", "someone", "secret", "mirror", listener.port()};
    // Starts as a non-null dummy that is never dereferenced, so the null checked below can only
    // come from sqldb_connect.
    MYSQL* connection = reinterpret_cast<MYSQL*>(1);
    double seconds = secondsOf([&] { connection = sqldb_connect(entry); });
    EXPECT_EQ(connection, nullptr);
    // The 3 seconds on top of the time-out of 5 leave room for a slow machine; a connection
    // without the time-out option would wait far longer than these 8.
    EXPECT_LT(seconds, sqldb_connectTimeoutSeconds + 3.0);
    std::string error = sqldb_lastError();
    ASSERT_FALSE(error.empty());
    EXPECT_EQ(error.back(), '\n');
    EXPECT_EQ(error.find("secret"), std::string::npos);
}

TEST(SqlConnect, RefusedPortFailsAtOnce) {
    SilentListener listener(false);
    SqlServerEntry entry{"127.0.0.1", "someone", "secret", "mirror", listener.port()};
    MYSQL* connection = reinterpret_cast<MYSQL*>(1);
    double seconds = secondsOf([&] { connection = sqldb_connect(entry); });
    EXPECT_EQ(connection, nullptr);
    // The limit lies below the time-out of 5 seconds, so passing shows that the refusal itself
    // ended the attempt.
    EXPECT_LT(seconds, 2.0);
    EXPECT_NE(std::string(sqldb_lastError()).find("127.0.0.1"), std::string::npos) << sqldb_lastError();
}

class SqlOpenWithoutServer : public testing::Test {
protected:
    void SetUp() override {
        g_session.winBasePath = base.path().string();
        g_session.server = "localhost";
        // Two digits, so that sqldocs_countTags gets past its check of the client and really tries
        // to connect.
        g_session.payClient = "01";
        // "localhost" is the client library's default socket, here one that nobody serves.
        setenv("MYSQL_UNIX_PORT", base.file("nobody.sock").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("MYSQL_UNIX_PORT");
        // The session is global to the process; the next test must not find this test's folder,
        // which goes away with the fixture.
        g_session = SessionEnvironment{};
    }
    void writeSettings(const std::string& text) {
        std::filesystem::create_directories(base.path() / "rowmirror");
        base.write("rowmirror/sqlserver.ctl", text);
    }
    TempFolder base;
    ScriptedMessages messages;
};

// The first open stops at the absent settings file, the second at the empty base path; neither
// gets as far as a connection, so even showMessages = 1 shows nothing.
TEST_F(SqlOpenWithoutServer, MissingSettingsGiveNoConnectionAndNoMessage) {
    EXPECT_EQ(sqldb_open(1), nullptr);
    g_session.winBasePath.clear();
    EXPECT_EQ(sqldb_open(1), nullptr);
    EXPECT_TRUE(messages.texts().empty());
}

// The client library reads its default socket once a process, at its first use: the test runs
// in a process of its own, started for it, that sets the socket first.
TEST_F(SqlOpenWithoutServer, UnreachableServerShowsTheErrorOnlyWhenAsked) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    writeSettings("localhost\nsomeone\nsecret\nmirror\n");
    // The child cannot report through EXPECT macros to the parent, so it gathers its failures in a
    // string, prints them to standard error and tells the outcome by its exit code. _Exit ends it
    // there without running destructors, and the empty pattern accepts whatever was printed.
    EXPECT_EXIT(
        {
            std::string wrong;
            if (sqldb_open(0) || sqldb_openQuiet(0) || !messages.texts().empty())
                wrong += "a quiet open connected or spoke\n";
            if (sqldocs_countTags("EMPLOYEE", "123") != 0 || !messages.texts().empty())
                wrong += "the tag count connected or spoke\n";
            if (sqldb_open(1))
                wrong += "connected\n";
            const std::vector<std::string> texts = messages.texts();
            if (texts.size() != 1 || texts[0] != sqldb_lastError() || texts[0].find("nobody.sock") == std::string::npos ||
                texts[0].back() != '\n')
                wrong += "the one message is not the error naming the socket: " + (texts.empty() ? "" : texts[0]);
            std::fprintf(stderr, "%s", wrong.c_str());
            std::_Exit(wrong.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SqlQuery, WithoutConnectionOrTooLong) {
    EXPECT_EQ(sqldb_query(nullptr, "SELECT 1"), 0);
    EXPECT_EQ(std::string(sqldb_lastError()).back(), '\n');
    // With the 9 characters of SELECT '' the statement is 8209 long, past the limit of 8191. The
    // length is checked before the connection, so the null connection does not hide the error
    // expected here.
    std::string value(8200, 'x');
    EXPECT_EQ(sqldb_queryFormat(nullptr, "SELECT '%s'", value.c_str()), 0);
    EXPECT_NE(std::string(sqldb_lastError()).find("8191"), std::string::npos);
}

} // namespace
