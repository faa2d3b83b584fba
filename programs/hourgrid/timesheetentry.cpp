/*
 * Keeps one employee's entry open as a copy in shared state, edits its lines, and writes it back
 * to the in-memory table and its file. paytp_findEntry loads the copy and paytp_storeEntry saves
 * it; line edits in between touch the copy alone. Table records are counted from 1, so loops start
 * there, and lines are also numbered from 1 while their arrays start at 0. The automatic pass goes
 * through the same open entry, employee by employee, inside one file group. Names and line types
 * come from the pay code and deduction tables, which must be loaded first.
 */
#include "timesheetentry.h"

#include "datapath.h"
#include "datetext.h"
#include "dberror.h"
#include "deductiontable.h"
#include "isam.h"
#include "numtext.h"
#include "paycodetable.h"
#include "paytp.h"
#include "sessionenvironment.h"
#include "text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* const kCommissionMissingText =
    "One or more employees is flagged as commission, however, no Payment Codes are configured as Type "
    "Commission\n\nPlease configure in Utilities -> Payment Code Titles";
const char* const kNoSalaryCodeText =
    "No Payment Codes are configured as Type Salary\n\nPlease configure in Utilities -> Payment Code Titles";

namespace {

// Compares five characters at most. Employee numbers shorter than that need the blank padding
// timesheet_employeeAt gives them to match a padded record.
bool sameEmployee(const PayTransaction& record, const std::string& employee) {
    return std::strncmp(record.employee, employee.c_str(), 5) == 0;
}

// The amount a rate text starts with: "12.50/hr" is 12.50.
std::string rateUpToSlash(const std::string& text) {
    // Without a slash find returns npos, and substr then keeps the whole text.
    return text.substr(0, text.find('/'));
}

// A code outside the loaded table gets the blank type, so callers treat it as an ordinary pay code
// instead of reading past the entries.
char payCodeType(int code) {
    if (code < 1 || code > g_payCodeTable.count || code > kPayCodeTableSize)
        return ' ';
    return g_payCodeTable.entry[code].type;
}

} // namespace

TimeSheetState& timesheet_state() {
    // Owned here: the one open entry of the program.
    static TimeSheetState s;
    return s;
}

// When no record matches, the cleared entry and index -1 remain, which is how paytp_storeEntry
// knows to add a new record. Unsaved edits in the previous entry are dropped.
void paytp_findEntry(const char* employee) {
    TimeSheetState& s = timesheet_state();
    s.current = PayTransaction{};
    s.currentIndex = -1;
    const std::string number = employee ? employee : "";
    std::vector<PayTransaction>& table = paytp_table();
    for (size_t n = 1; n < table.size(); ++n) {
        if (sameEmployee(table[n], number)) {
            s.current = table[n];
            s.currentIndex = static_cast<int>(n);
            return;
        }
    }
}

int paytp_storeEntry(const char* employee, const char* entryDate) {
    TimeSheetState& s = timesheet_state();
    PayTransaction& entry = s.current;
    if (s.currentIndex == -1) {
        // An entry opened but never given a line leaves no record behind, and the index stays -1.
        if (entry.lineCount <= 0)
            return 0;
        // The employee and the date are set only when a record is first added; storing an existing
        // entry ignores entryDate and keeps the date it has.
        text_copyBounded(entry.employee, employee ? employee : "", sizeof entry.employee);
        text_copyBounded(entry.periodDate, entryDate ? entryDate : "", sizeof entry.periodDate);
        entry.eiMarker = -1;
        entry.cppMarker = 0;
        const int slot = paytp_addRecord(entry);
        if (slot <= 0)
            return 0;
        s.currentIndex = slot;
        return 1;
    }
    std::vector<PayTransaction>& table = paytp_table();
    if (s.currentIndex >= static_cast<int>(table.size()))
        return 0;
    if (entry.lineCount <= 0)
        paytp_markDeleted(entry);
    // The table slot is updated before the write, because paytp_writeRecord is given only the slot
    // number.
    table[static_cast<size_t>(s.currentIndex)] = entry;
    return paytp_writeRecord(s.currentIndex) ? 1 : 0;
}

// Reads the line out of the entry, so call it before timesheet_deleteLine moves the later lines
// up. It also returns false for a line outside the entry or when the write comes up short.
bool timesheet_auditDelete(const PayTransaction& entry, int line) {
    if (line < 1 || line > entry.lineCount || line > kPayTransactionLines)
        return false;
    const size_t i = static_cast<size_t>(line - 1);
    session_getWindowsUser();
    const std::string user = g_session.windowsUser.empty() ? "nouser" : g_session.windowsUser;
    const std::string when = date_ctimeNow();
    // date_check comes first because date_workText takes no argument and gives the text of the
    // date last checked.
    date_check(entry.periodDate);
    const std::string date = date_workText();
    const std::string text =
        num_printf("%s - Del TSheet - Emp:%s Date:%s Hours:%.2f Rate:%.2f Job:%ld PC:%d User:%s\n",
                   when.c_str(), entry.employee, date.c_str(), entry.hours[i], entry.rate[i],
                   static_cast<long>(entry.job[i]), static_cast<int>(entry.payCode[i]), user.c_str());
    const std::string path = db_makeFileName("payaud.");
    // O_APPEND puts each line at the end even when another program has written meanwhile, and
    // O_NOFOLLOW makes the open fail if the name is a symbolic link.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return false;
    // One write of the whole line, so lines of two programs never interleave.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

bool timesheet_addLine(PayTransaction& entry, int payCode, double hours, double rate, int job) {
    if (entry.lineCount < 0)
        entry.lineCount = 0;
    if (entry.lineCount >= kTimeSheetMaxLines)
        return false;
    const size_t i = static_cast<size_t>(entry.lineCount);
    entry.payCode[i] = payCode;
    entry.hours[i] = hours;
    // A deduction's amount travels in hours, so a rate passed along with it is discarded.
    entry.rate[i] = payCode > kDeductionLineCode ? 0.0 : rate;
    entry.job[i] = job;
    ++entry.lineCount;
    return true;
}

void timesheet_deleteLine(PayTransaction& entry, int line) {
    if (line < 1 || line > entry.lineCount || entry.lineCount > kPayTransactionLines)
        return;
    for (int n = line - 1; n + 1 < entry.lineCount; ++n) {
        const size_t to = static_cast<size_t>(n), from = to + 1;
        entry.payCode[to] = entry.payCode[from];
        entry.hours[to] = entry.hours[from];
        entry.rate[to] = entry.rate[from];
        entry.job[to] = entry.job[from];
    }
    const size_t last = static_cast<size_t>(entry.lineCount - 1);
    entry.payCode[last] = 0;
    entry.hours[last] = 0;
    entry.rate[last] = 0;
    entry.job[last] = 0;
    --entry.lineCount;
}

// Does no range check: the caller must pass a line from 1 to the entry's line count.
bool timesheet_isDeductionLine(const PayTransaction& entry, int line) {
    return entry.payCode[line - 1] > kDeductionLineCode;
}

double timesheet_lineTotal(const PayTransaction& entry, int line) {
    const size_t i = static_cast<size_t>(line - 1);
    if (timesheet_isDeductionLine(entry, line))
        return entry.hours[i];
    return num_roundCents(entry.hours[i] * entry.rate[i]);
}

// Adds lines already rounded to the cent, so the total agrees with the line totals shown. The
// final rounding removes floating-point residue from the sum.
double timesheet_payTotal(const PayTransaction& entry) {
    double total = 0;
    for (int n = 1; n <= entry.lineCount && n <= kPayTransactionLines; ++n)
        if (!timesheet_isDeductionLine(entry, n))
            total += timesheet_lineTotal(entry, n);
    return num_roundCents(total);
}

// Deductions share the code number with pay codes by an offset: with the offset of 100, code 103
// is deduction 3.
std::string timesheet_codeName(int payCode) {
    if (payCode > kDeductionLineCode) {
        const int d = payCode - kDeductionLineCode;
        if (d <= g_deductionTable.count && d <= kDeductionTableSize)
            return g_deductionTable.entry[d].name;
        return std::to_string(payCode);
    }
    if (payCode >= 1 && payCode <= g_payCodeTable.count && payCode <= kPayCodeTableSize)
        return g_payCodeTable.entry[payCode].name;
    return std::to_string(payCode);
}

int timesheet_lineCountOf(const std::string& employee) {
    const std::vector<PayTransaction>& table = paytp_table();
    for (size_t n = 1; n < table.size(); ++n)
        if (sameEmployee(table[n], employee))
            return table[n].lineCount;
    return 0;
}

// 12.5 gives 1250 cents and prints as 12.50; 12.505 gives 1250.5, half a cent from a whole one,
// and prints as 12.505. The small tolerance keeps binary rounding error from forcing a third
// decimal.
std::string timesheet_rateText(double rate) {
    const double cents = rate * 100;
    return std::fabs(cents - std::round(cents)) > 0.0001 ? num_fixed(rate, 3) : num_fixed(rate, 2);
}

PayCodeDefaults timesheet_payCodeDefaults(int payCode, const TimeSheetEmployee& employee) {
    PayCodeDefaults d;
    if (payCode == 1)
        d.rate = rateUpToSlash(employee.regularRate);
    else if (payCode == 2)
        d.rate = employee.overtimeRate;
    else if (!timesheet_findRate(employee.number, payCode, &d.rate))
        d.rate.clear();
    const char type = payCodeType(payCode);
    // An S code fixes the hours only for a salaried employee; anyone else can still type hours
    // against it. A C code fixes them for everybody.
    if ((type == 'S' && employee.payCategory == 'S') || type == 'C') {
        d.hours = "1";
        d.hoursEnabled = false;
    }
    // Comes after the rate lookup so that a rate found for the employee is cleared again.
    if (type == 'B') {
        d.rate.clear();
        d.rateEnabled = false;
    }
    return d;
}

bool timesheet_choosePayCodes(bool anyCommission, bool anySalary) {
    TimeSheetState& s = timesheet_state();
    // Returns the lowest code of the type, or 0 when none has it.
    auto first = [](char type) {
        for (int c = 1; c <= g_payCodeTable.count && c <= kPayCodeTableSize; ++c)
            if (g_payCodeTable.entry[c].type == type)
                return c;
        return 0;
    };
    s.commissionCode = 0;
    s.salaryCode = 0;
    if (anyCommission) {
        s.commissionCode = first('C');
        if (s.commissionCode == 0)
            return false;
    }
    s.salaryCode = first('S');
    // Retyping code 1 makes timesheet_payCodeDefaults and timesheet_autoProcess treat it as a
    // salary code, and its rate is then the employee's regular rate. An empty table has no code 1
    // to change.
    if (anySalary && s.salaryCode == 0 && g_payCodeTable.count >= 1)
        g_payCodeTable.entry[1].type = 'S';
    return true;
}

// Uses the shared current entry as its workspace, so an open entry must be stored beforehand and
// found again afterwards. An employee with 3000.00 on record for S code 4 gets a line of 1 hour at
// 3000.00.
AutoProcessResult timesheet_autoProcess(int frequency, int payCodeChoice, int job,
                                        const std::string& entryDate,
                                        const std::function<void(const TimeSheetEmployee&)>& stored) {
    AutoProcessResult result;
    // One group for the whole pass: ended part way it adds no line, so processing again never
    // gives anyone a salary line twice.
    isam_beginGroup();
    for (long at : timesheet_employeesByNumber()) {
        const TimeSheetEmployee e = timesheet_employeeAt(at);
        // Salaried staff without a pay period are skipped even when the frequency is 0.
        if (e.payCategory != 'S' || e.terminated || e.payPeriod.empty())
            continue;
        if (frequency != 0 && std::atoi(e.payPeriod.c_str()) != frequency)
            continue;
        paytp_findEntry(e.number.c_str());
        PayTransaction& entry = timesheet_state().current;
        bool full = false;
        for (int c = 1; c <= g_payCodeTable.count && c <= kPayCodeTableSize; ++c) {
            if (g_payCodeTable.entry[c].type != 'S' || (payCodeChoice != -1 && payCodeChoice != c))
                continue;
            std::string rateText;
            if (c == 1)
                rateText = rateUpToSlash(e.regularRate);
            else if (c == 2)
                rateText = e.overtimeRate;
            else if (!timesheet_findRate(e.number, c, &rateText))
                continue;
            const double rate = num_parse(rateText);
            // A zero or unreadably small rate adds no line, so no worthless salary line reaches
            // the entry.
            if (std::fabs(rate) < 0.00001)
                continue;
            if (!timesheet_addLine(entry, c, 1, rate, job))
                full = true;
        }
        // An employee for whom no line was added to a new entry is not written, yet still counts
        // as processed.
        paytp_storeEntry(e.number.c_str(), entryDate.c_str());
        if (full)
            result.full.push_back(e.name);
        // Runs before the group is committed, so the callback can have been told of employees
        // whose entries are then withdrawn.
        if (stored)
            stored(e);
        ++result.processed;
    }
    // The stores have already changed the in-memory table, so after a failed commit it is read
    // again to match the file, and the result goes back to zero employees.
    if (isam_commitGroup() != 0) {
        db_reportError("Pay Transactions", 7);
        paytp_reread();
        result = AutoProcessResult{};
    }
    timesheet_state().current = PayTransaction{};
    timesheet_state().currentIndex = -1;
    return result;
}

std::string timesheet_autoProcessMessage(const AutoProcessResult& result) {
    std::string text =
        num_printf("%d Employee%s processed", result.processed, result.processed == 1 ? " was" : "s were");
    if (!result.full.empty()) {
        std::string names;
        for (const std::string& name : result.full)
            names += (names.empty() ? "" : ", ") + name;
        text += "\n\nEntry full (49 lines), nothing added for: " + names;
    }
    return text;
}

std::vector<TimeSheetReportRow> timesheet_reportRows() {
    std::vector<TimeSheetReportRow> rows;
    const std::vector<PayTransaction> table = paytp_table();
    for (size_t n = 1; n < table.size(); ++n) {
        const PayTransaction& entry = table[n];
        if (paytp_isDeleted(entry))
            continue;
        TimeSheetEmployee employee;
        // An entry whose employee is no longer on file is still reported, with an empty name.
        const bool found = timesheet_findEmployee(entry.employee, &employee);
        for (int line = 1; line <= entry.lineCount && line <= kPayTransactionLines; ++line) {
            const size_t i = static_cast<size_t>(line - 1);
            TimeSheetReportRow row;
            row.number = entry.employee;
            row.name = found ? employee.name : "";
            const bool deduction = timesheet_isDeductionLine(entry, line);
            row.type = deduction ? "Deduction" : "Payment";
            row.code = timesheet_codeName(entry.payCode[i]);
            // Deduction rows leave hours and rate blank, since their hours slot holds the amount,
            // which appears under total.
            if (!deduction) {
                row.hours = num_fixed(entry.hours[i], 2);
                row.rate = timesheet_rateText(entry.rate[i]);
            }
            if (entry.job[i] != 0) {
                row.job = timesheet_jobName(entry.job[i]);
                // A job number without a description is shown as the number itself.
                if (row.job.empty())
                    row.job = std::to_string(entry.job[i]);
            }
            row.total = num_fixed(timesheet_lineTotal(entry, line), 2);
            rows.push_back(row);
        }
    }
    return rows;
}

// Records are first marked deleted and then removed together by the compaction. The open entry is
// dropped as well, because its index would point at a slot that has gone.
void timesheet_resetAll() {
    std::vector<PayTransaction>& table = paytp_table();
    for (size_t n = 1; n < table.size(); ++n)
        paytp_markDeleted(table[n]);
    paytp_compact();
    TimeSheetState& s = timesheet_state();
    s.current = PayTransaction{};
    s.currentIndex = -1;
}
