/*
 * Draws the header of a list in theme colours, or hands the paint to Qt's own header while no
 * themes are loaded. Each paint asks the colour methods afresh, and those look first at whether
 * the parent widget is enabled, then at the override, then at the theme. Titles and alignments
 * come from the model.
 */
#include "reportheaderctrl.h"

#include "resources.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

namespace {

ColorRef fromQColor(const QColor& colour) {
    return rgbColor(colour.red(), colour.green(), colour.blue());
}

constexpr int kTitleChars = 259;

} // namespace

CReportHeaderCtrl::CReportHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

// The weights add up to 1, so the result stays on the 0 to 255 scale of the channels. Pure green
// gives about 149.7 and pure red about 76.2, so textColor() puts black on green and white on red.
double CReportHeaderCtrl::luminance(ColorRef colour) {
    return 0.299 * colorRed(colour) + 0.587 * colorGreen(colour) + 0.114 * colorBlue(colour);
}

// A disabled parent wins over the override as well as over the theme.
ColorRef CReportHeaderCtrl::topColor() const {
    QWidget* list = parentWidget();
    if (list && !list->isEnabled())
        return fromQColor(QApplication::palette().color(QPalette::Active, QPalette::Button));
    return override_ != kNoColor ? override_ : ui_themeColor("listHeaderBG");
}

// With a disabled parent or an override this equals topColor(), which makes paintEvent() fill one
// flat colour.
ColorRef CReportHeaderCtrl::bottomColor() const {
    QWidget* list = parentWidget();
    if (list && !list->isEnabled())
        return topColor();
    return override_ != kNoColor ? override_ : ui_themeColor("listHeaderBG2");
}

ColorRef CReportHeaderCtrl::textColor() const {
    QWidget* list = parentWidget();
    if (list && !list->isEnabled())
        return fromQColor(QApplication::palette().color(QPalette::Disabled, QPalette::Text));
    return luminance(topColor()) < 127 ? rgbColor(255, 255, 255) : rgbColor(0, 0, 0);
}

void CReportHeaderCtrl::paintEvent(QPaintEvent* event) {
    if (!ui_themesLoaded()) {
        QHeaderView::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    QRect client = viewport()->rect();
    ColorRef top = topColor();
    ColorRef bottom = bottomColor();
    if (top == bottom)
        painter.fillRect(client, ui_qcolor(top));
    else
        ui_fillGradient(&painter, client.left(), client.top(), client.right() + 1, client.bottom() + 1, top,
                        bottom);
    if (font_)
        painter.setFont(*font_);
    else
        painter.setFont(font());
    painter.setPen(ui_qcolor(textColor()));
    // Walks the visual order and maps it to logical sections, because the model and the section
    // sizes go by logical index.
    for (int visual = 0; visual < count(); ++visual) {
        int section = logicalIndex(visual);
        if (isSectionHidden(section) || sectionSize(section) <= 0)
            continue;
        QRect rect(sectionViewportPosition(section), client.top(), sectionSize(section), client.height());
        if (!rect.intersects(event->rect()))
            continue;
        QString title =
            model() ? model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
        title.truncate(kTitleChars);
        // Without a model, or with no alignment from it, no flag is set and the title goes left.
        auto align =
            model()
                ? model()->headerData(section, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>()
                : Qt::Alignment();
        Qt::Alignment horizontal = Qt::AlignLeft;
        if (align & Qt::AlignRight)
            horizontal = Qt::AlignRight;
        else if (align & Qt::AlignHCenter)
            horizontal = Qt::AlignHCenter;
        // Only the side the text leans on is inset. A left title in a 100 x 20 section gets x + 3,
        // width 97 and height 14; a centred one keeps the full width.
        rect.adjust(horizontal == Qt::AlignLeft ? 3 : 0, 3, horizontal == Qt::AlignRight ? -3 : 0, -3);
        painter.drawText(rect, static_cast<int>(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), title);
    }
}
