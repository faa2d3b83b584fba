#pragma once
// Whole-file rewrites that belong to the kit's current group ("file := bytes"): the bytes go
// to a new file of a unique name beside the target and take its place when the group commits
// (at once outside a group), so a crash leaves the old file or the new one together with the
// group's other writes. An abort of the group removes the new file.

#include <string>

// False with the system's error text when the new file cannot be written; the target is then
// untouched. An existing target's mode is kept, a new one gets the data-folder mode.
bool groupfile_replace(const std::string& path, const std::string& bytes, std::string* error = nullptr);
