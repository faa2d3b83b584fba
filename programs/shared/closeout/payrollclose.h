#pragma once
// The payroll month and year close of the payroll's own menu (Payroll Period Close): a local
// safety copy of the client's files, then the payroll close-out, a year end with the month
// still open running the month end first. On g_closeout's payroll folder and client.

#include <string>

// 1 when the module's monthly transaction file ("gltr", "artr", "aptr", "invstrl", "paysumtx"
// plus the client, in the module's folder) holds a count other than 0 on its first line.
int closeout_monthlyTransactionsExist(int module);
// Every "<name>.<client>" of the payroll folder copied into its "autoback" folder (made when
// missing) as "<name>.<client>M", replacing older copies, or for a year end as
// "<name>.<client>Y<year>": each year end keeps its own set, and one that would write over a
// set already there refuses (payrollclose_checkYearCopies) before anything is copied. Kit
// files through the kit's consistent copy. False after the message.
bool payrollclose_safetyCopy(char kind, int year = 0);
// The suffix of a year end's copies of the client: "<client>Y<year>".
std::string payrollclose_yearSuffix(int year);
// False after "Year End copies for %d already exist in %s ..." when any file of the client
// would be written over by the year's copies into the target folder.
bool payrollclose_checkYearCopies(const std::string& sourceFolder, const std::string& targetFolder, int year);

// The payroll client held by this close alone while it runs: false after a message naming each
// user and program still open on the client (caption "Active Users"); nothing is then held.
bool payrollclose_takeClient(const char* what);
void payrollclose_releaseClient();
// A year end with the month's payments not closed: "Warning, a Month End has not been
// performed\n\nContinue Anyway ?" (caption "Warning", No preset). 0 stop; 1 no month to close;
// 2 go on, closing the month first (its "M" copy made before it).
int payrollclose_monthGuard();
// The close log "payclslg" of the payroll folder: "<ctime>  Month|Year - (<user>) " appended.
// False after "Could not write %s".
bool payrollclose_writeCloseLog(bool month);
// The year end's tax year: the year of the active year-to-date payments, else the year before
// today's.
int payrollclose_dataYear();
// Every "<name>.<client>" of the source folder copied to the target folder as the name up to
// and including its last point followed by the suffix, replacing older copies; kit files through
// the kit's consistent copy. False after "Error copying file - Contact System Administrator..."
// naming the first file that could not be copied.
bool periodclose_copyClientFiles(const std::string& client, const std::string& suffix, const std::string& sourceFolder,
                                 const std::string& targetFolder);
// The close of the mode (1 month, 2 year), each close one kit group: 1 done, 0 failed.
int payrollclose_run(int mode);
