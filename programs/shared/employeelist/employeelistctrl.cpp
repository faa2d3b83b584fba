/*
 * Turns master-record fields into the marked-up rows of a list with one or two columns.
 * SetupColumns comes first: it creates the columns that rows write to and sets m_payColumn, which
 * SetEmployeeRow and resizeEvent consult. AddEmployee goes through SetEmployeeRow with row -1, and
 * the record address stored there as the row's key is what FindByData searches for.
 */
#include "employeelistctrl.h"

#include "paymast.h"
#include "themecolors.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPalette>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kPayPeriodField = 8, kPayCategoryField = 14;

// Null gives an empty string, and so does a text of blanks. Only spaces are cut, so "  Ann "
// becomes "Ann" but a tab would stay.
std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    size_t start = s.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : s.substr(start);
}

// "00042" becomes "42"; a number made only of zeros comes out empty, not as "0".
std::string withoutLeadingZeros(const char* number) {
    std::string s = trimmed(number);
    size_t first = s.find_first_not_of('0');
    return first == std::string::npos ? std::string() : s.substr(first);
}

} // namespace

CEmployeeListCtrl::CEmployeeListCtrl(QWidget* parent) : CReportCtrl(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    SetRowHeight(30);
    const QColor window = palette().color(QPalette::Base);
    // Two percent darker than the base colour: 255 becomes 249. The multiplication has to come
    // first, as 98 / 100 alone is 0 in whole numbers.
    SetAlternateRowColor(true, rgbColor(window.red() * 98 / 100, window.green() * 98 / 100, window.blue() * 98 / 100));
}

void CEmployeeListCtrl::SetupColumns(bool showPayColumn) {
    m_payColumn = showPayColumn;
    DeleteAllColumns();
    CReportColumnDef employee;
    employee.title = "Employee";
    employee.width = 16;
    AddColumn(employee);
    if (showPayColumn) {
        CReportColumnDef pay;
        pay.title = "";
        pay.width = 10;
        AddColumn(pay);
    }
}

std::string CEmployeeListCtrl::NameText(const char* name, const char* number) {
    return trimmed(name) + "<br><font color=#A0A0A0>" + withoutLeadingZeros(number) + "</font>";
}

std::string CEmployeeListCtrl::PayText(const char* category, const char* period) {
    // Only the first character counts, and null, empty or unknown categories fall through to
    // "Hourly".
    const char c = category ? category[0] : ' ';
    const char* type = c == 'S' ? "Salary" : c == 'C' ? "Commission" : "Hourly";
    const std::string p = trimmed(period);
    // Compared as text, so "12 " matches once trimmed but "012" does not; an unlisted period
    // leaves the second line empty.
    const char* frequency = p == "10"   ? "10/Year"
                            : p == "12" ? "Monthly"
                            : p == "13" ? "13/Year"
                            : p == "24" ? "Semi-Monthly"
                            : p == "26" ? "Bi-Weekly"
                            : p == "52" ? "Weekly"
                                        : "";
    return std::string("<font color=#A0A0A0>") + type + "<br>" + frequency + "</font>";
}

int CEmployeeListCtrl::SetEmployeeRow(long address, FieldSlots fields, int row) {
    if (row < 0)
        row = InsertRow(GetRowCount(), "");
    // Both pointers are in use at once, so the callback's second call must not overwrite the text
    // its first call returned.
    SetItemTextRaw(row, 0, NameText(fields(EMP_NAME), fields(EMP_NUMBER)).c_str());
    if (m_payColumn)
        SetItemTextRaw(row, 1, PayText(fields(kPayCategoryField), fields(kPayPeriodField)).c_str());
    // FindByData applies the same cast to its address, which is what makes the two keys match.
    SetRowKey(row, static_cast<int>(address));
    return row;
}

int CEmployeeListCtrl::AddEmployee(long address, FieldSlots fields, bool ensureVisible) {
    const int row = SetEmployeeRow(address, fields, -1);
    if (ensureVisible)
        EnsureCellVisible(row, 0, false);
    return row;
}

int CEmployeeListCtrl::FindByData(long address, bool ensureVisible) {
    const int row = FindRowByKey(static_cast<int>(address));
    if (row >= 0 && ensureVisible)
        EnsureCellVisible(row, 0, false);
    return row;
}

int CEmployeeListCtrl::ClearSelection() {
    QItemSelectionModel* selection = selectionModel();
    if (!selection)
        return 0;
    // Counted before clearing, since afterwards the answer would be 0.
    const int count = static_cast<int>(selection->selectedRows().size());
    selection->clearSelection();
    return count;
}

void CEmployeeListCtrl::resizeEvent(QResizeEvent* event) {
    CReportCtrl::resizeEvent(event);
    // A single column fills the whole view; with the pay column shown the widths stay as set. The
    // count is tested because a resize can arrive before SetupColumns.
    if (GetColumnCount() > 0 && !m_payColumn)
        setColumnWidth(0, viewport()->width());
}
