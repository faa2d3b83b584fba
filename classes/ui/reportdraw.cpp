// The look of the list: cells drawn by the list itself (colours, alternate and hovered rows,
// the ellipsis button, merged cells, the focus cell, cell markup), the mouse tracked for the
// parent, one row dragged onto a row of a target list, and tooltips from the caller.

#include "reportctrl.h"

#include "ansitext.h"
#include "markuptext.h"
#include "reportheaderctrl.h"
#include "resources.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

namespace {

constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kEllipsisGrey = 0x666666;

ColorRef paletteColor(QPalette::ColorGroup group, QPalette::ColorRole role) {
    QColor c = QApplication::palette().color(group, role);
    return rgbColor(c.red(), c.green(), c.blue());
}

} // namespace

// Draws every cell of one list as the list decides; check boxes keep to the style's place so
// that the list's own hit test and the picture agree.
class CReportCellDelegate : public QStyledItemDelegate {
public:
    explicit CReportCellDelegate(CReportCtrl* list) : QStyledItemDelegate(list), list_(list) {}

    // The style option is filled as the view itself would fill it, in viewport coordinates.
    // paint() and checkBoxRect() both take the place from here, so a change moves the picture and
    // the click area together.
    QRect checkRect(const QModelIndex& index) const {
        QStyleOptionViewItem option;
        option.initFrom(list_->viewport());
        option.rect = list_->visualRect(index);
        option.font = list_->font();
        initStyleOption(&option, index);
        return list_->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list_);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // A cell the list draws itself needs the room of its drawn lines (not of its tags) and its margins.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Check boxes change by the list's own click handling only.
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override {
        // The base delegate would toggle a checkable item on a click or the space key. Returning
        // false leaves the item alone, and mouseButton() toggles it through checkRow() instead.
        return false;
    }

private:
    CReportCtrl* list_;
};

// The base hint stands for a list that is not owner drawn, and for a cell without data of its own,
// with an image or with an empty text.
QSize CReportCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QSize plain = QStyledItemDelegate::sizeHint(option, index);
    const int row = index.row(), column = index.column();
    if (!list_->ownerDrawn_ || row >= list_->model_->rowCount())
        return plain;
    const CReportRowData* data = list_->model_->row(row).data.get();
    if (!data || column >= static_cast<int>(data->cells.size()) ||
        column >= static_cast<int>(list_->model_->row(row).cells.size()))
        return plain;
    const CReportModel::Cell& shown = list_->model_->row(row).cells[static_cast<std::size_t>(column)];
    const std::string value = list_->model_->shownText(row, column);
    if ((shown.imageSet && shown.image >= 1) || value.empty())
        return plain;
    // Measured at the list's own resolution, as it is painted.
    QImage scratch(1, 1, QImage::Format_ARGB32);
    // A QImage counts dots per metre, the widget dots per inch: 96 / 0.0254 gives 3779.5, rounded
    // to 3780.
    scratch.setDotsPerMeterX(qRound(list_->logicalDpiX() / 0.0254));
    scratch.setDotsPerMeterY(qRound(list_->logicalDpiY() / 0.0254));
    QPainter painter(&scratch);
    painter.setFont(option.font);
    QRect measured(0, 0, 100000, 0);
    DrawMarkupText(&painter, value.c_str(), -1, &measured, DT_LEFT | DT_NOPREFIX | DT_CALCRECT);
    int box = 0;
    if (list_->model_->checkBoxes() && column == 0) {
        // The text is drawn right of the check box.
        QStyleOptionViewItem at = option;
        initStyleOption(&at, index);
        at.rect = QRect(0, 0, 100000, plain.height());
        // QRect::right() is the last pixel inside, hence the + 1: a box at x 3 that is 13 wide
        // ends at 15, and the text starts at 16.
        box = list_->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &at, list_).right() + 1;
    }
    // The 6 is the margin of 3 pixels that paint() takes from each side of the text. A text 80
    // wide behind a box of 16 asks for 102.
    return QSize(box + measured.width() + 6, std::max(plain.height(), measured.height()));
}

// Settles the colours first, then leaves to the style what the list does not draw, then paints
// from back to front: fill, check box, ellipsis dots, focus frame, text. Later steps cover earlier
// ones, so the order matters.
void CReportCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    CReportCtrl* list = list_;
    int row = index.row(), column = index.column();
    const CReportRowData* data = list->model_->row(row).data.get();
    if (!data || column >= static_cast<int>(data->cells.size())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const CReportCellData& cell = data->cells[static_cast<std::size_t>(column)];
    ColorRef text = cell.textColor;
    ColorRef back = cell.backColor;
    // Odd rows (1, 3, 5) take the alternate colour only while the cell still has the plain window
    // colour; a colour set on the cell itself wins.
    if (list->alternate_ != kNoColor && row % 2 == 1 && back == CReportModel::windowColor())
        back = list->alternate_;
    if (!list->isEnabled()) {
        text = paletteColor(QPalette::Disabled, QPalette::Text);
        back = paletteColor(QPalette::Active, QPalette::Button);
    }
    const CReportModel::Cell& shown = list->model_->row(row).cells[static_cast<std::size_t>(column)];
    // An image of 1 or above sends the cell to the style even in grid mode. The return comes
    // before painter->save(), so there is no restore to pair.
    if ((!list->gridMode_ && !list->ownerDrawn_) || (shown.imageSet && shown.image >= 1)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    int alignment = list->GetColumnAlignment(column);
    unsigned format = (alignment == 2 ? DT_RIGHT : alignment == 1 ? DT_CENTER : DT_LEFT) | DT_NOPREFIX;
    QRect rect = option.rect;
    bool selected = option.state & QStyle::State_Selected;
    if (list->selectionOnlyDragging_ && !list->dragging_)
        selected = false;
    bool hovered = list->rowHovered(row);
    painter->save();
    // A hovered row gets no fill of its own, so what lies behind the cell stays visible. While
    // this list drags a row, the hover is ignored and the row is filled like the others.
    if (!(hovered && !list->dragging_)) {
        ColorRef fill = selected ? paletteColor(QPalette::Active, QPalette::Highlight) : back;
        painter->fillRect(rect, ui_qcolor(fill));
    }
    if (selected)
        text = kWhite;
    bool checkBoxes = list->model_->checkBoxes() && column == 0;
    if (checkBoxes) {
        QStyleOptionViewItem box = option;
        initStyleOption(&box, index);
        box.rect = checkRect(index);
        box.state = (box.state & ~(QStyle::State_On | QStyle::State_Off)) |
                    (list->model_->row(row).checked ? QStyle::State_On : QStyle::State_Off);
        list->style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, list);
        rect.setLeft(box.rect.right() + 1);
    }
    std::string value = list->model_->shownText(row, column);
    int flags = list->columnFlags(column);
    if ((flags & 2) && hovered && value.empty() && list->CountRows(RPT_SELECTED) < 2) {
        int top = rect.top() + rect.height() / 2 - 3;
        // The three dots are 3 wide and start 6 apart, 15 pixels in all. Right aligned in a cell
        // that ends at x 200 they start at 179 and end at 194, 6 short of the edge.
        int left = alignment == 1   ? rect.left() + rect.width() / 2 - 10
                   : alignment == 2 ? rect.right() + 1 - 21
                                    : rect.left() + 10;
        QColor dots = ui_qcolor(selected ? kWhite : kEllipsisGrey);
        for (int i = 0; i < 3; ++i)
            painter->fillRect(left + i * 6, top, 3, 3, dots);
    }
    if (list->gridMode_ && !list->IsEditing() && row == list->focusRow_ && column == list->focusColumn_) {
        // drawRect() with a one-pixel pen covers one pixel more than the given width, hence the -
        // 1. The shift puts the right side one pixel outside the cell, within the margin that
        // repaintCell() refreshes.
        QRect edge = option.rect.translated(1, 0).adjusted(0, 0, -1, -1);
        painter->setPen(QColor(160, 160, 160));
        painter->drawRect(edge);
        painter->setPen(Qt::white);
        painter->drawRect(edge.adjusted(1, 1, -1, -1));
    }
    rect.adjust(3, 0, -3, 0);
    int pixels = list->columnWidth(column);
    int chars = list->columnWidthChars(column);
    // A column with a width in characters draws its text at any pixel width above zero. One with 0
    // characters needs more than 20 pixels, so at exactly 20 the text is left out.
    bool drawn = (chars > 0 && pixels > 0) || (chars == 0 && pixels > 20);
    if ((flags & 4) && !hovered)
        drawn = false;
    if (drawn && !value.empty()) {
        painter->setPen(ui_qcolor(text));
        painter->setFont(option.font);
        bool markup = value.find("<font") != std::string::npos || value.find("<b>") != std::string::npos ||
                      value.find("<br>") != std::string::npos;
        // Without owner drawing, tags are printed as they stand on a single line. With it,
        // DrawMarkupText() takes the text, except right-aligned text without tags.
        if (!list->ownerDrawn_ || (alignment == 2 && !markup)) {
            Qt::Alignment align = alignment == 2   ? Qt::AlignRight
                                  : alignment == 1 ? Qt::AlignHCenter
                                                   : Qt::AlignLeft;
            painter->drawText(rect, static_cast<int>(align | Qt::AlignVCenter | Qt::TextSingleLine),
                              ui_fromAnsi(value));
        } else {
            DrawMarkupText(painter, value.c_str(), -1, &rect, format);
        }
    }
    painter->restore();
}

void CReportCtrl::setupDrawing() {
    // The list owns the delegate as its parent. checkBoxRect() casts the item delegate to this
    // class, so installing another kind would break the cast.
    setItemDelegate(new CReportCellDelegate(this));
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    hoverTimer_ = new QTimer(this);
    // Each mouse move restarts the timer, so it fires once after the mouse has rested for
    // kHoverMs.
    hoverTimer_->setSingleShot(true);
    connect(hoverTimer_, &QTimer::timeout, this, [this] {
        // Packed with y in the upper and x in the lower 16 bits: x 5, y 2 becomes 2 * 65536 + 5 =
        // 131077.
        long long position =
            (static_cast<long long>(lastMouse_.y() & 0xFFFF) << 16) | (lastMouse_.x() & 0xFFFF);
        sendToParent(RPT_MOUSE_HOVER,
                     keyFlags(QApplication::keyboardModifiers(), QApplication::mouseButtons()), position);
    });
}

// Check boxes sit in column 0. The empty rectangle for a bad row or a list without columns
// contains no point, so a click test against it fails.
QRect CReportCtrl::checkBoxRect(int row) const {
    if (!IsValidRow(row) || GetColumnCount() == 0)
        return QRect();
    auto* delegate = static_cast<CReportCellDelegate*>(itemDelegate());
    return delegate->checkRect(model_->index(row, 0));
}

bool CReportCtrl::rowHovered(int row) const {
    if (!mouseInside_ || !IsValidRow(row))
        return false;
    int top = rowViewportPosition(row);
    return lastMouse_.y() >= top && lastMouse_.y() < top + rowHeight(row) && lastMouse_.x() >= 0 &&
           lastMouse_.x() < viewport()->width();
}

// ---- spans

void CReportCtrl::ClearSpans() {
    spans_.clear();
    clearSpans();
}

// The corners are inclusive cell numbers, hence the + 1: columns 1 to 3 make a span of 3. A corner
// out of range or in reversed order leaves spans_ and the view unchanged.
void CReportCtrl::AddSpan(int left, int top, int right, int bottom) {
    if (!validColumn(left) || !validColumn(right) || !IsValidRow(top) || !IsValidRow(bottom) ||
        right < left || bottom < top)
        return;
    spans_.push_back(QRect(QPoint(left, top), QPoint(right, bottom)));
    setSpan(top, left, bottom - top + 1, right - left + 1);
}

// ---- mouse tracking

void CReportCtrl::mouseMoveEvent(QMouseEvent* event) {
    QPoint point = event->position().toPoint();
    mouseInside_ = 1;
    hoverTimer_->start(kHoverMs);
    // Looked up before lastMouse_ is overwritten, or the row being left could not be found and
    // repainted.
    QModelIndex before = indexAt(lastMouse_);
    lastMouse_ = point;
    QModelIndex now = indexAt(point);
    if (before.row() != now.row()) {
        if (before.isValid())
            viewport()->update(0, rowViewportPosition(before.row()), viewport()->width(),
                               rowHeight(before.row()));
        if (now.isValid())
            viewport()->update(0, rowViewportPosition(now.row()), viewport()->width(), rowHeight(now.row()));
    }
    // A drag needs a left press on a row and a way of at least startDragDistance(), measured as
    // |dx| + |dy|, so that a shaky click stays a click.
    if (!dragging_ && pressRow_ >= 0 && (event->buttons() & Qt::LeftButton) &&
        (point - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
        int row = pressRow_;
        // One press gives one attempt: beginDrag() may refuse, and later moves must not ask again.
        pressRow_ = -1;
        beginDrag(row, pressColumn_, event->globalPosition().toPoint());
    }
    if (dragging_) {
        dragMove(event->globalPosition().toPoint());
    } else if (dropTarget_ && now.isValid() && now.column() == 0) {
        viewport()->setCursor(Qt::SizeAllCursor);
    } else if (clickableColumns_ && now.isValid() && (columnFlags(now.column()) & 1)) {
        viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        viewport()->unsetCursor();
    }
    sendToParent(RPT_MOUSE_MOVE, point.x(), point.y());
    if (!dragging_)
        QTableView::mouseMoveEvent(event);
}

bool CReportCtrl::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave) {
        mouseInside_ = 0;
        hoverTimer_->stop();
        sendToParent(RPT_MOUSE_LEAVE, 0, 0);
        viewport()->update();
    } else if (event->type() == QEvent::ToolTip && tooltipsOn_ && tooltipCallback_) {
        auto* help = static_cast<QHelpEvent*>(event);
        std::string text = TooltipTextAt(help->pos());
        if (text.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), ui_fromAnsi(text), viewport());
        // The event counts as handled even with an empty text, so no default tooltip appears.
        return true;
    }
    return QTableView::viewportEvent(event);
}

void CReportCtrl::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        header_->viewport()->update();
        viewport()->update();
    }
}

// ---- tooltips

void CReportCtrl::setTooltips(int on, TooltipCallback callback) {
    tooltipsOn_ = on;
    tooltipCallback_ = std::move(callback);
}

std::string CReportCtrl::TooltipTextAt(const QPoint& point) {
    if (!tooltipsOn_ || !tooltipCallback_)
        return "";
    QModelIndex index = indexAt(point);
    if (!index.isValid())
        return "";
    // Clearing first means that a callback which writes nothing yields an empty text instead of
    // the previous one.
    tooltipText_.fill('\0');
    tooltipCallback_(this, index.row(), index.column(), tooltipText_.data());
    tooltipText_.back() = '\0';
    return tooltipText_.data();
}

// ---- drag and drop

void CReportCtrl::beginDrag(int row, int column, const QPoint& global) {
    if (!dropTarget_ || CountRows(RPT_SELECTED) != 1 || !IsValidRow(row))
        return;
    int selected = FindNextRow(RPT_SELECTED, -1);
    int last = GetColumnCount() - 1;
    QRect bounds(columnViewportPosition(0), rowViewportPosition(selected),
                 columnViewportPosition(last) + columnWidth(last) - columnViewportPosition(0),
                 rowHeight(selected));
    // Taken before dragging_ is set, so with selectionOnlyDragging_ the row is pictured without
    // its highlight.
    QPixmap picture = viewport()->grab(bounds);
    {
        QPainter painter(&picture);
        painter.setPen(QColor(160, 160, 160));
        painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
        painter.setPen(Qt::white);
        painter.drawRect(picture.rect().adjusted(1, 1, -2, -2));
    }
    delete dragImage_;
    auto* image = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    image->setPixmap(picture);
    image->resize(picture.size());
    image->move(global + QPoint(10, 0));
    image->show();
    dragImage_ = image;
    dragging_ = 1;
    dropped_ = 0;
    dragRow_ = row;
    dragColumn_ = column;
    dropRow_ = dropColumn_ = -1;
}

// Undoes the highlight of dragMove(): column 0 marked the whole row, any other column one cell.
// The position is reset at the end, so a second call finds nothing to undo.
void CReportCtrl::restoreDropCell() {
    CReportCtrl* target = dropTarget_.data();
    if (target && target->IsValidRow(dropRow_)) {
        CReportRowData* data = target->GetRowData(dropRow_);
        if (data) {
            if (dropColumn_ == 0) {
                for (std::size_t c = 0; c < data->cells.size() && c < dropRowSaved_.size(); ++c)
                    data->cells[c].backColor = dropRowSaved_[c];
            } else if (target->validColumn(dropColumn_)) {
                data->cells[static_cast<std::size_t>(dropColumn_)].backColor = dropSaved_;
            }
            target->model_->rowChanged(dropRow_);
        }
    }
    dropRow_ = dropColumn_ = -1;
}

void CReportCtrl::dragMove(const QPoint& global) {
    if (dragImage_)
        dragImage_->move(global + QPoint(10, 0));
    CReportCtrl* target = dropTarget_.data();
    QPoint local = target ? target->viewport()->mapFromGlobal(global) : QPoint();
    if (target && target->isVisible() && target->viewport()->rect().contains(local)) {
        // Undone before anything is saved; otherwise a second move over the same cell would save
        // the highlight as the cell's own colour.
        restoreDropCell();
        viewport()->setCursor(Qt::SizeAllCursor);
        QModelIndex index = target->indexAt(local);
        CReportRowData* data = index.isValid() ? target->GetRowData(index.row()) : nullptr;
        if (!data)
            return;
        dropRow_ = index.row();
        dropColumn_ = index.column();
        ColorRef highlight = paletteColor(QPalette::Active, QPalette::Highlight);
        if (dropColumn_ == 0) {
            dropRowSaved_.clear();
            for (CReportCellData& cell : data->cells) {
                dropRowSaved_.push_back(cell.backColor);
                cell.backColor = highlight;
            }
        } else {
            dropSaved_ = data->cells[static_cast<std::size_t>(dropColumn_)].backColor;
            data->cells[static_cast<std::size_t>(dropColumn_)].backColor = highlight;
        }
        target->model_->rowChanged(dropRow_);
        // The row above is brought into view first, which lets the target scroll upwards when the
        // mouse is near its top. The marked row comes last so that it ends up visible.
        if (dropRow_ > 0)
            target->scrollTo(target->model_->index(dropRow_ - 1, dropColumn_));
        target->scrollTo(index);
    } else {
        viewport()->setCursor(Qt::ForbiddenCursor);
        restoreDropCell();
    }
}

void CReportCtrl::endDrag(const QPoint& global) {
    dragging_ = 0;
    if (dragImage_) {
        dragImage_->hide();
        dragImage_->deleteLater();
        dragImage_ = nullptr;
    }
    viewport()->unsetCursor();
    // No marked cell means a release outside the target or on its empty space: the parent hears
    // nothing and dropped_ stays 0.
    if (dropRow_ < 0)
        return;
    // Copied because restoreDropCell() resets both to -1.
    int dropRow = dropRow_, dropColumn = dropColumn_;
    // The colours go back by row number, so this has to come before MoveRow() changes the
    // numbering.
    restoreDropCell();
    CReportCtrl* target = dropTarget_.data();
    bool over = target && target->viewport()->rect().contains(target->viewport()->mapFromGlobal(global));
    // The row is moved here only within one list; for another target the message below is all that
    // happens.
    if (over && target == this)
        MoveRow(dragRow_, dropRow);
    // The first value holds the drop cell, the second the origin, each with the column above the
    // lower 16 bits and the row in them: column 1, row 7 becomes 65543.
    sendToParent(RPT_ROW_DROPPED, (static_cast<long long>(dropColumn) << 16) | (dropRow & 0xFFFF),
                 (static_cast<long long>(dragColumn_) << 16) | (dragRow_ & 0xFFFF));
    dropped_ = 1;
}
