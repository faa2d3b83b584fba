#include "printfile.h"

#include "session.h"

#include <sys/stat.h>
#include <unistd.h>

FILE* printfile_create(const std::string& dataFolder, const std::string& user, std::string* path) {
    std::string folder = dataFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::string name = folder + "/printtmp." + session_userFolderName(user) + ".XXXXXX";
    *path = name;
    int fd = mkstemp(name.data());
    if (fd < 0)
        return nullptr;
    // A data-folder file: as open to the office as the kit's files (0666 less the umask).
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(name.c_str());
        return nullptr;
    }
    *path = name;
    return file;
}
