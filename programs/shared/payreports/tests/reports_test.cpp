// Each report's text byte for byte against its golden file, on clients whose pay-run files come
// from payments the pay run posted, and hand-packed records for what a pay run does not write.

#include "chequeregister.h"
#include "costingreport.h"
#include "employeereports.h"
#include "glposting.h"
#include "inputregister.h"
#include "remittance.h"
#include "reportfixture.h"
#include "summaries.h"

#include "datetext.h"
#include "isam.h"
#include "paymast.h"
#include "payrolllivefile.h"
#include "payrunlines.h"
#include "scriptedmessages.h"
#include "text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Packs one 44-byte paysumc record by byte offset. The texts are copied without a terminator and
// rely on the zero fill, so each must be shorter than the gap to the next field: the employee has
// bytes 0 to 5, the date 6 to 12 and the department 13 to 15.
std::string costRecord(const char* employee, const char* date, const char* department, int job, double hours,
                       double amount, int type) {
    std::string r(44, '\0');
    std::memcpy(r.data(), employee, std::strlen(employee));
    std::memcpy(r.data() + 6, date, std::strlen(date));
    std::memcpy(r.data() + 13, department, std::strlen(department));
    // The numbers go in with memcpy because offsets such as 20 and 28 are not aligned for a
    // double.
    std::memcpy(r.data() + 16, &job, 4);
    std::memcpy(r.data() + 20, &hours, 8);
    std::memcpy(r.data() + 28, &amount, 8);
    std::memcpy(r.data() + 40, &type, 4);
    return r;
}

// Packs one 68-byte payglfld record, with zero bytes after each text as in costRecord. The cents
// stay a double at offset 48, so 4321 stands for 43.21, and the audit number is stored whole.
std::string detailRecord(const char* employee, const char* cheque, const char* date, const char* debit,
                         const char* credit, const char* product, double cents, short type, char source, int trx,
                         int audit) {
    std::string r(68, '\0');
    std::memcpy(r.data(), employee, std::strlen(employee));
    std::memcpy(r.data() + 6, cheque, std::strlen(cheque));
    std::memcpy(r.data() + 17, date, std::strlen(date));
    std::memcpy(r.data() + 24, debit, std::strlen(debit));
    std::memcpy(r.data() + 32, credit, std::strlen(credit));
    std::memcpy(r.data() + 40, product, std::strlen(product));
    std::memcpy(r.data() + 48, &cents, 8);
    std::memcpy(r.data() + 56, &type, 2);
    // Source is a single byte between the two-byte type at 56 and the transaction number at 60;
    // byte 59 stays zero.
    r[58] = source;
    std::memcpy(r.data() + 60, &trx, 4);
    std::memcpy(r.data() + 64, &audit, 4);
    return r;
}

// The text is passed to golden() as well, so that update mode can store it before the comparison.
// The file name in the message tells which case of a loop failed.
void expectGolden(const std::string& name, const std::string& text) {
    EXPECT_EQ(text, golden(name, text)) << name;
}

// The four added cheques have different statuses and dates, so each filter has something to leave
// out. The range from 15 to 20 January takes in 503 of the 18th but not 501, 502 or 504. Employee
// 00077 is outside the client's four employees, which covers a cheque whose employee is not on
// file.
TEST(PayReports, ChequeRegisterByStatusAndDates) {
    ReportClient client;
    client.addCheque("501", "00002", -12345, "0110C6", '1');
    client.addCheque("502", "00003", -50000, "0112C6", '2');
    client.addCheque("503", "00001", -7001, "0118C6", '3');
    client.addCheque("504", "00077", -100, "0125C6", '0');
    client.open();
    struct Case {
        const char* name;
        int status;
        const char* start;
        const char* end;
    } cases[] = {{"cheques-all.txt", 0, "", ""},          {"cheques-cashed.txt", 1, "", ""},
                 {"cheques-outstanding.txt", 2, "", ""},  {"cheques-cancelled.txt", 3, "", ""},
                 {"cheques-range.txt", 0, "0115C6", "0120C6"}};
    for (const Case& c : cases) {
        ChequeListCriteria k{c.status, c.start, c.end};
        expectGolden(c.name, client.run([&] { chequeRegister_generate(client.context(), k); }));
    }
    // A page holds 52 lines.
    for (int i = 0; i < 60; ++i)
        client.addCheque(std::to_string(600 + i), "00002", -1000 - i, "0119C6", '0');
    // With 60 more cheques the list is longer than one page but shorter than three. They are added
    // after open(), so the generator has to read the list at the time it runs. Two different
    // positions for the page end prove that it occurs at least twice.
    ChequeListCriteria k{0, "", ""};
    const std::string text = client.run([&] { chequeRegister_generate(client.context(), k); });
    EXPECT_NE(text.find("\r\f"), text.rfind("\r\f")) << "two pages";
    EXPECT_NE(text.find("PAGE      2\n"), std::string::npos);
}

// The header promises 9 records, but the file holds one whole record and 7 stray bytes. The
// register must print cheque 501 and stop, trusting the file's length over its count.
TEST(PayReports, ChequeRegisterStopsAtTheLastWholeRecord) {
    ReportClient client({.posted = 0});
    client.addCheque("501", "00002", 12345, "0110C6", '1');
    std::string bytes = client.records("paychl", 40)[0];
    client.writeFlat("paychl", 40, "9\n", {bytes});
    {
        // The stray bytes are appended after writeFlat, which rewrites the whole file and pads
        // every record to full size.
        std::FILE* f = std::fopen(client.file("paychl.01").c_str(), "ab");
        std::fwrite("partial", 1, 7, f);
        std::fclose(f);
    }
    client.open();
    ChequeListCriteria k{0, "", ""};
    const std::string text = client.run([&] { chequeRegister_generate(client.context(), k); });
    EXPECT_NE(text.find("501      2"), std::string::npos) << text;
    EXPECT_EQ(text.find("partial"), std::string::npos);
    std::remove(client.file("paychl.01").c_str());
    EXPECT_EQ(client.run([&] { chequeRegister_generate(client.context(), k); }), "") << "a missing file: no text";
}

// Each value of the employee list stands under its heading, whatever the fields before it hold
// or leave empty, and the city shows its province.
TEST(PayReports, EmployeeListValuesStandUnderTheirHeadings) {
    ReportClient client({.employees = 4, .posted = 0});
    client.open();
    struct Case {
        const char* employee;
        const char* address;
        const char* city;
        const char* postal;
        const char* phone;
        const char* cityShown;
    };
    // The rows cover a full set of values, gaps in the middle, an address too long for its column,
    // and an empty city. The third city already ends in ON, so the province must not be added
    // twice; the fourth shows the province alone.
    const Case cases[] = {
        {"00001", "12 Elm Street", "Ottawa", "K1A 0B1", "613-555-0101", "Ottawa, ON"},
        {"00002", "", "Ottawa", "", "", "Ottawa, ON"},
        {"00003", "1200 Very Long Boulevard Name Apt 1701", "Kingston ON", "", "613-555-0103", "Kingston ON"},
        {"00004", "7 Bay Road", "", "K7L 2N8", "", "ON"},
    };
    for (const Case& c : cases) {
        // A zero address means the key was not found. The record is unpacked before its fields are
        // changed, and saved afterwards.
        paymast_record().address = EQLKEY(PAYMAST_ACCOUNT_KEY, c.employee);
        ASSERT_NE(paymast_record().address, 0) << c.employee;
        paymast_unpackFields(1);
        // The size limits the stored text: the 38-character address of the third case is kept as
        // 35 characters, and the report then shows the first 27.
        std::snprintf(paymast_field(2), 36, "%s", c.address);
        std::snprintf(paymast_field(3), 26, "%s", c.city);
        std::snprintf(paymast_field(4), 8, "%s", c.postal);
        std::snprintf(paymast_field(5), 13, "%s", c.phone);
        std::snprintf(paymast_field(109), 3, "%s", "ON");
        std::snprintf(paymast_field(21), 3, "%s", "07");
        paymast_saveRecord(0);
    }
    // 'N' lists by employee number, which the check below relies on when it pairs row i with
    // cases[i].
    const std::string text = client.run([&] {
        employeeList_generate(client.context(), {'N', 'A', false, ""});
    });
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    ASSERT_GE(lines.size(), 9u) << text;
    const std::string& heading = lines[3];
    // Columns are found from the printed heading, so the test follows a moved column as long as
    // its values move with it.
    auto at = [&](const char* title) { return heading.find(title); };
    for (size_t i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        const std::string& row = lines[5 + i];
        // A row may end before a column whose value is empty. Without the length test substr would
        // throw; with it the value reads as empty.
        auto value = [&](size_t column, size_t width) {
            return column < row.size() ? text_trimmedRight(row.substr(column, width)) : std::string();
        };
        // The list shows the number without leading zeros, so 00001 appears as 1. Taking only the
        // last digit works for employees 1 to 9.
        EXPECT_EQ(value(0, 8), std::string(1, c.employee[4])) << row;
        EXPECT_EQ(value(at("ADDRESS"), 27), std::string(c.address).substr(0, 27)) << row;
        EXPECT_EQ(value(at("CITY & PROV"), 27), c.cityShown) << row;
        EXPECT_EQ(value(at("PC CODE"), 9), c.postal) << row;
        EXPECT_EQ(value(at("PHONE NUMBER"), 13), c.phone) << row;
        // The amount comes from the sample client, and only its first five characters are
        // compared, so the decimals are left open.
        EXPECT_EQ(value(at("TD1 AMT"), 8).substr(0, 5), "16452") << row;
        EXPECT_EQ(value(at("DEP"), 3), "07") << row;
    }
}

// Employee 4 gets a termination date of 5 January, before the fixed run date of 20 January, so the
// active-only lists differ from the full ones. The 24 deductions give employee 1 a long record to
// print.
TEST(PayReports, EmployeeListAndRecord) {
    ReportClient client({.employees = 5, .posted = 2, .manyDeductions = true});
    client.open();
    // Employee 4 has left.
    paymast_record().address = EQLKEY(PAYMAST_ACCOUNT_KEY, "00004");
    ASSERT_NE(paymast_record().address, 0);
    paymast_unpackFields(1);
    std::snprintf(paymast_field(EMP_TERM_DATE), 8, "0105C6");
    paymast_saveRecord(0);
    struct ListCase {
        const char* name;
        EmployeeListCriteria k;
    } lists[] = {
        {"employees-alpha-all.txt", {'A', 'A', false, "ALL STAFF"}},
        {"employees-numeric-active.txt", {'N', 'A', true, ""}},
        {"employees-hourly.txt", {'A', 'H', false, "HOURLY"}},
        {"employees-salary-active.txt", {'N', 'S', true, ""}},
    };
    for (const ListCase& c : lists)
        expectGolden(c.name, client.run([&] { employeeList_generate(client.context(), c.k); }));
    // The employee is given as typed, so "1" has to find 00001, and an empty text selects
    // everyone.
    struct RecordCase {
        const char* name;
        EmployeeRecordCriteria k;
    } records[] = {
        {"record-one.txt", {"1", 'A'}},
        {"record-all-numeric.txt", {"", 'N'}},
        {"record-unknown.txt", {"99", 'A'}},
    };
    for (const RecordCase& c : records)
        expectGolden(c.name, client.run([&] { employeeRecord_generate(client.context(), c.k); }));
    // In update mode the golden comparison accepts whatever was printed, so the empty text for an
    // unknown employee is also checked directly.
    EXPECT_EQ(client.run([&] { employeeRecord_generate(client.context(), {"99", 'A'}); }), "");
}

// Adds three lines to those of the posted payments: hours and an EI amount on job 77, and a line
// of kind 130 that must not appear. The posted lines have to exist first, or the report would
// cover the added ones only.
TEST(PayReports, CostingDetailAndSummary) {
    ReportClient client;
    std::vector<std::string> lines = client.records("paysumc", 44);
    ASSERT_FALSE(lines.empty());
    lines.push_back(costRecord("00002", "0116C6", "02", 77, 3, 45.5, 0));
    lines.push_back(costRecord("00002", "0116C6", "02", 77, 0, 12.25, 102));
    lines.push_back(costRecord("00001", "0116C6", "01", 1, 0, 99.99, 130));
    client.writeFlat("paysumc", 44, std::to_string(lines.size()) + "\n", lines);
    client.open();
    // The key is the job right-aligned in 7 characters, then the year pair, month and day, and the
    // employee: 7 + 2 + 4 + 5 = 18. With the year in front, text order is date order, so 1231C5
    // comes before 0116C6.
    EXPECT_EQ(costing_sortKey(77, "0116C6", "00002"), "     77C6011600002");
    EXPECT_EQ(costing_sortKey(77, "0116C6", "00002").size(), 18u);
    struct Case {
        // The detail case uses a factor of 2.0 where the others use 1.4, so the printed 24.50 can
        // be traced to 12.25 times the criteria's own factor. Department "2" has to match the
        // stored "02".
        const char* name;
        CostingCriteria k;
    } cases[] = {
        {"costing-detail.txt", {"JANUARY", "", "", "", "", false, 2.0}},
        {"costing-summary.txt", {"", "", "", "", "", true, 1.4}},
        {"costing-job77-summary.txt", {"", "", "", "77", "", true, 1.4}},
        {"costing-department2.txt", {"", "", "", "", "2", false, 1.4}},
    };
    for (const Case& c : cases)
        expectGolden(c.name, client.run([&] { costing_generate(client.context(), c.k); }));
    const std::string detail = client.run([&] { costing_generate(client.context(), cases[0].k); });
    EXPECT_EQ(detail.find("99.99"), std::string::npos) << "kind 130 is left out";
    EXPECT_NE(detail.find("24.50"), std::string::npos) << "EI times the typed factor";
}

// Adds two lines to the posted ones: one with a product and an audit number, and one with an empty
// product and audit 0, so both forms are printed.
TEST(PayReports, GlPostingFile) {
    ReportClient client;
    std::vector<std::string> details = client.records("payglfld", 68);
    details.push_back(detailRecord("00003", "777", "0118C6", "5000100", "1010000", "0000123", 4321, 10, 2, 55, 125));
    details.push_back(detailRecord("00002", "778", "0118C6", "5000100", "1010000", "", 100, 11, 6, 56, 0));
    // The count comes first in the header because records() reads only the first number; the 1
    // stands on a line of its own after it.
    client.writeFlat("payglfld", 68, std::to_string(details.size()) + "\n1\n", details);
    client.open();
    struct Case {
        const char* name;
        GlPostingCriteria k;
    } cases[] = {
        {"gl-summary.txt", {'S', "", "", 'M', {}}},
        {"gl-complete.txt", {'C', "", "", 'M', {}}},
        {"gl-detailed-month.txt", {'D', "", "", 'M', {}}},
    };
    for (const Case& c : cases)
        expectGolden(c.name, client.run([&] { glposting_generate(client.context(), c.k); }));
    // Limit 0 is the employee, so equal minimum and maximum leave employee 00003 alone. The added
    // line with audit 125 is among those kept and prints as 12.5.
    GlPostingCriteria limited{'D', "", "", 'Y', {}};
    limited.limits.minimum[0] = "00003";
    limited.limits.maximum[0] = "00003";
    const std::string text = client.run([&] { glposting_generate(client.context(), limited); });
    expectGolden("gl-detailed-employee3.txt", text);
    EXPECT_NE(text.find("12.5"), std::string::npos) << "the audit number times 0.1";
}

// Tests one record against one limit at a time. The index picks the field: 0 employee, 1 cheque, 2
// date, 3 debit, 4 credit, 5 product, 6 amount, 7 audit. An empty text leaves that side open.
TEST(PayReports, GlLimitsAsATable) {
    const std::string r = detailRecord("00003", "777", "0118C6", "5000100", "1010000", "0000123", 4321, 10, 2, 55, 125);
    const auto* image = reinterpret_cast<const unsigned char*>(r.data());
    // Several rows would fail under plain text comparison. Cheque 777 passes a maximum of "77"
    // because only the limit's length is compared. The minimum 1231B5 is the earlier date although
    // its text sorts after 0118C6. Likewise 9.5 is below 43.21, and 99 below 125, only as numbers.
    // The audit limit applies to the stored 125, not the printed 12.5.
    struct Case {
        const char* name;
        int limit;
        const char* min;
        const char* max;
        bool pass;
    } cases[] = {
        {"employee at min", 0, "00003", "", true},        {"employee below min", 0, "00004", "", false},
        {"employee min only above", 0, "00001", "", true}, {"employee above max", 0, "", "00002", false},
        {"cheque prefix", 1, "77", "77", true},            {"date as date", 2, "1231B5", "0131C6", true},
        {"date after max", 2, "", "0117C6", false},        {"debit account", 3, "5000", "5000", true},
        {"credit outside", 4, "2000000", "", false},       {"amount numeric", 6, "9.5", "43.21", true},
        {"amount above", 6, "", "43.2", false},            {"audit numeric", 7, "99", "125", true},
        {"audit below", 7, "126", "", false},              {"product", 5, "0000123", "0000123", true},
    };
    for (const Case& c : cases) {
        // Fresh limits for each case keep the previous case's bounds from deciding the result.
        GlLimits limits;
        limits.minimum[static_cast<size_t>(c.limit)] = c.min;
        limits.maximum[static_cast<size_t>(c.limit)] = c.max;
        EXPECT_EQ(gllimits_pass(limits, image), c.pass) << c.name;
    }
}

// Nine weekly payments of the cheque history, the newest on 6 March 2026.
void writeNineWeeks(const std::string& folder) {
    INTISAM(8, 40, 4);
    CPayrollLiveFile live;
    ASSERT_TRUE(live.OpenFiles((folder + "/").c_str(), "01"));
    const char* dates[] = {"0109C6", "0116C6", "0123C6", "0130C6", "0206C6", "0213C6", "0220C6", "0227C6", "0306C6"};
    int cheque = 900;
    for (const char* d : dates) {
        for (const char* employee : {"00001", "00002"}) {
            live.ClearFields();
            live.SetField(PL_EMPLOYEE, employee);
            live.SetField(PL_CHEQUE, std::to_string(++cheque).c_str());
            // The same day goes into all three date fields, so the result does not depend on which
            // of them a report groups by.
            live.SetField(PL_DATE, d);
            live.SetField(PL_PAY_PERIOD_DATE, d);
            live.SetField(PL_SYSTEM_DATE, d);
            live.SetField(PL_AMOUNT, "700.00");
            live.SetField(PL_GROSS, "1000.00");
            live.SetField(21, "150.00");
            live.SetField(22, "50.00");
            live.SetField(24, "20.00");
            live.SetField(9, "Y");
            live.SetField(10, "Y");
            ASSERT_TRUE(live.WriteRecord(true));
        }
    }
    live.CloseFiles();
    CLISAM();
}

// Of the nine weeks only the newest seven are offered, latest first: 6 March, then 27, 20, 13 and
// 6 February, then 30 and 23 January. The two oldest dates drop out.
TEST(PayReports, RemittanceOfSevenPeriodsAtMost) {
    ReportClient client({.posted = 0});
    writeNineWeeks(client.folder().string());
    client.open();
    std::vector<RemittancePeriod> periods = remittance_loadPeriods(client.context());
    ASSERT_EQ(periods.size(), 7u);
    EXPECT_EQ(periods.front().date, "0306C6");
    EXPECT_EQ(periods.front().payments, 2);
    EXPECT_EQ(remittance_defaultRows(periods), (std::vector<int>{0})) << "March alone";
    // Rows 1 to 3 are 27, 20 and 13 February. They hold six payments but only two people, and the
    // employee count must show 2, so nobody is counted once per period.
    for (int row : {1, 2, 3})
        periods[static_cast<size_t>(row)].include = true;
    client.context().eiFactor = 1.4;
    const std::string text = client.run([&] { remittance_generate(client.context(), periods); });
    expectGolden("remittance-february.txt", text);
    EXPECT_NE(text.find("EMPLOYEE COUNT               2"), std::string::npos) << text;
}

TEST(PayReports, SummariesPerPageAndPeriods) {
    // The values 4 and 5, and 10 and 11, stand on either side of a step: one more pay code lowers
    // the page from 14 payments to 11, and from 11 to 9. From 29 to 42 the result stays at 6.
    struct PerPage {
        int p, payments;
    } pages[] = {{0, 14}, {4, 14}, {5, 11}, {10, 11}, {11, 9}, {17, 8}, {23, 7}, {29, 6}, {42, 6}};
    for (const PerPage& c : pages)
        EXPECT_EQ(summaries_paymentsPerPage(c.p), c.payments) << c.p;
    struct Range {
        char type;
        const char* start;
        const char* end;
    } ranges[] = {{'M', "0101C6", ""}, {'L', "1201C5", "1231C5"}, {'Y', "0101C6", ""}, {'N', "0101C5", "1231C5"}};
    // Today is 20 January 2026, which makes last month cross the year: 'L' gives 1 to 31 December
    // 2025. 'M' and 'Y' share the start 0101C6 because the month is the year's first, and their
    // empty end leaves the range open.
    for (const Range& r : ranges) {
        std::string start, end;
        summaries_periodRange(r.type, "0120C6", &start, &end);
        EXPECT_EQ(start, r.start) << r.type;
        EXPECT_EQ(end, r.end) << r.type;
    }
}

// Runs with payAlone off, so the type is two flag characters instead of one letter.
TEST(PayReports, SummariesOfPostedPayments) {
    ReportClient client({.payAlone = false});
    client.open();
    // The criteria are filled by position: type, four start and end pairs, employee, factor,
    // summarize, heading. A new member in SummaryCriteria would shift these values. The last case
    // sets both payment dates to 0116C6, the date given to the posting run, and picks employee 2.
    struct Case {
        const char* name;
        SummaryCriteria k;
    } cases[] = {
        {"summary-current.txt", {"YY", "", "", "", "", "", "", "", "", "", 1.4, false, "JANUARY"}},
        {"summary-totals.txt", {"*Y", "", "", "", "", "", "", "", "", "", 1.4, true, ""}},
        {"summary-lastmonth.txt", {"L*", "", "", "", "", "", "", "", "", "", 1.4, false, ""}},
        {"summary-employee2.txt", {"**", "", "", "0116C6", "0116C6", "", "", "", "", "2", 1.4, false, ""}},
    };
    for (const Case& c : cases)
        expectGolden(c.name, client.run([&] { summaries_generate(client.context(), c.k); }));
}

// With posted at 0 the posting process is not started, and the three pending lines come from the
// second client's copied file. Removing paytp.01 after open() shows that the generator looks for
// it on each run and prints nothing when it is gone.
TEST(PayReports, InputRegisterOfPendingLines) {
    ReportClient client({.posted = 0, .pending = 3});
    client.open();
    expectGolden("input-register.txt", client.run([&] { inputRegister_generate(client.context(), "PENDING"); }));
    std::remove(client.file("paytp.01").c_str());
    EXPECT_EQ(client.run([&] { inputRegister_generate(client.context(), ""); }), "");
}

} // namespace
