/*
 * Reads the cost records into memory, sorts them by job, date and employee, and hands them to a
 * writer that goes through them once. The writer drops lines outside the criteria, scales the EI
 * amounts, and adds what remains to a job total and a report total. It either prints each line or,
 * when summarising, just the totals by cost column. A change of job number closes the job's block,
 * so the sort must come before the run. Page and line counters live in the writer and are shared
 * by its printing methods.
 */
#include "costingreport.h"

#include "datetext.h"
#include "deductiontable.h"
#include "isam.h"
#include "numtext.h"
#include "payjobm.h"
#include "report.h"
#include "text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kRecordSize = 44;
constexpr int kMaxColumn = 31;
constexpr int kPageLines = 53;
constexpr const char* kPicture = "###,###.##";

struct CostLine {
    std::string employee, date, department;
    long job = 0;
    double hours = 0, amount = 0;
    int type = 0;
    std::string sortKey;
};

// A field that fills its whole width has no terminator, so the length stops at the first zero byte
// or at the width, whichever comes first.
std::string textAt(const unsigned char* image, int at, int width) {
    const char* p = reinterpret_cast<const char*>(image + at);
    return std::string(p, strnlen(p, static_cast<size_t>(width)));
}

// Copies the bytes because the fields need not be aligned in the record: the hours, a double,
// start at byte 20. T must be a plain type stored in the machine's own byte order.
template <typename T> T numberAt(const unsigned char* image, int at) {
    T value;
    std::memcpy(&value, image + at, sizeof value);
    return value;
}

// Maps a line's cost type to its column in the totals and titles. Type 0 goes to column 2,
// deduction types follow from column 7 (type 1 gives 7, type 25 gives 31), and types above 100 go
// back to the fixed columns: 101 gives 3 (CPP), 102 gives 4 (EI). The result may lie outside the
// table, for example 32 for type 26, so the caller must check it before indexing.
int columnOf(int type) {
    if (type == 0)
        return 2;
    if (type >= 1 && type <= 100)
        return type + 6;
    return type - 98;
}

// Sums for one job or for the whole report. Column 1 holds hours and the columns from 2 up hold
// amounts; index 0 stays unused so that column numbers index directly.
struct Totals {
    std::vector<double> column = std::vector<double>(kMaxColumn + 1, 0.0);
    double hours = 0, amount = 0;
};

// Keeps references to the context and criteria, so both must outlive it. The deduction names are
// copied in the constructor, which means the deduction table has to be filled before then.
class CostingWriter {
public:
    CostingWriter(const PayReportContext& c, const CostingCriteria& k) : m_c(c), m_k(k) {
        m_titles.assign(kMaxColumn + 1, "");
        m_titles[3] = "CPP";
        m_titles[4] = "EI";
        m_titles[5] = "HP PD";
        m_titles[6] = "HP AC";
        // Deduction d takes column d + 6, in step with columnOf. The second condition stops at
        // deduction 25, whose column 31 is the last one.
        for (int d = 1; d <= g_deductionTable.count && d + 6 <= kMaxColumn; ++d)
            m_titles[static_cast<size_t>(d + 6)] = g_deductionTable.entry[d].name;
        m_columns = std::min(g_deductionTable.count + 6, kMaxColumn);
    }

    void Heading() {
        if (m_page++)
            report_printf("\r\f");
        const std::string rule = payreport_rule(78);
        report_printf("%s", m_c.company.c_str());
        report_tabTo(32);
        report_printf("PAYROLL SYSTEM COSTING REPORT");
        report_tabTo(68);
        report_printf("CLIENT : %s\n", m_c.client.c_str());
        report_printf("RUN DATE : %s", m_c.runDate.c_str());
        // Centres the criteria's heading on column 44: a text of 20 characters starts at column
        // 34.
        report_tabTo(44 - static_cast<int>(m_k.heading.size()) / 2);
        report_printf("%s", m_k.heading.c_str());
        report_tabTo(68);
        report_printf("PAGE%7d\n", m_page);
        report_printf("%s\n", rule.c_str());
        if (m_k.summarize) {
            report_printf("JOB      DESCRIPTION");
            report_tabTo(50);
            report_printf("HOURS");
            report_tabTo(73);
            report_printf("AMOUNT\n");
        } else {
            report_printf("EMPL  NAME                 DATE      DEP JOB     TYPE          HOURS    AMOUNT\n");
        }
        report_printf("%s\n", rule.c_str());
        m_lines = 0;
    }

    void Line() {
        if (++m_lines >= kPageLines)
            Heading();
    }

    // Checks for a full page before printing, so a new page is opened only when there is another
    // line to put on it. The column must already be within range, as it indexes the titles.
    void Detail(const CostLine& r, int column) {
        if (m_lines >= kPageLines)
            Heading();
        report_printf("%s", text_skipLeadingZeros(r.employee.c_str()));
        report_tabTo(7);
        report_printf("%.20s ", payreport_employeeName(r.employee.c_str()).c_str());
        report_printf("%s", payreport_date(r.date.c_str()).c_str());
        report_printf(" %-2s  ", r.department.c_str());
        report_printf("%-7ld ", r.job);
        if (r.type != 0)
            report_printf("%-8.8s", m_titles[static_cast<size_t>(column)].c_str());
        report_tabTo(59);
        // Ten blanks match the width of the picture, which keeps the amount in its place when
        // there are no hours.
        if (r.hours == 0)
            report_printf("          ");
        else
            report_printf("%s", num_formatPicture(kPicture, r.hours));
        report_printf("%s\n", num_formatPicture(kPicture, r.amount));
        ++m_lines;
    }

    void JobLine(long job) {
        // A summarised block that held hours but no amount line leaves its print line open. It is
        // ended here so that the next job starts on its own line.
        if (g_reportOutput.column > 1)
            report_printf("\n");
        char number[16];
        // The same left-justified, seven-wide text is printed and used as the lookup key, so
        // changing the format changes which job record is found.
        std::snprintf(number, sizeof number, "%-7ld", job);
        report_printf("%s  ", number);
        // A job without a master record prints its number alone. When one exists, its address must
        // be set and the fields unpacked before the description is read.
        if (EQLKEY(PAYJOBM_KEY, number) != 0) {
            payjobm_record().address = EQLKEY(PAYJOBM_KEY, number);
            payjobm_unpackFields(1);
            report_printf("%.25s", payjobm_field(JOB_DESCRIPTION));
        }
    }

    // The totals block; false when a summarised block had fewer than two amount lines.
    bool Block(const Totals& t) {
        if (!m_k.summarize) {
            report_tabTo(59);
            report_printf("   -------   -------\n");
            report_tabTo(42);
            report_printf("Totals");
            report_tabTo(59);
            report_printf("%s", num_formatPicture(kPicture, t.hours));
            report_printf("%s\n\n", num_formatPicture(kPicture, t.amount));
            m_lines += 3;
            return true;
        }
        int amountLines = 0;
        for (int col = 1; col <= m_columns; ++col) {
            const double v = t.column[static_cast<size_t>(col)];
            // Sums of doubles may not cancel to exactly zero, so anything this small counts as an
            // empty column.
            if (std::fabs(v) < 0.00001)
                continue;
            // The hours go on the job's own line and no newline follows, so the first amount line
            // continues to their right.
            if (col == 1) {
                report_tabTo(45);
                report_printf("%s", num_formatPicture(kPicture, v));
                continue;
            }
            if (m_titles[static_cast<size_t>(col)].empty())
                continue;
            report_tabTo(58);
            report_printf("%-8.8s : ", m_titles[static_cast<size_t>(col)].c_str());
            report_tabTo(69);
            report_printf("%s\n", num_formatPicture(kPicture, v));
            ++amountLines;
            ++m_lines;
        }
        // A single amount line already shows its own sum, so the rule and the "Totals" line are
        // printed from two lines up.
        if (amountLines < 2)
            return false;
        report_tabTo(69);
        report_printf("   -------\n");
        report_tabTo(58);
        report_printf("Totals");
        report_tabTo(69);
        report_printf("%s\n\n", num_formatPicture(kPicture, t.amount));
        m_lines += 3;
        return true;
    }

    // The page is checked once, before the block starts, so no heading can fall between a job's
    // number and its totals.
    void JobTotals(long job, const Totals& t) {
        if (m_lines >= kPageLines)
            Heading();
        if (m_k.summarize)
            JobLine(job);
        Block(t);
    }

    // Expects the lines sorted by job, and changes the EI amounts in the caller's vector as it
    // goes.
    void Run(std::vector<CostLine>& lines) {
        const int startDay = m_k.start.empty() ? 0 : date_dayNumber(m_k.start.c_str());
        const int endDay = m_k.end.empty() ? 0 : date_dayNumber(m_k.end.c_str());
        // A job or department made up of spaces counts as empty and selects everything.
        const bool oneJob = !text_trimmedRight(m_k.job).empty();
        const long wantedJob = oneJob ? std::atol(m_k.job.c_str()) : 0;
        const bool oneDepartment = !text_trimmedRight(m_k.department).empty();
        const int wantedDepartment = oneDepartment ? std::atoi(m_k.department.c_str()) : 0;
        Heading();
        Totals job, report;
        bool first = true;
        long currentJob = 0;
        for (CostLine& r : lines) {
            const int day = date_dayNumber(r.date.c_str());
            if ((startDay && day < startDay) || (endDay && day > endDay))
                continue;
            if (oneJob && r.job != wantedJob)
                continue;
            // Departments are compared as numbers, so "07" on a line matches a typed "7".
            if (oneDepartment && std::atoi(r.department.c_str()) != wantedDepartment)
                continue;
            const int column = columnOf(r.type);
            // Drops lines whose type has no column; without this the totals and titles would be
            // indexed out of range.
            if (column < 1 || column > kMaxColumn)
                continue;
            if (!oneJob) {
                // The separate flag is needed because 0 could be a real job number and cannot mark
                // "no job yet". With one job selected there are no breaks, and the report block at
                // the end serves as its total.
                if (!first && r.job != currentJob) {
                    JobTotals(currentJob, job);
                    job = Totals{};
                }
            }
            first = false;
            currentJob = r.job;
            // Scaling comes before both the detail line and the sums so that they agree. With a
            // factor of 1.4, an EI amount of 10.00 is printed and totalled as 14.00; a factor of 0
            // makes it zero.
            if (column == 4)
                r.amount *= m_k.eiFactor;
            if (!m_k.summarize)
                Detail(r, column);
            for (Totals* t : {&job, &report}) {
                t->column[1] += r.hours;
                t->column[static_cast<size_t>(column)] += r.amount;
                t->hours += r.hours;
                t->amount += r.amount;
            }
        }
        // The last job has no following line to trigger its break, so its totals are printed here,
        // unless no line passed the filters.
        if (!oneJob && !first)
            JobTotals(currentJob, job);
        report_printf("\n");
        if (m_k.summarize && oneJob) {
            JobLine(wantedJob);
        } else {
            report_printf("TOTALS");
        }
        Block(report);
        report_printf("\r\f");
    }

private:
    const PayReportContext& m_c;
    const CostingCriteria& m_k;
    std::vector<std::string> m_titles;
    int m_columns = 6;
    int m_page = 0;
    int m_lines = 0;
};

} // namespace

// Builds an 18-character text: job in 7, year in 2, month and day in 4, employee in 5. Job 42,
// date 031599 and employee 00123 give five spaces followed by 42, 99, 0315 and 00123. The job is
// right-aligned so that text order follows number order for jobs up to seven digits, and the year
// is moved ahead of the month for the same reason. Null or short parts are padded with spaces.
std::string costing_sortKey(long job, const char* date, const char* employee) {
    char key[64];
    const std::string d = date ? date : "";
    const std::string year = d.size() > 4 ? d.substr(4, 2) : "";
    std::snprintf(key, sizeof key, "%7ld%2.2s%4.4s%5.5s", job, year.c_str(), d.c_str(), employee ? employee : "");
    return std::string(key).substr(0, 18);
}

void costing_generate(const PayReportContext& context, const CostingCriteria& criteria) {
    CReportFlatFile file;
    if (!file.Open("paysumc", kRecordSize, 1))
        return;
    std::vector<CostLine> lines;
    unsigned char image[kRecordSize];
    // Reading ends at the first record that fails, and the report covers those read before it.
    for (long n = 1; n <= file.Count() && file.Read(n, image); ++n) {
        CostLine r;
        // The offsets are the fixed layout of the 44-byte record; bytes 36 to 39 are passed over.
        r.employee = textAt(image, 0, 6);
        r.date = textAt(image, 6, 7);
        r.department = textAt(image, 13, 3);
        r.job = numberAt<int32_t>(image, 16);
        r.hours = numberAt<double>(image, 20);
        r.amount = numberAt<double>(image, 28);
        r.type = numberAt<int32_t>(image, 40);
        r.sortKey = costing_sortKey(r.job, r.date.c_str(), r.employee.c_str());
        lines.push_back(std::move(r));
    }
    file.Close();
    // The stable sort keeps records with equal keys in the order they have in the file.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const CostLine& a, const CostLine& b) { return a.sortKey < b.sortKey; });
    CostingWriter(context, criteria).Run(lines);
}
