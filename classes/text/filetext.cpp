/*
 * Reads lines and whole files, looks up file status and writes files. The line readers share
 * readRest but report the end of the file differently. For a last line without a line feed, the
 * file_readLine and file_readSettingLine functions return their end-of-file result with the text
 * filled in. The file_getLine pair returns 0 for such a line and -1 only when no character is
 * left.
 */
#include "filetext.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Reads up to the line feed into line, keeping at most max characters. A carriage return is
// dropped except as the first character when keepFirst is set. 0 when a line feed ended the
// line, 1 at the end of the file.
int readRest(FILE* file, std::string& line, std::size_t max, bool keepFirst) {
    bool first = true;
    for (;;) {
        int c = getc(file);
        if (c == EOF)
            return 1;
        if (c == '\n')
            return 0;
        if (c == '\r' && !(keepFirst && first))
            continue;
        first = false;
        // Characters past max are still read and dropped, so the next call begins at the next
        // line.
        if (line.size() < max)
            line.push_back(static_cast<char>(c));
    }
}

// The buffer needs max + 1 bytes, the last for the NUL.
void copyOut(const std::string& line, char* buffer, int max) {
    std::size_t length =
        line.size() < static_cast<std::size_t>(max) ? line.size() : static_cast<std::size_t>(max);
    memcpy(buffer, line.data(), length);
    buffer[length] = '\0';
}

int limit(int max) {
    return max < 0 ? 0 : max;
}

} // namespace

int file_readLine(std::string& line, FILE* file) {
    line.clear();
    return readRest(file, line, std::string::npos, false);
}

int file_readLineMax(char* buffer, FILE* file, int max) {
    max = limit(max);
    std::string line;
    int result = readRest(file, line, static_cast<std::size_t>(max), false);
    copyOut(line, buffer, max);
    return result;
}

int file_readSettingLine(std::string& line, FILE* file) {
    return file_readLine(line, file) == 0 ? 0 : -1;
}

int file_readSettingLineMax(char* buffer, FILE* file, int max) {
    return file_readLineMax(buffer, file, max) == 0 ? 0 : -1;
}

int file_getLine(std::string& line, FILE* file) {
    int c = getc(file);
    if (c == EOF)
        return -1;
    // The character goes back so that readRest sees the whole line; as keepFirst is set, a blank
    // "\r\n" line gives "\r".
    ungetc(c, file);
    line.clear();
    readRest(file, line, std::string::npos, true);
    return 0;
}

int file_getLineMax(char* buffer, FILE* file, int max) {
    max = limit(max);
    int c = getc(file);
    if (c == EOF)
        return -1;
    ungetc(c, file);
    std::string line;
    readRest(file, line, static_cast<std::size_t>(max), true);
    copyOut(line, buffer, max);
    return 0;
}

int file_getStatus(int mode, const char* path, struct stat* out) {
    if (path == nullptr)
        return 0;
    // Only the access part of mode is used, so flags such as O_CREAT or O_TRUNC cannot create or
    // empty the file. A file that may not be opened with that access gives 0.
    int fd = open(path, (mode & O_ACCMODE) | O_CLOEXEC);
    if (fd < 0)
        return 0;
    int result = fstat(fd, out) == 0 ? 1 : 0;
    close(fd);
    return result;
}

int file_existsWithExt(const char* folder, const char* name, const char* extension) {
    struct stat status {};
    std::string base = std::string(folder ? folder : "") + "/" + (name ? name : "");
    if (extension != nullptr && extension[0] != '\0' && stat((base + "." + extension).c_str(), &status) == 0)
        return 1;
    return stat(base.c_str(), &status) == 0 ? 1 : 0;
}

// One write may take only part of the data, so data and size advance until nothing is left. A
// write of 0 bytes counts as a failure, which keeps the loop from running forever.
bool file_writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool file_readAll(const char* path, std::string& bytes) {
    bytes.clear();
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return false;
    char chunk[8192];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, got);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart, and a
    // partial read is thrown away.
    bool ok = !std::ferror(file);
    std::fclose(file);
    if (!ok)
        bytes.clear();
    return ok;
}

bool file_replaceContents(const char* path, const std::string& bytes, std::string* error) {
    auto fail = [error](int code) {
        if (error)
            *error = std::strerror(code);
        return false;
    };
    if (!path || !*path)
        return fail(ENOENT);
    // The temporary file lies in the folder of path because rename cannot cross file systems;
    // until the rename, path keeps its old contents.
    std::string temp = std::string(path) + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return fail(errno);
    struct stat old {};
    mode_t mode;
    if (stat(path, &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode = file_newFileMode();
    }
    int code = 0;
    const char* at = bytes.data();
    for (std::size_t left = bytes.size(); left > 0 && code == 0;) {
        ssize_t n = write(fd, at, left);
        if (n < 0 && errno != EINTR)
            code = errno;
        else if (n > 0)
            at += n, left -= static_cast<std::size_t>(n);
    }
    // mkstemp creates the file with mode 0600, so the old file's mode, or that of a new file, has
    // to be set.
    if (code == 0 && fchmod(fd, mode) != 0)
        code = errno;
    // The data must reach the disk before the rename, or a crash could leave path naming an
    // incomplete file.
    if (code == 0 && fsync(fd) != 0)
        code = errno;
    if (close(fd) != 0 && code == 0)
        code = errno;
    if (code == 0 && std::rename(temp.c_str(), path) != 0)
        code = errno;
    if (code != 0) {
        unlink(temp.c_str());
        return fail(code);
    }
    return true;
}

// umask returns the mask only while setting another, so it is set to 0 and put back at once. A
// mask of 022 gives 0644.
mode_t file_newFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}
