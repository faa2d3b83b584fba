// qor-appserver: the suite's application server on this machine.
//
//   qor-appserver --settings FILE [--ready FILE]   serve until SIGTERM
//   qor-appserver --hash-password                  a password (standard input) as a settings hash

#include "appserver.h"
#include "numtext.h"
#include "msgseam.h"

#include <QGuiApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <curl/curl.h>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// A plain function, because a signal handler carries no object; stop is static for the same
// reason, and may do only what is allowed inside a signal handler.
void onSignal(int) {
    AppServer::stop();
}

int usage() {
    std::fprintf(stderr, "usage: qor-appserver --settings FILE [--ready FILE]\n"
                         "       qor-appserver --hash-password < password\n");
    return 2;
}

} // namespace

// Exit codes: 0 after a normal stop or a printed hash, 1 when something failed, 2 for a wrong
// command line.
int main(int argc, char** argv) {
    std::string settingsFile, readyFile;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--hash-password") {
            // Only the first line is read, without its line end, and the program finishes without
            // needing settings.
            std::string password;
            std::getline(std::cin, password);
            std::string hash = appserver_hashPassword(password);
            if (hash.empty())
                return 1;
            std::printf("%s\n", hash.c_str());
            return 0;
        }
        if (arg == "--settings" && i + 1 < argc)
            settingsFile = argv[++i];
        else if (arg == "--ready" && i + 1 < argc)
            readyFile = argv[++i];
        else
            return usage();
    }
    if (settingsFile.empty())
        return usage();

    AppServerSettings settings;
    std::string error;
    if (!appserver_loadSettings(settingsFile, settings, error)) {
        std::fprintf(stderr, "qor-appserver: %s\n", error.c_str());
        return 1;
    }
    // The PDF pages are drawn without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Reads QT_QPA_PLATFORM as it is constructed, so the variable is set before; a value already
    // in the environment wins.
    QGuiApplication app(argc, argv);
    // After QGuiApplication, since Qt sets the process locale from the environment and would undo
    // it.
    num_useCNumericLocale();
    curl_global_init(CURL_GLOBAL_DEFAULT);

    AppServer server(settings);
    // Messages go to the log and are answered OK at once, as nobody is there to press a button.
    msg_setHandler([&server](const std::string& text, const std::string& caption, int) {
        server.log(caption.empty() ? text : caption + ": " + text);
        return static_cast<int>(AnswerOk);
    });
    if (!server.listen(error)) {
        std::fprintf(stderr, "qor-appserver: %s\n", error.c_str());
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // Writing to a sendmail child that has already exited then returns an error to writeAll
    // instead of killing the server.
    std::signal(SIGPIPE, SIG_IGN);
    if (!readyFile.empty()) {
        // Written only once the server listens, so the port is known. The rename puts the complete
        // file in place in one step; a waiting program never reads half a number. Failure here
        // does not stop the server.
        std::string part = readyFile + ".XXXXXX";
        int fd = mkostemp(part.data(), O_CLOEXEC);
        if (fd >= 0) {
            std::string text = std::to_string(server.port()) + "\n";
            bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            if (close(fd) == 0 && written)
                std::rename(part.c_str(), readyFile.c_str());
            else
                unlink(part.c_str());
        }
    }
    server.run();
    curl_global_cleanup();
    return 0;
}
