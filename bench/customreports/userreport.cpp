// A year-to-date user-defined report over many employees: bench/userreport [employees] (default
// 10,000). A temporary client gets the employees and their year-to-date records; the runner then
// writes a report of 15 fields and 3 calculations in name order into a print file, and a bare
// SQLite query reads the same master and year-to-date values from plain tables in the same order
// and formats as many values. Both times and their ratio are printed.

#include "filetext.h"
#include "payrollfixture.h"
#include "report.h"
#include "reportdef.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "userreport.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs SQL that returns no rows and ends the program with status 1 if it fails, so that no figure
// is printed from tables that were not set up.
void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error ? error : "");
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    const int employees = argc > 1 ? std::atoi(argv[1]) : 10000;
    // atoi gives 0 for text that is not a number, so a word as the argument ends here too, with
    // the usage line and status 2.
    if (employees < 1) {
        std::fprintf(stderr, "usage: userreport [employees]\n");
        return 2;
    }
    TempFolder tmp;
    std::printf("writing %d employees with their year-to-date records...\n", employees);
    auto written = std::chrono::steady_clock::now();
    PayrollFixtureOptions options;
    options.employees = employees;
    payrollFixture_createClient(tmp.path(), "01", options);
    std::printf("written in %.1f s\n", seconds(written));

    // The session is filled in before Open, which is given no folder or client of its own.
    g_session.payAlone = true;
    g_session.payPath = tmp.dir() + "/";
    g_session.payClient = "01";
    CPayReportFiles files;
    if (files.Open(true) != CPayReportFiles::Opened) {
        std::fprintf(stderr, "%s\n", files.Message().c_str());
        return 1;
    }
    ReportDefinition d;
    d.version = "v1996";
    d.name = "Year to Date";
    // The order here is the order of the definition's field slots. More numbers than kReportFields
    // would not compile, and fewer would leave zeros in the last slots.
    const int fields[kReportFields] = {1, 2, 3, 21, 4, 22, 39, 40, 41, 42, 44, 45, 46, 47, 48};
    for (int i = 0; i < kReportFields; ++i)
        d.fields[static_cast<size_t>(i)] = fields[i];
    // Bare numbers refer to report fields and a K marks a constant, so (46+47)/K2 is half the sum
    // of two fields. The plain query does arithmetic of the same shape on its own columns.
    const char* calculations[] = {"41-42", "(46+47)/K2", "41*K0.04"};
    // The increment picks the slot and keeps the count in one step, so calculationCount ends at 3.
    for (const char* text : calculations)
        ScanCalcToken(ReportYearToDate, text, "CALC", &d.calculations[static_cast<size_t>(d.calculationCount++)]);

    // The plain tables of the same rows.
    sqlite3* db = nullptr;
    sqlite3_open(tmp.file("plain.db").c_str(), &db);
    exec(db, "CREATE TABLE emp(number TEXT, name TEXT)");
    // Thirteen values beside the number and the name make up the 15 fields of the report. The
    // primary key lets the join find each employee's row directly.
    exec(db, "CREATE TABLE ytd(number TEXT PRIMARY KEY, v1 REAL, v2 REAL, v3 REAL, v4 REAL, v5 REAL, v6 REAL, v7 REAL,"
             " v8 REAL, v9 REAL, v10 REAL, v11 REAL, v12 REAL, v13 REAL)");
    // One transaction for the load avoids a sync to disk for each row.
    exec(db, "BEGIN");
    sqlite3_stmt* e = nullptr;
    sqlite3_stmt* y = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO emp VALUES(?1, ?2)", -1, &e, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO ytd VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14)", -1, &y, nullptr);
    for (int n = 1; n <= employees; ++n) {
        char number[16], name[40];
        // The leading zeros make the order by name the same as the order by number up to 99999
        // employees.
        std::snprintf(number, sizeof number, "%05d", n);
        std::snprintf(name, sizeof name, "Employee %05d", n);
        // SQLITE_TRANSIENT makes SQLite copy the text, because both buffers end with this pass of
        // the loop while the bindings stay on the statement.
        sqlite3_bind_text(e, 1, number, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(e, 2, name, -1, SQLITE_TRANSIENT);
        sqlite3_step(e);
        sqlite3_reset(e);
        sqlite3_bind_text(y, 1, number, -1, SQLITE_TRANSIENT);
        // Parameter 1 is the number, so the values go to 2 to 14. Employee 98 has 98 % 97 = 1,
        // which makes the third value 100 * 2 + 1 = 201.
        for (int v = 0; v < 13; ++v)
            sqlite3_bind_double(y, 2 + v, 100.0 * v + n % 97);
        sqlite3_step(y);
        sqlite3_reset(y);
    }
    sqlite3_finalize(e);
    sqlite3_finalize(y);
    exec(db, "COMMIT");
    // The index lets SQLite hand the rows over in name order without sorting them. It is built
    // before the clock starts.
    exec(db, "CREATE INDEX emp_name ON emp(name)");

    FILE* out = std::fopen(tmp.file("report.txt").c_str(), "wb");
    report_attachFile(out);
    auto report = std::chrono::steady_clock::now();
    userreport_generate(files.Context(), ReportYearToDate, d, 'A', {});
    // The time is taken before the file is closed, and the plain side does the same with its own
    // file, so neither figure includes the close.
    const double reportTime = seconds(report);
    // The file has to be closed before its text is read back for the hash below.
    report_closeFile();

    FILE* plainOut = std::fopen(tmp.file("plain.txt").c_str(), "wb");
    auto plain = std::chrono::steady_clock::now();
    // Preparing the query counts as part of the plain side's time.
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT e.number, e.name, y.v1, y.v2, y.v3, y.v4, y.v5, y.v6, y.v7, y.v8, y.v9, y.v10, y.v11,"
                       " y.v12, y.v13 FROM emp e JOIN ytd y ON y.number = e.number ORDER BY e.name",
                       -1, &q, nullptr);
    long rows = 0;
    while (sqlite3_step(q) == SQLITE_ROW) {
        std::fprintf(plainOut, " %s %s", sqlite3_column_text(q, 0), sqlite3_column_text(q, 1));
        for (int v = 2; v < 15; ++v)
            std::fprintf(plainOut, "%12.2f", sqlite3_column_double(q, v));
        // Employee 1 has the values 1 and 101, so the three results are -100.00, 51.00 and 0.04.
        const double a = sqlite3_column_double(q, 2), b = sqlite3_column_double(q, 3);
        std::fprintf(plainOut, "%12.2f%12.2f%12.2f\n", a - b, (a + b) / 2, a * 0.04);
        ++rows;
    }
    sqlite3_finalize(q);
    const double plainTime = seconds(plain);
    std::fclose(plainOut);
    sqlite3_close(db);
    files.Close();

    // The report's bytes, so that runs of two builds can show the same text.
    std::string text;
    file_readAll(tmp.file("report.txt").c_str(), text);
    // These are the standard 64-bit FNV-1a start value and prime. The bytes are taken as unsigned
    // char so that one above 127 is not sign-extended before the exclusive or.
    unsigned long long hash = 14695981039346656037ull;
    for (unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    // Lines per second is worked out as one line for each employee.
    std::printf("user-defined year-to-date report, 15 fields and 3 calculations, %d employees: %.3f s (%.0f lines/s)\n",
                employees, reportTime, employees / reportTime);
    std::printf("report text: %zu bytes, FNV-1a %016llx\n", text.size(), hash);
    std::printf("bare SQLite query reading and formatting the same rows (%ld): %.3f s\n", rows, plainTime);
    std::printf("ratio: %.1f\n", plainTime > 0 ? reportTime / plainTime : 0.0);
    return 0;
}
