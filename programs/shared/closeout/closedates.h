#pragma once
// The close-out dates Select Module offers: month ends newest first, each the last day of its
// month, MMDDYY with the decade letter.

#include "gldate.h"

#include <string>
#include <vector>

struct CloseDateList {
    std::vector<std::string> dates;
    int glDefault = 0; // the entry chosen for GL
};

// From today (MMDDYY): the newest is the last day of this month from the 20th on, of the month
// before until then; as many as the months between that and the current GL period (at least
// 2, one more for a year end), plus the newest.
CloseDateList closeout_closeDateList(const char* today, const GlPeriod& period, bool yearMode);
// The last day of the month, MMDDYY with the decade letter (February 29 in leap years).
std::string closeout_monthEndText(int year, int month);
