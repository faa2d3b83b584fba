#include "printtmp.h"

#include "datapath.h"
#include "sessionenvironment.h"

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

std::string printtmp_create(FILE** stream) {
    *stream = nullptr;
    std::string user = g_session.user.empty() ? std::string("nouser") : g_session.user;
    for (char& c : user) {
        if (c == '/' || c == ' ')
            c = '_';
    }
    const std::string pattern = db_dataDirectory() + "printtmp." + user + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return pattern;
    // A data folder's files are shared by the office: 0666 less the umask, as the kit makes them.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    *stream = fdopen(fd, "wb");
    if (!*stream)
        ::close(fd);
    return name.data();
}
