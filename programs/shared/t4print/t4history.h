#pragma once
// The historical copies of the employee slips: "PAYT4s.<client>/<employee>/<year>.pdf" in the
// data folder, one page with the slip twice, replacing an earlier print of the year.

#include "t4pdf.h"
#include "t4slip.h"

#include <string>
#include <functional>
#include <vector>

// The client's folder of historical copies ("<data folder>PAYT4s.<client>").
std::string t4history_folder();

// Writes the copies of the employees (any spelling of their numbers). False, after "Could not
// write to path for Historical Copies" with the folder as caption, when the folder cannot be
// made writable; no copies then. A copy whose old file cannot be removed is skipped.
bool t4history_write(const T4Run& run, const std::vector<std::string>& employees, const T4PrintHeader& header,
                     const std::function<void(const std::string& employee)>& progress);
