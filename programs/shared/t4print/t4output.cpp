/*
 * Chooses the path a T4 PDF is written to and clears an earlier file there; a refused folder gives
 * an empty path, which t4output_removeOld turns into false, so that one result covers both
 * failures.
 */
#include "t4output.h"

#include "datapath.h"
#include "msgseam.h"
#include "session.h"
#include "sessionenvironment.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

std::string t4output_pdfPath(const char* stem) {
    if (g_session.payAlone)
        return db_dataDirectory() + stem + ".pdf";
    // The slips hold every employee's SIN: only into a folder no one else can reach.
    const std::string folder = session_privateFolder();
    if (folder.empty()) {
        msg_box("Your private folder tmpdata/" + session_userFolderName(g_session.user) +
                    " is not a folder of yours closed to other users: remove it and try again",
                "Private Folder");
        return {};
    }
    std::error_code ec;
    const std::string cwd = std::filesystem::current_path(ec).string();
    char name[64];
    // The user id ends the name: stem "T4s" and id 7 give "T4s-7.pdf".
    std::snprintf(name, sizeof name, "%s-%d.pdf", stem, g_session.userId);
    return cwd + "/" + folder + "/" + name;
}

bool t4output_removeOld(const std::string& path) {
    if (path.empty())
        return false; // no safe folder, already said
    // A file that was not there counts as removed; other errors mean it stays.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT)
        return true;
    msg_box("PDF File is locked, close PDF and retry", "File Locked");
    return false;
}
