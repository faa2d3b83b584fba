// Transfers against the test fixture's own FTP servers. One test walks the whole table, so that
// the server's log belongs to it alone while it looks for a connection that must not happen.

#include "banktransfer.h"
#include "tempfolder.h"
#include "testftps.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

size_t connections(const TestFtps& server) {
    std::string log = readFile(server.log);
    size_t count = 0;
    for (size_t at = log.find("CONNECT:"); at != std::string::npos; at = log.find("CONNECT:", at + 1))
        ++count;
    return count;
}

// A port of 127.0.0.1 where nothing listens: bound, never listened on, while the test runs.
struct DeadPort {
    int fd = -1;
    int port = 0;
    DeadPort() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~DeadPort() { close(fd); }
};

struct Transfer {
    const char* name;
    std::function<bool(CBankTransfer&)> run;
    bool ok;
    int code;
    const char* codeName;
};

TEST(BankTransferServer, Transfers) {
    std::optional<TestFtps> found = testFtps();
    if (!found)
        GTEST_SKIP() << "no FTP test server: vsftpd is missing or the tests do not run as root, who alone can make its login";
    const TestFtps& server = *found;
    ASSERT_NE(server.password.find("@/#?"), std::string::npos) << "the login's password holds URL characters";

    // The server's folders, owned by its login so that uploads may land there.
    struct passwd* login = getpwnam(server.user.c_str());
    ASSERT_NE(login, nullptr);
    for (const char* folder : {"AAPA", "AAPD", "up"}) {
        std::string path = server.root + "/" + folder;
        std::filesystem::create_directories(path);
        ASSERT_EQ(chown(path.c_str(), login->pw_uid, login->pw_gid), 0);
    }
    writeFile(server.root + "/AAPA/RET.001", "first return\r\n");
    writeFile(server.root + "/AAPA/RET.002", "second return\r\n");
    writeFile(server.root + "/AAPA/README", "not a return file\r\n");

    TempFolder local;
    local.write("submission.txt", std::string(1464, 'A') + "\r\n");
    local.write("RET.001D", "an older download that is replaced");
    std::string trace = local.file("curl.dump");
    DeadPort dead;
    ASSERT_NE(dead.port, 0);

    auto connect = [&](CBankTransfer& t) {
        t.host = "127.0.0.1";
        t.port = std::to_string(server.port);
        t.userName = server.user;
        t.password = server.password;
        t.schemeKind = CBankTransfer::SchemeFtps;
        t.caFile = server.caFile;
    };

    const Transfer transfers[] = {
        {"upload, then list the folder",
         [&](CBankTransfer& t) {
             if (!t.Upload(local.file("submission.txt").c_str(), "SUB.001", "up/"))
                 return false;
             EXPECT_EQ(readFile(server.root + "/up/SUB.001"), local.read("submission.txt"));
             t.SetReceiveMode(CBankTransfer::ReceiveLines);
             if (!t.List("up/"))
                 return false;
             auto it = std::find_if(t.Listing().begin(), t.Listing().end(),
                                    [](const FtpListEntry& e) { return e.name == "SUB.001"; });
             EXPECT_NE(it, t.Listing().end());
             if (it != t.Listing().end()) {
                 EXPECT_EQ(it->size, 1466.0);
                 EXPECT_EQ(it->folder, 0);
                 EXPECT_GT(it->modified, 0);
             }
             return true;
         },
         true, 0, "OK"},
        {"download of the numbered files, traced",
         [&](CBankTransfer& t) {
             t.trace = true;
             t.tracePath = trace;
             bool ok = t.DownloadMatching("AAPA/*.[0-9][0-9][0-9]", local.path().c_str(), "D");
             EXPECT_EQ(local.read("RET.001D"), "first return\r\n");
             EXPECT_EQ(local.read("RET.002D"), "second return\r\n");
             EXPECT_FALSE(std::filesystem::exists(local.file("READMED")));
             EXPECT_TRUE(t.SkippedNames().empty());
             EXPECT_EQ(t.Url().find(server.password), std::string::npos);
             EXPECT_EQ(t.Url().find(server.user), std::string::npos);
             return ok;
         },
         true, 0, "OK"},
        {"a missing local file is never sent",
         [&](CBankTransfer& t) {
             size_t before = connections(server);
             bool ok = t.Upload(local.file("missing.txt").c_str(), "SUB.002", "up/");
             EXPECT_EQ(connections(server), before) << "no connection for a file that is not there";
             return ok;
         },
         false, 0, "OK"},
        {"wrong password",
         [&](CBankTransfer& t) {
             t.password = "not" + server.password;
             return t.List("AAPA/");
         },
         false, 67, "LOGIN_DENIED"},
        {"a certificate of another authority",
         [&](CBankTransfer& t) {
             t.caFile = server.otherCaFile;
             return t.List("AAPA/");
         },
         false, 60, "SSL_CACERT"},
        {"a server without TLS",
         [&](CBankTransfer& t) {
             t.port = std::to_string(server.plainPort);
             return t.List("AAPA/");
         },
         false, 64, "USE_SSL_FAILED"},
        {"nothing listens",
         [&](CBankTransfer& t) {
             t.port = std::to_string(dead.port);
             return t.List("AAPA/");
         },
         false, 7, "COULDNT_CONNECT"},
    };
    for (const Transfer& c : transfers) {
        SCOPED_TRACE(c.name);
        CBankTransfer transfer;
        connect(transfer);
        EXPECT_EQ(c.run(transfer), c.ok);
        EXPECT_EQ(transfer.ResultCode(), c.code);
        EXPECT_STREQ(transfer.ResultName(), c.codeName);
        EXPECT_EQ(transfer.Error().find(server.password), std::string::npos);
    }

    // The trace of the download: libcurl's lines, the login's password nowhere in it.
    std::string dump = readFile(trace);
    EXPECT_NE(dump.find("PASS ****"), std::string::npos);
    EXPECT_NE(dump.find("USER " + server.user), std::string::npos);
    EXPECT_EQ(dump.find(server.password), std::string::npos);
    EXPECT_EQ(std::filesystem::status(trace).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A second download replaces what the first wrote; a name no local file may take is skipped.
    writeFile(server.root + "/AAPA/RET.001", "first return, sent again\r\n");
    CBankTransfer again;
    connect(again);
    ASSERT_TRUE(again.DownloadMatching("AAPA/RET.00[1]", local.path().c_str(), "D"));
    EXPECT_EQ(local.read("RET.001D"), "first return, sent again\r\n");
    EXPECT_EQ(again.DownloadedFiles(), std::vector<std::string>{local.file("RET.001D")});

    // Without the trace setting nothing is written.
    std::filesystem::remove(trace);
    CBankTransfer quiet;
    connect(quiet);
    quiet.tracePath = trace;
    ASSERT_TRUE(quiet.List("AAPA/"));
    EXPECT_FALSE(std::filesystem::exists(trace));
    EXPECT_EQ(quiet.Listing().size(), 3u);
}

} // namespace
