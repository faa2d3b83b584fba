#pragma once
// The connection to the SQL mirror database, into which the mirror service copies every data
// file of the suite. No connection stays open between calls: a caller opens one, runs its
// statements and closes it with mysql_close.

#include <mysql.h>

#include <cstddef>
#include <string>
#include <string_view>

// One server of "sqlserver.ctl". The widths are those of the file's fields: a longer line is
// cut to the width less one.
struct SqlServerEntry {
    static constexpr std::size_t hostWidth = 128;
    static constexpr std::size_t userWidth = 61;
    static constexpr std::size_t passwordWidth = 128;
    static constexpr std::size_t databaseWidth = 131;

    std::string host; // "localhost" is read as the control file's server
    std::string user;
    std::string password; // never shown or logged
    std::string database;
    int port = 0; // 3306 after reading; 0 also means 3306 when connecting
};

// Seconds after which a server that does not answer counts as unreachable.
inline constexpr unsigned sqldb_connectTimeoutSeconds = 5;

// Reads the server settings file. 1 when it was opened (the entry holds what was read), 0 when
// it cannot be opened (the entry is untouched).
int sqldb_readServerList(const char* path, SqlServerEntry* entry);

// Empty when the client library is loaded (it is opened at the first connection), else why not.
std::string sqldb_clientLibraryError();

// Connects without a default database; nullptr on failure, with the error text set.
MYSQL* sqldb_connect(const SqlServerEntry& entry);

// Runs one statement: 1 when it ran, 0 otherwise (error text set).
int sqldb_query(MYSQL* connection, const char* statement);

// Formats a statement of at most 8,191 characters and runs it as sqldb_query does. Text values
// placed into it as string literals go through sqldb_escape first.
int sqldb_queryFormat(MYSQL* connection, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Opens a connection to the database of "%s/rowmirror/sqlserver.ctl" under the Windows base
// path. A missing settings file gives nullptr without a message; a failed connection or a
// database that cannot be selected shows a message only when showMessages is set.
MYSQL* sqldb_open(int showMessages);
MYSQL* sqldb_openQuiet(int showMessages);

// The text of a string literal for this connection: quotes, backslashes and control bytes
// escaped as the server's character set and SQL mode require.
std::string sqldb_escape(MYSQL* connection, std::string_view text);

// A table name that may stand in a statement: letters, digits and '_' only, at most 64.
bool sqldb_isPlainTableName(std::string_view name);

// 1 only when the database holds a table of exactly this name (case counts; the wildcards of
// the LIKE pattern alone never make a match); 0 when the statement fails or nothing matches.
int sqldb_tableExists(MYSQL* connection, const char* table);

// The table's row count; -1 when the table does not exist or the count fails.
int sqldb_countRows(MYSQL* connection, const char* table);

// The access layer's name for sqldb_query.
int sqldb_run(MYSQL* connection, const char* statement);

// The last failure of this layer: the client library's message followed by "\n". Kept until
// the next failure.
const char* sqldb_lastError();
