/*
 * Builds the names of the viewer's two files from the private folder and the user id, and creates
 * the files with mode 0600. An empty folder name from session_privateFolder means refusal, and
 * each function passes that on as its own failure value.
 */
#include "viewercontrol.h"

#include "privatefile.h"
#include "session.h"
#include "sessionenvironment.h"

#include <unistd.h>

std::string viewer_controlFileName() {
    const std::string folder = session_privateFolder();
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
    return private_writeFile(path, text, 0600);
}

FILE* viewer_createPrintFile(std::string& path) {
    path.clear();
    const std::string folder = session_privateFolder();
    if (folder.empty())
        return nullptr;
    // Set before the file is made, so path keeps the name even when creation fails.
    path = folder + "/printtmp." + std::to_string(g_session.userId);
    const int fd = private_createFile(path, 0600);
    if (fd < 0)
        return nullptr;
    // On success the stream owns the descriptor and fclose closes both; on failure it must be
    // closed here.
    FILE* stream = fdopen(fd, "wb");
    if (!stream)
        ::close(fd);
    return stream;
}
