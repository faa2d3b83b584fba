// The server's settings file and its password check. A well-formed hash of many iterations is
// checked only when its count is small: its cost is the point of it.
#include "appsettings.h"
#include "fuzzsupport.h"

#include <sys/stat.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    std::string password = in.line(64);
    std::string hash = in.line(512);
    std::string path = fuzz_writeFile("server.conf", in.rest());
    chmod(path.c_str(), 0600);
    AppServerSettings settings;
    std::string error;
    appserver_loadSettings(path, settings, error);
    AppPasswordHash parsed;
    if (!appserver_parseHash(hash, parsed) || parsed.iterations <= 64)
        appserver_checkPassword(password, hash);
    return 0;
}
