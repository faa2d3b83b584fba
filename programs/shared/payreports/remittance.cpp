/*
 * Builds the list of recent pay periods from the cheque history and prints the remittance report
 * for those chosen. The caller loads the periods, marks rows through their include flag, perhaps
 * starting from the default rows, and passes the list to the generator. The generator takes only
 * the period keys from that list and reads the history again for the amounts, so both walks must
 * work out the key in the same way. Employer shares are added only in the closing figures.
 */
#include "remittance.h"

#include "eiperiodfile.h"
#include "numtext.h"
#include "paymast.h"
#include "report.h"
#include "text.h"

#include <cstdlib>
#include <set>

namespace {

constexpr const char* kPicture = "###,###.##";

} // namespace

// Walks the history from its last key backwards and groups payments by period key. The include
// flags are left false for the caller to set.
std::vector<RemittancePeriod> remittance_loadPeriods(const PayReportContext& c) {
    std::vector<RemittancePeriod> periods;
    if (!c.live)
        return periods;
    CPayrollLiveFile& live = *c.live;
    for (long a = live.FindLastKey(CPayrollLiveFile::kIdKey, ""); a != 0;
         a = live.FindKeyPrefix(CPayrollLiveFile::kIdKey, "")) {
        live.ReadRecord(1);
        // A payment without a pay period date belongs to no period and is left out, here as in the
        // report.
        const std::string date = live.GetField(PL_PAY_PERIOD_DATE);
        if (date.empty())
            continue;
        const long key = eiperiod_keyFromDate(date.c_str());
        RemittancePeriod* p = nullptr;
        for (RemittancePeriod& q : periods)
            if (q.key == key)
                p = &q;
        if (!p) {
            // The first payment of an eighth period ends the whole walk, so the totals cover the
            // payments met up to that point.
            if (periods.size() == kRemittancePeriods)
                break;
            periods.push_back(RemittancePeriod{});
            // Taken after push_back, which may move the elements; the pointer is looked up anew
            // for each payment.
            p = &periods.back();
            p->key = key;
            p->date = date;
        }
        ++p->payments;
        p->gross += live.GetFieldDouble(PL_GROSS);
        p->tax += live.GetFieldDouble(21);
        p->cpp += live.GetFieldDouble(22);
        p->ei += live.GetFieldDouble(24);
    }
    return periods;
}

// Returns indexes into the list and not keys; an empty list gives no rows.
std::vector<int> remittance_defaultRows(const std::vector<RemittancePeriod>& periods) {
    std::vector<int> rows;
    if (periods.empty())
        return rows;
    // Takes the month and the year and drops the day: "061524" and "062924" both give "0624",
    // while "053124" gives "0524". A shorter text is compared whole.
    auto monthYear = [](const std::string& d) { return d.size() >= 6 ? d.substr(0, 2) + d.substr(4, 2) : d; };
    const std::string first = monthYear(periods.front().date);
    for (size_t i = 0; i < periods.size(); ++i)
        if (monthYear(periods[i].date) == first)
            rows.push_back(static_cast<int>(i));
    return rows;
}

// With no period included, or no history file, it still prints the heading and the closing figures
// with zero amounts.
void remittance_generate(const PayReportContext& c, const std::vector<RemittancePeriod>& periods) {
    std::set<long> included;
    for (const RemittancePeriod& p : periods)
        if (p.include)
            included.insert(p.key);
    const double factor = c.eiFactor;
    int page = 0, lines = 0;
    auto heading = [&] {
        if (page++)
            report_printf("\r\f");
        report_printf("%s", c.company.c_str());
        report_tabTo(52);
        report_printf("PAYROLL SYSTEM CRA REMITTANCE");
        report_tabTo(115);
        report_printf("CLIENT : %s\n", c.client.c_str());
        report_printf("RUN DATE : %s", c.runDate.c_str());
        report_tabTo(117);
        report_printf("PAGE%6d\n", page);
        report_printf("%s", payreport_rule(126).c_str());
        report_printf("\n\n");
        report_printf("Period");
        report_tabTo(12);
        report_printf("Cheque");
        report_tabTo(23);
        report_printf("Employee");
        report_tabTo(55);
        report_printf("Payment");
        const char* titles[] = {"Gross", "Tax", "CPP", "EI"};
        for (int i = 0; i < 4; ++i) {
            report_tabTo(65 + 10 * i);
            report_printf("%10s", titles[i]);
        }
        report_printf("\n%s\n", payreport_rule(104).c_str());
        // Counts the heading's own lines. Breaking once lines exceeds 50 leaves 45 lines for
        // payments and the blank lines between periods, from 6 up to 50.
        lines = 6;
    };
    heading();
    double gross = 0, tax = 0, cpp = 0, ei = 0;
    // Holds each employee number once, so someone paid in two chosen periods counts as one in the
    // employee count.
    std::set<std::string> employees;
    long lastKey = -1;
    if (c.live) {
        CPayrollLiveFile& live = *c.live;
        for (long a = live.FindLastKey(CPayrollLiveFile::kIdKey, ""); a != 0;
             a = live.FindKeyPrefix(CPayrollLiveFile::kIdKey, "")) {
            live.ReadRecord(1);
            const std::string period = live.GetField(PL_PAY_PERIOD_DATE);
            if (period.empty())
                continue;
            const long key = eiperiod_keyFromDate(period.c_str());
            if (!included.count(key))
                continue;
            if (lines > 50)
                heading();
            // A blank line parts the periods; -1 marks that no payment has been printed yet, so
            // none comes before the first.
            if (lastKey != -1 && key != lastKey) {
                report_printf("\n");
                ++lines;
            }
            lastKey = key;
            const std::string employee = live.GetField(PL_EMPLOYEE);
            const double g = live.GetFieldDouble(PL_GROSS), t = live.GetFieldDouble(21), p = live.GetFieldDouble(22),
                         e = live.GetFieldDouble(24);
            const std::string cheque = live.GetField(PL_CHEQUE);
            report_printf("%s", payreport_date(period.c_str()).c_str());
            report_tabTo(12);
            report_printf("%s", payreport_date(live.GetField(PL_DATE)).c_str());
            report_tabTo(23);
            report_printf("%s", text_skipLeadingZeros(employee.c_str()));
            // An employee missing from the master still gets a line and counts in the totals, only
            // without a name.
            if (payreport_findEmployee(employee.c_str())) {
                report_tabTo(29);
                report_printf("%-25.25s", paymast_field(EMP_NAME));
            }
            report_tabTo(55);
            report_printf("%ld", std::atol(cheque.c_str()));
            report_tabTo(65);
            report_printf("%s", num_formatPicture(kPicture, g));
            report_tabTo(75);
            report_printf("%s", num_formatPicture(kPicture, t));
            report_tabTo(85);
            report_printf("%s", num_formatPicture(kPicture, p));
            report_tabTo(95);
            report_printf("%s\n", num_formatPicture(kPicture, e));
            ++lines;
            employees.insert(employee);
            gross += g;
            tax += t;
            cpp += p;
            ei += e;
        }
    }
    report_printf("\n\nInformation for form PD7AR\n");
    report_printf("==============================\n");
    auto value = [](const char* label, double v) {
        report_printf("%s", label);
        report_tabTo(21);
        report_printf("%s", num_formatPicture(kPicture, v));
    };
    value("\nGROSS PAYROLL", gross);
    report_printf("\nEMPLOYEE COUNT");
    report_tabTo(21);
    report_printf("%10d\n", static_cast<int>(employees.size()));
    // The history holds what was withheld from the employee, and the employer pays the same again,
    // hence twice the sum.
    value("\nCANADA PENSION", cpp * 2);
    value("\nE.I.          ", ei * (factor + 1));
    value("\nFEDERAL TAX   ", tax);
    // With CPP 500, EI 200, a factor of 1.4 and tax 1500 this gives 1000 + 200 * 2.4 + 1500 =
    // 2980. The factor is the employer's multiple of the employee's EI, and the 1 added to it is
    // the employee's own part.
    value("\n\nTOTAL REMITTANCE", cpp * 2 + ei * (factor + 1) + tax);
    report_printf("\r\f");
}
