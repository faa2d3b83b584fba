#pragma once
// The T4 list as a CSV file: the column titles, then one line per row, every cell in double
// quotes with its quotes doubled. The full export adds the employee master's fields (the bank
// fields from the employee's bank account, dates as YYYY-MM-DD) and the first and last name,
// and leaves terminated employees out; it holds SINs and bank numbers, so its file is the
// user's alone.

#include "t4slip.h"

#include <string>
#include <vector>

std::string t4csv_cell(const std::string& text);

struct T4CsvTable {
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> rows; // in list order, the ID cell first
};

// Writes the file (a new file renamed into place); false with "Could not open export file" in
// error when it cannot be written. full: the run rebuilds each row's slip; the bank accounts
// (kit files 10 and 11) are opened and closed here.
bool t4csv_write(const std::string& path, const T4CsvTable& table, bool full, const T4Run& run,
                 std::string* error);
