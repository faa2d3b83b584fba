/*
 * Prepares the data of a record for output: it splits contact names and phone numbers into parts,
 * tidies employee numbers, and computes the insurable hours and earnings by pay period. The
 * computation walks backwards from the final pay period through the EI period file and fills the
 * remaining slots from the employee's year-to-date figures. Its results are stored in the record
 * itself, replacing earlier ones. The pay frequency decides how many of those slots count towards
 * the totals.
 */
#include "roerecord.h"

#include "datetext.h"
#include "eiperiodfile.h"
#include "numtext.h"
#include "payperiod.h"
#include "text.h"

#include <cctype>
#include <cstring>

namespace {

std::string trimmed(const std::string& text) {
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return std::string();
    const size_t end = text.find_last_not_of(' ');
    return text.substr(start, end - start + 1);
}

// The six frequencies the pay-period dates know; any other steps back a week, as it counts.
int steppingFrequency(int frequency) {
    switch (frequency) {
    case 10:
    case 12:
    case 13:
    case 24:
    case 26:
    case 52:
        return frequency;
    default:
        return 52;
    }
}

// Takes one step back in the walk of roe_computeInsurable. The result is copied into a local
// buffer because date_addDays works on the text in place.
std::string previousPeriod(int frequency, const std::string& date) {
    char buffer[16];
    text_copyBounded(buffer, payperiod_previousDate(frequency, date.c_str()), sizeof buffer);
    date_addDays(buffer, 0);
    return buffer;
}

} // namespace

std::string roe_issueDateQuestion(const std::string& issueDate, const std::string& lastDayPaid) {
    const int issued = date_dayNumber(issueDate.c_str()), paid = date_dayNumber(lastDayPaid.c_str());
    // An empty answer means there is nothing to ask: a date has no day number, or the issue date
    // is the same as or later than the last day paid.
    if (issued == 0 || paid == 0 || issued >= paid)
        return "";
    char shownIssue[16] = {}, shownPaid[16] = {};
    date_toDisplay(issueDate.c_str(), shownIssue, sizeof shownIssue);
    date_toDisplay(lastDayPaid.c_str(), shownPaid, sizeof shownPaid);
    return std::string("The Issue Date ") + shownIssue + " is before the Last day for which paid " +
           shownPaid + "\n\nIssue the ROE with these dates ?";
}

std::string roe_numberText(const std::string& number) {
    const std::string t = trimmed(number);
    // "00042" becomes "42" and "000" becomes "0", while a blank number stays empty and is not
    // shown as zero.
    const size_t first = t.find_first_not_of('0');
    if (first == std::string::npos)
        return t.empty() ? t : "0";
    return t.substr(first);
}

void roe_splitContactName(const std::string& nameText, std::string& first, std::string& last) {
    const std::string name = trimmed(nameText);
    size_t split = name.size();
    // The search starts at 1, so the first part has at least one character. Without a separator,
    // split stays at the end of the name.
    for (size_t i = 1; i < name.size(); ++i)
        if (name[i] == ' ' || name[i] == ',') {
            split = i;
            break;
        }
    // A first part of one or two characters is not split off; the whole text then becomes the last
    // name. Otherwise "ABCD EF" gives first "ABCD" and last "EF", and "ABCD, EF" gives the
    // reverse, since a comma anywhere means the last name comes first.
    if (split > 2) {
        const std::string before = trimmed(name.substr(0, split));
        const std::string after = split < name.size() ? trimmed(name.substr(split + 1)) : std::string();
        if (name.find(',') != std::string::npos) {
            last = before;
            first = after;
        } else {
            first = before;
            last = after;
        }
        return;
    }
    first.clear();
    last = name;
}

void roe_splitPhone(const std::string& phone, std::string& areaCode, std::string& number,
                    std::string& extension) {
    // An extension is written after a letter or '#' ("x12", "ext. 12", "#12").
    size_t marker = 0;
    // The cast is needed because isalpha is undefined for negative char values, which accented
    // letters can produce.
    while (marker < phone.size() && !std::isalpha(static_cast<unsigned char>(phone[marker])) && phone[marker] != '#')
        ++marker;
    std::string digits;
    for (size_t i = 0; i < marker; ++i)
        if (std::isdigit(static_cast<unsigned char>(phone[i])))
            digits += phone[i];
    extension.clear();
    for (size_t i = marker; i < phone.size(); ++i)
        if (std::isdigit(static_cast<unsigned char>(phone[i])))
            extension += phone[i];
    // The leading 1 must go before the length test below, or the last digit of an eleven-digit
    // number would be taken for an extension.
    if (digits.size() == 11 && digits[0] == '1')
        digits.erase(0, 1);
    // Without a marker, digits past the tenth form the extension: twelve digits give a ten-digit
    // number and a two-digit extension.
    if (marker == phone.size() && digits.size() > 10) {
        extension = digits.substr(10);
        digits.resize(10);
    }
    // Seven digits or fewer are taken as a number without an area code, which is then set to
    // "000". "1-416-555-0123 x12" ends as "416", "5550123" and "12".
    if (digits.size() > 7) {
        areaCode = digits.substr(0, 3);
        number = digits.substr(3);
    } else {
        areaCode = "000";
        number = digits;
    }
}

RoeContact roe_contact(const char* contactName, const char* phone) {
    RoeContact c;
    roe_splitContactName(contactName ? contactName : "", c.firstName, c.lastName);
    // Both names are cut to 25 characters after the split, so a long first name does not take room
    // from the last name.
    c.firstName = c.firstName.substr(0, 25);
    c.lastName = c.lastName.substr(0, 25);
    roe_splitPhone(phone ? phone : "", c.areaCode, c.number, c.extension);
    return c;
}

void roe_periodCounts(int payFrequency, bool formLayout, int* hoursCount, int* earningsCount) {
    // These starting values serve weekly pay and any frequency not listed. The form layout
    // shortens just the earnings count: for 24 periods a year it is 25 hours and 13 earnings.
    int hours = 53, earnings = 53, form = 27;
    switch (payFrequency) {
    case 10:
    case 12:
        hours = earnings = 13;
        form = 7;
        break;
    case 13:
        hours = earnings = 14;
        form = 7;
        break;
    case 24:
        hours = earnings = 25;
        form = 13;
        break;
    case 26:
        hours = earnings = 27;
        form = 14;
        break;
    default:
        break;
    }
    *hoursCount = hours;
    *earningsCount = formLayout ? form : earnings;
}

void roe_computeInsurable(RoeRecord& r, const RoeEmployee& e, CEiPeriodFile* ei, bool formLayout) {
    roe_periodCounts(e.payFrequency, formLayout, &r.hoursCount, &r.earningsCount);
    // All slots are cleared first, so nothing from an earlier computation survives in a period
    // that the file does not hold.
    r.periodDate.fill(std::string());
    r.periodHours.fill(0);
    r.periodEarnings.fill(0);

    char number[16];
    // Keeps at most five characters and pads with zeros, giving the five-character number that the
    // file is searched by.
    text_copyBounded(number, e.number.c_str(), 6);
    text_zeroPadUpper(number, 5);
    const long firstDayKey = eiperiod_keyFromDate(r.firstDayWorked.c_str());
    int filled = 0;
    if (ei && ei->IsOpen() && ei->FindKey(CEiPeriodFile::kKey, number, false, 5) != 0) {
        ei->ReadRecord();
        // The week of the record found by number alone is the lower limit of the walk.
        const long firstKey = ei->GetWeekKey();
        std::string date = r.finalPayPeriodDate;
        const int step = steppingFrequency(e.payFrequency);
        for (; filled < kRoePeriods; ++filled) {
            const long key = eiperiod_keyFromDate(date.c_str());
            // The walk runs from the latest period to older ones, and ends before the employee's
            // first record or first day worked, whichever is later.
            if (key < firstKey || key < firstDayKey)
                break;
            // A period without a record keeps its slot, with an empty date and zeros, so later
            // slots still match their distance from the final period.
            if (ei->FindWeek(number, date.c_str(), false) != 0) {
                ei->ReadRecord();
                r.periodDate[filled] = trimmed(ei->GetField(EIP_PP_DATE));
                r.periodHours[filled] = ei->GetFieldDouble(EIP_HOURS);
                r.periodEarnings[filled] = ei->GetFieldDouble(EIP_WAGES);
            }
            date = previousPeriod(step, date);
        }
    }
    // Takes over where the walk stopped, or at slot 0 if the file could not be used. The
    // year-to-date arrays are read from their first entry, and these slots get no date. Earnings
    // are filled up to the 27th slot, whereas hours have no such limit.
    for (int p = filled, y = 0; p < kRoePeriods; ++p, ++y) {
        r.periodHours[p] = y < kRoeYtdHours ? e.ytdEiHours[y] : 0;
        r.periodEarnings[p] = p + 1 < 28 && y < kRoeYtdWages ? e.ytdEiWages[y] : 0;
    }
    double hours = 0, earnings = 0;
    // The totals cover just the counted slots, though more may be filled. For the form with a
    // frequency of 26, earnings add up 14 periods and hours 27.
    for (int p = 0; p < r.earningsCount; ++p)
        earnings += r.periodEarnings[p];
    for (int p = 0; p < r.hoursCount; ++p)
        hours += r.periodHours[p];
    // Earnings are rounded to cents to drop floating-point remainders from the sum; hours are kept
    // as added.
    r.totalEarnings = num_roundCents(earnings);
    r.totalHours = hours;
}
