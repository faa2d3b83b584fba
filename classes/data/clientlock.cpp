#include "clientlock.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

CClientLock::~CClientLock() {
    release();
}

std::string CClientLock::fileName(const std::string& client) {
    return "qorclient." + client + ".lck";
}

bool CClientLock::acquire(const std::string& folder, const std::string& client, Mode mode) {
    release();
    m_refusedByHolder = false;
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    int fd = ::open((dir + fileName(client)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return false;
    struct flock lk {};
    lk.l_type = mode == Shared ? F_RDLCK : F_WRLCK;
    lk.l_whence = SEEK_SET;
    lk.l_start = 0;
    lk.l_len = 1;
    if (fcntl(fd, F_OFD_SETLK, &lk) != 0) {
        m_refusedByHolder = errno == EAGAIN || errno == EACCES;
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void CClientLock::release() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
