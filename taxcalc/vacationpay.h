#pragma once
// Vacation (holiday) pay earned by a payment: paid on the cheque (added to gross) or accrued
// (withheld for a later vacation payment). Runs after gross pay; the single-payment dialog also
// runs it alone.

#include "workrecord.h"

// 2025 and 2026.
void calc_hol2025(WorkRecord* w);
// 2024.
void calc_hol2024(WorkRecord* w);
// 2023.
void calc_hol2023(WorkRecord* w);
// 2014 to 2022; calc_hol2013 is the same routine.
void calc_hol(WorkRecord* w);
void calc_hol2013(WorkRecord* w);

// Whether a selection text (vacation exemptions, deduction rules) names pay code c: its digit
// (codes 1 to 9) or, with letters, its lower-case letter ('a' for 1 ... 'r' for 18).
bool calc_namesPayCode(const char* text, int payCode, bool letters);
