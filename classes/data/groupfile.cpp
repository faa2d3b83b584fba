/*
 * Writes the bytes to a uniquely named file beside the target, gives it the target's mode, and
 * only then hands both names to isam_replaceFile. The first failure is kept in code, which skips
 * the steps after it and leads to the unlink.
 */
#include "groupfile.h"

#include "filetext.h"
#include "isam.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool groupfile_replace(const std::string& path, const std::string& bytes, std::string* error) {
    auto fail = [error](int code) {
        if (error)
            *error = std::strerror(code);
        return false;
    };
    if (path.empty())
        return fail(ENOENT);
    std::string temp = path + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    struct stat old {};
    mode_t mode = stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : file_newFileMode();
    int code = 0;
    const char* at = bytes.data();
    // A write may take only part of the bytes, so the loop moves on by n; EINTR just repeats it.
    for (std::size_t left = bytes.size(); left > 0 && code == 0;) {
        ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno != EINTR)
            code = errno;
        else if (n > 0)
            at += n, left -= static_cast<std::size_t>(n);
    }
    // mkostemp creates the file readable by its owner alone, so the mode is set explicitly.
    if (code == 0 && fchmod(fd, mode) != 0)
        code = errno;
    if (::close(fd) != 0 && code == 0)
        code = errno;
    if (code == 0 && isam_replaceFile(temp.c_str(), path.c_str()) != 0)
        code = EIO;
    if (code != 0) {
        unlink(temp.c_str());
        return fail(code);
    }
    return true;
}
