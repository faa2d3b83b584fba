// The MariaDB client library, opened when a program first connects to the mirror rather than at
// its start (it brings TLS and more with it). These are the client functions the connection
// layer calls, each handing on to the library's own. Only mysql_init can run before a
// connection exists: when the library is missing it gives no handle, which every caller
// already reports as a failed connection; every other call needs a handle from it.

#include "sqldb.h"

#include "dynamiclibrary.h"

#include <mysql.h>

namespace {

// The names to look up in the library, listed once and expanded through X. Each has a forwarder
// below, so a new client function is added in both places.
#define QOR_CLIENT_FUNCTIONS(X)                                                                              \
    X(mysql_close)                                                                                           \
    X(mysql_error)                                                                                           \
    X(mysql_fetch_field_direct)                                                                              \
    X(mysql_fetch_row)                                                                                       \
    X(mysql_field_count)                                                                                     \
    X(mysql_field_seek)                                                                                      \
    X(mysql_free_result)                                                                                     \
    X(mysql_get_host_info)                                                                                   \
    X(mysql_init)                                                                                            \
    X(mysql_num_fields)                                                                                      \
    X(mysql_num_rows)                                                                                        \
    X(mysql_options)                                                                                         \
    X(mysql_query)                                                                                           \
    X(mysql_real_connect)                                                                                    \
    X(mysql_real_escape_string)                                                                              \
    X(mysql_select_db)                                                                                       \
    X(mysql_stmt_affected_rows)                                                                              \
    X(mysql_stmt_bind_param)                                                                                 \
    X(mysql_stmt_bind_result)                                                                                \
    X(mysql_stmt_close)                                                                                      \
    X(mysql_stmt_error)                                                                                      \
    X(mysql_stmt_execute)                                                                                    \
    X(mysql_stmt_fetch)                                                                                      \
    X(mysql_stmt_fetch_column)                                                                               \
    X(mysql_stmt_init)                                                                                       \
    X(mysql_stmt_num_rows)                                                                                   \
    X(mysql_stmt_param_count)                                                                                \
    X(mysql_stmt_prepare)                                                                                    \
    X(mysql_stmt_result_metadata)                                                                            \
    X(mysql_stmt_store_result)                                                                               \
    X(mysql_store_result)

QOR_DYNAMIC_LIBRARY(client, "libmariadb.so.3", DynamicLibrary::Place::System, QOR_CLIENT_FUNCTIONS)

} // namespace

// Tries the load itself, so it can be asked before any connection is attempted. An empty string
// means the library loaded.
std::string sqldb_clientLibraryError() {
    return client().Load() ? std::string() : client().Error();
}

extern "C" {

// The forwarders bear the library's own names, so code written against mysql.h links to them
// unchanged. The real function is therefore reached through client: a plain call by name would
// only enter the forwarder again.
char* STDCALL mysql_get_host_info(MYSQL* mysql) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_get_host_info)(mysql);
}

unsigned long long STDCALL mysql_stmt_affected_rows(MYSQL_STMT* stmt) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_stmt_affected_rows)(stmt);
}

// Also releases the handle when mysql_init allocated it, so the handle must not be used
// afterwards. Results already stored are freed separately.
void STDCALL mysql_close(MYSQL* sock) {
    QOR_DYNAMIC_FUNCTION(client, mysql_close)(sock);
}

// The text belongs to the handle and a later client call may replace it, so copy it if it has to
// last.
const char* STDCALL mysql_error(MYSQL* mysql) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_error)(mysql);
}

MYSQL_FIELD* STDCALL mysql_fetch_field_direct(MYSQL_RES* res, unsigned int fieldnr) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_fetch_field_direct)(res, fieldnr);
}

// With a stored result, a null row marks the end; a null pointer inside a row is an SQL NULL, not
// an empty string. The row is valid only until the result is freed.
MYSQL_ROW STDCALL mysql_fetch_row(MYSQL_RES* result) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_fetch_row)(result);
}

// Tells apart the two meanings of a null from mysql_store_result: 0 here means the statement had
// no result set, anything else that storing it failed.
unsigned int STDCALL mysql_field_count(MYSQL* mysql) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_field_count)(mysql);
}

MYSQL_FIELD_OFFSET STDCALL mysql_field_seek(MYSQL_RES* result, MYSQL_FIELD_OFFSET offset) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_field_seek)(result, offset);
}

void STDCALL mysql_free_result(MYSQL_RES* result) {
    QOR_DYNAMIC_FUNCTION(client, mysql_free_result)(result);
}

// A null result means either that the library did not load or that it had no memory for a handle;
// sqldb_clientLibraryError tells which.
MYSQL* STDCALL mysql_init(MYSQL* mysql) {
    return client().Load() ? QOR_DYNAMIC_FUNCTION(client, mysql_init)(mysql) : nullptr;
}

unsigned int STDCALL mysql_num_fields(MYSQL_RES* res) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_num_fields)(res);
}

my_ulonglong STDCALL mysql_num_rows(MYSQL_RES* res) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_num_rows)(res);
}

int STDCALL mysql_options(MYSQL* mysql, enum mysql_option option, const void* arg) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_options)(mysql, option, arg);
}

// Returns 0 on success. A result set it produces has to be read in, as mysql_store_result does,
// before the next query on the same handle.
int STDCALL mysql_query(MYSQL* mysql, const char* q) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_query)(mysql, q);
}

// On failure it returns null but the handle lives on: mysql_error can still be read from it and
// mysql_close is still owed.
MYSQL* STDCALL mysql_real_connect(MYSQL* mysql, const char* host, const char* user, const char* passwd,
                                  const char* db, unsigned int port, const char* unix_socket,
                                  unsigned long clientflag) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_real_connect)(mysql, host, user, passwd, db, port, unix_socket,
                                                            clientflag);
}

// The buffer needs length * 2 + 1 bytes, since each byte may gain an escape and a NUL is added: 11
// for 5. The surrounding quotes are left to the caller.
unsigned long STDCALL mysql_real_escape_string(MYSQL* mysql, char* to, const char* from,
                                               unsigned long length) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_real_escape_string)(mysql, to, from, length);
}

int STDCALL mysql_select_db(MYSQL* mysql, const char* db) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_select_db)(mysql, db);
}

// Takes an array with one entry for each parameter marker. The buffers it points to are read at
// mysql_stmt_execute, so they must live until then.
my_bool STDCALL mysql_stmt_bind_param(MYSQL_STMT* stmt, MYSQL_BIND* bnd) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_stmt_bind_param)(stmt, bnd);
}

my_bool STDCALL mysql_stmt_bind_result(MYSQL_STMT* stmt, MYSQL_BIND* bnd) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_stmt_bind_result)(stmt, bnd);
}

my_bool STDCALL mysql_stmt_close(MYSQL_STMT* stmt) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_stmt_close)(stmt);
}

// Statement errors are kept apart from the connection's: after a failed statement call, read this
// rather than mysql_error.
const char* STDCALL mysql_stmt_error(MYSQL_STMT* stmt) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_stmt_error)(stmt);
}

int STDCALL mysql_stmt_execute(MYSQL_STMT* stmt) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_stmt_execute)(stmt);
}

// Returns 0 for a row and 1 for an error, but MYSQL_NO_DATA and MYSQL_DATA_TRUNCATED are non-zero
// too, so a plain non-zero test would take the end of the rows for an error.
int STDCALL mysql_stmt_fetch(MYSQL_STMT* stmt) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_stmt_fetch)(stmt);
}

// Reads one column of the current row again, starting at offset, without moving on. A value cut
// short by mysql_stmt_fetch can be got whole this way with a larger buffer. Columns count from 0.
int STDCALL mysql_stmt_fetch_column(MYSQL_STMT* stmt, MYSQL_BIND* bind_arg, unsigned int column,
                                    unsigned long offset) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_stmt_fetch_column)(stmt, bind_arg, column, offset);
}

MYSQL_STMT* STDCALL mysql_stmt_init(MYSQL* mysql) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_stmt_init)(mysql);
}

// Gives the full count only once mysql_stmt_store_result has brought the rows over.
unsigned long long STDCALL mysql_stmt_num_rows(MYSQL_STMT* stmt) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_stmt_num_rows)(stmt);
}

unsigned long STDCALL mysql_stmt_param_count(MYSQL_STMT* stmt) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_stmt_param_count)(stmt);
}

int STDCALL mysql_stmt_prepare(MYSQL_STMT* stmt, const char* query, unsigned long length) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_stmt_prepare)(stmt, query, length);
}

// Holds column descriptions and no rows, and is null for a statement without a result set. The
// caller frees it with mysql_free_result.
MYSQL_RES* STDCALL mysql_stmt_result_metadata(MYSQL_STMT* stmt) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_stmt_result_metadata)(stmt);
}

// Goes after mysql_stmt_execute and before the first fetch. It brings the whole set to the client,
// which leaves the connection free for other statements.
int STDCALL mysql_stmt_store_result(MYSQL_STMT* stmt) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_stmt_store_result)(stmt);
}

// Each non-null result is the caller's to release with mysql_free_result.
MYSQL_RES* STDCALL mysql_store_result(MYSQL* mysql) {
    return QOR_DYNAMIC_FUNCTION(client, mysql_store_result)(mysql);
}

} // extern "C"
