/*
 * Produces the printed deposit reports in two steps. depositReport_lines collects the data from
 * the batch or the history into one common line type, and depositReport_text lays these lines out
 * as fixed-width pages with headings, form feeds and a final summary. Both take the report kind,
 * which must be the same in the two calls, since it selects the source and decides whether the
 * submission number is printed.
 */
#include "depositreport.h"

#include "datetext.h"
#include "depositbatch.h"
#include "deposithistory.h"
#include "isam.h"
#include "numtext.h"
#include "text.h"

#include <cstdlib>

namespace {

constexpr int kLinesPerPage = 48;

// Blanks up to the column (0-based) unless the line is already there.
void tabTo(std::string& line, size_t column) {
    // Text that has already passed the column is neither cut nor separated; what follows is simply
    // appended.
    if (line.size() < column)
        line.append(column - line.size(), ' ');
}

// date_check leaves its result in a shared work text that the next check overwrites, so the text
// is fetched right after the call and returned as a string.
std::string shownDate(const std::string& date) {
    date_check(date.c_str());
    return date_workText();
}

// Gives the five heading lines of a page. The "#" column is added for the two batch kinds only,
// matching the entry lines below.
std::string heading(int kind, const DepositReportHeading& h, int page) {
    const bool batch = kind != DepositReportHistory;
    std::string out;
    std::string line = h.company;
    tabTo(line, 28);
    line += std::string("PAYROLL AUTO DEPOSIT - ") + (batch ? "BATCH ENTRIES" : "HISTORY");
    tabTo(line, 66);
    line += "CLIENT : " + h.client + "\n";
    out += line;
    line = "RUN DATE : " + h.runDate;
    tabTo(line, 66);
    line += num_printf("PAGE%7d\n", page);
    out += line;
    out += std::string(76, '-') + "\n";
    line = "Clock";
    tabTo(line, 8);
    line += "Employee Name";
    tabTo(line, 32);
    line += "Pay Date";
    tabTo(line, 43);
    line += "Submit Date";
    tabTo(line, 56);
    line += "Deposit#";
    tabTo(line, 68);
    line += "Amount";
    if (batch) {
        tabTo(line, 76);
        line += "#";
    }
    out += line + "\n";
    out += std::string(76, '-') + "\n";
    return out;
}

} // namespace

std::vector<DepositReportLine> depositReport_lines(int kind) {
    std::vector<DepositReportLine> out;
    if (kind == DepositReportHistory) {
        CProceduralRecord& r = depositHistory_record();
        char key[64] = {};
        // Walks the history in key order until the address is 0. The same key buffer goes through
        // both calls, and each record is unpacked before its slots are read.
        for (long a = FRSKEY(PAYDEPHIST_DATE_KEY, key); a != 0; a = NXTKEY(PAYDEPHIST_DATE_KEY, key)) {
            r.address = a;
            r.unpack(1);
            DepositReportLine l;
            l.employee = r.slot(DHI_EMPLOYEE);
            l.payDate = r.slot(DHI_PAY_DATE);
            l.submissionDate = r.slot(DHI_SUBMISSION_DATE);
            l.depositNumber = std::atol(r.slot(DHI_DEPOSIT_NUMBER));
            // The history slots hold text, so the number and the amount are parsed here. The
            // submission number keeps its default 0, which the history report does not print.
            l.amount = num_parse(r.slot(DHI_AMOUNT));
            out.push_back(l);
        }
    } else {
        // The comparison is the filter: true for "Unsubmitted Batch", false for "Batch Report",
        // which takes submitted entries as well.
        for (const BatchEntry& e : depositBatch_entries(kind == DepositReportUnsubmitted)) {
            DepositReportLine l;
            l.employee = e.record.employee;
            l.payDate = e.record.payDate;
            l.submissionDate = e.record.submissionDate;
            l.depositNumber = e.record.depositNumber;
            l.amount = e.record.amount;
            l.submissionNumber = e.record.submissionNumber;
            out.push_back(l);
        }
    }
    // The names are looked up in a pass of their own, once the walk over the records has ended.
    for (DepositReportLine& l : out)
        l.name = employee_nameForList(l.employee.c_str());
    return out;
}

std::string depositReport_text(int kind, const DepositReportHeading& h, const std::vector<DepositReportLine>& lines) {
    const bool batch = kind != DepositReportHistory;
    int page = 1;
    std::string out = heading(kind, h, page);
    int line = 1;
    double total = 0.0;
    for (const DepositReportLine& l : lines) {
        // The count starts at 1 on the first page but at 0 after a break. With 98 entries, page 1
        // takes entries 1 to 48, page 2 takes 49 to 97, and entry 98 opens page 3.
        if (line > kLinesPerPage) {
            out += "\r\f" + heading(kind, h, ++page);
            line = 0;
        }
        std::string text = text_skipLeadingZeros(l.employee.c_str());
        tabTo(text, 8);
        // Cut to 20 characters, so a name starting at column 8 ends before the pay date at column
        // 32.
        text += num_printf("%-20.20s", l.name.c_str());
        tabTo(text, 32);
        text += shownDate(l.payDate);
        tabTo(text, 43);
        text += shownDate(l.submissionDate);
        tabTo(text, 57);
        text += num_printf("%7ld", l.depositNumber);
        tabTo(text, 67);
        text += num_printf("%7.2f", l.amount);
        if (batch) {
            tabTo(text, 76);
            text += num_printf("%d", l.submissionNumber);
        }
        out += text + "\n";
        total += l.amount;
        ++line;
    }
    // The summary follows the last entry without a page check. With no entries the report is still
    // a heading and a summary showing 0 and 0.00.
    out += "\n\nSummary\n";
    out += "-------------------\n";
    out += num_printf("Entries : %9d\n", static_cast<int>(lines.size()));
    out += num_printf("Total   : %9.2f\n", total);
    out += "\n\f";
    return out;
}
