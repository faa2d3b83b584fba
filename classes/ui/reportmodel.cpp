/*
 * Stores the table in two vectors and serves it to Qt's view through data(), headerData() and
 * flags(). Changes to the structure are wrapped in Qt's begin and end calls, or in layout signals,
 * so that the view's indexes follow the rows. Changes to content end in a dataChanged or
 * headerDataChanged signal, without which the view would go on showing the old state. A row's
 * cells run parallel to the columns, and so do the cells of its data record if it has one; column
 * insertion and removal keep them in step.
 */
#include "reportmodel.h"

#include "ansitext.h"
#include "resources.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>

namespace {

ColorRef fromQColor(const QColor& colour) {
    return rgbColor(colour.red(), colour.green(), colour.blue());
}

// Only the two justify bits count. A value with both bits set matches no case and goes left, as 0
// does.
Qt::Alignment alignmentOf(int format) {
    switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

CReportModel::CReportModel(QObject* parent) : QAbstractTableModel(parent) {}

CReportModel::~CReportModel() = default;

// Also the yardstick in data(): a cell whose back colour equals this one counts as having no
// colour of its own and may take the alternate row colour.
ColorRef CReportModel::windowColor() {
    return fromQColor(QApplication::palette().color(QPalette::Active, QPalette::Base));
}

ColorRef CReportModel::windowTextColor() {
    return fromQColor(QApplication::palette().color(QPalette::Active, QPalette::Text));
}

// The table is flat: a valid parent is a cell, and cells have no children, so Qt must be told 0
// there.
int CReportModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

bool CReportModel::validCell(int r, int c) const {
    return r >= 0 && r < static_cast<int>(rows_.size()) && c >= 0 && c < static_cast<int>(columns_.size());
}

// A cell marked for the callback ignores its stored text, and is empty while no callback is set.
// Positions outside the table also give an empty string.
std::string CReportModel::shownText(int r, int c) const {
    if (!validCell(r, c))
        return "";
    const Row& theRow = row(r);
    if (c >= static_cast<int>(theRow.cells.size()))
        return "";
    const Cell& cell = theRow.cells[static_cast<std::size_t>(c)];
    if (cell.callbackText)
        return textCallback_ ? textCallback_(r, c) : std::string();
    return cell.text;
}

QVariant CReportModel::data(const QModelIndex& index, int role) const {
    int r = index.row(), c = index.column();
    if (!index.isValid() || !validCell(r, c))
        return QVariant();
    const Row& theRow = row(r);
    // Null when the row has no data record or the record has no entry for this column; the view
    // then falls back on its own colours.
    const CReportCellData* cellData = theRow.data && c < static_cast<int>(theRow.data->cells.size())
                                          ? &theRow.data->cells[static_cast<std::size_t>(c)]
                                          : nullptr;
    switch (role) {
    case Qt::DisplayRole:
        return ui_fromAnsi(shownText(r, c));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentOf(column(c).format));
    case Qt::ForegroundRole:
        return cellData ? QVariant(ui_qcolor(cellData->textColor)) : QVariant();
    case Qt::BackgroundRole: {
        if (!cellData)
            return QVariant();
        // Rows count from 0, so the alternate colour falls on rows 1, 3, 5 and so on.
        ColorRef colour = cellData->backColor;
        // Odd rows take the alternate colour unless the cell was given a colour of its own.
        if (alternate_ != kNoColor && r % 2 == 1 && colour == windowColor())
            colour = alternate_;
        return ui_qcolor(colour);
    }
    case Qt::CheckStateRole:
        if (checkBoxes_ && c == 0)
            return theRow.checked ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::DecorationRole: {
        // Column 0 shows its image without imageSet. As a cell's image starts at 0, a new row
        // shows the first image of a list that has one; a negative index shows none.
        const Cell& cell = theRow.cells[static_cast<std::size_t>(c)];
        if ((c == 0 || cell.imageSet) && cell.image >= 0 && cell.image < images_.size())
            return images_[cell.image];
        return QVariant();
    }
    default:
        return QVariant();
    }
}

// Accepts nothing but the check mark of column 0 while check boxes are on; false tells the view
// that nothing was changed. A partly checked value is stored as unchecked.
bool CReportModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !checkBoxes_ || !index.isValid() || index.column() != 0 ||
        !validCell(index.row(), 0))
        return false;
    row(index.row()).checked = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

QVariant CReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns_.size()))
        return QVariant();
    if (role == Qt::DisplayRole)
        return column(section).title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignmentOf(column(section).format));
    return QVariant();
}

// Selectability belongs to the row, so all its cells agree; a row without a data record is
// selectable. The check box flag follows the same conditions as the check mark in data().
Qt::ItemFlags CReportModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || !validCell(index.row(), index.column()))
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled;
    const Row& theRow = row(index.row());
    if (!(theRow.data && (theRow.data->flags & kRowNotSelectable)))
        result |= Qt::ItemIsSelectable;
    if (checkBoxes_ && index.column() == 0)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

// The position is not checked here and must lie in 0 to the column count. Existing rows get a
// blank Cell, and their data records get a copy of the given cell, all before endInsertColumns()
// lets the view read again.
void CReportModel::insertColumnAt(int position, Column col, const CReportCellData& cell) {
    beginInsertColumns(QModelIndex(), position, position);
    columns_.insert(columns_.begin() + position, std::move(col));
    for (Row& r : rows_) {
        r.cells.insert(r.cells.begin() + position, Cell{});
        if (r.data)
            r.data->cells.insert(r.data->cells.begin() + position, cell);
    }
    endInsertColumns();
}

// Mirrors insertColumnAt(): each data record must have an entry at this position, or the erase
// would run past its end.
void CReportModel::removeColumnAt(int position) {
    beginRemoveColumns(QModelIndex(), position, position);
    columns_.erase(columns_.begin() + position);
    for (Row& r : rows_) {
        r.cells.erase(r.cells.begin() + position);
        if (r.data)
            r.data->cells.erase(r.data->cells.begin() + position);
    }
    endRemoveColumns();
}

// The row is taken over by move, together with its data record. It must arrive with a cell for
// each column, because data() indexes the cells by column when it looks up the image.
void CReportModel::insertRowAt(int position, Row newRow) {
    beginInsertRows(QModelIndex(), position, position);
    rows_.insert(rows_.begin() + position, std::move(newRow));
    endInsertRows();
}

void CReportModel::removeRowAt(int position) {
    beginRemoveRows(QModelIndex(), position, position);
    rows_.erase(rows_.begin() + position);
    endRemoveRows();
}

// The test may be called more than once for the same value, so it must give the same answer each
// time. Rows beyond the end of the values are kept, and surplus values are ignored.
void CReportModel::removeMatching(const std::vector<int>& values, const std::function<bool(int)>& pick) {
    int count = std::min(static_cast<int>(values.size()), static_cast<int>(rows_.size()));
    // Counts the stretches of neighbouring picked rows; a stretch starts where the row before is
    // not picked. Picks at rows 1, 2 and 5 make two runs.
    int runs = 0;
    for (int row = 0; row < count; ++row)
        if (pick(values[static_cast<std::size_t>(row)]) &&
            (row == 0 || !pick(values[static_cast<std::size_t>(row - 1)])))
            ++runs;
    if (runs > kRemovalRuns) {
        // Scattered rows: one rebuild instead of a removal per run, which the view would follow
        // row by row. Nothing outside the rows refers to them by index across this.
        beginResetModel();
        // Rows own their data through a unique_ptr, so the survivors are moved, not copied, and
        // keep their order.
        std::vector<Row> kept;
        kept.reserve(rows_.size());
        for (int row = 0; row < static_cast<int>(rows_.size()); ++row)
            if (row >= count || !pick(values[static_cast<std::size_t>(row)]))
                kept.push_back(std::move(rows_[static_cast<std::size_t>(row)]));
        rows_ = std::move(kept);
        endResetModel();
        return;
    }
    // Works from the bottom up, so that the rows still to be tested keep the indexes their values
    // have. With picks at 1, 2 and 5 out of six rows, row 5 goes first, then 1 to 2; going down
    // instead, each removal would shift the rows below it against the values.
    int row = count - 1;
    while (row >= 0) {
        if (!pick(values[static_cast<std::size_t>(row)])) {
            --row;
            continue;
        }
        int last = row;
        while (row >= 0 && pick(values[static_cast<std::size_t>(row)]))
            --row;
        // The inner loop stops one row above the run, or at -1, so the run is row + 1 to last,
        // inclusive. The erase below needs an end one past it, hence last + 1.
        beginRemoveRows(QModelIndex(), row + 1, last);
        rows_.erase(rows_.begin() + row + 1, rows_.begin() + last + 1);
        endRemoveRows();
    }
}

// An empty table returns early because the range 0 to -1 is not one Qt accepts.
void CReportModel::removeAllRows() {
    if (rows_.empty())
        return;
    beginRemoveRows(QModelIndex(), 0, static_cast<int>(rows_.size()) - 1);
    rows_.clear();
    endRemoveRows();
}

// The target is the row's index after the move. Moving 1 to 3 announces 4 to Qt, but inserts at 3,
// since the erase has already closed the gap; moving 3 to 1 uses 1 for both. Equal positions
// return first, as beginMoveRows() refuses such a move.
void CReportModel::moveRowTo(int from, int to) {
    if (from == to)
        return;
    // Qt counts the destination before the move.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    Row moving = std::move(rows_[static_cast<std::size_t>(from)]);
    rows_.erase(rows_.begin() + from);
    rows_.insert(rows_.begin() + to, std::move(moving));
    endMoveRows();
}

// The order must name each row exactly once, because rows are moved out of the old vector. For {2,
// 0, 1} old row 2 comes first, and newPosition, the inverse, is {1, 2, 0}: old row 0 lands at 1.
void CReportModel::reorderRows(const std::vector<int>& order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newPosition(rows_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        newPosition[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
    // Read after layoutAboutToBeChanged, since views may create persistent indexes in answer to
    // that signal. They carry selection and focus to the new places.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(this->index(newPosition[static_cast<std::size_t>(index.row())], index.column()));
    std::vector<Row> reordered;
    reordered.reserve(rows_.size());
    for (int from : order)
        reordered.push_back(std::move(rows_[static_cast<std::size_t>(from)]));
    rows_ = std::move(reordered);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Also takes the cell off the text callback; otherwise shownText() would go on ignoring the new
// text.
void CReportModel::setCellText(int r, int c, std::string text) {
    if (!validCell(r, c))
        return;
    Cell& cell = row(r).cells[static_cast<std::size_t>(c)];
    cell.text = std::move(text);
    cell.callbackText = false;
    cellChanged(r, c);
}

void CReportModel::setColumnTitle(int c, const QString& title) {
    column(c).title = title;
    emit headerDataChanged(Qt::Horizontal, c, c);
}

// The alignment serves both the title and the cells below it, so both are announced. With no rows
// there is no valid index to announce.
void CReportModel::setColumnFormat(int c, int format) {
    column(c).format = format;
    emit headerDataChanged(Qt::Horizontal, c, c);
    if (!rows_.empty())
        emit dataChanged(index(0, c), index(static_cast<int>(rows_.size()) - 1, c), {Qt::TextAlignmentRole});
}

void CReportModel::cellChanged(int r, int c) {
    if (validCell(r, c))
        emit dataChanged(index(r, c), index(r, c));
}

// Code that changes a row through row() sends no signal by itself and needs this or cellChanged()
// afterwards. A table without columns has nothing to announce.
void CReportModel::rowChanged(int r) {
    if (validCell(r, 0))
        emit dataChanged(index(r, 0), index(r, static_cast<int>(columns_.size()) - 1));
}

void CReportModel::allChanged() {
    if (!rows_.empty() && !columns_.empty())
        emit dataChanged(index(0, 0),
                         index(static_cast<int>(rows_.size()) - 1, static_cast<int>(columns_.size()) - 1));
}

// Only the display is switched: the rows keep their check marks while the boxes are off, and show
// them again when they come back.
void CReportModel::setCheckBoxes(bool on) {
    if (checkBoxes_ == on)
        return;
    checkBoxes_ = on;
    allChanged();
}

void CReportModel::setAlternateRowColor(ColorRef colour) {
    alternate_ = colour;
    allChanged();
}

void CReportModel::setSmallImages(const QList<QIcon>& images) {
    images_ = images;
    allChanged();
}

void CReportModel::setTextCallback(std::function<std::string(int, int)> callback) {
    textCallback_ = std::move(callback);
    allChanged();
}
