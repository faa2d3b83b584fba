#pragma once
// One employee's time-sheet entry and the commands over every entry: the lines of the open
// entry, storing it into the pay-transaction file's table, the audit line of a deleted line,
// the salaried staff's automatic entries, the report and the reset. The table is the program's
// own copy of the file, read once at start (paytp).

#include "paytransaction.h"
#include "timesheetfiles.h"

#include <functional>
#include <string>
#include <vector>

// An entry takes at most this many lines, one slot of the record staying free.
inline constexpr int kTimeSheetMaxLines = 49;

// The program's state of the open employee's entry.
struct TimeSheetState {
    PayTransaction current{}; // a copy of the open employee's record
    int currentIndex = -1;    // its slot in the file, -1 while it is only in memory
    int commissionCode = 0;   // the first pay code of Type 'C'
    int salaryCode = 0;       // the first pay code of Type 'S'
};
TimeSheetState& timesheet_state();

// Clears the current entry, then takes a copy of the employee's first record in the table.
void paytp_findEntry(const char* employee);
// Writes the current entry: a new one only when it has lines; an existing one that lost all its
// lines is marked deleted. 1 when a record was written.
int paytp_storeEntry(const char* employee, const char* entryDate);
// Appends the audit line of the entry's line n (from 1) to the client's "payaud" file; false
// when the file cannot be opened.
bool timesheet_auditDelete(const PayTransaction& entry, int line);

// A line after the others; false when the entry is full. A deduction line (code above 100)
// keeps its amount in the hours and no rate.
bool timesheet_addLine(PayTransaction& entry, int payCode, double hours, double rate, int job);
// Removes line n (from 1); the lines after it move up and the freed slot is zeroed.
void timesheet_deleteLine(PayTransaction& entry, int line);
bool timesheet_isDeductionLine(const PayTransaction& entry, int line);
// Hours x rate to the cent for a pay line, the amount of a deduction line.
double timesheet_lineTotal(const PayTransaction& entry, int line);
// The sum over the pay lines; deduction lines are not counted.
double timesheet_payTotal(const PayTransaction& entry);
// The name of the line's pay code or deduction (its number when the table has none).
std::string timesheet_codeName(int payCode);
// Lines of the employee's entry in the table, 0 when there is none.
int timesheet_lineCountOf(const std::string& employee);

// Rate text for a rate shown or stored: two decimals, three when the third counts.
std::string timesheet_rateText(double rate);

// What the entry inputs show for a pay code of an employee.
struct PayCodeDefaults {
    std::string hours;
    bool hoursEnabled = true;
    std::string rate;
    bool rateEnabled = true;
};
// Code 1 the Regular Rate up to its '/', 2 the Overtime Rate, 3 to 18 the employee's rate record
// (empty without one); salary codes of salaried employees and commission codes take 1 hour,
// hours-only codes no rate.
PayCodeDefaults timesheet_payCodeDefaults(int payCode, const TimeSheetEmployee& employee);

// The salary and commission pay codes from the table; a salaried staff without a salary code
// gets code 1 as its salary code in memory. False when commission employees exist and no
// code is of Type 'C'.
bool timesheet_choosePayCodes(bool anyCommission, bool anySalary);
extern const char* const kCommissionMissingText;

struct AutoProcessResult {
    int processed = 0;
    std::vector<std::string> full; // names of the employees whose entry could take no line
};
// Gives every active salaried employee of the frequency (0 any) one line per salary pay code
// (payCodeChoice -1 every one) at the current rate, with the job; a new entry takes the entry
// date. stored is told of each employee processed.
AutoProcessResult timesheet_autoProcess(int frequency, int payCodeChoice, int job,
                                        const std::string& entryDate,
                                        const std::function<void(const TimeSheetEmployee&)>& stored);
std::string timesheet_autoProcessMessage(const AutoProcessResult& result);
extern const char* const kNoSalaryCodeText;

struct TimeSheetReportRow {
    std::string number, name, type, code, hours, rate, job, total;
};
// One row per line of every entry in file order.
std::vector<TimeSheetReportRow> timesheet_reportRows();

// Empties the pay-transaction file: count line "0" and no records.
void timesheet_resetAll();
