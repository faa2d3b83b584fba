#include "viewercontrol.h"

#include "session.h"
#include "sessionenvironment.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool safeFolder(const std::string& folder) {
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

int openPrivate(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        ::close(fd);
        return -1;
    }
    fchmod(fd, 0600);
    return fd;
}

} // namespace

std::string viewer_privateFolder() {
    std::string folder = g_session.userTempFolder;
    if (folder.empty())
        folder = "tmpdata/" + session_userFolderName(g_session.user);
    ::mkdir("tmpdata", 0777);
    ::mkdir(folder.c_str(), 0700);
    return safeFolder(folder) ? folder : std::string();
}

std::string viewer_controlFileName() {
    const std::string folder = viewer_privateFolder();
    if (folder.empty())
        return folder;
    return folder + "/pagepeek." + std::to_string(g_session.userId);
}

bool viewer_writeControlFile(const std::vector<std::pair<std::string, std::string>>& keys) {
    const std::string path = viewer_controlFileName();
    if (path.empty())
        return false;
    std::string text;
    for (const auto& [key, value] : keys)
        text += "<" + key + ">" + value + "</" + key + ">\n";
    const int fd = openPrivate(path);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return ::close(fd) == 0 && done == text.size();
}

FILE* viewer_createPrintFile(std::string& path) {
    path.clear();
    const std::string folder = viewer_privateFolder();
    if (folder.empty())
        return nullptr;
    path = folder + "/printtmp." + std::to_string(g_session.userId);
    const int fd = openPrivate(path);
    if (fd < 0)
        return nullptr;
    FILE* stream = fdopen(fd, "wb");
    if (!stream)
        ::close(fd);
    return stream;
}
