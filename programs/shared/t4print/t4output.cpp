#include "t4output.h"

#include "datapath.h"
#include "msgseam.h"
#include "sessionenvironment.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

std::string t4output_pdfPath(const char* stem) {
    if (g_session.payAlone)
        return db_dataDirectory() + stem + ".pdf";
    const std::string folder = g_session.userTempFolder.empty() ? "tmpdata/" + g_session.user : g_session.userTempFolder;
    ::mkdir("tmpdata", 0777);
    ::mkdir(folder.c_str(), 0700);
    std::error_code ec;
    const std::string cwd = std::filesystem::current_path(ec).string();
    char name[64];
    std::snprintf(name, sizeof name, "%s-%d.pdf", stem, g_session.userId);
    return cwd + "/" + folder + "/" + name;
}

bool t4output_removeOld(const std::string& path) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT)
        return true;
    msg_box("PDF File is locked, close PDF and retry", "File Locked");
    return false;
}
