#pragma once
// PAYROLL SYSTEM CRA REMITTANCE: the payments of the chosen pay periods and the source
// deductions to remit (form PD7AR); the periods come from the cheque history, newest first.

#include "payreportfiles.h"

#include <set>
#include <string>
#include <vector>

struct RemittancePeriod {
    long key = 0;         // the EI-period key of the pay period date
    std::string date;     // the pay period date of its first payment (newest first)
    int payments = 0;
    bool include = false;
    double gross = 0, tax = 0, cpp = 0, ei = 0;
};

inline constexpr int kRemittancePeriods = 7;

// At most seven periods, newest first.
std::vector<RemittancePeriod> remittance_loadPeriods(const PayReportContext& context);
// The rows to select at first: every period in the month and year of the first.
std::vector<int> remittance_defaultRows(const std::vector<RemittancePeriod>& periods);
void remittance_generate(const PayReportContext& context, const std::vector<RemittancePeriod>& periods);
