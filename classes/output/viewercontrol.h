#pragma once
// What a program hands the report viewer besides the file: the viewer's control file (a tag
// file of options, read once and deleted by the viewer) and the print file it shows, both in
// the user's private folder "tmpdata/<user>", never in a folder other users share.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// "<private folder>/pagepeek.<user id>" (session_privateFolder); empty when the folder is not safe.
std::string viewer_controlFileName();
// Writes the control file anew (0600, renamed into place) with one "<KEY>value</KEY>" line per
// key, in order; false when it cannot be written whole.
bool viewer_writeControlFile(const std::vector<std::pair<std::string, std::string>>& keys);
// Opens "<private folder>/printtmp.<user id>" for writing as a new file (0600), path receiving
// its name; null when the folder is not safe or the file cannot be made.
FILE* viewer_createPrintFile(std::string& path);
