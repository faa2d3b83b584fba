/*
 * Serves one connection at a time on a background thread: it reads the request header, splits the
 * query, records the request, answers and closes. A login hands out a cookie that the other
 * actions require. The test thread shares the recorded list under a mutex and steers the replies
 * through atomic switches. The channel text and extension status are plain members, so set them
 * before sending the request that reads them.
 */
#pragma once
// A loopback stand-in of the telephone system's manager interface over HTTP, for the tests: the
// rawman page's login (setting a session cookie), originate, CoreShowChannels and
// extensionstate. It records every request's query pairs and cookie, and can refuse the log-in
// or the call, or stall without answering.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeManager {
public:
    // Names and values are stored decoded, and a repeated name keeps its last value. The cookie is
    // the raw header value, empty when none was sent.
    struct Request {
        std::map<std::string, std::string> query;
        std::string cookie;
    };

    // The socket is listening and port_ is filled before the thread starts, so a test can connect
    // as soon as the constructor returns.
    FakeManager() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // The port stays 0, which lets the system pick a free one; getsockname then tells which.
        // Tests running side by side do not collide on a fixed port.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 16);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeManager() {
        // The flag is set before the socket is shut down, so the thread sees it once its blocked
        // accept is woken. The join must come before the members are destroyed, since the thread
        // uses them.
        stopping_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    int port() const { return port_; }
    // Returns a copy made under the lock, so the caller can examine it while the thread goes on
    // recording.
    std::vector<Request> requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

    std::atomic<bool> refuseLogin{false}, refuseOriginate{false}, stall{false};
    // Inserted unchanged before the closing event, so each entry must bring its own \r\n line ends
    // and the blank line after it.
    std::string channels; // the CoreShowChannels entries, as the reply's lines
    int extensionStatus = 1;

private:
    static std::string decode(const std::string& text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            // An escape needs two characters after the '%': "%41" becomes "A", while a cut-off
            // "%4" at the end is copied as it stands.
            if (text[i] == '%' && i + 2 < text.size()) {
                out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += text[i] == '+' ? ' ' : text[i];
            }
        }
        return out;
    }
    void serve() {
        while (!stopping_) {
            const int fd = accept(listener_, nullptr, nullptr);
            if (fd < 0)
                return;
            std::string head;
            char buffer[4096];
            // The header may arrive in several pieces, so reading goes on until the blank line
            // that ends it. If the peer closes early, the loop leaves with what has come so far.
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                head.append(buffer, static_cast<size_t>(n));
            }
            Request request;
            const size_t query = head.find("/rawman?");
            const size_t end = head.find(' ', query == std::string::npos ? 0 : query);
            if (query != std::string::npos) {
                // The 8 is the length of "/rawman?", and the text runs up to the blank before the
                // HTTP version.
                const std::string text = head.substr(query + 8, end - query - 8);
                size_t start = 0;
                // For "a=1&b=2", length 7, the pairs start at 0 and 4. The last has no '&', so amp
                // becomes 7 and start 8, which ends the loop.
                while (start <= text.size()) {
                    size_t amp = text.find('&', start);
                    if (amp == std::string::npos)
                        amp = text.size();
                    const std::string pair = text.substr(start, amp - start);
                    const size_t equals = pair.find('=');
                    // Splitting comes before decoding, so an encoded '&' or '=' inside a value
                    // does not break the pair. A piece without '=' is skipped.
                    if (equals != std::string::npos)
                        request.query[decode(pair.substr(0, equals))] = decode(pair.substr(equals + 1));
                    start = amp + 1;
                }
            }
            if (const size_t c = head.find("Cookie: "); c != std::string::npos)
                request.cookie = head.substr(c + 8, head.find("\r\n", c) - c - 8);
            {
                // Recording comes before the reply, so a client that has its answer finds its
                // request in the list. The lock is released before any waiting below.
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            if (stall) {
                // Holds the connection open without a reply until the client gives up and recv
                // returns 0 or fails. The request is already recorded by then.
                while (!stopping_ && recv(fd, buffer, sizeof buffer, 0) > 0) {
                }
                close(fd);
                continue;
            }
            // A missing action reads as an empty string and ends in one of the error replies.
            const std::string action = request.query["action"];
            std::string body, extra;
            if (action == "login") {
                if (refuseLogin) {
                    body = "Response: Error\r\nMessage: Authentication failed\r\n\r\n";
                } else {
                    body = "Response: Success\r\nMessage: Authentication accepted\r\n\r\n";
                    extra = "Set-Cookie: mansession_id=\"5e551011\"; Version=1; Max-Age=60\r\n";
                }
            } else if (request.cookie.find("mansession_id") == std::string::npos) {
                // The name of the cookie is enough; its value is not compared.
                body = "Response: Error\r\nMessage: Permission denied\r\n\r\n";
            } else if (action == "originate") {
                body = refuseOriginate ? "Response: Error\r\nMessage: Extension does not exist.\r\n\r\n"
                                       : "Response: Success\r\nMessage: Originate successfully queued\r\n\r\n";
            } else if (action == "CoreShowChannels") {
                body = "Response: Success\r\nEventList: start\r\nMessage: Channels will follow\r\n\r\n" + channels +
                       "Event: CoreShowChannelsComplete\r\n\r\n";
            } else if (action == "extensionstate") {
                body = "Response: Success\r\nExten: " + request.query["exten"] + "\r\nstatus: " +
                       std::to_string(extensionStatus) + "\r\n\r\n";
            } else {
                body = "Response: Error\r\nMessage: Invalid/unknown command\r\n\r\n";
            }
            // Each connection carries a single request, hence "Connection: close"; the length is
            // that of the body alone.
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n" + extra +
                                      "Content-Length: " + std::to_string(body.size()) +
                                      "\r\nConnection: close\r\n\r\n" + body;
            // Without MSG_NOSIGNAL, writing to a client that has already hung up would raise
            // SIGPIPE and end the test program.
            send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            close(fd);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Request> requests_;
};
