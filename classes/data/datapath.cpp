/*
 * Turns short data-file names into full paths and opens kit files by them. MKN_SETUP fills one
 * process-wide record of directory and client, which the accessors and the name builder read. The
 * name builder can work from the session's values before that, but opening a file insists on the
 * set-up and ends the program without it.
 */
#include "datapath.h"

#include "dberror.h"
#include "isam.h"
#include "msgseam.h"
#include "sessionenvironment.h"

#include <cstdlib>

namespace {

// Owned by MKN_SETUP: the procedural data path of this process.
struct DataPath {
    bool set = false;
    std::string directory;
    std::string client;
    std::string nameBuffer; // result of db_makeFileName
};

DataPath& dataPath() {
    static DataPath p;
    return p;
}

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\')
        dir += '/';
    return dir;
}

} // namespace

void MKN_SETUP(const char* dataDirectory, const char* client) {
    DataPath& p = dataPath();
    p.directory = withSlash(dataDirectory ? dataDirectory : "");
    p.client = client ? client : "";
    p.set = true;
}

void db_forgetSetUp() {
    dataPath() = DataPath{};
}

bool db_isSetUp() {
    return dataPath().set;
}
const std::string& db_dataDirectory() {
    return dataPath().directory;
}
const std::string& db_client() {
    return dataPath().client;
}

const char* db_makeFileName(const char* name) {
    DataPath& p = dataPath();
    std::string dir = p.set ? p.directory : withSlash(g_session.payPath);
    const std::string& client = p.set ? p.client : g_session.payClient;
    std::string n = name ? name : "";
    p.nameBuffer = dir + n;
    // With directory "/data/" and client "012", both "PAY" and "PAY." become "/data/PAY.012"; an
    // empty client adds neither dot nor extension.
    if ((n.empty() || n.back() != '.') && !client.empty())
        p.nameBuffer += ".";
    if (!client.empty())
        p.nameBuffer += client;
    return p.nameBuffer.c_str();
}

void db_openFile(const char* name, int fileNumber, int mode) {
    if (!db_isSetUp()) {
        msg_box("MKN_SETUP not run");
        std::exit(1);
    }
    // Copied because the shared buffer changes with the next name built.
    std::string fullName = db_makeFileName(name);
    if (OPNFIL(fileNumber, fullName.c_str(), mode) != 0)
        db_fatalError(fullName.c_str(), 2);
}
