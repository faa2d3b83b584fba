#pragma once
// PAYROLL SYSTEM COSTING REPORT: payroll cost by job from the cost summary "paysumc", line by
// line or summed per job and cost column.

#include "payreportfiles.h"

#include <string>

struct CostingCriteria {
    std::string heading;
    std::string start, end; // MMDDYY, empty: no bound
    std::string job;        // empty: every job
    std::string department; // empty: every department
    bool summarize = false;
    double eiFactor = 0; // as typed on the page
};

// The sort text of a cost line: job, the date's year, its month and day, the employee.
std::string costing_sortKey(long job, const char* date, const char* employee);
void costing_generate(const PayReportContext& context, const CostingCriteria& criteria);
