// Payments posted per second by the pay run's update (each payment one kit group over its kit
// and flat files) beside bare SQLite doing the same commits and fsyncs per payment: the same
// number of database files each committed in its own transaction (rollback journal,
// synchronous=FULL), an undo journal written and synced first, the flat files written and
// synced, a file replaced, the journal removed and the folder synced.
// Usage: posting_bench [employees] (default 1000).

#include "payrundriver.h"
#include "payrollfixture.h"
#include "sqlitebaseline.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

} // namespace

int main(int argc, char** argv) {
    int employees = argc > 1 ? std::atoi(argv[1]) : 1000;
    char pattern[] = "/tmp/posting_bench.XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string root = pattern;
    const std::string data = root + "/data";
    std::filesystem::create_directories(data);
    PayrollFixtureOptions options;
    options.employees = employees;
    options.pendingPayments = employees;
    std::printf("client of %d employees with a pending payment each...\n", employees);
    std::fflush(stdout);
    payrollFixture_createClient(data, "01", options);

    CPayRunClient client;
    std::string problem;
    if (!client.Open(data, "01", &problem)) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    std::vector<WorkRecord> payments = client.BuildPayments("0115C6");
    auto start = Clock::now();
    PayRunDriverResult r = payrun_postPayments(client, payments, "0115C6");
    double posting = static_cast<double>(payments.size()) / seconds(start);
    client.Close();
    if (!r.updated) {
        std::fprintf(stderr, "%s\n", r.problem.c_str());
        return 1;
    }
    double bare = bench_bareSqlitePaymentsPerSecond(root + "/bare", static_cast<int>(payments.size()));
    std::printf("%-48s %10.1f payments/s\n", "pay run update, one kit group per payment", posting);
    std::printf("%-48s %10.1f payments/s\n", "bare SQLite, same commits and fsyncs", bare);
    std::printf("%-48s %10.2f\n", "ratio (bare / update)", bare / posting);
    std::filesystem::remove_all(root);
    return 0;
}
