// The T4 slips of a year from the cheque history: bench/t4totals [employees] (default 10,000).
// A temporary client gets a year of weekly cheques with three detail lines each, written by the
// record classes; t4_buildSlip in date-range mode then runs for every employee, and a bare SQLite
// GROUP BY over the same rows in plain tables does the same sums. Both times and their ratio
// are printed.

#include "datapath.h"
#include "isam.h"
#include "payrollfixture.h"
#include "t4files.h"
#include "t4fixture.h"
#include "t4list.h"
#include "t4slip.h"
#include "tempfolder.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error ? error : "");
        std::exit(1);
    }
}

T4FixtureCheque weekly(int employee) {
    T4FixtureCheque c;
    // Gross runs from 500 to 1,499 by employee number: employee 250 gets 750, with tax 112.50, cpp
    // 44.625 and ei 12.30. The two deductions are the same for everyone.
    c.gross = 500 + employee % 1000;
    c.tax = c.gross * 0.15;
    c.cpp = c.gross * 0.0595;
    c.ei = c.gross * 0.0164;
    c.cppEarnings = c.gross;
    c.insurable = c.gross;
    c.deductions[1] = 5;
    c.deductions[2] = 7.5;
    return c;
}

} // namespace

int main(int argc, char** argv) {
    const int employees = argc > 1 ? std::atoi(argv[1]) : 10000;
    if (employees < 1) {
        std::fprintf(stderr, "usage: t4totals [employees]\n");
        return 2;
    }
    TempFolder tmp;
    std::printf("writing %d employees with 52 weekly cheques of three lines each...\n", employees);
    auto written = std::chrono::steady_clock::now();
    PayrollFixtureOptions options;
    options.employees = employees;
    payrollFixture_createClient(tmp.path(), "01", options);
    sqlite3* db = nullptr;
    sqlite3_open(tmp.file("plain.db").c_str(), &db);
    exec(db, "CREATE TABLE live(emp TEXT, date TEXT, id TEXT, gross REAL, tax REAL, cpp REAL, cppe REAL, ei REAL,"
             " ins REAL, comm REAL)");
    exec(db, "CREATE TABLE det(id TEXT, type TEXT, code INTEGER, total REAL)");
    // One transaction around all the inserts, as otherwise SQLite would commit each row by itself.
    exec(db, "BEGIN");
    sqlite3_stmt* live = nullptr;
    sqlite3_stmt* det = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO live VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)", -1, &live, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO det VALUES(?1,?2,?3,?4)", -1, &det, nullptr);
    for (int e = 1; e <= employees; ++e) {
        char number[16];
        std::snprintf(number, sizeof number, "%05d", e);
        const std::vector<T4FixtureCheque> cheques = t4Fixture_weekly2025(weekly(e));
        // The same cheques go to the client through the record classes and, below, to the plain
        // tables, so both sides sum equal data.
        t4Fixture_postCheques(tmp.path(), "01", number, cheques, false);
        for (size_t w = 0; w < cheques.size(); ++w) {
            const T4FixtureCheque& c = cheques[w];
            // Cheque id from the five-digit number and the week's index: employee 12, index 3
            // gives "000123". It ties the detail lines to their cheque.
            const std::string id = std::string(number) + std::to_string(w);
            sqlite3_bind_text(live, 1, number, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(live, 2, c.date.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(live, 3, id.c_str(), -1, SQLITE_TRANSIENT);
            // Must stay in the order of the columns from gross to comm, which are parameters 4 to
            // 10.
            const double values[] = {c.gross, c.tax, c.cpp, c.cppEarnings, c.ei, c.insurable, c.commissions};
            for (int v = 0; v < 7; ++v)
                sqlite3_bind_double(live, 4 + v, values[v]);
            sqlite3_step(live);
            sqlite3_reset(live);
            const std::pair<const char*, double> lines[] = {{"P", c.gross}, {"D", c.deductions[1]}, {"D", c.deductions[2]}};
            for (int l = 0; l < 3; ++l) {
                sqlite3_bind_text(det, 1, id.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(det, 2, lines[l].first, -1, SQLITE_STATIC);
                // The pay line has code 0, and the two deduction lines have codes 0 and 1; the
                // type tells pay and deduction apart.
                sqlite3_bind_int(det, 3, l == 0 ? 0 : l - 1);
                sqlite3_bind_double(det, 4, lines[l].second);
                sqlite3_step(det);
                sqlite3_reset(det);
            }
        }
    }
    sqlite3_finalize(live);
    sqlite3_finalize(det);
    exec(db, "COMMIT");
    // Made after the load, which is cheaper than keeping an index up to date through every insert.
    exec(db, "CREATE INDEX live_emp ON live(emp, date)");
    exec(db, "CREATE INDEX det_id ON det(id)");
    std::printf("written in %.1f s\n", seconds(written));

    INTISAM(16, 40, 4);
    MKN_SETUP(tmp.dir().c_str(), "01");
    CT4Files files;
    files.Open(2025);
    files.OpenYearToDate(0);
    T4Run run;
    run.source = T4Source::DateRange;
    run.live = &files.Live();
    run.detail = &files.Detail();
    auto slips = std::chrono::steady_clock::now();
    double total = 0;
    T4SlipData slip;
    // Reading the employee numbers falls inside the timed part, as does each slip; opening the
    // files does not.
    for (const std::string& number : t4_employeeNumbers()) {
        t4_buildSlip(run, number.c_str(), &slip);
        // Box 14 plus both deductions, to be set against gross plus the 'D' lines in the SQL
        // below.
        total += slip.box14 + slip.deductions[1] + slip.deductions[2];
    }
    const double kitTime = seconds(slips);

    auto plain = std::chrono::steady_clock::now();
    double plainTotal = 0;
    sqlite3_stmt* sums = nullptr;
    // Deductions come from a subquery for each employee: joining det to the outer rows would
    // repeat every cheque's gross for each of its lines. Preparing the statement is part of the
    // time.
    sqlite3_prepare_v2(db,
                       "SELECT l.emp, SUM(l.gross), SUM(l.tax), SUM(l.cpp), SUM(l.cppe), SUM(l.ei), SUM(l.ins),"
                       " SUM(l.comm), (SELECT SUM(d.total) FROM det d JOIN live k ON d.id = k.id WHERE k.emp = l.emp"
                       " AND d.type = 'D' AND k.date BETWEEN ?1 AND ?2) FROM live l WHERE l.date BETWEEN ?1 AND ?2"
                       " GROUP BY l.emp",
                       -1, &sums, nullptr);
    // Dates written as year, month, day sort as text in date order, so BETWEEN works on them; both
    // levels of the query share the two bounds.
    sqlite3_bind_text(sums, 1, "20250101", -1, SQLITE_STATIC);
    sqlite3_bind_text(sums, 2, "20251231", -1, SQLITE_STATIC);
    // Column 1 is the gross sum and column 8 the deduction subquery, the same parts as in the
    // slips' total.
    while (sqlite3_step(sums) == SQLITE_ROW)
        plainTotal += sqlite3_column_double(sums, 1) + sqlite3_column_double(sums, 8);
    sqlite3_finalize(sums);
    const double plainTime = seconds(plain);
    sqlite3_close(db);
    files.Close();
    CLISAM();

    std::printf("t4_buildSlip, date range, %d employees: %.3f s (%.0f slips/s)\n", employees, kitTime,
                employees / kitTime);
    std::printf("bare SQLite GROUP BY over the same rows: %.3f s\n", plainTime);
    std::printf("ratio: %.1f\n", plainTime > 0 ? kitTime / plainTime : 0.0);
    // The two sums should agree to the cent; they are printed for the reader and not compared
    // here.
    std::printf("check: %.2f against %.2f\n", total, plainTotal);
    return 0;
}
