#pragma once
// Print files: a new file of a unique name, "printtmp.<user>.XXXXXX" in the data folder, which
// the caller removes once it is delivered.

#include <cstdio>
#include <string>

// The file's path, its stream open for writing in *stream (null, with the name the file would
// have had, when it could not be made).
std::string printtmp_create(FILE** stream);
