#pragma once
// Where the menus keep the data folder: "DataPath" in the user's settings ("TessalyData",
// "Payroll") with the three folders used before it, "DataPath_1" to "DataPath_3", newest first.
// Without "DataPath" the first line of "payroll.ctl" in the working folder is taken, else the
// folder "wagedesk" under the user's data folder ($XDG_DATA_HOME).

#include <string>
#include <vector>

// The program's data folder, always ending in '/' once loaded.
const std::string& launcher_dataFolder();
// The folder with '/' appended unless it ends in '/' or '\'.
std::string launcher_withSeparator(const std::string& folder);

// Sets the data folder from the settings (creating the folder, one level, when missing). When
// the settings cannot be written: "Could not open registry key, Contact Tessaly Data" and the
// data folder stays as it was.
void registry_loadDataPath();
// Remembers the folder as the current one; the older ones move down one place.
void registry_saveDataPath(const std::string& folder);
// The recent folders: "DataPath_1" to "DataPath_3" less missing ones, repeats, the current
// folder and folders that no longer exist; at most 3. The result is 0 when the settings opened.
int registry_loadRecentPaths(std::vector<std::string>& recent);
// Makes the folder (already carrying its separator or not) the data folder.
void launcher_setDataFolder(const std::string& folder);
