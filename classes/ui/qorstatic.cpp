/*
 * Draws a label itself so that its text, hover and background colours can be chosen, and turns
 * mouse presses into callbacks. Mouse moves set m_hovering and leaving clears it; paintEvent reads
 * that flag together with the colours. Presses, and double clicks where enabled, end in click(),
 * which runs the callback with data before the plain one. QLabel holds the text as Unicode,
 * converted from and to the single-byte form at SetText and GetText.
 */
#include "qorstatic.h"

#include "ansitext.h"
#include "resources.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

CQOR_Static::CQOR_Static(QWidget* parent) : QLabel(parent) {
    // Without tracking, Qt reports moves only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
}

CQOR_Static::CQOR_Static(const std::string& text, QWidget* parent) : CQOR_Static(parent) {
    QLabel::setText(ui_fromAnsi(text));
}

void CQOR_Static::SetBackColor(ColorRef colour) {
    m_backColor = colour;
    update();
}

void CQOR_Static::SetClickCallback(ClickCallback fn, int kind) {
    // Any other kind is ignored and leaves the earlier callback in place.
    if (kind == CallbackClick)
        m_click = std::move(fn);
}

void CQOR_Static::SetClickCallbackData(ClickDataCallback fn, int data) {
    m_clickData = std::move(fn);
    m_callbackData = data;
}

void CQOR_Static::MakeLink(ClickCallback fn) {
    m_hoverCursor = QCursor(Qt::PointingHandCursor);
    m_textColor = kLinkColor;
    m_hoverColor = kLinkColor;
    m_click = std::move(fn);
}

QSize CQOR_Static::GetTextExtent(const std::string& text) const {
    QString measured = text.empty() ? QLabel::text().left(500) : ui_fromAnsi(text);
    QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(measured), metrics.height());
}

void CQOR_Static::SizeToText(int width, int height) {
    QSize extent = GetTextExtent("");
    resize(width == -1 ? extent.width() + 2 : width, height == -1 ? extent.height() + 2 : height);
}

void CQOR_Static::SetText(const std::string& text) {
    QLabel::setText(ui_fromAnsi(text));
    // A transparent label shows the parent through it: the old text must go with the parent's
    // own painting.
    if (QWidget* parent = parentWidget())
        parent->repaint(geometry());
    else
        repaint();
}

std::string CQOR_Static::GetText() const {
    return ui_toAnsi(QLabel::text());
}

void CQOR_Static::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_backColor != 0)
        painter.fillRect(rect(), ui_qcolor(m_backColor));
    // The palette's colour is the fallback; m_hoverColor comes before m_textColor while the mouse
    // is over the label. The result goes into a local copy of the palette, so the widget's own
    // stays as it was.
    QColor colour = palette().color(foregroundRole());
    if (m_hovering && m_hoverColor != 0)
        colour = ui_qcolor(m_hoverColor);
    else if (m_textColor != 0)
        colour = ui_qcolor(m_textColor);
    QPalette palette = this->palette();
    palette.setColor(foregroundRole(), colour);
    int flags = static_cast<int>(alignment());
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    if (!pixmap().isNull()) {
        style()->drawItemPixmap(&painter, contentsRect(), flags, pixmap());
        return;
    }
    style()->drawItemText(&painter, contentsRect().adjusted(margin(), margin(), -margin(), -margin()), flags,
                          palette, isEnabled(), QLabel::text(), foregroundRole());
}

void CQOR_Static::mouseMoveEvent(QMouseEvent* event) {
    if (!m_hovering)
        m_hovering = true;
    else if (m_hoverCursor)
        setCursor(*m_hoverCursor);
    QLabel::mouseMoveEvent(event);
}

void CQOR_Static::leaveEvent(QEvent* event) {
    m_hovering = false;
    if (m_hoverCursor)
        unsetCursor();
    QLabel::leaveEvent(event);
}

void CQOR_Static::click() {
    if (m_clickData)
        m_clickData(m_callbackData);
    if (m_click)
        m_click();
}

void CQOR_Static::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        click();
    QLabel::mousePressEvent(event);
}

void CQOR_Static::mouseDoubleClickEvent(QMouseEvent* event) {
    // Not passed on: the base would take the double click as one more press.
    if (event->button() == Qt::LeftButton && m_doubleClickClicks)
        click();
    event->accept();
}
