#pragma once
// A list filled straight from a statement over the SQL mirror: the statement's columns become
// the list's (typed by their MySQL field types), or its rows fill the list's own columns, or, in
// key/value form, each field becomes a row.

#include "mysqlaccess.h"
#include "reportctrl.h"

class CSqlResultList : public CReportCtrl {
    Q_OBJECT
public:
    explicit CSqlResultList(QWidget* parent = nullptr);

    int Connect(int show) { return access.Connect(show); }
    void Close() { access.Close(); }
    // Fills the list from the statement; keepRows adds to the rows already there.
    void FillFromQuery(const char* statement, int keepRows);

    CMySqlAccess access;
    MYSQL_RES* result = nullptr;
    int autoColumns = 1;
    int showMessages = 1;
    int keyValueMode = 0;
    void* userData = nullptr;
    CMySqlAccess::RowCallback rowCallback = nullptr;
    CMySqlAccess::RowCallbackData rowCallbackData = nullptr;
};

// The column a result field becomes: its type letter and width in characters.
struct SqlResultColumn {
    int type;
    int width;
};
SqlResultColumn sqlresult_column(int fieldType, unsigned long declaredLength, const char* name);
