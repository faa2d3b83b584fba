/*
 * Fills the session record from the control file and builds file names in other modules' folders.
 * Parsing sets the port default, stores each "key=value" line in its g_session field, then fills
 * in the client and prepares the temporary folders, which depend on the settings just read. The
 * name builder uses those module folders later, by switching the data path and client for one
 * call, so db_isSetUp must already hold.
 */
#include "controlfile.h"

#include "datapath.h"
#include "filetext.h"
#include "msgseam.h"
#include "privatefile.h"
#include "session.h"
#include "sessionenvironment.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

// Folders that several users share are made with the umask's view of 0777; the user's own
// temporary folder is private.
void makeFolder(const std::string& path, mode_t mode) {
    // The result is not looked at, so a folder that already exists is no error.
    if (!path.empty())
        mkdir(path.c_str(), mode);
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    // The search resumes behind the inserted text, so a replacement that itself contains the
    // pattern is not expanded again.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

void storeSetting(const std::string& key, const std::string& value) {
    SessionEnvironment& s = g_session;
    struct Key {
        const char* name;
        std::string* field;
    };
    // Each name points straight at its g_session field. Names must match exactly, a key not listed
    // is ignored, and a repeated key keeps its last value.
    const Key keys[] = {{"inv", &s.invPath},
                        {"ar", &s.arPath},
                        {"ap", &s.apPath},
                        {"af", &s.afPath},
                        {"gl", &s.glPath},
                        {"pay", &s.payPath},
                        {"afdbfiles", &s.afDbFiles},
                        {"server", &s.server},
                        {"version", &s.version},
                        {"winbasepath", &s.winBasePath},
                        {"profilename", &s.profileName}};
    if (key == "serverport") {
        s.serverPort = std::atoi(value.c_str());
        return;
    }
    for (const Key& k : keys)
        if (key == k.name)
            *k.field = value;
}

} // namespace

int session_parseControlFile(int fatal) {
    SessionEnvironment& s = g_session;
    const char* name = session_getEnv("QORCTLFILE");
    if (!name) {
        msg_box("Control file not defined");
        return 0;
    }
    const std::string path = name;
    std::error_code ec;
    // Opened for reading only: a control file the user may not change is still there.
    std::FILE* file = std::filesystem::is_directory(path, ec) ? nullptr : std::fopen(path.c_str(), "rb");
    if (!file) {
        msg_box("Cannot find Control File");
        return 0;
    }
    // Set before the lines are read, so that a serverport line can override it.
    s.serverPort = 6543;
    std::string line;
    while (file_readSettingLine(line, file) == 0) {
        if (line.empty() || line[0] == '#')
            continue;
        // Splitting at the first '=' lets a value contain more of them: "server=a=b" stores "a=b".
        // A line without one is skipped.
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            storeSetting(line.substr(0, eq), line.substr(eq + 1));
    }
    std::fclose(file);
    // Done once all lines are in: with client "01", "db%%" becomes "db01".
    replaceAll(s.afDbFiles, "%%", s.invClient);

    s.userTempFolder = "tmpdata/" + session_userFolderName(s.user);
    private_folderReady(s.userTempFolder);
    // Without a Windows base path there is no shared folder to make (never one at the root).
    s.sharedTempFolder = s.winBasePath + "/tmpData";
    if (!s.winBasePath.empty())
        makeFolder(s.sharedTempFolder, 0777);

    // The change spool takes the user id and both base paths from the session record itself.
    if (s.unixBasePath.empty() && fatal) {
        msg_box("Configure Error - Missing Unix Base Path, Contact QOR");
        std::exit(1);
    }
    if (s.winBasePath.empty() && fatal) {
        msg_box("Configure Error - Missing Windows Base Path, Contact QOR");
        std::exit(1);
    }
    return (!s.invPath.empty() && !s.arPath.empty() && !s.apPath.empty()) ? 1 : 0;
}

const char* db_makeModuleFileName(const char* module, const char* name, const char* client) {
    if (!db_isSetUp()) {
        msg_box("MKN_SETUP not run");
        return nullptr;
    }
    const std::string code = module ? module : "";
    const SessionEnvironment& s = g_session;
    std::string folder;
    if (code == "gl" || code == "GL")
        folder = s.glPath;
    else if (code == "ar" || code == "AR")
        folder = s.arPath;
    else if (code == "ap" || code == "AP")
        folder = s.apPath;
    else if (code == "inv" || code == "INV")
        folder = s.invPath;
    else if (code == "pay" || code == "PAY")
        folder = s.payPath;
    // Copies are taken because the next MKN_SETUP replaces the current path and client, which are
    // put back once the name is built.
    const std::string savedPath = db_dataDirectory();
    const std::string savedClient = db_client();
    MKN_SETUP(folder.c_str(), client && *client ? client : savedClient.c_str());
    const char* full = db_makeFileName(name);
    MKN_SETUP(savedPath.c_str(), savedClient.c_str());
    return full;
}
