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

// The tax year Year End - Tax Year offers: the year of the active year-to-date payments, else
// the year before today's. Empty when the year can be taken; else the message and its caption:
// a year outside 2012 to the newest compiled year, "Invalid tax year specified" ("Invalid"); a
// year already copied, "Year to Date data already exists for year %d for this client"
// ("Exists"); a year other than the one the payments belong to ("Tax Year").
int taxyear_preset();
struct TaxYearRefusal {
    std::string text, caption;
};
TaxYearRefusal taxyear_check(int year);
