#include "loginlocks.h"

#include "msgseam.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

struct HeldLock {
    std::string path;
    int fd = -1;
};

// Owned here: the lock files this process holds, from the end of a start sequence to the next
// one or the end of the program.
std::vector<HeldLock>& held() {
    static std::vector<HeldLock> files;
    return files;
}

bool lockFirstBytes(int fd, short type) {
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 4;
    return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

// Opens and locks the file; -1 when another holds it. A file deleted by its holder between our
// open and our lock is opened again, so the lock is always on the file the name shows.
int takeOne(const std::string& path, bool* refused) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0)
            return -1;
        if (!lockFirstBytes(fd, F_WRLCK)) {
            *refused = errno == EAGAIN || errno == EACCES;
            ::close(fd);
            return -1;
        }
        struct stat opened {}, named {};
        if (::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
            opened.st_dev == named.st_dev)
            return fd;
        ::close(fd);
    }
    return -1;
}

} // namespace

std::string loginlock_path(const std::string& basePath, int module, const std::string& client) {
    static const char* const parts[] = {"", "gl.", "ar.", "ap.", "inv.", "pay."};
    const char* part = module >= 1 && module <= 5 ? parts[module] : "";
    return basePath + "/qorlogins." + part + client + ".LOCK";
}

bool loginlock_take(const std::string& basePath, const std::string& client) {
    loginlock_release();
    for (int module : {1, 2, 3, 4, 5, 0}) {
        const std::string path = loginlock_path(basePath, module, client);
        bool refused = false;
        int fd = takeOne(path, &refused);
        if (fd < 0) {
            loginlock_release();
            msg_box(refused ? "A Close Out is already running for client " + client : "Could not create " + path,
                    "Close Outs");
            return false;
        }
        held().push_back({path, fd});
    }
    return true;
}

bool loginlock_takeModule(const std::string& basePath, int module, const std::string& client) {
    const std::string path = loginlock_path(basePath, module, client);
    bool refused = false;
    int fd = takeOne(path, &refused);
    if (fd < 0) {
        msg_box(refused ? "A Close Out is already running for client " + client : "Could not create " + path,
                "Close Outs");
        return false;
    }
    held().push_back({path, fd});
    return true;
}

void loginlock_release() {
    for (HeldLock& h : held()) {
        // Deleted while still locked, so nobody takes the name between the unlock and the delete.
        ::unlink(h.path.c_str());
        lockFirstBytes(h.fd, F_UNLCK);
        ::close(h.fd);
    }
    held().clear();
}

int loginlock_heldCount() {
    return static_cast<int>(held().size());
}
