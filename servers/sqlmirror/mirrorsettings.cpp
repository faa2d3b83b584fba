/*
 * Reads the service's settings from a file of key=value lines into a MirrorSettings.
 * mirror_loadSettings checks the file's owner and mode, reads it whole, then takes it line by line
 * with trimmed and positiveNumber as helpers. Values gather in a local object that replaces the
 * caller's only after the last check, so a failure leaves the caller's settings as they were and
 * puts the reason in error.
 */
#include "mirrorsettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// The carriage return is among the trimmed characters, so files with Windows line ends read the
// same.
std::string trimmed(std::string_view text) {
    std::size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos)
        return {};
    std::size_t end = text.find_last_not_of(" \t\r");
    return std::string(text.substr(begin, end - begin + 1));
}

// Accepts 1 to 65535, for the port and the poll seconds alike. "80x" fails because the conversion
// stops at the x, and a number too large for long ends above the limit. out is left alone on
// failure.
bool positiveNumber(const std::string& text, int& out) {
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value <= 0 || value > 65535)
        return false;
    out = static_cast<int>(value);
    return true;
}

} // namespace

bool mirror_loadSettings(const std::string& path, MirrorSettings& settings, std::string& error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = "cannot read the settings file " + path;
        return false;
    }
    // The open descriptor is examined, not the path, so the checks hold for the very file that is
    // read. Mode 0640 & 077 leaves 040 and is refused; 0600 and 0400 pass.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) != 0 || st.st_uid != geteuid()) {
        close(fd);
        error = "the settings file " + path + " must be a file of this user that only its owner can read (0600)";
        return false;
    }
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(n));
    close(fd);

    // Declared after the read loop, because from here on the name hides the system call.
    MirrorSettings read;
    int lineNumber = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = trimmed(std::string_view(bytes).substr(pos, end - pos));
        pos = end + 1;
        ++lineNumber;
        if (line.empty() || line[0] == '#')
            continue;
        // The first equals sign divides the line, so a value such as a password may contain more
        // of them.
        std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            error = path + " line " + std::to_string(lineNumber) + ": not key=value";
            return false;
        }
        std::string key = trimmed(std::string_view(line).substr(0, equals));
        std::string value = trimmed(std::string_view(line).substr(equals + 1));
        bool ok = true;
        // A repeated key overwrites the earlier value, except data, which adds a folder each time.
        // An empty data line matches no branch and is reported as an unknown key.
        if (key == "spool")
            read.spoolFolder = value;
        else if (key == "data" && !value.empty())
            read.dataFolders.push_back(value);
        else if (key == "socket")
            read.socket = value;
        else if (key == "host")
            read.host = value;
        else if (key == "port")
            ok = positiveNumber(value, read.port);
        else if (key == "user")
            read.user = value;
        else if (key == "password")
            read.password = value;
        else if (key == "database")
            read.database = value;
        else if (key == "log")
            read.logFile = value;
        else if (key == "poll")
            ok = positiveNumber(value, read.pollSeconds);
        else {
            error = path + " line " + std::to_string(lineNumber) + ": unknown key " + key;
            return false;
        }
        if (!ok) {
            error = path + " line " + std::to_string(lineNumber) + ": " + key + " must be a positive number";
            return false;
        }
    }
    // Host, socket, password and log may stay empty; these three may not.
    for (auto [value, key] : {std::pair{&read.spoolFolder, "spool"}, std::pair{&read.user, "user"},
                              std::pair{&read.database, "database"}}) {
        if (value->empty()) {
            error = path + ": " + key + " is missing";
            return false;
        }
    }
    if (read.dataFolders.empty()) {
        error = path + ": data is missing (a data folder whose files the mirror holds, one line each)";
        return false;
    }
    settings = std::move(read);
    return true;
}
