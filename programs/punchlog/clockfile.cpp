/*
 * Stores clock punches in one indexed file and derives what surrounds them: rounded times,
 * durations, lists and the administrator's entries. A punch with a blank clock-out is the
 * employee's open entry; it is found through the clock-out key and loaded into the single shared
 * file object, where punching out edits it in place. That object holds one current record, so a
 * lookup replaces the fields loaded before it. Writes pass through one checked function that turns
 * a duplicate key into a message and a return code. The file has to be opened before punches are
 * read or written.
 */
#include "clockfile.h"

#include "clockemployees.h"
#include "datapath.h"
#include "datetext.h"
#include "dberror.h"
#include "fieldlayout.h"
#include "hostconnection.h"
#include "isam.h"
#include "msgseam.h"
#include "prefs.h"
#include "sessionenvironment.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// The widths add up to 271, and the assertion below holds that sum equal to kClockLength. A field
// can therefore grow only if another shrinks by as much or the length changes with it.
constexpr auto kFields = [] {
    layout::Fields<15> f;
    f.add(5, 'A', "Employee");
    f.add(14, 'G', "Clock In Date Time");
    f.add(14, 'G', "Clock Out Date Time");
    f.add(6, 'G', "Date");
    f.add(5, '@', "Employee Clock In Time");
    f.add(5, '@', "Employee Clock Out Time");
    f.add(5, '@', "Duration Time");
    f.add(8, '@', "Duration");
    f.add(5, '@', "Employee Duration Time");
    f.add(8, '@', "Employee Duration");
    f.add(43, '@', "Employee Note");
    f.add(43, '@', "Administrator Note");
    f.add(20, '@', "User Login");
    f.add(30, '@', "Computer");
    f.add(60, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kFields.defs.data(), 15) == kClockLength);
constexpr const FieldDef* F = kFields.defs.data();

// Each real key is 19 bytes long. The third one splits the clock-in moment around the employee, 8
// + 5 + 6, so that a day's punches lie together, grouped by employee and then by time. Uniqueness
// of the clock-out key also limits an employee to one open entry, since two blank clock-outs would
// collide.
constexpr KeyDef kKeys[] = {
    layout::unusedKeyZero(),
    layout::key(19, KeyUnique, "payclock_empClockIn", {layout::segment(F, CLK_EMPLOYEE), layout::segment(F, CLK_CLOCK_IN)}),
    layout::key(19, KeyUnique, "payclock_empClockOut",
                {layout::segment(F, CLK_EMPLOYEE), layout::segment(F, CLK_CLOCK_OUT)}),
    layout::key(19, KeyUnique, "payclock_dateEmpTime",
                {layout::segmentPart(F, CLK_CLOCK_IN, 0, 8), layout::segment(F, CLK_EMPLOYEE),
                 layout::segmentPart(F, CLK_CLOCK_IN, 8, 6)}),
};

const char* const kClockInKeyName = "Clock In Key";
const char* const kClockOutKeyName = "Clock Out Key";

// What the last refused write of the clock file was; set by the table's error report.
struct WriteFailure {
    bool duplicate = false;
    std::string key;
};
// The error callback cannot hand its finding to whoever asked for the write, so it leaves it here.
// writeChecked resets it before writing, which keeps an old duplicate from being taken for a new
// one.
WriteFailure& lastFailure() {
    static WriteFailure failure;
    return failure;
}

// A key that exists already is the caller's to report; any other failure ends the program.
int clockError(const char* name, int kind, const char*) {
    if (isam_error() == ISAM_ERR_DUPLICATE) {
        lastFailure().duplicate = true;
        lastFailure().key = name ? name : "";
        return 1;
    }
    db_fatalError("Clock In/Out Master", kind);
}

// Index keys are compared byte for byte, so each part has to fill its width exactly: "0012" at
// width 5 gets one trailing blank, and longer text is cut.
std::string padded(const std::string& text, size_t width) {
    std::string t = text.substr(0, std::min(text.size(), width));
    t.resize(width, ' ');
    return t;
}

// Colons are dropped and at most four digits kept; the last two are the minutes and the rest the
// hours. "7:05" gives 7 and 5, "730" gives 7 and 30, and "12:34:56" gives 12 and 34. Fewer than
// three digits or any other character fails and leaves both outputs as they were.
bool parseTime(const char* text, int& hours, int& minutes) {
    if (!text)
        return false;
    std::string digits;
    for (const char* c = text; *c; ++c) {
        if (*c == ':')
            continue;
        if (*c < '0' || *c > '9')
            return false;
        digits += *c;
    }
    if (digits.size() > 4)
        digits.resize(4);
    if (digits.size() < 3)
        return false;
    minutes = std::atoi(digits.substr(digits.size() - 2).c_str());
    hours = std::atoi(digits.substr(0, digits.size() - 2).c_str());
    return true;
}

std::string hhmm(int hours, int minutes) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", hours, minutes);
    return text;
}

// Only listed values are accepted, so an INCREMENT of 12 reads as the fallback 15. Text without a
// leading number becomes 0 and falls back too. The on/off settings list 1 alone and get their 0
// from the fallback.
int settingValue(const std::string& path, const char* tag, std::initializer_list<int> allowed, int fallback) {
    const int value = std::atoi(prefs_readTagFile(path.c_str(), tag));
    for (int a : allowed)
        if (value == a && value != 0)
            return value;
    return fallback;
}

std::string now14(const char* date, const char* time) {
    return padded(date ? date : "", 8) + padded(time ? time : "", 6);
}

void fillUser(CClockFile& f) {
    f.SetField(CLK_USER_LOGIN, g_session.user.c_str());
    session_getComputerName();
    // Thirty characters is the width of the "Computer" field.
    f.SetField(CLK_COMPUTER, g_session.computerName.substr(0, 30).c_str());
}

// A write that reports a key existing already as the refusal the caller shows.
int writeChecked(CClockFile& f, bool isNew, const std::string& clockIn) {
    lastFailure() = WriteFailure{};
    if (f.WriteRecord(isNew))
        return ClockWritten;
    // A clash on the clock-out key is told as a second open entry, and one on another key as a
    // punch at the same moment. The time shown is cut from the 14 digits: 20240305081500 appears
    // as 08:15.
    if (lastFailure().key.find(kClockOutKeyName) != std::string::npos) {
        msg_box("Employee already has an open entry", "Clock");
    } else {
        const std::string time = clockIn.size() >= 12 ? clockIn.substr(8, 2) + ":" + clockIn.substr(10, 2) : clockIn;
        char text[200];
        std::snprintf(text, sizeof text,
                      "A punch at %s already exists for this employee, please try again in a minute", time.c_str());
        msg_box(text, "Clock");
    }
    return ClockDuplicate;
}

} // namespace

const FieldTable kClockRecord = {15, 3, kClockLength, F, kKeys};

CClockFile::CClockFile() {
    SetFile(kDataFile, "payclock");
    SetFieldTable(&kClockRecord);
    AddKey(kClockInKey, &kKeys[1], kClockInKeyName);
    // writeChecked searches the recorded failure for this key's name, so both have to use the same
    // constant.
    AddKey(kClockOutKey, &kKeys[2], kClockOutKeyName);
    AddKey(kDateKey, &kKeys[3], "Date+Employee+Time Key");
    SetCreateWhenMissing(true);
    SetErrorCallback(clockError);
}

CClockFile& clock_file() {
    static CClockFile file;
    return file;
}

// ---- settings

std::string clock_settingsPath() {
    return db_makeFileName("pyclock.cnf.");
}

ClockSettings clock_readSettings() {
    const std::string path = clock_settingsPath();
    ClockSettings s;
    s.increment = settingValue(path, "INCREMENT", {1, 6, 10, 15, 20, 30}, 15);
    s.roundMethod = settingValue(path, "ROUNDMETHOD", {1, 2, 3}, 1);
    s.showAll = settingValue(path, "SHOWALLEMP", {1}, 0);
    s.allowUserChange = settingValue(path, "ALLOWUSERCHG", {1}, 0);
    return s;
}

// ALLOWUSERCHG is read by clock_readSettings but is not among the tags written here, so changing
// allowUserChange in the struct does not last.
void clock_writeSettings(const ClockSettings& settings) {
    const std::string path = clock_settingsPath();
    prefs_writeTagFile(path.c_str(), "INCREMENT", std::to_string(settings.increment).c_str());
    prefs_writeTagFile(path.c_str(), "ROUNDMETHOD", std::to_string(settings.roundMethod).c_str());
    prefs_writeTagFile(path.c_str(), "SHOWALLEMP", std::to_string(settings.showAll).c_str());
}

// ---- times

std::string clock_roundTime(const char* timeText, int increment, int method) {
    int h = 0, m = 0;
    if (!parseTime(timeText, h, m))
        return std::string();
    // The increment is a divisor on the next line, so zero or a negative number gives way to a
    // quarter of an hour.
    const int c = increment > 0 ? increment : 15;
    const int d = m % c;
    if (d != 0) {
        // Method 3 goes up, 2 goes down and any other goes to the nearest. The half is taken in
        // whole numbers: for 15 it is 7, so 08:07 becomes 08:15 while 08:06 becomes 08:00.
        bool up = method == 3 || (method != 2 && d >= c / 2);
        m = up ? m + (c - d) : m - d;
        // The increments clock_readSettings accepts all divide 60, so rounding up at the end of an
        // hour reaches exactly 60: 08:53 by 15 becomes 09:00. The hour does not wrap, so 23:53
        // becomes 24:00 and still counts as later than the times before it.
        if (m >= 60) {
            m = 0;
            ++h;
        }
    }
    return hhmm(h, m);
}

std::string clock_spinTime(const char* timeText, int increment, int steps) {
    int h = 0, m = 0;
    if (!parseTime(timeText, h, m))
        return std::string(timeText ? timeText : "");
    m += increment * steps;
    // Steps may be negative, and each missing hour is borrowed: 08:05 less 15 minutes is 8 hours
    // and -10, which becomes 07:50.
    while (m < 0) {
        m += 60;
        --h;
    }
    // Passing the end of an hour lands on the full hour: 08:50 plus 15 gives 09:00.
    if (m >= 60) {
        h += m / 60;
        m = 0;
    }
    // Spinning stops at the ends of the day instead of wrapping: 00:10 less 15 gives 00:00, and
    // 23:50 plus 15 gives 23:59.
    if (h < 0)
        return "00:00";
    if (h > 23)
        return "23:59";
    return hhmm(h, m);
}

// The text has to be five characters with a colon in third place: "08:30" gives 510, "8:30" gives
// -1. As -1 is below every real time, an unreadable time loses the comparison in
// clock_autoClockOut.
int clock_minutesOf(const char* timeText) {
    int h = 0, m = 0;
    if (!timeText || std::strlen(timeText) != 5 || timeText[2] != ':' || !parseTime(timeText, h, m))
        return -1;
    return h * 60 + m;
}

// A time that cannot be parsed counts as 00:00, because the outputs of parseTime keep their zeros.
// From 08:45 to 17:05 is first 9 hours and -40 minutes, then after the borrow 8 hours and 20
// minutes, giving "08:20" and "8.33".
ClockDuration clock_duration(const char* from, const char* to) {
    ClockDuration d;
    int fh = 0, fm = 0, th = 0, tm = 0;
    parseTime(from, fh, fm);
    parseTime(to, th, tm);
    int hours = th - fh;
    int minutes = tm - fm;
    if (minutes < 0) {
        minutes += 60;
        --hours;
    }
    // The borrow comes first, so even 08:30 to 08:15 ends with -1 hours and is caught here.
    // clock_saveEntry refuses such a span by the flag, while clock_punchOut stores the zeros.
    d.negative = hours < 0;
    if (d.negative)
        hours = minutes = 0;
    d.time = hhmm(hours, minutes);
    // Minutes as hundredths of an hour, to the nearest: 5m/3 never ends in a half.
    char text[32];
    // Adding 30 before dividing by 60 rounds to the nearest: 20 minutes give 2030 / 60 = 33. The
    // largest remainder, 59 minutes, gives 98, so the fraction never spills into a third digit.
    std::snprintf(text, sizeof text, "%d.%02d", hours, (minutes * 100 + 30) / 60);
    d.hours = text;
    return d;
}

std::string clock_dateText(const std::string& yyyymmdd) {
    if (yyyymmdd.size() < 8)
        return std::string();
    std::string text = yyyymmdd.substr(4, 2) + yyyymmdd.substr(6, 2) + yyyymmdd.substr(2, 2);
    const int year = std::atoi(yyyymmdd.substr(0, 4).c_str());
    // Years 2000 to 2079 are marked by a letter in place of the decade digit, '0' becoming 'A' and
    // '7' becoming 'H'. 20240305 is thus "0305C4", while 1924 would stay "030524".
    if (year >= 2000 && year < 2080)
        text[4] = static_cast<char>(text[4] + 17);
    return text;
}

std::string clock_longDate(const std::string& dateText) {
    char buffer[16] = {};
    // The conversion works in place, and the 16 bytes leave room for the text to grow to eight
    // digits. A result of any other length is treated as no date and returned empty.
    std::snprintf(buffer, sizeof buffer, "%s", dateText.c_str());
    date_toLongForm(buffer, 0);
    return std::strlen(buffer) == 8 ? std::string(buffer) : std::string();
}

// On failure the message has already been shown and now is left unchanged, so a caller just
// returns.
bool clock_takeNow(bool payAlone, ClockNow& now) {
    if (payAlone) {
        const std::time_t moment = date_now();
        std::tm local{};
        localtime_r(&moment, &local);
        char date[16], time[16];
        std::snprintf(date, sizeof date, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        // Seconds are fixed at 00, so a second clock-in of the same employee within one minute
        // collides on the clock-in key. The message in writeChecked asks for another try in a
        // minute for that reason.
        std::snprintf(time, sizeof time, "%02d%02d00", local.tm_hour, local.tm_min);
        now = {date, time};
        return true;
    }
    CHostConnection host;
    bool ok = host.RequestServerInfo() == 0;
    std::string date = ok ? host.serverInfo().ServerDate : "";
    std::string time = ok ? host.serverInfo().ServerTime : "";
    // "08:15" and "0815" both end up as "081500", the six digits that a stored moment needs.
    time.erase(std::remove(time.begin(), time.end(), ':'), time.end());
    if (time.size() == 4)
        time += "00";
    auto digits = [](const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; };
    ok = ok && date.size() == 6 && digits(date) && time.size() == 6 && digits(time);
    if (ok) {
        const int month = std::atoi(date.substr(0, 2).c_str()), day = std::atoi(date.substr(2, 2).c_str());
        const int hour = std::atoi(time.substr(0, 2).c_str()), minute = std::atoi(time.substr(2, 2).c_str());
        ok = month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59;
    }
    if (!ok) {
        msg_box("Cannot read the date and time from the server", "Clock");
        return false;
    }
    // The server's date runs month, day, two-digit year and is placed in this century: "030524"
    // becomes "20240305".
    now = {"20" + date.substr(4, 2) + date.substr(0, 4), time};
    return true;
}

// ---- the file

void clock_open() {
    CClockFile& f = clock_file();
    const std::string data = db_makeFileName("payclock.");
    struct stat st {};
    // A data file that does not exist yet has no length to check; the table below is set to create
    // it.
    if (stat(data.c_str(), &st) == 0) {
        // The length is checked before the table opens it, for the clock's own message.
        if (OPNFIL(CClockFile::kDataFile, data.c_str(), 3) == 0) {
            const long actual = GETFIL(CClockFile::kDataFile, 0);
            // The number is released before the comparison because f opens the same file for
            // itself.
            CLSFIL(CClockFile::kDataFile, 3);
            if (actual != kClockLength) {
                char text[200];
                std::snprintf(text, sizeof text, "Clock In/Out record Size is Incorrect (%ld)(%d)\n\nCall Tessaly Data",
                              actual, kClockLength);
                msg_box(text);
                std::exit(1);
            }
        }
    }
    f.OpenFiles(db_dataDirectory().c_str(), db_client().c_str());
}

void clock_close() {
    clock_file().CloseFiles();
}

long clock_findOpen(const char* employee) {
    CClockFile& f = clock_file();
    // An open punch holds 14 blanks as its clock-out, so employee 12 is searched for as "00012"
    // followed by those blanks. An exact match suffices, as the key is unique.
    const std::string key = padded(clockemployees_normalise(employee ? employee : ""), 5) + std::string(14, ' ');
    char found[64] = {};
    const long at = EQLKEY(CClockFile::kClockOutKey, key.c_str());
    (void)found;
    if (at <= 0)
        return 0;
    // Loading the record is part of the result: clock_punchOut and clock_autoClockOut read its
    // fields straight from the shared object afterwards.
    f.SetRecordAddress(at);
    f.ReadRecord(1);
    return at;
}

void clock_showLocked() {
    msg_box("Record locked by another user", "Locked");
}

bool clock_lastWriteDuplicate() {
    return lastFailure().duplicate;
}

int clock_punchIn(const char* employee, const char* date, const char* time, const char* employeeTime,
                  const char* clockOutTime, const char* adminNote) {
    CClockFile& f = clock_file();
    const std::string number = clockemployees_normalise(employee ? employee : "");
    const std::string clockIn = now14(date, time);
    // Clearing also blanks the clock-out, and that blank is what makes the new punch an open
    // entry.
    f.ClearFields();
    f.SetField(CLK_EMPLOYEE, number.c_str());
    f.SetField(CLK_CLOCK_IN, clockIn.c_str());
    f.SetField(CLK_DATE, clock_dateText(clockIn.substr(0, 8)).c_str());
    f.SetField(CLK_EMP_IN, employeeTime);
    // With a clock-out time the entry is complete at once. Its stored clock-out moment is the
    // clock-in moment, which keeps the field from being blank and the entry from counting as open;
    // the worked times stand in the employee fields.
    if (clockOutTime && *clockOutTime) {
        const ClockDuration d = clock_duration(employeeTime, clockOutTime);
        f.SetField(CLK_CLOCK_OUT, clockIn.c_str());
        f.SetField(CLK_EMP_OUT, clockOutTime);
        f.SetField(CLK_EMP_DURATION_TIME, d.time.c_str());
        f.SetField(CLK_EMP_DURATION, d.hours.c_str());
    }
    if (adminNote && *adminNote)
        f.SetField(CLK_ADMIN_NOTE, adminNote);
    fillUser(f);
    return writeChecked(f, true, clockIn);
}

int clock_punchOut(const char* employee, const char* date, const char* time, const char* employeeTime,
                   const char* adminNote) {
    CClockFile& f = clock_file();
    const long at = clock_findOpen(employee);
    if (at == 0)
        return ClockNotWritten;
    if (!f.LockCurrentRecord()) {
        clock_showLocked();
        return ClockLocked;
    }
    // Read again under the lock: another clock may have closed it meanwhile.
    f.ReadRecord(1);
    // An entry closed in the meantime keeps its clock-out, and the lock has to be given back
    // before leaving.
    if (!f.IsFieldEmpty(CLK_CLOCK_OUT)) {
        f.UnlockRecord();
        return ClockNotWritten;
    }
    // Copied for writeChecked, which names the time of the punch if the write is refused.
    const std::string clockIn = f.GetField(CLK_CLOCK_IN);
    // Once this field is filled and written, clock_findOpen no longer matches the record.
    f.SetField(CLK_CLOCK_OUT, now14(date, time).c_str());
    f.SetField(CLK_EMP_OUT, employeeTime);
    if (adminNote && *adminNote)
        f.SetField(CLK_ADMIN_NOTE, adminNote);
    const ClockDuration d = clock_duration(f.GetField(CLK_EMP_IN), employeeTime);
    f.SetField(CLK_EMP_DURATION_TIME, d.time.c_str());
    f.SetField(CLK_EMP_DURATION, d.hours.c_str());
    const int rc = writeChecked(f, false, clockIn);
    // A refused write leaves the entry open, and the lock must not outlast the call.
    if (rc != ClockWritten)
        f.UnlockRecord();
    return rc;
}

std::string clock_autoClockOut(const char* employee, const std::string& today, std::string* openDay) {
    CClockFile& f = clock_file();
    if (clock_findOpen(employee) == 0)
        return std::string();
    const std::string clockIn = f.GetField(CLK_CLOCK_IN);
    const std::string day = clockIn.substr(0, 8);
    if (openDay)
        *openDay = day;
    // YYYYMMDD texts compare in calendar order. An entry of today is left open and gives an empty
    // result, but openDay has already been set, so the caller can still tell that there is one.
    if (day >= today)
        return std::string();
    // The later of 23:00 and the punch's own clock-in: never a negative duration.
    std::string at = "23:00";
    const std::string in = f.GetField(CLK_EMP_IN);
    if (clock_minutesOf(in.c_str()) > clock_minutesOf(at.c_str()))
        at = in;
    // The closing moment belongs to the day of the punch, not to today: an entry of 20240304
    // closes at 20240304230000. One clocked in at 23:20 closes at 23:20 with a duration of zero.
    const std::string time = at.substr(0, 2) + at.substr(3, 2) + "00";
    char text[200];
    std::snprintf(text, sizeof text, "Detected outstanding entry from %4.4s-%2.2s-%2.2s\n\nPlease notify your Administrator",
                  day.c_str(), day.c_str() + 4, day.c_str() + 6);
    msg_box(text, "Not Clocked-Out");
    // clock_punchOut finds the entry anew and locks it. The day is returned only when the close
    // was written, although the message above has been shown either way.
    if (clock_punchOut(employee, day.c_str(), time.c_str(), at.c_str(), kAutoClockOutNote) != ClockWritten)
        return std::string();
    return day;
}

// ---- lists

ClockRow clock_readRow(long address) {
    CClockFile& f = clock_file();
    f.SetRecordAddress(address);
    f.ReadRecord(1);
    // The name is not in the punch record; the list functions fill it in from the employee master.
    ClockRow r;
    r.address = address;
    r.employee = f.GetField(CLK_EMPLOYEE);
    r.date = f.GetField(CLK_DATE);
    r.clockIn = f.GetField(CLK_CLOCK_IN);
    r.clockOut = f.GetField(CLK_CLOCK_OUT);
    r.timeIn = f.GetField(CLK_EMP_IN);
    r.timeOut = f.GetField(CLK_EMP_OUT);
    r.hours = f.GetField(CLK_EMP_DURATION);
    r.note = f.GetField(CLK_ADMIN_NOTE);
    return r;
}

std::vector<ClockRow> clock_todayRows(const std::string& today, bool showAll) {
    std::vector<ClockRow> rows;
    char found[64] = {};
    if (showAll) {
        for (const ClockEmployee& e : clockemployees_byNumber()) {
            const std::string prefix = padded(e.number, 5) + padded(today, 8);
            // Blanks sort before digits, so this target lies just ahead of the employee's first
            // punch of the day.
            const std::string target = prefix + std::string(6, ' ');
            size_t before = rows.size();
            // The index runs on into other days and employees, so the walk ends at the first key
            // whose leading 13 characters differ.
            for (long at = GTEKEY(CClockFile::kClockInKey, target.c_str(), found);
                 at > 0 && std::memcmp(found, prefix.data(), prefix.size()) == 0;
                 at = NXTKEY(CClockFile::kClockInKey, found)) {
                ClockRow r = clock_readRow(at);
                r.name = e.name;
                rows.push_back(r);
            }
            // An employee without a punch today still gets a line, holding just number and name.
            if (rows.size() == before) {
                ClockRow r;
                r.employee = e.number;
                r.name = e.name;
                rows.push_back(r);
            }
        }
        return rows;
    }
    const std::string prefix = padded(today, 8);
    const std::string target = prefix + std::string(11, ' ');
    std::string lastEmployee, lastName;
    for (long at = GTEKEY(CClockFile::kDateKey, target.c_str(), found);
         at > 0 && std::memcmp(found, prefix.data(), prefix.size()) == 0; at = NXTKEY(CClockFile::kDateKey, found)) {
        ClockRow r = clock_readRow(at);
        // The date key keeps an employee's punches of one day together, so the master is searched
        // once per employee and not once per punch.
        if (r.employee != lastEmployee) {
            lastEmployee = r.employee;
            lastName = clockemployees_name(r.employee);
        }
        r.name = lastName;
        rows.push_back(r);
    }
    return rows;
}

std::vector<ClockRow> clock_rangeRows(const std::string& employee, const std::string& start, const std::string& end) {
    std::vector<ClockRow> rows;
    char found[64] = {};
    const bool one = !employee.empty();
    // One employee's punches are adjacent in the clock-in key; for all employees the date key
    // gives the rows day by day.
    const int key = one ? CClockFile::kClockInKey : CClockFile::kDateKey;
    const std::string number = one ? clockemployees_normalise(employee) : std::string();
    char target[64];
    // Both targets are 19 characters like the keys. Zeros for the employee and blanks for the time
    // place the second one at the start of the first day.
    if (one)
        std::snprintf(target, sizeof target, "%5.5s%8.8s      ", number.c_str(), start.c_str());
    else
        std::snprintf(target, sizeof target, "%8.8s00000      ", start.c_str());
    std::string lastEmployee, lastName;
    for (long at = GTEKEY(key, target, found); at > 0; at = NXTKEY(key, found)) {
        if (one && std::memcmp(found, number.data(), 5) != 0)
            break;
        ClockRow r = clock_readRow(at);
        // Both keys rise by date within this walk, so the first punch after the end day finishes
        // it. The end day itself is included.
        if (r.clockIn.substr(0, 8) > end)
            break;
        if (r.employee != lastEmployee) {
            lastEmployee = r.employee;
            lastName = clockemployees_name(r.employee);
        }
        r.name = lastName;
        rows.push_back(r);
    }
    return rows;
}

// ---- the administrator's entries

ClockEntryResult clock_saveEntry(const ClockEntryInput& in, long address, bool payAlone) {
    ClockEntryResult result;
    // A refusal carries the field's name and the message in the result for the caller to show. The
    // failures further down that open a message box themselves return without a field.
    auto refuse = [&result](const char* field, const char* format) {
        char text[200];
        std::snprintf(text, sizeof text, format, field);
        result.field = field;
        result.message = text;
        return result;
    };
    if (in.date.empty())
        return refuse("Date", "%s cannot be empty");
    if (in.employee.empty())
        return refuse("Employee", "%s cannot be empty");
    if (in.clockIn.empty())
        return refuse("Clock In", "%s cannot be empty");
    if (in.note.empty())
        return refuse("Administration Note", "%s cannot be empty");
    if (!in.employeeListed)
        return refuse("Employee", "%s is invalid");
    const std::string number = clockemployees_normalise(in.employee);
    CClockFile& f = clock_file();
    // A new entry without a clock-out would be the employee's second open one, so a clock-out is
    // demanded while another entry is open.
    if (address == 0 && in.clockOut.empty() && clock_findOpen(number.c_str()) != 0)
        return refuse("Clock Out", "%s cannot be empty");
    ClockDuration d;
    if (!in.clockOut.empty()) {
        d = clock_duration(in.clockIn.c_str(), in.clockOut.c_str());
        if (d.negative) {
            msg_box("Start Time must be before End Time", "Error");
            return result;
        }
    }
    // The moment is fetched before fields are set, so an unreachable server ends the save with
    // nothing changed in the file.
    ClockNow now;
    if (!clock_takeNow(payAlone, now))
        return result;
    const std::string entryDay = clock_longDate(in.date);
    if (address == 0) {
        // The stored moment joins the typed day with the present time of day: an entry for 4 March
        // 2024 added at 10:22 gets 20240304102200 when the seconds are 00. The typed clock-in goes
        // into the employee's time field.
        result.rc = clock_punchIn(number.c_str(), entryDay.c_str(), now.time.c_str(), in.clockIn.c_str(),
                                  in.clockOut.c_str(), in.note.c_str());
        if (result.rc == ClockWritten)
            result.address = f.GetRecordAddress();
        return result;
    }
    f.SetRecordAddress(address);
    f.ReadRecord(1);
    // Whether the stored entry was closed is noted before the edit, since the steps below depend
    // on the change from open to closed or back.
    const bool hadClockOut = !f.IsFieldEmpty(CLK_CLOCK_OUT);
    const std::string clockIn = f.GetField(CLK_CLOCK_IN);
    if (in.clockOut.empty() && hadClockOut) {
        const long open = clock_findOpen(f.GetField(CLK_EMPLOYEE));
        // clock_findOpen loads the entry it finds, so the edited record has to be selected and
        // read again. Otherwise the fields set below would land in the other punch.
        f.SetRecordAddress(address);
        f.ReadRecord(1);
        if (open != 0 && open != address) {
            msg_box("Employee already has an open entry", "Error");
            return result;
        }
        // Blanking the moment reopens the entry, which is allowed only when no other entry of the
        // employee is open.
        f.SetField(CLK_CLOCK_OUT, "");
    }
    f.SetField(CLK_DATE, in.date.c_str());
    f.SetField(CLK_EMP_IN, in.clockIn.c_str());
    f.SetField(CLK_EMP_OUT, in.clockOut.c_str());
    f.SetField(CLK_ADMIN_NOTE, in.note.c_str());
    // An open entry has no duration, so the old texts are blanked instead of being kept from an
    // earlier clock-out.
    f.SetField(CLK_EMP_DURATION_TIME, in.clockOut.empty() ? "" : d.time.c_str());
    f.SetField(CLK_EMP_DURATION, in.clockOut.empty() ? "" : d.hours.c_str());
    // Only an entry that was open receives the present moment as its clock-out. One already closed
    // keeps its stored moment, and just the employee's times and the duration change.
    if (!in.clockOut.empty() && !hadClockOut) {
        f.SetField(CLK_CLOCK_OUT, (now.date + now.time).c_str());
    }
    result.rc = writeChecked(f, false, clockIn);
    result.address = address;
    return result;
}
