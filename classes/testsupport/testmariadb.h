#pragma once
// The MariaDB server that a test fixture started (scripts/mariadb-test-start), found through
// the fixture's environment variable: QOR_MARIADB_DIR (Unix socket only) or
// QOR_MARIADB_TCP_DIR (socket and a port of 127.0.0.1).

#include <optional>
#include <string>

struct TestMariadb {
    std::string socket;
    int port = 0; // 0 when the server has no network
    std::string user;
    std::string password;
};

// The server, or nothing when the variable is unset or the server's state folder is incomplete.
std::optional<TestMariadb> testMariadb(const char* variable = "QOR_MARIADB_DIR");
