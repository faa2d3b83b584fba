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
        Close();
        return 0;
    }
    return 1;
}

int CMySqlAccess::Query(const char* statement, int append) {
    if (!Connect(1))
        return 0;
    if (!sqldb_run(connection, kSqlUserVariables) || !sqldb_run(connection, statement ? statement : "")) {
        std::string error = sqldb_lastError();
        Close();
        if (showMessages)
            msg_box(error);
        return 0;
    }
    MYSQL_RES* result = mysql_store_result(connection);
    if (result == nullptr) {
        if (mysql_field_count(connection) != 0) {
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
    if (append)
        rowCount = static_cast<int>(rows.size());
    return 1;
}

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

const char* CMySqlAccess::GetCell(int row, int column) const {
    if (row < 0 || column < 0 || row >= rowCount || column >= columnCount ||
        static_cast<std::size_t>(row) >= rows.size() || static_cast<std::size_t>(column) >= rows[row].size())
        return "";
    return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].c_str();
}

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
    connection = nullptr;
}
