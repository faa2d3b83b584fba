// The runner's texts per report type on clients whose payment summaries the pay run posted,
// grouping by department, totals, limits per field type, a page after 50 lines, and the export
// read back by an outside spreadsheet reader.

#include "userreport.h"

#include "payrunfiles.h"
#include "reportfixture.h"

#include "datapath.h"
#include "isam.h"
#include "payytd.h"
#include "report.h"
#include "scriptedmessages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

std::string checkedIn(const std::string& name) {
    return std::string(QOR_REPORTDEFS_FILES) + "/" + name;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// read the test goes on with whatever the definition holds.
ReportDefinition load(int type, const std::string& name) {
    ReportDefinition d;
    EXPECT_EQ(reportdef_read(type, checkedIn(name).c_str(), &d), 1) << name;
    return d;
}

// The search resumes one character after each hit, so overlapping matches count as well.
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Two more payments in the month's summaries: employee 2 twice in department 02, and a deleted
// record.
void addSummaries(ReportClient& client) {
    std::vector<std::string> month = client.records("paysumtx", kPaySummaryRecordSize);
    // The rest of the helper relies on three posted records. A failed assertion leaves only this
    // function, not the calling test.
    ASSERT_EQ(month.size(), 3u);
    // Copies three bytes, the two digits and the terminating zero, so the posted records all fall
    // in department 01.
    for (std::string& r : month)
        std::memcpy(r.data() + 13, "01", 3);
    PaySummaryRecord extra;
    extra.employee = "00002";
    extra.chequeDate = "0117C6";
    extra.department = "02";
    extra.chequeNumber = 2001;
    extra.gross = 300;
    extra.net = 250;
    extra.ei = 5;
    extra.insurableEarnings = 300;
    // The image starts as zeros at full record size, so bytes the packing leaves alone are zero.
    // push_back copies it, which lets the same buffer be packed again for the second payment.
    std::string image(kPaySummaryRecordSize, '\0');
    paysummary_pack(extra, reinterpret_cast<unsigned char*>(image.data()));
    month.push_back(image);
    // Only the cheque number, gross and net change; the other values carry over from the first
    // payment.
    extra.chequeNumber = 2002;
    extra.gross = 200;
    extra.net = 150;
    paysummary_pack(extra, reinterpret_cast<unsigned char*>(image.data()));
    month.push_back(image);
    // The marker goes in without its terminator, as the rest of the record is zero already.
    std::string deleted(kPaySummaryRecordSize, '\0');
    std::memcpy(deleted.data(), "]]DEL", 5);
    month.push_back(deleted);
    // The first header line counts the records, the deleted one included: three posted, two added
    // and one deleted make 6. It has to be built after the last record is appended.
    client.writeFlat("paysumtx", kPaySummaryRecordSize, std::to_string(month.size()) + "\n1004\n", month);
}

TEST(UserReports, MonthlyWithAndWithoutDepartments) {
    ReportClient client;
    // The summaries are rewritten before the client is opened, so the run starts from the complete
    // file.
    addSummaries(client);
    client.open();
    ReportDefinition d = load(ReportMonthly, "payroll.csm");
    // One definition runs under the three groupings, each against its own expected text. The
    // deleted record's marker must not appear in any of them.
    for (int grouping : {0, 1, 2}) {
        d.grouping = grouping;
        const std::string text = client.run([&] { userreport_generate(client.context(), ReportMonthly, d, 'A', {}); });
        EXPECT_EQ(text, golden("monthly-group" + std::to_string(grouping) + ".txt", text));
        EXPECT_EQ(text.find("]]DEL"), std::string::npos);
    }
    d.grouping = 1;
    const std::string one = client.run([&] { userreport_generate(client.context(), ReportMonthly, d, 'A', {}); });
    EXPECT_EQ(count(one, " TOTALS"), 1) << "grouping 1: no department totals";
    EXPECT_EQ(count(one, "\r\f"), 1) << "and no extra pages";
    // Brown has one line for department 01 and one for 02. His two payments in 02 are added into a
    // single line, otherwise the count would be 3.
    EXPECT_EQ(count(one, "Brown, Bob"), 2) << "a line per employee and department";
    d.grouping = 2;
    const std::string two = client.run([&] { userreport_generate(client.context(), ReportMonthly, d, 'A', {}); });
    // Two department totals and the grand total.
    EXPECT_EQ(count(two, " TOTALS"), 3);
    EXPECT_EQ(count(two, "\r\f"), 2) << "a page per department";
    EXPECT_EQ(two.find("INS EARN") != std::string::npos, true);
}

TEST(UserReports, YearlyEmployeeAndYearToDate) {
    ReportClient client;
    client.open();
    // The sort letter is part of the case, because it decides the order of the lines in the
    // expected text.
    struct Case {
        const char* golden;
        int type;
        const char* file;
        char sort;
    } cases[] = {{"yearly.txt", ReportYearly, "annual.csy", 'A'},
                 {"employee.txt", ReportEmployee, "staff.pam", 'N'},
                 {"ytd.txt", ReportYearToDate, "totals.pym", 'A'}};
    for (const Case& c : cases) {
        const ReportDefinition d = load(c.type, c.file);
        const std::string text = client.run([&] { userreport_generate(client.context(), c.type, d, c.sort, {}); });
        EXPECT_EQ(text, golden(c.golden, text)) << c.golden;
    }
    const std::string employee = client.run(
        [&] { userreport_generate(client.context(), ReportEmployee, load(ReportEmployee, "staff.pam"), 'N', {}); });
    EXPECT_EQ(employee.find("TOTALS"), std::string::npos) << "employee reports never total";
    const std::string ytd = client.run([&] {
        userreport_generate(client.context(), ReportYearToDate, load(ReportYearToDate, "totals.pym"), 'A', {});
    });
    EXPECT_EQ(count(ytd, " TOTALS"), 1);
}

TEST(UserReports, YearToDateLeavesOutAnEmployeeWithoutTheRecord) {
    ReportClient client;
    client.open();
    const ReportDefinition d = load(ReportYearToDate, "totals.pym");
    // The record is deleted inside the run, just before the report is generated, so the report
    // meets an employee whose year-to-date record is gone.
    const std::string text = client.run([&] {
        // The lookup returns the record's address, with 0 for no match, and the delete that
        // follows works on the address stored here. If the assertion fails, it leaves just the
        // lambda, and the name checks below then fail on the empty text.
        payytd_record().address = EQLKEY(PAYYTD_KEY, "00002");
        ASSERT_NE(payytd_record().address, 0);
        payytd_deleteRecord();
        userreport_generate(client.context(), ReportYearToDate, d, 'A', {});
    });
    EXPECT_EQ(text.find("Brown, Bob"), std::string::npos) << text;
    for (const char* name : {"Adams, Alice", "Chen, Carol", "Dubois, Dana"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
    // The blanks are part of the match, so the total must leave out the missing employee and also
    // stand in its column.
    EXPECT_NE(text.find(" TOTALS                               3,080.00"), std::string::npos) << text;
}

TEST(UserReports, LimitsPerFieldType) {
    ReportClient client({.employees = 5, .posted = 5});
    client.open();
    const ReportDefinition ytd = load(ReportYearToDate, "totals.pym");
    const ReportDefinition staff = load(ReportEmployee, "staff.pam");
    // A limit is a field, a minimum and a maximum, with an empty string leaving that side open.
    // Bounds are inclusive: Adams has a gross of exactly 1600 and is shown both with 1600 as
    // minimum and with 1600 as maximum. Brown sorts between "B" and "Bz", while Adams comes before
    // and Chen after.
    struct Case {
        const char* name;
        int type;
        ReportLimit limit;
        std::vector<std::string> shown, hidden;
    } cases[] = {
        {"amount min only", ReportYearToDate, {41, "1600", ""}, {"Adams", "Brown"}, {"Chen"}},
        {"amount max only", ReportYearToDate, {41, "", "1600"}, {"Adams", "Chen"}, {"Brown"}},
        {"text by its prefix", ReportYearToDate, {2, "B", "Bz"}, {"Brown"}, {"Adams", "Chen"}},
        {"identifier", ReportEmployee, {1, "00002", "00003"}, {"Brown", "Chen"}, {"Adams", "Dubois"}},
        {"employee amount", ReportEmployee, {10, "19", "21"}, {"Adams"}, {"Chen"}},
        {"text min only", ReportEmployee, {16, "S", ""}, {"Brown"}, {"Adams"}},
    };
    for (const Case& c : cases) {
        const ReportDefinition& d = c.type == ReportYearToDate ? ytd : staff;
        const std::string text =
            client.run([&] { userreport_generate(client.context(), c.type, d, 'A', {c.limit}); });
        // The whole report is added to a failure, since a missing name alone does not tell which
        // limit let a line through or dropped it.
        for (const std::string& s : c.shown)
            EXPECT_NE(text.find(s), std::string::npos) << c.name << " " << s << "\n" << text;
        for (const std::string& s : c.hidden)
            EXPECT_EQ(text.find(s), std::string::npos) << c.name << " " << s << "\n" << text;
    }
}

TEST(UserReports, PagesAfterFiftyLinesAndTheMissingDefinition) {
    // Sixty employees at fifty lines a page need two pages, the second with ten lines. Nothing is
    // posted, as an employee report lists staff without payments.
    ReportClient client({.employees = 60, .posted = 0});
    client.open();
    const std::string text = client.run(
        [&] { userreport_generate(client.context(), ReportEmployee, load(ReportEmployee, "staff.pam"), 'N', {}); });
    EXPECT_EQ(count(text, "\r\f"), 2);
    EXPECT_NE(text.find("PAGE      2"), std::string::npos);
    // The message catcher must exist before the run. Unlike the generate call, this one loads the
    // definition by name, so a missing file ends in one message and no report text.
    ScriptedMessages messages;
    EXPECT_EQ(client.run([&] { userreport_run(client.context(), ReportEmployee, "none.pam", 'A', {}); }), "");
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Could not load report"});
}

TEST(UserReports, ExportReadsBackInAnOutsideReader) {
    // The reader is an optional tool on the machine, so its absence skips the test instead of
    // failing it.
    if (std::system("/usr/bin/python3 -c 'import xlrd' 2>/dev/null") != 0)
        GTEST_SKIP() << "/usr/bin/python3 with xlrd (python3-xlrd) is not installed";
    ReportClient client;
    client.open();
    const std::string file = client.file("export.xls");
    // The file name has to be set before the job starts, and the file is read back only after the
    // job has ended.
    g_reportOutput.spreadsheet.fileName = file;
    ASSERT_EQ(report_startJob(ReportToSpreadsheet), ReportStarted);
    userreport_generate(client.context(), ReportYearToDate, load(ReportYearToDate, "totals.pym"), 'A', {});
    report_endJob();
    const std::string script = client.file("check.py");
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before Python runs it. The script prints the sheet size, the heading row and part of
    // the first employee's row, then walks the raw records by their kind and size to collect the
    // column widths.
    std::ofstream(script) << R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
sheet = book.sheet_by_index(0)
print(sheet.nrows, sheet.ncols)
print('|'.join(str(sheet.cell_value(0, c)) for c in range(sheet.ncols)))
print(sheet.cell_value(1, 1).strip(), sheet.cell_type(1, 2) == xlrd.XL_CELL_NUMBER, sheet.cell_value(1, 2))
data = open(sys.argv[1], 'rb').read()
at, widths = 0, []
while at + 4 <= len(data):
    kind, size = int.from_bytes(data[at:at+2], 'little'), int.from_bytes(data[at+2:at+4], 'little')
    if kind == 0x24:
        widths.append(str(data[at+7]))
    at += 4 + size
print(' '.join(widths))
)";
    const std::string out = client.file("read.txt");
    // The paths go to the shell unquoted, so they must contain no blanks. An exception in the
    // script gives a non-zero status and stops the test here.
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + file + " > " + out).c_str()), 0);
    std::ifstream in(out);
    std::ostringstream read;
    read << in.rdbuf();
    // Five rows are the heading and four employees, so the export has no totals row. True means
    // the gross is stored as a number, not as text. The last line holds the seven column widths,
    // which match the padded headings above.
    EXPECT_EQ(read.str(), "5 7\n"
                          " EMPL  | NAME                      |   GROSS PAY|     NET PAY|     INC TAX| DEP|    TAX RATE\n"
                          "Adams, Alice True 1600.0\n"
                          "7 27 12 12 12 4 17\n");
}

} // namespace
