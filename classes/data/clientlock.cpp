/*
 * Locks the first byte of a client's lock file, shared or exclusive, without ever waiting, and
 * keeps a locked note for each shared holder that gave its name. acquire drops an earlier hold,
 * opens and locks the file, then writes the note; release undoes both. The locks live as long as
 * their descriptors stay open. holders walks the notes folder and tests each note's lock, so a
 * note whose program has ended is found unlocked and is removed.
 */
#include "clientlock.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An empty folder stays empty, so the names are then relative to the current directory.
std::string folderOf(const std::string& folder) {
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

std::string notesFolder(const std::string& folder, const std::string& client) {
    return folderOf(folder) + "qorclient." + client + ".in";
}

bool setLock(int fd, short type) {
    // Zeroed first because open-file-description locks need l_pid to be 0.
    struct flock lk {};
    lk.l_type = type;
    lk.l_whence = SEEK_SET;
    lk.l_start = 0;
    lk.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &lk) == 0;
}

} // namespace

CClientLock::~CClientLock() {
    release();
}

std::string CClientLock::fileName(const std::string& client) {
    return "qorclient." + client + ".lck";
}

bool CClientLock::acquire(const std::string& folder, const std::string& client, Mode mode,
                          const std::string& holder) {
    release();
    m_refusedByHolder = false;
    int fd = ::open((folderOf(folder) + fileName(client)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                    0666);
    if (fd < 0)
        return false;
    if (!setLock(fd, mode == Shared ? F_RDLCK : F_WRLCK)) {
        // errno is read before the close, which may change it; these two values mean a conflicting
        // lock.
        m_refusedByHolder = errno == EAGAIN || errno == EACCES;
        ::close(fd);
        return false;
    }
    m_fd = fd;
    if (mode == Shared && !holder.empty()) {
        // The note is a courtesy for the close's message: a folder that takes none still works.
        const std::string notes = notesFolder(folder, client);
        ::mkdir(notes.c_str(), 0777);
        char host[64] = {};
        ::gethostname(host, sizeof host - 1);
        // Host and process id, so programs on different machines sharing the folder get different
        // notes.
        m_notePath = notes + "/" + host + "." + std::to_string(::getpid());
        ::unlink(m_notePath.c_str());
        m_noteFd = ::open(m_notePath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        // The write lock makes the read-lock test in holders report a conflict while this program
        // lives.
        if (m_noteFd >= 0 && setLock(m_noteFd, F_WRLCK)) {
            const std::string text = holder + "\n";
            if (::write(m_noteFd, text.data(), text.size()) < 0) {
                // A note that could not be written names no one; the hold stands.
            }
        } else if (m_noteFd >= 0) {
            ::close(m_noteFd);
            m_noteFd = -1;
        }
    }
    return true;
}

void CClientLock::release() {
    if (m_noteFd >= 0) {
        ::unlink(m_notePath.c_str());
        ::close(m_noteFd);
    }
    m_noteFd = -1;
    m_notePath.clear();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool CClientLock::upgrade() {
    // Changes the lock on the same descriptor; when refused, the shared lock stays.
    return m_fd >= 0 && setLock(m_fd, F_WRLCK);
}

void CClientLock::downgrade() {
    if (m_fd >= 0)
        setLock(m_fd, F_RDLCK);
}

std::vector<std::string> CClientLock::holders(const std::string& folder, const std::string& client,
                                              const CClientLock* own) {
    std::vector<std::string> found;
    const std::string notes = notesFolder(folder, client);
    DIR* dir = ::opendir(notes.c_str());
    if (!dir)
        return found;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = notes + "/" + name;
        // The own note would be opened anew below, and a new open file description meets the lock
        // like another program's.
        if (own && path == own->m_notePath)
            continue;
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        struct flock lk {};
        lk.l_type = F_RDLCK;
        lk.l_whence = SEEK_SET;
        lk.l_start = 0;
        lk.l_len = 1;
        if (fcntl(fd, F_OFD_GETLK, &lk) == 0 && lk.l_type == F_UNLCK) {
            ::unlink(path.c_str()); // its program is gone
        } else {
            char text[256] = {};
            const ssize_t got = ::read(fd, text, sizeof text - 1);
            std::string holder(text, got > 0 ? static_cast<size_t>(got) : 0);
            while (!holder.empty() && (holder.back() == '\n' || holder.back() == '\r'))
                holder.pop_back();
            found.push_back(holder.empty() ? "(Unknown)" : holder);
        }
        ::close(fd);
    }
    ::closedir(dir);
    return found;
}
