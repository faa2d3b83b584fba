#pragma once
// The insurable hours and wages of each employee by ISO week, payeiPeriod: one record per
// employee and week, its key the employee, the ISO week-numbering year (from 1900) and week.

#include "ctreedb.h"

enum EiPeriodField {
    EIP_EMPLOYEE = 1,
    EIP_ISO_YEAR,
    EIP_ISO_WEEK,
    EIP_PP_DATE,
    EIP_HOURS,
    EIP_WAGES,
    EIP_CHEQUE_DATE
};
inline constexpr int kEiPeriodLength = 137;

extern const FieldTable kEiPeriodRecord;

// The numeric key "%03d%02d" of a date's ISO week: its week-numbering year less 1900, and the
// week; 0 for an empty date.
long eiperiod_keyFromDate(const char* date);

class CEiPeriodFile : public CQOR_CtreeDB {
public:
    static constexpr int kDataFile = 28;
    static constexpr int kKey = 29;
    CEiPeriodFile();

    // Address of the employee's record for the ISO week of the date, or 0; with nonZeroOnly
    // also 0 when its hours and wages are both zero.
    long FindWeek(const char* employee, const char* date, bool nonZeroOnly);
    // Adds to the employee's record of the pay-period date's week, creating it when missing.
    void AddWeek(const char* employee, const char* payPeriodDate, const char* chequeDate, double hours,
                 double wages);
    // The current record's week: ISO year x 100 + ISO week.
    long GetWeekKey();

    int IsoYear() const { return m_isoYear; }
    int IsoWeek() const { return m_isoWeek; }

private:
    char m_searchKey[28] = {};
    int m_isoYear = -1;
    int m_isoWeek = -1;
};
