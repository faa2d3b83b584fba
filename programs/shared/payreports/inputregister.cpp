/*
 * Prints the pending pay transactions of "paytp" as a paged register and adds them up in a single
 * pass. Nothing is printed unless the file opens; each record then gives one employee's block of
 * up to 50 lines, split into pay and deductions by code, with that employee's totals below it.
 * Names come from the shared code tables and the employee master, so those must be loaded and open
 * beforehand. The line and page counters shared with the heading lambda decide the page breaks,
 * and run totals close the register if at least one line was written.
 */
#include "inputregister.h"

#include "deductiontable.h"
#include "numtext.h"
#include "paycodetable.h"
#include "paymast.h"
#include "report.h"
#include "text.h"

#include <cstdint>
#include <cstring>

namespace {

// The record starts with 16 bytes of employee number, then four arrays of 51 places whose place 0
// is not read: codes from 16, values from 220, rates from 628, jobs from 1036. The codes end at 16
// + 51 * 4 = 220, just where the values begin. The reversal mark is at 1248 and the line count at
// 1256.
constexpr int kRecordSize = 1260;
constexpr int kMaxLines = 50;
constexpr const char* kAmount = "###,###.##";
constexpr const char* kHours = "#,###.##";
constexpr const char* kRate = "##,###.###";

// Copies the bytes instead of casting the pointer, because the doubles are not aligned: value 1
// lies at byte 228, which 8 does not divide. The caller keeps the offset plus the size of T inside
// the record.
template <typename T> T numberAt(const unsigned char* image, int at) {
    T value;
    std::memcpy(&value, image + at, sizeof value);
    return value;
}

} // namespace

void inputRegister_generate(const PayReportContext& c, const std::string& heading) {
    CReportFlatFile file;
    if (!file.Open("paytp", kRecordSize, 1))
        return;
    int page = 0, lines = 0;
    auto pageHeading = [&] {
        // page is still 0 at the first heading, so no form feed comes before page 1.
        if (page++)
            report_printf("\r\f");
        report_printf("%s", c.company.c_str());
        report_tabTo(52);
        report_printf("PAYROLL INPUT REGISTER");
        report_tabTo(116);
        report_printf("CLIENT : %s\n", c.client.c_str());
        report_printf("RUN DATE : %s", c.runDate.c_str());
        report_tabTo(62 - static_cast<int>(heading.size()) / 2);
        report_printf("%s", heading.c_str());
        report_tabTo(116);
        report_printf("PAGE%7d\n", page);
        report_printf("%s", payreport_rule(126).c_str());
        report_printf("\nEMPL. NAME");
        report_tabTo(33);
        report_printf("PC         JOB");
        report_tabTo(57);
        report_printf("HOURS");
        report_tabTo(69);
        report_printf("RATE");
        report_tabTo(79);
        report_printf("TOTAL");
        report_tabTo(90);
        report_printf("HOURS");
        report_tabTo(107);
        report_printf("GROSS");
        report_tabTo(117);
        report_printf("DEDUCTIONS\n");
        report_printf("%s\n", payreport_rule(126).c_str());
        lines = 0;
    };
    pageHeading();
    bool written = false;
    long codeSum = 0, jobSum = 0;
    double rateSum = 0, amountSum = 0, hoursSum = 0, grossSum = 0, deductionSum = 0;
    unsigned char r[kRecordSize];
    for (long n = 1; n <= file.Count() && file.Read(n, r); ++n) {
        // The cap keeps j inside the record's arrays whatever count is stored; a count of zero or
        // less prints nothing for the record.
        const int count = std::min(numberAt<int32_t>(r, 1256), static_cast<int32_t>(kMaxLines));
        const bool reversal = numberAt<double>(r, 1248) == -1;
        // The number may fill all 16 bytes without a terminator, hence the bounded length.
        const std::string employee(reinterpret_cast<const char*>(r), strnlen(reinterpret_cast<const char*>(r), 16));
        const std::string name = payreport_employeeName(employee.c_str());
        double hours = 0, gross = 0, deductions = 0, groupHours = 0;
        for (int j = 1; j <= count; ++j) {
            // Tested before a line is printed; the heading sets lines back to 0, which makes the
            // test below repeat the employee's number and name at the top of the new page.
            if (lines > 50)
                pageHeading();
            const int code = numberAt<int32_t>(r, 16 + 4 * j);
            const double value = numberAt<double>(r, 220 + 8 * j);
            const double rate = numberAt<double>(r, 628 + 8 * j);
            const long job = numberAt<int32_t>(r, 1036 + 4 * j);
            if (j == 1 || lines == 0) {
                report_printf("%s", text_skipLeadingZeros(employee.c_str()));
                report_tabTo(7);
                report_printf("%-25.25s", name.c_str());
            }
            written = true;
            // A control total over the codes as keyed, with deductions counted by their own
            // number: codes 2 and 103 add 2 + 3 = 5.
            codeSum += code < 100 ? code : code - 100;
            jobSum += job;
            rateSum += rate;
            if (code < 100) {
                // Rounded per line, so the totals add up the amounts as printed: 37.5 hours at
                // 20.125 make 754.6875, taken as 754.69.
                const double amount = num_roundCents(value * rate);
                report_tabTo(33);
                report_printf("%-10.10s", code >= 1 && code <= g_payCodeTable.count ? g_payCodeTable.entry[code].name : "");
                report_tabTo(44);
                report_printf("%ld", job);
                report_tabTo(52);
                report_printf("%s", num_formatPicture(kAmount, value));
                report_tabTo(63);
                report_printf("%s", num_formatPicture(kRate, rate));
                report_tabTo(74);
                report_printf("%s", num_formatPicture(kAmount, amount));
                if (reversal)
                    report_printf("REV");
                hours += value;
                gross += amount;
                amountSum += amount;
                groupHours += value;
                // Hours are subtotalled over a run of neighbouring lines with the same code. Codes
                // 1, 1, 2 print a subtotal on the second and third lines; the -1 after the last
                // line closes the final run.
                const int next = j < count ? numberAt<int32_t>(r, 16 + 4 * (j + 1)) : -1;
                if (next != code) {
                    if (groupHours != 0) {
                        report_tabTo(87);
                        report_printf("%s", num_formatPicture(kHours, groupHours));
                    }
                    groupHours = 0;
                }
            } else {
                const int d = code - 100;
                report_tabTo(33);
                report_printf("%12.12s", d >= 1 && d <= g_deductionTable.count ? g_deductionTable.entry[d].name : "");
                report_tabTo(44);
                report_printf("%ld", job);
                report_tabTo(74);
                report_printf("%s", num_formatPicture(kAmount, value));
                deductions += value;
                // The amount column's total takes in deductions as well as pay, so it is a control
                // figure and not a net.
                amountSum += value;
            }
            report_printf("\n");
            ++lines;
        }
        if (count > 0) {
            report_tabTo(87);
            report_printf("--------\n");
            report_tabTo(87);
            report_printf("%s", num_formatPicture(kHours, hours));
            report_tabTo(102);
            report_printf("%s", num_formatPicture(kAmount, gross));
            // The deductions column stays blank unless the sum is positive, but the sum goes into
            // the run total either way.
            if (deductions > 0) {
                report_tabTo(117);
                report_printf("%s", num_formatPicture(kAmount, deductions));
            }
            report_printf("\n");
            lines += 2;
        }
        hoursSum += hours;
        grossSum += gross;
        deductionSum += deductions;
    }
    if (written) {
        report_printf("%s\n", payreport_rule(126).c_str());
        report_printf("TOTALS");
        report_tabTo(33);
        report_printf("%ld", codeSum);
        report_tabTo(44);
        report_printf("%ld", jobSum);
        report_tabTo(63);
        report_printf("%s", num_formatPicture(kRate, rateSum));
        report_tabTo(74);
        report_printf("%s", num_formatPicture(kAmount, amountSum));
        report_tabTo(85);
        report_printf("%s", num_formatPicture(kAmount, hoursSum));
        report_tabTo(102);
        report_printf("%s", num_formatPicture(kAmount, grossSum));
        report_tabTo(117);
        report_printf("%s", num_formatPicture(kAmount, deductionSum));
    }
    report_printf("\r\f");
}
