#pragma once
// Data-file failures end in one place: the debug log that support staff read, and the fatal
// report that names the failure and ends the program.

// The text of an error kind (also used for the kit's error numbers); one static buffer, valid
// until the next call.
const char* db_errorText(int kind);

// Appends one entry to "qordebug.log" in the Windows base path; loses it silently when the file
// cannot be opened or there is no base path. Record images of the files that hold passwords,
// employees' personal data or bank accounts are never written.
void debuglog_writeError(const char* description, const char* oldKey, const char* newKey, long address,
                         const char* image, int hasCustomHandler);

// True for the files whose record images stay out of the debug log (a file name or a stem).
bool debuglog_isPrivateFile(const char* name);

// Shows "Error : " with the kind's text, the kit's error number and the file, then ends the
// program with exit code 1.
[[noreturn]] void db_fatalError(const char* name, int kind);
// The same report for a caller that undoes its work and goes on instead of ending.
void db_reportError(const char* name, int kind);
