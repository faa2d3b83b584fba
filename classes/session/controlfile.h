#pragma once
// The control file named by QORCTLFILE: data folders of the modules, server, base paths.

// Reads the control file into g_session and prepares the temporary folders. 1 when the
// inventory, receivables and payables folders are all known. With fatal set, a missing Unix
// or Windows base path ends the process with exit code 1.
int session_parseControlFile(int fatal);

// The full file name of a data file of another module ("gl", "ar", "ap", "inv", "pay", in
// either case) and client (the current one when empty), in db_makeFileName's buffer; the
// data path and client are left as they were. Null after "MKN_SETUP not run".
const char* db_makeModuleFileName(const char* module, const char* name, const char* client);
