#pragma once
// The payroll month and year close of the payroll's own menu (Payroll Period Close): a local
// safety copy of the client's files, then the payroll close-out, a year end with the month
// still open running the month end first. On g_closeout's payroll folder and client.

#include <string>

// 1 when the module's monthly transaction file ("gltr", "artr", "aptr", "invstrl", "paysumtx"
// plus the client, in the module's folder) holds a count other than 0 on its first line.
int closeout_monthlyTransactionsExist(int module);
// Every "<name>.<client>" of the payroll folder copied into its "autoback" folder (made when
// missing) as "<name>.<client>M" or "...Y", replacing older copies; kit files through the kit's
// consistent copy. False after "Could not write %s".
bool payrollclose_safetyCopy(char kind);
// Every "<name>.<client>" of the source folder copied to the target folder as the name up to
// and including its last point followed by the suffix, replacing older copies; kit files through
// the kit's consistent copy. False after "Error copying file - Contact System Administrator..."
// naming the first file that could not be copied.
bool periodclose_copyClientFiles(const std::string& client, const std::string& suffix, const std::string& sourceFolder,
                                 const std::string& targetFolder);
// The close of the mode (1 month, 2 year), each close one kit group: 1 done, 0 failed.
int payrollclose_run(int mode);
