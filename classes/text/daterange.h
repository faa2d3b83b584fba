#pragma once
// Preset date ranges counted from a today's date (Any, Today, Yesterday, the last 7 or 30
// days, this or last month, the last 3 or 6 months, year to date, last year, a custom range),
// turned into a start and an end date in one of four text forms. The date-range combo
// (ui/combodaterange.h) offers them in a list; what a range is lives here.

class DateRangeDates {
public:
    // Range codes; each is an item's code in the list.
    enum : int {
        RangeAny = 0,
        RangeToday = 1,
        RangeYesterday = 2,
        RangeLast7Days = 3,
        RangeLast30Days = 4,
        RangeThisMonth = 5,
        RangeLastMonth = 6,
        RangeLast3Months = 7,
        RangeLast6Months = 8,
        RangeYearToDate = 9,
        RangeLastYear = 10,
        RangeCustom = 11,
    };
    // Output forms: MMDDYY with the decade letter, YYYYMMDD, YYYY-MM-DD, the year-first key form.
    enum : int { FormShort = 0, FormLong = 1, FormIso = 2, FormKey = 3 };

    explicit DateRangeDates(const char* today = "");

    // "Custom.." for 11, "Undefined" for a number that is no range.
    static const char* RangeName(int code);
    // The two dates of the range in the output form; both buffers hold at least 11 characters.
    // A code that is no range gives Any: 1 January 2000 to 1 January 2051.
    void ComputeRange(int code, char* start, char* end);

    void SetToday(const char* today);
    // The custom range, MMDDYY (decade letter allowed); empty ends are open.
    void SetCustomRange(const char* start, const char* end);

    char startDate[21] = {};
    char endDate[21] = {};
    // MMDDYY the ranges count from; filled from the clock when empty.
    char today[22] = {};
    // Set by the owner directly.
    int outputForm = FormShort;
    char customStart[21] = {};
    char customEnd[21] = {};
};
