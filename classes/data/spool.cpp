#include "spool.h"

#include "isam.h"
#include "sessionenvironment.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace {

enum class SpoolState { NotProbed, On, Off };

// Owned by the spool: probed once per run.
SpoolState g_state = SpoolState::NotProbed;

constexpr int kLockAttempts = 100;
constexpr int kFileAttempts = 10;

// Shared files of the spool folder: created 0666 less the umask so that every user of the data
// folder can append, never through a symbolic link, and only when they are plain files.
int openShared(const std::string& name, int flags) {
    int fd = open(name.c_str(), flags | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool lockByte(int fd, long offset) {
    struct flock lk {};
    lk.l_type = F_WRLCK;
    lk.l_whence = SEEK_SET;
    lk.l_start = offset;
    lk.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &lk) == 0;
}

void logWait(const std::string& folder, int attempts, int userId) {
    int fd = openShared(folder + "/.LOCKING.log", O_WRONLY | O_APPEND);
    if (fd < 0)
        return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    char line[160];
    int n = std::snprintf(line, sizeof line, "%s - windows waited %d for lock (user:%d)\n", when, attempts,
                          userId);
    (void)!write(fd, line, static_cast<size_t>(n));
    close(fd);
}

void changeHook(const char* fileName, long address, const char* type) {
    spool_writeChange(fileName, address, type);
}

// Every program that links the class library spools the kit's writes.
const bool g_hooked = (isam_setChangeHook(changeHook), true);

} // namespace

// Named by the class library's link options, so that the spool is linked into every program.
extern "C" const bool qor_spoolLinked = g_hooked;

std::string spool_unixPath(const char* dataFileName) {
    std::string name = dataFileName ? dataFileName : "";
    for (char& c : name) {
        if (c == '\\')
            c = '/';
    }
    std::string base = g_session.winBasePath;
    if (base.size() >= 2 && base.compare(base.size() - 2, 2, "//") == 0)
        base.pop_back();
    std::string baseSlashed = base;
    for (char& c : baseSlashed) {
        if (c == '\\')
            c = '/';
    }
    // Only a name inside the base path loses it; any other name is kept whole.
    std::string rest = name;
    if (!base.empty() && name.compare(0, baseSlashed.size(), baseSlashed) == 0)
        rest = name.substr(baseSlashed.size());
    std::string unix = g_session.unixBasePath;
    if (!(!unix.empty() && unix.back() == '/') && !(!rest.empty() && rest.front() == '/'))
        unix += "/";
    return unix + rest;
}

void spool_resetState() {
    g_state = SpoolState::NotProbed;
}

void spool_writeChange(const char* dataFileName, long address, const char* type) {
    if (g_state == SpoolState::Off)
        return;
    // No base path means no spool folder, never one at the filesystem root.
    if (g_session.winBasePath.empty()) {
        g_state = SpoolState::Off;
        return;
    }
    std::string unixPath = spool_unixPath(dataFileName);
    std::string folder = g_session.winBasePath + "/rowmirror/spool";
    if (g_state == SpoolState::NotProbed) {
        g_state = access(folder.c_str(), R_OK) == 0 ? SpoolState::On : SpoolState::Off;
        if (g_state == SpoolState::Off)
            return;
    }

    const int userId = g_session.userId;
    // Without a user id the lock byte is 0; the file keeps the id it has.
    const long lockOffset = userId >= 0 ? userId : 0;
    int lockFd = -1;
    int attempt = 0;
    for (; attempt < kLockAttempts; ++attempt) {
        lockFd = openShared(folder + "/.LOCKING", O_RDWR);
        if (lockFd < 0)
            continue;
        if (lockByte(lockFd, lockOffset))
            break;
        close(lockFd);
        lockFd = -1;
        std::this_thread::sleep_for(std::chrono::milliseconds((attempt + 1) * 15));
    }
    if (attempt > 0)
        logWait(folder, attempt, userId);

    std::string record = std::string("START\nTYPE:") + (type ? type : "") +
                         "\nSOURCE:WINDOWS\nFILE:" + unixPath + "\nDRN:" + std::to_string(address) +
                         "\nEND\n";
    for (int n = 0; n < kFileAttempts; ++n) {
        char file[64];
        if (n == 0)
            std::snprintf(file, sizeof file, "/sqlupdate.%d", userId);
        else
            std::snprintf(file, sizeof file, "/sqlupdate.%d-%d.%d", static_cast<int>(getpid()), n, userId);
        int fd = openShared(folder + file, O_WRONLY | O_APPEND);
        if (fd < 0)
            continue;
        // One write, so that the mirror service never sees half a record.
        (void)!write(fd, record.data(), record.size());
        close(fd);
        break;
    }
    if (lockFd >= 0)
        close(lockFd);
}
