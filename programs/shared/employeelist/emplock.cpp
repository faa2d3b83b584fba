/*
 * Locks the first four bytes of a file through an open file description, so the lock belongs to
 * the descriptor and ends when that is closed.
 */
#include "emplock.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

bool lockBytes(int fd, short type) {
    // The braces also zero l_pid, which this kind of lock requires.
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 4;
    return fcntl(fd, F_OFD_SETLK, &range) == 0;
}

} // namespace

CEmployeeProgramLock::~CEmployeeProgramLock() {
    Release();
}

bool CEmployeeProgramLock::Hold(const std::string& path) {
    return take(path, F_RDLCK);
}

bool CEmployeeProgramLock::HoldAlone(const std::string& path) {
    return take(path, F_WRLCK);
}

bool CEmployeeProgramLock::take(const std::string& path, short type) {
    // The old lock goes first, so a failed call leaves nothing held.
    Release();
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return false;
    if (!lockBytes(m_fd, type)) {
        Release();
        return false;
    }
    return true;
}

void CEmployeeProgramLock::Release() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool CEmployeeProgramLock::IsFree(const std::string& path) {
    // No O_CREAT: asking must not create the file.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool free = lockBytes(fd, F_WRLCK);
    ::close(fd);
    return free;
}
