/*
 * Reads the details of the test servers from one-line files in the folder an environment variable
 * names, and hands them out only when the TLS port, the user and the root are there.
 */
#include "testftps.h"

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

std::optional<TestFtps> testFtps() {
    const char* folder = std::getenv("QOR_FTPS_DIR");
    if (folder == nullptr || *folder == '\0')
        return std::nullopt;
    std::string dir = std::string(folder) + "/";
    TestFtps server;
    // A missing file reads as an empty line, which atoi turns into 0, the value the check below
    // refuses.
    server.port = std::atoi(firstLine(dir + "port").c_str());
    server.plainPort = std::atoi(firstLine(dir + "plainport").c_str());
    server.user = firstLine(dir + "user");
    server.password = firstLine(dir + "password");
    server.caFile = firstLine(dir + "cafile");
    server.otherCaFile = firstLine(dir + "othercafile");
    server.root = firstLine(dir + "root");
    server.log = firstLine(dir + "log");
    if (server.port == 0 || server.user.empty() || server.root.empty())
        return std::nullopt;
    return server;
}
