/*
 * Gives a test a real HTTP peer with a fixed answer. The constructor binds and listens before it
 * starts the thread, so url() can be used at once. serve() then takes one connection after
 * another, reads the request head, stores its first line and sends the answer. The test thread and
 * the server thread share the request list under a mutex, and the stop flag is atomic.
 */
#pragma once
// A one-answer HTTP server on 127.0.0.1 for the update-check tests: it records each request
// line and sends the scripted status and body. Stopped (and joined) by its destructor.

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class HttpTestServer {
public:
    HttpTestServer(int status, std::string body, std::string contentType = "text/plain")
        : m_status(status), m_body(std::move(body)), m_type(std::move(contentType)) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The port is left at 0, so the system picks a free one; getsockname below reads back
        // which.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        ::listen(m_fd, 8);
        // Started last, when the socket listens and the members the thread uses are all
        // constructed.
        m_thread = std::thread([this] { serve(); });
    }
    ~HttpTestServer() {
        // The flag ends the loop between clients, and the shutdown wakes a waiting accept. The
        // socket is closed only after the join, so the thread never works on a closed descriptor.
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        ::close(m_fd);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    void serve() {
        while (!m_stop) {
            const int client = ::accept(m_fd, nullptr, nullptr);
            if (client < 0)
                return;
            // A silent client holds up the thread, and with it the destructor's join, for about
            // ten seconds per read at most.
            timeval limit{10, 0};
            ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            std::string request;
            char buffer[4096];
            // The head may arrive in several pieces; the empty line marks its end.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(n));
            }
            {
                // Stored before the answer goes out, so a client that has its answer finds its
                // request in requests().
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(request.substr(0, request.find("\r\n")));
            }
            const std::string answer = "HTTP/1.1 " + std::to_string(m_status) + " Answer\r\nContent-Type: " + m_type +
                                       "\r\nContent-Length: " + std::to_string(m_body.size()) +
                                       "\r\nConnection: close\r\n\r\n" + m_body;
            size_t sent = 0;
            while (sent < answer.size()) {
                // MSG_NOSIGNAL turns a client that hung up early into an error return; otherwise
                // SIGPIPE could end the test program.
                const ssize_t n = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<size_t>(n);
            }
            ::close(client);
        }
    }

    int m_status;
    std::string m_body;
    std::string m_type;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
};
