// The pay run's baseline: bare SQLite doing the commits and fsyncs the update does per payment.
#include "sqlitebaseline.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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

} // namespace

double bench_bareSqlitePaymentsPerSecond(const std::string& folder, int payments) {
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
