/*
 * Shows short-lived tip windows, or a message box when the user has tips switched off.
 * balloon_showForControl works out a screen point and passes it to balloon_show, which creates a
 * window that nobody has to keep or delete. Each window enters itself in a shared list on
 * construction and leaves it on destruction. One repeating timer serves both the lifetime and the
 * watch on the focus; expiry, a click and a focus change all end in closeBalloon.
 */
#include "balloon.h"

#include "ansitext.h"
#include "msgseam.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Where the registry's "Software\Microsoft\Windows\CurrentVersion\Explorer\Advanced" lives.
constexpr const char* kBalloonSetting = "Explorer/Advanced/EnableBalloonTips";

// The list is created at first use, so it does not depend on the order in which static objects are
// built. It holds plain pointers and owns none of them.
std::vector<CBalloonMsgWnd*>& balloons() {
    static std::vector<CBalloonMsgWnd*> list;
    return list;
}

} // namespace

CBalloonMsgWnd::CBalloonMsgWnd(const std::string& title, const std::string& text, const QPoint* point,
                               int icon, int milliseconds)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      title_(ui_fromAnsi(title)), text_(ui_fromAnsi(text)), icon_(icon), pointGiven_(point != nullptr),
      lifetimeMs_(milliseconds) {
    // close() also deletes the object, so a balloon must be created with new and not used after it
    // closes.
    setAttribute(Qt::WA_DeleteOnClose);
    // Taking the activation would change the active window, which is one of the events that close
    // a balloon.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    point_ = point ? *point : QCursor::pos();
    balloons().push_back(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(4);
    if (!title_.isEmpty()) {
        titleLabel_ = new QLabel(title_, this);
        QFont bold = titleLabel_->font();
        bold.setBold(true);
        titleLabel_->setFont(bold);
        // Plain text keeps Qt from reading characters such as '<' in a message as markup.
        titleLabel_->setTextFormat(Qt::PlainText);
        layout->addWidget(titleLabel_);
    }
    textLabel_ = new QLabel(text_, this);
    textLabel_->setTextFormat(Qt::PlainText);
    textLabel_->setWordWrap(true);
    // The 20 are the left and right margins of 10 each, which leaves 230 for the text. With an
    // icon the window may be 24 wider and the left margin grows from 10 to 34, so the text keeps
    // its 230.
    textLabel_->setMaximumWidth(kMaxWidth - 20);
    layout->addWidget(textLabel_);
    setMaximumWidth(kMaxWidth + (icon_ ? 24 : 0));
    if (icon_)
        layout->setContentsMargins(34, 8, 10, 8);
    adjustSize();
    move(point_);

    timerId_ = startTimer(kTickMs);
    // The focus and active window are taken once the creator's current step is done (a refocus
    // after the balloon belongs to it); any later change makes the message stale.
    QTimer::singleShot(0, this, [this] {
        // Until this runs the timer leaves the focus alone, because there is nothing yet to
        // compare it with.
        watching_ = true;
        focus_ = QApplication::focusWidget();
        active_ = QApplication::activeWindow();
    });
}

CBalloonMsgWnd::~CBalloonMsgWnd() {
    auto& list = balloons();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<CBalloonMsgWnd*>& CBalloonMsgWnd::live() {
    return balloons();
}

void CBalloonMsgWnd::closeBalloon() {
    // Deletion after close() is deferred, so a second request can still arrive; the flag makes it
    // do nothing.
    if (closing_)
        return;
    closing_ = true;
    if (timerId_)
        killTimer(timerId_);
    timerId_ = 0;
    close();
}

void CBalloonMsgWnd::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timerId_)
        return;
    if (watching_ && (QApplication::focusWidget() != focus_ || QApplication::activeWindow() != active_)) {
        closeBalloon();
        return;
    }
    // Only ticks during which the balloon is visible count towards its life: 3000 ms at 30 ms a
    // tick are 100 ticks.
    if (isVisible())
        ++ticks_;
    if (ticks_ * kTickMs >= lifetimeMs_)
        closeBalloon();
}

void CBalloonMsgWnd::mousePressEvent(QMouseEvent*) {
    closeBalloon();
}

void CBalloonMsgWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset puts the one-pixel outline on whole pixels inside the widget instead of
    // half outside it.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(path, palette().toolTipBase());
    painter.setPen(palette().toolTipText().color());
    painter.drawPath(path);
    if (icon_) {
        // A kind other than information and error, if not 0, gets the warning picture.
        QStyle::StandardPixmap which = icon_ == BalloonInfo    ? QStyle::SP_MessageBoxInformation
                                       : icon_ == BalloonError ? QStyle::SP_MessageBoxCritical
                                                               : QStyle::SP_MessageBoxWarning;
        // The picture spans x 10 to 26 and so ends 8 pixels before the text, which starts at 34.
        style()->standardIcon(which).paint(&painter, QRect(10, 8, 16, 16));
    }
}

bool balloon_tipsEnabled() {
    QSettings settings("TessalyData", "Payroll");
    QVariant value = settings.value(kBalloonSetting);
    if (!value.isValid())
        return true;
    bool ok = false;
    int n = value.toInt(&ok);
    // A value that cannot be read as a number leaves tips on.
    return !ok || n != 0;
}

void balloon_show(const std::string& title, const std::string& text, const QPoint* point, int icon,
                  int milliseconds) {
    if (!balloon_tipsEnabled()) {
        msg_box(title.empty() ? text : title + "\n\n" + text, "", MsgOk);
        return;
    }
    // A balloon without text has nothing to say and is never shown.
    if (text.empty())
        return;
    auto* balloon = new CBalloonMsgWnd(title, text, point, icon, milliseconds);
    balloon->show();
}

void balloon_showForControl(const std::string& title, const std::string& text, QWidget* control, int icon) {
    if (!control) {
        balloon_show(title, text, nullptr, icon);
        return;
    }
    QPoint at = control->mapToGlobal(QPoint(10, control->height() / 2 + 5));
    if (!balloon_tipsEnabled())
        control->setFocus();
    // The point is a local variable; the balloon copies it in its constructor, so the pointer need
    // only last for this call.
    balloon_show(title, text, &at, icon);
}
