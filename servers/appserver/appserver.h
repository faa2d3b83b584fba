#pragma once
// The application server stand-in: the suite's command service on this machine. It speaks the
// line protocol the programs' server connection expects and serves one conversation after
// another: a log-in, then the account's request (print or mail a print file, convert it to
// PDF, run a script of its folder, the information reply, the search index, a client copy).

#include "appsettings.h"

#include <cstdio>
#include <string>

class AppServer {
public:
    explicit AppServer(const AppServerSettings& settings);
    ~AppServer();
    AppServer(const AppServer&) = delete;
    AppServer& operator=(const AppServer&) = delete;

    // Opens the log and the listening socket. False with the reason.
    bool listen(std::string& error);
    // The TCP port listened on (the one the system chose when the settings asked for 0).
    int port() const { return port_; }
    // Serves conversations one after the other until stop() is called.
    void run();
    // Safe in a signal handler: run() ends after the conversation in progress is cut short.
    static void stop();

    void log(const std::string& line);
    const AppServerSettings& settings() const { return settings_; }

private:
    AppServerSettings settings_;
    int listener_ = -1;
    int port_ = 0;
    std::FILE* log_ = nullptr;
};

// The conversation's texts the programs read by length: the user prompt is 10 bytes, the
// password prompt 11, the command prompt 4 and the answer to a return address 2.
constexpr const char* kUserPrompt = "Username: ";
constexpr const char* kPasswordPrompt = "Password:  ";
constexpr const char* kCommandPrompt = "qor>";
