#pragma once
// Reads the reference CSV files of the tax tables for the tests: a header line, then rows whose
// cells may be quoted.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using CsvRow = std::map<std::string, std::string>;

inline std::vector<std::string> csvSplit(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        if (quoted) {
            if (ch == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (ch == '"') {
                quoted = false;
            } else {
                cell += ch;
            }
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == ',') {
            cells.push_back(cell);
            cell.clear();
        } else if (ch != '\r') {
            cell += ch;
        }
    }
    cells.push_back(cell);
    return cells;
}

// Every row of the file as column name -> text; empty when the file cannot be read.
inline std::vector<CsvRow> csvRead(const std::filesystem::path& file) {
    std::vector<CsvRow> rows;
    std::ifstream in(file);
    std::string line;
    if (!std::getline(in, line))
        return rows;
    const std::vector<std::string> header = csvSplit(line);
    while (std::getline(in, line)) {
        if (line.empty() || line == "\r")
            continue;
        const std::vector<std::string> cells = csvSplit(line);
        CsvRow row;
        for (size_t i = 0; i < header.size() && i < cells.size(); ++i)
            row[header[i]] = cells[i];
        rows.push_back(row);
    }
    return rows;
}
