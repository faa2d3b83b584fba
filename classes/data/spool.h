#pragma once
// The change spool: every record the ISAM layer writes or deletes is announced to the outside
// mirror service by a small text record in the spool folder under the Windows base path.

#include <string>

// Appends the change record of one successful write or delete ("WRTREC", "WRTVREC", "RETREC",
// "RETVREC") of the data file opened under dataFileName. Failures are silent.
void spool_writeChange(const char* dataFileName, long address, const char* type);

// The data file's path as the Unix side sees it.
std::string spool_unixPath(const char* dataFileName);

// Forgets whether the spool folder was found, as at the start of a run.
void spool_resetState();
