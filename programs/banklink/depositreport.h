#pragma once
// The three printed reports of the deposit program: "Batch Report" (every batch entry),
// "Unsubmitted Batch" (those not submitted) and "History" (the deposit history by submission
// date, employee and deposit number).

#include <string>
#include <vector>

enum DepositReportKind { DepositReportBatch = 1, DepositReportUnsubmitted = 2, DepositReportHistory = 3 };

struct DepositReportLine {
    std::string employee; // as stored, leading zeros included
    std::string name;
    std::string payDate, submissionDate; // MMDDYY
    long depositNumber = 0;
    double amount = 0.0;
    int submissionNumber = 0;
};

struct DepositReportHeading {
    std::string company, client, runDate; // runDate as date_check shows it
};

// The lines of a report from the open batch or history files, names from the master.
std::vector<DepositReportLine> depositReport_lines(int kind);
// depositReport_write: the report's text, pages of 48 entry lines (later pages 49, the entry
// that overflowed opening them), the summary last.
std::string depositReport_text(int kind, const DepositReportHeading& heading,
                               const std::vector<DepositReportLine>& lines);
