/*
 * Runs SQL statements on a MySQL server and keeps their rows as text, or hands each row to a
 * callback. A statement goes through Connect, which loads the server settings if none are loaded
 * yet, and the connection is closed again when the statement ends, well or not. Callers then read
 * columnCount, rowCount and GetCell, which need no connection. The server entry is shared by all
 * access objects. CheckMirrorTable connects the same way to compare a table's row count with that
 * of a data file.
 */
#include "mysqlaccess.h"

#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "sessionenvironment.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// Owned by the access layer: the one server entry of the library, loaded before the first
// connection of each access object.
SqlServerEntry& serverEntry() {
    static SqlServerEntry entry;
    return entry;
}

} // namespace

CMySqlAccess::~CMySqlAccess() {
    rows.clear();
}

int CMySqlAccess::ReadSettings(const char* path) {
    if (path == nullptr || !sqldb_readServerList(path, &serverEntry()))
        return 0;
    // Set only after a good read, so after a failure the next Connect tries the default file
    // again.
    configLoaded = 1;
    return 1;
}

int CMySqlAccess::ReadDefaultSettings() {
    if (g_session.winBasePath.empty())
        return 0;
    std::string path = g_session.winBasePath + "/rowmirror/sqlserver.ctl";
    return ReadSettings(path.c_str());
}

int CMySqlAccess::Connect(int show) {
    if (!configLoaded && !ReadDefaultSettings())
        return 0;
    if (connection != nullptr)
        return 1;
    connection = sqldb_connect(serverEntry());
    if (connection == nullptr) {
        if (show)
            msg_box(sqldb_lastError());
        return 0;
    }
    if (mysql_select_db(connection, serverEntry().database.c_str()) != 0) {
        if (show)
            msg_box("Could not select DB");
        // Without this the next Connect would find an open connection and report success with no
        // database selected.
        Close();
        return 0;
    }
    return 1;
}

int CMySqlAccess::Query(const char* statement, int append) {
    if (!Connect(1))
        return 0;
    // Session state ends with its connection, and each query closes its own, so kSqlUserVariables
    // is run again before every statement.
    if (!sqldb_run(connection, kSqlUserVariables) || !sqldb_run(connection, statement ? statement : "")) {
        std::string error = sqldb_lastError();
        Close();
        if (showMessages)
            msg_box(error);
        return 0;
    }
    MYSQL_RES* result = mysql_store_result(connection);
    if (result == nullptr) {
        // A null result is normal for a statement that returns no rows; a column count other than
        // zero means that rows were due and could not be read.
        if (mysql_field_count(connection) != 0) {
            // The text is copied first because the buffer of mysql_error belongs to the connection
            // that Close ends.
            std::string error = std::string(mysql_error(connection)) + "\n";
            Close();
            if (showMessages)
                msg_box(error);
            return 0;
        }
        columnCount = 0;
        rowCount = 0;
        Close();
        return 1;
    }
    columnCount = static_cast<int>(mysql_num_fields(result));
    rowCount = static_cast<int>(mysql_num_rows(result));
    if (!append)
        rows.clear();
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        // With either callback nothing is stored. The row pointers last only until the result is
        // freed, and SQL NULL reaches a callback as a null pointer but is stored as an empty
        // string.
        if (rowCallback) {
            rowCallback(row);
        } else if (rowCallbackData) {
            rowCallbackData(row, userData);
        } else {
            std::vector<std::string> cells;
            cells.reserve(static_cast<std::size_t>(columnCount));
            for (int c = 0; c < columnCount; ++c)
                cells.emplace_back(row[c] ? row[c] : "");
            rows.push_back(std::move(cells));
        }
    }
    mysql_free_result(result);
    Close();
    // With append the count covers all stored rows: 3 kept and 2 read give 5.
    if (append)
        rowCount = static_cast<int>(rows.size());
    return 1;
}

int CMySqlAccess::QueryBound(const char* statement, const std::vector<std::string>& values, int append) {
    if (values.empty())
        return Query(statement, append);
    if (!Connect(1))
        return 0;
    std::string error;
    MYSQL_STMT* prepared = nullptr;
    // Ends a failed call in the needed order: the statement is closed before its connection, and
    // the message is shown last. The text is a copy, so it survives both.
    auto fail = [&](const std::string& text) {
        error = text.empty() ? std::string("SQL statement failed") : text;
        if (prepared)
            mysql_stmt_close(prepared);
        Close();
        if (showMessages)
            msg_box(error + "\n");
        return 0;
    };
    if (!sqldb_run(connection, kSqlUserVariables)) {
        error = sqldb_lastError();
        Close();
        if (showMessages)
            msg_box(error);
        return 0;
    }
    const std::string text = statement ? statement : "";
    prepared = mysql_stmt_init(connection);
    if (!prepared || mysql_stmt_prepare(prepared, text.c_str(), text.size()) != 0)
        return fail(prepared ? mysql_stmt_error(prepared) : mysql_error(connection));
    // The client library reads one bind entry for each placeholder, so with 3 placeholders and 2
    // values it would read past the end of params.
    if (mysql_stmt_param_count(prepared) != values.size())
        return fail("SQL statement has " + std::to_string(mysql_stmt_param_count(prepared)) + " placeholders for " +
                    std::to_string(values.size()) + " values");
    std::vector<MYSQL_BIND> params(values.size());
    // Sized in full before the loop, since params keeps pointers into lengths and growth would
    // move them.
    std::vector<unsigned long> lengths(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        params[i] = MYSQL_BIND{};
        params[i].buffer_type = MYSQL_TYPE_STRING;
        params[i].buffer = const_cast<char*>(values[i].data());
        lengths[i] = static_cast<unsigned long>(values[i].size());
        params[i].buffer_length = lengths[i];
        params[i].length = &lengths[i];
    }
    if (mysql_stmt_bind_param(prepared, params.data()) != 0 || mysql_stmt_execute(prepared) != 0)
        return fail(mysql_stmt_error(prepared));
    MYSQL_RES* meta = mysql_stmt_result_metadata(prepared);
    // No metadata means the statement returns no rows, as with an update.
    if (!meta) {
        columnCount = 0;
        rowCount = 0;
        mysql_stmt_close(prepared);
        Close();
        return 1;
    }
    columnCount = static_cast<int>(mysql_num_fields(meta));
    mysql_free_result(meta);
    const size_t columns = static_cast<size_t>(columnCount);
    std::vector<MYSQL_BIND> cells(columns);
    std::vector<std::string> buffers(columns, std::string(256, '\0'));
    std::vector<unsigned long> cellLengths(columns);
    std::vector<my_bool> nulls(columns);
    for (size_t c = 0; c < columns; ++c) {
        cells[c] = MYSQL_BIND{};
        cells[c].buffer_type = MYSQL_TYPE_STRING;
        cells[c].buffer = buffers[c].data();
        cells[c].buffer_length = static_cast<unsigned long>(buffers[c].size());
        cells[c].length = &cellLengths[c];
        cells[c].is_null = &nulls[c];
    }
    if (mysql_stmt_bind_result(prepared, cells.data()) != 0 || mysql_stmt_store_result(prepared) != 0)
        return fail(mysql_stmt_error(prepared));
    rowCount = static_cast<int>(mysql_stmt_num_rows(prepared));
    if (!append)
        rows.clear();
    for (;;) {
        const int fetched = mysql_stmt_fetch(prepared);
        if (fetched == MYSQL_NO_DATA)
            break;
        // A return for cut data is not an error here; the length test below deals with it.
        if (fetched == 1)
            return fail(mysql_stmt_error(prepared));
        std::vector<std::string> row(columns);
        for (size_t c = 0; c < columns; ++c) {
            if (nulls[c])
                continue;
            // cellLengths holds the full length even for a cut cell: 256 bytes fit the buffer,
            // while 300 are fetched again into a string of that size.
            if (cellLengths[c] <= buffers[c].size()) {
                row[c].assign(buffers[c].data(), cellLengths[c]);
                continue;
            }
            // A longer cell is fetched again whole.
            std::string whole(cellLengths[c], '\0');
            MYSQL_BIND again{};
            unsigned long length = 0;
            again.buffer_type = MYSQL_TYPE_STRING;
            again.buffer = whole.data();
            again.buffer_length = cellLengths[c];
            again.length = &length;
            if (mysql_stmt_fetch_column(prepared, &again, static_cast<unsigned>(c), 0) != 0)
                return fail(mysql_stmt_error(prepared));
            row[c] = std::move(whole);
        }
        if (rowCallback || rowCallbackData) {
            std::vector<char*> pointers(columns);
            for (size_t c = 0; c < columns; ++c)
                pointers[c] = nulls[c] ? nullptr : row[c].data();
            if (rowCallback)
                rowCallback(pointers.data());
            else
                rowCallbackData(pointers.data(), userData);
        } else {
            rows.push_back(std::move(row));
        }
    }
    mysql_stmt_close(prepared);
    Close();
    if (append)
        rowCount = static_cast<int>(rows.size());
    return 1;
}

// Builds the statement text and runs it without append. A text of 8191 characters still runs; one
// of 8192 is refused before connecting.
int CMySqlAccess::QueryFormat(const char* format, ...) {
    va_list values;
    va_start(values, format);
    std::string statement = num_vprintf(format, values);
    va_end(values);
    // A statement cut short may still parse, and then do something else than was asked.
    if (statement.size() > 8191) {
        if (showMessages)
            msg_box("SQL statement longer than 8191 characters");
        return 0;
    }
    return Query(statement.c_str(), 0);
}

// The size of rows is checked besides rowCount because a callback query counts rows it does not
// store. The pointer holds only until the rows change.
const char* CMySqlAccess::GetCell(int row, int column) const {
    if (row < 0 || column < 0 || row >= rowCount || column >= columnCount ||
        static_cast<std::size_t>(row) >= rows.size() || static_cast<std::size_t>(column) >= rows[row].size())
        return "";
    return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].c_str();
}

// Connects without messages and leaves the connection open, so CheckMirrorTable can count on it.
int CMySqlAccess::TableExists(const char* table) {
    if (connection == nullptr && !Connect(0))
        return 0;
    return sqldb_tableExists(connection, table);
}

int CMySqlAccess::CheckMirrorTable(const char* table, int ctreeFile, int tolerance, int show) {
    if (!TableExists(table)) {
        if (show && showMessages)
            msg_box(num_printf("SQL Table %s not found, please contact Tessaly Data", table ? table : ""));
        return 0;
    }
    long mirrored = sqldb_countRows(connection, table);
    long active = DATENT(ctreeFile);
    // With a tolerance of 5, 1000 mirrored and 1003 active rows pass, while 1000 and 1006 do not.
    // A negative count on either side never passes.
    if (mirrored >= 0 && active >= 0 && std::labs(mirrored - active) <= tolerance)
        return 1;
    if (show)
        msg_box(num_printf("SQL Table %s out of sync, please try again in 5 minutes\n\nIf problem persists please "
                           "contact Tessaly Data",
                           table ? table : ""));
    return 0;
}

void CMySqlAccess::Close() {
    if (connection != nullptr)
        mysql_close(connection);
    // Null marks the object as unconnected, so a second Close does nothing and the next Connect
    // opens anew.
    connection = nullptr;
}
