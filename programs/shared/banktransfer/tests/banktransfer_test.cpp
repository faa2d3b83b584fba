// What the transfer decides before any connection: URLs, the names it writes, result names.

#include "banktransfer.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

TEST(BankTransferUrl, BuildUrl) {
    struct Case {
        const char* name;
        const char* path;
        const char* suffix;
        bool pattern;
        bool taken;
        const char* url;
    };
    const Case cases[] = {
        {"folder", "AAPA/", "", false, true, "ftp://127.0.0.1:2121/AAPA/"},
        {"leading slash", "/AAPA/RET.001", "", false, true, "ftp://127.0.0.1:2121/AAPA/RET.001"},
        {"suffix", "AAPD/", "RET.001", false, true, "ftp://127.0.0.1:2121/AAPD/RET.001"},
        {"blank in a folder", "My Folder/x", "", false, true, "ftp://127.0.0.1:2121/My%20Folder/x"},
        {"characters of a URL", "a#b/c?d/e%f@g", "", false, true, "ftp://127.0.0.1:2121/a%23b/c%3Fd/e%25f%40g"},
        {"wildcards kept", "AAPA/*.[0-9][0-9][0-9]", "", true, true, "ftp://127.0.0.1:2121/AAPA/*.[0-9][0-9][0-9]"},
        {"wildcards escaped outside a pattern", "AAPA/*.?", "", false, true, "ftp://127.0.0.1:2121/AAPA/%2A.%3F"},
        {"same host", "ftp://127.0.0.1/x/", "", false, true, "ftp://127.0.0.1/x/"},
        {"same host, login dropped", "ftp://someone:secret@127.0.0.1:2121/x/", "", false, true,
         "ftp://127.0.0.1:2121/x/"},
        {"other host", "ftp://other.invalid/", "", false, false, ""},
        {"http", "http://127.0.0.1/x", "", false, false, ""},
        {"https", "HTTPS://127.0.0.1/x", "", false, false, ""},
        {"ftps", "ftps://127.0.0.1/x", "", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBankTransfer transfer;
        transfer.host = "127.0.0.1";
        transfer.port = "2121";
        transfer.userName = "bankuser";
        transfer.password = "p@ss/#?";
        transfer.schemeKind = CBankTransfer::SchemeFtps;
        EXPECT_EQ(transfer.BuildUrl(c.path, c.suffix, c.pattern), c.taken);
        EXPECT_EQ(transfer.Url(), c.url);
        EXPECT_EQ(transfer.Url().find("bankuser"), std::string::npos);
        EXPECT_EQ(transfer.Url().find("p@ss"), std::string::npos);
        if (!c.taken) {
            EXPECT_EQ(transfer.Error(), std::string("Server path ") + c.path + " names another host");
            EXPECT_FALSE(transfer.Setup(c.path)) << "no connection is tried";
            EXPECT_EQ(transfer.ResultCode(), 3);
        }
    }
    // A login inside a refused path is not repeated in the message.
    CBankTransfer transfer;
    transfer.host = "127.0.0.1";
    EXPECT_FALSE(transfer.BuildUrl("ftp://user:secret@other.invalid/x", ""));
    EXPECT_EQ(transfer.Error(), "Server path ftp://other.invalid/x names another host");
}

TEST(BankTransferNames, OnlyPlainBaseNamesAreWritten) {
    struct Case {
        const char* name;
        bool plain;
    };
    const Case cases[] = {{"RET.001", true},       {"RPT09_2024-03.TXT", true}, {"../x", false},
                          {"/etc/passwd", false}, {"a/b", false},             {"a\\b", false},
                          {".", false},           {"..", false},              {"", false},
                          {"a b", false},         {"RET.001\n", false},       {"é", false}};
    for (const Case& c : cases)
        EXPECT_EQ(CBankTransfer::IsPlainName(c.name), c.plain) << '"' << c.name << '"';
    EXPECT_TRUE(CBankTransfer::IsPlainName(std::string(200, 'a')));
    EXPECT_FALSE(CBankTransfer::IsPlainName(std::string(201, 'a')));
}

TEST(BankTransferResult, NamesOfLibcurl756) {
    struct Case {
        int code;
        const char* name;
    };
    const Case cases[] = {{0, "OK"},
                          {7, "COULDNT_CONNECT"},
                          {8, "WEIRD_SERVER_REPLY"},
                          {28, "OPERATION_TIMEDOUT"},
                          {49, "TELNET_OPTION_SYNTAX"},
                          {51, "PEER_FAILED_VERIFICATION"},
                          {60, "SSL_CACERT"},
                          {64, "USE_SSL_FAILED"},
                          {67, "LOGIN_DENIED"},
                          {78, "REMOTE_FILE_NOT_FOUND"},
                          {92, "HTTP2_STREAM"},
                          {20, "Unknown"},
                          {50, "Unknown"},
                          {57, "Unknown"},
                          {93, "Unknown"},
                          {-1, "Unknown"}};
    for (const Case& c : cases)
        EXPECT_STREQ(CBankTransfer::ResultName(c.code), c.name) << c.code;
}

TEST(BankTransferResult, SilentServerEndsTheTransfer) {
    // A server that takes the connection and never says a word.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    CBankTransfer transfer;
    transfer.host = "127.0.0.1";
    transfer.port = std::to_string(ntohs(address.sin_port));
    transfer.userName = "bank";
    transfer.password = "secret";
    transfer.schemeKind = CBankTransfer::SchemeFtps;
    transfer.stallSeconds = 2;
    EXPECT_FALSE(transfer.List("AAPA/"));
    EXPECT_EQ(transfer.ResultCode(), 28);
    EXPECT_STREQ(transfer.ResultName(), "OPERATION_TIMEDOUT");
    EXPECT_EQ(CBankTransfer::kStallSeconds, 60);
    EXPECT_EQ(CBankTransfer::kConnectSeconds, 30);
    close(listener);
}

} // namespace
