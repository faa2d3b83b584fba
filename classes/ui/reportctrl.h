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
class CQOR_Input;
class CReportHeaderCtrl;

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

// The mouse messages and key flags the list hands its parent (RPT_MOUSE_BUTTON, RPT_ROW_CHECKED).
constexpr int WM_LBUTTONDOWN = 0x0201;
constexpr int WM_LBUTTONUP = 0x0202;
constexpr int WM_LBUTTONDBLCLK = 0x0203;
constexpr int WM_RBUTTONDOWN = 0x0204;
constexpr int WM_RBUTTONDBLCLK = 0x0206;
constexpr int WM_MBUTTONDOWN = 0x0207;
constexpr int WM_MBUTTONDBLCLK = 0x0209;
constexpr int MK_LBUTTON = 0x0001;
constexpr int MK_RBUTTON = 0x0002;
constexpr int MK_SHIFT = 0x0004;
constexpr int MK_CONTROL = 0x0008;
constexpr int MK_MBUTTON = 0x0010;
// A click on a clickable cell of an ellipsis column tells the parent as a right click of the
// list would: message WM_NOTIFY, wParam the list's control id, lParam NM_RCLICK.
constexpr int WM_NOTIFY = 0x004E;
constexpr int NM_RCLICK = -5;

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
    // The text colour of a cell (column -1: the whole row); kNoColor takes the window's text colour.
    void SetCellTextColor(int row, int column, ColorRef colour, bool redraw);
    ColorRef GetCellTextColor(int row, int column) const;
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

    // In-place editing.
    using EditCallback = std::function<void(int row, int column, CReportCtrl* list, CQOR_Input* editor)>;
    void EnableEdit(int mode);
    int editMode() const { return editMode_; }
    void SetCellEditableFlag(int row, int column, int editable);
    void SetCellEditType(int row, int column, int type, int length, int options);
    void SetCellEditable(int row, int column, int editable, int type, int length, int options);
    void SetCellEditor(int row, int column, int kind, int parameter, int flags,
                       std::function<void(QWidget* combo)> fill);
    int IsEditing() const;
    int StartEdit(int row, int column);
    int EndEdit(bool commit);
    CReportEditRecord* GetCellEditRecord(int row, int column);
    void SetFocusCell(int row, int column);
    int focusCellRow() const { return focusRow_; }
    int focusCellColumn() const { return focusColumn_; }
    int editRow() const { return editRow_; }
    int editColumn() const { return editColumn_; }
    void EnableCheckBoxes(int mode);
    // Advanced edit: a focus cell moved by the arrow keys, drop-down cell editors allowed.
    void setGridMode(int on) { gridMode_ = on; }
    int gridMode() const { return gridMode_; }
    void setEditCallback(EditCallback callback) { editCallback_ = std::move(callback); }
    // While editing, Tab and Enter move down (Shift: up) instead of right.
    void setVerticalTabEnter(int on) { verticalTabEnter_ = on; }
    // Edit notifications carry (column << 16 | row) and the control id.
    void setNotifyById(int on) { notifyById_ = on; }
    // After a committed edit the stored value goes into the cell's bound buffer.
    void setCopyBackEdits(int on) { copyBack_ = on; }
    // A caller buffer of size bytes that receives the cell's stored value after an edit.
    void SetCellBoundBuffer(int row, int column, char* buffer, std::size_t size);
    // Rows with equal tags select together; mode 1 also forgets the current group at every click.
    void setGroupSelect(int mode) { groupSelect_ = mode; }
    // With group selection: selecting a group first deselects everything.
    void setExclusiveGroups(int on) { exclusiveGroups_ = on; }
    int currentGroupTag() const { return groupTag_; }
    void SetRowFlags(int row, int flags);
    CQOR_Input* editor() const { return editor_; }

    // Drawing, hover, drag and drop, tooltips.
    using TooltipCallback = std::function<void(CReportCtrl* list, int row, int column, char* text)>;
    static constexpr int kTooltipSize = 2048;
    static constexpr int kHoverMs = 750;
    void ClearSpans();
    // Merges the cells from (left column, top row) to (right column, bottom row); the top-left
    // cell is drawn over all of them.
    void AddSpan(int left, int top, int right, int bottom);
    const std::vector<QRect>& spans() const { return spans_; }
    // The list onto which rows of this one may be dragged (possibly this list); none: no drag.
    void setDropTarget(CReportCtrl* target) { dropTarget_ = target; }
    int isDragging() const { return dragging_; }
    int wasDropped() const { return dropped_; }
    void setTooltips(int on, TooltipCallback callback);
    // Selected rows are drawn unselected except during a drag.
    void setSelectionOnlyWhileDragging(int on) { selectionOnlyDragging_ = on; }
    void setClickableColumns(int on) { clickableColumns_ = on; }
    int mouseInside() const { return mouseInside_; }
    QPoint lastMousePosition() const { return lastMouse_; }
    CReportHeaderCtrl* headerCtrl() const { return header_; }
    // The tooltip text of the cell under the point (client coordinates), asked of the callback;
    // empty when tooltips are off or the point is on no cell.
    std::string TooltipTextAt(const QPoint& point);
    // True when the row is drawn as hovered.
    bool rowHovered(int row) const;
    // The check box of a row in column 0, in viewport coordinates.
    QRect checkBoxRect(int row) const;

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void changeEvent(QEvent* event) override;

private:
    friend class CReportCellDelegate;
    // Keys of PreTranslateMessage: true when the key was consumed.
    bool translateKey(QKeyEvent* event);
    void mouseButton(QMouseEvent* event, int message, bool left);
    void checkChanged(int row, bool before, bool after, int message);
    void uncheckOthers(int row);
    void notifyEdit(int message, int row, int column);
    void moveEditTo(int row, int column, bool reopen);
    void deselectAll();
    void selectGroup(int row, bool select);
    void repaintCell(int row, int column);
    // Sets the back (text false) or text colour of the cells SetCellBackColor's rule names.
    void paintCells(int row, int column, ColorRef colour, bool text);
    void beginDrag(int row, int column, const QPoint& point);
    void dragMove(const QPoint& global);
    void endDrag(const QPoint& global);
    void restoreDropCell();
    int keyFlags(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) const;
    long long sendToParent(int message, long long wParam, long long lParam);
    // The state of every row at once, for the operations that visit them all.
    std::vector<int> allRowStates() const;
    // Selects exactly the rows marked, in one step.
    void applySelection(const std::vector<char>& selected);
    void applyStyle();
    int pixelWidth(int widthChars) const;
    int clientWidth() const;
    bool validColumn(int column) const;
    // A new cell's record; a column's own cell also carries the column's type and length.
    CReportCellData newCellData(int column, bool withColumnType) const;
    void selectRow(int row, bool select);
    void focusRow(int row, bool focus);
    void checkRow(int row, bool checked);
    void setupDrawing();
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

    CReportHeaderCtrl* header_ = nullptr;
    // Editing.
    CQOR_Input* editor_ = nullptr;
    int editMode_ = 0;
    int cellRecords_ = 0;
    int gridMode_ = 0;
    int focusRow_ = -1;
    int focusColumn_ = -1;
    int editRow_ = -1;
    int editColumn_ = -1;
    int editorAlignment_ = 0;
    int verticalTabEnter_ = 0;
    int notifyById_ = 0;
    int copyBack_ = 0;
    EditCallback editCallback_;
    int groupSelect_ = 0;
    int exclusiveGroups_ = 0;
    int groupTag_ = -1;
    int updating_ = 0;
    QPoint pressPoint_;
    int pressRow_ = -1;
    int pressColumn_ = -1;
    // Drawing and the mouse.
    int mouseInside_ = 0;
    QPoint lastMouse_{-1, -1};
    QTimer* hoverTimer_ = nullptr;
    int selectionOnlyDragging_ = 0;
    int clickableColumns_ = 0;
    std::vector<QRect> spans_;
    // Drag and drop.
    QPointer<CReportCtrl> dropTarget_;
    QWidget* dragImage_ = nullptr;
    int dragging_ = 0;
    int dragRow_ = -1;
    int dragColumn_ = -1;
    int dropRow_ = -1;
    int dropColumn_ = -1;
    ColorRef dropSaved_ = 0;
    std::vector<ColorRef> dropRowSaved_;
    int dropped_ = 0;
    // Tooltips.
    int tooltipsOn_ = 0;
    TooltipCallback tooltipCallback_;
    std::array<char, kTooltipSize> tooltipText_{};
};
