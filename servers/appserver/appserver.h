#pragma once
// The application server stand-in: the suite's command service on this machine. It speaks the
// line protocol the programs' server connection expects. A bounded pool of workers serves the
// conversations side by side, each under its own deadlines, so that a slow or silent program
// loses only its own: a log-in, then the account's request (print or mail a print file,
// convert it to PDF, run a script of its folder, the information reply, the search index, a
// client copy).

#include "appsettings.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>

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
    // Serves conversations until stop() is called.
    void run();
    // Safe in a signal handler: run() ends once the conversations in progress are cut short.
    static void stop();

    void log(const std::string& line);
    const AppServerSettings& settings() const { return settings_; }
    mode_t umask() const { return umask_; }

    // Refused log-ins from one peer address: after a few, each further log-in from it waits,
    // longer each time up to a cap; they are forgotten some minutes after the last one.
    std::chrono::milliseconds loginDelay(const std::string& address);
    void loginRefused(const std::string& address);

    // One conversion at a time, so that the memory limit of one is the server's too.
    std::mutex& conversionLock() { return conversionLock_; }
    // The kit's files and numbers belong to the whole process.
    std::mutex& kitLock() { return kitLock_; }

private:
    struct Pending {
        int fd;
        std::string peer, address;
        std::chrono::steady_clock::time_point accepted;
    };
    struct Refusals {
        int count = 0;
        std::chrono::steady_clock::time_point last;
    };
    void work();

    AppServerSettings settings_;
    int listener_ = -1;
    int port_ = 0;
    mode_t umask_ = 022;
    std::FILE* log_ = nullptr;
    std::mutex logLock_;
    std::mutex conversionLock_;
    std::mutex kitLock_;
    std::mutex refusalLock_;
    std::map<std::string, Refusals> refusals_;
    std::mutex queueLock_;
    std::condition_variable queued_;
    std::deque<Pending> queue_;
    bool ending_ = false;
};

// The conversation's texts the programs read by length: the user prompt is 10 bytes, the
// password prompt 11, the command prompt 4 and the answer to a return address 2.
constexpr const char* kUserPrompt = "Username: ";
constexpr const char* kPasswordPrompt = "Password:  ";
constexpr const char* kCommandPrompt = "qor>";
