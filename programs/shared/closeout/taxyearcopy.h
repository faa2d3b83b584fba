#pragma once
// The payroll year end's copy of the year-to-date file for the tax year: "payytd-<year>.<client>"
// and "payydx-<year>.<client>" beside the originals in the payroll folder, which the T4 slips
// and the employees program's prior years read.

#include <string>

// Copies payytd and payydx of g_closeout's payroll folder and client (replacing older copies).
// 1, or 0 after "Could not write %s".
int payytd_copyForTaxYear(int year);
// "<payroll folder>/payytd-<year>.<client>".
std::string payytd_taxYearPath(int year);
