/*
 * Carries small fixed-size messages between processes over Unix packet sockets, with one
 * connection per message. Both ends derive the same path from the id through menumsg_socketPath,
 * so the id is all they need to share. A sender connects, writes one packet and either closes at
 * once (post) or keeps the connection open for a one-byte acknowledgement (send). The listener
 * accepts each connection, checks the peer's user, runs the handler and only then writes that
 * byte, which ends the sender's wait.
 */
#include "menumessage.h"

#include "process.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// One message is one packet of this layout; sender and menu run on the same machine.
struct Packet {
    std::uint32_t message;
    // Fills the gap before the 64-bit fields, so the packet is 4 + 4 + 8 + 8 = 24 bytes with no
    // padding left uninitialised.
    std::uint32_t reserved;
    std::int64_t wParam;
    std::int64_t lParam;
};

bool makeAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // The terminating zero must fit too: with Linux's 108-byte sun_path a path of 107 characters
    // passes and one of 108 is refused rather than cut short.
    if (path.empty() || path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Connected to the menu, the packet written; -1 when the menu is not there.
int connectAndWrite(long long menuId, unsigned message, long long wParam, long long lParam) {
    sockaddr_un addr;
    if (!makeAddress(menumsg_socketPath(menuId), addr))
        return -1;
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    Packet p{message, 0, wParam, lParam};
    // Connecting succeeds as soon as the listener's queue takes the connection, before the menu
    // accepts it. The socket is non-blocking, so a full queue fails here instead of stalling the
    // sender, and MSG_NOSIGNAL turns a vanished peer into an error instead of SIGPIPE.
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        send(fd, &p, sizeof p, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof p)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool waitReadable(int fd, int timeoutMs) {
    pollfd pfd{fd, POLLIN, 0};
    int rc;
    do {
        rc = poll(&pfd, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
}

} // namespace

std::string menumsg_socketPath(long long menuId) {
    if (menuId == 0)
        return {};
    std::string folder = proc_privateFolder();
    if (folder.empty())
        return {};
    return folder + "/menu-" + std::to_string(menuId) + ".sock";
}

bool menumsg_post(long long menuId, unsigned message, long long wParam, long long lParam) {
    int fd = connectAndWrite(menuId, message, wParam, lParam);
    if (fd < 0)
        return false;
    // The packet already sits in the menu's receive queue and outlives this close.
    close(fd);
    return true;
}

bool menumsg_send(long long menuId, unsigned message, long long wParam, long long lParam, int timeoutMs) {
    int fd = connectAndWrite(menuId, message, wParam, lParam);
    if (fd < 0)
        return false;
    char ack = 0;
    // A connection closed without an acknowledgement also wakes the poll, but recv then returns 0,
    // so only a real byte counts as answered.
    bool answered = waitReadable(fd, timeoutMs) && recv(fd, &ack, 1, MSG_DONTWAIT) == 1;
    close(fd);
    return answered;
}

MenuMessageListener::MenuMessageListener(long long menuId) {
    path_ = menumsg_socketPath(menuId);
    sockaddr_un addr;
    if (!makeAddress(path_, addr))
        return;
    // A socket left behind by a menu that crashed; anything else at that name stays.
    struct stat st {};
    if (lstat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        unlink(path_.c_str());
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 64) != 0) {
        close(fd);
        return;
    }
    chmod(path_.c_str(), 0600);
    fd_ = fd;
}

MenuMessageListener::~MenuMessageListener() {
    if (fd_ >= 0) {
        close(fd_);
        unlink(path_.c_str());
    }
}

int MenuMessageListener::receive(const std::function<void(const MenuMessage&)>& handler, int timeoutMs) {
    if (fd_ < 0 || !waitReadable(fd_, timeoutMs))
        return 0;
    int handled = 0;
    for (;;) {
        int conn = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (conn < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        ucred cred{};
        socklen_t len = sizeof cred;
        Packet p{};
        // The user is checked first, so a foreign peer never costs the one-second wait for its
        // packet. MSG_TRUNC makes recv report the packet's full length, so an oversized packet
        // fails the comparison as a short one does.
        bool ok = getsockopt(conn, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid() &&
                  waitReadable(conn, 1000) &&
                  recv(conn, &p, sizeof p, MSG_DONTWAIT | MSG_TRUNC) == static_cast<ssize_t>(sizeof p);
        if (ok) {
            MenuMessage m;
            m.message = p.message;
            m.wParam = p.wParam;
            m.lParam = p.lParam;
            m.senderPid = cred.pid;
            m.senderUid = cred.uid;
            handler(m);
            ++handled;
            char ack = 1;
            send(conn, &ack, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        close(conn);
    }
    return handled;
}
