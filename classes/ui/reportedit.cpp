// The list's grid behaviour: the typed in-place editor over a cell, its keys, the focus cell of
// advanced edit, every mouse button, check boxes and the selection of whole tag groups.

#include "reportctrl.h"

#include "codepage.h"
#include "combobox.h"
#include "input.h"
#include "msgseam.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <set>

namespace {

constexpr const char* kNoRow = "Row doesn't Exist yet!";
constexpr const char* kNoGridMode = "CReportCtrl: Advanced edit must be enabled first";
constexpr int kTwoDecimals = 0x80;
constexpr int kDropOpen = 0x10;

// std::from_chars accepts neither leading spaces nor a plus sign, so both are skipped first. It
// reads a decimal point whatever the locale and stops at the first character that does not fit: "
// +12.5kg" gives 12.5, "12,5" gives 12, and a text without a number leaves 0.
double readDouble(const std::string& text) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && *p == ' ')
        ++p;
    if (p < end && *p == '+')
        ++p;
    double value = 0.0;
    std::from_chars(p, end, value);
    return value;
}

} // namespace

// ---- edit settings

void CReportCtrl::EnableEdit(int mode) {
    // Must run before editMode_ is cleared: IsEditing() tests the mode, so afterwards EndEdit()
    // would return without committing.
    if (mode == 0 && editMode_ != 0)
        EndEdit(true);
    editMode_ = mode;
}

void CReportCtrl::SetCellEditableFlag(int row, int column, int editable) {
    if (!editable)
        EndEdit(true);
    // Row -1 stands for all rows and passes even in an empty list, where the loop below runs from
    // 0 to -1 and does nothing.
    if (row < -1 || row >= GetRowCount()) {
        msg_box(kNoRow, "", MsgOk);
        return;
    }
    if (!validColumn(column))
        return;
    int first = row == -1 ? 0 : row;
    int last = row == -1 ? GetRowCount() - 1 : row;
    for (int r = first; r <= last; ++r)
        if (CReportRowData* data = GetRowData(r))
            data->cells[static_cast<std::size_t>(column)].editable = editable;
    if (editMode_ == 0)
        editMode_ = 1;
    // From here on StartEdit() goes by the cells' own records and refuses a cell that is not
    // flagged editable.
    cellRecords_ = 1;
}

void CReportCtrl::SetCellEditType(int row, int column, int type, int length, int options) {
    if (row < -1 || row >= GetRowCount()) {
        msg_box(kNoRow, "", MsgOk);
        return;
    }
    if (!validColumn(column))
        return;
    int first = row == -1 ? 0 : row;
    int last = row == -1 ? GetRowCount() - 1 : row;
    for (int r = first; r <= last; ++r) {
        if (CReportRowData* data = GetRowData(r)) {
            CReportEditRecord& record = data->cells[static_cast<std::size_t>(column)].edit;
            record.type = type;
            record.length = length;
            record.options = options;
        }
    }
    gridMode_ = 1;
}

void CReportCtrl::SetCellEditable(int row, int column, int editable, int type, int length, int options) {
    SetCellEditableFlag(row, column, editable);
    SetCellEditType(row, column, type, length, options);
}

void CReportCtrl::SetCellEditor(int row, int column, int kind, int parameter, int flags,
                                std::function<void(QWidget* combo)> fill) {
    if (!IsValidRow(row)) {
        msg_box(kNoRow, "", MsgOk);
        return;
    }
    if (!gridMode_) {
        msg_box(kNoGridMode, "", MsgOk);
        return;
    }
    if (!validColumn(column))
        return;
    CReportEditRecord& record = GetRowData(row)->cells[static_cast<std::size_t>(column)].edit;
    record.dropDown = 1;
    record.dropKind = kind;
    record.dropParameter = parameter;
    record.dropFlags = flags;
#ifndef QORCOMMON_BUILD
    record.fill = std::move(fill);
#else
    (void)fill;
#endif
}

// The list keeps the caller's pointer, not a copy of the text, and EndEdit() writes through it
// when copyBack_ is set, so the buffer has to outlive its binding. The size includes the
// terminating zero.
void CReportCtrl::SetCellBoundBuffer(int row, int column, char* buffer, std::size_t size) {
    CReportRowData* data = GetRowData(row);
    if (!data || !validColumn(column))
        return;
    data->cells[static_cast<std::size_t>(column)].boundBuffer = buffer;
    data->cells[static_cast<std::size_t>(column)].boundSize = size;
}

void CReportCtrl::SetRowFlags(int row, int flags) {
    if (CReportRowData* data = GetRowData(row))
        data->flags = flags;
}

// Null covers records not in use, a cell out of range and a cell that may not be edited.
// StartEdit() asks only when cellRecords_ is set and then refuses on null; EndEdit() takes null as
// plain text.
CReportEditRecord* CReportCtrl::GetCellEditRecord(int row, int column) {
    if (!cellRecords_ || !validColumn(column))
        return nullptr;
    CReportRowData* data = GetRowData(row);
    if (!data || !data->cells[static_cast<std::size_t>(column)].editable)
        return nullptr;
    return &data->cells[static_cast<std::size_t>(column)].edit;
}

// There is no separate flag: the editor counts as open while editing is on and editRow_ and
// editColumn_ name a real cell. Setting them to -1 is what makes the list idle.
int CReportCtrl::IsEditing() const {
    return editMode_ != 0 && IsValidRow(editRow_) && validColumn(editColumn_) ? 1 : 0;
}

// ---- the editor

void CReportCtrl::notifyEdit(int message, int row, int column) {
    // With notifyById_ the cell is packed into one value to make room for the control's id: row 3,
    // column 2 becomes 2 * 65536 + 3 = 131075.
    if (notifyById_)
        sendToParent(message, (static_cast<long long>(column) << 16) | (row & 0xFFFF),
                     property("controlId").toInt());
    else
        sendToParent(message, row, column);
}

// Returns 1 when the editor is open on the asked cell, 0 when the cell cannot be edited. The order
// is: settle the format, commit the old edit, move the selection, set up the editor, load the
// value, notify.
int CReportCtrl::StartEdit(int row, int column) {
    if (!editMode_ || !IsValidRow(row) || !validColumn(column))
        return 0;
    if (IsEditing() && row == editRow_ && column == editColumn_)
        return 1;
    CReportEditRecord* record = nullptr;
    int type = columnType(column);
    int length = columnWidthChars(column);
    int options = 0;
    if (cellRecords_) {
        record = GetCellEditRecord(row, column);
        if (!record)
            return 0;
        // Type 0 means not set: the column's type and width are taken and stay in the record for
        // later edits.
        if (record->type == 0) {
            record->type = type;
            record->length = length;
        }
        type = record->type;
        length = record->length;
        options = record->options;
    }
    EndEdit(true);
    // The commit may have been answered by the parent with changes to the list.
    if (!IsValidRow(row) || !validColumn(column))
        return 0;
    // Fetched again because those changes may have moved the rows' data. It can now be null, which
    // the tests below allow for.
    if (cellRecords_)
        record = GetCellEditRecord(row, column);
    editRow_ = row;
    editColumn_ = column;
    // Keeps selectionChanged() from spreading the selection to the tag group while this row is
    // selected.
    updating_ = 1;
    deselectAll();
    selectRow(row, true);
    focusRow(row, true);
    updating_ = 0;

    // One editor window serves every alignment.
    int alignment = GetColumnAlignment(column);
    editorAlignment_ = alignment;
    editor_->ResetSettings();
    editor_->setFont(font());
    editor_->SetFormat(static_cast<char>(type), length, options);
    editor_->setAlignment((alignment == 2   ? Qt::AlignRight
                           : alignment == 1 ? Qt::AlignHCenter
                                            : Qt::AlignLeft) |
                          Qt::AlignVCenter);

    QRect cell = visualRect(model_->index(row, column));
    const CReportModel::Cell& shown = model_->row(row).cells[static_cast<std::size_t>(column)];
    if (column != 0 && !GetImageList().isEmpty() && shown.imageSet && shown.image >= 0)
        cell.setLeft(cell.left() + 16);
    cell.adjust(-2, -2, 2, 2);
    editor_->MoveWindowAll(cell, true);
    editor_->MoveCompanions();

    CQOR_ComboBox* combo = nullptr;
    if (record && record->dropDown) {
        combo = editor_->CreateComboBox(record->dropKind, record->dropParameter, record->dropFlags);
        if (combo) {
            // Lets eventFilter() see the combo box's keys, so Tab and Escape work from it as from
            // the editor.
            combo->installEventFilter(this);
#ifndef QORCOMMON_BUILD
            if (record->fill)
                record->fill(combo);
#endif
        }
    }
    if (record && editCallback_)
        editCallback_(row, column, this, editor_);

    // Loaded after the format and the callback, so that it meets the final settings. Cell text is
    // converted from OEM to ANSI for the editor, and EndEdit() converts it back.
    editor_->SetValue(text_oemToAnsi(GetCellValueTyped(row, column, type, length)));
    editor_->ShowWithCompanions(true);
    editor_->selectAll();
    if (combo) {
        combo->setFocus();
        if (record->dropFlags & kDropOpen)
            combo->showPopup();
    } else {
        editor_->setFocus();
    }
    notifyEdit(RPT_EDIT_STARTED, row, column);
    return 1;
}

// Returns 1 only if a value was stored. Without an open editor it does nothing, so callers need
// not test for one before they change the list.
int CReportCtrl::EndEdit(bool commit) {
    if (!IsEditing())
        return 0;
    int row = editRow_;
    int column = editColumn_;
    CQOR_ComboBox* combo = editor_->GetComboBox();
    bool hadFocus = editor_->hasFocus() || (combo && combo->hasFocus());
    if (editor_->hasFocus())
        editor_->NormalizeText();
    std::string value = text_ansiToOem(editor_->GetValueStr());
    int changed = 0;
    // An unchanged text is not written, so the sort state, the bound buffer and the parent are
    // left alone.
    if (commit && GetCellValue(row, column) != value) {
        CReportEditRecord* record = GetCellEditRecord(row, column);
        if (!record)
            SetCellText(row, column, value.c_str());
        else if (record->options & kTwoDecimals)
            SetCellNumber(row, column, readDouble(value), 2);
        else
            SetCellTextTyped(row, column, value.c_str(), record->type, record->length, nullptr);
        ResetSort();
        if (copyBack_) {
            CReportCellData& cell = GetRowData(row)->cells[static_cast<std::size_t>(column)];
            if (cell.boundBuffer && cell.boundSize > 0) {
                // The stored value is read back, as the setters above may have reformatted what
                // was typed. It is cut to fit: a buffer of 8 takes 7 characters of a longer text
                // and the zero.
                std::string stored = GetCellValue(row, column);
                std::size_t n = std::min(stored.size(), cell.boundSize - 1);
                std::memcpy(cell.boundBuffer, stored.data(), n);
                cell.boundBuffer[n] = '\0';
            }
        }
        changed = 1;
    }
    // Idle before the editor goes, so that its losing the focus ends nothing twice.
    editRow_ = editColumn_ = -1;
    if (hadFocus)
        setFocus();
    editor_->ShowWithCompanions(false);
    editor_->hide();
    if (combo)
        combo->hide();
    if (gridMode_)
        SetFocusCell(row, column);
    // Comes last because the parent may change the list in reply; moveEditTo() therefore counts
    // rows and columns only after this method returns.
    if (changed)
        notifyEdit(RPT_EDIT_COMMITTED, row, column);
    return changed;
}

// Both fields change before the repaints, as paint() compares each cell with them: the old cell
// loses its frame and the new one gains it.
void CReportCtrl::SetFocusCell(int row, int column) {
    if (!gridMode_)
        return;
    int oldRow = focusRow_, oldColumn = focusColumn_;
    focusRow_ = row;
    focusColumn_ = column;
    repaintCell(oldRow, oldColumn);
    repaintCell(row, column);
}

// The margin of 2 covers the focus frame, which reaches a pixel beyond the cell, and the area of
// the editor, which is larger than the cell by 2 on each side.
void CReportCtrl::repaintCell(int row, int column) {
    if (model_->validCell(row, column))
        viewport()->update(visualRect(model_->index(row, column)).adjusted(-2, -2, 2, 2));
}

// Mode 2 allows one checked row, so of several already checked the first is kept. Mode 3 shows
// boxes that a click cannot change, as checkChanged() puts them back.
void CReportCtrl::EnableCheckBoxes(int mode) {
    checkMode_ = mode;
    EndEdit(true);
    SetExtendedStyle(mode ? exStyle_ | LVS_EX_CHECKBOXES : exStyle_ & ~LVS_EX_CHECKBOXES);
    if (mode == 2)
        uncheckOthers(FindNextRow(RPT_CHECKED, -1));
}

// ---- keys

bool CReportCtrl::eventFilter(QObject* watched, QEvent* event) {
    bool fromEditor = watched == editor_ || (editor_ && watched == editor_->GetComboBox());
    if (fromEditor && event->type() == QEvent::ShortcutOverride && IsEditing()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt send the key as an ordinary press, handled below,
        // instead of firing a shortcut such as a dialog's Escape.
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            event->accept();
            return true;
        }
    }
    if (fromEditor && event->type() == QEvent::KeyPress && translateKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QTableView::eventFilter(watched, event);
}

void CReportCtrl::keyPressEvent(QKeyEvent* event) {
    if (translateKey(event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void CReportCtrl::moveEditTo(int row, int column, bool reopen) {
    int fromRow = editRow_, fromColumn = editColumn_;
    EndEdit(true);
    int rows = GetRowCount(), columns = GetColumnCount();
    if (rows == 0 || columns == 0)
        return;
    row = std::clamp(row, 0, rows - 1);
    column = std::clamp(column, 0, columns - 1);
    SetFocusCell(row, column);
    scrollTo(model_->index(row, column));
    // At the border the clamp leads back to the same cell and the editor stays closed: Tab in
    // column 4 of 5 asks for 5, gets 4, and the edit just ends.
    if (reopen && (row != fromRow || column != fromColumn))
        StartEdit(row, column);
}

// Returns true when the key is used up. While editing, keys commit and move the editor; in grid
// mode they move the focus cell; otherwise Enter is reported to the parent and still goes on to
// the base class.
bool CReportCtrl::translateKey(QKeyEvent* event) {
    int key = event->key();
    bool shift = event->modifiers() & Qt::ShiftModifier;
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        shift = true;
    }
    bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (IsEditing()) {
        CReportEditRecord* record = GetCellEditRecord(editRow_, editColumn_);
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && record && record->dropDown)
            return false;
        // In this mode Tab and Enter go down a row and, with Shift, up. Clearing enter makes
        // moveEditTo() reopen the editor, where a plain Enter would leave it closed.
        if (verticalTabEnter_ && (key == Qt::Key_Tab || enter)) {
            key = shift ? Qt::Key_Up : Qt::Key_Down;
            enter = false;
        }
        int row = editRow_, column = editColumn_;
        if (key == Qt::Key_Escape) {
            EndEdit(false);
            return true;
        }
        if (key == Qt::Key_Tab)
            column += shift ? -1 : 1;
        else if (key == Qt::Key_Up)
            --row;
        else if (key == Qt::Key_Down)
            ++row;
        else if (!enter)
            return false;
        moveEditTo(row, column, !enter);
        return true;
    }
    if (key == Qt::Key_Space)
        return true;
    if (gridMode_) {
        if (enter) {
            StartEdit(focusRow_, focusColumn_);
            return true;
        }
        int row = focusRow_, column = focusColumn_;
        if (key == Qt::Key_Left)
            --column;
        else if (key == Qt::Key_Right)
            ++column;
        else if (key == Qt::Key_Up)
            --row;
        else if (key == Qt::Key_Down)
            ++row;
        else
            return false;
        int rows = GetRowCount(), columns = GetColumnCount();
        if (rows > 0 && columns > 0) {
            row = std::clamp(row, 0, rows - 1);
            column = std::clamp(column, 0, columns - 1);
            SetFocusCell(row, column);
            scrollTo(model_->index(row, column));
        }
        return true;
    }
    if (enter)
        sendToParent(RPT_ENTER, 0, 0);
    return false;
}

// ---- mouse buttons

int CReportCtrl::keyFlags(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) const {
    int flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

void CReportCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        mouseButton(event, WM_LBUTTONDOWN, true);
    else if (event->button() == Qt::RightButton)
        mouseButton(event, WM_RBUTTONDOWN, false);
    else if (event->button() == Qt::MiddleButton)
        mouseButton(event, WM_MBUTTONDOWN, false);
    else
        QTableView::mousePressEvent(event);
}

void CReportCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        mouseButton(event, WM_LBUTTONUP, true);
    else
        QTableView::mouseReleaseEvent(event);
}

void CReportCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        mouseButton(event, WM_LBUTTONDBLCLK, true);
    else if (event->button() == Qt::RightButton)
        mouseButton(event, WM_RBUTTONDBLCLK, false);
    else if (event->button() == Qt::MiddleButton)
        mouseButton(event, WM_MBUTTONDBLCLK, false);
    else
        QTableView::mouseDoubleClickEvent(event);
}

// The parent hears of the button first, whatever lies under it. Then the state before the click is
// noted, the base class or the check box takes the click, and the comparison afterwards decides
// between a check message and an edit.
void CReportCtrl::mouseButton(QMouseEvent* event, int message, bool left) {
    if (groupSelect_ == 1)
        groupTag_ = -1;
    sendToParent(RPT_MOUSE_BUTTON, message, keyFlags(event->modifiers(), event->buttons()));
    QPoint point = event->position().toPoint();
    QModelIndex index = indexAt(point);
    int row = index.isValid() ? index.row() : -1;
    int column = index.isValid() ? index.column() : -1;
    bool checkBefore = IsValidRow(row) && model_->row(row).checked;
    // A press may have opened the editor, and its own release must not close it again.
    if (message != WM_LBUTTONUP)
        EndEdit(true);
    // Noted before the base class moves the selection: in edit mode 1 a click edits only a row
    // that was already selected and focused, while modes 2 and above edit at the first click.
    bool wasCurrent = false;
    if (left && IsValidRow(row))
        wasCurrent = (GetRowState(row) & (RPT_SELECTED | RPT_FOCUSED)) == (RPT_SELECTED | RPT_FOCUSED);
    if (IsValidRow(row) && GetRowData(row) && (GetRowData(row)->flags & kRowNotSelectable))
        return;
    switch (message) {
    case WM_LBUTTONDOWN:
        if (gridMode_ && IsValidRow(row))
            SetFocusCell(row, column);
        pressPoint_ = point;
        pressRow_ = row;
        pressColumn_ = column;
        // A click on a check box changes it and nothing else.
        if (IsValidRow(row) && model_->checkBoxes() && checkBoxRect(row).contains(point))
            checkRow(row, !checkBefore);
        else
            QTableView::mousePressEvent(event);
        break;
    case WM_LBUTTONUP:
        pressRow_ = -1;
        if (dragging_)
            endDrag(event->globalPosition().toPoint());
        QTableView::mouseReleaseEvent(event);
        break;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        QTableView::mousePressEvent(event);
        break;
    default:
        QTableView::mouseDoubleClickEvent(event);
        break;
    }
    // Bit 1 makes a column clickable. Bit 2, which also draws the ellipsis dots, selects the
    // notification that carries the control's id.
    if (clickableColumns_ && message == WM_LBUTTONDOWN && IsValidRow(row) && (columnFlags(column) & 1)) {
        if (columnFlags(column) & 2)
            sendToParent(WM_NOTIFY, property("controlId").toInt(), NM_RCLICK);
        else
            sendToParent(RPT_CELL_CLICKED, row, column);
    }
    // A click that changed the box is used up by it and does not also open the editor.
    bool checkHandled = false;
    if (IsValidRow(row) && checkMode_ != 0) {
        bool after = model_->row(row).checked;
        if (after != checkBefore) {
            checkChanged(row, checkBefore, after, message);
            checkHandled = true;
        }
    }
    // The button's release ends the click it belongs to: only presses and double-clicks edit.
    if (left && message != WM_LBUTTONUP && editMode_ && !checkHandled && IsValidRow(row) &&
        (editMode_ >= 2 || wasCurrent))
        StartEdit(row, column);
}

void CReportCtrl::checkChanged(int row, bool before, bool after, int message) {
    if (checkMode_ == 0 || before == after)
        return;
    const CReportRowData* data = GetRowData(row);
    // Mode 3 and rows flagged kRowCheckFixed get their old mark back, and the parent is not told.
    if (checkMode_ == 3 || (data && (data->flags & kRowCheckFixed))) {
        checkRow(row, before);
        return;
    }
    if (checkMode_ == 2 && after)
        uncheckOthers(row);
    updating_ = 1;
    deselectAll();
    selectRow(row, true);
    focusRow(row, true);
    updating_ = 0;
    sendToParent(RPT_ROW_CHECKED, row, message);
}

void CReportCtrl::deselectAll() {
    selectionModel()->clearSelection();
}

// ---- group selection

void CReportCtrl::selectGroup(int row, bool select) {
    // A group is an unbroken run of rows with the same tag; -1 means no group. With tags 7, 7, 3,
    // 7 a start at row 0 takes rows 0 and 1, and row 3 is a group of its own.
    int tag = GetRowTag(row);
    if (tag == -1) {
        selectRow(row, select);
        return;
    }
    int first = row, last = row;
    while (first > 0 && GetRowTag(first - 1) == tag)
        --first;
    while (last + 1 < GetRowCount() && GetRowTag(last + 1) == tag)
        ++last;
    selectionModel()->select(
        QItemSelection(model_->index(first, 0), model_->index(last, GetColumnCount() - 1)),
        select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void CReportCtrl::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTableView::selectionChanged(selected, deselected);
    // The select calls below come back into this method; updating_ stops them here, or they would
    // recurse.
    if (!groupSelect_ || updating_ || GetColumnCount() == 0)
        return;
    // Rows are gathered first, as the loops further down change the selection, and the sets drop
    // rows that appear in several ranges. A row that is still wholly selected does not count as
    // lost.
    std::set<int> lost, gained;
    for (const QItemSelectionRange& range : deselected)
        for (int r = range.top(); r <= range.bottom(); ++r)
            if (!selectionModel()->isRowSelected(r, QModelIndex()))
                lost.insert(r);
    for (const QItemSelectionRange& range : selected)
        for (int r = range.top(); r <= range.bottom(); ++r)
            gained.insert(r);
    updating_ = 1;
    for (int r : lost) {
        if (!IsValidRow(r))
            continue;
        int tag = GetRowTag(r);
        // The group being selected keeps its rows.
        if (tag != -1 && tag == groupTag_)
            selectRow(r, true);
        else if (tag != -1)
            selectGroup(r, false);
    }
    bool shift = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    for (int r : gained) {
        if (!IsValidRow(r))
            continue;
        if (exclusiveGroups_) {
            // The selection is cut to this one row before its group is added, so of several gained
            // rows the last one's group remains. With Shift the row stays without its group.
            QItemSelection keep(model_->index(r, 0), model_->index(r, GetColumnCount() - 1));
            selectionModel()->select(keep, QItemSelectionModel::ClearAndSelect);
            if (shift)
                continue;
        }
        // Kept for the next change, where rows of this group that drop out are selected again.
        // mouseButton() forgets it at each button event when groupSelect_ is 1.
        groupTag_ = GetRowTag(r);
        selectGroup(r, true);
    }
    updating_ = 0;
}
