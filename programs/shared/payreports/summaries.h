#pragma once
// PAYROLL SYSTEM SUMMARY: payments of the cheque history with their amounts, pay codes and
// deductions (or only the totals), and the remittance block.

#include "payreportfiles.h"

#include <string>

struct SummaryCriteria {
    std::string type = "YY"; // two flag characters ('*' any) or, payroll-alone, one letter
    std::string periodStart, periodEnd;   // pay period dates
    std::string paymentStart, paymentEnd; // transaction dates
    std::string numberStart, numberEnd;   // cheque numbers
    std::string departmentStart, departmentEnd;
    std::string employee;
    double eiFactor = 0;
    bool summarize = false;
    std::string heading;
};

// Payments per page for P pay codes plus deductions.
int summaries_paymentsPerPage(int p);
// Payroll-alone: the pay period range of a summary type from today ("M", "L", "Y", "N").
void summaries_periodRange(char type, const char* today, std::string* start, std::string* end);
void summaries_generate(const PayReportContext& context, const SummaryCriteria& criteria);
