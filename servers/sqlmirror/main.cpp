// qor-sqlmirror: keeps the SQL mirror tables that the searches read in step with the data files.
//
//   qor-sqlmirror --settings FILE [--once]         apply the change spool (once, or every poll)
//   qor-sqlmirror --settings FILE --load DATAFILE  write a data file's every record

#include "mirrorservice.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) {
    g_stop = 1;
}

int usage() {
    std::fprintf(stderr, "usage: qor-sqlmirror --settings FILE [--once]\n"
                         "       qor-sqlmirror --settings FILE --load DATAFILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string settingsFile, loadFile;
    bool once = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--settings" && i + 1 < argc)
            settingsFile = argv[++i];
        else if (arg == "--load" && i + 1 < argc)
            loadFile = argv[++i];
        else if (arg == "--once")
            once = true;
        else
            return usage();
    }
    if (settingsFile.empty())
        return usage();
    MirrorSettings settings;
    std::string error;
    if (!mirror_loadSettings(settingsFile, settings, error)) {
        std::fprintf(stderr, "qor-sqlmirror: %s\n", error.c_str());
        return 2;
    }
    MirrorService service(settings);
    if (!loadFile.empty())
        return service.load(loadFile) ? 0 : 1;
    if (!service.claimSpoolFolder(error)) {
        std::fprintf(stderr, "qor-sqlmirror: %s\n", error.c_str());
        return 1;
    }
    if (once)
        return service.runOnce() ? 0 : 1;

    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    service.log("serving %s", settings.spoolFolder.c_str());
    while (!g_stop) {
        service.runOnce();
        for (int i = 0; i < settings.pollSeconds * 10 && !g_stop; ++i)
            usleep(100000);
    }
    service.log("stopped");
    return 0;
}
