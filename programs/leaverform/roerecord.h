#pragma once
// The Record of Employment being issued, what it is filled from, and the computations that need
// no window: the insurable hours and earnings by pay period and the company contact.

#include <array>
#include <string>

class CEiPeriodFile;

inline constexpr int kRoePeriods = 53;
// Year-to-date EI fields: wages of periods 1 to 28 from field 71, hours of periods 1 to 54 from 99.
inline constexpr int kRoeYtdWages = 28;
inline constexpr int kRoeYtdHours = 54;

struct RoeRecord {
    double vacationPay = 0;
    std::string recallDate;         // MMDDYY
    std::string occupation;         // up to 30 characters
    std::string finalPayPeriodDate; // "Last Period Date"
    std::string lastDayPaid;
    std::string issueDate;
    std::string firstDayWorked;
    char termStatus = 0; // 'P' pending, 'N' not terminated, 'Y' terminate
    int issued = 0;      // 1 once Issue ROE has filled the record
    char returning = 'N';
    char reason = 0;
    char payPeriodType = 0;
    std::string firstName, lastName;
    char initial = 0;
    std::string sin; // without blanks and '-'
    double totalHours = 0, totalEarnings = 0;
    int hoursCount = 0, earningsCount = 0;
    std::array<std::string, kRoePeriods> periodDate{};
    std::array<double, kRoePeriods> periodHours{};
    std::array<double, kRoePeriods> periodEarnings{};
};

// The loaded employee's master and year-to-date fields the ROE uses, trimmed.
struct RoeEmployee {
    std::string number; // as stored, zero-padded
    std::string name, address, cityProvince, province, postalCode, phone;
    std::string sin; // the master's text
    std::string startDate, termDate, position;
    int payFrequency = 0;                          // master "Pay Period"
    std::array<double, kRoeYtdWages> ytdEiWages{}; // fields 71 onward, in dollars
    std::array<double, kRoeYtdHours> ytdEiHours{}; // fields 99 onward, in hours
};

// The company contact of block 16, from the company header's contact name and phone.
struct RoeContact {
    std::string firstName, lastName;
    std::string areaCode, number, extension;
};

// The question asked before an ROE whose issue date falls before its last day paid (an ROE is
// issued after the last pay); empty when the dates are in order or either is not a date.
std::string roe_issueDateQuestion(const std::string& issueDate, const std::string& lastDayPaid);

// The number without its leading zeros ("00012" -> "12"; "00000" stays "0").
std::string roe_numberText(const std::string& number);

// Splits a contact name: "Smith, John" and "John Smith" give first name John and last name
// Smith; a name whose first separator comes at position 2 or earlier ("J Smith") is the last
// name as a whole; a single word is the first name.
void roe_splitContactName(const std::string& name, std::string& first, std::string& last);
// The digits of a phone: those after a letter or '#' ("x12", "ext 12") are the extension, as
// are those past 10 when there is no such mark; 11 starting with 1 lose it; more than 7 give
// the area code and the number; 7 or fewer the area code "000". Nothing is cut: the ROE Web
// file's check refuses what does not fit.
void roe_splitPhone(const std::string& phone, std::string& areaCode, std::string& number,
                    std::string& extension);
RoeContact roe_contact(const char* contactName, const char* phone);

// The number of pay periods summed for the hours and reported for the earnings (the
// pre-printed form's own count with formLayout).
void roe_periodCounts(int payFrequency, bool formLayout, int* hoursCount, int* earningsCount);

// The insurable hours and earnings by pay period, going back from the record's final pay period
// date through the employee's EI-period records (the file open, may be null) and then the
// year-to-date fields, and their totals.
void roe_computeInsurable(RoeRecord& record, const RoeEmployee& employee, CEiPeriodFile* eiPeriods,
                          bool formLayout);
