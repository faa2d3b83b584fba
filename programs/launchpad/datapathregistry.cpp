/*
 * Keeps the data folder in memory for the running program and in the user's settings between runs.
 * Loading reads the stored folder or, when there is none, finds a first one, saves it and creates
 * it if missing. Saving moves the older folders down a place, and those are what the recent list
 * is read from. Saving does not change the folder in memory: a caller that switches folders must
 * also call launcher_setDataFolder().
 */
#include "datapathregistry.h"

#include "msgseam.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

std::string g_dataFolder;

constexpr const char* kCouldNotOpen = "Could not open registry key, Contact Tessaly Data";
constexpr std::size_t kFolderMax = 260;

// The settings when they can be written; the store's own check stands for opening the key.
bool settingsUsable(QSettings& settings) {
    return settings.status() == QSettings::NoError && settings.isWritable();
}

// A missing key reads as an empty string, so callers that must tell it from an empty value ask
// contains() as well.
std::string value(QSettings& settings, const char* key) {
    const QVariant v = settings.value(key);
    if (!v.isValid())
        return std::string();
    return v.toString().toStdString().substr(0, kFolderMax);
}

// Keeps a last single character, so "/" stays "/" while "/data//" becomes "/data".
std::string withoutSeparator(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

} // namespace

const std::string& launcher_dataFolder() {
    return g_dataFolder;
}

std::string launcher_withSeparator(const std::string& folder) {
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        return folder;
    return folder + "/";
}

void launcher_setDataFolder(const std::string& folder) {
    g_dataFolder = launcher_withSeparator(folder);
}

void registry_loadDataPath() {
    QSettings settings("TessalyData", "Payroll");
    if (!settingsUsable(settings)) {
        msg_box(kCouldNotOpen);
        return;
    }
    std::string folder = value(settings, "DataPath");
    bool fallback = false;
    if (!settings.contains("DataPath")) {
        std::ifstream control("payroll.ctl");
        std::string line;
        if (control && std::getline(control, line)) {
            // getline() leaves the '\r' of a file with Windows line ends, which would otherwise
            // become part of the folder name.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            folder = line.substr(0, kFolderMax);
        } else {
            folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString() +
                     "/wagedesk";
            fallback = true;
        }
        folder = withoutSeparator(folder);
        registry_saveDataPath(folder);
    }
    std::error_code ec;
    // The error-code form keeps a failing lookup from throwing; such a folder counts as missing.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        // The user's own data folder may not exist yet on a new account.
        if (fallback)
            std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), ec);
        ::mkdir(folder.c_str(), 0777);
    }
    g_dataFolder = launcher_withSeparator(folder);
}

void registry_saveDataPath(const std::string& folder) {
    QSettings settings("TessalyData", "Payroll");
    if (!settingsUsable(settings)) {
        msg_box(kCouldNotOpen);
        return;
    }
    const char* keys[] = {"DataPath", "DataPath_1", "DataPath_2", "DataPath_3"};
    // Goes from the oldest place to the newest, so that each value is copied on before it is
    // overwritten. With A, B, C, D stored, saving E gives E, A, B, C and drops D.
    for (int i = 2; i >= 0; --i)
        if (settings.contains(keys[i]))
            settings.setValue(keys[i + 1], settings.value(keys[i]));
    settings.setValue("DataPath", QString::fromStdString(folder.substr(0, kFolderMax)));
    settings.sync();
}

// Returns 1 with an empty list when the settings cannot be used.
int registry_loadRecentPaths(std::vector<std::string>& recent) {
    recent.clear();
    QSettings settings("TessalyData", "Payroll");
    if (!settingsUsable(settings))
        return 1;
    const std::string current = value(settings, "DataPath");
    for (const char* key : {"DataPath_1", "DataPath_2", "DataPath_3"}) {
        if (!settings.contains(key))
            continue;
        const std::string folder = value(settings, key);
        std::error_code ec;
        if (folder.empty() || folder == current || !std::filesystem::is_directory(folder, ec))
            continue;
        bool seen = false;
        for (const std::string& r : recent)
            seen = seen || r == folder;
        if (!seen && recent.size() < 3)
            recent.push_back(folder);
    }
    return 0;
}
