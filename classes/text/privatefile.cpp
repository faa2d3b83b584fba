/*
 * Makes, replaces, copies and reads files without following a link at the path or touching another
 * user's file there. Writing and copying share one path: replaceable checks the target, besideTemp
 * opens a temporary file next to it, and finish syncs, checks again and renames. Reading opens
 * first and then judges the open descriptor.
 */
#include "privatefile.h"

#include "filetext.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Returns false so that a caller can give the reason and fail in one statement.
bool say(std::string* error, const std::string& text) {
    if (error)
        *error = text;
    return false;
}

// Nothing stands at the path, or a plain file of this user that may be replaced.
bool replaceable(const std::string& path) {
    struct stat st {};
    // lstat looks at a link itself, not at its target. An error other than "no such file" counts
    // as not replaceable.
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// A new file of a unique name beside path, of the mode; -1 when it cannot be made.
int besideTemp(const std::string& path, mode_t mode, std::string& temp) {
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".XXXXXX";
    // sizeof suffix counts the closing NUL, which mkostemp needs. The name stays in the target's
    // folder because rename cannot cross file systems.
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    temp = name.data();
    // mkostemp creates the file as 0600; fchmod then sets the mode exactly, whatever the umask.
    if (::fchmod(fd, mode) != 0) {
        ::close(fd);
        ::unlink(temp.c_str());
        return -1;
    }
    return fd;
}

// Closes the finished temporary file and renames it over path, or removes it.
bool finish(int fd, bool ok, const std::string& temp, const std::string& path, std::string* error) {
    // Relies on the errno the failed step left behind; EIO stands in when there is none, so a
    // failure never counts as code 0.
    int code = ok ? 0 : (errno ? errno : EIO);
    // The data must be on disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (code == 0 && ::fsync(fd) != 0)
        code = errno;
    // The descriptor is closed on success and failure alike, and the first error is the one kept.
    if (::close(fd) != 0 && code == 0)
        code = errno;
    // Checked again at the last moment: the rename replaces a link itself, never what it names.
    if (code == 0 && !replaceable(path))
        code = EEXIST;
    if (code == 0 && ::rename(temp.c_str(), path.c_str()) != 0)
        code = errno;
    if (code == 0)
        return true;
    ::unlink(temp.c_str());
    return say(error, code == EEXIST ? path + " is a link or another user's file" : std::strerror(code));
}

} // namespace

void private_makeSharedTemp() {
    // A folder that already exists is left with the mode it has.
    if (::mkdir("tmpdata", 0777) != 0)
        return;
    // The umask can only be read by setting it, so it is put back at once. With 022 the folder
    // becomes 0755 plus the sticky bit.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod("tmpdata", (0777 & ~mask) | S_ISVTX);
}

bool private_folderReady(const std::string& folder, std::string* error) {
    if (folder.empty())
        return say(error, "no user's folder");
    if (folder.rfind("tmpdata/", 0) == 0)
        private_makeSharedTemp();
    ::mkdir(folder.c_str(), 0700);
    // The result of mkdir is not looked at, since the folder usually exists already; what stands
    // there now is what counts.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        return say(error, folder + " cannot be made: " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return say(error, folder + " is not a folder");
    if (st.st_uid != ::geteuid())
        return say(error, folder + " belongs to another user");
    // 077 covers the group and other bits: 0750 leaves 050 and is refused, 0700 leaves 0.
    if ((st.st_mode & 077) != 0)
        return say(error, folder + " is open to other users");
    return true;
}

int private_createFile(const std::string& path, mode_t mode) {
    if (!replaceable(path)) {
        errno = EEXIST;
        return -1;
    }
    // O_EXCL below refuses a name that exists, so the old file has to go first. If something else
    // takes the name in between, the open fails instead of writing to it.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return -1;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    if (::fchmod(fd, mode) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return -1;
    }
    return fd;
}

bool private_writeFile(const std::string& path, const std::string& bytes, mode_t mode, std::string* error) {
    if (!replaceable(path))
        return say(error, path + " is a link or another user's file");
    std::string temp;
    const int fd = besideTemp(path, mode, temp);
    if (fd < 0)
        return say(error, std::strerror(errno));
    // Cleared so that finish does not report an error from an earlier call.
    errno = 0;
    return finish(fd, file_writeAll(fd, bytes.data(), bytes.size()), temp, path, error);
}

bool private_copyFile(const std::string& source, const std::string& target, mode_t mode) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat from {
    }, to{};
    // The source may be reached through a link, but it must be a plain file; a folder or a pipe is
    // refused.
    if (::fstat(in, &from) != 0 || !S_ISREG(from.st_mode)) {
        ::close(in);
        return false;
    }
    // A file copied onto itself is already in place.
    if (::stat(target.c_str(), &to) == 0 && from.st_dev == to.st_dev && from.st_ino == to.st_ino) {
        ::close(in);
        return true;
    }
    std::string temp;
    const int out = replaceable(target) ? besideTemp(target, mode, temp) : -1;
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(in, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // 0 is the end of the source; a negative count is a read error, and finish then
            // removes the partial copy.
            ok = got == 0;
            break;
        }
        if (!file_writeAll(out, chunk, static_cast<size_t>(got))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    return finish(out, ok, temp, target, nullptr);
}

int private_openOwn(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    // Checks the open descriptor, not the path, so the file judged is the very file that will be
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

bool private_readOwn(const std::string& path, std::string& bytes) {
    bytes.clear();
    const int fd = private_openOwn(path);
    if (fd < 0)
        return false;
    char chunk[8192];
    ssize_t got;
    while ((got = ::read(fd, chunk, sizeof chunk)) != 0) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // Drops what was read so far, so a caller never gets part of a file.
            bytes.clear();
            break;
        }
        bytes.append(chunk, static_cast<size_t>(got));
    }
    ::close(fd);
    return got == 0;
}
