/*
 * Prints or exports a user-defined payroll report by walking employees or payment summary records
 * and writing one line for each entry that passes the limits. A Runner object is built for a
 * single run: it works out the columns, writes titles or a page heading, then hands over to the
 * employee walk or the summary walk. Both walks first make a record current, then call Passes and
 * Line, which read that record through the paymast and payytd globals or through raw summary
 * bytes. Line adds its amounts to running totals that are printed at the end, or after each
 * department. On paper the output is laid out by tab position and page, while in a spreadsheet job
 * the shared row and column state in g_reportOutput steers each value to its cell.
 */
#include "userreport.h"

#include "datapath.h"
#include "datetext.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "paymast.h"
#include "payytd.h"
#include "report.h"
#include "text.h"
#include "xls.h"
#include "textcase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <strings.h>
#include <map>

namespace {

// Record length in bytes. Both summary files are opened with it, and it bounds the text search for
// the deletion mark.
constexpr int kSummarySize = 632;
constexpr const char* kAmount = "#####,###.##";

// Copies the bytes out instead of casting the pointer, because offsets such as 28 need not be
// aligned for a double.
double at(const unsigned char* r, int offset) {
    double v;
    std::memcpy(&v, r + offset, sizeof v);
    return v;
}

// Ends at the first NUL or at the full width, whichever comes first, so a field that fills its
// width needs no terminator.
std::string textAt(const unsigned char* r, int offset, int width) {
    const char* p = reinterpret_cast<const char*>(r + offset);
    return std::string(p, strnlen(p, static_cast<size_t>(width)));
}

bool spreadsheet() {
    return g_reportOutput.mode == ReportModeSpreadsheet;
}

bool isSummary(int type) {
    return type == ReportMonthly || type == ReportYearly;
}

// Decides which columns get a figure in Totals. Line uses it too, but there it also adds up
// summary fields 57 and 58, which are excluded here and so are not printed as totals.
bool totalled(int type, int n) {
    if (isSummary(type))
        return n > 9 && n != 57 && n != 58;
    if (type == ReportYearToDate)
        return n > 2 && n != 73;
    return false;
}

// Compares a value with a limit by the field's type: <0 below, 0 at, >0 above.
int compareLimit(char type, const std::string& value, const std::string& limit) {
    // Types B and C compare as numbers, so 9 is below 10 although it sorts after it as text.
    if (type == 'B' || type == 'C') {
        const double a = num_parse(value), b = num_parse(limit);
        return a < b ? -1 : a > b ? 1 : 0;
    }
    // Dates compare by day number, which makes the order independent of how the date text is
    // written.
    if (type == 'G') {
        const int a = date_dayNumber(value.c_str()), b = date_dayNumber(limit.c_str());
        return a < b ? -1 : a > b ? 1 : 0;
    }
    // Only as many characters as the limit has are compared, so a maximum of "M" still admits
    // "MARTIN". A value shorter than the limit it starts, such as "AB" against "ABC", counts as
    // below.
    return std::strncmp(value.c_str(), limit.c_str(), limit.size());
}

class Runner {
public:
    // Keeps references to the context, definition and limits, so these must outlive the object.
    Runner(const PayReportContext& c, int type, const ReportDefinition& d, const std::vector<ReportLimit>& limits)
        : m_c(c), m_type(type), m_d(d), m_limits(limits) {
        // A zero field number ends the list, and entries after it are ignored here as in the width
        // and the heading.
        for (int n : d.fields) {
            if (n == 0)
                break;
            m_columns.push_back({n, reportcat_width(type, n), reportcat_fieldType(type, n)});
        }
        m_width = userreport_width(c, type, d);
        m_heading = userreport_heading(type, d);
        m_hasTotals = d.calculationCount > 0;
        if (isSummary(type))
            for (const Column& c : m_columns)
                if (totalled(type, c.field))
                    m_hasTotals = true;
        // Employee reports have no totals, even when the definition has calculations.
        if (type == ReportEmployee)
            m_hasTotals = false;
        // One slot per column followed by one per calculation. Line and Totals both index
        // calculation k as the column count plus k.
        m_reportTotals.assign(m_columns.size() + static_cast<size_t>(d.calculationCount), 0.0);
        m_departmentTotals = m_reportTotals;
    }

    // Writes the header row of a spreadsheet and leaves the position at row 1, column 0, where the
    // first Line must start. On paper it does nothing.
    void Titles() {
        if (!spreadsheet())
            return;
        SpreadsheetState& s = g_reportOutput.spreadsheet;
        s.row = 0;
        int column = 0;
        for (const Column& c : m_columns) {
            xls_writeColumnWidth(column, c.width);
            // The cell is chosen before printing, since report_printf gets no position of its own.
            s.column = column++;
            report_printf("%s", reportcat_title(m_type, c.field).c_str());
        }
        for (int i = 0; i < m_d.calculationCount; ++i) {
            xls_writeColumnWidth(column, 17);
            s.column = column++;
            report_printf("%s", m_d.calculations[static_cast<size_t>(i)].title.c_str());
        }
        s.row = 1;
        s.column = 0;
    }

    // Starts a new page and resets the line count, so it must run before the first Line on paper.
    // The rules and heading it prints are not counted in m_lines.
    void PageHeading() {
        if (spreadsheet())
            return;
        // The counter is tested before it is raised: the first page gets no form feed, and every
        // later one does.
        if (m_page++)
            report_printf("\r\f");
        const std::string rule = payreport_rule(m_width);
        report_printf("%s", m_c.company.c_str());
        report_tabTo((m_width - static_cast<int>(m_d.name.size())) / 2);
        report_printf("%s", m_d.name.c_str());
        report_tabTo(m_width - 10);
        report_printf("CLIENT : %s\n", m_c.client.c_str());
        report_printf("RUN DATE : %s", m_c.runDate.c_str());
        report_tabTo(m_width - 10);
        report_printf("PAGE%7d\n", m_page);
        report_printf("%s\n%s\n%s\n", rule.c_str(), m_heading.c_str(), rule.c_str());
        m_lines = 0;
        m_justStarted = true;
    }

    // With the test at more than 50, a page takes 51 lines: the count reaches 51 after the last
    // one, and the next Line begins a new page.
    void PageIfFull() {
        if (!spreadsheet() && m_lines > 50)
            PageHeading();
    }

    // The value of field n on the current line: employee master (and year to date), or a
    // summary record (or the employee's sums) joined to the employee master.
    void Value(int n, const unsigned char* summary, const std::vector<double>* sums, std::string* text,
               double* amount, bool* money) {
        // Sets either text, or amount together with money. The caller must clear all three
        // beforehand, because the ones that do not apply are left untouched.
        if (isSummary(m_type)) {
            if (n >= 10) {
                *amount = sums ? (*sums)[static_cast<size_t>(n)] : userreport_summaryValue(summary, n);
                *money = true;
            } else {
                *text = SummaryText(summary, n);
            }
        } else if (m_type == ReportEmployee) {
            EmployeeValue(n, text, amount, money);
        } else {
            // Year-to-date columns from 3 on are shifted by two, so column 3 reads year-to-date
            // field 1. The stored number counts hundredths: "12345" becomes 123.45.
            if (n == 1)
                *text = text_skipLeadingZeros(payytd_field(YTD_EMPLOYEE));
            else if (n == 2)
                *text = paymast_field(EMP_NAME);
            else if (n == 73)
                *text = paymast_field(21);
            else {
                *amount = num_parse(payytd_field(n - 2)) * 0.01;
                *money = true;
            }
        }
    }

    // Fields 2 to 6 come from the current employee master, so JoinEmployee must have run for this
    // record first. The others are read from the record itself.
    std::string SummaryText(const unsigned char* r, int n) {
        switch (n) {
        case 1:
            return text_skipLeadingZeros(textAt(r, 0, 6).c_str());
        case 2:
            return paymast_field(EMP_NAME);
        case 3:
            return paymast_field(6);
        case 4:
            return paymast_field(7);
        case 5:
            return paymast_field(18);
        case 6:
            return paymast_field(19);
        case 7:
            return textAt(r, 13, 3);
        case 8: {
            // The cheque number is a 4-byte integer at offset 16, copied out for the same
            // alignment reason as the amounts.
            int32_t cheque;
            std::memcpy(&cheque, r + 16, 4);
            return num_printf("%ld", static_cast<long>(cheque));
        }
        case 9:
            return textAt(r, 6, 7);
        default:
            return "";
        }
    }

    // Translates a column number to a master field number. Columns 2 to 12 map to fields 1 to 11,
    // and 14 to 25 map to 12 to 23. From 26 on the wanted fields lie three apart: 26 gives 25, 27
    // gives 28, 28 gives 31.
    void EmployeeValue(int n, std::string* text, double* amount, bool* money) {
        int field = 0;
        if (n == 1)
            field = EMP_NUMBER;
        else if (n < 13)
            field = n - 1;
        else if (n == 13)
            field = 99;
        else if (n <= 25)
            field = n - 2;
        else
            field = 3 * n - 53;
        const char* value = paymast_field(field);
        // These columns are amounts and, unlike the year-to-date fields, are used without scaling
        // by 0.01.
        if (n == 10 || n == 11 || n == 19 || n >= 26) {
            *amount = num_parse(value);
            *money = true;
            return;
        }
        if (n == 1) {
            *text = text_skipLeadingZeros(value);
            return;
        }
        // Blanks among the first seven characters become zeros before the hyphen goes in after the
        // fourth: "12 4567" is shown as "1204-567". The length test avoids pointing past the end
        // of a short account.
        if (n == 22) {
            std::string account = value;
            for (size_t i = 0; i < account.size() && i < 7; ++i)
                if (account[i] == ' ')
                    account[i] = '0';
            *text = num_printf("%.4s-%s", account.c_str(), account.size() > 4 ? account.c_str() + 4 : "");
            return;
        }
        *text = value;
    }

    static std::string num_formatTrimmedText(double value) {
        char buffer[40];
        return num_formatTrimmed(buffer, value);
    }

    // A line must satisfy each limit, and both ends are inclusive. For a grouped line the limits
    // on amounts are tested against the sums, not against single records.
    bool Passes(const unsigned char* summary, const std::vector<double>* sums) {
        if (m_limits.empty())
            return true;
        // The limits read fields that need not be columns: their values are taken afresh.
        for (const ReportLimit& limit : m_limits) {
            std::string value;
            const int n = limit.field;
            if (isSummary(m_type)) {
                value = n >= 10 ? num_formatTrimmedText(sums ? (*sums)[static_cast<size_t>(n)]
                                                             : userreport_summaryValue(summary, n))
                                : SummaryText(summary, n);
                // The employee number is compared with its leading zeros, not in the stripped form
                // that is printed, so limits on it must be written in the stored form.
                if (n == 1)
                    value = textAt(summary, 0, 6);
            } else if (m_type == ReportEmployee) {
                std::string text;
                double amount = 0;
                bool money = false;
                EmployeeValue(n, &text, &amount, &money);
                value = money ? num_formatTrimmedText(amount) : (n == 1 ? std::string(paymast_field(EMP_NUMBER)) : text);
            } else {
                if (n == 1)
                    value = payytd_field(YTD_EMPLOYEE);
                else if (n == 2)
                    value = paymast_field(EMP_NAME);
                else if (n == 73)
                    value = paymast_field(21);
                else
                    value = num_formatTrimmedText(num_parse(payytd_field(n - 2)) * 0.01);
            }
            const char type = reportcat_fieldType(m_type, n);
            // An empty minimum or maximum leaves that end open.
            if (!limit.minimum.empty() && compareLimit(type, value, limit.minimum) < 0)
                return false;
            if (!limit.maximum.empty() && compareLimit(type, value, limit.maximum) > 0)
                return false;
        }
        return true;
    }

    // Supplies the operands of a calculation, with 0 for a field number out of range so that a
    // definition cannot index outside the data.
    double FieldForCalculation(int v, const unsigned char* summary, const std::vector<double>* sums) {
        if (m_type == ReportYearToDate || m_type == ReportEmployee)
            return v >= 3 && v <= kYearToDateFields + 2 ? num_parse(payytd_field(v - 2)) * 0.01 : 0;
        // The sums vector has 83 slots, so 82 is the highest usable field. Slots below 10 are not
        // accumulated and stay 0, which matches the result for a single record.
        if (v < 0 || v >= 83)
            return 0;
        if (sums)
            return (*sums)[static_cast<size_t>(v)];
        return v >= 10 ? userreport_summaryValue(summary, v) : 0;
    }

    // Writes one line and adds its amounts to both the report and the department totals. The
    // master, and for year-to-date reports the year-to-date record, must already be the right one.
    void Line(const unsigned char* summary, const std::vector<double>* sums) {
        PageIfFull();
        int column = 1;
        std::string text;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            const Column& c = m_columns[i];
            text.clear();
            double amount = 0;
            bool money = false;
            Value(c.field, summary, sums, &text, &amount, &money);
            // Both positions are passed: the print column for paper and the plain index for a
            // spreadsheet.
            Tab(column, static_cast<int>(i));
            if (money) {
                num_printPicture(kAmount, amount);
                if (totalled(m_type, c.field) || (isSummary(m_type) && c.field >= 10)) {
                    m_reportTotals[i] += amount;
                    m_departmentTotals[i] += amount;
                }
            } else if (c.type == 'G') {
                report_printf(" %s", payreport_date(text.c_str()).c_str());
            } else if (m_type == ReportYearToDate && c.field == 73) {
                report_printf(" %s ", text.c_str());
            } else {
                report_printf(" %s", text.c_str());
            }
            column += c.width;
        }
        for (int k = 0; k < m_d.calculationCount; ++k) {
            Tab(column, static_cast<int>(m_columns.size()) + k);
            // Calculations see the unrounded field values of this same line, and the result is
            // totalled like a column.
            const double value = reportcalc_evaluate(m_d.calculations[static_cast<size_t>(k)],
                                                     [&](int f) { return FieldForCalculation(f, summary, sums); });
            num_printPicture(kAmount, value);
            m_reportTotals[m_columns.size() + static_cast<size_t>(k)] += value;
            m_departmentTotals[m_columns.size() + static_cast<size_t>(k)] += value;
            // Twelve positions per calculation, the same figure userreport_width reserves.
            column += 12;
        }
        EndLine();
    }

    // On paper this moves to a print column, while in a spreadsheet it only selects the cell for
    // the next print.
    void Tab(int column, int index) {
        if (spreadsheet()) {
            g_reportOutput.spreadsheet.column = index;
            return;
        }
        report_tabTo(column);
    }

    // Only paper lines count towards the page length, and only they clear m_justStarted.
    void EndLine() {
        if (spreadsheet()) {
            ++g_reportOutput.spreadsheet.row;
            g_reportOutput.spreadsheet.column = 0;
            return;
        }
        report_printf("\n");
        ++m_lines;
        m_justStarted = false;
    }

    // "\n TOTALS" and the totals under their columns.
    void Totals(const std::vector<double>& totals) {
        // Positions with report_tabTo directly, so callers must not come here in a spreadsheet
        // job. The line is left open, and the caller adds the line ends.
        report_printf("\n TOTALS");
        int column = 1;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (totalled(m_type, m_columns[i].field)) {
                report_tabTo(column);
                report_printf("%s", num_formatPicture(kAmount, totals[i]));
            }
            // The position advances past columns without a total too, which keeps each figure
            // under its own column.
            column += m_columns[i].width;
        }
        for (int k = 0; k < m_d.calculationCount; ++k) {
            report_tabTo(column);
            report_printf("%s",
                          num_formatPicture(kAmount, totals[m_columns.size() + static_cast<size_t>(k)]));
            column += 12;
        }
    }

    void Employees(char sortOrder) {
        // 'N' walks the employees by account key, and any other sort order walks them by name.
        const int key = sortOrder == 'N' ? PAYMAST_ACCOUNT_KEY : PAYMAST_NAME_KEY;
        // The year-to-date addresses in one walk of their key, which the kit reads ahead in
        // batches, instead of a key search per employee; the walk gives them in key order.
        std::vector<std::pair<std::string, long>> yearToDate;
        // A negative result is raised to 0 before the conversion, as it would otherwise become a
        // huge length.
        const size_t ytdKeyLength = static_cast<size_t>(std::max(0L, GETFIL(PAYYTD_KEY, 0)));
        char found[ISAM_MAX_KEY + 4] = {};
        if (m_type == ReportYearToDate)
            for (long a = FRSKEY(PAYYTD_KEY, found); a != 0; a = NXTKEY(PAYYTD_KEY, found))
                yearToDate.emplace_back(std::string(found, ytdKeyLength), a);
        for (long a = FRSKEY(key, found); a != 0; a = NXTKEY(key, found)) {
            // The address selects the record that is unpacked next, and paymast_field reads from
            // that unpacked copy.
            paymast_record().address = a;
            paymast_unpackFields(1);
            if (m_type == ReportYearToDate) {
                const std::string number(paymast_field(EMP_NUMBER), ytdKeyLength);
                // The binary search relies on the list being in key order. The number is cut to
                // the same length as the stored keys, or equal numbers would not match.
                const auto y = std::lower_bound(yearToDate.begin(), yearToDate.end(), number,
                                                [](const auto& entry, const std::string& k) { return entry.first < k; });
                payytd_record().address = y == yearToDate.end() || y->first != number ? 0 : y->second;
                // An employee without a year-to-date record gets no line in this report.
                if (payytd_record().address == 0)
                    continue;
                payytd_unpackFields(1);
            }
            if (Passes(nullptr, nullptr))
                Line(nullptr, nullptr);
        }
        // A page that is already full gets a new heading, whose lower rule then stands above the
        // totals. Otherwise the rule is printed here.
        if (m_type == ReportYearToDate && !spreadsheet()) {
            if (m_lines > 50)
                PageHeading();
            else
                report_printf("%s", payreport_rule(m_width).c_str());
            Totals(m_reportTotals);
            report_printf("\n");
        }
    }

    // Makes the employee of a summary record current, using the six characters at its start.
    // Passes and Line depend on this for the name and other master fields.
    void JoinEmployee(const unsigned char* r) {
        payreport_findEmployee(textAt(r, 0, 6).c_str());
    }

    void Summaries() {
        CReportFlatFile month, year;
        // Both files are opened whichever report is wanted, and if either cannot be opened the
        // report has no lines.
        if (!month.Open("paysumtx", kSummarySize, 2))
            return;
        if (!year.Open("paysumty", kSummarySize, 1)) {
            month.Close();
            return;
        }
        CReportFlatFile& file = m_type == ReportMonthly ? month : year;
        std::vector<std::vector<unsigned char>> records;
        std::vector<unsigned char> image(kSummarySize);
        // Records are numbered from 1, and reading stops at the first one that fails.
        for (long n = 1; n <= file.Count() && file.Read(n, image.data()); ++n)
            records.push_back(image);
        const bool grouped = m_type == ReportMonthly && m_d.grouping > 0;
        // Sorting is by department alone, and stable, so records keep their file order inside a
        // department. An employee's records are summed into one line only where they follow each
        // other in that order.
        if (grouped)
            std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
                return textAt(a.data(), 13, 3) < textAt(b.data(), 13, 3);
            });
        if (!grouped) {
            for (const auto& r : records) {
                // A record whose leading text is this mark, in any letter case, is deleted and
                // takes no part in lines or sums.
                if (text_equalNoCase(textAt(r.data(), 0, kSummarySize).c_str(), "]]del"))
                    continue;
                JoinEmployee(r.data());
                if (Passes(r.data(), nullptr))
                    Line(r.data(), nullptr);
            }
        } else {
            // Indexed directly by field number, from 0 to 82.
            std::vector<double> sums(83, 0.0);
            std::string key, department;
            // Points into records, which must not grow or be reordered while the loop runs.
            const unsigned char* last = nullptr;
            // Writes the line of the finished group. Text fields such as the cheque number come
            // from the group's last record, the amounts from the sums.
            auto flush = [&] {
                if (!last)
                    return;
                JoinEmployee(last);
                if (Passes(last, &sums))
                    Line(last, &sums);
                std::fill(sums.begin(), sums.end(), 0.0);
            };
            for (const auto& r : records) {
                if (text_equalNoCase(textAt(r.data(), 0, kSummarySize).c_str(), "]]del"))
                    continue;
                const std::string dept = textAt(r.data(), 13, 3);
                const std::string k = dept + "|" + textAt(r.data(), 0, 6);
                // The group changes with department or employee, so someone paid in two
                // departments gets a line in each. The flush has to come before the department
                // totals, or the last line would be counted in the next department.
                if (last && k != key) {
                    flush();
                    if (m_d.grouping == 2 && dept != department) {
                        DepartmentTotals();
                        PageHeading();
                    }
                }
                key = k;
                department = dept;
                for (int n = 10; n < 83; ++n)
                    sums[static_cast<size_t>(n)] += userreport_summaryValue(r.data(), n);
                last = r.data();
            }
            // The loop only writes a group when the next one starts, so the final group is still
            // pending here.
            flush();
            // The last department's totals too, as every other department has them.
            if (m_d.grouping == 2)
                DepartmentTotals();
        }
        if (spreadsheet())
            return;
        if (m_hasTotals) {
            // Straight after a page heading its own rule is already above the totals, so no second
            // one is printed.
            if (m_type == ReportYearly && !m_justStarted)
                report_printf("%s", payreport_rule(m_width).c_str());
            Totals(m_reportTotals);
            report_printf("\n\n");
        }
    }

    // Clears the sums even when nothing is printed, so that the next department starts from zero.
    void DepartmentTotals() {
        if (m_hasTotals && !spreadsheet()) {
            Totals(m_departmentTotals);
            report_printf("\n\n");
        }
        std::fill(m_departmentTotals.begin(), m_departmentTotals.end(), 0.0);
    }

    // Titles and PageHeading can both be called in either mode, as each returns at once in the
    // mode it does not serve.
    void Run(char sortOrder) {
        Titles();
        PageHeading();
        if (isSummary(m_type))
            Summaries();
        else
            Employees(sortOrder);
        if (!spreadsheet())
            report_printf("\r\f");
    }

private:
    const PayReportContext& m_c;
    int m_type;
    const ReportDefinition& m_d;
    const std::vector<ReportLimit>& m_limits;
    // The chosen fields in order, with what each line asks of the catalogue.
    struct Column {
        int field;
        // Print positions on paper, and the column width in a spreadsheet.
        int width;
        // Catalogue type letter: it selects date formatting in Line and the kind of comparison in
        // compareLimit.
        char type;
    };
    std::vector<Column> m_columns;
    int m_width = 0;
    std::string m_heading;
    bool m_hasTotals = false;
    std::vector<double> m_reportTotals, m_departmentTotals;
    // Stays 0 until the first heading, which is how PageHeading recognises the first page.
    int m_page = 0;
    int m_lines = 0;
    // True from a page heading until the next line is written.
    bool m_justStarted = false;
};

} // namespace

// Maps a field number to the byte offset of its double. The last one, field 82, lies at 436 + 8 *
// 23 = 620 and ends at 628, inside the 632-byte record.
double userreport_summaryValue(const unsigned char* r, int n) {
    // Fields 10 to 45 are 18 pairs from two parallel arrays: even numbers read the one at 28, odd
    // numbers the one at 180. Fields 10 and 11 give i = 1 and offsets 28 and 180; 44 and 45 give i
    // = 18 and offsets 164 and 316.
    if (n >= 10 && n <= 45) {
        const int i = (n - 8) / 2;
        return n % 2 == 0 ? at(r, 28 + 8 * (i - 1)) : at(r, 180 + 8 * (i - 1));
    }
    if (n >= 46 && n <= 50)
        return at(r, 324 + 8 * (n - 46));
    // Fields 51 and 53 read the same value, and field 52 the one stored just before it.
    if (n == 51 || n == 53)
        return at(r, 380);
    if (n == 52)
        return at(r, 372);
    if (n >= 54 && n <= 58)
        return at(r, 388 + 8 * (n - 54));
    if (n >= 59 && n <= 82)
        return at(r, 436 + 8 * (n - 59));
    return 0;
}

// The columns may be narrower than the page heading needs, so the width has a floor. A
// 20-character name with a 12-character company gives at least 20 + 24 + 4 = 48.
int userreport_width(const PayReportContext& c, int type, const ReportDefinition& d) {
    int width = 0;
    for (int n : d.fields) {
        if (n == 0)
            break;
        width += reportcat_width(type, n);
    }
    width += 12 * d.calculationCount;
    const int company = std::max(static_cast<int>(c.company.size()), 10);
    return std::max(width, static_cast<int>(d.name.size()) + 2 * company + 4);
}

// Titles are joined without separators, so the heading lines up only if each title is as wide as
// its column.
std::string userreport_heading(int type, const ReportDefinition& d) {
    std::string heading;
    for (int n : d.fields) {
        if (n == 0)
            break;
        heading += reportcat_title(type, n);
    }
    for (int i = 0; i < d.calculationCount; ++i)
        heading += d.calculations[static_cast<size_t>(i)].title;
    return heading;
}

void userreport_generate(const PayReportContext& c, int type, const ReportDefinition& d, char sortOrder,
                         const std::vector<ReportLimit>& limits) {
    Runner(c, type, d, limits).Run(sortOrder);
}

void userreport_run(const PayReportContext& c, int type, const std::string& fileName, char sortOrder,
                    const std::vector<ReportLimit>& limits) {
    ReportDefinition d;
    // Joined as they stand, so the directory must already end with its separator.
    const std::string path = db_dataDirectory() + fileName;
    if (!reportdef_read(type, path.c_str(), &d)) {
        msg_box("Could not load report");
        return;
    }
    userreport_generate(c, type, d, sortOrder, limits);
}
