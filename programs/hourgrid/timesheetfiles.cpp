/*
 * Opens the client's data files for the time sheets and turns their records into plain values.
 * timesheet_openFiles must succeed before any lookup, and timesheet_closeFiles ends the session.
 * Lookups go from a key to a record address, then unpack that record into a buffer shared per file
 * and copy the wanted fields out as trimmed text. Pay codes and deductions are instead loaded once
 * into global tables, and their files closed again.
 */
#include "timesheetfiles.h"

#include "datapath.h"
#include "deductionfile.h"
#include "deductiontable.h"
#include "isam.h"
#include "paycodefile.h"
#include "paycodetable.h"
#include "payjobm.h"
#include "paymast.h"
#include "payratem.h"
#include "paytp.h"
#include "sessionenvironment.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Positions in the employee record's field layout; they must agree with it, since paymast_field is
// asked by number.
constexpr int kPayPeriodField = 8, kRegularRateField = 9, kOvertimeRateField = 10, kPayCategoryField = 14;
constexpr int kStreetField = 2, kCityField = 3, kPostalField = 4, kPhoneField = 5;

// Set once the pay transactions are open, and the condition for timesheet_closeFiles to do
// anything.
bool g_open = false;

// Null gives an empty string, as does a field of blanks. Only blanks at the ends go; those inside
// a name stay.
std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    const size_t start = s.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : s.substr(start);
}

// A date field holding only zeros, blanks or separators is no date.
bool dateIsSet(const char* text) {
    // "00/00/00" has no other character and counts as unset, while "01/05/26" is set because of
    // its 1.
    return trimmed(text).find_first_not_of("0 /-") != std::string::npos;
}

// Keys are compared at full width, so short text is filled with blanks on the right and long text
// is cut: "12" at length 5 becomes "12" and three blanks.
std::string paddedKey(const std::string& text, size_t length) {
    std::string key = text.substr(0, length);
    key.resize(length, ' ');
    return key;
}

// Each file is open only while its table is filled, so a later change to the files shows up after
// the next timesheet_openFiles.
void loadTables() {
    CPayCodeFile payCodes(kTsPayCodeFile, kTsPayCodeKey);
    payCodes.OpenFiles("", "");
    paycode_loadTable(payCodes);
    payCodes.CloseFiles();
    CDeductionFile deductions(kTsDeductionFile, kTsDeductionKey);
    deductions.OpenFiles("", "");
    deduct_loadTable(deductions);
    deductions.CloseFiles();
}

// Collects every address before the callers read a record, so their own lookups on the same index
// happen outside the walk. An empty index gives an empty list.
std::vector<long> walk(int key) {
    std::vector<long> out;
    char found[128] = {};
    for (long at = FRSKEY(key, found); at > 0; at = NXTKEY(key, found))
        out.push_back(at);
    return out;
}

} // namespace

bool timesheet_openFiles() {
    INTISAM(20, 20, 4);
    MKN_SETUP(g_session.payPath.c_str(), g_session.payClient.c_str());
    // Nothing else is open at this point and g_open is still false, so the failure path stops the
    // file layer itself instead of calling timesheet_closeFiles.
    if (paytp_open() != 1) {
        CLISAM();
        return false;
    }
    paytp_readAll();
    // Set before the remaining files are opened, so that a wrong employee record size can be
    // cleaned up by timesheet_closeFiles.
    g_open = true;
    db_openFile("paymast", kTsEmployeeFile, 3);
    db_openFile("payidx", kTsEmployeeNumberKey, 3);
    db_openFile("paynidx", kTsEmployeeNameKey, 3);
    if (paymast_checkRecordSize(0) != 0) {
        timesheet_closeFiles();
        return false;
    }
    payjobm_record().setFileNumbers(kTsJobFile, {kTsJobKey});
    db_openFile("payjobm", kTsJobFile, 3);
    db_openFile("payjobi", kTsJobKey, 3);
    payjobm_checkRecordSize();
    payratem_record().setFileNumbers(kTsRateFile, {kTsRateKey});
    db_openFile("payratem", kTsRateFile, 3);
    db_openFile("payratei", kTsRateKey, 3);
    payratem_checkRecordSize();
    loadTables();
    return true;
}

void timesheet_closeFiles() {
    // Makes a second call harmless, including one after an open that failed.
    if (!g_open)
        return;
    paytp_close();
    for (int file : {int(kTsEmployeeFile), int(kTsEmployeeNumberKey), int(kTsEmployeeNameKey),
                     int(kTsRateFile), int(kTsRateKey), int(kTsJobFile), int(kTsJobKey)})
        CLSFIL(file, 0);
    CLISAM();
    g_open = false;
}

bool timesheet_filesOpen() {
    return g_open;
}

// Reads into the shared employee record, replacing whatever was unpacked there; the returned
// strings are copies and outlast the next read.
TimeSheetEmployee timesheet_employeeAt(long address) {
    TimeSheetEmployee e;
    paymast_record().address = address;
    paymast_unpackFields(1);
    e.address = address;
    // Trimmed, then padded back to five characters, the form the key lookups and the entry
    // comparison expect.
    e.number = paddedKey(trimmed(paymast_field(EMP_NUMBER)), 5);
    e.name = trimmed(paymast_field(EMP_NAME));
    e.street = trimmed(paymast_field(kStreetField));
    e.cityProvince = trimmed(paymast_field(kCityField));
    e.postalCode = trimmed(paymast_field(kPostalField));
    e.phone = trimmed(paymast_field(kPhoneField));
    e.payPeriod = trimmed(paymast_field(kPayPeriodField));
    const std::string category = trimmed(paymast_field(kPayCategoryField));
    // A blank category becomes a space, so taking the first character never meets an empty string.
    e.payCategory = category.empty() ? ' ' : category[0];
    e.regularRate = trimmed(paymast_field(kRegularRateField));
    e.overtimeRate = trimmed(paymast_field(kOvertimeRateField));
    e.terminated = dateIsSet(paymast_field(EMP_TERM_DATE));
    return e;
}

// Passing null for out only checks that the employee exists.
bool timesheet_findEmployee(const std::string& number, TimeSheetEmployee* out) {
    const std::string key = paddedKey(number, 5);
    const long at = EQLKEY(kTsEmployeeNumberKey, key.c_str());
    if (at <= 0)
        return false;
    if (out)
        *out = timesheet_employeeAt(at);
    return true;
}

std::vector<long> timesheet_employeesByName() {
    return walk(kTsEmployeeNameKey);
}

std::vector<long> timesheet_employeesByNumber() {
    return walk(kTsEmployeeNumberKey);
}

// When there is no rate record, *rate is left as it was, so callers must rely on the return value.
bool timesheet_findRate(const std::string& employee, int payCode, std::string* rate) {
    const std::string key = payratem_keyText(employee.c_str(), payCode);
    const long at = EQLKEY(kTsRateKey, key.c_str());
    if (at <= 0)
        return false;
    payratem_record().address = at;
    payratem_unpackFields(1);
    if (rate)
        *rate = trimmed(payratem_field(RATE_AMOUNT));
    return true;
}

// Jobs come in key order, and the number is read with atoi, so a job number that is not numeric is
// listed as 0.
std::vector<std::pair<int, std::string>> timesheet_jobs() {
    std::vector<std::pair<int, std::string>> jobs;
    for (long at : walk(kTsJobKey)) {
        payjobm_record().address = at;
        payjobm_unpackFields(1);
        jobs.emplace_back(std::atoi(payjobm_field(JOB_NUMBER)), trimmed(payjobm_field(JOB_DESCRIPTION)));
    }
    return jobs;
}

std::string timesheet_jobName(int job) {
    // Job 0 means the line has no job, so no lookup is made.
    if (job == 0)
        return {};
    // Job 12 is looked up as "12" followed by five blanks.
    const std::string key = paddedKey(std::to_string(job), 7);
    const long at = EQLKEY(kTsJobKey, key.c_str());
    if (at <= 0)
        return {};
    payjobm_record().address = at;
    payjobm_unpackFields(1);
    return trimmed(payjobm_field(JOB_DESCRIPTION));
}
