#pragma once
// A payment terminal for the tests: listens on 127.0.0.1 on a port of the system's choice and
// plays one script per connection (the n-th connection the n-th script; later ones only read),
// recording every byte it receives. After its script a connection reads until the peer closes.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeTerminal {
public:
    struct Step {
        enum Kind { Expect, Send, Heartbeats, Close, Silent } kind;
        std::string bytes; // Expect: the bytes awaited; Send: the bytes sent
        int delayMs = 0;   // Send: before sending; Heartbeats: between two
        int count = 0;     // Heartbeats: how many DC1 bytes
    };
    using Script = std::vector<Step>;

    static Step expect(std::string bytes) { return {Step::Expect, std::move(bytes)}; }
    static Step send(std::string bytes, int delayMs = 0) { return {Step::Send, std::move(bytes), delayMs}; }
    static Step heartbeats(int count, int intervalMs) { return {Step::Heartbeats, {}, intervalMs, count}; }
    // Closes the connection at once, whatever the peer still sends.
    static Step close() { return {Step::Close, {}}; }
    // Never answers: reads until the peer goes away.
    static Step silent() { return {Step::Silent, {}}; }

    explicit FakeTerminal(std::vector<Script> scripts);
    ~FakeTerminal();
    FakeTerminal(const FakeTerminal&) = delete;
    FakeTerminal& operator=(const FakeTerminal&) = delete;

    int port() const { return port_; }
    // Waits (generously) until the n-th connection has ended; false when it never did.
    bool waitDone(int connections, std::chrono::milliseconds limit = std::chrono::seconds(30));
    // What connection n received, whole.
    std::string received(int connection);
    int connections();

    // A port on 127.0.0.1 where nothing listens.
    static int closedPort();

private:
    void serve();
    void play(int fd, const Script& script, int index);

    int listener_ = -1;
    int port_ = 0;
    std::vector<Script> scripts_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> received_;
    int done_ = 0;
};

// The answer's separators for building test lines.
inline const std::string kFS = "\x1c";
inline const std::string kGS = "\x1d";
