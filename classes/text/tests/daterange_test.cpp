/*
 * Checks that a DateRangeDates object turns a range code into a start and an end text. The tests
 * give the object a fixed today, so the expected dates hold on whatever day they run; one test
 * leaves today to the clock instead. Each case sets up the object, with its output form or custom
 * range where needed, before compute asks for the range.
 */
#include "daterange.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct Range {
    std::string start;
    std::string end;
};

// Both buffers start as "stale", so a side that ComputeRange fails to write shows up as a mismatch
// instead of as leftover memory.
Range compute(DateRangeDates& dates, int code) {
    char start[21] = "stale";
    char end[21] = "stale";
    dates.ComputeRange(code, start, end);
    return {start, end};
}

} // namespace

TEST(DateRange, PresetRangesCountFromToday) {
    struct Case {
        const char* today;
        int code;
        const char* start;
        const char* end;
    };
    // The year is a decade letter and a digit: A stands for 2000 to 2009, so C6 is 2026. Last 7
    // Days goes back seven days from today, 15 to 8 March, and so spans eight dates. Month ranges
    // cross the year end (0115C6 gives December C5) and follow leap years (0201C4 to 0229C4).
    const Case cases[] = {
        {"0315C6", DateRangeDates::RangeAny, "0101A0", "0101F1"},
        {"0315C6", DateRangeDates::RangeToday, "0315C6", "0315C6"},
        {"0315C6", DateRangeDates::RangeYesterday, "0314C6", "0314C6"},
        {"0315C6", DateRangeDates::RangeLast7Days, "0308C6", "0315C6"},
        {"0315C6", DateRangeDates::RangeLast30Days, "0213C6", "0315C6"},
        {"0315C6", DateRangeDates::RangeThisMonth, "0301C6", "0315C6"},
        {"0315C6", DateRangeDates::RangeLastMonth, "0201C6", "0228C6"},
        {"0315C6", DateRangeDates::RangeLast3Months, "1215C5", "0315C6"},
        {"0315C6", DateRangeDates::RangeLast6Months, "0915C5", "0315C6"},
        {"0315C6", DateRangeDates::RangeYearToDate, "0101C6", "0315C6"},
        {"0315C6", DateRangeDates::RangeLastYear, "0101C5", "1231C5"},
        {"0331C6", DateRangeDates::RangeLastMonth, "0201C6", "0228C6"},
        {"0331C6", DateRangeDates::RangeLast3Months, "1231C5", "0331C6"},
        {"0101C6", DateRangeDates::RangeYesterday, "1231C5", "1231C5"},
        {"0115C6", DateRangeDates::RangeLastMonth, "1201C5", "1231C5"},
        {"0301C4", DateRangeDates::RangeLastMonth, "0201C4", "0229C4"},
        // A code that is no range is Any.
        {"0315C6", -1, "0101A0", "0101F1"},
        {"0315C6", 12, "0101A0", "0101F1"},
        {"0315C6", 99, "0101A0", "0101F1"},
    };
    for (const Case& c : cases) {
        DateRangeDates dates(c.today);
        Range r = compute(dates, c.code);
        EXPECT_EQ(r.start, c.start) << c.today << " code " << c.code;
        EXPECT_EQ(r.end, c.end) << c.today << " code " << c.code;
    }
}

TEST(DateRange, OutputForms) {
    struct Case {
        int form;
        int code;
        const char* start;
        const char* end;
    };
    // The same day in four forms. The key form puts the year first, C60314, so that texts sort in
    // date order.
    const Case cases[] = {
        {DateRangeDates::FormShort, DateRangeDates::RangeYesterday, "0314C6", "0314C6"},
        {DateRangeDates::FormLong, DateRangeDates::RangeYesterday, "20260314", "20260314"},
        {DateRangeDates::FormIso, DateRangeDates::RangeYesterday, "2026-03-14", "2026-03-14"},
        {DateRangeDates::FormKey, DateRangeDates::RangeYesterday, "C60314", "C60314"},
        {DateRangeDates::FormIso, DateRangeDates::RangeAny, "2000-01-01", "2051-01-01"},
        {DateRangeDates::FormLong, DateRangeDates::RangeLastMonth, "20260201", "20260228"},
        {DateRangeDates::FormLong, DateRangeDates::RangeLastYear, "20250101", "20251231"},
        {DateRangeDates::FormKey, DateRangeDates::RangeAny, "A00101", "F10101"},
    };
    for (const Case& c : cases) {
        DateRangeDates dates("0315C6");
        dates.outputForm = c.form;
        Range r = compute(dates, c.code);
        EXPECT_EQ(r.start, c.start) << "form " << c.form << " code " << c.code;
        EXPECT_EQ(r.end, c.end) << "form " << c.form << " code " << c.code;
    }
}

TEST(DateRange, CustomRangeAndOpenEnds) {
    DateRangeDates dates("0315C6");
    // With no custom range set, both ends fall back to the limits of Any.
    Range open = compute(dates, DateRangeDates::RangeCustom);
    EXPECT_EQ(open.start, "0101A0");
    EXPECT_EQ(open.end, "0101F1");

    dates.SetCustomRange("010526", "0131C6");
    dates.outputForm = DateRangeDates::FormIso;
    Range custom = compute(dates, DateRangeDates::RangeCustom);
    EXPECT_EQ(custom.start, "2026-01-05") << "a plain year digit takes the decade letter";
    EXPECT_EQ(custom.end, "2026-01-31");
    // The start was read as 2026 for the output, yet the stored text must not be rewritten to
    // 0105C6.
    EXPECT_STREQ(dates.customStart, "010526") << "the custom range itself is kept as given";
}

TEST(DateRange, TodayFromTheClockWhenEmpty) {
    DateRangeDates dates;
    Range r = compute(dates, DateRangeDates::RangeToday);
    // The real date differs from run to run, so the test checks the length and the agreement with
    // the today member.
    EXPECT_EQ(r.start.size(), 6u);
    EXPECT_EQ(r.start, dates.today);
}

TEST(DateRange, Names) {
    EXPECT_STREQ(DateRangeDates::RangeName(0), "Any");
    EXPECT_STREQ(DateRangeDates::RangeName(3), "Last 7 Days");
    EXPECT_STREQ(DateRangeDates::RangeName(9), "Year to Date");
    EXPECT_STREQ(DateRangeDates::RangeName(11), "Custom..");
    // 11 is the last named code; a code past either end gives a text, not a null pointer.
    EXPECT_STREQ(DateRangeDates::RangeName(12), "Undefined");
    EXPECT_STREQ(DateRangeDates::RangeName(-1), "Undefined");
}
