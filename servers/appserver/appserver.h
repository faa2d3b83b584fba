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

    // Refused log-ins, counted by account name and by peer (every loopback address, and the
    // local socket, being one peer). An account past a few refusals has its further log-ins
    // paced, each at least a wait after the one before, the wait doubling up to a cap, whatever
    // address they come from; a peer past a few refusals adds a short fixed wait, so that an
    // account without refusals of its own never waits longer. A right log-in ends its account's
    // pacing. Both are forgotten some minutes after the last refusal. loginWait books the
    // log-in's turn; false when the account's turn lies beyond the cap (too many tries at
    // once): the log-in is refused unchecked then.
    bool loginWait(const std::string& account, const std::string& address, std::chrono::milliseconds& wait);
    void loginRefused(const std::string& account, const std::string& address);
    void loginAccepted(const std::string& account);
    // One conversion at a time, so that the memory limit of one is the server's too.
    std::mutex& conversionLock() { return conversionLock_; }
    // The kit's files and numbers belong to the whole process.
    std::mutex& kitLock() { return kitLock_; }

private:
public:
    // A connection whose user name and password lines have come in, handed to a worker once its
    // wait after refusals is over.
    struct Pending {
        int fd;
        std::string peer, address;
        std::string user, password, rest;
        bool carriageReturn = false, tooMany = false;
        std::chrono::milliseconds waited{0};
    };

private:
    struct Refusals {
        int count = 0;
        std::chrono::steady_clock::time_point last, turn;
    };
    void work();
    void rotateLog();
    Refusals& remember(std::map<std::string, Refusals>& refusals, const std::string& key);

    AppServerSettings settings_;
    int listener_ = -1;
    int port_ = 0;
    mode_t umask_ = 022;
    std::FILE* log_ = nullptr;
    long long logBytes_ = 0;
    std::mutex logLock_;
    std::mutex conversionLock_;
    std::mutex kitLock_;
    std::mutex refusalLock_;
    std::map<std::string, Refusals> accountRefusals_, peerRefusals_;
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
