/*
 * Implements a report list on a Qt table view that is driven by the style bits and flags of a
 * Windows list control. Rows, cell texts and colours live in model_, selection and focus in Qt's
 * selection model, and each column's type, width in characters and picture in fixed tables.
 * SetCellText converts and formats text on its way in, and GetCellValue reverses that on the way
 * out. Calls that insert, delete, move or sort rows first close an open edit. The last search hit
 * and the flashed cell are shared by all lists.
 */
#include "reportctrl.h"

#include "ansitext.h"
#include "input.h"
#include "reportheaderctrl.h"
#include "codepage.h"
#include "sessionenvironment.h"
#include "text.h"
#include "typeformat.h"
#include "windowhelpers.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

constexpr unsigned kStyleRemoved = LVS_SMALLICON | LVS_EDITLABELS | LVS_NOSCROLL;
constexpr unsigned kStyleAdded = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LVS_REPORT;
constexpr unsigned kExStyleAlways = LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES;
constexpr ColorRef kFlashColor = 0x00FFFF;
constexpr ColorRef kDefaultAlternate = 0xFFF9F6;
// A marker rather than a colour: SetAlternateRowColor compares against it and uses a shade of the
// window colour instead.
constexpr ColorRef kShadedWindow = static_cast<ColorRef>(-2);

// Bits are removed before others are added, so whatever the caller passes, the result has the
// report view and both scroll bars and none of the bits in kStyleRemoved.
unsigned correctedStyle(unsigned style) {
    return (style & ~kStyleRemoved) | kStyleAdded;
}

// The stored values of GetCellValueBuf and GetCellValueTyped, shared by every list of the
// program as the callers expect: each stays valid until the next call of the same operation.
std::string g_cellValue;
std::string g_cellValueTyped;

// The last hit of FindText, shared by every list of the program.
int g_findRow = -1;
int g_findColumn = -1;

// The one flashed cell of the program and the colour it had.
QPointer<CReportCtrl> g_flashList;
int g_flashRow = -1;
int g_flashColumn = -1;
ColorRef g_flashSaved = 0;

// Every bit of the mask must be present, so two bits narrow the choice: RPT_SELECTED | RPT_CHECKED
// takes only rows that are both. A state carries one bit of each pair, such as RPT_SELECTED or
// RPT_UNSELECTED, which is how a mask can ask for unselected rows. A mask of 0 matches nothing.
bool matchesMask(int mask, int state) {
    return mask != 0 && ((mask & RPT_ALL) || (state & mask) == mask);
}

// A number as the list sorts it: the whole text is a decimal number, or all but one final '%'.
bool readNumber(const std::string& text, double* value) {
    if (text.empty())
        return false;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    // from_chars accepts no '+', so the sign is taken off by hand and put back at the end.
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    // This also turns away a second sign and the words "inf" and "nan", which from_chars would
    // read as numbers.
    if (p == end || !((*p >= '0' && *p <= '9') || *p == '.'))
        return false;
    double v = 0.0;
    auto result = std::from_chars(p, end, v, std::chars_format::general);
    if (result.ec != std::errc())
        return false;
    // "12%" and "1e3" pass; "12 kg" and "1,200" do not, and CompareRows then tries them as moments
    // or compares them as text.
    if (result.ptr != end && !(result.ptr + 1 == end && *result.ptr == '%'))
        return false;
    *value = negative ? -v : v;
    return true;
}

std::string fixedText(double value, int decimals) {
    // Room for the longest result: a double has up to 309 digits before the point, and with a
    // sign, the point and the 40 decimals SetCellNumber allows that makes 351 characters.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return "0";
    return std::string(buffer, result.ptr);
}

} // namespace

CReportCtrl::CReportCtrl(QWidget* parent) : QTableView(parent) {
    header_ = new CReportHeaderCtrl(this);
    setHorizontalHeader(header_);
    model_ = new CReportModel(this);
    setModel(model_);
    setupDrawing();
    editor_ = new CQOR_Input(viewport());
    editor_->hide();
    editor_->installEventFilter(this);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Qt's own cell editors stay off. Cells are edited in editor_, whose events pass through this
    // object's event filter.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    QHeaderView* header = horizontalHeader();
    // A width of 0 is how a column is hidden; a larger minimum would keep a strip of it on screen.
    header->setMinimumSectionSize(0);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    connect(header, &QHeaderView::sectionClicked, this, &CReportCtrl::onHeaderClicked);
    flashTimer_ = new QTimer(this);
    flashTimer_->setSingleShot(true);
    connect(flashTimer_, &QTimer::timeout, this, [this] {
        // endFlash acts on the shared flash, whichever list has it, so this timer may end only a
        // flash of its own list.
        if (g_flashList == this)
            endFlash();
    });
    // applyStyle and SetExtendedStyle reach into the header and model_, so both must exist by now.
    style_ = correctedStyle(0);
    applyStyle();
    SetExtendedStyle(0);
}

CReportCtrl::~CReportCtrl() {
    editRow_ = editColumn_ = -1;
    delete dragImage_;
    // The QPointer clears itself only in the base class's destructor. Dropping the flash here
    // keeps endFlash from reaching a list that is already partly gone.
    if (g_flashList == this) {
        g_flashList = nullptr;
        g_flashRow = g_flashColumn = -1;
    }
}

// Listeners of the signal hear the message first. The answer comes from handler_ alone and is 0
// when none is set.
long long CReportCtrl::sendToParent(int message, long long wParam, long long lParam) {
    emit notifyParent(message, wParam, lParam);
    return handler_ ? handler_(message, wParam, lParam) : 0;
}

// ---- creation and style

bool CReportCtrl::Create(QWidget* parent, int id, const QRect* rect, unsigned style) {
    if (parent == nullptr)
        return false;
    // setParent hides a widget, hence the show() at the end. The style given replaces the old one,
    // while extended bits set before this call are kept and applied again. Without a rectangle the
    // list covers its parent.
    setParent(parent);
    setProperty("controlId", id);
    style_ = correctedStyle(style);
    applyStyle();
    setGeometry(rect ? *rect : parent->rect());
    SetExtendedStyle(exStyle_);
    show();
    return true;
}

void CReportCtrl::applyStyle() {
    horizontalHeader()->setVisible(!(style_ & LVS_NOCOLUMNHEADER));
    // Clicks are only turned off here, never on: after LVS_NOSORTHEADER has been removed,
    // EnableHeaderSort brings them back.
    if (style_ & LVS_NOSORTHEADER)
        horizontalHeader()->setSectionsClickable(false);
    setSelectionMode((style_ & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                              : QAbstractItemView::ExtendedSelection);
}

void CReportCtrl::ModifyStyle(unsigned remove, unsigned add, unsigned /*flags*/) {
    // These bits cannot be removed, and correctedStyle would put them back in any case. A bit
    // named in both remove and add ends up set.
    remove &= ~(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL);
    style_ = correctedStyle((style_ & ~remove) | add);
    applyStyle();
}

void CReportCtrl::SetExtendedStyle(unsigned style) {
    // The whole word is replaced, not merged, so a caller that wants to change one bit starts from
    // exStyle_, as SetGridLines does.
    exStyle_ = style | kExStyleAlways;
    setShowGrid((exStyle_ & LVS_EX_GRIDLINES) != 0);
    model_->setCheckBoxes((exStyle_ & LVS_EX_CHECKBOXES) != 0);
}

void CReportCtrl::SetGridLines(bool on) {
    SetExtendedStyle(on ? exStyle_ | LVS_EX_GRIDLINES : exStyle_ & ~LVS_EX_GRIDLINES);
}

int CReportCtrl::EnableHeaderSort(bool on) {
    if (style_ & LVS_NOCOLUMNHEADER)
        return 0;
    horizontalHeader()->setSectionsClickable(on);
    // Forgetting the sort makes the first click after sorting is enabled again start in ascending
    // order.
    if (!on)
        ResetSort();
    horizontalHeader()->viewport()->update();
    return 1;
}

QHeaderView* CReportCtrl::GetHeader() const {
    return horizontalHeader();
}

QList<QIcon> CReportCtrl::GetImageList() const {
    return list_smallImageList(this);
}

// The images are kept in two places that must change together: the list's own image list, which
// GetImageList reads back, and the model.
void CReportCtrl::SetImageList(const QList<QIcon>& images) {
    list_setSmallImageList(this, &images);
    model_->setSmallImages(images);
}

void CReportCtrl::SetRowHeight(int pixels) {
    // -1 shares the room among the rows plus one, which also keeps an empty list from dividing by
    // zero: 400 pixels and 19 rows give 20 each.
    if (pixels == -1)
        pixels = viewport()->height() / (GetRowCount() + 1);
    rowHeight_ = std::max(1, pixels);
    QHeaderView* rows = verticalHeader();
    // Lowered before the height is set, since a header keeps its sections at or above its minimum
    // size.
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(rowHeight_);
}

// ---- column tables

bool CReportCtrl::validColumn(int column) const {
    return column >= 0 && column < GetColumnCount();
}

// The per-column tables have a fixed size, so reading outside them gives 0, or an empty picture,
// and writing there does nothing. These accessors do not ask whether the list really has such a
// column.
int CReportCtrl::columnFlags(int column) const {
    return column >= 0 && column < kMaxColumns ? columnFlags_[static_cast<std::size_t>(column)] : 0;
}

void CReportCtrl::setColumnFlags(int column, int flags) {
    if (column >= 0 && column < kMaxColumns)
        columnFlags_[static_cast<std::size_t>(column)] = flags;
}

int CReportCtrl::columnType(int column) const {
    return column >= 0 && column < kMaxColumns ? types_[static_cast<std::size_t>(column)] : 0;
}

int CReportCtrl::columnWidthChars(int column) const {
    return column >= 0 && column < kMaxColumns ? widths_[static_cast<std::size_t>(column)] : 0;
}

const char* CReportCtrl::columnPicture(int column) const {
    return column >= 0 && column < kMaxColumns ? pictures_[static_cast<std::size_t>(column)].data() : "";
}

// 0 must stay 0, as it hides the column; any other width gets one pixel more. With a charWidth_ of
// 7, 10 characters make 71 pixels.
int CReportCtrl::pixelWidth(int widthChars) const {
    return widthChars == 0 ? 0 : static_cast<int>(widthChars * charWidth_) + 1;
}

CReportCellData CReportCtrl::newCellData(int column, bool withColumnType) const {
    CReportCellData cell;
    cell.textColor = CReportModel::windowTextColor();
    cell.backColor = CReportModel::windowColor();
    // Reads the type and width tables, so a caller that passes true must have filled them for this
    // column beforehand.
    if (withColumnType) {
        cell.edit.type = columnType(column);
        cell.edit.length = columnWidthChars(column);
    }
    return cell;
}

// ---- columns

int CReportCtrl::AddColumn(const CReportColumnDef& definition) {
    int position = GetColumnCount();
    // The per-column tables hold 300 columns and 20-character pictures.
    if (position >= kMaxColumns || definition.picture.size() > static_cast<std::size_t>(kMaxPicture))
        return -1;
    int format = LVCFMT_LEFT;
    if (definition.type == 'B' || definition.type == 'C' || definition.type == 'D')
        format = LVCFMT_RIGHT;
    else if (definition.type == 'G')
        format = LVCFMT_CENTER;
    int pixels = pixelWidth(definition.width);
    // A demonstration client shows no user names.
    if (g_session.demoClient && (definition.title.find("user") != std::string::npos ||
                                 definition.title.find("User") != std::string::npos))
        pixels = 0;
    // The tables are filled before InsertColumn is called, because it builds the new column's cell
    // data from them through newCellData.
    auto at = static_cast<std::size_t>(position);
    types_[at] = definition.type;
    widths_[at] = definition.width;
    // Zeroed in full first, or the tail of a longer picture used earlier at this position would
    // follow the new one.
    pictures_[at].fill('\0');
    std::memcpy(pictures_[at].data(), definition.picture.data(), definition.picture.size());
    return InsertColumn(position, definition.title.c_str(), format, pixels, position);
}

int CReportCtrl::InsertColumn(int position, const char* title, int format, int pixelWidth, int /*subItem*/) {
    int count = GetColumnCount();
    if (position < 0 || count >= kMaxColumns)
        return -1;
    // Any position past the end appends: 9 in a list of 4 columns becomes 4. Negative positions
    // were refused above.
    position = std::min(position, count);
    EndEdit(true);
    CReportModel::Column column;
    column.title = ui_fromAnsi(title ? title : "");
    column.format = format;
    model_->insertColumnAt(position, column, newCellData(position, true));
    horizontalHeader()->resizeSection(position, std::max(0, pixelWidth));
    return position;
}

bool CReportCtrl::DeleteColumn(int position) {
    if (!validColumn(position))
        return false;
    EndEdit(true);
    model_->removeColumnAt(position);
    setColumnFlags(position, 0);
    return true;
}

int CReportCtrl::DeleteAllColumns() {
    while (GetColumnCount() > 0)
        DeleteColumn(0);
    return 1;
}

int CReportCtrl::GetColumnCount() const {
    return model_->columnCount();
}

std::string CReportCtrl::GetColumnTitle(int column) const {
    if ((style_ & LVS_NOCOLUMNHEADER) || !validColumn(column))
        return "";
    std::string title = ui_toAnsi(model_->column(column).title);
    if (title.size() > static_cast<std::size_t>(kMaxTitle))
        title.resize(static_cast<std::size_t>(kMaxTitle));
    return title;
}

bool CReportCtrl::SetColumnAlignment(int column, int format) {
    if (!validColumn(column))
        return false;
    model_->setColumnFormat(column, format);
    return true;
}

int CReportCtrl::GetColumnAlignLetter(int column) const {
    if (!validColumn(column))
        return 0;
    switch (model_->column(column).format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_CENTER:
        return 'C';
    case LVCFMT_RIGHT:
        return 'R';
    default:
        return 'L';
    }
}

int CReportCtrl::GetColumnAlignment(int column) const {
    if (!(style_ & LVS_NOCOLUMNHEADER) && !validColumn(column))
        return 0;
    switch (GetColumnAlignLetter(column)) {
    case 'C':
        return 1;
    case 'R':
        return 2;
    case 'L':
        return 0;
    default:
        break;
    }
    // Reached only when the list has no header row and the column does not exist in the model,
    // since an existing column has answered L, C or R above. The type table then decides by the
    // same letters as in AddColumn: 2 is right, 1 is centre and 0 is left.
    int type = columnType(column);
    if (type == 'B' || type == 'C' || type == 'D')
        return 2;
    return type == 'G' ? 1 : 0;
}

void CReportCtrl::AutoSizeLastColumn() {
    int last = GetColumnCount() - 1;
    if (last < 0)
        return;
    QHeaderView* header = horizontalHeader();
    // The column never gets less than the size hints of its cells and title. With 400 pixels of
    // room, 250 taken by the others and a hint of 100 it gets 150; with 350 taken it gets 100 and
    // the list scrolls sideways.
    int content = std::max(sizeHintForColumn(last), header->sectionSizeHint(last));
    int others = 0;
    for (int c = 0; c < last; ++c)
        others += header->sectionSize(c);
    // The last column sized by its header fills what is left of the list.
    header->resizeSection(last, std::max(content, clientWidth() - others));
}

// A list not shown yet has not laid out its viewport: its room is its own inside.
int CReportCtrl::clientWidth() const {
    if (isVisible())
        return viewport()->width();
    const QMargins margins = viewportMargins();
    return contentsRect().width() - margins.left() - margins.right();
}

void CReportCtrl::FitColumnsToClient(int allowShrink, int noLastFill) {
    int count = GetColumnCount();
    if (count == 0)
        return;
    setUpdatesEnabled(false);
    QHeaderView* header = horizontalHeader();
    int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The width of a scroll bar is held back whether or not the bar is showing.
    int available = clientWidth() - scrollBar - 1;
    long long chars = 0;
    for (int c = 0; c < count; ++c)
        chars += columnWidthChars(c);
    int natural = static_cast<int>(static_cast<double>(chars) * charWidth_);
    // Unless shrinking is allowed, the columns share at least their natural width, even when that
    // is more than the list can show.
    if (!allowShrink && available < natural)
        available = natural;
    int given = 0;
    for (int c = 0; c < count - 1; ++c) {
        int w = static_cast<int>(columnWidthChars(c) * charWidth_) + 1;
        // Each column but the last takes its share of the room. With a charWidth_ of 8 and widths
        // of 10 and 22 characters, natural is 256, and 512 available pixels give the first column
        // 512 * 81 / 256 = 162. When all widths are 0, natural is 0 and must not be divided by.
        int pixels = natural > 0 ? static_cast<int>(available * (static_cast<double>(w) / natural)) : 0;
        header->resizeSection(c, std::max(0, pixels));
        given += std::max(0, pixels);
    }
    // An owner-drawn list gives its last column all that is left, with the scroll bar's reserve
    // added back. Otherwise the column is sized by its content, and one with a width of 0
    // characters is left alone.
    if (ownerDrawn_ && given < available + scrollBar + 1 && !noLastFill) {
        header->resizeSection(count - 1, available + scrollBar - given + 1);
    } else if (columnWidthChars(count - 1) != 0) {
        AutoSizeLastColumn();
        AutoSizeLastColumn();
    }
    setUpdatesEnabled(true);
}

// ---- rows

int CReportCtrl::GetRowCount() const {
    return model_->rowCount();
}

int CReportCtrl::IsValidRow(int row) const {
    return row >= 0 && row < GetRowCount() ? 1 : 0;
}

int CReportCtrl::InsertRow(int position, const char* text) {
    int count = GetRowCount();
    // -1 and positions past the end append; anything lower is refused.
    if (position < -1)
        return -1;
    if (position == -1 || position > count)
        position = count;
    EndEdit(true);
    // A row placed by position breaks the order, so the list no longer counts as sorted and the
    // next header click sorts ascending.
    ResetSort();
    CReportModel::Row row;
    int columns = GetColumnCount();
    row.cells.resize(static_cast<std::size_t>(columns));
    if (columns > 0)
        row.cells[0].text = text ? text : "";
    // row.cells and row.data->cells run side by side, one entry per column: the calls for colours
    // and cell data use the same column number in both.
    row.data = std::make_unique<CReportRowData>();
    for (int c = 0; c < columns; ++c)
        row.data->cells.push_back(newCellData(c, false));
    model_->insertRowAt(position, std::move(row));
    return position;
}

bool CReportCtrl::DeleteRow(int row, bool selectNext) {
    if (!IsValidRow(row))
        return false;
    // An edit on this very row is dropped with it.
    EndEdit(row != editRow_);
    model_->removeRowAt(row);
    // After the removal the same number names the row that followed. When the last row was deleted
    // there is none, and nothing is selected.
    if (selectNext && IsValidRow(row))
        selectRow(row, true);
    return true;
}

int CReportCtrl::DeleteRows(int mask) {
    if (mask == 0)
        return 0;
    // The open edit is dropped, not stored, even if its row is one of those kept.
    EndEdit(false);
    setUpdatesEnabled(false);
    int deleted = 0;
    if (mask & RPT_ALL) {
        deleted = GetRowCount();
        model_->removeAllRows();
        ClearSpans();
    } else {
        std::vector<int> states = allRowStates();
        int focused =
            selectionModel()->currentIndex().isValid() ? selectionModel()->currentIndex().row() : -1;
        std::vector<char> selected;
        int newFocus = -1;
        // Works out the kept rows' new numbers before anything is removed. With rows 1 and 2 of
        // five deleted and the focus on row 3, selected holds only row 0 when row 3 is reached, so
        // newFocus becomes 1. If the focused row is deleted itself, newFocus stays -1 and no row
        // is given the focus.
        for (std::size_t row = 0; row < states.size(); ++row) {
            if (matchesMask(mask, states[row])) {
                ++deleted;
                continue;
            }
            if (static_cast<int>(row) == focused)
                newFocus = static_cast<int>(selected.size());
            selected.push_back((states[row] & RPT_SELECTED) ? 1 : 0);
        }
        if (deleted > 0) {
            // The kept rows' selection and focus are put back in one step afterwards, so that the
            // view does not follow every removed row.
            selectionModel()->clear();
            model_->removeMatching(states, [mask](int state) { return matchesMask(mask, state); });
            applySelection(selected);
            if (newFocus >= 0)
                focusRow(newFocus, true);
        }
    }
    setUpdatesEnabled(true);
    return deleted;
}

// Replaces the whole selection. Neighbouring rows are joined into one range, so rows 2, 3, 4 and 8
// make two ranges instead of four. Flags beyond the last row are ignored, and a list without
// columns has no cells to select, so its selection ends up empty.
void CReportCtrl::applySelection(const std::vector<char>& selected) {
    int columns = GetColumnCount();
    int count = std::min(GetRowCount(), static_cast<int>(selected.size()));
    QItemSelection selection;
    int row = 0;
    while (columns > 0 && row < count) {
        if (!selected[static_cast<std::size_t>(row)]) {
            ++row;
            continue;
        }
        int first = row;
        while (row < count && selected[static_cast<std::size_t>(row)])
            ++row;
        selection.select(model_->index(first, 0), model_->index(row - 1, columns - 1));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

int CReportCtrl::MoveRow(int from, int to) {
    if (!IsValidRow(from))
        return -1;
    EndEdit(true);
    // The target is clamped, so the result can differ from what was asked: moving to 50 in a list
    // of 10 rows gives 9. A move onto itself keeps the sort.
    to = std::clamp(to, 0, GetRowCount() - 1);
    if (from != to) {
        ResetSort();
        model_->moveRowTo(from, to);
    }
    return to;
}

int CReportCtrl::GetRowState(int row) const {
    if (!IsValidRow(row))
        return 0;
    bool selected = selectionModel()->isRowSelected(row, QModelIndex());
    bool focused =
        selectionModel()->currentIndex().isValid() && selectionModel()->currentIndex().row() == row;
    bool checked = model_->row(row).checked;
    return (selected ? RPT_SELECTED : RPT_UNSELECTED) | (checked ? RPT_CHECKED : RPT_UNCHECKED) |
           (focused ? RPT_FOCUSED : RPT_UNFOCUSED);
}

// Gives the states in the form of GetRowState, but reads the selection's ranges in one pass
// instead of asking the selection model about each row. A row counts as selected once a range
// touches it, which relies on the list selecting whole rows.
std::vector<int> CReportCtrl::allRowStates() const {
    int count = GetRowCount();
    std::vector<char> selected(static_cast<std::size_t>(count), 0);
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = std::max(0, range.top()); row <= range.bottom() && row < count; ++row)
            selected[static_cast<std::size_t>(row)] = 1;
    QModelIndex current = selectionModel()->currentIndex();
    std::vector<int> states(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row) {
        bool focused = current.isValid() && current.row() == row;
        states[static_cast<std::size_t>(row)] =
            (selected[static_cast<std::size_t>(row)] ? RPT_SELECTED : RPT_UNSELECTED) |
            (model_->row(row).checked ? RPT_CHECKED : RPT_UNCHECKED) |
            (focused ? RPT_FOCUSED : RPT_UNFOCUSED);
    }
    return states;
}

int CReportCtrl::CountRows(int mask) const {
    int count = 0;
    for (int state : allRowStates())
        if (matchesMask(mask, state))
            ++count;
    return count;
}

// The row after is not tested itself, so a loop can feed each result back in. -1 or less starts at
// row 0.
int CReportCtrl::FindNextRow(int mask, int after) const {
    for (int row = std::max(after, -1) + 1; row < GetRowCount(); ++row)
        if (matchesMask(mask, GetRowState(row)))
            return row;
    return -1;
}

// start is both cursor and result: begin with -1 and call again until 0 comes back. The final call
// leaves start and key unchanged.
int CReportCtrl::GetNextSelectedKey(int* start, int* key) const {
    if (start == nullptr)
        return 0;
    // A start far outside the list begins again at the top: with 20 rows, 31 restarts, while 20 to
    // 30 find nothing and end the loop.
    if (*start < -1 || *start > GetRowCount() + 10)
        *start = -1;
    int row = FindNextRow(RPT_SELECTED, *start);
    if (row < 0)
        return 0;
    *start = row;
    if (key)
        *key = GetRowKey(row);
    return 1;
}

void CReportCtrl::selectRow(int row, bool select) {
    QModelIndex index = model_->index(row, 0);
    selectionModel()->select(index, (select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                        QItemSelectionModel::Rows);
}

void CReportCtrl::focusRow(int row, bool focus) {
    // NoUpdate moves the current index without touching the selection, since the flags treat focus
    // and selection as separate things.
    if (focus)
        selectionModel()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
    else if (selectionModel()->currentIndex().row() == row)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void CReportCtrl::checkRow(int row, bool checked) {
    CReportModel::Row& theRow = model_->row(row);
    // Rows that already have the wanted check cause no change notice, which matters because
    // uncheckOthers and SetRowsState run over the whole list.
    if (theRow.checked != checked) {
        theRow.checked = checked;
        model_->cellChanged(row, 0);
    }
}

void CReportCtrl::uncheckOthers(int row) {
    if (row < 0)
        return;
    for (int r = 0; r < GetRowCount(); ++r)
        if (r != row)
            checkRow(r, false);
}

// The flags are handled in a fixed order, so the later one of a contradicting pair wins:
// RPT_SELECT with RPT_DESELECT leaves the row deselected. The result is 1 once the row is valid
// and a flag is given.
int CReportCtrl::SetRowState(int row, int flags) {
    if (flags == 0 || !IsValidRow(row))
        return 0;
    if (flags & RPT_SELECT) {
        // A row that cannot be selected counts as done.
        const CReportRowData* data = model_->row(row).data.get();
        if (!(data && (data->flags & kRowNotSelectable)))
            selectRow(row, true);
    }
    if (flags & RPT_DESELECT)
        selectRow(row, false);
    if (flags & RPT_CHECK) {
        checkRow(row, true);
        // Check mode 2 works like radio buttons: checking one row clears the others.
        if (checkMode_ == 2)
            uncheckOthers(row);
    }
    if (flags & RPT_UNCHECK)
        checkRow(row, false);
    if (flags & RPT_FOCUS)
        focusRow(row, true);
    if (flags & RPT_UNFOCUS)
        focusRow(row, false);
    return 1;
}

int CReportCtrl::SetRowsState(int mask, int flags) {
    if (mask == 0 || flags == 0)
        return 0;
    // The rows are handled one after the other as by SetRowState, on copies of their states
    // that are applied in one step at the end.
    std::vector<int> states = allRowStates();
    int count = static_cast<int>(states.size());
    std::vector<char> selected(static_cast<std::size_t>(count)), checked(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row) {
        selected[static_cast<std::size_t>(row)] = (states[static_cast<std::size_t>(row)] & RPT_SELECTED) != 0;
        checked[static_cast<std::size_t>(row)] = model_->row(row).checked;
    }
    QModelIndex current = selectionModel()->currentIndex();
    int focus = current.isValid() ? current.row() : -1;
    // In check mode 2 checking a row unchecks every other row: the rows after it are then
    // unchecked while the later ones are visited.
    int uncheckedAfter = -1;
    int handled = 0;
    for (int row = 0; row < count; ++row) {
        auto at = static_cast<std::size_t>(row);
        // Take rows 1 and 3 checked in mode 2, the mask RPT_CHECKED and the flag RPT_CHECK. Row 1
        // matches and sets uncheckedAfter to 1, so row 3 is cleared before its own test, does not
        // match and is not counted: the result is 1, as with single calls to SetRowState.
        if (uncheckedAfter >= 0 && row > uncheckedAfter)
            checked[at] = 0;
        // Built afresh for each row, because handling an earlier row may have moved the focus or
        // cleared this check.
        int state = (selected[at] ? RPT_SELECTED : RPT_UNSELECTED) |
                    (checked[at] ? RPT_CHECKED : RPT_UNCHECKED) |
                    (focus == row ? RPT_FOCUSED : RPT_UNFOCUSED);
        if (!matchesMask(mask, state))
            continue;
        ++handled;
        const CReportRowData* data = model_->row(row).data.get();
        if ((flags & RPT_SELECT) && !(data && (data->flags & kRowNotSelectable)))
            selected[at] = 1;
        if (flags & RPT_DESELECT)
            selected[at] = 0;
        if (flags & RPT_CHECK) {
            checked[at] = 1;
            if (checkMode_ == 2)
                uncheckedAfter = row;
        }
        if (flags & RPT_UNCHECK)
            checked[at] = 0;
        if (flags & RPT_FOCUS)
            focus = row;
        if ((flags & RPT_UNFOCUS) && focus == row)
            focus = -1;
    }
    // Each check unchecked every other row: the last row checked is the one left.
    if (uncheckedAfter >= 0)
        for (int row = 0; row < count; ++row)
            if (row != uncheckedAfter)
                checked[static_cast<std::size_t>(row)] = 0;
    for (int row = 0; row < count; ++row)
        checkRow(row, checked[static_cast<std::size_t>(row)] != 0);
    // The selection is replaced first; the focus then moves with NoUpdate and leaves it alone.
    applySelection(selected);
    if (focus != (current.isValid() ? current.row() : -1)) {
        if (focus >= 0)
            focusRow(focus, true);
        else
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    return handled;
}

bool CReportCtrl::SetRowCheck(int row, bool checked) {
    if (!IsValidRow(row))
        return false;
    checkRow(row, checked);
    if (checked && checkMode_ == 2)
        uncheckOthers(row);
    return true;
}

CReportRowData* CReportCtrl::GetRowData(int row) {
    // The row keeps ownership of the data, so the pointer must not be deleted and is good only
    // until the row is removed.
    return IsValidRow(row) ? model_->row(row).data.get() : nullptr;
}

void CReportCtrl::SetRowKey(int row, int key) {
    if (CReportRowData* data = GetRowData(row))
        data->key = key;
}

int CReportCtrl::GetRowKey(int row) const {
    if (!IsValidRow(row) || !model_->row(row).data)
        return 0;
    return model_->row(row).data->key;
}

int CReportCtrl::FindRowByKey(int key) const {
    for (int row = 0; row < GetRowCount(); ++row)
        if (model_->row(row).data && model_->row(row).data->key == key)
            return row;
    return -1;
}

void CReportCtrl::SetRowTag(int row, int tag) {
    if (CReportRowData* data = GetRowData(row))
        data->tag = tag;
}

int CReportCtrl::GetRowTag(int row) const {
    if (!IsValidRow(row) || !model_->row(row).data)
        return -1;
    return model_->row(row).data->tag;
}

int CReportCtrl::FindRowByTag(int tag, bool fromBottom) const {
    int count = GetRowCount();
    for (int i = 0; i < count; ++i) {
        int row = fromBottom ? count - 1 - i : i;
        // GetRowTag gives -1 for a row without data, so the second test keeps such rows out of a
        // search for tag -1.
        if (GetRowTag(row) == tag && model_->row(row).data)
            return row;
    }
    return -1;
}

int CReportCtrl::CountRowsWithTag(int tag) const {
    int count = 0;
    for (int row = 0; row < GetRowCount(); ++row)
        if (model_->row(row).data && model_->row(row).data->tag == tag)
            ++count;
    return count;
}

// ---- cells

void CReportCtrl::SetCellText(int row, int column, const char* text) {
    if (column < 0 || column >= kMaxColumns)
        return;
    auto at = static_cast<std::size_t>(column);
    SetCellTextTyped(row, column, text, types_[at], widths_[at], pictures_[at].data());
}

void CReportCtrl::SetCellTextTyped(int row, int column, const char* text, int type, int length,
                                   const char* picture) {
    if (!model_->validCell(row, column))
        return;
    // A picture that is too long leaves the cell as it was, without any notice to the caller.
    if (picture && std::strlen(picture) > static_cast<std::size_t>(kMaxPicture))
        return;
    // Only the displayed form is stored: the OEM text becomes ANSI and is then shaped by type,
    // length and picture. GetCellValue has to work the value out again from what is shown.
    std::string shown = type_cellDisplay(text_oemToAnsi(text ? text : ""), type, length, picture);
    model_->setCellText(row, column, std::move(shown));
}

void CReportCtrl::SetCellNumber(int row, int column, double value, int decimals) {
    std::string text;
    // A negative count means as many decimals as needed, up to six: 2.5 goes from "2.500000" to
    // "2.5", and 3 from "3.000000" through "3." to "3". The point stops the loop, so the zeros of
    // 100 are kept.
    if (decimals < 0) {
        text = fixedText(value, 6);
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    } else {
        text = fixedText(value, std::min(decimals, 40));
    }
    SetCellText(row, column, text.c_str());
}

void CReportCtrl::SetCellInt(int row, int column, int value) {
    SetCellText(row, column, std::to_string(value).c_str());
}

// Takes the text as it is, with neither the code page conversion nor the formatting by type that
// SetCellText does. Unlike that call it also closes an open edit and forgets the sort.
void CReportCtrl::SetItemTextRaw(int row, int column, const char* text) {
    if (!model_->validCell(row, column))
        return;
    EndEdit(true);
    ResetSort();
    model_->setCellText(row, column, text ? text : "");
}

std::string CReportCtrl::GetItemText(int row, int column) const {
    return model_->shownText(row, column);
}

std::string CReportCtrl::GetCellValue(int row, int column) const {
    if (!model_->validCell(row, column))
        return "";
    // The steps of SetCellTextTyped in reverse: the type's formatting comes off while the text is
    // still ANSI, and the conversion to OEM comes last.
    return text_ansiToOem(
        type_cellStored(GetItemText(row, column), columnType(column), columnWidthChars(column)));
}

const char* CReportCtrl::GetCellValueBuf(int row, int column) const {
    // FindText calls this for the cells it tests, so a pointer kept across a search no longer
    // shows the caller's cell.
    g_cellValue = GetCellValue(row, column);
    return g_cellValue.c_str();
}

const char* CReportCtrl::GetCellValueTyped(int row, int column, int type, int length) const {
    g_cellValueTyped = model_->validCell(row, column)
                           ? text_ansiToOem(type_cellStored(GetItemText(row, column), type, length))
                           : "";
    return g_cellValueTyped.c_str();
}

bool CReportCtrl::SetItemImage(int row, int column, int image) {
    if (!model_->validCell(row, column))
        return false;
    CReportModel::Cell& cell = model_->row(row).cells[static_cast<std::size_t>(column)];
    cell.image = image;
    cell.imageSet = true;
    model_->cellChanged(row, column);
    return true;
}

int CReportCtrl::GetItemImage(int row, int column) const {
    if (!model_->validCell(row, column))
        return -1;
    return model_->row(row).cells[static_cast<std::size_t>(column)].image;
}

void CReportCtrl::SetCellBackColor(int row, int column, ColorRef colour, bool redraw) {
    // kNoColor resets cells by storing the window colour itself, so afterwards GetCellBackColor
    // returns that colour, not kNoColor.
    paintCells(row, column, colour == kNoColor ? CReportModel::windowColor() : colour, false);
    if (redraw)
        viewport()->repaint();
}

ColorRef CReportCtrl::GetCellBackColor(int row, int column) const {
    if (!model_->validCell(row, column) || !model_->row(row).data)
        return kNoColor;
    return model_->row(row).data->cells[static_cast<std::size_t>(column)].backColor;
}

void CReportCtrl::SetCellTextColor(int row, int column, ColorRef colour, bool redraw) {
    paintCells(row, column, colour == kNoColor ? CReportModel::windowTextColor() : colour, true);
    if (redraw)
        viewport()->repaint();
}

ColorRef CReportCtrl::GetCellTextColor(int row, int column) const {
    if (!model_->validCell(row, column) || !model_->row(row).data)
        return kNoColor;
    return model_->row(row).data->cells[static_cast<std::size_t>(column)].textColor;
}

void CReportCtrl::paintCells(int row, int column, ColorRef colour, bool text) {
    // A row or column outside the list means every row or every column.
    int firstRow = IsValidRow(row) ? row : 0;
    int lastRow = IsValidRow(row) ? row : GetRowCount() - 1;
    int firstColumn = validColumn(column) ? column : 0;
    int lastColumn = validColumn(column) ? column : GetColumnCount() - 1;
    for (int r = firstRow; r <= lastRow; ++r) {
        CReportRowData* data = GetRowData(r);
        if (!data)
            continue;
        for (int c = firstColumn; c <= lastColumn && c < static_cast<int>(data->cells.size()); ++c) {
            CReportCellData& cell = data->cells[static_cast<std::size_t>(c)];
            (text ? cell.textColor : cell.backColor) = colour;
        }
        model_->rowChanged(r);
    }
}

void CReportCtrl::SetAlternateRowColor(bool on, ColorRef colour) {
    // Only on being false takes the banding off. With on set, kNoColor stands for the default band
    // colour.
    if (!on)
        alternate_ = kNoColor;
    else if (colour == kNoColor)
        alternate_ = kDefaultAlternate;
    else if (colour == kShadedWindow)
        alternate_ = ui_shadeColor(CReportModel::windowColor(), 98.0f);
    else
        alternate_ = colour;
    model_->setAlternateRowColor(alternate_);
}

// ---- sorting

void CReportCtrl::ResetSort() {
    sortColumn_ = -1;
    sortAscending_ = 1;
}

void CReportCtrl::onHeaderClicked(int section) {
    // A column clicked for the first time sorts ascending; another click on it flips the
    // direction.
    bool ascending = section != sortColumn_ || !sortAscending_;
    SortByColumn(section, ascending);
}

// Decides the kind of comparison for each pair: as numbers if both texts are numbers, else as
// moments if both parse as such, else byte by byte. So 9 comes before 10, although as text "10"
// would come first, and "10" against "n/a" is compared as text. It reads the shown text in
// sortColumn_, which must be set beforehand.
int CReportCtrl::CompareRows(int a, int b) const {
    std::string first = GetItemText(a, sortColumn_);
    std::string second = GetItemText(b, sortColumn_);
    double x = 0, y = 0;
    if (readNumber(first, &x) && readNumber(second, &y))
        return x < y ? -1 : (x > y ? 1 : 0);
    long long s = 0, t = 0;
    if (type_parseMoment(first, &s) && type_parseMoment(second, &t))
        return s < t ? -1 : (s > t ? 1 : 0);
    int result = first.compare(second);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int CReportCtrl::compareDirected(int a, int b) const {
    int result = CompareRows(a, b);
    return sortAscending_ ? result : -result;
}

// Sorts row numbers, not rows: the model stays still while the comparisons read it, and
// SortByColumn reorders it once at the end. The sort is not stable, so rows that compare equal may
// change places.
void CReportCtrl::quickSort(std::vector<int>& rows, int low, int high) const {
    while (low < high) {
        int pivot = rows[static_cast<std::size_t>(low + (high - low) / 2)];
        int i = low, j = high;
        while (i <= j) {
            // The scans need no bounds test: the pivot itself stops the first ones, and after a
            // swap each side holds an entry that stops the next.
            while (compareDirected(rows[static_cast<std::size_t>(i)], pivot) < 0)
                ++i;
            while (compareDirected(rows[static_cast<std::size_t>(j)], pivot) > 0)
                --j;
            if (i <= j) {
                std::swap(rows[static_cast<std::size_t>(i)], rows[static_cast<std::size_t>(j)]);
                ++i;
                --j;
            }
        }
        // Only the left part recurses; the right part is taken by the next turn of the outer loop.
        if (low < j)
            quickSort(rows, low, j);
        low = i;
    }
}

long long CReportCtrl::SortByColumn(int column, bool ascending) {
    EndEdit(true);
    if (!validColumn(column))
        return 0;
    // Set before the sort starts, because CompareRows and compareDirected read the column and
    // direction from these members.
    sortColumn_ = column;
    sortAscending_ = ascending ? 1 : 0;
    int count = GetRowCount();
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        order[static_cast<std::size_t>(i)] = i;
    // Separator rows keep their places; the rows between them are sorted block by block.
    int first = 0;
    // Runs one step past the last row so that the final block is sorted too. With five rows and a
    // separator at row 2, row 2 closes the block 0 to 1 and sets first to 3, then row 5 closes the
    // block 3 to 4. A block of fewer than two rows is left as it is.
    for (int row = 0; row <= count; ++row) {
        bool separator = row < count && !separator_.empty() && GetItemText(row, column) == separator_;
        if (row == count || separator) {
            if (row - first >= 2)
                quickSort(order, first, row - 1);
            first = row + 1;
        }
    }
    model_->reorderRows(order);
    // Sent once the model has its new order, so a handler sees the sorted rows. Its answer becomes
    // the result, which is also 0 for an invalid column.
    return sendToParent(RPT_SORTED, column, sortAscending_);
}

// ---- finding

int CReportCtrl::FindText(const char* text, int direction, int column, bool exact) {
    if (text == nullptr)
        return -1;
    bool fromTop = direction == 0;
    direction = std::clamp(direction, -1, 1);
    if (direction == 0)
        direction = 1;
    int count = GetRowCount();
    // The search goes on from the last hit, which may come from another list, so a start outside
    // this list falls back to row 0. Direction 0 starts at row 0 in any case, and larger steps
    // were cut to one row above.
    int start = g_findRow + direction;
    if (fromTop || start < 0 || start >= count)
        start = 0;
    g_findRow = g_findColumn = -1;
    int columns = GetColumnCount();
    if (count > 0 && (column == -1 || validColumn(column))) {
        int row = start;
        do {
            int firstColumn = column == -1 ? 0 : column;
            int lastColumn = column == -1 ? columns - 1 : column;
            for (int c = firstColumn; c <= lastColumn; ++c) {
                // Columns with a width of 0 characters are not searched, even when one is asked
                // for by number.
                if (columnWidthChars(c) == 0)
                    continue;
                std::string value = GetCellValueBuf(row, c);
                if (columnType(c) == 'A')
                    value = type_dropLeadingZeros(value);
                // Only the cell's side is folded, and only A to Z, so an exact search needs its
                // text in lower case already.
                for (char& ch : value)
                    if (ch >= 'A' && ch <= 'Z')
                        ch = static_cast<char>(ch + ('a' - 'A'));
                bool hit = exact ? value == text : text_findPattern(text, value.c_str(), 1) > 0;
                if (hit) {
                    g_findRow = row;
                    g_findColumn = c;
                    EnsureCellVisible(row, c, false);
                    FlashCell(row, c, 2);
                    return row;
                }
            }
            // Wraps at either end until start comes round again, so each row is tested once. This
            // ends only because start is a valid row number.
            row += direction;
            if (row >= count)
                row = 0;
            else if (row < 0)
                row = count - 1;
        } while (row != start);
    }
    // Without a hit this only takes away the flash an earlier search left behind.
    FlashCell(-1, 0, 0);
    return -1;
}

bool CReportCtrl::EnsureCellVisible(int row, int column, bool partialOk) {
    if (!validColumn(column) || !IsValidRow(row))
        return false;
    QModelIndex index = model_->index(row, column);
    QRect cell = visualRect(index);
    QRect client = viewport()->rect();
    // partialOk concerns the row alone: one visible line of pixels is then enough. The column is
    // brought into view as far as it fits in either case.
    bool rowShown = partialOk ? (cell.bottom() >= client.top() && cell.top() <= client.bottom())
                              : (cell.top() >= client.top() && cell.bottom() <= client.bottom());
    if (!rowShown) {
        // scrollTo may also move the list sideways, so the horizontal position is put back and the
        // column is handled separately below.
        int x = horizontalScrollBar()->value();
        scrollTo(index, QAbstractItemView::EnsureVisible);
        horizontalScrollBar()->setValue(x);
    }
    int left = columnViewportPosition(column);
    int right = left + columnWidth(column);
    QScrollBar* bar = horizontalScrollBar();
    // The scroll bar counts pixels, as set in the constructor. In a view 300 wide, a column 100
    // wide at 250 ends at 350, so the bar moves by 50 and the column then fills 200 to 300.
    if (right > client.width())
        bar->setValue(bar->value() + right - client.width());
    // Measured again because the bar may just have moved. The left edge comes last, so a column
    // wider than the view shows its beginning.
    left = columnViewportPosition(column);
    if (left < 0)
        bar->setValue(bar->value() + left);
    return true;
}

// ---- flashing

void CReportCtrl::endFlash() {
    CReportCtrl* list = g_flashList.data();
    // The list may have been deleted, which empties the QPointer, or the cell may have been
    // removed since the flash began; the saved colour is written back only if both are still
    // there.
    if (list && list->model_->validCell(g_flashRow, g_flashColumn) && list->model_->row(g_flashRow).data) {
        list->model_->row(g_flashRow).data->cells[static_cast<std::size_t>(g_flashColumn)].backColor =
            g_flashSaved;
        list->model_->rowChanged(g_flashRow);
    }
    if (list)
        list->flashTimer_->stop();
    g_flashList = nullptr;
    g_flashRow = g_flashColumn = -1;
}

void CReportCtrl::FlashCell(int row, int column, int seconds) {
    // The old flash must end before the colour is saved. If the same cell flashed twice,
    // g_flashSaved would otherwise take the flash colour, and the cell would keep it for good.
    endFlash();
    if (row == -1 || !model_->validCell(row, column) || !model_->row(row).data)
        return;
    g_flashList = this;
    g_flashRow = row;
    g_flashColumn = column;
    CReportCellData& cell = model_->row(row).data->cells[static_cast<std::size_t>(column)];
    g_flashSaved = cell.backColor;
    cell.backColor = kFlashColor;
    model_->rowChanged(row);
    // Starting a running timer again restarts its time, so a new flash gets its full length.
    flashTimer_->start(std::max(0, seconds) * 1000);
}

// ---- the shared library's additions

#ifdef QORCOMMON_BUILD

int CReportCtrl::InsertItem(const CReportItem& item) {
    // The row returned can differ from item.item, since InsertRow appends for -1 and for positions
    // past the end; all later steps use the returned number.
    int row = InsertRow(item.item, item.text.c_str());
    if (row < 0)
        return -1;
    if (GetColumnCount() > 0)
        model_->row(row).cells[0].image = item.image;
    // param is narrowed to an int and becomes the row's key, so FindRowByKey can find the item
    // again.
    SetRowKey(row, static_cast<int>(item.param));
    if (item.state & 0x02)
        selectRow(row, true);
    if (item.state & 0x01)
        focusRow(row, true);
    return row;
}

int CReportCtrl::InsertRowWithImage(int position, int image) {
    int row = InsertRow(position, "");
    // In a list without columns the row is still inserted and its number returned, but there is no
    // cell to take the image.
    if (row < 0 || GetColumnCount() == 0)
        return row;
    CReportModel::Cell& cell = model_->row(row).cells[0];
    cell.callbackText = true;
    cell.image = image;
    model_->cellChanged(row, 0);
    return row;
}

void CReportCtrl::setTextCallback(std::function<std::string(int row, int column)> callback) {
    model_->setTextCallback(std::move(callback));
}

int CReportCtrl::AddNameValueRow(const char* name, const char* value) {
    int row = InsertRow(-1, name);
    // A list with a single column keeps the row with its name; the value is dropped, as
    // SetCellTextTyped ignores cells that do not exist.
    if (row >= 0)
        SetCellText(row, 1, value);
    return row;
}

void CReportCtrl::FillParent() {
    if (QWidget* parent = parentWidget())
        setGeometry(parent->rect());
}

void CReportCtrl::ModifyExtendedStyle(unsigned remove, unsigned add) {
    // The bits in kExStyleAlways cannot be removed. A bit named in both remove and add ends up
    // set.
    SetExtendedStyle((exStyle_ & ~(remove & ~kExStyleAlways)) | add);
}

void CReportCtrl::SetCellData(int row, int column, int value) {
    CReportRowData* data = GetRowData(row);
    // A row, column or data entry that does not exist is ignored, and GetCellData answers 0 for a
    // cell outside the list.
    if (data && validColumn(column) && column < static_cast<int>(data->cells.size()))
        data->cells[static_cast<std::size_t>(column)].data = value;
}

int CReportCtrl::GetCellData(int row, int column) const {
    if (!model_->validCell(row, column) || !model_->row(row).data)
        return 0;
    return model_->row(row).data->cells[static_cast<std::size_t>(column)].data;
}

void CReportCtrl::SetColumnData(int column, long long value) {
    if (validColumn(column))
        model_->column(column).param = value;
}

long long CReportCtrl::GetColumnData(int column) const {
    return validColumn(column) ? model_->column(column).param : 0;
}

void CReportCtrl::SetColumnWidthChars(int column, int width) {
    if (!validColumn(column) || column >= kMaxColumns)
        return;
    auto at = static_cast<std::size_t>(column);
    // Setting the same width again does nothing, so a column the user has dragged to another size
    // keeps its pixels.
    if (widths_[at] == width)
        return;
    widths_[at] = width;
    horizontalHeader()->resizeSection(column, pixelWidth(width));
}

void CReportCtrl::SetColumnAlignLetter(int column, int letter) {
    // Any letter other than C or R aligns left.
    int format = letter == 'C' ? LVCFMT_CENTER : (letter == 'R' ? LVCFMT_RIGHT : LVCFMT_LEFT);
    SetColumnAlignment(column, format);
}

#endif
