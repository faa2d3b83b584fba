// Payments posted per second by the pay run's update (each payment one kit group over its kit
// and flat files) beside bare SQLite doing the same commits and fsyncs per payment: the same
// number of database files each committed in its own transaction (rollback journal,
// synchronous=FULL), an undo journal written and synced first, the flat files written and
// synced, a file replaced, the journal removed and the folder synced.
// Usage: posting_bench [employees] (default 1000).

#include "payrundriver.h"
#include "payrollfixture.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Kit files a payment's group commits (master, year to date, cheque history and its two
// indexes, its lines and their index, the EI week and its index) and the flat files it writes
// (six run files, the deposit batch, the pay transactions), plus the run state it replaces.
constexpr int kKitFiles = 9;
constexpr int kFlatFiles = 8;

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

void syncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

void writeSynced(const std::string& path, const std::string& bytes, bool create) {
    int fd = open(path.c_str(), O_WRONLY | (create ? O_CREAT | O_TRUNC : 0), 0666);
    if (fd < 0)
        return;
    if (pwrite(fd, bytes.data(), bytes.size(), create ? 0 : 632) < 0)
        std::perror(path.c_str());
    fsync(fd);
    close(fd);
}

double bareSqlite(const std::string& folder, int payments) {
    std::filesystem::create_directories(folder);
    std::vector<sqlite3*> dbs;
    for (int f = 0; f < kKitFiles; ++f) {
        sqlite3* db = nullptr;
        sqlite3_open((folder + "/kit" + std::to_string(f)).c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                         "CREATE TABLE rec(n INTEGER PRIMARY KEY, img BLOB)",
                     nullptr, nullptr, nullptr);
        dbs.push_back(db);
    }
    for (int f = 0; f < kFlatFiles; ++f)
        writeSynced(folder + "/flat" + std::to_string(f), std::string(632, '\0'), true);
    const std::string image(500, 'x');
    auto start = Clock::now();
    for (int p = 1; p <= payments; ++p) {
        for (sqlite3* db : dbs) {
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO rec(n,img) VALUES(?1,?2)", -1, &s, nullptr);
            sqlite3_bind_int(s, 1, p);
            sqlite3_bind_blob(s, 2, image.data(), static_cast<int>(image.size()), SQLITE_STATIC);
            sqlite3_step(s);
            sqlite3_finalize(s);
        }
        writeSynced(folder + "/journal", std::string(4096, 'j'), true);
        for (sqlite3* db : dbs)
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        for (int f = 0; f < kFlatFiles; ++f)
            writeSynced(folder + "/flat" + std::to_string(f), std::string(632, 'r'), false);
        writeSynced(folder + "/state.new", std::string(300, 's'), true);
        std::rename((folder + "/state.new").c_str(), (folder + "/state").c_str());
        syncFolder(folder);
        unlink((folder + "/journal").c_str());
        syncFolder(folder);
    }
    double elapsed = seconds(start);
    for (sqlite3* db : dbs)
        sqlite3_close(db);
    return payments / elapsed;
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
    double bare = bareSqlite(root + "/bare", static_cast<int>(payments.size()));
    std::printf("%-48s %10.1f payments/s\n", "pay run update, one kit group per payment", posting);
    std::printf("%-48s %10.1f payments/s\n", "bare SQLite, same commits and fsyncs", bare);
    std::printf("%-48s %10.2f\n", "ratio (bare / update)", bare / posting);
    std::filesystem::remove_all(root);
    return 0;
}
