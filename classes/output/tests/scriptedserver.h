#pragma once
// A command server of the test's own on 127.0.0.1: each connection it accepts plays the next
// script of steps (say some bytes, read and record a line, close, or stall without answering),
// then records what else the client sends until it closes.

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class ScriptedServer {
public:
    struct Step {
        enum Kind { Say, Hear, Close, Stall, Run } kind;
        std::string text;
        std::function<void()> action; // a Run step's, on the server's thread
    };
    using Script = std::vector<Step>;

    static Step say(std::string text) { return {Step::Say, std::move(text)}; }
    static Step hear() { return {Step::Hear, {}}; }
    static Step close() { return {Step::Close, {}}; }
    static Step stall() { return {Step::Stall, {}}; }
    static Step run(std::function<void()> action) { return {Step::Run, {}, std::move(action)}; }

    // The usual opening: banner, the 10-byte user prompt, the 11-byte password prompt, reply.
    static Script login(const std::string& reply) {
        return {say("QOR application server\r\n"),
                say("Username: "),
                hear(),
                say("Password:  "),
                hear(),
                say(reply)};
    }

    explicit ScriptedServer(std::vector<Script> scripts) : scripts_(std::move(scripts)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 4);
        socklen_t length = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~ScriptedServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int port() const { return port_; }
    // Every line heard, over all connections, in order.
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    int connections() {
        std::lock_guard<std::mutex> lock(mutex_);
        return connections_;
    }

private:
    bool waitReadable(int fd, int ms) {
        for (int waited = 0; waited < ms && !stop_; waited += 20) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0)
                return true;
        }
        return false;
    }
    // A line of the client, without its line feed; false when it closed first.
    bool readLine(int fd, std::string& line) {
        line.clear();
        for (;;) {
            if (!waitReadable(fd, 5000))
                return false;
            char c;
            if (::recv(fd, &c, 1, 0) != 1)
                return false;
            if (c == '\n')
                return true;
            line += c;
        }
    }
    void record(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
    }
    void run() {
        for (const Script& script : scripts_) {
            if (!waitReadable(listener_, 10000))
                return;
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++connections_;
            }
            bool open = true;
            std::string line;
            for (const Step& step : script) {
                if (!open)
                    break;
                switch (step.kind) {
                case Step::Say:
                    ::send(fd, step.text.data(), step.text.size(), MSG_NOSIGNAL);
                    break;
                case Step::Hear:
                    if (readLine(fd, line))
                        record(line);
                    else
                        open = false;
                    break;
                case Step::Close:
                    open = false;
                    break;
                case Step::Run:
                    step.action();
                    break;
                case Step::Stall:
                    // Answers nothing; what the client still sends is recorded below.
                    break;
                }
            }
            while (open && readLine(fd, line))
                record(line);
            ::close(fd);
        }
    }

    std::vector<Script> scripts_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_ = false;
    std::mutex mutex_;
    std::vector<std::string> lines_;
    int connections_ = 0;
};
