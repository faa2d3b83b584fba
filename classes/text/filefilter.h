#pragma once
// The filters of the file-open choice, given as the programs write them: pairs of a
// description and a pattern separated by '|', ending in "||" ("Text Files (*.txt)|*.txt||").

#include <string>
#include <vector>

struct FileFilter {
    std::string description;
    std::string pattern; // patterns separated by ';'
};

// The filter's pairs; an empty filter gives one pair for the extension:
// "<ext> Files (*.<ext>)" with the pattern "*.<ext>".
std::vector<FileFilter> file_parseFilter(const std::string& filter, const std::string& extension);
