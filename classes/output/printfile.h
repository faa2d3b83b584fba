#pragma once
// The pay run's print files: one new file per print, "printtmp.<user>.XXXXXX" in the data
// folder, made by mkstemp so that no two runs (nor two clerks) ever share one. The caller
// removes it once it is delivered (or when its dialog closes).

#include <cstdio>
#include <string>

// Creates the print file for the session's user (the safe folder form of the name) in the
// data folder and opens it for writing ("wb"); its path in `path`. Null, with the path it
// tried ("<folder>/printtmp.<user>.XXXXXX"), when it cannot be created.
FILE* printfile_create(const std::string& dataFolder, const std::string& user, std::string* path);
