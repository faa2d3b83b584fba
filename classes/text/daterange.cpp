/*
 * Turns a range code into a start and an end date. ComputeRange works on local MMDDYY copies,
 * leaves the calendar arithmetic to the date helpers and then takes both ends through the same
 * steps: drop what is not six characters, write the decade letter, fill an open end, convert to
 * the output form. The conversion has to come last, as the steps before it expect six characters.
 */
#include "daterange.h"

#include "datetext.h"

#include <cstdio>
#include <cstring>

namespace {

// Date buffers hold 20 characters and the NUL.
void copyDate(char* to, const char* from) {
    // A null source gives an empty date; memmove lets source and target be the same buffer.
    std::size_t n = from ? strnlen(from, 20) : 0;
    if (n)
        std::memmove(to, from, n);
    to[n] = '\0';
}

// A year's tens digit of the 2000s to 2079 is written as its decade letter.
void toDecadeLetter(char* date) {
    // The letter lies 17 above the digit, so '2' becomes 'C' and 031524 becomes 0315C4. Tens of 8
    // and 9 stay digits.
    if (std::strlen(date) == 6 && date[4] >= '0' && date[4] < '8')
        date[4] = static_cast<char>(date[4] + 17);
}

void toOutputForm(char* date, int form) {
    if (form == DateRangeDates::FormLong || form == DateRangeDates::FormIso) {
        date_toLongForm(date, 0);
        if (form == DateRangeDates::FormIso && std::strlen(date) == 8) {
            char iso[21];
            std::snprintf(iso, sizeof iso, "%4.4s-%2.2s-%2.2s", date, date + 4, date + 6);
            std::memcpy(date, iso, 11);
        }
    } else if (form == DateRangeDates::FormKey) {
        // The year moves to the front with its letter: 0315C4 becomes C40315.
        char key[21];
        std::snprintf(key, sizeof key, "%s", date_toKeyOrder(date));
        std::memcpy(date, key, 7);
    }
}

} // namespace

DateRangeDates::DateRangeDates(const char* todayText) {
    SetToday(todayText);
}

void DateRangeDates::SetToday(const char* todayText) {
    std::snprintf(today, sizeof today, "%s", todayText ? todayText : "");
}

void DateRangeDates::SetCustomRange(const char* start, const char* end) {
    copyDate(customStart, start);
    copyDate(customEnd, end);
}

const char* DateRangeDates::RangeName(int code) {
    static const char* const names[] = {"Any",           "Today",        "Yesterday",  "Last 7 Days",
                                        "Last 30 Days",  "This Month",   "Last Month", "Last 3 Months",
                                        "Last 6 Months", "Year to Date", "Last Year",  "Custom.."};
    return code >= 0 && code <= 11 ? names[code] : "Undefined";
}

void DateRangeDates::ComputeRange(int code, char* start, char* end) {
    // The clock's date is kept once taken, so later ranges count from the same day until today is
    // set again.
    if (today[0] == '\0') {
        date_setToday();
        SetToday(date_today());
    }
    char s[21] = {};
    char e[21] = {};
    auto daysBack = [&](int days) {
        copyDate(s, today);
        date_subtractDays(s, days);
        copyDate(e, today);
    };
    switch (code) {
    case RangeToday:
        copyDate(s, today);
        copyDate(e, today);
        break;
    case RangeYesterday:
        copyDate(s, today);
        date_subtractDays(s, 1);
        copyDate(e, s);
        break;
    case RangeLast7Days:
        daysBack(7);
        break;
    case RangeLast30Days:
        daysBack(30);
        break;
    case RangeThisMonth:
        copyDate(s, today);
        std::memcpy(s + 2, "01", 2);
        copyDate(e, today);
        break;
    case RangeLastMonth:
        copyDate(s, today);
        std::memcpy(s + 2, "01", 2);
        // Both ends start from the first of this month: with today 0315C4 the start goes back a
        // month to 0201C4 and the end a day to 29 February.
        copyDate(e, s);
        date_addMonths(s, -1);
        date_subtractDays(e, 1);
        break;
    case RangeLast3Months:
    case RangeLast6Months:
        copyDate(s, today);
        date_addMonths(s, code == RangeLast3Months ? -3 : -6);
        copyDate(e, today);
        break;
    case RangeYearToDate:
        copyDate(s, today);
        std::memcpy(s, "0101", 4);
        copyDate(e, today);
        break;
    case RangeLastYear:
        copyDate(s, today);
        std::memcpy(s, "0101", 4);
        date_addMonths(s, -12);
        copyDate(e, s);
        std::memcpy(e, "1231", 4);
        break;
    case RangeCustom:
        copyDate(s, customStart);
        copyDate(e, customEnd);
        break;
    default:
        break;
    }
    // A date that was not six characters (no today's date to count from) leaves the end open.
    if (std::strlen(s) != 6)
        s[0] = '\0';
    if (std::strlen(e) != 6)
        e[0] = '\0';
    // date_subtractDays writes the year in plain digits, and a custom date may come that way too.
    toDecadeLetter(s);
    toDecadeLetter(e);
    if (s[0] == '\0')
        copyDate(s, "0101A0");
    if (e[0] == '\0')
        copyDate(e, "0101F1");
    toOutputForm(s, outputForm);
    toOutputForm(e, outputForm);
    // Eleven bytes hold the longest form, YYYY-MM-DD with its NUL, and are written whatever the
    // form.
    std::memcpy(start, s, 11);
    std::memcpy(end, e, 11);
}
