#pragma once
// Procedural data-file names: the data folder and client extension that the flat files and
// the procedural record code build their file names from.

#include <string>

// Stores the data directory ('/' added unless it ends in '/' or '\') and the client
// extension; they are also the default path and extension of every table object without
// its own.
void MKN_SETUP(const char* dataDirectory, const char* client);

// Back to the state before any MKN_SETUP (for code that sets it up only for a while).
void db_forgetSetUp();
// True once MKN_SETUP has run.
bool db_isSetUp();
const std::string& db_dataDirectory();
const std::string& db_client();

// The directory, the name, then "." and the client unless the name ends in '.' or the client
// is empty. One shared buffer, valid until the next call. Before MKN_SETUP the session's
// payroll folder and client stand in.
const char* db_makeFileName(const char* name);

// Opens a kit file by its procedural name under file number fileNumber. Ends the program when
// MKN_SETUP has not run or the file cannot be opened.
void db_openFile(const char* name, int fileNumber, int mode);
