/*
 * Prints the payroll summary from the cheque history: one block per payment that passes the
 * filters, then totals and the remittance figures. For each payment the generator tests dates,
 * cheque number, employee, type and department, gathers its amounts from the history record and
 * its pay and deduction lines from the detail file, and adds them to the running totals. The code
 * tables set both the items shown and the height of a block, so they must be loaded first. A
 * summarized run skips the blocks but accumulates the same totals. Two helpers work out the page
 * capacity and the preset date ranges.
 */
#include "summaries.h"

#include "datetext.h"
#include "deductiontable.h"
#include "numtext.h"
#include "paycodetable.h"
#include "paymast.h"
#include "report.h"
#include "text.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kPicture = "###,###.##";
constexpr const char* kTotal = "#,###,###.##";

// One payment's amounts, or the run's totals. The two vectors are indexed by code with place 0
// unused, which gives room for pay codes 1 to 18 and deductions 1 to 24.
struct Amounts {
    double net = 0, gross = 0, advance = 0, tax = 0, holidayPaid = 0, holidayWithheld = 0, cppEarnings = 0,
           commissions = 0, bonus = 0, cpp = 0, ei = 0;
    std::vector<double> payCodes = std::vector<double>(19, 0.0);
    std::vector<double> deductions = std::vector<double>(25, 0.0);
};

struct Item {
    std::string title;
    double value;
};

// Lists the two holiday amounts, then the pay codes and deductions in table order. Payment blocks
// and totals both use it, so an item keeps the same place in each.
std::vector<Item> items(const Amounts& a) {
    std::vector<Item> out = {{"HOL PAID ", a.holidayPaid}, {"HOL WITH ", a.holidayWithheld}};
    char title[16];
    for (int i = 1; i <= g_payCodeTable.count; ++i) {
        // Names are cut or padded to nine characters, the width of the two holiday titles, so that
        // the columns line up.
        std::snprintf(title, sizeof title, "%-9.9s", g_payCodeTable.entry[i].name);
        out.push_back({title, a.payCodes[static_cast<size_t>(i)]});
    }
    for (int k = 1; k <= g_deductionTable.count; ++k) {
        std::snprintf(title, sizeof title, "%-9.9s", g_deductionTable.entry[k].name);
        out.push_back({title, a.deductions[static_cast<size_t>(k)]});
    }
    return out;
}

// Both the wanted number and the stored one go through here, so "42" matches "00042". A blank text
// stays empty, which means no employee filter.
std::string padEmployee(const std::string& text) {
    std::string key = text_trimmedRight(text);
    if (!key.empty() && key.size() < 5)
        key.insert(0, 5 - key.size(), '0');
    return key;
}

// Both bounds belong to the range, and a bound whose day number is 0 counts as not set. From
// "060124" to "063024", a payment on either of those days is kept.
bool outside(int day, const std::string& start, const std::string& end) {
    const int low = start.empty() ? 0 : date_dayNumber(start.c_str());
    const int high = end.empty() ? 0 : date_dayNumber(end.c_str());
    return (low && day < low) || (high && day > high);
}

} // namespace

// Takes the number of pay codes and deductions together. A block has two fixed lines, a blank one
// and a row for every six items, the two holiday items included. With 4 codes there are 6 items in
// one row, so 4 lines, and 14 blocks fill 56 lines; a fifth code starts a second row, and 11
// blocks of 5 lines fill 55. The steps lie where a new row begins, so a change to the block layout
// has to be carried over here.
int summaries_paymentsPerPage(int p) {
    if (p > 28)
        return 6;
    if (p > 22)
        return 7;
    if (p > 16)
        return 8;
    if (p > 10)
        return 9;
    if (p > 4)
        return 11;
    return 14;
}

// Works on dates written as month, day and two-digit year. A text left empty means no bound on
// that side, so 'M' and 'Y' have a start but no end; an unknown type or a date shorter than six
// characters leaves both empty.
void summaries_periodRange(char type, const char* today, std::string* start, std::string* end) {
    std::string t = today ? today : "";
    start->clear();
    end->clear();
    if (t.size() < 6)
        return;
    const std::string firstOfMonth = t.substr(0, 2) + "01" + t.substr(4, 2);
    const std::string january = "0101" + t.substr(4, 2);
    char work[16];
    switch (type) {
    case 'M':
        *start = firstOfMonth;
        break;
    case 'L':
        // For "031524" the first of the month is "030124"; a month back gives the start "020124",
        // and a day back gives the end "022924", with the month's length left to the date routine.
        std::snprintf(work, sizeof work, "%s", firstOfMonth.c_str());
        date_addMonths(work, -1);
        *start = work;
        std::snprintf(work, sizeof work, "%s", firstOfMonth.c_str());
        date_addDays(work, -1);
        *end = work;
        break;
    case 'Y':
        *start = january;
        break;
    case 'N':
        // A day before January 1 gives the end of last year, and the start takes its year from
        // that result: "010100" goes back to "123199", so the start is "010199". This avoids
        // subtracting from a two-digit year.
        std::snprintf(work, sizeof work, "%s", january.c_str());
        date_addDays(work, -1);
        *end = work;
        *start = "0101" + std::string(work).substr(4, 2);
        break;
    default:
        break;
    }
}

// Walks the history forward by its id key. The filters come first, so a payment that fails one
// adds neither a block nor anything to the totals.
void summaries_generate(const PayReportContext& c, const SummaryCriteria& k) {
    const int perPage = summaries_paymentsPerPage(g_payCodeTable.count + g_deductionTable.count);
    int page = 0, blocks = 0;
    auto heading = [&] {
        if (page++)
            report_printf("\r\f");
        report_printf("%s", c.company.c_str());
        report_tabTo(54);
        report_printf("PAYROLL SYSTEM SUMMARY");
        report_tabTo(115);
        report_printf("CLIENT : %s\n", c.client.c_str());
        report_printf("RUN DATE : %s", c.runDate.c_str());
        report_tabTo(68 - static_cast<int>(k.heading.size()) / 2);
        report_printf("%s", k.heading.c_str());
        report_tabTo(117);
        report_printf("PAGE%6d\n", page);
        report_printf("%s\n", payreport_rule(126).c_str());
        // Blocks are counted per page, so each heading starts the count again.
        blocks = 0;
    };
    heading();
    Amounts total;
    const std::string wantedEmployee = padEmployee(k.employee);
    // Whether a bound was given is judged by its text and not by its value, so a typed "0" is a
    // real limit while a blank is none.
    const bool numberLow = !text_trimmedRight(k.numberStart).empty(), numberHigh = !text_trimmedRight(k.numberEnd).empty();
    const bool deptLow = !text_trimmedRight(k.departmentStart).empty(),
               deptHigh = !text_trimmedRight(k.departmentEnd).empty();
    if (c.live) {
        CPayrollLiveFile& live = *c.live;
        for (long a = live.FindKey(CPayrollLiveFile::kIdKey, ""); a != 0;
             a = live.FindNextKey(CPayrollLiveFile::kIdKey, "")) {
            live.ReadRecord(1);
            const std::string date = live.GetField(PL_DATE), period = live.GetField(PL_PAY_PERIOD_DATE);
            if (outside(date_dayNumber(date.c_str()), k.paymentStart, k.paymentEnd))
                continue;
            if (outside(date_dayNumber(period.c_str()), k.periodStart, k.periodEnd))
                continue;
            const long cheque = std::atol(live.GetField(PL_CHEQUE));
            if ((numberLow && cheque < std::atol(k.numberStart.c_str())) ||
                (numberHigh && cheque > std::atol(k.numberEnd.c_str())))
                continue;
            const std::string employee = live.GetField(PL_EMPLOYEE);
            if (!wantedEmployee.empty() && padEmployee(employee) != wantedEmployee)
                continue;
            // Compares one character each from history fields 9 and 10, with '*' accepting
            // anything: "3*" keeps payments whose field 9 begins with '3', whatever field 10
            // holds. The test does not apply in payroll-alone mode.
            if (!c.payAlone && k.type.size() >= 2) {
                const char month = live.GetField(9)[0], year = live.GetField(10)[0];
                if ((k.type[0] != '*' && k.type[0] != month) || (k.type[1] != '*' && k.type[1] != year))
                    continue;
            }
            const bool onFile = payreport_findEmployee(employee.c_str());
            if (onFile) {
                // The department tested is the one in the employee master, while the block prints
                // the one stored with the payment. An employee not on file skips this test and
                // stays in the report with an empty name.
                const int department = std::atoi(paymast_field(21));
                if ((deptLow && department < std::atoi(k.departmentStart.c_str())) ||
                    (deptHigh && department > std::atoi(k.departmentEnd.c_str())))
                    continue;
            }
            const std::string name = onFile ? std::string(paymast_field(EMP_NAME)) : std::string();
            Amounts p;
            p.net = live.GetFieldDouble(PL_AMOUNT);
            p.gross = live.GetFieldDouble(PL_GROSS);
            p.tax = live.GetFieldDouble(21);
            p.cpp = live.GetFieldDouble(22);
            p.cppEarnings = live.GetFieldDouble(23);
            p.ei = live.GetFieldDouble(24);
            p.holidayPaid = live.GetFieldDouble(29);
            p.holidayWithheld = live.GetFieldDouble(30);
            p.advance = live.GetFieldDouble(31);
            p.commissions = live.GetFieldDouble(36);
            p.bonus = live.GetFieldDouble(37);
            // Turns the sign of the advance by the kind of payment: with a positive gross an
            // advance of 50 is shown as -50, and with a negative gross an advance of -50 becomes
            // 50. With a gross of zero it stays as stored.
            if (p.gross > 0)
                p.advance = -p.advance;
            else if (p.gross < 0 && p.advance < 0)
                p.advance = -p.advance;
            const std::string department = live.GetField(PL_DEPARTMENT);
            if (c.detail) {
                char id[16];
                // The detail key joins at most six characters each of the system date and the id
                // number; the precision keeps it to 12 characters plus the terminator.
                std::snprintf(id, sizeof id, "%.6s%.6s", live.GetField(PL_SYSTEM_DATE), live.GetField(PL_ID_NUMBER));
                CPayrollLiveDetailFile& detail = *c.detail;
                for (long d = detail.FindKey(CPayrollLiveDetailFile::kKey, id); d != 0;
                     d = detail.FindNextKey(CPayrollLiveDetailFile::kKey, id)) {
                    detail.ReadRecord(1);
                    // The walk may also return records whose id is not exactly this one; they are
                    // passed over without ending the walk.
                    if (std::strcmp(detail.GetField(PLD_LIVE_ID), id) != 0)
                        continue;
                    const int code = std::atoi(detail.GetField(PLD_CODE));
                    const double value = detail.GetFieldDouble(PLD_TOTAL);
                    const char type = detail.GetField(PLD_TYPE)[0];
                    // The range tests keep the code inside the vectors. Lines are added up, so two
                    // lines with the same code make one item; other types and codes are left out.
                    if (type == 'P' && code >= 1 && code <= 18)
                        p.payCodes[static_cast<size_t>(code)] += value;
                    else if (type == 'D' && code >= 1 && code <= 24)
                        p.deductions[static_cast<size_t>(code)] += value;
                }
            }
            if (!k.summarize) {
                // Tested before a block is printed, so a page that has just been filled does not
                // bring a new heading unless another payment follows.
                if (blocks >= perPage)
                    heading();
                report_printf("%s", text_skipLeadingZeros(employee.c_str()));
                report_tabTo(7);
                report_printf("%-26.26s", name.c_str());
                report_printf(" %s ", payreport_date(date.c_str()).c_str());
                report_printf(" CHQ# %-6ld ", cheque);
                report_printf(" DPT%-2s ", department.c_str());
                report_printf("   NET      %s", num_formatPicture(kPicture, p.net));
                report_printf(" GROSS    %s", num_formatPicture(kPicture, p.gross));
                report_printf(" ADVANCE  %s\n", num_formatPicture(kPicture, p.advance));
                report_printf("FED TAX  %s", num_formatPicture(kPicture, p.tax));
                report_printf("   C.P.P.   %s", num_formatPicture(kPicture, p.cpp));
                report_printf("   E.I.     %s", num_formatPicture(kPicture, p.ei));
                report_printf("   CPPEARN  %s", num_formatPicture(kPicture, p.cppEarnings));
                report_printf(" COMMISS  %s", num_formatPicture(kPicture, p.commissions));
                report_printf(" LUMP SUM %s\n", num_formatPicture(kPicture, p.bonus));
                const std::vector<Item> list = items(p);
                for (size_t i = 0; i < list.size(); ++i) {
                    const size_t place = i % 6;
                    if (place > 0)
                        report_printf(place >= 4 ? " " : "   ");
                    report_printf("%s%s", list[i].title.c_str(), num_formatPicture(kPicture, list[i].value));
                    // The row is ended here only if more items follow. Otherwise a full last row
                    // would get an extra line and the block would be taller than the page capacity
                    // allows for.
                    if (place == 5 && i + 1 < list.size())
                        report_printf("\n");
                }
                report_printf("\n\n");
                ++blocks;
            }
            // Done for summarized runs too, and after the sign change above, so the advance total
            // agrees with the blocks.
            total.net += p.net;
            total.gross += p.gross;
            total.advance += p.advance;
            total.tax += p.tax;
            total.holidayPaid += p.holidayPaid;
            total.holidayWithheld += p.holidayWithheld;
            total.cppEarnings += p.cppEarnings;
            total.commissions += p.commissions;
            total.bonus += p.bonus;
            total.cpp += p.cpp;
            total.ei += p.ei;
            for (size_t i = 0; i < total.payCodes.size(); ++i)
                total.payCodes[i] += p.payCodes[i];
            for (size_t i = 0; i < total.deductions.size(); ++i)
                total.deductions[i] += p.deductions[i];
        }
    }
    // The totals need room at the foot. With 14 blocks to a page, 13 or more send them to a new
    // page, which also sets the count back to 0.
    if (blocks >= perPage - 1)
        heading();
    if (!k.summarize)
        report_printf("\n%s\n", payreport_rule(128, '=').c_str());
    report_printf("TOTALS");
    if (!k.paymentStart.empty() || !k.paymentEnd.empty())
        report_printf(" BY DATE");
    report_tabTo(64);
    report_printf("   NET    %s", num_formatPicture(kTotal, total.net));
    report_printf("   GROSS  %s", num_formatPicture(kTotal, total.gross));
    report_printf("  ADVANCE%s\n", num_formatPicture(kTotal, total.advance));
    report_printf("FED TAX%s", num_formatPicture(kTotal, total.tax));
    report_printf("   C.P.P. %s", num_formatPicture(kTotal, total.cpp));
    report_printf("   E.I.   %s", num_formatPicture(kTotal, total.ei));
    report_printf("   CPPEARN%s", num_formatPicture(kTotal, total.cppEarnings));
    report_printf("   COMMISS%s", num_formatPicture(kTotal, total.commissions));
    report_printf("  LUMPSUM%s\n", num_formatPicture(kTotal, total.bonus));
    const std::vector<Item> list = items(total);
    for (size_t i = 0; i < list.size(); ++i) {
        const size_t place = i % 6;
        if (place > 0)
            report_printf(place == 5 ? "  " : "   ");
        report_printf("%s%s", list[i].title.c_str(), num_formatPicture(kPicture, list[i].value));
        if (place == 5 && i + 1 < list.size())
            report_printf("\n");
    }
    report_printf("\n");
    // The remittance figures need room as well: with 14 to a page, exactly 12 blocks leave the
    // totals in place but move this part to a new page. If the totals have already moved, the
    // count is 0 and no second break follows.
    if (blocks >= perPage - 2)
        heading();
    // Comes from the criteria and not from the context, so the caller has to fill it in.
    const double factor = k.eiFactor;
    report_printf("\n\nInformation for form PD7AR\n");
    report_printf("==========================\n\n");
    auto value = [](const char* label, double v) {
        report_printf("%s", label);
        report_tabTo(21);
        report_printf("%s", num_formatPicture(kPicture, v));
    };
    value("CANADA PENSION", total.cpp * 2);
    value("\nE.I.          ", total.ei * (factor + 1));
    value("\nFEDERAL TAX   ", total.tax);
    // Employee and employer shares together: CPP 300, EI 100, a factor of 1.4 and tax 900 give 600
    // + 240 + 900 = 1740. The sums cover just the payments that passed the filters.
    value("\n\nTOTAL REMITTANCE", total.cpp * 2 + total.ei * (factor + 1) + total.tax);
    report_printf("\r\f");
}
