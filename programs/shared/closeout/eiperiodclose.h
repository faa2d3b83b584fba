#pragma once
// The EI pay period close of the payroll: the employees still employed are counted per pay
// period among those whose cheque was issued; closing a pay period moves the EI period history
// of those who were not paid one place on (a period of nothing) and clears every employee's
// "Cheque Issued" for the next run. On the payroll folder and client of g_closeout.

#include <string>
#include <vector>

struct EiPayPeriodRow {
    std::string payPeriod;
    int employees = 0;
};

// Rows in the order their pay periods are first met along the employee index.
std::vector<EiPayPeriodRow> eiperiod_countPayPeriods();
// Closes the pay period; an employee another program holds is asked for ("...OK to Retry")
// until it is free. Every employee is changed or, when the write is refused (reported), none.
// The number of employees changed.
int eiperiod_closePayPeriod(const std::string& payPeriod);
