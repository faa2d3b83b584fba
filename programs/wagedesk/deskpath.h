#pragma once
// Where the main program finds its clients: the data folder kept as "DataPath" in the user's
// settings ("TessalyData", "Payroll"), else the first line of "payroll.ctl" in the working folder,
// else "wagedesk" under the user's data folder; and the first client of a folder.

#include <string>

// The folder with '/' appended unless it already ends in '/' or '\'.
std::string desk_withSeparator(const std::string& folder);
// Sets desk_state().dataFolder by the rule above, storing a found folder as "DataPath" and
// creating the folder when missing. Settings that cannot be written: "Could not open registry
// key, Contact Tessaly Data", and start-up goes on without a folder.
void desk_loadDataPath();
// Stores the folder as "DataPath" (the only value this program writes).
bool desk_saveDataPath(const std::string& folder);
// The number ("%02d") of the first of payname.01 to payname.99 in the folder that opens for
// update; empty when there is none.
std::string desk_firstClient(const std::string& folder);
// Makes the folder and client current (MKN_SETUP).
void desk_setClient(const std::string& folder, const std::string& client);
// Line 1 of the client's company file, empty when it cannot be read.
std::string desk_companyName(const std::string& folder, const std::string& client);
