// Seconds a GL month end takes over N gllive and N glsum records (every flag rolled), beside
// bare SQLite rewriting as many rows one by one in one transaction, and their ratio.
// Usage: closeout_bench [records] (default 200000).

#include "closecnf.h"
#include "closeoutfixture.h"
#include "closeoutstate.h"
#include "companyfiles.h"
#include "fieldlayout.h"
#include "gldate.h"
#include "glengine.h"
#include "gllive.h"
#include "glrecords.h"
#include "isam.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A steady clock is not moved when the system time is changed, so an interval taken across a long
// run stays true.
double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// N records of the file with their System Date + ID key only (the key the rolls walk).
void fill(int dataFile, int keyFile, int length, const FieldTable& table, int dateField, int idField,
          int flagField, int sourceField, long count) {
    // One image serves the whole fill: it starts as blanks, the fixed fields are set once, and
    // only the ID changes from record to record.
    std::vector<char> image(static_cast<size_t>(length), ' ');
    // The offsets come from the layout table passed in, so the same code fills gllive and glsum,
    // each with its own table and field numbers.
    const int dateAt = layout_fieldOffset(table, dateField), idAt = layout_fieldOffset(table, idField);
    std::memcpy(image.data() + dateAt, "C60115", 6);
    image[static_cast<size_t>(layout_fieldOffset(table, flagField))] = 'Y';
    // Passing 0 leaves this field blank, as the glsum call does.
    if (sourceField)
        image[static_cast<size_t>(layout_fieldOffset(table, sourceField))] = '1';
    // One group holds all the adds, so the set-up pays for one commit at the end instead of one
    // for each call.
    isam_beginGroup();
    for (long i = 1; i <= count; ++i) {
        char id[8];
        // Six digits with leading zeros keep the IDs distinct and in ascending order up to 999999
        // records.
        std::snprintf(id, sizeof id, "%06ld", i);
        std::memcpy(image.data() + idAt, id, 6);
        long address = NEWREC(dataFile);
        WRTREC(dataFile, address, image.data());
        char key[16];
        // The key is 12 bytes without a terminator, the date then the ID: record 1 gets
        // C60115000001. The date is copied from the image, so key and record agree. All records
        // share it, so the ID alone decides the order.
        std::memcpy(key, image.data() + dateAt, 6);
        std::memcpy(key + 6, id, 6);
        ADDKEY(keyFile, key, address, 0);
    }
    isam_commitGroup();
}

// Loads the table in a first transaction that is not timed, then returns the seconds taken by a
// second one that reads each row, changes one byte and writes the row back.
double bareSqlite(const std::string& path, long rows) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                     "CREATE TABLE r(id INTEGER PRIMARY KEY, image BLOB)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO r VALUES(?1, ?2)", -1, &insert, nullptr);
    std::vector<char> image(435, 'Y');
    for (long i = 1; i <= rows; ++i) {
        sqlite3_bind_int64(insert, 1, i);
        sqlite3_bind_blob(insert, 2, image.data(), static_cast<int>(image.size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // The clock starts after the load has committed, and is read again only after the second
    // COMMIT, so the cost of syncing the rewrite is counted.
    auto start = Clock::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    sqlite3_prepare_v2(db, "SELECT image FROM r WHERE id = ?1", -1, &read, nullptr);
    sqlite3_prepare_v2(db, "UPDATE r SET image = ?2 WHERE id = ?1", -1, &write, nullptr);
    for (long i = rows; i >= 1; --i) {
        sqlite3_bind_int64(read, 1, i);
        if (sqlite3_step(read) == SQLITE_ROW) {
            // The blob's memory belongs to the read statement and is lost at its reset, so the
            // bytes are copied out before they are changed and bound to the update.
            std::memcpy(image.data(), sqlite3_column_blob(read, 0), image.size());
            image[100] = 'L';
            sqlite3_bind_int64(write, 1, i);
            sqlite3_bind_blob(write, 2, image.data(), static_cast<int>(image.size()), SQLITE_STATIC);
            sqlite3_step(write);
            sqlite3_reset(write);
        }
        // The reset stands outside the test because the statement must be reset before the next ID
        // is bound, whether or not a row came back.
        sqlite3_reset(read);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    double took = seconds(start);
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    sqlite3_close(db);
    return took;
}

} // namespace

int main(int argc, char** argv) {
    const long records = argc > 1 ? std::atol(argv[1]) : 200000;
    TempFolder folder;
    CloseoutFixtureOptions options;
    options.payrollClient = false;
    CloseoutInstallation in = closeoutFixture_createInstallation(folder.path(), options);
    closeoutFixture_applyToSession(in, g_session);
    closeout_loadModuleTables();
    // closeout_runGL takes no arguments, so the folder, company, module and mode have to be set in
    // g_closeout before it is called.
    closecnf_readAll(true);
    gldate_read(g_closeout.folder[MODULE_GL], "01");
    glname_read((in.folder[1] / "glname.01").c_str(), g_closeout.glCompany);
    g_closeout.currentModule = MODULE_GL;
    g_closeout.closeMode = CLOSE_MONTH;
    INTISAM(20, 120, 4);
    const std::string gl = in.folder[1].string();
    gllive_open(gl.c_str(), "01");
    fill(GLLIVE_FILE, GLLIVE_DATE_ID_KEY, kGlLiveLength, kGlLiveRecord, GLL_SYSTEM_DATE, GLL_SYSTEM_ID,
         GLL_CURRENT_MONTH, GLL_SOURCE_MODULE, records);
    gllive_close();
    CGlSummaryFile summary;
    summary.Open(gl, "01");
    fill(GLSUM_FILE, GLSUM_DATE_ID_KEY, kGlSummaryLength, kGlSummaryRecord, GLS_SYSTEM_DATE, GLS_SYSTEM_ID,
         GLS_CURRENT_MONTH, 0, records);
    summary.CloseFiles();

    // The timed part includes the commit. The whole month end is one group, to match the single
    // transaction on the SQLite side.
    auto start = Clock::now();
    isam_beginGroup();
    int result = closeout_runGL();
    int committed = isam_commitGroup();
    const double close = seconds(start);
    CLISAM();
    // The two calls report success differently: closeout_runGL with 1, isam_commitGroup with 0.
    // Either failure ends the bench before a ratio is printed.
    if (result != 1 || committed != 0) {
        std::fprintf(stderr, "the month end failed\n");
        return 1;
    }
    // Both files count, so 200000 records in each are set against 400000 plain rows.
    const double bare = bareSqlite(folder.file("bare.db"), 2 * records);
    std::printf("GL month end over %ld gllive and %ld glsum records: %.2f s\n", records, records, close);
    std::printf("bare SQLite, %ld rows read and rewritten in one transaction: %.2f s\n", 2 * records, bare);
    // This is time over time: 6 s against 2 s prints 3.00, and a figure above 1 means the month
    // end was slower.
    std::printf("ratio: %.2f\n", bare > 0 ? close / bare : 0.0);
    return 0;
}
