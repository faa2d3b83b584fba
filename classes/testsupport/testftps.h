#pragma once
// The FTP servers that the ftps test fixture started (scripts/vsftpd-test-start), found through
// QOR_FTPS_DIR: one that requires TLS and one without it, with one login and one root folder.

#include <optional>
#include <string>

struct TestFtps {
    int port = 0;      // 127.0.0.1, TLS required on both connections
    int plainPort = 0; // the same root without TLS
    std::string user;
    std::string password;
    std::string caFile;      // the authority that signed the server's certificate
    std::string otherCaFile; // an authority that signed nothing of the server's
    std::string root;        // the server's root folder, where tests drop and read files
    std::string log;         // the TLS server's log, a line for each connection and command
};

// The servers, or nothing when the variable is unset or the state folder is incomplete.
std::optional<TestFtps> testFtps();
