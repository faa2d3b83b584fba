/*
 * Plays a scripted payment terminal over TCP on the loopback address: connection n gets script n,
 * and what the peer sends is recorded per connection. A thread of its own accepts and serves one
 * connection at a time, while the test asks for results through waitDone, received and
 * connections. The recorded bytes and the count of finished connections are shared between the two
 * threads under lock_. Waits are cut into short pieces so that stop_ is noticed soon.
 */
#include "faketerminal.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kReadLimitMs = 60000;

sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int boundSocket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the system choose a free port; getsockname then tells which one it was.
    sockaddr_in a = loopback(0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        return -1;
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    port = ntohs(a.sin_port);
    return fd;
}

} // namespace

// Binding and listening come before the thread starts, so a client may connect as soon as the
// constructor returns; it waits in the queue until serve accepts it.
FakeTerminal::FakeTerminal(std::vector<Script> scripts) : scripts_(std::move(scripts)) {
    listener_ = boundSocket(port_);
    ::listen(listener_, 8);
    thread_ = std::thread([this] { serve(); });
}

FakeTerminal::~FakeTerminal() {
    // The thread sees the flag at its next poll. The listener is closed only after the join, as
    // the thread uses it until then.
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

// A port that was free a moment ago and has no listener, for testing a refused connection.
int FakeTerminal::closedPort() {
    int port = 0;
    const int fd = boundSocket(port);
    ::close(fd);
    return port;
}

void FakeTerminal::serve() {
    int index = 0;
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        {
            std::lock_guard<std::mutex> hold(lock_);
            // Added before play runs, which appends to this entry by index; from here on
            // connections() counts the connection.
            received_.emplace_back();
        }
        // A connection beyond the last script gets an empty one: it is only read from until the
        // peer leaves.
        static const Script none;
        play(fd, index < static_cast<int>(scripts_.size()) ? scripts_[static_cast<size_t>(index)] : none, index);
        ::close(fd);
        {
            std::lock_guard<std::mutex> hold(lock_);
            // Counted after the close, so once waitDone returns true the terminal's end of those
            // connections is closed.
            ++done_;
        }
        changed_.notify_all();
        ++index;
    }
}

void FakeTerminal::play(int fd, const Script& script, int index) {
    // Reads what is there within the wait; false when the peer is gone or the test ends.
    auto readSome = [&](int waitMs) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, waitMs);
        // A timeout counts as success, since the peer is merely quiet; a poll error does not.
        if (ready <= 0)
            return ready == 0 && !stop_;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        std::lock_guard<std::mutex> hold(lock_);
        received_[static_cast<size_t>(index)].append(buffer, static_cast<size_t>(n));
        return true;
    };
    auto receivedSize = [&] {
        std::lock_guard<std::mutex> hold(lock_);
        return received_[static_cast<size_t>(index)].size();
    };
    auto readUntilGone = [&] {
        const auto start = std::chrono::steady_clock::now();
        while (!stop_ && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kReadLimitMs))
            if (!readSome(50))
                return;
    };
    auto sendAll = [&](const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // send may take only a part, hence the loop. MSG_NOSIGNAL turns a vanished peer into
            // an error result, where SIGPIPE would end the test program.
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    };
    auto pause = [&](int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!stop_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 10)));
    };

    size_t expected = 0;
    for (const Step& step : script) {
        switch (step.kind) {
        case Step::Expect: {
            // A running total over the whole script: after steps of 5 and 3 bytes it waits for 8,
            // so bytes that came early count. Only the number is checked here, the content is for
            // the test to compare through received().
            expected += step.bytes.size();
            const auto start = std::chrono::steady_clock::now();
            while (receivedSize() < expected && !stop_ &&
                   std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kReadLimitMs))
                if (!readSome(50))
                    break;
            break;
        }
        case Step::Send:
            pause(step.delayMs);
            if (!sendAll(step.bytes))
                return;
            break;
        case Step::Heartbeats:
            for (int i = 0; i < step.count && !stop_; ++i) {
                pause(step.delayMs);
                if (!sendAll("\x11"))
                    return;
            }
            break;
        case Step::Close:
            return;
        case Step::Silent:
            readUntilGone();
            return;
        }
    }
    // After its last step the terminal keeps the connection open and reads on until the peer
    // leaves; only a Close step hangs up first.
    readUntilGone();
}

bool FakeTerminal::waitDone(int connections, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> hold(lock_);
    // Counts connections finished since the start, not since this call, and gives false when the
    // limit passes first.
    return changed_.wait_for(hold, limit, [&] { return done_ >= connections; });
}

std::string FakeTerminal::received(int connection) {
    std::lock_guard<std::mutex> hold(lock_);
    // A connection not yet accepted gives an empty text, the same as one that has sent nothing.
    return connection < static_cast<int>(received_.size()) ? received_[static_cast<size_t>(connection)] : "";
}

int FakeTerminal::connections() {
    std::lock_guard<std::mutex> hold(lock_);
    return static_cast<int>(received_.size());
}
