/*
 * Runs a statement over a MySQL connection and shows its rows in a report list. FillFromQuery
 * clears the list, connects, runs the statement, sets up columns if asked to, and passes each row
 * to a callback or writes it as cells or key/value rows. The connection is opened and closed
 * within each fill.
 */
#include "sqlresultlist.h"

#include "codepage.h"
#include "msgseam.h"
#include "qorcommon.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

SqlResultColumn sqlresult_column(int fieldType, unsigned long declaredLength, const char* name) {
    SqlResultColumn column{'@', 0};
    // Type 5 has to be tested before the range 0 to 9, which contains it.
    if (fieldType == 5)
        column.type = 'C';
    else if ((fieldType >= 0 && fieldType <= 9) || fieldType == 13 || fieldType == 246)
        column.type = 'B';
    // The cap comes before the cast, since a declared length of 4294967295 would turn into -1 and
    // end up at the minimum width 2; capped to 1000, it ends at 20.
    column.width = column.type == '@' ? static_cast<int>(std::min<unsigned long>(declaredLength, 1000)) : 10;
    if (name && (std::strcmp(name, "rowid") == 0 || std::strcmp(name, "CtreeDRN") == 0))
        column.width = 5;
    column.width = std::clamp(column.width, 2, 20);
    return column;
}

// Key/value rows name their field in bold markup, which the list draws.
CSqlResultList::CSqlResultList(QWidget* parent) : CReportCtrl(parent) {
    setOwnerDrawnCells(1);
}

// Old rows go before the connection is tried, so unless keepRows is set a failure leaves the list
// empty.
void CSqlResultList::FillFromQuery(const char* statement, int keepRows) {
    if (!keepRows)
        DeleteRows(RPT_ALL);
    int listColumns = 0;
    if (autoColumns)
        DeleteAllColumns();
    else
        listColumns = GetColumnCount();

    if (!access.Connect(showMessages))
        return;
    if (!sqldb_run(access.connection, kSqlUserVariables) ||
        !sqldb_run(access.connection, statement ? statement : "")) {
        std::string error = sqldb_lastError();
        access.Close();
        if (showMessages)
            msg_box(error);
        return;
    }
    result = mysql_store_result(access.connection);
    // A statement that yields no result set ends here without a message.
    if (result == nullptr) {
        access.Close();
        return;
    }
    // Painting stays off while rows are added, so any return put in between here and the end must
    // turn it on again.
    setUpdatesEnabled(false);

    const unsigned fieldCount = mysql_num_fields(result);
    bool rowKey = false;
    if (autoColumns) {
        if (keyValueMode) {
            AddColumn({"", '@', 15, ""});
        } else {
            for (unsigned i = 0; i < fieldCount; ++i) {
                MYSQL_FIELD* field = mysql_fetch_field_direct(result, i);
                if (std::strcmp(field->name, "DRN") == 0) {
                    rowKey = true;
                    continue;
                }
                SqlResultColumn column = sqlresult_column(field->type, field->length, field->name);
                AddColumn({field->name, column.type, column.width,
                           column.type == '@' ? "" : "##,###,###.##"});
            }
        }
    } else if (fieldCount > 0 && std::strcmp(mysql_fetch_field_direct(result, 0)->name, "DRN") == 0) {
        rowKey = true;
    }
    const int pairColumns = autoColumns ? static_cast<int>(fieldCount) : listColumns;

    // Cells of the mirror are Windows-1252 already; the list takes the data files' code page.
    auto cellText = [](const char* cell) { return text_ansiToOem(cell ? cell : ""); };
    mysql_field_seek(result, 0);
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        // A callback takes over the whole row: nothing is inserted here, and rowCallback wins if
        // both are set.
        if (rowCallback) {
            rowCallback(row);
        } else if (rowCallbackData) {
            rowCallbackData(row, userData);
        } else if (keyValueMode) {
            for (unsigned i = 0; i < fieldCount; ++i) {
                if (pairColumns == 2) {
                    std::string name = std::string("<b>") + mysql_fetch_field_direct(result, i)->name + "</b>";
                    int r = InsertRow(GetRowCount(), text_ansiToOem(name).c_str());
                    // A null value still gets its row with the name when there are two columns;
                    // otherwise it gets none.
                    if (row[i])
                        SetCellText(r, 1, cellText(row[i]).c_str());
                } else if (row[i]) {
                    InsertRow(GetRowCount(), cellText(row[i]).c_str());
                }
            }
        } else {
            int r = InsertRow(GetRowCount(), "");
            int column = 0;
            for (unsigned i = 0; i < fieldCount; ++i) {
                // A leading DRN becomes the row key, so column runs one behind i: DRN, Name, Total
                // fill the key, cell 0 and cell 1.
                if (i == 0 && rowKey) {
                    SetRowKey(r, row[0] ? std::atoi(row[0]) : 0);
                    continue;
                }
                SetCellText(r, column++, cellText(row[i]).c_str());
            }
        }
    }
    mysql_free_result(result);
    // The member is public, so it must not keep pointing at the freed result.
    result = nullptr;
    setUpdatesEnabled(true);
    viewport()->update();
    _messagewindow_settext("");
    access.Close();
}
