#pragma once
// PAYROLL SYSTEM EMPLOYEE LIST (one line per employee) and PAYROLL EMPLOYEE RECORD (a page per
// employee with the master data and the year to date).

#include "payreportfiles.h"

#include <string>

struct EmployeeListCriteria {
    char sortOrder = 'A'; // 'A' by name, 'N' by number
    char category = 'A';  // 'A' all, or the pay category 'S', 'H', 'C'
    bool activeOnly = false;
    std::string heading;
};

struct EmployeeRecordCriteria {
    std::string employee; // empty: every employee
    char sortOrder = 'A';
};

void employeeList_generate(const PayReportContext& context, const EmployeeListCriteria& criteria);
// The list's "CITY & PROV" value: the city line and the province code, the code once.
std::string employeeList_cityAndProvince(const char* city, const char* province);
void employeeRecord_generate(const PayReportContext& context, const EmployeeRecordCriteria& criteria);
