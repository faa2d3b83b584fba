// The mirror service applying N spooled changes of customer records, against bare multi-row
// INSERTs of the same rows into a table of the same columns, in one run on one server.
//
//   scripts/mariadb-test-start /tmp/benchdb
//   QOR_MARIADB_DIR=/tmp/benchdb build/bench/sqlmirror_bench [changes]
#include "mirrorservice.h"

#include "fieldlayout.h"
#include "isam.h"
#include "otherlayouts.h"
#include "sessionenvironment.h"
#include "spool.h"
#include "sqldb.h"
#include "tempfolder.h"
#include "testmariadb.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Runs one statement through mysql_query, which returns 0 on success, and prints the server's
// message otherwise; whether to go on is left to the caller.
bool run(MYSQL* connection, const std::string& statement) {
    if (mysql_query(connection, statement.c_str()) == 0)
        return true;
    std::fprintf(stderr, "sqlmirror_bench: %s\n", mysql_error(connection));
    return false;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

int main(int argc, char** argv) {
    long changes = argc > 1 ? std::atol(argv[1]) : 5000;
    auto server = testMariadb();
    if (!server) {
        std::fprintf(stderr, "sqlmirror_bench: set QOR_MARIADB_DIR to a server's state folder "
                             "(scripts/mariadb-test-start)\n");
        return 2;
    }
    TempFolder base;
    std::string spool = base.file("rowmirror/spool");
    std::filesystem::create_directories(spool);
    // The session's base folder must point at the temporary folder before the kit writes any
    // record, so that the changes land in the spool folder made above, the one the service is
    // given later.
    g_session.winBasePath = base.path().string();
    g_session.unixBasePath = base.path().string();
    g_session.userId = 1;
    spool_resetState();

    MYSQL* admin = mysql_init(nullptr);
    // Options set here take effect only at the connect, so the character set must be chosen first.
    mysql_options(admin, MYSQL_SET_CHARSET_NAME, "latin1");
    if (!mysql_real_connect(admin, nullptr, server->user.c_str(), server->password.c_str(), nullptr, 0,
                            server->socket.c_str(), 0)) {
        std::fprintf(stderr, "sqlmirror_bench: %s\n", mysql_error(admin));
        return 1;
    }
    // The process id in the name keeps two runs on one server apart.
    const std::string database = "qor_bench_" + std::to_string(getpid());
    if (!run(admin, "CREATE DATABASE `" + database + "`") || !run(admin, "USE `" + database + "`"))
        return 1;

    // The changes: customer records written through the kit with the spool on.
    INTISAM(12, 12, 4);
    std::string armast = base.file("armast.01");
    CREDAT(1, armast.c_str(), kArMastLength, 4096, ISAM_SHARED);
    std::vector<std::string> records;
    for (long i = 1; i <= changes; ++i) {
        // A record of blanks at full length; each replace below puts in as many bytes as it takes
        // out, so the field offsets stay right. The apostrophe in the name gives the escaping
        // below real work.
        std::string record(kArMastLength, ' ');
        std::string name = "Customer " + std::to_string(i) + " O'Brien";
        record.replace(0, name.size(), name);
        std::string number = std::to_string(i % 100000);
        // The remainder has at most five digits, so the count of zeros never goes below zero: 42
        // becomes "00042", and 100000 becomes "00000".
        number.insert(0, 5 - number.size(), '0');
        record.replace(static_cast<std::size_t>(layout_fieldOffset(kArMastRecord, 22)), 5, number);
        record.replace(static_cast<std::size_t>(layout_fieldOffset(kArMastRecord, 18)), 7, "  12.50");
        record.replace(static_cast<std::size_t>(layout_fieldOffset(kArMastRecord, 20)), 6, "031526");
        long address = NEWREC(1);
        WRTREC(1, address, record.data());
        // Kept in memory so that the bare INSERTs later load the same bytes.
        records.push_back(record);
    }
    CLSFIL(1, ISAM_SHARED);
    CLISAM();

    MirrorSettings settings;
    settings.spoolFolder = spool;
    settings.socket = server->socket;
    settings.user = server->user;
    settings.password = server->password;
    settings.database = database;
    settings.logFile = base.file("mirror.log");
    double mirrorSeconds = 0;
    {
        // The service lives only in this block, so it is gone before the bare INSERTs are timed;
        // its construction is left out of the time.
        MirrorService service(settings);
        auto started = std::chrono::steady_clock::now();
        if (!service.runOnce()) {
            std::fprintf(stderr, "sqlmirror_bench: the service failed (%s)\n", settings.logFile.c_str());
            return 1;
        }
        mirrorSeconds = seconds(started);
    }

    // The same rows as bare INSERTs of 1,000 rows each, in one transaction.
    const MirrorTableEntry& entry = *mirror_findTable("armast");
    std::vector<MirrorColumn> columns = mirror_columns(entry);
    // Uses the mirror's own statement, so the table has the same columns; it is made before the
    // clock starts.
    if (!run(admin, mirror_createStatement("bare_rows", columns)))
        return 1;
    auto started = std::chrono::steady_clock::now();
    run(admin, "START TRANSACTION");
    std::string statement;
    for (long i = 0; i < changes; ++i) {
        if (statement.empty())
            statement = "INSERT INTO bare_rows VALUES ";
        else
            statement += ",";
        // The first value comes before the mirrored columns and differs in each row: one, two,
        // three times the record length and so on.
        statement += "(" + std::to_string((i + 1) * kArMastLength);
        for (const MirrorColumn& column : columns) {
            MirrorValue value = mirror_value(column, records[static_cast<std::size_t>(i)].data());
            if (value.null)
                statement += ",NULL";
            else if (value.isNumber)
                statement += "," + std::to_string(value.number);
            else
                statement += ",'" + sqldb_escape(admin, value.text) + "'";
        }
        statement += ")";
        // Sends a full batch, or the shorter last one: 2,500 changes go out after rows 1,000,
        // 2,000 and 2,500. The cleared text then makes the next row open a new INSERT.
        if ((i + 1) % 1000 == 0 || i + 1 == changes) {
            if (!run(admin, statement))
                return 1;
            statement.clear();
        }
    }
    run(admin, "COMMIT");
    double bareSeconds = seconds(started);

    double mirrorRate = static_cast<double>(changes) / mirrorSeconds;
    double bareRate = static_cast<double>(changes) / bareSeconds;
    std::printf("changes                       %ld\n", changes);
    std::printf("mirror service (changes/s)    %.0f\n", mirrorRate);
    std::printf("bare batched INSERT (rows/s)  %.0f\n", bareRate);
    // A ratio of 0.25 means the service takes four times as long as the bare INSERTs.
    std::printf("ratio                         %.2f (aim: at least 0.25)\n", mirrorRate / bareRate);
    run(admin, "DROP DATABASE `" + database + "`");
    mysql_close(admin);
    return 0;
}
