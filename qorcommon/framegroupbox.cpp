/*
 * Paints a group box by hand from the widget's rectangle, font metrics and palette. paintEvent
 * takes the padded caption from titleText, measures it and has titleRect place it; the frame's top
 * line lies half the text height down, level with the middle of the caption. buttonStyle and flat
 * choose one of three frames, and the caption is drawn last.
 */
#include "framegroupbox.h"

#include <QPainter>
#include <QPalette>

namespace {

QColor shown(ColorRef c, const QColor& fallback) {
    return c == kNoColor ? fallback : QColor(colorRed(c), colorGreen(c), colorBlue(c));
}

} // namespace

CFrameGroupBox::CFrameGroupBox(QWidget* parent) : QGroupBox(parent) {}

QString CFrameGroupBox::titleText() const {
    return title().isEmpty() ? QString() : QStringLiteral(" ") + title() + QStringLiteral(" ");
}

QRect CFrameGroupBox::titleRect(const QRect& frame, int textWidth, int textHeight) const {
    int left = frame.left() + 10;
    // QRect::right() is the last pixel inside, hence the + 1: in a frame 200 pixels wide from 0, a
    // 50 pixel title starts at 199 + 1 - 10 - 50 = 140 and leaves 10 pixels free.
    if (alignment() & Qt::AlignRight)
        left = frame.right() + 1 - 10 - textWidth;
    else if (alignment() & Qt::AlignHCenter)
        left = frame.left() + (frame.width() - textWidth) / 2;
    int top = frame.top() + textHeight / 2;
    return QRect(left, top - textHeight / 2, textWidth, textHeight);
}

void CFrameGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QString text = titleText();
    const QFontMetrics metrics(font());
    const int textWidth = text.isEmpty() ? 0 : metrics.horizontalAdvance(text);
    const int textHeight = metrics.height();
    QRect frame = rect();
    const QRect title = titleRect(frame, textWidth, textHeight);
    const int line = frame.top() + textHeight / 2;
    const QPalette& colours = palette();

    // A line from x1 to x2 at y, open where the title stands.
    auto openLine = [&](int x1, int x2, int y) {
        // With a title from 10 to 59, a line from 0 to 199 becomes 0 to 9 and 60 to 199. An empty
        // title leaves no gap.
        if (textWidth == 0 || title.right() < x1 || title.left() > x2) {
            painter.drawLine(x1, y, x2, y);
            return;
        }
        if (title.left() > x1)
            painter.drawLine(x1, y, title.left() - 1, y);
        if (title.right() < x2)
            painter.drawLine(title.right() + 1, y, x2, y);
    };

    if (buttonStyle & kFlatStyle) {
        painter.setPen(Qt::black);
        // Two nested boxes make a frame two pixels thick; the inner top line lies one pixel lower
        // and needs its own gap.
        for (int inset : {0, 1}) {
            QRect box(QPoint(frame.left() + inset, line + inset), QPoint(frame.right() - inset, frame.bottom() - inset));
            openLine(box.left(), box.right(), box.top());
            painter.drawLine(box.topLeft(), box.bottomLeft());
            painter.drawLine(box.topRight(), box.bottomRight());
            painter.drawLine(box.bottomLeft(), box.bottomRight());
        }
    } else if (flat) {
        // The fill comes before the text, since it would otherwise cover the lower half of the
        // title.
        if (fill)
            painter.fillRect(QRect(QPoint(frame.left() + 1, line + 2), QPoint(frame.right() - 1, frame.bottom() - 2)),
                             shown(fillColor, colours.color(QPalette::Base)));
        painter.setPen(shown(titleColor, colours.color(QPalette::Highlight)));
        openLine(frame.left(), frame.right(), line);
        painter.drawLine(frame.left(), frame.bottom(), frame.right(), frame.bottom());
    } else {
        painter.setPen(colours.color(QPalette::Dark));
        painter.drawRect(QRect(QPoint(frame.left(), line), QPoint(frame.right() - 1, frame.bottom() - 1)));
        painter.setPen(colours.color(QPalette::Light));
        painter.drawRect(QRect(QPoint(frame.left() + 1, line + 1), QPoint(frame.right(), frame.bottom())));
    }
    if (textWidth > 0 && !(buttonStyle & (kIconStyle | kBitmapStyle))) {
        painter.setPen(colours.color(QPalette::ButtonText));
        painter.drawText(title, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
}
