#pragma once
// The client's time-clock file payclock.NN (one record per punch pair, 271 bytes) with its three
// unique indexes, the clock's settings file pyclock.cnf.NN, the rounding of an offered time and
// the durations between two employee times. No window: the clock, its administration and the
// tests all call these.

#include "ctreedb.h"

#include <string>
#include <vector>

enum ClockField {
    CLK_EMPLOYEE = 1,
    CLK_CLOCK_IN,     // YYYYMMDDHHMMSS of the clock-in action
    CLK_CLOCK_OUT,    // the same for the clock-out, blank while open
    CLK_DATE,         // the day as a Date text
    CLK_EMP_IN,       // HH:MM that counts
    CLK_EMP_OUT,      // HH:MM, blank while open
    CLK_DURATION_TIME,
    CLK_DURATION,
    CLK_EMP_DURATION_TIME, // "%02d:%02d"
    CLK_EMP_DURATION,      // hours and hundredths
    CLK_EMP_NOTE,
    CLK_ADMIN_NOTE,
    CLK_USER_LOGIN,
    CLK_COMPUTER,
    CLK_RESERVED,
};
inline constexpr int kClockLength = 271;
extern const FieldTable kClockRecord;

inline constexpr const char* kAutoClockOutNote = "* Auto Clock Out *";

// The rounding rule and list mode of pyclock.cnf.NN.
struct ClockSettings {
    int increment = 15;  // 1, 6, 10, 15, 20 or 30 minutes
    int roundMethod = 1; // 1 nearest, 2 down, 3 up
    int showAll = 0;     // the clock's list: 1 every employee, 0 today's punches
    int allowUserChange = 0;
};
// The settings file's full name for the current client.
std::string clock_settingsPath();
// The four tags, each missing, 0 or unknown value read as its default.
ClockSettings clock_readSettings();
// Writes INCREMENT, ROUNDMETHOD and SHOWALLEMP; ALLOWUSERCHG stays as it is.
void clock_writeSettings(const ClockSettings& settings);

// HH:MM, HHMM, HMM or HHMMSS rounded by the increment and method: "%02d:%02d" (rounding up
// may give 24:00).
std::string clock_roundTime(const char* timeText, int increment, int method);
// The time moved by the increment times the steps; minutes below 0 borrow an hour, 60 or more
// start the next hour, and the result stays within 00:00 to 23:59.
std::string clock_spinTime(const char* timeText, int increment, int steps);
// Minutes of an HH:MM text; -1 when it is not one.
int clock_minutesOf(const char* timeText);

struct ClockDuration {
    bool negative = false;
    std::string time;  // "%02d:%02d"
    std::string hours; // whole hours, '.', hundredths of an hour
};
// The durations between two HH:MM employee times.
ClockDuration clock_duration(const char* from, const char* to);

// The moment a punch is taken: date YYYYMMDD and time HHMMSS.
struct ClockNow {
    std::string date;
    std::string time;
};
// Payroll-alone: today and the local time with seconds "00". Otherwise the application server's
// date and time from its info reply; false (after "Cannot read the date and time from the
// server") when there is no reply or it lacks either value.
bool clock_takeNow(bool payAlone, ClockNow& now);
// The Date text (MMDDYY, decade letter) of a YYYYMMDD date.
std::string clock_dateText(const std::string& yyyymmdd);
// YYYYMMDD of a Date text.
std::string clock_longDate(const std::string& dateText);

// The time-clock file as the table class sees it, on kit numbers 20 to 23.
class CClockFile : public CQOR_CtreeDB {
public:
    static constexpr int kDataFile = 20;
    static constexpr int kClockInKey = 21;
    static constexpr int kClockOutKey = 22;
    static constexpr int kDateKey = 23;
    CClockFile();
};

// The clock's one file object, owned here for the program's life.
CClockFile& clock_file();

// Opens payclock.NN of the current client (created with its indexes when missing); a wrong
// record length shows "Clock In/Out record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data"
// and ends the program with code 1.
void clock_open();
void clock_close();

// Address of the employee's open punch, 0 when none; the record is read.
long clock_findOpen(const char* employee);

enum ClockWriteResult { ClockWritten = 1, ClockNotWritten = 0, ClockDuplicate = -1, ClockLocked = -2 };

// A new punch of the employee at now with the employee time; a clock-out time closes it at
// once (the administrator's new entry). A punch whose key exists already is refused with
// "A punch at %s already exists for this employee, please try again in a minute", and one of
// an employee with an open punch with "Employee already has an open entry"; nothing is written.
int clock_punchIn(const char* employee, const char* date, const char* time, const char* employeeTime,
                  const char* clockOutTime, const char* adminNote = "");
// Closes the employee's open punch at now with the employee time (and the administrator's note
// when one is given); ClockWritten when closed, ClockNotWritten when there was none, ClockLocked
// after "Record locked by another user" when another program holds it.
int clock_punchOut(const char* employee, const char* date, const char* time, const char* employeeTime,
                   const char* adminNote);
// The employee's open punch of an earlier day than today (YYYYMMDD): closed at the later of 23:00
// and its clock-in with the automatic note. The clock-in day (YYYYMMDD) when one was closed,
// empty when none was open or it is today's, or when it is locked (after the message).
std::string clock_autoClockOut(const char* employee, const std::string& today, std::string* openDay);

// Shows the "Record locked by another user" message.
void clock_showLocked();
// Whether the last refused write of the clock file was a key that exists already.
bool clock_lastWriteDuplicate();

// One punch as the lists show it.
struct ClockRow {
    long address = 0;
    std::string employee, name, date, clockIn, clockOut, timeIn, timeOut, hours, note;
};
// The clock tab's list for today (YYYYMMDD): with showAll one or more rows per employee of the
// master in number order (an employee without a punch today with blank times), else one row per
// punch of today in date, employee and time order. Names from the employee master.
std::vector<ClockRow> clock_todayRows(const std::string& today, bool showAll);
// The administration's list: the punches from start to end (YYYYMMDD), every employee's (empty
// filter) in date, employee and time order, or one employee's in clock-in order.
std::vector<ClockRow> clock_rangeRows(const std::string& employee, const std::string& start, const std::string& end);
// Reads the record at the address into a row.
ClockRow clock_readRow(long address);

// What the administrator typed into an entry.
struct ClockEntryInput {
    std::string date; // Date text
    std::string employee;
    bool employeeListed = false; // one of the entry dialog's employees
    std::string clockIn, clockOut, note;
};
struct ClockEntryResult {
    int rc = ClockNotWritten;
    std::string field;   // the field a refusal points at ("Date", "Employee", ...), empty for none
    std::string message; // the refusal shown at that field
    long address = 0;    // the entry written
};
// Checks and writes an administrator's entry: a new one (address 0) like a clock-in on the
// entered date, or the existing one at the address, which the caller holds locked (the rewrite
// frees it). Emptying Clock Out of a closed entry reopens it unless another punch of the
// employee is open.
ClockEntryResult clock_saveEntry(const ClockEntryInput& in, long address, bool payAlone);
