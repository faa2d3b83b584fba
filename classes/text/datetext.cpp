/*
 * Checks, converts and calculates with dates kept as six characters, MMDDYY, in which a letter in
 * the year's tens place marks the 2000s. The helpers take such a text apart through parseShort
 * into a ShortDate, compute on the numbers and write text back, into the caller's buffer or a
 * shared one. Whatever needs the present moment asks date_now, so date_setNow moves all of it
 * together. date_today and date_todayLong return what the last date_setToday stored and are empty
 * before the first.
 */
#include "datetext.h"

#include "filetext.h"

#include <cstdio>
#include <cstring>
#include <locale.h>
#include <sys/stat.h>

namespace {

// Shared result buffers of the date helpers, owned here; each stays valid until the next call
// of the helper that fills it.
char g_workText[32];
char g_todayShort[32];
char g_todayLong[32];
char g_todayYYMMDD[32];
char g_nowTime[32];
char g_ctime[32];
char g_keyForm[32];
char g_timeOfDay[48];
// The result of date_toTm, overwritten by its next successful call.
struct tm g_moment;

// 0 stands for the running clock, so date_setNow(0) returns to it.
time_t g_fixedNow = 0;

const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Counts for a year without a leap day; date_dayNumber gets the leap day from its year term.
const int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A six-character date taken apart; year is the two-digit year with the letter read back.
struct ShortDate {
    int month = 0;
    int day = 0;
    int year = 0;
    bool letter = false;
};

// Reads MMDDYY (tens of the year a digit or a decade letter). Ranges are not checked here.
bool parseShort(const char* text, ShortDate& out) {
    // The count stops at 7, so a longer text is refused without being read to its end.
    if (text == nullptr || strnlen(text, 7) != 6)
        return false;
    for (int i : {0, 1, 2, 3, 5})
        if (!isDigit(text[i]))
            return false;
    char tens = text[4];
    // A to J stand for the tens 0 to 9, each 17 above its digit: 0315C4 gives month 3, day 15,
    // year 24 with the letter noted.
    out.letter = tens >= 'A' && tens <= 'J';
    if (out.letter)
        tens = static_cast<char>(tens - 17);
    if (!isDigit(tens))
        return false;
    out.month = (text[0] - '0') * 10 + (text[1] - '0');
    out.day = (text[2] - '0') * 10 + (text[3] - '0');
    out.year = (tens - '0') * 10 + (text[5] - '0');
    return true;
}

// February has 29 days when the two-digit year is divisible by 4, which holds for every year
// of 1980 to 2079.
int monthLength(int month, int year) {
    if (month == 2 && year % 4 == 0)
        return 29;
    return kMonthLengths[month - 1];
}

// The month is tested first because monthLength uses it as a table index.
bool isValid(const ShortDate& d) {
    return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= monthLength(d.month, d.year);
}

bool parseValid(const char* text, ShortDate& out) {
    return parseShort(text, out) && isValid(out);
}

// 80 to 99 are read as 1980 to 1999, 00 to 79 as 2000 to 2079.
int fullYear(int twoDigitYear) {
    return twoDigitYear >= 80 ? 1900 + twoDigitYear : 2000 + twoDigitYear;
}

// Writes "%02d%02d%02d" with the year tens as a decade letter below 80.
void writeShort(char* date, int month, int day, int year) {
    // Month 3, day 15 and year 24 give 0315C4, while year 99 keeps its digits as 031599. The
    // target must hold 7 bytes.
    char text[16];
    snprintf(text, sizeof text, "%02d%02d%02d", month % 100, day % 100, year % 100);
    if (year < 80)
        text[4] = static_cast<char>(text[4] + 17);
    memcpy(date, text, 7);
}

bool allDigits(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (!isDigit(text[i]))
            return false;
    return true;
}

int digitsAt(const char* text, int at, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + (text[at + i] - '0');
    return value;
}

struct tm localNow() {
    time_t now = date_now();
    struct tm local {};
    localtime_r(&now, &local);
    return local;
}

} // namespace

void date_setNow(time_t moment) {
    g_fixedNow = moment;
}

time_t date_now() {
    return g_fixedNow != 0 ? g_fixedNow : time(nullptr);
}

void date_setToday() {
    struct tm local = localNow();
    // tm_year counts from 1900: 2024 is 124 there, and the remainder gives 24.
    writeShort(g_workText, local.tm_mon + 1, local.tm_mday, local.tm_year % 100);
    memcpy(g_todayShort, g_workText, 7);
    // The long form starts as the short one and is expanded in its own buffer by the call below.
    memcpy(g_todayLong, g_workText, 7);
    date_toLongForm(g_todayLong, 0);
}

const char* date_workText() {
    return g_workText;
}
const char* date_today() {
    return g_todayShort;
}
const char* date_todayLong() {
    return g_todayLong;
}

const char* date_todayYYMMDD() {
    // Reads the clock on each call, unlike date_today, and writes plain digits without a letter:
    // 15 March 2024 is 240315.
    struct tm local = localNow();
    snprintf(g_todayYYMMDD, sizeof g_todayYYMMDD, "%02d%02d%02d", local.tm_year % 100, local.tm_mon + 1,
             local.tm_mday);
    return g_todayYYMMDD;
}

const char* date_nowTime(int withSeconds) {
    struct tm local = localNow();
    if (withSeconds)
        snprintf(g_nowTime, sizeof g_nowTime, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    else
        snprintf(g_nowTime, sizeof g_nowTime, "%02d:%02d", local.tm_hour, local.tm_min);
    return g_nowTime;
}

const char* date_ctimeNow() {
    time_t now = date_now();
    char text[32] = {};
    if (ctime_r(&now, text) == nullptr)
        text[0] = '\0';
    // ctime_r ends its text with a newline, which is cut off here.
    text[strcspn(text, "\n")] = '\0';
    snprintf(g_ctime, sizeof g_ctime, "%s", text);
    return g_ctime;
}

// Month and day names come out in the C locale whatever locale the program has set. A result that
// does not fit the 256 bytes comes back empty, since strftime_l then returns 0.
std::string date_formatC(const char* format, const std::tm& when) {
    // Made once and never freed.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char text[256];
    const std::size_t n = strftime_l(text, sizeof text, format ? format : "", &when, c);
    return std::string(text, n);
}

// Rewrites MMDDYY as YYYYMMDD in place, so the buffer needs 9 bytes; other text is left as it was.
// A letter always means 20xx. For plain digits the mode decides: 010124 becomes 20240101 in mode
// 0, where 19xx begins at 80, and 19240101 in the other modes, where it begins at 20.
void date_toLongForm(char* date, int mode) {
    ShortDate d;
    if (!parseShort(date, d))
        return;
    int tens = d.year / 10;
    bool twentieth;
    if (d.letter)
        twentieth = false;
    else if (mode == 0)
        twentieth = tens >= 8;
    else
        twentieth = tens >= 2;
    char text[16];
    snprintf(text, sizeof text, "%s%02d%.4s", twentieth ? "19" : "20", d.year, date);
    memcpy(date, text, 9);
}

// Puts the year first so that texts sort by date: 0315C4 gives C40315. Letters sort after digits
// in ASCII, so the 2000s follow 99. Missing characters are filled with blanks.
const char* date_toKeyOrder(const char* date) {
    if (date == nullptr)
        date = "";
    const char* yearPart = strnlen(date, 4) == 4 ? date + 4 : "";
    snprintf(g_keyForm, sizeof g_keyForm, "%2.2s%4.4s", yearPart, date);
    return g_keyForm;
}

// Returns 0 for a valid or an empty date and 1 for a bad one. The display form is left in the work
// text, which is empty for an empty date and six blanks for a bad one.
int date_check(const char* date) {
    if (date == nullptr || date[0] == '\0') {
        g_workText[0] = '\0';
        return 0;
    }
    if (!date_toDisplay(date, g_workText, sizeof g_workText)) {
        snprintf(g_workText, sizeof g_workText, "      ");
        return 1;
    }
    return 0;
}

// Writes 0315C4 as 15-Mar-24, which needs 10 bytes with the NUL. The output is cleared before the
// date is read, so the two must not be the same buffer.
bool date_toDisplay(const char* date, char* out, int size) {
    if (out == nullptr || size <= 0)
        return false;
    out[0] = '\0';
    ShortDate d;
    if (!parseValid(date, d))
        return false;
    snprintf(out, static_cast<size_t>(size), "%02d-%s-%02d", d.day, kMonthNames[d.month - 1], d.year);
    return true;
}

const char* date_monthName(int month) {
    return month >= 1 && month <= 12 ? kMonthNames[month - 1] : "";
}

// Gives consecutive dates consecutive numbers: 31 December 2023 is 739265 and 1 January 2024 is
// 739266. Only the month is checked, as it indexes a table; an unreadable date gives 0.
int date_dayNumber(const char* date) {
    ShortDate d;
    if (!parseShort(date, d) || d.month < 1 || d.month > 12)
        return 0;
    // days before the month + month x 0.01 + year x 365.25 + day - 0.03, truncated, worked in
    // hundredths so that no binary fraction can drop a day at a month's end.
    long hundredths = 100L * (kDaysBefore[d.month - 1] + d.day) + d.month - 3 + 36525L * fullYear(d.year);
    return static_cast<int>(hundredths / 100);
}

int date_daysBetween(const char* first, const char* second) {
    return date_dayNumber(second) - date_dayNumber(first);
}

namespace {

// Year and MMDD of YYYYMMDD or MMDDYY for the completed-years count.
bool yearAndMonthDay(const char* text, int& year, int& monthDay) {
    if (text == nullptr)
        return false;
    size_t length = strnlen(text, 9);
    if (length == 8 && allDigits(text, 8)) {
        year = digitsAt(text, 0, 4);
        monthDay = digitsAt(text, 4, 4);
        return true;
    }
    ShortDate d;
    if (length == 6 && parseShort(text, d)) {
        // Plain digits are the 1900s here, whatever their value: 24 is 1924 and C4 is 2024.
        year = 1900 + d.year + (d.letter ? 100 : 0);
        monthDay = d.month * 100 + d.day;
        return true;
    }
    return false;
}

} // namespace

// The difference of the years, less one when the later date has not yet reached the earlier one's
// month and day: from 20000315 to 20240314 is 23. A date that cannot be read gives 0, the same as
// less than a year.
int date_yearsBetween(const char* later, const char* earlier) {
    int laterYear, laterMonthDay, earlierYear, earlierMonthDay;
    if (!yearAndMonthDay(later, laterYear, laterMonthDay) ||
        !yearAndMonthDay(earlier, earlierYear, earlierMonthDay))
        return 0;
    int years = laterYear - earlierYear;
    if (laterMonthDay < earlierMonthDay)
        --years;
    return years;
}

// Adds the days to the day of the month, then carries whole months until it fits: 28 February 2024
// plus 2 is day 30, one more than 29, so 1 March. Negative days borrow from the months before in
// the second loop. An invalid date is left unchanged.
void date_addDays(char* date, int days) {
    ShortDate d;
    if (!parseValid(date, d))
        return;
    // The two-digit year wraps at 100, and 100 such years hold exactly 36525 days.
    int remaining = d.day + days % 36525;
    int month = d.month;
    int year = d.year;
    while (remaining > monthLength(month, year)) {
        remaining -= monthLength(month, year);
        if (++month > 12) {
            month = 1;
            year = (year + 1) % 100;
        }
    }
    while (remaining < 1) {
        if (--month < 1) {
            month = 12;
            year = (year + 99) % 100;
        }
        remaining += monthLength(month, year);
    }
    writeShort(date, month, remaining, year);
}

// Goes through the local clock in steps of 86400 seconds. Starting at 7 in the morning keeps the
// date right when summer time begins or ends in between, since an hour more or less stays within
// the same day.
void date_subtractDays(char* date, int days) {
    ShortDate d;
    if (!parseValid(date, d))
        return;
    struct tm at {};
    at.tm_year = fullYear(d.year) - 1900;
    at.tm_mon = d.month - 1;
    at.tm_mday = d.day;
    at.tm_hour = 7;
    at.tm_isdst = -1;
    time_t moment = mktime(&at);
    if (moment == static_cast<time_t>(-1))
        return;
    moment -= static_cast<time_t>(days) * 86400;
    struct tm result {};
    if (localtime_r(&moment, &result) == nullptr)
        return;
    // Before 2000 the year less 2000 has no two digits; the plain two digits of the year serve.
    int year = ((result.tm_year + 1900) % 100 + 100) % 100;
    // The year is written in digits without a letter: 0301C4 less one day becomes 022924. Callers
    // that need the letter put it in themselves.
    char text[16];
    snprintf(text, sizeof text, "%02d%02d%02d", result.tm_mon + 1, result.tm_mday, year);
    memcpy(date, text, 7);
}

// Keeps the day where the new month has it and otherwise takes that month's last day: 31 January
// 2024 plus one month is 29 February. Going back one month then gives 29 January, so the two do
// not cancel out.
void date_addMonths(char* date, int months) {
    ShortDate d;
    if (!parseValid(date, d))
        return;
    // Months counted from January of year 00; the two-digit year wraps at 100.
    int index = (d.year * 12 + d.month - 1 + months % 1200 + 1200) % 1200;
    int year = index / 12;
    int month = index % 12 + 1;
    int length = kMonthLengths[month - 1];
    if (month == 2 && date_isLeapYear(fullYear(year) - 1900))
        length = 29;
    writeShort(date, month, d.day > length ? length : d.day, year);
}

bool date_isLeapYear(int yearsSince1900) {
    int year = yearsSince1900 + 1900;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Takes MMDDYY, or YYYYMMDD with hour, minute and second digits optionally following; those in the
// text replace the arguments. Days and months are not range-checked, and mktime carries them over:
// 30 February 2024 becomes 1 March. Null means the text could not be read or converted.
struct tm* date_toTm(const char* date, int hour, int minute, int second) {
    if (date == nullptr)
        return nullptr;
    struct tm at {};
    size_t length = strnlen(date, 15);
    ShortDate d;
    if (length == 6) {
        if (!parseShort(date, d))
            return nullptr;
        at.tm_year = fullYear(d.year) - 1900;
        at.tm_mon = d.month - 1;
        at.tm_mday = d.day;
    } else if ((length == 8 || length == 10 || length == 12 || length == 14) && allDigits(date, length)) {
        at.tm_year = digitsAt(date, 0, 4) - 1900;
        at.tm_mon = digitsAt(date, 4, 2) - 1;
        at.tm_mday = digitsAt(date, 6, 2);
        if (length >= 10)
            hour = digitsAt(date, 8, 2);
        if (length >= 12)
            minute = digitsAt(date, 10, 2);
        if (length >= 14)
            second = digitsAt(date, 12, 2);
    } else {
        return nullptr;
    }
    at.tm_hour = hour < 0 ? 0 : hour;
    at.tm_min = minute < 0 ? 0 : minute;
    at.tm_sec = second < 0 ? 0 : second;
    at.tm_isdst = -1;
    time_t moment = mktime(&at);
    if (moment == static_cast<time_t>(-1) || localtime_r(&moment, &g_moment) == nullptr)
        return nullptr;
    return &g_moment;
}

namespace {

bool isLeapFull(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Weekday of 1 January (0 = Sunday) given a day's weekday and its day of the year from 0.
int januaryFirstWeekday(int weekday, int yearDay) {
    return ((weekday - yearDay) % 7 + 7) % 7;
}

// A year has 53 ISO weeks when it begins on a Thursday, or on a Wednesday in a leap year.
int isoWeeksInYear(int year, int jan1Weekday) {
    return (jan1Weekday == 4 || (jan1Weekday == 3 && isLeapFull(year))) ? 53 : 52;
}

} // namespace

// Both results stay 0 for an empty or unreadable date. The year returned counts from 1900 and is
// the one the week belongs to, which can differ from the date's own around New Year.
void date_isoWeek(const char* date, int* weekYear, int* week) {
    *weekYear = 0;
    *week = 0;
    if (date == nullptr || date[0] == '\0')
        return;
    struct tm* at = date_toTm(date, 12, 0, 0);
    if (at == nullptr)
        return;
    int year = at->tm_year + 1900;
    int isoWeekday = (at->tm_wday + 6) % 7 + 1; // Monday 1 .. Sunday 7
    int jan1 = januaryFirstWeekday(at->tm_wday, at->tm_yday);
    // The week number from the day of the year and the weekday: 15 May 2024 is day 136, a
    // Wednesday, so (136 - 3 + 10) / 7 gives week 20.
    int number = (at->tm_yday + 1 - isoWeekday + 10) / 7;
    // The first days of January can belong to the last week of the year before: Sunday, 1 January
    // 2023 gives 0 here and becomes week 52 of 2022.
    if (number < 1) {
        int previousJan1 = ((jan1 - (isLeapFull(year - 1) ? 366 : 365)) % 7 + 7) % 7;
        --year;
        number = isoWeeksInYear(year, previousJan1);
    } else if (number > isoWeeksInYear(year, jan1)) {
        // The last days of December can open the next year: Monday, 30 December 2024 gives 53, but
        // 2024 has 52 weeks, so it is week 1 of 2025.
        ++year;
        number = 1;
    }
    *weekYear = year - 1900;
    *week = number;
}

// Style 0 is the 24-hour form. The others use 12 hours; 2 and 12 add am or pm, and 11 and 12 leave
// out minutes of zero. 1430 is 14:30 in style 0 and 2:30pm after a blank in style 2; 1400 is 2pm
// in style 12.
const char* time_formatHHMM(int hhmm, int style) {
    int hours = hhmm / 100;
    int minutes = hhmm % 100;
    if (style == 0) {
        snprintf(g_timeOfDay, sizeof g_timeOfDay, "%02d:%02d", hours, minutes);
        return g_timeOfDay;
    }
    int shown = hours > 12 ? hours - 12 : hours;
    const char* suffix = (style == 2 || style == 12) ? (hours > 11 ? "pm" : "am") : "";
    if ((style == 11 || style == 12) && minutes == 0)
        snprintf(g_timeOfDay, sizeof g_timeOfDay, "%d%s", shown, suffix);
    else
        snprintf(g_timeOfDay, sizeof g_timeOfDay, "%2d:%02d%s", shown, minutes, suffix);
    return g_timeOfDay;
}

// Both times are taken as on the same day: 930 to 1115 is 105, and a second time earlier than the
// first gives a negative number.
int time_minutesBetween(int fromHHMM, int toHHMM) {
    return (toHHMM / 100 * 60 + toHHMM % 100) - (fromHHMM / 100 * 60 + fromHHMM % 100);
}

int file_ageDays(const char* path, const char* date) {
    struct stat status {};
    if (path == nullptr || file_getStatus(0, path, &status) == 0)
        return -1;
    time_t reference = date_now();
    if (date != nullptr && strnlen(date, 9) == 8 && allDigits(date, 8)) {
        struct tm at {};
        // Filling the fields from the present moment first gives the date passed in the current
        // time of day.
        localtime_r(&reference, &at);
        at.tm_year = digitsAt(date, 0, 4) - 1900;
        at.tm_mon = digitsAt(date, 4, 2) - 1;
        at.tm_mday = digitsAt(date, 6, 2);
        at.tm_isdst = -1;
        time_t moment = mktime(&at);
        if (moment != static_cast<time_t>(-1))
            reference = moment;
    }
    return static_cast<int>((status.st_mtime - reference) / 86400);
}
