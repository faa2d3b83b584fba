/*
 * Works out the next or previous period date from a date and a pay frequency, and keeps one
 * process-wide table of period and payment dates per frequency. Monthly and semi-monthly rules
 * work on calendar parts, the other frequencies add or subtract whole days. Prepare must run
 * first, since it fills the dates and stores the EI period file. PeriodDate then loads an entry
 * once from an employee's last record, moved on by one period; PaymentDate only reads what is
 * there.
 */
#include "payperiod.h"

#include "datetext.h"
#include "eiperiodfile.h"
#include "text.h"

#include <cstdio>
#include <cstring>

namespace {

struct DayMonthYear {
    int day = 0, month = 0, year = 0; // four-digit year
};

// Day, month and four-digit year of a Date text (decade letter or digits); false when the
// text is not six date characters.
bool split(const char* date, DayMonthYear& out) {
    // Six characters are read as MMDD, a decade character and a year digit.
    if (!date || std::strlen(date) != 6)
        return false;
    char tens = date[4];
    bool letter = tens >= 'A' && tens <= 'J';
    // Turns 'A' to 'J' into '0' to '9', as the two ranges lie 17 apart: in "0115C6" the 'C'
    // becomes '2', giving 26.
    if (letter)
        tens = static_cast<char>(tens - 17);
    for (char c : {date[0], date[1], date[2], date[3], tens, date[5]})
        if (c < '0' || c > '9')
            return false;
    out.month = (date[0] - '0') * 10 + (date[1] - '0');
    out.day = (date[2] - '0') * 10 + (date[3] - '0');
    int yy = (tens - '0') * 10 + (date[5] - '0');
    // A letter decade is 2000 or later; plain digits from 80 up belong to the 1900s, so "99" is
    // 1999 and "26" is 2026.
    out.year = letter || yy < 80 ? 2000 + yy : 1900 + yy;
    // The month must be in range because lastDay indexes its table with it.
    return out.month >= 1 && out.month <= 12;
}

// Needs a month from 1 to 12. Century years are leap only when 400 divides them: 2000 is, 2100 is
// not.
int lastDay(int month, int year) {
    static constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kLengths[month - 1];
}

// "%02d%02d%02d" with the year less 2000 as two plain digits.
void writePlain(char* out, int month, int day, int year) {
    // Adding 100 keeps years before 2000 from going negative: 1999 gives -1, then 99. The output
    // buffer must hold 16 bytes.
    std::snprintf(out, 16, "%02d%02d%02d", month, day, ((year - 2000) % 100 + 100) % 100);
}

// One buffer per direction, so a previous date does not overwrite a next date still in use.
char g_nextText[16];
char g_previousText[16];

// Both dates stay empty until Prepare fills them.
PayFrequencyEntry g_entries[kPayFrequencyCount] = {
    {10, 0, "", "", "Monthly (NonStandard)", 0}, {12, 0, "", "", "Monthly", 0},
    {13, 0, "", "", "13/Year", 0},               {24, 0, "", "", "Semi-Monthly", 0},
    {26, 0, "", "", "Bi-Weekly", 0},             {52, 0, "", "", "Weekly", 0},
};
// Owned here with the table: the EI period file the entries load from (the caller's).
CEiPeriodFile* g_eiPeriods = nullptr;

std::string today() {
    date_setToday();
    return date_today();
}

} // namespace

const char* payperiod_nextDate(int frequency, const char* date) {
    // The input is copied first, so a date that split rejects, or an unknown frequency, comes back
    // as it was; null gives an empty text.
    text_copyBounded(g_nextText, date ? date : "", sizeof g_nextText);
    DayMonthYear d;
    switch (frequency) {
    case 10:
    case 12:
        if (split(date, d)) {
            if (++d.month > 12) {
                d.month = 1;
                ++d.year;
            }
            // A day after the 25th counts as month end, which keeps month-end payrolls there after
            // a short month: 0131C6 gives 022826, and that gives 033126.
            if (d.day > 25)
                d.day = lastDay(d.month, d.year);
            writePlain(g_nextText, d.month, d.day, d.year);
        }
        break;
    case 24:
        if (split(date, d)) {
            // Periods end on the 15th and the last day. From 0131C6 the next is 021526, from
            // 0115C6 it is 013126, and a day before the 10th moves to the 15th of its own month.
            if (d.day > 25) {
                if (++d.month > 12) {
                    d.month = 1;
                    ++d.year;
                }
                d.day = 15;
            } else if (d.day >= 10) {
                d.day = lastDay(d.month, d.year);
            } else {
                d.day = 15;
            }
            writePlain(g_nextText, d.month, d.day, d.year);
        }
        break;
    case 13:
        // Thirteen periods of 28 days make 364 days, so these dates drift against the calendar.
        date_addDays(g_nextText, 28);
        break;
    case 26:
        date_addDays(g_nextText, 14);
        break;
    case 52:
        date_addDays(g_nextText, 7);
        break;
    default:
        break;
    }
    return g_nextText;
}

const char* payperiod_previousDate(int frequency, const char* date) {
    text_copyBounded(g_previousText, date ? date : "", sizeof g_previousText);
    DayMonthYear d;
    switch (frequency) {
    case 10:
    case 12:
        if (split(date, d)) {
            if (--d.month < 1) {
                d.month = 12;
                --d.year;
            }
            if (d.day > 25)
                d.day = lastDay(d.month, d.year);
            writePlain(g_previousText, d.month, d.day, d.year);
        }
        break;
    case 24:
        if (split(date, d)) {
            // From the 20th on, the previous end is the 15th of the same month; earlier days go
            // back to the last day of the month before, so 0115C6 gives 123125.
            if (d.day >= 20) {
                d.day = 15;
            } else {
                if (--d.month < 1) {
                    d.month = 12;
                    --d.year;
                }
                d.day = lastDay(d.month, d.year);
            }
            writePlain(g_previousText, d.month, d.day, d.year);
        }
        break;
    case 13:
        date_subtractDaysLocal(g_previousText, 28);
        break;
    case 26:
        date_subtractDaysLocal(g_previousText, 14);
        break;
    case 52:
        date_subtractDaysLocal(g_previousText, 7);
        break;
    default:
        break;
    }
    return g_previousText;
}

PayFrequencyEntry* EiPayrollPeriods::Entries() {
    return g_entries;
}

// Points into the shared table, so a change through it is seen by every later reader.
PayFrequencyEntry* EiPayrollPeriods::Entry(int frequency) {
    for (PayFrequencyEntry& e : g_entries)
        if (e.frequency == frequency)
            return &e;
    return nullptr;
}

void EiPayrollPeriods::Prepare(CEiPeriodFile* eiPeriods) {
    g_eiPeriods = eiPeriods;
    const std::string now = today();
    // Clearing loaded lets a new run read the dates from an employee's record again; frequency and
    // name stay.
    for (PayFrequencyEntry& e : g_entries) {
        e.pending = 0;
        e.loaded = 0;
        text_copyBounded(e.periodDate, now.c_str(), sizeof e.periodDate);
        text_copyBounded(e.paymentDate, now.c_str(), sizeof e.paymentDate);
    }
}

// Leaves loaded alone, so while it is 0 a later PeriodDate call with an employee can still replace
// these dates.
void EiPayrollPeriods::SetDates(PayFrequencyEntry& entry, const char* periodDate, const char* paymentDate) {
    text_copyBounded(entry.periodDate, periodDate ? periodDate : "", sizeof entry.periodDate);
    text_copyBounded(entry.paymentDate, paymentDate ? paymentDate : "", sizeof entry.paymentDate);
    // The period rules write plain two-digit years; kept dates carry the letter decade.
    date_addDays(entry.periodDate, 0);
    date_addDays(entry.paymentDate, 0);
}

bool EiPayrollPeriods::LoadFromEiPeriods(PayFrequencyEntry& entry, const char* employee) {
    if (!g_eiPeriods || !employee || !*employee || !g_eiPeriods->IsOpen())
        return false;
    char number[16];
    // Keys have five characters: "42" is padded to "00042" before the search.
    text_copyBounded(number, employee, 6);
    text_zeroPadUpper(number, 5);
    if (g_eiPeriods->FindLastKey(CEiPeriodFile::kKey, number, 5) == 0)
        return false;
    g_eiPeriods->ReadRecord();
    char last[16];
    text_copyBounded(last, g_eiPeriods->GetField(EIP_PP_DATE), sizeof last);
    // Kept as a string because the returned pointer is to a buffer the next call reuses. Period
    // and payment date start out equal.
    const std::string next = payperiod_nextDate(entry.frequency, last);
    SetDates(entry, next.c_str(), next.c_str());
    entry.loaded = 1;
    return true;
}

std::string EiPayrollPeriods::PeriodDate(int frequency, const char* employee) {
    PayFrequencyEntry* e = Entry(frequency);
    if (!e)
        return today();
    // The first employee with a record sets the dates for everyone of this frequency; after a
    // failed load the next employee is tried.
    if (!e->loaded && employee && *employee)
        LoadFromEiPeriods(*e, employee);
    return e->periodDate;
}

// Loads nothing itself: call PeriodDate first where the date should come from an employee's
// record.
std::string EiPayrollPeriods::PaymentDate(int frequency) {
    PayFrequencyEntry* e = Entry(frequency);
    return e ? std::string(e->paymentDate) : today();
}

std::string EiPayrollPeriods::Name(int frequency) {
    PayFrequencyEntry* e = Entry(frequency);
    return e ? std::string(e->name) : std::string();
}
