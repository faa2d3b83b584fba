/*
 * Gathers a small table of texts through C calls and shows it in a modal grid. The calls write
 * into one process-wide model. The dialog's constructor copies that model into a CReportCtrl and
 * empties its columns and rows, and closing the dialog resets the model, sort included. Columns
 * have to be declared before rows, because a row takes no more cells than there are columns when
 * it is added. Title, minimum size and header flag survive a showing and apply to the next one
 * until they are set again.
 */
#include "quickdumpdlg.h"

#include "exportframe.h"
#include "qorcommon.h"

#include "ansitext.h"
#include "reportctrl.h"
#include "resources.h"
#include "windowhelpers.h"

#include <QApplication>
#include <QHeaderView>

#include <algorithm>
#include <cstdarg>

namespace {

// Null becomes an empty text. The limit counts bytes, not characters.
std::string cut(const char* text, std::size_t length) {
    std::string t = text ? text : "";
    if (t.size() > length)
        t.resize(length);
    return t;
}

} // namespace

void QuickDumpModel::reset() {
    columns.clear();
    rows.clear();
    // -1 stands for no sort: the dialog then keeps the rows in the order they were added.
    sortColumn = -1;
    sortDirection = 1;
}

QuickDumpModel& quickdump_model() {
    // Owned by the quick dump: the grid model between the calls, for the library's lifetime.
    static QuickDumpModel model;
    return model;
}

// Widths {10, 20} at 7 pixels a character make 32 characters, so 224 pixels, which a minimum of
// 250 raises to 250. Ten rows with headers want 330 pixels. The minimums are applied after the
// caps, so a minimum width above 800 wins over the cap.
QSize quickdump_windowSize(const std::vector<int>& columnWidths, int rows, int minWidth, int minHeight,
                           bool headers, double charWidth) {
    long long characters = 0;
    for (int w : columnWidths)
        characters += w + 1;
    int width = std::min(static_cast<int>(charWidth * static_cast<double>(characters)), 800);
    width = std::max(width, minWidth);
    int height = std::min(25 * rows + 80 - (headers ? 0 : 20), 600);
    height = std::max(height, minHeight);
    return QSize(width, height);
}

CQuickDumpDlg::CQuickDumpDlg(QWidget* owner) : QDialog(owner) {
    QuickDumpModel& m = quickdump_model();
    setObjectName("CQuickDumpDlg");
    setWindowTitle(ui_fromAnsi(m.title));
    res_setWindowIcon(this);
    list_ = new CReportCtrl(this);
    list_->setObjectName("5021");
    if (!m.showHeaders)
        list_->ModifyStyle(0, LVS_NOCOLUMNHEADER);
    // The widths are kept apart from the model because its columns are cleared before the window
    // is sized and the zero-width columns are hidden.
    std::vector<int> widths;
    for (const QuickDumpColumn& c : m.columns) {
        CReportColumnDef definition;
        definition.title = c.title;
        definition.type = c.type;
        definition.width = c.width;
        const int column = list_->AddColumn(definition);
        // A format of -1 leaves the column with the alignment AddColumn gave it.
        if (c.format != -1)
            list_->SetColumnAlignment(column, c.format);
        widths.push_back(c.width);
    }
    for (const std::vector<std::string>& cells : m.rows) {
        // InsertRow takes the first cell and gives the row index that the remaining cells are set
        // by. A row without cells still gets its line.
        const int row = list_->InsertRow(-1, cells.empty() ? "" : cells[0].c_str());
        for (std::size_t c = 1; c < cells.size(); ++c)
            list_->SetCellText(row, static_cast<int>(c), cells[c].c_str());
    }
    if (m.sortColumn != -1)
        list_->SortByColumn(m.sortColumn, m.sortDirection != 0);
    list_setExplorerStyle(list_);
    list_->SetRowHeight(24);
    list_->SetAlternateRowColor(true, static_cast<ColorRef>(-2));
    // Counted before the rows are cleared; the window's height depends on it.
    const int rows = static_cast<int>(m.rows.size());
    // What the list now holds is no longer the model's.
    m.columns.clear();
    m.rows.clear();
    resize(quickdump_windowSize(widths, rows, m.minWidth, m.minHeight, m.showHeaders != 0, list_->charWidth()));
    list_->setGeometry(rect());
    list_->FitColumnsToClient(1, 0);
    for (int c = 0; c < static_cast<int>(widths.size()); ++c)
        list_->setColumnHidden(c, widths[static_cast<std::size_t>(c)] == 0);
}

// Accepting, rejecting and closing the dialog come through here, so the model is already reset
// when exec() returns to _quickdumpShow().
void CQuickDumpDlg::done(int result) {
    list_->DeleteRows(RPT_ALL);
    list_->DeleteAllColumns();
    quickdump_model().reset();
    QDialog::done(result);
}

// The list knows its client width only once it is shown.
void CQuickDumpDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    list_->setGeometry(rect());
    list_->FitColumnsToClient(1, 0);
}

void CQuickDumpDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    list_->setGeometry(rect());
    list_->FitColumnsToClient(1, 0);
}

extern "C" {

void _quickdumpDefaults(const char* title, int minWidth, int minHeight, int showHeaders) {
    QuickDumpModel& m = quickdump_model();
    m.title = cut(title, QuickDumpModel::kMaxTitle);
    m.minWidth = minWidth;
    m.minHeight = minHeight;
    m.showHeaders = showHeaders;
}

int _quickdumpAddColumn(const char* title, int type, int width, int format) {
    QuickDumpModel& m = quickdump_model();
    // A sixteenth column is not taken; those held stay as they are.
    if (m.columns.size() < QuickDumpModel::kMaxColumns)
        m.columns.push_back({cut(title, QuickDumpModel::kMaxTitle), type, width < 0 ? 0 : width, format});
    // The format comes back whether or not the column was taken.
    return format;
}

// The cells end at a null pointer or when each declared column has one. A call with fewer texts
// than columns must therefore end with a null pointer.
void _quickdumpAddRowEx(const char* cell, ...) {
    QuickDumpModel& m = quickdump_model();
    if (m.rows.size() >= QuickDumpModel::kMaxRows)
        return;
    std::vector<std::string> cells;
    va_list args;
    va_start(args, cell);
    const char* text = cell;
    while (text && cells.size() < m.columns.size()) {
        cells.push_back(cut(text, QuickDumpModel::kMaxCell));
        // The next argument is read only while a column is still free. With three columns, "a",
        // "b", null stores two cells, while "a", "b", "c" stops without looking for a fourth
        // argument.
        if (cells.size() < m.columns.size())
            text = va_arg(args, const char*);
    }
    va_end(args);
    m.rows.push_back(std::move(cells));
}

void _quickdumpSetData(int row, int column, const char* text) {
    QuickDumpModel& m = quickdump_model();
    // Rows count from 1 and columns from 0. A position outside the table is ignored, so this call
    // never adds a row.
    if (row < 1 || row > static_cast<int>(m.rows.size()) || column < 0 ||
        column >= static_cast<int>(m.columns.size()))
        return;
    std::vector<std::string>& cells = m.rows[static_cast<std::size_t>(row - 1)];
    // A row added with fewer cells grows with empty texts up to the wanted column.
    if (cells.size() <= static_cast<std::size_t>(column))
        cells.resize(static_cast<std::size_t>(column) + 1);
    cells[static_cast<std::size_t>(column)] = cut(text, QuickDumpModel::kMaxCell);
}

void _quickdumpSort(int column, int direction) {
    quickdump_model().sortColumn = column;
    quickdump_model().sortDirection = direction;
}

int _quickdumpReset() {
    quickdump_model().reset();
    return 0;
}

void _quickdumpShow() {
    if (!common_haveApplication())
        return;
    common_sessionSetUp(SetUpTheme);
    CQuickDumpDlg dialog(QApplication::activeWindow());
    dialog.exec();
}

} // extern "C"
