/*
 * Decides which columns the T4 list has for a run and turns a slip into one cell per column. The
 * row follows the column vector it is given, so titles and cells line up only when both come from
 * the same vector. The deduction table must be loaded before the columns are built, and the
 * master's account key must be open before the employee numbers are walked.
 */
#include "t4list.h"

#include "deductiondefinition.h"
#include "isam.h"
#include "numtext.h"
#include "paymast.h"
#include "text.h"

#include <algorithm>
#include <cstring>
#include <set>

std::vector<T4ListColumn> t4_listColumns(const T4Run& run) {
    // A hidden column stays in the vector and gets its cell like the others, so the positions of
    // the fixed columns are the same in every year.
    std::vector<T4ListColumn> columns = {{"ID", T4Column::Id},
                                         {"Name", T4Column::Name},
                                         {"Dept", T4Column::Dept},
                                         {"Income - 14", T4Column::Box14},
                                         {"CPP - 16", T4Column::Box16},
                                         {"CPP2 - 16A", T4Column::Box16A, 0, run.year < 2024},
                                         {"CPP Earnings - 26", T4Column::Box26},
                                         {"EI Premiums - 18", T4Column::Box18},
                                         {"Income Tax - 22", T4Column::Box22},
                                         {"EI Earnings - 24", T4Column::Box24}};
    // The set sorts the boxes and merges repeats: two deductions on box 30 give one column. The
    // bounds below drop 0, which means no box, and numbers past the end of a slip's box array.
    std::set<int> boxes;
    for (int n = 1; n <= g_deductionTable.count && n <= kDeductionTableSize; ++n) {
        const int b = g_deductionTable.entry[n].t4Box;
        if (b > 0 && b < kT4Boxes)
            boxes.insert(b);
    }
    // The slip fills these from cheque dates, so they need columns even when no deduction names
    // them.
    if (run.year == 2020)
        boxes.insert({57, 58, 59, 60});
    for (int b : boxes)
        columns.push_back({"Box " + std::to_string(b), T4Column::Box, b});
    // Only the presence of the formula text counts here; one that did not parse still gets its
    // column, with 0.00 in it.
    if (!run.pensionNumber.empty() && !run.pensionFormulaText.empty())
        columns.push_back({"Pension", T4Column::Pension});
    return columns;
}

std::vector<std::string> t4_listRow(const std::vector<T4ListColumn>& columns, const T4SlipData& slip) {
    std::vector<std::string> cells;
    // The list right-aligns the amounts; the picture's leading blanks are not kept.
    auto money = [](double v) {
        std::string text = num_formatPicture("#,###,###.##", v);
        text.erase(0, text.find_first_not_of(' '));
        return text;
    };
    for (const T4ListColumn& c : columns) {
        switch (c.kind) {
        case T4Column::Id:
            cells.push_back(text_skipLeadingZeros(slip.employee.c_str()));
            break;
        case T4Column::Name:
            cells.push_back(slip.master[1]);
            break;
        case T4Column::Dept:
            cells.push_back(slip.master[T4M_DEPARTMENT]);
            break;
        case T4Column::Box14:
            cells.push_back(money(slip.box14));
            break;
        case T4Column::Box16:
            cells.push_back(money(slip.box16));
            break;
        case T4Column::Box16A:
            cells.push_back(money(slip.box16A));
            break;
        case T4Column::Box26:
            cells.push_back(money(slip.box26));
            break;
        case T4Column::Box18:
            cells.push_back(money(slip.box18));
            break;
        case T4Column::Box22:
            cells.push_back(money(slip.box22));
            break;
        case T4Column::Box24:
            cells.push_back(money(slip.box24));
            break;
        case T4Column::Box:
            // The index is not checked here; t4_listColumns keeps it within 1 to 86.
            cells.push_back(money(slip.box[static_cast<size_t>(c.box)]));
            break;
        case T4Column::Pension:
            cells.push_back(money(slip.box52));
            break;
        }
    }
    return cells;
}

bool t4_skippedWhenActive(const T4SlipData& slip) {
    // Box 14 is the result of adding and subtracting doubles, so a zero may be off by a tiny
    // fraction; one cent either way still counts as an amount.
    return slip.box14 > -0.00001 && slip.box14 < 0.00001;
}

std::vector<std::string> t4_employeeNumbers() {
    std::vector<std::string> numbers;
    char key[64] = {};
    for (long a = FRSKEY(PAYMAST_ACCOUNT_KEY, key); a != 0; a = NXTKEY(PAYMAST_ACCOUNT_KEY, key))
        numbers.emplace_back(key, strnlen(key, 5));
    return numbers;
}
