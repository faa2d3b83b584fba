// Operations per second of the kit and of bare SQLite statements doing the same work, side by
// side. Usage: isam_bench [records] (default 100000).

#include "isam.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Besides being the size of an image, this is the step between record addresses: record n is at
// address n * 128.
constexpr int kRecordLength = 128;
constexpr int kKeyLength = 8;
// The program chooses these file numbers itself and names its files by them in the kit calls.
constexpr int kData = 1, kKey = 2, kKey2 = 3;

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Leading zeros make the byte order of the keys the same as the order of the numbers: 42 becomes
// 00000042. That holds up to 99999999, the most that eight digits can show.
std::string keyOf(long i) {
    char k[kKeyLength + 1];
    std::snprintf(k, sizeof k, "%08ld", i);
    return std::string(k, kKeyLength);
}

// Opens the bare side's own files and also the kit's, which are SQLite databases too. A rollback
// journal and full syncing are set on each connection, so all bare writes are made on the same
// terms.
sqlite3* openDb(const std::string& name) {
    sqlite3* db = nullptr;
    sqlite3_open(name.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    return db;
}

// Ends the program with SQLite's message if the SQL cannot be prepared, so callers can use the
// result unchecked. They have to finalize it before closing the connection.
sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        std::exit(1);
    }
    return s;
}

// Creates the kit files, then fills them in one transaction each so that set-up takes seconds.
void build(const std::string& data, const std::string& index, long records) {
    INTISAM(8, 8, 4);
    CREDAT(kData, data.c_str(), kRecordLength, 0, ISAM_SHARED);
    CREIDX(kKey, index.c_str(), kKeyLength, 0, 0, 0, 0, ISAM_SHARED);
    // The kit has created its own tables by now. It closes the files here so that the rows can be
    // put in through plain connections.
    CLISAM();
    sqlite3* d = openDb(data);
    sqlite3* x = openDb(index);
    sqlite3_exec(d, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(x, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insRec = prepare(d, "INSERT INTO rec(n,img) VALUES(?1,?2)");
    sqlite3_stmt* insKey = prepare(x, "INSERT INTO idx(k,addr) VALUES(?1,?2)");
    std::string image(kRecordLength, ' ');
    for (long i = 1; i <= records; ++i) {
        std::string k = keyOf(i);
        // The record starts with its own key, so byte 7 of an image is the key's last digit, which
        // the checksum in main adds up.
        std::memcpy(image.data(), k.data(), kKeyLength);
        sqlite3_bind_int64(insRec, 1, i);
        sqlite3_bind_blob(insRec, 2, image.data(), kRecordLength, SQLITE_TRANSIENT);
        sqlite3_step(insRec);
        sqlite3_reset(insRec);
        sqlite3_bind_blob(insKey, 1, k.data(), kKeyLength, SQLITE_TRANSIENT);
        // The index stores an address, not a record number: record 3 is stored as 384, and the
        // bare lookup divides by 128 to get 3 back.
        sqlite3_bind_int64(insKey, 2, i * kRecordLength);
        sqlite3_step(insKey);
        sqlite3_reset(insKey);
    }
    sqlite3_finalize(insRec);
    sqlite3_finalize(insKey);
    sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_exec(x, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(d);
    sqlite3_close(x);
}

// Turns both times into rates and prints SQLite's rate over the kit's. With 1000 operations in 2 s
// and 0.5 s the rates are 500 and 2000 and the ratio is 4.00, so a figure above 1 means SQLite was
// faster.
void line(const char* what, long ops, double kitSeconds, double bareSeconds) {
    double kit = ops / kitSeconds, bare = ops / bareSeconds;
    std::printf("%-34s %12.0f %12.0f %8.2f\n", what, kit, bare, bare / kit);
}

} // namespace

int main(int argc, char** argv) {
    long records = argc > 1 ? std::atol(argv[1]) : 100000;
    // The process number in the folder's name keeps two benches running at once out of each
    // other's files.
    std::string dir =
        (std::filesystem::temp_directory_path() / ("isam_bench." + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    std::string data = dir + "/benchmast.01", index = dir + "/benchidx.01";
    build(data, index, records);
    std::printf("%ld records of %d bytes, %d-byte keys\n", records, kRecordLength, kKeyLength);
    std::printf("%-34s %12s %12s %8s\n", "operation (per second)", "kit", "sqlite", "ratio");

    // The fixed seed gives the same sequence of targets on each run of the same build. The range
    // starts at 1, so there must be at least one record.
    std::mt19937 rng(42);
    std::uniform_int_distribution<long> pick(1, records);
    const long lookups = std::min(records, 200000L);
    // The keys are made before any clock starts, so neither side pays for the formatting, and both
    // search for the same keys in the same order.
    std::vector<std::string> targets;
    for (long i = 0; i < lookups; ++i)
        targets.push_back(keyOf(pick(rng)));

    // Key search then read.
    INTISAM(8, 8, 4);
    OPNFIL(kData, data.c_str(), ISAM_SHARED);
    OPNFIL(kKey, index.c_str(), ISAM_SHARED);
    // Both buffers hold raw bytes of exactly the key and record length, with no room for a
    // terminator.
    char found[kKeyLength];
    char image[kRecordLength];
    long sum = 0;
    auto t = Clock::now();
    for (const std::string& k : targets) {
        long a = GTEKEY(kKey, k.data(), found);
        READREC(kData, a, image);
        // Adding up one byte of each image puts the result of the reads to use. A key ending in 2
        // adds 50, the code of that character.
        sum += image[7];
    }
    double kitSearch = seconds(t);

    t = Clock::now();
    long walked = 0;
    // Address 0 marks the end of the index. It cannot be mistaken for a record, since the first
    // one is at 128.
    for (long a = FRSKEY(kKey, found); a != 0; a = NXTKEY(kKey, found))
        ++walked;
    double kitWalk = seconds(t);
    // The kit lets go of the files before the bare side opens the same two, so both sides read the
    // same rows.
    CLISAM();

    sqlite3* d = openDb(data);
    sqlite3* x = openDb(index);
    sqlite3_stmt* ge = prepare(x, "SELECT k,addr FROM idx WHERE k>=?1 ORDER BY k LIMIT 1");
    sqlite3_stmt* rd = prepare(d, "SELECT img FROM rec WHERE n=?1");
    t = Clock::now();
    for (const std::string& k : targets) {
        sqlite3_bind_blob(ge, 1, k.data(), kKeyLength, SQLITE_STATIC);
        sqlite3_step(ge);
        long a = static_cast<long>(sqlite3_column_int64(ge, 1));
        // The key is copied out as well as the address because the kit's search hands both back.
        // The copy comes before the reset, after which the column's memory is no longer valid.
        std::memcpy(found, sqlite3_column_blob(ge, 0), kKeyLength);
        sqlite3_reset(ge);
        sqlite3_bind_int64(rd, 1, a / kRecordLength);
        sqlite3_step(rd);
        std::memcpy(image, sqlite3_column_blob(rd, 0), kRecordLength);
        sqlite3_reset(rd);
        sum += image[7];
    }
    double bareSearch = seconds(t);

    // A single statement over the whole index is the least a walk can cost, with no new search
    // along the way.
    sqlite3_stmt* all = prepare(x, "SELECT k,addr FROM idx ORDER BY k");
    t = Clock::now();
    long bareWalked = 0;
    while (sqlite3_step(all) == SQLITE_ROW) {
        std::memcpy(found, sqlite3_column_blob(all, 0), kKeyLength);
        ++bareWalked;
    }
    sqlite3_reset(all);
    double bareWalk = seconds(t);

    // The kit's walk reads ahead: batches of 8, then 4 times more each time up to 4096, each a
    // statement of its own. The bare side runs the same statements.
    sqlite3_stmt* gt = prepare(x, "SELECT k,addr FROM idx WHERE k>?1 ORDER BY k LIMIT ?2");
    t = Clock::now();
    std::string from(kKeyLength, '\0');
    long stepped = 0;
    // The limits run 8, 32, 128, 512, 2048 and then stay at 4096. With 100 records the batches
    // bring 8, 32 and 60 rows, and the third, being short, ends the walk.
    for (int batch = 8;; batch = std::min(batch * 4, 4096)) {
        // SQLITE_TRANSIENT is needed here: the loop below overwrites the string while the
        // statement bound to it is still running.
        sqlite3_bind_blob(gt, 1, from.data(), kKeyLength, SQLITE_TRANSIENT);
        sqlite3_bind_int(gt, 2, batch);
        int got = 0;
        while (sqlite3_step(gt) == SQLITE_ROW) {
            from.assign(static_cast<const char*>(sqlite3_column_blob(gt, 0)), kKeyLength);
            ++got;
        }
        sqlite3_reset(gt);
        stepped += got;
        // When the records end exactly on a full batch, as 40 do after 8 and 32, one more
        // statement runs, finds nothing and stops the loop.
        if (got < batch)
            break;
    }
    double bareSeek = seconds(t);
    // sqlite3_close refuses to close a connection that still has statements, so they are finalized
    // first.
    for (sqlite3_stmt* s : {ge, rd, all, gt})
        sqlite3_finalize(s);
    sqlite3_close(d);
    sqlite3_close(x);

    line("key search then read", lookups, kitSearch, bareSearch);
    line("NXTKEY walk", walked, kitWalk, bareWalk);
    line("NXTKEY walk, bare read-ahead", walked, kitWalk, bareSeek);

    // New record with two keys. Alone, each of the kit's four calls is its own commit, as a
    // program writing outside a group makes them; the bare side makes the same four commits.
    // Atomic: the four calls in one group, against bare SQLite writing the same rows into the
    // three files attached to one connection in one transaction (its own atomic commit over
    // several files), both synchronous=FULL with rollback journals.
    const long adds = 300;
    std::string img(kRecordLength, ' ');
    // Makes new files named after the stem, adds the records and returns the seconds for the adds
    // alone. Creating, checking and closing the files fall outside the time.
    auto kitAdds = [&](const std::string& stem, bool atomic) {
        std::string wdata = dir + "/" + stem + ".01", wk1 = dir + "/" + stem + "_a.01",
                    wk2 = dir + "/" + stem + "_b.01";
        INTISAM(8, 8, 4);
        CREDAT(kData, wdata.c_str(), kRecordLength, 0, ISAM_SHARED);
        CREIDX(kKey, wk1.c_str(), kKeyLength, 0, 0, 0, 0, ISAM_SHARED);
        CREIDX(kKey2, wk2.c_str(), kKeyLength + 4, 0, 1, 0, 0, ISAM_SHARED);
        auto start = Clock::now();
        for (long i = 1; i <= adds; ++i) {
            std::string k = keyOf(i);
            if (atomic)
                isam_beginGroup();
            // The record comes first because both keys need its address. The image is written
            // last, into the record already reserved.
            long a = NEWREC(kData);
            ADDKEY(kKey, k.data(), a, 0);
            // Four blanks fill the second key up to the 12 bytes its index was created with.
            std::string k2 = k + "    ";
            ADDKEY(kKey2, k2.data(), a, 0);
            WRTREC(kData, a, img.data());
            if (atomic && isam_commitGroup() != 0) {
                std::fprintf(stderr, "group failed: %d\n", isam_error());
                std::exit(1);
            }
        }
        double took = seconds(start);
        // The calls in the loop are not checked one by one, so the count of records shows
        // afterwards whether the adds took place. A wrong count ends the bench instead of giving a
        // rate.
        if (DATENT(kData) != adds) {
            std::fprintf(stderr, "the kit wrote %ld records\n", DATENT(kData));
            std::exit(1);
        }
        CLISAM();
        return took;
    };
    // Does the same adds in plain SQL. Without the atomic flag it uses three connections, where
    // each statement commits by itself, and with it one connection that has the index files
    // attached.
    auto bareAdds = [&](const std::string& stem, bool atomic) {
        std::string bdata = dir + "/" + stem + ".db", bk1 = dir + "/" + stem + "_a.db",
                    bk2 = dir + "/" + stem + "_b.db";
        sqlite3* bd = openDb(bdata);
        // In atomic mode b1 and b2 are the same connection as bd, so the code below can prepare on
        // them either way, but only bd may be closed.
        sqlite3* b1 = atomic ? bd : openDb(bk1);
        sqlite3* b2 = atomic ? bd : openDb(bk2);
        // The schema name depends on the mode: each separate connection calls its own file main,
        // while the attached files go by a1 and a2.
        const char* a1 = "main";
        const char* a2 = "main";
        if (atomic) {
            std::string attach = "ATTACH '" + bk1 + "' AS a1; ATTACH '" + bk2 +
                                 "' AS a2; PRAGMA a1.journal_mode=DELETE; PRAGMA a2.journal_mode=DELETE;"
                                 " PRAGMA a1.synchronous=FULL; PRAGMA a2.synchronous=FULL";
            sqlite3_exec(bd, attach.c_str(), nullptr, nullptr, nullptr);
            a1 = "a1";
            a2 = "a2";
        }
        sqlite3_exec(bd, "CREATE TABLE rec(n INTEGER PRIMARY KEY AUTOINCREMENT, img BLOB)", nullptr, nullptr,
                     nullptr);
        // WITHOUT ROWID keeps the address in the key's own tree, so adding a key changes one tree
        // instead of a table and an index.
        std::string idx1 = std::string("CREATE TABLE ") + a1 + ".idx(k BLOB PRIMARY KEY, addr INT) WITHOUT ROWID";
        std::string idx2 = std::string("CREATE TABLE ") + a2 + ".idx(k BLOB PRIMARY KEY, addr INT) WITHOUT ROWID";
        sqlite3_exec(b1, idx1.c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(b2, idx2.c_str(), nullptr, nullptr, nullptr);
        // The insert reserves a record of zeros and the update fills it, as NEWREC and WRTREC do
        // on the kit side.
        sqlite3_stmt* ins = prepare(bd, "INSERT INTO rec(img) VALUES(zeroblob(?1))");
        sqlite3_stmt* upd = prepare(bd, "UPDATE rec SET img=?2 WHERE n=?1");
        sqlite3_stmt* i1 = prepare(b1, (std::string("INSERT INTO ") + a1 + ".idx VALUES(?1,?2)").c_str());
        sqlite3_stmt* i2 = prepare(b2, (std::string("INSERT INTO ") + a2 + ".idx VALUES(?1,?2)").c_str());
        auto start = Clock::now();
        for (long i = 1; i <= adds; ++i) {
            std::string k = keyOf(i);
            if (atomic)
                sqlite3_exec(bd, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_bind_int(ins, 1, kRecordLength);
            sqlite3_step(ins);
            sqlite3_reset(ins);
            // The row number becomes an address in the kit's manner, so the first record's keys
            // hold 128.
            long n = static_cast<long>(sqlite3_last_insert_rowid(bd));
            long a = n * kRecordLength;
            sqlite3_bind_blob(i1, 1, k.data(), kKeyLength, SQLITE_STATIC);
            sqlite3_bind_int64(i1, 2, a);
            sqlite3_step(i1);
            sqlite3_reset(i1);
            std::string k2 = k + "    ";
            // SQLITE_STATIC spares a copy and is enough here, since k2 lives until the end of this
            // pass and the statement has been stepped by then.
            sqlite3_bind_blob(i2, 1, k2.data(), kKeyLength + 4, SQLITE_STATIC);
            sqlite3_bind_int64(i2, 2, a);
            sqlite3_step(i2);
            sqlite3_reset(i2);
            sqlite3_bind_int64(upd, 1, n);
            sqlite3_bind_blob(upd, 2, img.data(), kRecordLength, SQLITE_STATIC);
            sqlite3_step(upd);
            sqlite3_reset(upd);
            // Without the flag no transaction is open, and the four statements above have each
            // committed already.
            if (atomic)
                sqlite3_exec(bd, "COMMIT", nullptr, nullptr, nullptr);
        }
        double took = seconds(start);
        for (sqlite3_stmt* s : {ins, upd, i1, i2})
            sqlite3_finalize(s);
        sqlite3_close(bd);
        if (!atomic) {
            sqlite3_close(b1);
            sqlite3_close(b2);
        }
        return took;
    };
    // C++ does not fix which of the two calls runs first. Each has its own stem and so its own
    // files, and the order makes no difference to what they write.
    line("new record with two keys", adds, kitAdds("benchnew", false), bareAdds("barenew", false));
    line("new record with two keys, atomic", adds, kitAdds("benchgrp", true), bareAdds("baregrp", true));
    // The checksum covers both search passes. Each of the two counts after it equals the number of
    // records when its walk has reached the end of the index.
    std::printf("(ratio: sqlite per second / kit per second; checksum %ld, %ld %ld)\n", sum, bareWalked,
                stepped);
    std::filesystem::remove_all(dir);
    return 0;
}
