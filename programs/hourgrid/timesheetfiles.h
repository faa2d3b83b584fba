#pragma once
// The files the time sheets work on, opened for the program's life: the pay-transaction file
// (held locked, its records read once), the employee master, the job and rate files, and the
// pay-code and deduction tables loaded at start. Also the look-ups the entry makes in them.

#include <string>
#include <utility>
#include <vector>

// Kit numbers of this program. The job and rate files each default to 6 and 7, so the jobs move.
enum TimeSheetFileNumbers {
    kTsEmployeeFile = 1,
    kTsEmployeeNumberKey = 2,
    kTsEmployeeNameKey = 3,
    kTsRateFile = 6,
    kTsRateKey = 7,
    kTsJobFile = 8,
    kTsJobKey = 9,
    kTsPayCodeFile = 31,
    kTsPayCodeKey = 32,
    kTsDeductionFile = 33,
    kTsDeductionKey = 34,
};

// What the entry needs of one employee master record.
struct TimeSheetEmployee {
    long address = 0;
    std::string number; // as stored, five characters
    std::string name, street, cityProvince, postalCode, phone;
    std::string payPeriod;   // "26", empty when none
    char payCategory = ' ';  // 'S' salary, 'C' commission, else hourly
    std::string regularRate; // as stored, e.g. "12.50/hr"
    std::string overtimeRate;
    bool terminated = false; // a Term Date is set
};

// Opens every file; false, after its message, when the program must end (the pay-transaction
// file held by another program, a record length that does not match).
bool timesheet_openFiles();
// Closes the pay-transaction file (dropping its deleted records) and the others.
void timesheet_closeFiles();
bool timesheet_filesOpen();

// The employee of the typed or stored number (blank-padded to five); false when there is none.
bool timesheet_findEmployee(const std::string& number, TimeSheetEmployee* out);
// The master record at the address, unpacked into paymast's slots as well.
TimeSheetEmployee timesheet_employeeAt(long address);
// Every master record's address in the order of the name key or the number key.
std::vector<long> timesheet_employeesByName();
std::vector<long> timesheet_employeesByNumber();

// The employee's own rate for a pay code 3 to 18 from the rate file; false when there is none.
bool timesheet_findRate(const std::string& employee, int payCode, std::string* rate);
// Jobs in job-number order: number and name.
std::vector<std::pair<int, std::string>> timesheet_jobs();
// The job's name, empty when the number is not in the job file.
std::string timesheet_jobName(int job);
