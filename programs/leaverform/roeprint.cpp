/*
 * Lays out a computed record as text for two printouts, sending it piece by piece to the report
 * that is currently attached. The manual printout is a labelled list followed by a table of
 * periods, while the form printout places bare values at fixed columns and lines. Both read the
 * counts, periods and totals as they stand, so roe_computeInsurable must have run on the record
 * first. Small helpers turn codes, dates and company header fields into the text that is printed.
 */
#include "roeprint.h"

#include "datetext.h"
#include "numtext.h"
#include "payname.h"
#include "report.h"

#include <cmath>

namespace {

// A null pointer and a text of blanks both give an empty string. For "  AB " the start is 2 and
// the last non-blank is 3, so two characters are kept.
std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    const size_t start = s.find_first_not_of(' ');
    if (start == std::string::npos)
        return std::string();
    return s.substr(start, s.find_last_not_of(' ') - start + 1);
}

// Column 22 is shared with indented() and the manual printout's own tab stops; change them
// together or the values no longer line up.
void label(const char* text, const std::string& value) {
    report_printf("%s", text);
    report_tabTo(22);
    report_printf("%s\n", value.c_str());
}

void indented(const std::string& value) {
    report_tabTo(22);
    report_printf("%s\n", value.c_str());
}

// Works from the record's letter code, unlike formPayPeriod, which takes the employee's numeric
// frequency. Unlisted codes print as weekly.
const char* manualPayPeriod(char code) {
    switch (code) {
    case 'B':
        return "Bi-Weekly";
    case 'E':
        return "Semi-Monthly Non Standard";
    case 'H':
        return "13 per year";
    case 'M':
        return "Monthly";
    case 'O':
        return "Monthly Non Standard";
    case 'S':
        return "Semi-Monthly";
    default:
        return "Weekly";
    }
}

const char* formPayPeriod(int frequency) {
    switch (frequency) {
    case 10:
        return "10-PER.";
    case 12:
        return "MONTHLY";
    // Eight blanks keep the field empty for 13 periods; without this case the default would print
    // "WEEKLY".
    case 13:
        return "        ";
    case 24:
        return "SEMI_MONTHLY";
    case 26:
        return "BI-WEEKLY";
    default:
        return "WEEKLY";
    }
}

// The tolerance treats tiny floating-point remainders as zero, and the absolute value lets a
// negative amount count as vacation pay.
bool hasVacationPay(double amount) {
    return std::fabs(amount) > 0.00001;
}

void periodCell(const RoeRecord& r, int index) {
    // The index counts from 0 and is printed from 1. The widths 2, 9, 8 and 10 plus three spaces
    // make 32 characters, matching the dashes under the table heading.
    char hours[32];
    num_formatTrimmed(hours, r.periodHours[index]);
    report_printf("%2d %9.9s %8.8s %10.2f", index + 1, roe_displayDate(r.periodDate[index]).c_str(), hours,
                  r.periodEarnings[index]);
}

} // namespace

RoeCompany roe_company(const CompanyHeader& h) {
    RoeCompany c;
    c.name = trimmed(h.companyName);
    c.address = trimmed(h.address);
    c.city = trimmed(h.city);
    c.postalCode = trimmed(h.postalCode);
    c.phone = trimmed(h.phone);
    c.contactName = trimmed(h.contactName);
    c.businessNumber = trimmed(h.businessNumber);
    // The printer number is held in the header's line2Number; it later goes into the viewer's
    // control file as DFLPRINTER.
    c.defaultPrinter = h.line2Number;
    return c;
}

std::string roe_formDate(const std::string& date) {
    if (date.size() < 5)
        return "      ";
    std::string year = date.substr(4, 2);
    // A decade letter counts from 'A' as 0, so "0315B9" has the year "B9", which becomes "19", and
    // the result is "15  03 19". A year that starts with a digit passes unchanged.
    if (year[0] >= 'A' && year[0] <= 'Z')
        year[0] = static_cast<char>('0' + (year[0] - 'A'));
    std::string out;
    out += date[2];
    out += date[3];
    out += "  ";
    out += date[0];
    out += date[1];
    out += ' ';
    out += year;
    return out;
}

std::string roe_displayDate(const std::string& date) {
    char out[16];
    // An empty result lets the printouts show a blank where a date is missing or cannot be
    // converted.
    if (!date_toDisplay(date.c_str(), out, sizeof out))
        return std::string();
    return out;
}

void roe_writeManual(const RoeRecord& r, const RoeEmployee& e, const RoeCompany& c) {
    report_printf("Manual ROE\n----------\n");
    label("Business Number", c.businessNumber);
    label("Company", c.name);
    indented(c.address);
    report_printf("\n");

    label("Employee", roe_numberText(e.number));
    indented(e.name);
    indented(e.address);
    report_tabTo(22);
    report_printf("%s, %s  %s", e.cityProvince.c_str(), e.province.c_str(), e.postalCode.c_str());
    indented(e.sin);
    // Occupation, recall date and vacation pay are left out when they have no value, so the lines
    // below them move up; this layout has no fixed line positions.
    if (!r.occupation.empty())
        label("Occupation", r.occupation);
    report_printf("\n");

    report_printf("Pay Period");
    report_tabTo(22);
    report_printf("%s\n\n", manualPayPeriod(r.payPeriodType));

    label("Issue Date", roe_displayDate(r.issueDate));
    label("First Day Worked", roe_displayDate(r.firstDayWorked));
    label("Last Day Paid for", roe_displayDate(r.lastDayPaid));
    label("Last Pay Period", roe_displayDate(r.finalPayPeriodDate));
    if (!r.recallDate.empty())
        label("Recall Date", roe_displayDate(r.recallDate));
    report_printf("\n\n");

    label("Reason", std::string(1, r.reason));
    // Any code other than 'U' or 'Y' prints as "No", an unset one included.
    label("Returning", r.returning == 'U' ? "Unknown" : r.returning == 'Y' ? "Yes" : "No");
    report_printf("\n\n");

    report_printf("Insurable Hours");
    report_tabTo(22);
    num_printPicture("#######.##", r.totalHours);
    report_printf("\n");
    report_printf("Insurable Earnings");
    report_tabTo(22);
    num_printPicture("#######.##", r.totalEarnings);
    report_printf("\n");
    if (hasVacationPay(r.vacationPay)) {
        report_printf("Vacation Pay");
        report_tabTo(22);
        num_printPicture("###,###.##", r.vacationPay);
        report_printf("\n");
    }
    report_printf("\n\n");

    // One column holds 27 periods. More than that adds a second column, which starts at period 28.
    const bool twoColumns = r.earningsCount > 27;
    report_printf("#  Date         Hours      Wages");
    if (twoColumns)
        report_printf("  #  Date         Hours      Wages");
    report_printf("\n%s", std::string(32, '-').c_str());
    if (twoColumns)
        report_printf("  %s", std::string(32, '-').c_str());
    report_printf("\n");
    for (int row = 1; row <= 27 && row <= r.earningsCount; ++row) {
        periodCell(r, row - 1);
        // Row 1 pairs periods 1 and 28. With 53 periods, row 26 pairs 26 and 53, and row 27 stands
        // alone because 54 is past the count. The kRoePeriods test keeps the index inside the
        // arrays.
        if (twoColumns && row + 27 <= r.earningsCount && row + 27 <= kRoePeriods) {
            report_printf("  ");
            periodCell(r, row + 26);
        }
        report_printf("\n");
    }
    report_printf("\n\r\f");
}

void roe_writeForm(const RoeRecord& r, const RoeEmployee& e, const RoeCompany& c) {
    // From here on every newline and tab stop is a position on the pre-printed form. Adding or
    // dropping one shifts all that follows, which is why empty values still print their line.
    report_printf("\n");
    report_tabTo(54);
    report_printf("%s\n", roe_numberText(e.number).c_str());
    report_printf("\n%s", c.name.c_str());
    report_tabTo(54);
    report_printf("%s\n", c.businessNumber.c_str());
    report_printf("\n%s\n", c.address.c_str());
    report_tabTo(54);
    report_printf("%s", formPayPeriod(e.payFrequency));
    report_printf("\n\n%s", c.city.c_str());
    report_tabTo(43);
    report_printf("%s", c.postalCode.c_str());
    report_tabTo(54);
    report_printf("%s\n", e.sin.c_str());

    report_printf("\n\n");
    report_tabTo(71);
    report_printf("%s\n", roe_formDate(e.startDate).c_str());
    report_tabTo(3);
    report_printf("%s\n", e.name.c_str());
    report_tabTo(3);
    report_printf("%s\n", e.address.c_str());
    report_tabTo(3);
    report_printf("%s, %s", e.cityProvince.c_str(), e.province.c_str());
    report_tabTo(71);
    report_printf("%s\n", roe_formDate(r.lastDayPaid).c_str());
    report_tabTo(3);
    report_printf("%s\n", e.postalCode.c_str());
    report_tabTo(71);
    report_printf("%s\n", roe_formDate(r.finalPayPeriodDate).c_str());
    report_printf("\n");

    report_printf("\n%s", r.occupation.c_str());
    // The mark goes to column 44 for unknown and 54 for not returning. Other codes leave both
    // boxes empty, and the recall date is printed independently of the mark.
    if (r.returning == 'U') {
        report_tabTo(44);
        report_printf("X");
    } else if (r.returning == 'N') {
        report_tabTo(54);
        report_printf("X");
    }
    if (!r.recallDate.empty()) {
        report_tabTo(71);
        report_printf("%s", roe_formDate(r.recallDate).c_str());
    }
    report_printf("\n\n");

    report_printf("\n");
    report_tabTo(30);
    num_printPicture("#######.##", r.totalHours);
    report_tabTo(74);
    // A zero character would put a NUL into the text, so a blank takes its place.
    report_printf("%c\n", r.reason ? r.reason : ' ');
    report_printf("\n\n\n");
    report_tabTo(30);
    num_printPicture("#######.##", r.totalEarnings);
    report_printf("\n\n\n\n\n");
    report_printf("   ");

    // Earnings run three to a row. lines counts the newlines used by the grid, while groups counts
    // finished rows and decides where an extra blank line goes.
    int lines = 0, groups = 0;
    for (int n = 1; n <= r.earningsCount; ++n) {
        // Amounts are printed just for an issued record; otherwise the loop still produces the
        // spacing and line breaks. Periods past the year-to-date array print as zero.
        if (r.issued)
            num_printPicture("#####.##", n - 1 < kRoeYtdWages ? e.ytdEiWages[n - 1] : 0.0);
        if (n % 3 != 0) {
            report_printf("      ");
            continue;
        }
        // Vacation pay shares the first earnings row, so it has to be printed after the third
        // amount and before the row's newline.
        if (n == 3 && hasVacationPay(r.vacationPay)) {
            report_tabTo(47);
            num_printPicture("###,###.##", r.vacationPay);
        }
        report_printf("\n   ");
        ++groups;
        ++lines;
        if (groups == 1 || groups == 4 || groups == 7 || groups == 10) {
            report_printf("\n   ");
            ++lines;
        }
    }
    // Fills the grid up to 23 lines so that the footer stays in place. With 27 periods there are 9
    // rows and 3 extra lines, 12 in all, and 11 newlines are added; with 7 periods it is 3 and 20.
    for (int i = lines; i < 23; ++i)
        report_printf("\n");
    report_printf("X");
    report_tabTo(23);
    report_printf("%s\n\n\n", c.phone.c_str());
    report_tabTo(37);
    report_printf("%s", c.contactName.c_str());
    report_tabTo(67);
    report_printf("%s\n", roe_formDate(r.issueDate).c_str());
    report_printf("\r\f");
}
