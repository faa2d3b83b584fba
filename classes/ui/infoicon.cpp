/*
 * Draws a small clickable icon that explains a field, and makes the text labels that accompany
 * fields. The owner gives the icon a text, click functions or both; a left-button release inside
 * it goes to Click, which decides what runs. Label sizes are worked out apart from label creation,
 * so they can be had without a widget.
 */
#include "infoicon.h"

#include "ansitext.h"
#include "msgseam.h"

#include <QFile>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

CInfoIconStatic::CInfoIconStatic(QWidget* parent) : QLabel(parent) {
    // A missing picture leaves the icon blank; a click still explains.
    if (QFile::exists(kIconFile))
        m_icon = QIcon(QString::fromUtf8(kIconFile));
    resize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    // Stays hidden until its owner shows it.
    hide();
}

void CInfoIconStatic::SetText(const char* title, const char* text) {
    // Null counts as empty; the title is cut to 127 bytes and the text to 2047.
    m_title = std::string(title ? title : "").substr(0, 127);
    m_text = std::string(text ? text : "").substr(0, 2047);
    setToolTip(ui_fromAnsi(m_title));
}

void CInfoIconStatic::SetClickFunction(std::function<void(int)> fn, int value) {
    m_click = std::move(fn);
    // Both setters write m_first, so with both functions set the later call's value goes to each.
    m_first = value;
}

void CInfoIconStatic::SetClickFunctionEx(std::function<int(int, int)> fn, int first, int second) {
    m_clickEx = std::move(fn);
    m_first = first;
    m_second = second;
}

// The one-value function does not replace the explanation: the text still follows it. The
// two-value function does, as its result is returned at once.
int CInfoIconStatic::Click() {
    if (m_click)
        m_click(m_first);
    if (m_clickEx)
        return m_clickEx(m_first, m_second);
    if (!m_text.empty())
        msg_box(m_text, m_title, MsgOk);
    return 0;
}

void CInfoIconStatic::paintEvent(QPaintEvent*) {
    if (m_icon.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_icon.pixmap(width(), height()));
}

void CInfoIconStatic::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the icon cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Click();
}

QSize ui_companionLabelSize(const QFont& font, const std::string& text, int x, int y) {
    // Text 5 pixels wide gives 17, raised to 20; 100 gives 112; 295 gives 307, cut to 300.
    int width = std::clamp(QFontMetrics(font).horizontalAdvance(ui_fromAnsi(text)) + 12, 20, 300);
    // At x 0, a y of -18 gives height 18 and -40 gives 24.
    int height = x == 0 && y < 0 ? std::min(std::abs(y), 24) : 24;
    return QSize(width, height);
}

QLabel* ui_createCompanionLabel(QWidget* parent, const QFont& font, const std::string& text, int x, int y) {
    auto* label = new QLabel(ui_fromAnsi(text), parent);
    label->setFont(font);
    label->resize(ui_companionLabelSize(font, text, x, y));
    label->show();
    return label;
}
