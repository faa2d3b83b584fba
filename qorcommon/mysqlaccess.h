#pragma once
// The library's access to the SQL mirror: connect, run a statement, keep its rows as text cells
// (or hand each row to a callback), and check that a mirror table is in step with its data file.
// A connection is held only during a call; failures are shown where the flags allow.

#include "sqldb.h"

#include <string>
#include <vector>

class CMySqlAccess {
public:
    using RowCallback = void (*)(MYSQL_ROW cells);
    using RowCallbackData = void (*)(MYSQL_ROW cells, void* userData);

    CMySqlAccess() = default;
    virtual ~CMySqlAccess();
    CMySqlAccess(const CMySqlAccess&) = delete;
    CMySqlAccess& operator=(const CMySqlAccess&) = delete;

    // Reads the server settings into the library's one server entry; 1 on success, 0 when the
    // file cannot be opened.
    int ReadSettings(const char* path);
    // ReadSettings of "<winbasepath>/rowmirror/sqlserver.ctl".
    int ReadDefaultSettings();
    // 1 when a connection is open (an open one is reused).
    int Connect(int showMessages);
    // Runs the statement after the five running-total variables; 1 on success.
    int Query(const char* statement, int append);
    // The same for a statement whose '?' placeholders take the values, bound in order: no value
    // is ever part of the statement's text. Without values it is Query.
    int QueryBound(const char* statement, const std::vector<std::string>& values, int append);
    int QueryFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The stored cell; empty outside the rows and columns of the last statement.
    const char* GetCell(int row, int column) const;
    // Connects quietly when needed; 1 when the table exists.
    int TableExists(const char* table);
    // 1 when the mirror table exists and its rows differ from the active records of the open
    // data file by at most the tolerance.
    int CheckMirrorTable(const char* table, int ctreeFile, int tolerance, int show);
    void Close();

    int showMessages = 1;
    int configLoaded = 0;
    void* userData = nullptr;
    RowCallback rowCallback = nullptr;
    RowCallbackData rowCallbackData = nullptr;
    int columnCount = -1;
    int rowCount = -1;
    std::vector<std::vector<std::string>> rows;
    MYSQL* connection = nullptr;
};

// The statement that every query runs first: five user variables statements may use as
// running totals.
inline constexpr const char* kSqlUserVariables =
    "SET @user1:=0.00,@user2:=0.00,@user3:=0.00,@user4:=0.00,@user5:=0.00;";
