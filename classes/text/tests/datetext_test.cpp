/*
 * Checks the date and time text helpers against tables of known results and against the C++
 * calendar types. The tables cover conversion, validation, arithmetic, ages and times of day,
 * while two loops walk through long runs of days and compare each one with the calendar. Many
 * helpers change a buffer in place or leave their result in a shared work text, so the tests copy
 * the input first and read the work text straight after the call. Tests that depend on the present
 * moment fix it with FixedClock.
 */
#include "datetext.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <sys/time.h>

namespace {

using namespace std::chrono;

// The six-character form of a calendar day, written independently of the helpers.
std::string shortForm(const year_month_day& ymd) {
    int y = static_cast<int>(ymd.year());
    char text[16];
    // The decade digit is counted from 'A' for years from 2000 and from '0' before: 2031 gives 'A'
    // + 3 and 1, so "D1", while 1999 gives "99".
    snprintf(text, sizeof text, "%02u%02u%c%d", static_cast<unsigned>(ymd.month()),
             static_cast<unsigned>(ymd.day()), (y >= 2000 ? 'A' : '0') + (y % 100) / 10, y % 10);
    return text;
}

// Builds the moment in the local time zone, as struct tm wants it: years from 1900 and months from
// 0.
time_t localMoment(int year, int month, int day, int hour, int minute, int second) {
    struct tm at {};
    at.tm_year = year - 1900;
    at.tm_mon = month - 1;
    at.tm_mday = day;
    at.tm_hour = hour;
    at.tm_min = minute;
    at.tm_sec = second;
    // A negative value lets mktime find out whether daylight saving time applies; 0 would shift
    // summer moments by an hour.
    at.tm_isdst = -1;
    return mktime(&at);
}

// Holds the helpers' clock at one moment for the length of a scope. The destructor also runs when
// an ASSERT leaves the test early, so the moment does not leak into the next test.
struct FixedClock {
    explicit FixedClock(time_t moment) { date_setNow(moment); }
    ~FixedClock() { date_setNow(0); }
};

} // namespace

TEST(DateText, TodayFromTheClock) {
    FixedClock clock(localMoment(2031, 5, 5, 14, 7, 9));
    // The day is taken over from the clock here, before the texts below are read.
    date_setToday();
    EXPECT_STREQ(date_workText(), "0505D1");
    EXPECT_STREQ(date_today(), "0505D1");
    EXPECT_STREQ(date_todayLong(), "20310505");
    EXPECT_STREQ(date_toKeyOrder(date_today()), "D10505");
    EXPECT_STREQ(date_todayYYMMDD(), "310505");
    EXPECT_STREQ(date_nowTime(0), "14:07");
    EXPECT_STREQ(date_nowTime(1), "14:07:09");
    EXPECT_STREQ(date_ctimeNow(), "Mon May  5 14:07:09 2031");

    // A day before 2000 keeps plain digits in the short form, 99 instead of a letter.
    date_setNow(localMoment(1999, 12, 31, 8, 0, 0));
    date_setToday();
    EXPECT_STREQ(date_today(), "123199");
    EXPECT_STREQ(date_todayLong(), "19991231");
    EXPECT_STREQ(date_todayYYMMDD(), "991231");
}

TEST(DateText, LongForm) {
    struct Case {
        const char* in;
        int mode;
        const char* out;
    };
    // A decade letter settles the century in both modes. With plain digits the mode matters: 25 is
    // 1925 in mode 1 and 2025 in mode 0, while 15 is 2015 in mode 1.
    const Case cases[] = {
        {"123199", 0, "19991231"},
        {"0101A0", 0, "20000101"},
        {"010125", 1, "19250101"},
        {"010125", 0, "20250101"},
        {"031585", 0, "19850315"},
        {"031595", 0, "19950315"},
        {"0101B5", 1, "20150101"},
        {"010115", 1, "20150101"},
        {"0101C5", 1, "20250101"},
        {"0315C4", 0, "20240315"},
        {"1231H9", 0, "20791231"},
        // Not a six-character date: left as it was.
        {"", 0, ""},
        {"12319", 0, "12319"},
        {"1231999", 0, "1231999"},
        {"12X199", 0, "12X199"},
        {"1231Z9", 0, "1231Z9"},
    };
    for (const auto& c : cases) {
        // The text grows from six to eight characters in place, so the buffer needs at least nine
        // bytes.
        char buffer[16] = {};
        strcpy(buffer, c.in);
        date_toLongForm(buffer, c.mode);
        EXPECT_STREQ(buffer, c.out) << c.in << " mode " << c.mode;
    }
}

TEST(DateText, CheckAndDisplayText) {
    struct Case {
        const char* in;
        int result;
        const char* shown;
    };
    // An empty date counts as valid and shows nothing; a bad one returns 1 and shows six blanks.
    // 00 is the leap year 2000, so 022900 passes and 022901 does not. The ':' and '?' cases lie
    // between '9' and 'A' in ASCII, where a loose range test would let them through.
    const Case cases[] = {
        {"022900", 0, "29-Feb-00"}, {"022901", 1, "      "},
        {"13015A", 1, "      "},    {"0230C4", 1, "      "},
        {"0229C4", 0, "29-Feb-24"}, {"0315C4", 0, "15-Mar-24"},
        {"123199", 0, "31-Dec-99"}, {"", 0, ""},
        {"0100C4", 1, "      "},    {"0001C4", 1, "      "},
        {"0431C4", 1, "      "},    {"0315C", 1, "      "},
        {"0315C44", 1, "      "},   {"01a1C4", 1, "      "},
        {"011:80", 1, "      "},    {"  0101", 1, "      "},
        {"0101?4", 1, "      "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(date_check(c.in), c.result) << c.in;
        // The work text holds the result of the last check, so it has to be read before the next
        // one.
        EXPECT_STREQ(date_workText(), c.shown) << c.in;
    }
    EXPECT_EQ(date_check(nullptr), 0);
}

TEST(DateText, Arithmetic) {
    struct Case {
        const char* op;
        const char* in;
        int count;
        const char* out;
    };
    // A month step keeps the day or cuts it to the month's last one: 0531C4 plus 25 months is June
    // 2026, so 0630C6. The short form spans the hundred years 1980 to 2079, which have 36500 + 25
    // = 36525 days, and a step of that many days or of 1200 months comes round to the same text.
    // date_addDays writes decade letters, date_subtractDays plain digits. Invalid dates stay as
    // they were.
    const Case cases[] = {
        {"addDays", "1231C4", 1, "0101C5"},
        {"addDays", "0228C3", 1, "0301C3"},
        {"addDays", "0228C4", 1, "0229C4"},
        {"addDays", "123199", 1, "0101A0"},
        {"addDays", "0101A0", -1, "123199"},
        {"addDays", "0301C4", -1, "0229C4"},
        {"addDays", "0315C4", 0, "0315C4"},
        {"addDays", "0101C4", 366, "0101C5"},
        {"addDays", "0101C4", 36525, "0101C4"},
        {"addDays", "0230C4", 1, "0230C4"},
        {"addDays", "", 1, ""},
        {"addDays", "01", 1, "01"},
        {"addMonths", "0131C4", 1, "0229C4"},
        {"addMonths", "0331C3", -1, "0228C3"},
        {"addMonths", "0131A0", 1, "0229A0"},
        {"addMonths", "1215C4", 1, "0115C5"},
        {"addMonths", "0115C5", -1, "1215C4"},
        {"addMonths", "0115A0", -1, "121599"},
        {"addMonths", "0531C4", 25, "0630C6"},
        {"addMonths", "0531C4", -1200, "0531C4"},
        {"addMonths", "1315C4", 1, "1315C4"},
        {"subtractDays", "0301C4", 1, "022924"},
        {"subtractDays", "0101C5", 1, "123124"},
        {"subtractDays", "0315C4", 0, "031524"},
        {"subtractDays", "0101A0", 1, "123199"},
        {"subtractDays", "0315C4", 366, "031523"},
        {"subtractDays", "0230C4", 1, "0230C4"},
        {"subtractDaysLocal", "0101C5", 31, "120124"},
        {"addDaysLocal", "0101C5", 31, "120124"},
    };
    for (const auto& c : cases) {
        char buffer[16] = {};
        strcpy(buffer, c.in);
        std::string op = c.op;
        // The last branch takes every name not matched before it, so a misspelt name in the table
        // would run date_addDaysLocal.
        if (op == "addDays")
            date_addDays(buffer, c.count);
        else if (op == "addMonths")
            date_addMonths(buffer, c.count);
        else if (op == "subtractDays")
            date_subtractDays(buffer, c.count);
        else if (op == "subtractDaysLocal")
            date_subtractDaysLocal(buffer, c.count);
        else
            date_addDaysLocal(buffer, c.count);
        EXPECT_STREQ(buffer, c.out) << c.op << " " << c.in << " " << c.count;
    }
}

TEST(DateText, YearsAndDays) {
    struct Case {
        const char* later;
        const char* earlier;
        int years;
    };
    // A year counts once its anniversary is reached: 14 March 2024 is 23 years after 15 March
    // 2000, and the next day 24. Here plain 00 means 1900, so 031500 gives 124 where 0315A0 gives
    // 24. A malformed date gives 0.
    const Case cases[] = {
        {"20240314", "20000315", 23}, {"20240315", "20000315", 24}, {"0315C4", "031500", 124},
        {"0315C4", "0315A0", 24},     {"031599", "031580", 19},     {"20240315", "0315A0", 24},
        {"0314C4", "20000315", 23},   {"", "20000315", 0},          {"2024031", "20000315", 0},
        {"20240315", "0315X0", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(date_yearsBetween(c.later, c.earlier), c.years) << c.later << " / " << c.earlier;

    // The result is the second date minus the first; 366 because 2024 has a 29 February.
    EXPECT_EQ(date_daysBetween("0101C4", "0101C5"), 366);
    EXPECT_EQ(date_daysBetween("0101C5", "0101C4"), -366);
    EXPECT_EQ(date_daysBetween("123199", "0101A0"), 1);
    EXPECT_EQ(date_dayNumber(""), 0);
    EXPECT_EQ(date_dayNumber("1301C4"), 0);
    EXPECT_EQ(date_dayNumber("01"), 0);
    // The argument is the year minus 1900: 100 is 2000, a leap year, and 200 is 2100, which is
    // not.
    EXPECT_EQ(date_isLeapYear(100), true);
    EXPECT_EQ(date_isLeapYear(200), false);
    EXPECT_EQ(date_isLeapYear(124), true);
    EXPECT_EQ(date_isLeapYear(123), false);
}

// Every day of 1980 to 2079: the text is valid, its long and key forms agree with the calendar,
// day numbers step by one and the day arithmetic reaches the neighbouring days.
TEST(DateText, EveryDayRoundTrips) {
    const sys_days first = sys_days{year{1980} / January / 1};
    const sys_days last = sys_days{year{2079} / December / 31};
    int previousNumber = 0;
    std::string previousKey;
    for (sys_days day = first; day <= last; day += days{1}) {
        year_month_day ymd{day};
        std::string text = shortForm(ymd);
        SCOPED_TRACE(text);
        // ASSERT stops at the first bad day, which the trace names, instead of repeating one fault
        // for thousands of days.
        ASSERT_EQ(date_check(text.c_str()), 0);

        char buffer[16];
        strcpy(buffer, text.c_str());
        date_toLongForm(buffer, 0);
        char expectLong[16];
        snprintf(expectLong, sizeof expectLong, "%04d%02u%02u", static_cast<int>(ymd.year()),
                 static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
        ASSERT_STREQ(buffer, expectLong);

        int number = date_dayNumber(text.c_str());
        std::string key = date_toKeyOrder(text.c_str());
        // The first day has no predecessor to compare with. Keys must also rise from 991231 to
        // A00101, which holds because '9' sorts before 'A'.
        if (day != first) {
            ASSERT_EQ(number, previousNumber + 1);
            ASSERT_LT(previousKey, key);
        }
        previousNumber = number;
        previousKey = key;

        // The day after the last would fall in 2080 and need the letter I, beyond the H that ends
        // the range.
        if (day != last) {
            std::string next = shortForm(year_month_day{day + days{1}});
            strcpy(buffer, text.c_str());
            date_addDays(buffer, 1);
            ASSERT_EQ(next, buffer);
            // Moving back writes the year with plain digits.
            strcpy(buffer, next.c_str());
            date_subtractDays(buffer, 1);
            std::string plain = text;
            // Index 4 is the decade character; the year digit behind it is the same in both forms,
            // so 0101C4 becomes 010124.
            plain[4] = static_cast<char>('0' + (static_cast<int>(ymd.year()) % 100) / 10);
            ASSERT_EQ(plain, buffer);
        }
    }
}

TEST(DateText, DecadeLetters) {
    struct Case {
        int year;
        const char* text;
    };
    const Case cases[] = {{1980, "010180"}, {1999, "010199"}, {2000, "0101A0"},
                          {2024, "0101C4"}, {2051, "0101F1"}, {2079, "0101H9"}};
    for (const auto& c : cases) {
        // Checks the test's own shortForm too, since the day-by-day tests take their input from
        // it.
        EXPECT_EQ(shortForm(year_month_day{year{c.year} / January / 1}), c.text) << c.year;
        char buffer[16];
        strcpy(buffer, c.text);
        date_toLongForm(buffer, 0);
        EXPECT_EQ(std::string(buffer), std::to_string(c.year) + "0101") << c.text;
    }
}

// ISO weeks of every day of 2013 to 2030 against the calendar: the week holds its Thursday,
// whose year is the week-numbering year.
TEST(DateText, IsoWeeks) {
    for (sys_days day = sys_days{year{2013} / January / 1}; day <= sys_days{year{2030} / December / 31};
         day += days{1}) {
        weekday wd{day};
        // iso_encoding counts Monday as 1 to Sunday as 7, so this is 0 to 6 days since Monday.
        int fromMonday = static_cast<int>(wd.iso_encoding()) - 1;
        sys_days thursday = day - days{fromMonday} + days{3};
        year_month_day th{thursday};
        int expectYear = static_cast<int>(th.year());
        // Whole weeks between 1 January and the Thursday, plus one. For Friday 1 January 2027 the
        // Thursday is 31 December 2026, 364 days into its year: 364 / 7 + 1 = week 53 of 2026.
        int expectWeek = (thursday - sys_days{th.year() / January / 1}).count() / 7 + 1;

        std::string text = shortForm(year_month_day{day});
        int weekYear = -1, week = -1;
        date_isoWeek(text.c_str(), &weekYear, &week);
        ASSERT_EQ(weekYear, expectYear - 1900) << text;
        ASSERT_EQ(week, expectWeek) << text;
    }
    // Starting at -1 proves that the zeros for a bad date were written by the helper.
    int weekYear = -1, week = -1;
    date_isoWeek("", &weekYear, &week);
    EXPECT_EQ(weekYear, 0);
    EXPECT_EQ(week, 0);
    date_isoWeek("1301", &weekYear, &week);
    EXPECT_EQ(week, 0);
    date_isoWeek("1231C6", &weekYear, &week);
    EXPECT_EQ(weekYear, 126);
    EXPECT_EQ(week, 53);
    date_isoWeek("20270101", &weekYear, &week);
    EXPECT_EQ(weekYear, 126);
    EXPECT_EQ(week, 53);
}

TEST(DateText, Moments) {
    // The time arguments fill in what the text lacks. A six-character date takes all three from
    // them, with the minute -5 raised to 0.
    struct tm* at = date_toTm("0315C4", 13, -5, 7);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->tm_year, 124);
    EXPECT_EQ(at->tm_mon, 2);
    EXPECT_EQ(at->tm_mday, 15);
    EXPECT_EQ(at->tm_hour, 13);
    EXPECT_EQ(at->tm_min, 0);
    EXPECT_EQ(at->tm_sec, 7);
    // A time inside the text wins over the arguments; with the hour alone given, as in the next
    // call, the minute still comes from the argument.
    at = date_toTm("20240315093045", 1, 2, 3);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->tm_hour, 9);
    EXPECT_EQ(at->tm_min, 30);
    EXPECT_EQ(at->tm_sec, 45);
    at = date_toTm("2024031509", 1, 2, 3);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->tm_hour, 9);
    EXPECT_EQ(at->tm_min, 2);
    at = date_toTm("20240230", 0, 0, 0); // normalised
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->tm_mon, 2);
    EXPECT_EQ(at->tm_mday, 1);
    // Wrong lengths, stray letters, an unknown decade letter and a broken time part give null,
    // whereas 30 February above rolls over to 1 March.
    for (const char* bad :
         {"", "2024031", "2024AB15", "031524x", "0315Z4", "2024031509x", "20240315ab", "2024031509:5"})
        EXPECT_EQ(date_toTm(bad, 0, 0, 0), nullptr) << bad;
}

TEST(DateText, TimeOfDay) {
    struct Case {
        int hhmm, style;
        const char* out;
    };
    // Style 0 is the 24-hour clock, 1 the 12-hour clock and 2 adds am or pm. Adding 10 to styles 1
    // and 2 drops the minutes of a full hour along with the padding: 1300 is "1" in style 11 and
    // "1pm" in style 12, but 1315 stays " 1:15".
    const Case cases[] = {
        {1330, 2, " 1:30pm"}, {900, 12, "9am"},     {0, 0, "00:00"},       {1330, 0, "13:30"},
        {1330, 1, " 1:30"},   {1200, 2, "12:00pm"}, {1159, 2, "11:59am"},  {1300, 11, "1"},
        {1315, 11, " 1:15"},  {1300, 12, "1pm"},    {2359, 12, "11:59pm"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(time_formatHHMM(c.hhmm, c.style), c.out) << c.hhmm << " style " << c.style;
    // The smallest int, written as a subtraction because 2147483648 does not fit an int. Divided
    // by 100 it leaves -21474836 and -48, a text far longer than a real time.
    EXPECT_STREQ(time_formatHHMM(-2147483647 - 1, 1), "-21474836:-48");
    // 17:15 is minute 1035 and 8:30 is minute 510, so 525; a plain subtraction of the numbers
    // would give 885.
    EXPECT_EQ(time_minutesBetween(830, 1715), 525);
    EXPECT_EQ(time_minutesBetween(1715, 830), -525);
}

TEST(DateText, FileAge) {
    TempFolder folder;
    folder.write("payadepb.01", "x");
    std::string path = folder.file("payadepb.01");
    time_t changed = localMoment(2026, 3, 10, 9, 0, 0);
    // utimes takes the access time first and the modification time second; both are set to the
    // same moment.
    struct timeval times[2] = {{changed, 0}, {changed, 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);

    FixedClock clock(localMoment(2026, 3, 15, 12, 0, 0));
    // Without a reference date the age counts from the fixed now and is negative for a file from
    // the past: 10 March against 15 March is -5. A reference date before the change gives zero or
    // more, and a seven-character one is treated like none.
    EXPECT_EQ(file_ageDays(path.c_str(), ""), -5);
    EXPECT_EQ(file_ageDays(path.c_str(), "20260309"), 0);
    EXPECT_EQ(file_ageDays(path.c_str(), "20260301"), 8);
    EXPECT_EQ(file_ageDays(path.c_str(), "2026030"), -5);
    EXPECT_EQ(file_ageDays(folder.file("missing").c_str(), ""), -1);
}
