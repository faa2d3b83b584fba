/*
 * Keeps running totals of hours and wages per employee and ISO week. FindWeek turns a date into
 * year and week, builds the search key and remembers both numbers in the object; AddWeek calls it
 * first and then stores those numbers in the record. The numeric week keys, from a date or from
 * the current record, have one form and can be compared directly.
 */
#include "eiperiodfile.h"

#include "datetext.h"
#include "fieldlayout.h"
#include "text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr auto kFields = [] {
    layout::Fields<8> f;
    f.add(5, 'A', "Employee ID");
    f.add(3, '@', "ISOYear");
    f.add(2, '@', "ISOWeek");
    f.add(6, 'G', "PP Date");
    f.add(6, 'D', "Hours");
    f.add(9, 'D', "Wages");
    f.add(6, 'G', "Cheque Date");
    f.add(100, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kFields.defs.data(), 8) == kEiPeriodLength);
constexpr const FieldDef* F = kFields.defs.data();

// The ten characters are employee 5, year 3 and week 2, the same widths as the search text in
// FindWeek.
constexpr KeyDef kKeys[] = {
    layout::unusedKeyZero(),
    layout::key(10, KeyUnique, "payeiPeriod_empISO",
                {layout::segment(F, EIP_EMPLOYEE), layout::segment(F, EIP_ISO_YEAR),
                 layout::segment(F, EIP_ISO_WEEK)}),
};

// Employee numbers are kept zero-padded, so that the key of a stored week and the search text
// of a lookup are spelled alike.
void normalised(const char* employee, char (&out)[16]) {
    // The bound of 6 is five characters and the terminator; "12" becomes "00012".
    text_copyBounded(out, employee ? employee : "", 6);
    text_zeroPadUpper(out, 5);
}

} // namespace

const FieldTable kEiPeriodRecord = {8, 1, kEiPeriodLength, F, kKeys};

CEiPeriodFile::CEiPeriodFile() {
    SetFile(kDataFile, "payeiPeriod");
    SetFieldTable(&kEiPeriodRecord);
    AddKey(kKey, &kKeys[1], "EI Periods ID");
    SetCreateWhenMissing(true);
}

long CEiPeriodFile::FindWeek(const char* employee, const char* date, bool nonZeroOnly) {
    m_searchKey[0] = '\0';
    int year = 0, week = 0;
    date_isoWeek(date ? date : "", &year, &week);
    m_isoYear = year;
    m_isoWeek = week;
    char number[16];
    normalised(employee, number);
    // Employee 12 in week 2 of ISO year 2024 (stored as 124) gives "0001212402".
    std::snprintf(m_searchKey, sizeof m_searchKey, "%5.5s%03d%02d", number, year, week);
    long address = FindKey(kKey, m_searchKey);
    if (address == 0 || !nonZeroOnly)
        return address;
    ReadRecord(1);
    // Either total is enough, and a negative one counts as non-zero too.
    bool any =
        std::fabs(GetFieldDouble(EIP_HOURS)) > 0.00001 || std::fabs(GetFieldDouble(EIP_WAGES)) > 0.00001;
    return any ? address : 0;
}

void CEiPeriodFile::AddWeek(const char* employee, const char* payPeriodDate, const char* chequeDate,
                            double hours, double wages) {
    ClearFields();
    // A new week starts from zero; for an existing one ReadRecord brings in the stored totals
    // instead.
    SetField(EIP_HOURS, "0.00");
    SetField(EIP_WAGES, "0.00");
    // Zero weeks must be found as well, or a second record would be added under the same unique
    // key.
    bool found = FindWeek(employee, payPeriodDate, false) != 0;
    if (found)
        ReadRecord(1);
    char number[16];
    normalised(employee, number);
    char text[16];
    SetField(EIP_EMPLOYEE, number);
    std::snprintf(text, sizeof text, "%03d", m_isoYear);
    SetField(EIP_ISO_YEAR, text);
    std::snprintf(text, sizeof text, "%02d", m_isoWeek);
    SetField(EIP_ISO_WEEK, text);
    // Both dates are overwritten, so the record carries those of the latest addition, while hours
    // and wages accumulate.
    SetField(EIP_PP_DATE, payPeriodDate);
    SetField(EIP_CHEQUE_DATE, chequeDate);
    AddToField(EIP_HOURS, hours, 2);
    AddToField(EIP_WAGES, wages, 2);
    WriteRecord(!found);
}

long eiperiod_keyFromDate(const char* date) {
    int year = 0, week = 0;
    date_isoWeek(date ? date : "", &year, &week);
    return static_cast<long>(year) * 100 + week;
}

long CEiPeriodFile::GetWeekKey() {
    // "124" and "02" give 12402.
    return std::atol(GetField(EIP_ISO_YEAR)) * 100 + std::atol(GetField(EIP_ISO_WEEK));
}
