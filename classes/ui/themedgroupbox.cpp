/*
 * Draws a group box whose look depends on whether InitColors has supplied its colours and whether
 * the Qt style counts as themed. The constructors and changeEvent take defaults through setUp,
 * InitColors replaces them with the session's theme colours, and paintEvent draws from the result.
 * A valid m_borderColor is the sign that InitColors has run. The title's measures are cached, and
 * an m_titleWidth of -1 makes the next paint take them again.
 */
#include "themedgroupbox.h"

#include "ansitext.h"
#include "resources.h"
#include "syscolors.h"
#include "textcase.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

bool styleIsThemed(const QWidget* widget) {
    return text_compareNoCaseQt(widget->style()->name(), QStringLiteral("windows")) != 0;
}

} // namespace

CThemedGroupBox::CThemedGroupBox(QWidget* parent) : QWidget(parent) {
    setUp();
}

CThemedGroupBox::CThemedGroupBox(const std::string& title, QWidget* parent) : QWidget(parent) {
    m_title = ui_fromAnsi(title);
    setUp();
}

void CThemedGroupBox::setUp() {
    m_titleFont = font();
    m_backColor = ui_sysColor(SysColor::ButtonFace, this);
    m_themed = styleIsThemed(this);
    m_titleColor = m_themed ? palette().color(QPalette::Active, QPalette::WindowText)
                            : ui_sysColor(SysColor::ButtonText, this);
    m_titleWidth = -1;
}

void CThemedGroupBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        // setUp overwrites the title and background colours with defaults, so those chosen by
        // InitColors are saved and put back; the font and the themed flag do change.
        bool initialised = m_borderColor.isValid();
        QColor title = m_titleColor;
        QColor back = m_backColor;
        setUp();
        if (initialised) {
            m_titleColor = title;
            m_backColor = back;
        }
    }
    QWidget::changeEvent(event);
}

void CThemedGroupBox::InitColors(int fillInterior) {
    m_borderColor = ui_sysColor(SysColor::Shadow, this);
    m_headerTop = ui_themeColor("groupBoxHeaderBG");
    m_headerBottom = ui_themeColor("groupBoxHeaderBG2");
    m_backColor = ui_qcolor(ui_themeColor("groupBoxBG"));
    // Decided only here: a title given later through SetTitle gets a filled band after the next
    // InitColors call.
    m_bandFilled = !m_title.isEmpty();
    // Weighted brightness from 0 to 255: a header of (200, 200, 200) gives 200 and a black title,
    // (0, 0, 255) gives about 29 and a white one.
    double luminance =
        0.299 * colorRed(m_headerTop) + 0.587 * colorGreen(m_headerTop) + 0.114 * colorBlue(m_headerTop);
    m_titleColor = luminance >= 127 ? QColor(0, 0, 0) : QColor(255, 255, 255);
    m_fillInterior = fillInterior != 0;
    update();
}

// geometry() is in the parent's coordinates, so the painter must use those too, not the box's own.
void CThemedGroupBox::FillBackground(QPainter& parentPainter) {
    if (isVisible())
        parentPainter.fillRect(geometry(), m_backColor);
}

void CThemedGroupBox::SetTitle(const std::string& title) {
    m_title = ui_fromAnsi(title);
    m_titleWidth = -1;
    update();
}

std::string CThemedGroupBox::GetTitle() const {
    return ui_toAnsi(m_title);
}

void CThemedGroupBox::measureTitle() {
    if (m_titleWidth >= 0)
        return;
    QFontMetrics metrics(m_titleFont);
    m_titleWidth = m_title.isEmpty() ? 0 : metrics.horizontalAdvance(m_title);
    m_titleHeight = m_title.isEmpty() ? 0 : metrics.height();
    // With a font height of 16 a titled box gets a band of 17. Without a title it would be 1, but
    // on the plain face colour it becomes 16, which keeps the frame's top edge lowered as in a
    // titled box.
    m_bandHeight = m_titleHeight + 1;
    if (m_bandHeight <= 1 && m_backColor == ui_sysColor(SysColor::ButtonFace, this))
        m_bandHeight = metrics.height();
}

void CThemedGroupBox::paintEvent(QPaintEvent*) {
    // A nested paint would open a second painter on the same widget, so it is dropped.
    if (m_painting)
        return;
    m_painting = true;
    measureTitle();
    const QColor face = ui_sysColor(SysColor::ButtonFace, this);
    const QColor shadow = ui_sysColor(SysColor::Shadow, this);
    const int w = width();
    const int h = height();
    const int band = m_bandHeight;

    QPainter p(this);
    // Above the interior the box has the face colour; the interior is the parent's own painting.
    p.fillRect(0, 0, w, std::min(h, 2 * band), face);
    if (m_fillInterior)
        p.fillRect(0, 0, w, h - 1, m_backColor);

    // The frame's top edge runs through the middle of the band: with a band of 17 it lies at y 8.
    const QRect frame(0, band / 2, w, h - band / 2);
    const QColor border = !isEnabled() ? shadow : m_borderColor;
    // With a one-pixel pen QPainter draws a rectangle one pixel wider and higher than its size, so
    // it is shrunk to stay inside r.
    auto drawRect = [&](const QRect& r, const QColor& colour) {
        p.setPen(colour);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    };
    auto drawBand = [&]() {
        ui_fillGradient(&p, 0, 0, w, band, m_headerTop, m_headerBottom);
        drawRect(QRect(0, 0, w, band), border);
    };
    // The band is drawn after the frame because it has to cover the frame's top edge.
    if (m_borderColor.isValid() && m_bandFilled) {
        drawRect(frame, border);
        drawBand();
    } else if (m_borderColor.isValid()) {
        drawRect(frame, border);
    } else if (m_themed) {
        if (m_fillInterior) {
            p.fillRect(frame, m_backColor);
        } else {
            QStyleOptionFrame option;
            option.initFrom(this);
            option.rect = frame;
            option.lineWidth = 1;
            style()->drawPrimitive(QStyle::PE_FrameGroupBox, &option, &p, this);
        }
        if (m_bandFilled)
            drawBand();
    } else {
        drawRect(frame, shadow);
    }

    if (!m_title.isEmpty()) {
        // Interrupts the frame line behind the title. For a title 40 wide this covers x 8 to 53,
        // and the face-coloured title rectangle below then covers 13 to 52.
        if (!m_bandFilled)
            p.fillRect(kTitleMargin, 0, m_titleWidth + 6, band, m_backColor);
        const int titleLeft = (m_bandFilled ? 0 : kTitleMargin) + 5;
        QColor colour = m_titleColor;
        if (!isEnabled())
            colour = ui_sysColor(SysColor::GrayText, this);
        else if (m_bandFilled && m_borderColor.isValid() && m_borderColor == m_titleColor)
            colour = Qt::white;
        const QRect titleRect(titleLeft, 0, m_titleWidth, band);
        if (!m_bandFilled)
            p.fillRect(titleRect, face);
        p.setFont(m_titleFont);
        p.setPen(colour);
        p.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_title);
    }
    m_painting = false;
}
