#pragma once
// The employer's T4 Summary: its totals over every employee of the master, and its two pages on
// the summary form images.

#include "t4slip.h"

#include <array>
#include <string>

struct T4SummaryTotals {
    // 1 employment income, 2 employee CPP, 3 employer CPP, 4 employee EI, 5 employer EI, 6 income
    // tax, 7 total deductions, 8 CPP2 (employee and employer each), 9 RPP contributions, 10
    // pension adjustment.
    std::array<double, 11> total{};
    int slips = 0;
};

// included[n]: deduction n (1 to 24) counts as employment income.
T4SummaryTotals t4summary_compute(const T4Run& run, const std::array<bool, 25>& included, double eiFactor);

struct T4SummaryHeader {
    std::string yearEnding; // as typed; printed from its third character on
    std::string businessNumber, name, address, city, postalCode;
};

inline constexpr const char* kT4SummaryFront = "resource/T4Summary.P1.jpg";
inline constexpr const char* kT4SummaryBack = "resource/T4Summary.P2.jpg";

// Writes the summary PDF; 0 when written, 1 after its message ("Could not load form image %s",
// "Could not write PDF %s"). With openWhenDone the PDF viewer opens it.
int t4summary_writePdf(const char* path, int openWhenDone, const T4SummaryHeader& header,
                       const T4SummaryTotals& totals);
