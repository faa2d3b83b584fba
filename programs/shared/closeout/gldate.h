#pragma once
// The GL period file "<GL folder>/gldate.<GL client>": five text lines, two stored numbers this
// system writes back as read, the first month of the fiscal year (1-12), the current fiscal
// period (1-13; 13 is period 12 closed with the year end pending) and the two-digit fiscal year.

#include <string>

struct GlPeriod {
    bool loaded = false;
    std::string folder, client; // where it was read from
    long stored1 = 0, stored2 = 0;
    int firstMonth = 1;
    int period = 1;
    int fiscalYear = 0; // two digits, as stored
    // Derived.
    int fiscalYear4 = 0;    // 80 and above 19xx, else 20xx
    int yearEndYear = 0;    // the year the fiscal year ends in
    int calendarMonth = 0;  // of the current period
    int calendarYear = 0;
};

// The derived values from the three stored ones.
void glperiod_derive(GlPeriod& period);

// Reads the file into g_closeout.glPeriod; false and nothing changed when it cannot be opened.
bool gldate_read(const std::string& folder, const std::string& client);
// Rewrites the file it was read from with the period's values, in the kit's current group
// (whole-file); false when the file is not there or cannot be written.
bool gldate_write();
// The five lines as written.
std::string gldate_text(const GlPeriod& period);
