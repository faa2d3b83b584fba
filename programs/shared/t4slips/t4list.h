#pragma once
// The rows of the T4 Slips list: its columns for a run and one row's cells for a slip, as the
// dialog shows them and the CSV export writes them.

#include "t4slip.h"

#include <string>
#include <vector>

enum class T4Column { Id, Name, Dept, Box14, Box16, Box16A, Box26, Box18, Box22, Box24, Box, Pension };

struct T4ListColumn {
    std::string title;
    T4Column kind;
    int box = 0;         // of a "Box %d" column
    bool hidden = false; // "CPP2 - 16A" before 2024
    bool amount() const { return kind != T4Column::Id && kind != T4Column::Name && kind != T4Column::Dept; }
};

// "ID", "Name", "Dept", the fixed boxes, one "Box %d" per box a table deduction names in
// ascending order (2020 also 57 to 60), and "Pension" when the run has a number and a formula.
std::vector<T4ListColumn> t4_listColumns(const T4Run& run);

// The cells of the slip under the columns: the number without leading zeros, the master's name
// and department, the amounts through "#,###,###.##" without leading blanks.
std::vector<std::string> t4_listRow(const std::vector<T4ListColumn>& columns, const T4SlipData& slip);

// Whether the Active view skips the slip: box 14 within +-0.00001.
bool t4_skippedWhenActive(const T4SlipData& slip);

// Every employee number of the master in key order (kit key 2).
std::vector<std::string> t4_employeeNumbers();
