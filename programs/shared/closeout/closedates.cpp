/*
 * Builds the month-end dates a close-out can offer. Today's date picks the newest month, the GL
 * period decides how far back the list goes, and each month on the way becomes one text entry.
 * Years are worked with in four digits and take the decade-letter form only on output.
 */
#include "closedates.h"

#include <cstdio>
#include <cstdlib>

namespace {

int daysIn(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// A letter A to H counts decades from 2000, so C5 is 2025; a plain digit 8 or 9 means the 1900s,
// so 95 is 1995.
int yearOf(const char* date) {
    const char tens = date[4];
    const int t = tens >= 'A' && tens <= 'H' ? tens - 'A' : tens - '0';
    const int base = tens >= 'A' && tens <= 'H' ? 2000 : (t >= 8 ? 1900 : 2000);
    return base + t * 10 + (date[5] - '0');
}

} // namespace

std::string closeout_monthEndText(int year, int month) {
    char text[8];
    const int yy = year % 100;
    const char tens = year >= 2000 && year < 2080 ? static_cast<char>('A' + yy / 10) : static_cast<char>('0' + yy / 10);
    std::snprintf(text, sizeof text, "%02d%02d%c%d", month, daysIn(year, month), tens, yy % 10);
    return text;
}

CloseDateList closeout_closeDateList(const char* today, const GlPeriod& period, bool yearMode) {
    CloseDateList list;
    int month = (today[0] - '0') * 10 + (today[1] - '0');
    const int day = (today[2] - '0') * 10 + (today[3] - '0');
    int year = yearOf(today);
    // Before the 20th the month steps back: January 15 gives December of the year before.
    if (day < 20 && --month < 1) {
        month = 12;
        --year;
    }
    int fiscalMonth = month - period.firstMonth + 1;
    if (fiscalMonth < 1)
        fiscalMonth += 12;
    // When the GL period is later in the fiscal year than this month, the count wraps: month 2
    // against period 11 gives 2 - 11 + 12 = 3.
    int count = fiscalMonth - period.period + (fiscalMonth < period.period ? 12 : 0);
    if (count < 2)
        count = 2;
    if (yearMode)
        ++count;
    bool defaultFound = false;
    for (int i = 0; i <= count; ++i) {
        list.dates.push_back(closeout_monthEndText(year, month));
        const bool fits = yearMode && period.period == 13
                              ? year == period.yearEndYear
                              : month == period.calendarMonth && year >= period.fiscalYear4;
        // The list runs newest first, so the first fit is the latest one; without a fit glDefault
        // stays 0.
        if (!defaultFound && fits) {
            list.glDefault = i;
            defaultFound = true;
        }
        if (--month < 1) {
            month = 12;
            --year;
        }
    }
    return list;
}
