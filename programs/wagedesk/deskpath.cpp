/*
 * Finds the data folder and the clients in it, and records the result in desk_state(). Start-up
 * calls desk_loadDataPath first, then desk_firstClient on that folder, then desk_setClient with
 * the number found. A client is known by its company file, "payname." with two digits, and the
 * same name gives access to the company's name.
 */
#include "deskpath.h"

#include "datapath.h"
#include "deskstate.h"
#include "msgseam.h"
#include "payname.h"

#include <QSettings>
#include <QStandardPaths>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kCouldNotOpen = "Could not open registry key, Contact Tessaly Data";
// Counted in bytes of the UTF-8 text, and applied both when a folder is read and when it is
// stored.
constexpr std::size_t kFolderMax = 260;

bool settingsUsable(QSettings& settings) {
    return settings.status() == QSettings::NoError && settings.isWritable();
}

bool opensForUpdate(const std::string& path) {
    // O_RDWR without O_CREAT asks for an existing file that may be written. O_NOFOLLOW makes the
    // open fail when the name itself is a symbolic link.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    // The test is made on the open descriptor, so it describes the very file that was opened and
    // not one put under the name since.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

} // namespace

std::string desk_withSeparator(const std::string& folder) {
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        return folder;
    return folder + "/";
}

void desk_loadDataPath() {
    QSettings settings("TessalyData", "Payroll");
    if (!settingsUsable(settings)) {
        msg_box(kCouldNotOpen);
        return;
    }
    std::string folder = settings.value("DataPath").toString().toStdString().substr(0, kFolderMax);
    // The fallbacks run while the key is absent. Once the folder found here is stored, later
    // starts take it from the settings and no longer look at payroll.ctl.
    if (!settings.contains("DataPath")) {
        std::ifstream control("payroll.ctl");
        std::string line;
        if (control && std::getline(control, line)) {
            // getline leaves the '\r' of a CR LF line end, which would otherwise become part of
            // the folder name.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            folder = line.substr(0, kFolderMax);
        } else {
            folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString() +
                     "/wagedesk";
        }
        desk_saveDataPath(folder);
    }
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        std::filesystem::create_directories(folder, ec);
    desk_state().dataFolder = desk_withSeparator(folder);
}

bool desk_saveDataPath(const std::string& folder) {
    QSettings settings("TessalyData", "Payroll");
    if (!settingsUsable(settings)) {
        msg_box(kCouldNotOpen);
        return false;
    }
    settings.setValue("DataPath", QString::fromStdString(folder.substr(0, kFolderMax)));
    // sync writes the value out now, so the status tested next tells whether the writing worked.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

std::string desk_firstClient(const std::string& folder) {
    const std::string base = desk_withSeparator(folder);
    // The lowest number wins and gaps do not matter: with payname.03 and payname.12 the answer is
    // "03".
    for (int n = 1; n <= 99; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "payname.%02d", n);
        if (opensForUpdate(base + name)) {
            char client[8];
            // The precision .2 pads with a zero, so 7 becomes "07", the same digits as in the file
            // name.
            std::snprintf(client, sizeof client, "%-2.2d", n);
            return client;
        }
    }
    return std::string();
}

void desk_setClient(const std::string& folder, const std::string& client) {
    DeskState& state = desk_state();
    state.dataFolder = desk_withSeparator(folder);
    state.client = client;
    MKN_SETUP(state.dataFolder.c_str(), client.c_str());
}

std::string desk_companyName(const std::string& folder, const std::string& client) {
    const std::string path = desk_withSeparator(folder) + "payname." + client;
    if (payname_readLines(path.c_str()) == 0)
        return std::string();
    return payname_line(1);
}
