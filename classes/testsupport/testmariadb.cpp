/*
 * Reads a test server's socket, port and login from one-line files in the folder the given
 * environment variable names.
 */
#include "testmariadb.h"

#include <cstdlib>
#include <fstream>

namespace {

std::string firstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

} // namespace

std::optional<TestMariadb> testMariadb(const char* variable) {
    const char* folder = std::getenv(variable);
    if (folder == nullptr || *folder == '\0')
        return std::nullopt;
    std::string dir = std::string(folder) + "/";
    TestMariadb server;
    server.socket = firstLine(dir + "socket");
    // Without a port file the line is empty and atoi gives 0, which does not disqualify the
    // server: only socket and user are required.
    server.port = std::atoi(firstLine(dir + "port").c_str());
    server.user = firstLine(dir + "user");
    server.password = firstLine(dir + "password");
    if (server.socket.empty() || server.user.empty())
        return std::nullopt;
    return server;
}
