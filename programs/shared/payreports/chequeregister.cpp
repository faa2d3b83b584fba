/*
 * Prints cheque records in file order in a single pass. Each record is filtered by date, added to
 * the total for its status, then filtered by status for printing. The heading step shares the page
 * and line counters with the loop and with the totals block, which starts a new page if it would
 * not fit. With status 0 the report is wider and ends with four totals; a single status ends with
 * its own total.
 */
#include "chequeregister.h"

#include "datetext.h"
#include "numtext.h"
#include "paymast.h"
#include "payrunlines.h"
#include "report.h"
#include "text.h"

namespace {

constexpr int kPageLines = 52;
constexpr const char* kAmount = "##,###,###.##";

} // namespace

void chequeRegister_generate(const PayReportContext& c, const ChequeListCriteria& k) {
    // Day 0 stands for no bound, which is how the range test below reads it.
    const int startDay = k.start.empty() ? 0 : date_dayNumber(k.start.c_str());
    const int endDay = k.end.empty() ? 0 : date_dayNumber(k.end.c_str());
    CReportFlatFile file;
    if (!file.Open("paychl", kChequeListRecordSize, 1))
        return;
    const int s = k.status;
    // The criteria code and the record's status character are numbered differently: 1 (cashed) is
    // '1', 2 (outstanding) is '0' and 3 (cancelled) is '2'.
    const char wanted = s == 1 ? '1' : s == 2 ? '0' : s == 3 ? '2' : 0;
    // The full register is seven columns wider, 74 against 67, to hold " STATUS" and the
    // seven-character " CASHED" or " CANCEL". The right-hand heading column moves by the same
    // seven.
    const std::string rule = payreport_rule(s ? 67 : 74);
    const int right = s ? 57 : 64;
    int page = 0, lines = 0;
    auto heading = [&] {
        // The test sees the old page number, so the first page gets no form feed, yet page is
        // already 1 when it is printed.
        if (page++)
            report_printf("\r\f");
        report_printf("%s", c.company.c_str());
        report_tabTo(31);
        report_printf("PAYROLL CHEQUE REGISTER");
        report_tabTo(right);
        report_printf("CLIENT : %s\n", c.client.c_str());
        report_printf("RUN DATE : %s", c.runDate.c_str());
        if (s == 1) {
            report_tabTo(33);
            report_printf("CASHED CHEQUES");
        } else if (s == 2) {
            report_tabTo(31);
            report_printf("OUTSTANDING CHEQUES");
        } else if (s == 3) {
            report_tabTo(31);
            report_printf("CANCELLED CHECQUES");
        }
        report_tabTo(right);
        report_printf("PAGE%7d\n", page);
        report_printf("%s", rule.c_str());
        report_printf("\nCHEQUE   EMP.    NAME");
        report_tabTo(46);
        report_printf("DATE            AMOUNT");
        if (s == 0)
            report_printf(" STATUS");
        report_printf("\n%s\n", rule.c_str());
        lines = 0;
    };
    heading();
    double outstanding = 0, cashed = 0, cancelled = 0, grand = 0;
    unsigned char image[kChequeListRecordSize];
    for (long n = 1; n <= file.Count(); ++n) {
        // A failed read ends the list, but the totals of the records read so far are still
        // printed.
        if (!file.Read(n, image))
            break;
        const ChequeListRecord r = chequelist_unpack(image);
        const int day = date_dayNumber(r.date.c_str());
        // Both bounds are inclusive. A cheque outside them is left out of the totals as well as
        // the list.
        if ((startDay && day < startDay) || (endDay && day > endDay))
            continue;
        const double amount = r.amount * 0.01;
        // The name is read only after the lookup succeeds. A cheque whose employee is not found is
        // still listed and totalled.
        const std::string name = payreport_findEmployee(r.employee.c_str()) ? std::string(paymast_field(EMP_NAME))
                                                                             : std::string("-Name not on file-");
        if (r.status == '0')
            outstanding += amount;
        else if (r.status == '1')
            cashed += amount;
        else if (r.status == '2')
            cancelled += amount;
        grand += amount;
        // This filter comes after the sums, so it limits the printed rows and not the amounts
        // gathered.
        if (s != 0 && r.status != wanted)
            continue;
        if (lines >= kPageLines)
            heading();
        report_printf("%s", r.chequeNumber.c_str());
        report_tabTo(10);
        report_printf("%s", text_skipLeadingZeros(r.employee.c_str()));
        report_tabTo(18);
        report_printf("%-25.25s", name.c_str());
        report_tabTo(46);
        report_printf("%s", payreport_date(r.date.c_str()).c_str());
        // The sign is turned for printing, here and in the totals: a stored -12345 becomes 123.45.
        report_printf("%s", num_formatPicture(kAmount, -amount));
        if (s == 0 && r.status == '1')
            report_printf(" CASHED");
        else if (s == 0 && r.status == '2')
            report_printf(" CANCEL");
        report_printf("\n");
        ++lines;
    }
    // Two lines cover the blank line and a single total; six leave room for the blank line and all
    // four. With status 0, 46 rows still fit (46 + 6 = 52), while 47 move the totals to a new
    // page.
    if (lines + (s ? 2 : 6) > kPageLines)
        heading();
    report_printf("\n");
    auto total = [](const char* label, double value) {
        report_printf("%s", label);
        report_tabTo(21);
        report_printf("%s\n", num_formatPicture(kAmount, -value));
    };
    if (s == 0 || s == 2)
        total("TOTAL OUTSTANDING :", outstanding);
    if (s == 0 || s == 1)
        total("TOTAL CASHED      :", cashed);
    if (s == 0 || s == 3)
        total("TOTAL CANCEL      :", cancelled);
    if (s == 0)
        total("GRAND TOTALS      :", grand);
    report_printf("\r\f");
}
