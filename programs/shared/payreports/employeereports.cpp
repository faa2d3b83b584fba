/*
 * Prints two reports from the employee master: a list with one line per employee, and a full page
 * per employee with master data and year-to-date figures. Both first collect record addresses,
 * then make each address the current master record and unpack it. The printing helpers take no
 * record argument: they read whatever master and year-to-date records are current, so positioning
 * and unpacking must come before any of them. The deduction and pay code tables supply the names
 * on the record page and decide how many entries appear.
 */
#include "employeereports.h"

#include "deductiontable.h"
#include "isam.h"
#include "numtext.h"
#include "paycodetable.h"
#include "paymast.h"
#include "payytd.h"
#include "report.h"
#include "text.h"

#include <cstring>
#include <vector>

namespace {

// The employee master's province code (the tax province), beside the city line.
constexpr int kProvinceField = 109;

// Addresses of every employee in the order of the key.
std::vector<long> employeesInOrder(char sortOrder) {
    std::vector<long> out;
    // Any letter other than 'N' gives the order by name.
    const int key = sortOrder == 'N' ? PAYMAST_ACCOUNT_KEY : PAYMAST_NAME_KEY;
    char found[260] = {};
    // A zero address ends the walk. Collecting all addresses first means that lookups made while
    // printing cannot disturb it.
    for (long a = FRSKEY(key, found); a != 0; a = NXTKEY(key, found))
        out.push_back(a);
    return out;
}

// Year-to-date fields hold hundredths as text, so "12345" becomes 123.45. The year-to-date record
// must be unpacked first.
double ytd(int field) {
    return num_parse(payytd_field(field)) * 0.01;
}

// The caller keeps the page number; the form feed is left out on page 1.
void listHeading(const PayReportContext& c, const EmployeeListCriteria& k, int page) {
    if (page > 1)
        report_printf("\r\f");
    const std::string rule = payreport_rule(130);
    report_printf("%s", c.company.c_str());
    report_tabTo(49);
    report_printf("PAYROLL SYSTEM EMPLOYEE LIST");
    report_tabTo(120);
    report_printf("CLIENT : %s\n", c.client.c_str());
    report_printf("RUN DATE : %s", c.runDate.c_str());
    // Centres the heading on the 130-column page: 31 characters start at column 50.
    report_tabTo((131 - static_cast<int>(k.heading.size())) / 2);
    report_printf("%s", k.heading.c_str());
    report_tabTo(120);
    report_printf("PAGE%7d\n", page);
    report_printf("%s\n", rule.c_str());
    report_printf("EMPL    NAME                         ADDRESS");
    report_tabTo(66);
    report_printf("CITY & PROV");
    report_tabTo(94);
    report_printf("PC CODE   PHONE NUMBER  TD1 AMT  DEP\n");
    report_printf("%s\n", rule.c_str());
}

} // namespace

// Null parts count as empty. When one part is empty the other is returned alone, so no stray comma
// appears; otherwise REGINA and SK give "REGINA, SK".
std::string employeeList_cityAndProvince(const char* city, const char* province) {
    std::string line = city ? city : "";
    const std::string code = province ? province : "";
    if (code.empty())
        return line;
    if (line.empty())
        return code;
    // A city typed with its province keeps it once.
    if (line.size() >= code.size() && line.compare(line.size() - code.size(), code.size(), code) == 0)
        return line;
    return line + ", " + code;
}

void employeeList_generate(const PayReportContext& c, const EmployeeListCriteria& k) {
    int page = 1, lines = 0;
    listHeading(c, k, page);
    for (long address : employeesInOrder(k.sortOrder)) {
        paymast_record().address = address;
        paymast_unpackFields(1);
        // Category 'A' lets every employee through; otherwise the first character of the pay
        // category has to match.
        if (k.category != 'A' && paymast_field(14)[0] != k.category)
            continue;
        // A termination date that parses to anything but zero marks the employee as having left.
        if (k.activeOnly && num_parse(paymast_field(EMP_TERM_DATE)) != 0)
            continue;
        // Tested before a row is printed, so a list of exactly 53 rows does not end with an empty
        // page.
        if (lines >= 53) {
            listHeading(c, k, ++page);
            lines = 0;
        }
        // Each value under its heading, cut to the room before the next one, whatever the
        // fields before it hold or leave empty.
        report_printf("%.8s", text_skipLeadingZeros(paymast_field(EMP_NUMBER)));
        report_tabTo(9);
        report_printf("%-25.25s", paymast_field(EMP_NAME));
        report_tabTo(38);
        // Starting at column 38, 27 characters end at column 64, which leaves a blank before the
        // city at 66.
        report_printf("%.27s", paymast_field(2));
        report_tabTo(66);
        report_printf("%.27s",
                      employeeList_cityAndProvince(paymast_field(3), paymast_field(kProvinceField)).c_str());
        report_tabTo(94);
        report_printf("%.9s", paymast_field(4));
        report_tabTo(104);
        report_printf("%.13s", paymast_field(5));
        report_tabTo(118);
        report_printf("%.8s", paymast_field(EMP_TD1_FEDERAL));
        report_tabTo(127);
        report_printf("%.3s\n", paymast_field(21));
        ++lines;
    }
    report_printf("\r\f");
}

namespace {

// One cell of the record page. In the master rows the label is a print format and a null label
// marks an empty cell; in the totals table it is plain text.
struct RecordRow {
    const char* label;
    int field;
};

// Fetches a field of the current master record as it should be shown: the employee number without
// its leading zeros, the four date fields formatted as dates, the rest unchanged.
std::string masterValue(int field) {
    const char* text = paymast_field(field);
    if (field == EMP_NUMBER)
        return text_skipLeadingZeros(text);
    if (field == EMP_DATE_OF_BIRTH || field == 18 || field == EMP_TERM_DATE || field == 118)
        return payreport_date(text);
    return text;
}

// The label itself is the format string, so it must contain exactly one %s and no other
// conversion.
void printEntry(const RecordRow& row) {
    const std::string value = masterValue(row.field);
    report_printf(row.label, value.c_str());
}

// Deductions are numbered from 1 and their fields follow one another, so deduction 3 is read from
// YTD_DEDUCTION_1 + 2. A number beyond the table prints nothing, which lets callers ask for both
// columns without checking.
void deductionAt(int column, int n) {
    if (n > g_deductionTable.count)
        return;
    report_tabTo(column);
    report_printf("%-12.12s", g_deductionTable.entry[n].name);
    report_printf("%s", num_formatPicture("##,###.##", ytd(YTD_DEDUCTION_1 + n - 1)));
}

// Hours and wages are two parallel runs of fields, both reached with the same code number counted
// from 1.
void payCodeEntry(int i) {
    report_printf("%-15.15s ", g_payCodeTable.entry[i].name);
    report_printf("%s", num_formatPicture("###,###.##", ytd(YTD_HOURS_1 + i - 1)));
    report_printf("    ");
    report_printf("%s", num_formatPicture("###,###.##", ytd(YTD_WAGES_1 + i - 1)));
}

void recordPage(const PayReportContext& c) {
    // The last cell in use on each row carries the newline: the third in the first six rows, the
    // second in the others. A cell added or removed has to take the newline with it.
    static const RecordRow rows[12][3] = {
        {{"EMPLOYEE NUMBER   : %s", 103}, {"PAY CATEGORY   : %s", 14}, {"MONTHLY FLAG   : %s\n", 13}},
        {{"NAME              : %-25.25s", 1}, {"E.I.EXEMPT ?   : %s", 15}, {"ADVANCE CHEQ#  : %s\n", 24}},
        {{"ADDRESS           : %s", 2}, {"C.P.P EXEMPT ? : %s", 16}, {"PP HOURS       : %s\n", 97}},
        {{"CITY AND PROVINCE : %s", 3}, {"ADVANCE        : %s", 17}, {"PP PROCESSED ? : %s\n", 98}},
        {{"POSTAL CODE       : %s", 4}, {"HIRED DATE     : %s", 118}, {"COST ACCOUNT   : %s\n", 20}},
        {{"PHONE NUMBER      : %s", 5}, {"START DATE     : %s", 18}, {"T4 DENTAL Box45: %s\n", 119}},
        {{"S.I.N NUMBER      : %s", 6}, {"TERM DATE      : %s\n", 19}, {nullptr, 0}},
        {{"DATE OF BIRTH     : %s", 7}, {"DEPARTMENT     : %s\n", 21}, {nullptr, 0}},
        {{"PAY PERIOD        : %s", 8}, {"PRESR. AREA    : %s\n", 22}, {nullptr, 0}},
        {{"REGULAR RATE      : %s", 9}, {"SENIORITY      : %s\n", 23}, {nullptr, 0}},
        {{"OVERTIME RATE     : %s", 10}, {"TD1 NET - FED  : %s\n", 11}, {nullptr, 0}},
        {{"VACATION PERCENT  : %s", 12}, {"TD1 NET - PROV : %s\n", 99}, {nullptr, 0}},
    };
    report_printf("%s", c.company.c_str());
    report_tabTo(48);
    report_printf("PAYROLL EMPLOYEE RECORD");
    report_tabTo(113);
    report_printf("CLIENT : %s\n", c.client.c_str());
    report_printf("%s\n", payreport_rule(123).c_str());
    for (const auto& row : rows) {
        printEntry(row[0]);
        report_tabTo(50);
        printEntry(row[1]);
        if (row[2].label) {
            report_tabTo(98);
            printEntry(row[2]);
        }
    }
    report_printf("\n");
    static const RecordRow totals[10] = {
        {"VACATION PAY PAID ", 37}, {"VACATION PAY ACCR ", 38}, {"GROSS EARNINGS    ", 39},
        {"NET EARNINGS      ", 40}, {"CPP EARNINGS      ", 41}, {"COMMISSIONS       ", 42},
        {"FEDERAL TAX       ", 44}, {"CANADA PENSION    ", 45}, {"E.I.              ", 46},
        {"INSURABLE EARNINGS", 43},
    };
    // Each of the ten totals shares its line with two deductions, k and k + 12: the first line
    // shows 1 and 13, the tenth 10 and 22.
    for (int k = 1; k <= 10; ++k) {
        report_printf("%s", totals[k - 1].label);
        report_printf("%s", num_formatPicture("###,###.##", ytd(totals[k - 1].field)));
        deductionAt(50, k);
        deductionAt(98, k + 12);
        report_printf("\n");
    }
    // Deductions 11 and 12, with 23 and 24 beside them, have no total to their left. If there is
    // no deduction 11 there can be no 23 either, so the loop may stop on the left-hand number.
    for (int k = 11; k <= 12 && k <= g_deductionTable.count; ++k) {
        deductionAt(50, k);
        deductionAt(98, k + 12);
        report_printf("\n");
    }
    report_printf("\n\n");
    report_printf("PAYCODE            YTD HRS     YTD WAGES         PAYCODE           YTD HRS      YTD WAGES\n");
    report_printf("----------------------------------------         ----------------------------------------\n");
    // Nine lines hold up to 18 pay codes, with code i on the left and i + 9 on the right, so the
    // first line pairs 1 with 10.
    for (int i = 1; i <= 9 && i <= g_payCodeTable.count; ++i) {
        payCodeEntry(i);
        if (i + 9 <= g_payCodeTable.count) {
            report_tabTo(50);
            payCodeEntry(i + 9);
        }
        report_printf("\n");
    }
    report_printf("\n");
}

} // namespace

void employeeRecord_generate(const PayReportContext& c, const EmployeeRecordCriteria& k) {
    std::vector<long> employees;
    // An empty number selects everyone. A number that is not found leaves the list empty, and
    // nothing is printed.
    if (k.employee.empty()) {
        employees = employeesInOrder(k.sortOrder);
    } else if (payreport_findEmployee(k.employee.c_str())) {
        employees.push_back(paymast_record().address);
    }
    for (long address : employees) {
        paymast_record().address = address;
        paymast_unpackFields(1);
        // The key comes from the master fields, so this lookup has to follow the unpacking above.
        payytd_record().address = EQLKEY(PAYYTD_KEY, paymast_field(EMP_NUMBER));
        // An employee without a year-to-date record gets no page, since the page would otherwise
        // show figures that are not theirs.
        if (payytd_record().address == 0)
            continue;
        payytd_unpackFields(1);
        recordPage(c);
        report_printf("\r\f");
    }
}
