#pragma once
// Checks of the time-sheet lines a payment carries. A line is used only when its pay code names a
// pay code or a deduction the client has, and its numbers are finite; anything else would index
// past the tables, so it is skipped and reported.

#include "workrecord.h"

enum TimeSheetLineCheck {
    LineUsable,
    LineUnknownPayCode,   // a pay code outside 1 to the pay-code count
    LineUnknownDeduction, // a deduction line outside 101 to 100 + the deduction count
    LineNotANumber,       // hours (or, on a pay line, the rate) not finite
};

// Pay codes and deductions the loaded tables hold, within the work record's bounds.
int calc_payCodeCount();
int calc_deductionCount();

// The transaction's line count, or 0 when it lies outside 0 to 50.
int calc_usableLineCount(const PayTransaction& transaction);
// Line index 0 to 49 (line n + 1 of the time sheet).
TimeSheetLineCheck calc_checkTimeSheetLine(const PayTransaction& transaction, int index);

// Messages naming the employee and the line; the line count one when the whole sheet is unusable.
void calc_reportTimeSheetLine(const WorkRecord& w, int index, TimeSheetLineCheck check);
void calc_reportTimeSheetLineCount(const WorkRecord& w);
