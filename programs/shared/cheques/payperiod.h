#pragma once
// Pay-period dates: the next and the previous period date of a pay frequency, and the table of
// the six pay frequencies whose period and payment dates the pay run confirms before it runs.

#include <string>

class CEiPeriodFile;

// The next or previous period date of a date for a pay frequency (10, 12, 13, 24, 26, 52;
// others give the date unchanged). The month rules write the year as two plain digits, the
// subtraction of days too; keep the result through date_addDays(date, 0) for the letter decade.
// Valid until the next call of either.
const char* payperiod_nextDate(int frequency, const char* date);
const char* payperiod_previousDate(int frequency, const char* date);

struct PayFrequencyEntry {
    int frequency;     // periods per year
    int pending;       // pending payments of this frequency
    char periodDate[11];
    char paymentDate[11];
    const char* name;
    int loaded;        // the dates came from an employee's EI period record
};

inline constexpr int kPayFrequencyCount = 6;

// The process-wide table of the pay run's EI Payroll Period dialog.
class EiPayrollPeriods {
public:
    // The six entries with today's dates; the EI period file (open, may be null) serves the
    // loading of an entry from an employee's last EI period.
    static void Prepare(CEiPeriodFile* eiPeriods = nullptr);
    // The entry's period date, first loaded from the employee's EI periods when it is not yet;
    // today when no entry has the frequency.
    static std::string PeriodDate(int frequency, const char* employee);
    static std::string PaymentDate(int frequency);
    static std::string Name(int frequency);
    // The entry of a frequency, nullptr when there is none.
    static PayFrequencyEntry* Entry(int frequency);
    // Loads the entry from the employee's last EI period record; false when there is none.
    static bool LoadFromEiPeriods(PayFrequencyEntry& entry, const char* employee);
    // Sets both dates, turned into the letter-decade Date text.
    static void SetDates(PayFrequencyEntry& entry, const char* periodDate, const char* paymentDate);
    static PayFrequencyEntry* Entries();
};
