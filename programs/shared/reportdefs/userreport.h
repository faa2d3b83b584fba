#pragma once
// The runner of a user-defined report: a line per employee (employee and year-to-date reports)
// or per payment summary (monthly and yearly, grouped by department or not), the columns of
// the definition and its calculations, the totals, page headings; or, in a spreadsheet job, the
// titles as the first row and a row per line.

#include "payreportfiles.h"
#include "reportdef.h"

#include <string>
#include <vector>

inline constexpr int kReportLimits = 4;

struct ReportLimit {
    int field = 0;
    std::string minimum, maximum;
};

// The value of summary field n (10 and above) of a 632-byte payment summary record.
double userreport_summaryValue(const unsigned char* record, int n);

// The report width and the heading line of a definition.
int userreport_width(const PayReportContext& context, int type, const ReportDefinition& definition);
std::string userreport_heading(int type, const ReportDefinition& definition);

// Writes the report into the running job (spreadsheet mode for an export).
void userreport_generate(const PayReportContext& context, int type, const ReportDefinition& definition,
                         char sortOrder, const std::vector<ReportLimit>& limits);
// Reads the definition from the data folder and runs it; "Could not load report" when it
// cannot be read.
void userreport_run(const PayReportContext& context, int type, const std::string& fileName, char sortOrder,
                    const std::vector<ReportLimit>& limits);
