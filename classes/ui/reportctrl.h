#pragma once
// The one list of the system: every list of employees, payments, codes, search results and
// history lines. Columns are typed with the field-type letters of the record layouts: a caller
// hands a cell the stored form of a field and the list shows its display form, and reads the
// stored form back from what is shown. Each row carries a row data record owned by the list.
//
// Texts passed in and out are single-byte in the OEM code page of the data files; the cells
// hold them in the Windows code page, as shown. Operations on a row or column outside the list
// return 0, -1 or an empty text and change nothing.

#include "reportmodel.h"
#include "reportrowdata.h"
#include "themecolors.h"

#include <QPointer>
#include <QTableView>
#include <array>
#include <functional>
#include <string>
#include <vector>

class QTimer;

// Private messages the list sends to its parent (handler and signal below).
constexpr int RPT_ROW_CHECKED = 0xA710;
constexpr int RPT_SORTED = 0xA711;
constexpr int RPT_EDIT_COMMITTED = 0xA712;
constexpr int RPT_EDIT_STARTED = 0xA713;
constexpr int RPT_MOUSE_MOVE = 0xA714;
constexpr int RPT_MOUSE_HOVER = 0xA715;
constexpr int RPT_MOUSE_LEAVE = 0xA716;
constexpr int RPT_MOUSE_BUTTON = 0xA717;
constexpr int RPT_ENTER = 0xA718;
constexpr int RPT_HEADER_SUBCLASS = 0xA719;
constexpr int RPT_ROW_DROPPED = 0xA71A;
constexpr int RPT_CELL_CLICKED = 0xA71B;

// Row state bits (CountRows, FindNextRow, DeleteRows, SetRowsState): a row's state is the sum
// of 0x02 selected or else 0x04, 0x08 checked or else 0x10, 0x20 focused or else 0x40; a mask
// matches when it is non-zero and either has 0x01 (all rows) or all its bits are in the state.
constexpr int RPT_ALL = 0x01;
constexpr int RPT_SELECTED = 0x02;
constexpr int RPT_UNSELECTED = 0x04;
constexpr int RPT_CHECKED = 0x08;
constexpr int RPT_UNCHECKED = 0x10;
constexpr int RPT_FOCUSED = 0x20;
constexpr int RPT_UNFOCUSED = 0x40;
// Row state change flags (SetRowState, SetRowsState).
constexpr int RPT_SELECT = 0x02;
constexpr int RPT_DESELECT = 0x04;
constexpr int RPT_CHECK = 0x08;
constexpr int RPT_UNCHECK = 0x10;
constexpr int RPT_FOCUS = 0x20;
constexpr int RPT_UNFOCUS = 0x40;

// Window and list styles the list understands, with the values its callers pass.
constexpr unsigned WS_CHILD = 0x40000000u;
constexpr unsigned WS_VISIBLE = 0x10000000u;
constexpr unsigned WS_VSCROLL = 0x00200000u;
constexpr unsigned WS_HSCROLL = 0x00100000u;
constexpr unsigned LVS_REPORT = 0x0001u;
constexpr unsigned LVS_SMALLICON = 0x0002u;
constexpr unsigned LVS_SINGLESEL = 0x0004u;
constexpr unsigned LVS_SHOWSELALWAYS = 0x0008u;
constexpr unsigned LVS_EDITLABELS = 0x0200u;
constexpr unsigned LVS_NOSCROLL = 0x2000u;
constexpr unsigned LVS_NOCOLUMNHEADER = 0x4000u;
constexpr unsigned LVS_NOSORTHEADER = 0x8000u;
constexpr unsigned LVS_EX_GRIDLINES = 0x0001u;
constexpr unsigned LVS_EX_SUBITEMIMAGES = 0x0002u;
constexpr unsigned LVS_EX_CHECKBOXES = 0x0004u;
constexpr unsigned LVS_EX_FULLROWSELECT = 0x0020u;

// One column as AddColumn takes it: title (Windows code page), type letter, width in
// characters and number picture.
struct CReportColumnDef {
    std::string title;
    int type = '@';
    int width = 0;
    std::string picture;
};

#ifdef QORCOMMON_BUILD
// A complete row as the shared library inserts it: position, first-cell text, image, the key
// and the selected (0x02) and focused (0x01) state bits.
struct CReportItem {
    int item = -1;
    std::string text;
    int image = 0;
    long long param = 0;
    unsigned state = 0;
};
#endif

class CReportCtrl : public QTableView {
    Q_OBJECT
public:
    // The bounds of the per-column tables.
    static constexpr int kMaxColumns = 300;
    static constexpr int kMaxPicture = 20;
    static constexpr int kMaxTitle = 254;

    // Handles the list's private messages for its parent; its result is what the list's
    // operation returns where one says so (SortByColumn).
    using MessageHandler = std::function<long long(int message, long long wParam, long long lParam)>;

    // A list placed on a dialog: its style is corrected as every list's is.
    explicit CReportCtrl(QWidget* parent = nullptr);
    ~CReportCtrl() override;

    // Creation and style.
    // Creates the list as a child of the parent, over the rectangle or the parent's whole
    // client area, with the style corrected.
    bool Create(QWidget* parent, int id, const QRect* rect, unsigned style);
    unsigned GetStyle() const { return style_; }
    void ModifyStyle(unsigned remove, unsigned add, unsigned flags = 0);
    unsigned GetExtendedStyle() const { return exStyle_; }
    void SetExtendedStyle(unsigned style);
    void SetGridLines(bool on);
    int EnableHeaderSort(bool on);
    QHeaderView* GetHeader() const;
    QList<QIcon> GetImageList() const;
    void SetImageList(const QList<QIcon>& images);
    void SetRowHeight(int pixels);

    // The parent's side of the private messages: the handler answers, the signal tells.
    void setMessageHandler(MessageHandler handler) { handler_ = std::move(handler); }

    // Attributes callers set directly.
    double charWidth() const { return charWidth_; }
    void setCharWidth(double pixelsPerCharacter) { charWidth_ = pixelsPerCharacter; }
    // Rows whose cell in the sort column equals this text split the list into separately
    // sorted blocks; empty for none.
    void setSeparatorText(const std::string& text) { separator_ = text; }
    const std::string& separatorText() const { return separator_; }
    // Every cell drawn by the list itself, with cell markup.
    void setOwnerDrawnCells(int on) { ownerDrawn_ = on; }
    int ownerDrawnCells() const { return ownerDrawn_; }
    // 0 none, 1 free check boxes, 2 at most one checked row, 3 check boxes not changed by clicks.
    int checkMode() const { return checkMode_; }
    void setCheckMode(int mode) { checkMode_ = mode; }
    int sortColumn() const { return sortColumn_; }
    int sortAscending() const { return sortAscending_; }
    // Per column: 1 clickable cell, 2 ellipsis button, 4 text only on the hovered row.
    int columnFlags(int column) const;
    void setColumnFlags(int column, int flags);
    int columnType(int column) const;
    int columnWidthChars(int column) const;
    const char* columnPicture(int column) const;

    // Columns.
    int AddColumn(const CReportColumnDef& definition);
    int InsertColumn(int position, const char* title, int format, int pixelWidth, int subItem);
    bool DeleteColumn(int position);
    int DeleteAllColumns();
    int GetColumnCount() const;
    std::string GetColumnTitle(int column) const;
    bool SetColumnAlignment(int column, int format);
    int GetColumnAlignLetter(int column) const;
    int GetColumnAlignment(int column) const;
    void AutoSizeLastColumn();
    void FitColumnsToClient(int allowShrink, int noLastFill);

    // Rows.
    int InsertRow(int position, const char* text);
    bool DeleteRow(int row, bool selectNext);
    int DeleteRows(int mask);
    int MoveRow(int from, int to);
    int IsValidRow(int row) const;
    int GetRowCount() const;
    int GetRowState(int row) const;
    int CountRows(int mask) const;
    int FindNextRow(int mask, int after) const;
    int GetNextSelectedKey(int* start, int* key) const;
    int SetRowState(int row, int flags);
    int SetRowsState(int mask, int flags);
    bool SetRowCheck(int row, bool checked);
    void SetRowKey(int row, int key);
    int GetRowKey(int row) const;
    int FindRowByKey(int key) const;
    void SetRowTag(int row, int tag);
    int GetRowTag(int row) const;
    int FindRowByTag(int tag, bool fromBottom) const;
    int CountRowsWithTag(int tag) const;
    // The row's data record, none for a row outside the list.
    CReportRowData* GetRowData(int row);

    // Cells.
    void SetCellText(int row, int column, const char* text);
    void SetCellTextTyped(int row, int column, const char* text, int type, int length, const char* picture);
    void SetCellNumber(int row, int column, double value, int decimals);
    void SetCellInt(int row, int column, int value);
    void SetItemTextRaw(int row, int column, const char* text);
    // The text as shown (Windows code page).
    std::string GetItemText(int row, int column) const;
    std::string GetCellValue(int row, int column) const;
    const char* GetCellValueBuf(int row, int column) const;
    const char* GetCellValueTyped(int row, int column, int type, int length) const;
    bool SetItemImage(int row, int column, int image);
    int GetItemImage(int row, int column) const;
    void SetCellBackColor(int row, int column, ColorRef colour, bool redraw);
    ColorRef GetCellBackColor(int row, int column) const;
    void SetAlternateRowColor(bool on, ColorRef colour);
    ColorRef alternateRowColor() const { return alternate_; }

    // Sorting and finding.
    long long SortByColumn(int column, bool ascending);
    void ResetSort();
    // Compares two rows' texts in the sort column: numbers as numbers, dates and times as
    // moments, anything else byte by byte. Negative, 0 or positive.
    int CompareRows(int a, int b) const;
    int FindText(const char* text, int direction, int column, bool exact);
    bool EnsureCellVisible(int row, int column, bool partialOk);
    // Highlights one cell in yellow for the seconds; row -1 only ends the current flash. One
    // cell of the whole program is flashed at a time.
    void FlashCell(int row, int column, int seconds);

#ifdef QORCOMMON_BUILD
    // The shared library's additions.
    int InsertItem(const CReportItem& item);
    int InsertRowWithImage(int position, int image);
    // The text of rows inserted by InsertRowWithImage, asked for each time it is shown.
    void setTextCallback(std::function<std::string(int row, int column)> callback);
    int AddNameValueRow(const char* name, const char* value);
    void FillParent();
    void ModifyExtendedStyle(unsigned remove, unsigned add);
    void SetCellData(int row, int column, int value);
    int GetCellData(int row, int column) const;
    void SetColumnData(int column, long long value);
    long long GetColumnData(int column) const;
    void SetColumnWidthChars(int column, int width);
    void SetColumnAlignLetter(int column, int letter);
#endif

    CReportModel* reportModel() const {
        return model_;
    }

signals:
    void notifyParent(int message, long long wParam, long long lParam);

private:
    long long sendToParent(int message, long long wParam, long long lParam);
    // The state of every row at once, for the operations that visit them all.
    std::vector<int> allRowStates() const;
    // Selects exactly the rows marked, in one step.
    void applySelection(const std::vector<char>& selected);
    void applyStyle();
    int pixelWidth(int widthChars) const;
    bool validColumn(int column) const;
    // A new cell's record; a column's own cell also carries the column's type and length.
    CReportCellData newCellData(int column, bool withColumnType) const;
    void selectRow(int row, bool select);
    void focusRow(int row, bool focus);
    void checkRow(int row, bool checked);
    void uncheckAfter(int row);
    void onHeaderClicked(int section);
    void sortBlock(int first, int last);
    void quickSort(std::vector<int>& rows, int low, int high) const;
    int compareDirected(int a, int b) const;
    void endFlash();

    CReportModel* model_ = nullptr;
    unsigned style_ = 0;
    unsigned exStyle_ = 0;
    std::array<int, kMaxColumns> types_{};
    std::array<int, kMaxColumns> widths_{};
    std::array<std::array<char, kMaxPicture + 1>, kMaxColumns> pictures_{};
    std::array<int, kMaxColumns> columnFlags_{};
    int ownerDrawn_ = 0;
    double charWidth_ = 9.0;
    ColorRef alternate_ = kNoColor;
    std::string separator_;
    int checkMode_ = 0;
    int rowHeight_ = 0;
    int sortColumn_ = -1;
    int sortAscending_ = 1;
    MessageHandler handler_;
    QTimer* flashTimer_ = nullptr;
};
