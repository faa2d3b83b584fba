#pragma once
// Date text and date arithmetic.
//
// A date is six characters MMDDYY whose year tens digit is written as a letter for 2000 to 2079
// ('A' is 0: "0101A0" is 1 January 2000); 1980 to 1999 keep digits. Its key form puts the year
// first (YYMMDD, letter kept) so that byte order is date order; its long form is YYYYMMDD.
//
// All helpers take NUL-terminated texts. Those that change a date in place leave a text that
// is not a valid date unchanged. Returned texts live in shared buffers that stay valid until
// the next call of the same helper.

#include <ctime>
#include <string>

// The moment every "now" and "today" below is taken from. Tests fix it; 0 follows the
// system clock again.
void date_setNow(time_t moment);
time_t date_now();

// Today's date from the clock into the date work buffer (decade-letter form), a second copy
// of it and its long form; also into the session record's today and todayLong.
void date_setToday();
// The shared buffers: the date work buffer (today after date_setToday, the display text after
// date_check), the second copy of today's short form, and today's long form.
const char* date_workText();
const char* date_today();
const char* date_todayLong();

// Today as YYMMDD with plain digits.
const char* date_todayYYMMDD();
// The current time HH:MM, or HH:MM:SS with withSeconds non-zero (24-hour clock).
const char* date_nowTime(int withSeconds);
// The current local time as the 24-character ctime text without its line feed.
const char* date_ctimeNow();
// strftime under the "C" locale: English day and month names whatever the user's locale, as
// the logs and the mail headers have them.
std::string date_formatC(const char* format, const std::tm& when);

// Converts a six-character date in place to YYYYMMDD; the buffer must hold 9 bytes. Mode 0:
// a tens digit '8' or '9' is the 1900s, anything lower the 2000s. Any other mode is the
// birth-date pivot: a tens digit '0' or '1' is the 2000s, '2' to '9' the 1900s. A decade letter
// is always the 2000s. A text that is not six date characters is left unchanged.
void date_toLongForm(char* date, int mode);
// The key form (year first) of a date.
const char* date_toKeyOrder(const char* date);

// 0 when the text is empty or a valid date, 1 when invalid. Leaves the display text DD-Mon-YY
// in the date work buffer (empty for an empty text, six blanks when invalid).
int date_check(const char* date);

// The display text DD-Mon-YY of a date date_check accepts, into out of size bytes (10 hold it);
// false, with out emptied, for an empty text or an invalid one. Touches no shared buffer.
bool date_toDisplay(const char* date, char* out, int size);
// The English three-letter name of a month 1 to 12 ("Jan" to "Dec"); empty for any other.
const char* date_monthName(int month);

// A day number for differences and comparisons; 0 for a text that is not a date.
int date_dayNumber(const char* date);
// second minus first, in days.
int date_daysBetween(const char* first, const char* second);
// Completed years from earlier to later. Each date is YYYYMMDD, or MMDDYY whose year is in
// the 1900s unless its tens digit is a decade letter. 0 when either is neither.
int date_yearsBetween(const char* later, const char* earlier);

// Moves the date forward by the days (back for a negative count), decade-letter form.
void date_addDays(char* date, int days);
// Moves the date back by the days through the local calendar (07:00 of the date) and writes
// it with a plain two-digit year.
void date_subtractDays(char* date, int days);
// Names under which other programs call date_subtractDays.
inline void date_subtractDaysLocal(char* date, int days) {
    date_subtractDays(date, days);
}
inline void date_addDaysLocal(char* date, int days) {
    date_subtractDays(date, days);
}
// Moves the date by whole months (negative counts go back); a day past the new month's end
// becomes its last day. Decade-letter form.
void date_addMonths(char* date, int months);

// Divisible by 4 and not by 100, or the full year divisible by 400.
bool date_isLeapYear(int yearsSince1900);

// The local time of a moment: a six-character date, or YYYYMMDD optionally followed by HH,
// HHMM or HHMMSS, which then replace the hour, minute and second given. Negative arguments
// count as 0. The result is a shared struct; nullptr for a text of neither form.
struct tm* date_toTm(const char* date, int hour, int minute, int second);

// The ISO 8601 week-numbering year (counted from 1900) and week of a date; both 0 for an
// empty text or one that is not a date.
void date_isoWeek(const char* date, int* weekYear, int* week);

// A time of day given as the integer HHMM. Style 0: "HH:MM" (24-hour). Other styles: 12-hour
// "%2d:%02d"; styles 11 and 12 write only the hour when the minutes are 0; styles 2 and 12
// append "am" or "pm".
const char* time_formatHHMM(int hhmm, int style);
// Minutes from one HHMM time of day to another.
int time_minutesBetween(int fromHHMM, int toHHMM);

// Whole days from the reference moment to the file's last change (negative for older files):
// the reference is now for an empty date, else the YYYYMMDD date at the current time of day
// (a date of another form counts as empty). -1 when the file cannot be opened.
int file_ageDays(const char* path, const char* date);
