/*
 * Shows a busy program's messages and progress in one frameless window kept in a static state.
 * Each exported call hands its work to the GUI thread; there it changes the state and, for ranges
 * and positions, a window that exists. A text is what creates, resizes and repaints the window,
 * and an empty text removes it and resets the bar count. Ranges and counts may therefore be set
 * before the first text. Without a widget application only the state is kept.
 */
#include "messagewindowdlg.h"

#include "exportframe.h"
#include "qorcommon.h"

#include "ansitext.h"
#include "resources.h"
#include "syswait.h"

#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <cstdarg>

namespace {

// Dialog units of the window's font (Tahoma 10): 6 by 13 pixels a character.
int dluX(int units) {
    // The product is taken before the whole-number division: 13 units are 78 / 4 = 19 pixels, the
    // fraction dropped.
    return units * 6 / 4;
}
int dluY(int units) {
    return units * 13 / 8;
}

// The guarded pointers turn null when their widget is destroyed; the window is a child of its
// owner and can go with it.
struct MessageWindowState {
    std::string lines[2];
    QPointer<QWidget> owner;
    int barCount = 0;
    int low[2] = {0, 0};
    int high[2] = {0, 0};
    QSize size;
    QPointer<CMessageWindowDlg> window;
};

// Owned by the message window: its one state, from the library's loading to its unloading.
MessageWindowState& state() {
    static MessageWindowState s;
    return s;
}

void centreOver(QWidget* window, QWidget* owner) {
    QRect area;
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

// Texts and ranges stay in the state; deleting the window also clears the guarded pointer to it.
void removeWindow() {
    MessageWindowState& s = state();
    s.barCount = 0;
    s.size = QSize();
    delete s.window.data();
}

void showLine(int line, const std::string& text) {
    MessageWindowState& s = state();
    if (text.empty()) {
        removeWindow();
        return;
    }
    // The second line is painted only with two bars, so its text asks for both.
    if (line == 2 && s.barCount < 2)
        s.barCount = 2;
    s.lines[line == 2 ? 1 : 0] = text;
    s.size = messagewindow_size(s.barCount);
    if (!common_haveApplication())
        return;
    CMessageWindowDlg* w = s.window;
    // A hidden window is replaced rather than shown again, so the new one gets the current owner
    // and is centred over it.
    if (!w || !w->isVisible()) {
        delete w;
        w = new CMessageWindowDlg(s.owner);
        s.window = w;
        w->resize(s.size);
        centreOver(w, s.owner);
        w->show();
        // Ranges set before the window existed are applied now; each bar starts at its low end.
        for (int i = 0; i < s.barCount; ++i) {
            w->bar(i + 1)->setRange(s.low[i], s.high[i]);
            w->bar(i + 1)->setValue(s.low[i]);
        }
    } else if (w->size() != s.size) {
        w->resize(s.size);
    }
    for (int i = 0; i < s.barCount; ++i)
        if (w->bar(i + 1)->isHidden())
            w->bar(i + 1)->show();
    w->setLines(s.lines[0], s.lines[1], s.barCount);
    // setLines only schedules a repaint; this call follows because a busy caller may not return to
    // the event loop soon.
    common_paintNow(w);
}

// Raises the count and never lowers it: bar 1 leaves a count of 2.
void raiseBarCount(int bar) {
    MessageWindowState& s = state();
    if (s.barCount < bar)
        s.barCount = bar > 2 ? 2 : bar;
}

} // namespace

QSize messagewindow_size(int barCount) {
    return QSize(440, barCount <= 0 ? 70 : barCount == 1 ? 80 : 130);
}

CMessageWindowDlg::CMessageWindowDlg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("CMessageWindowDlg");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setModal(false);
    QFont font;
    ui_createPlainFont(&font, "Tahoma", 12);
    setFont(font);
    // In pixels the tops are 27 and 66 and the height is 19, so the bars end at 46 and 85, inside
    // the window heights of 80 and 130.
    const int tops[2] = {17, 41};
    for (int i = 0; i < 2; ++i) {
        bars_[i] = new QProgressBar(this);
        bars_[i]->setObjectName(i == 0 ? "bar1" : "bar2");
        bars_[i]->setTextVisible(false);
        bars_[i]->setGeometry(dluX(13), dluY(tops[i]), dluX(223), dluY(12));
        bars_[i]->hide();
    }
}

QProgressBar* CMessageWindowDlg::bar(int n) const {
    return bars_[n == 2 ? 1 : 0];
}

void CMessageWindowDlg::setLines(const std::string& line1, const std::string& line2, int barCount) {
    lines_[0] = ui_fromAnsi(line1);
    lines_[1] = ui_fromAnsi(line2);
    barCount_ = barCount;
    update();
}

void CMessageWindowDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setFont(font());
    painter.setPen(Qt::black);
    if (barCount_ == 0) {
        // The wrapped text is measured first so that the block can be centred in both directions.
        const QRect measured = painter.boundingRect(rect(), Qt::TextWordWrap, lines_[0]);
        QRect block(QPoint(0, 0), measured.size());
        block.moveCenter(rect().center());
        painter.drawText(block, Qt::AlignHCenter | Qt::TextWordWrap, lines_[0]);
        return;
    }
    // Each line starts 15 pixels above its bar: 27 - 15 = 12 for the first.
    for (int i = 0; i < barCount_ && i < 2; ++i)
        painter.drawText(bars_[i]->geometry().translated(0, -15), Qt::AlignLeft | Qt::TextWordWrap, lines_[i]);
}

CMessageWindowDlg* messagewindow_current() {
    return state().window;
}

int messagewindow_barCount() {
    return state().barCount;
}

extern "C" {

void _messagewindow_settext(const char* text) {
    std::string t = text ? text : "";
    common_onGuiThread([t] { showLine(1, t); });
}

void _messagewindow_settextEx(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Formatted before the hand-over, since the argument list ends with va_end.
    std::string t = common_format(4096, format, args);
    va_end(args);
    common_onGuiThread([t] { showLine(1, t); });
}

void _messagewindow_setProgressText(int line, const char* text) {
    std::string t = text ? text : "";
    common_onGuiThread([line, t] { showLine(line, t); });
}

void _messagewindow_setProgressRange(int bar, int low, int high) {
    if (bar < 1 || bar > 2)
        return;
    common_onGuiThread([bar, low, high] {
        MessageWindowState& s = state();
        raiseBarCount(bar);
        s.low[bar - 1] = low;
        s.high[bar - 1] = high;
        if (CMessageWindowDlg* w = s.window) {
            w->bar(bar)->setRange(low, high);
            w->bar(bar)->setValue(low);
            w->bar(bar)->show();
        }
    });
}

void _messagewindow_setProgress(int bar, int position) {
    if (bar < 1 || bar > 2)
        return;
    common_onGuiThread([bar, position] {
        raiseBarCount(bar);
        if (CMessageWindowDlg* w = state().window) {
            QProgressBar* b = w->bar(bar);
            // Position -1 means one step on, from 4 to 5 for example.
            b->setValue(position == -1 ? b->value() + 1 : position);
        }
    });
}

void _messagewindow_setbars(int count) {
    // Only the count changes here; the window follows at the next text.
    common_onGuiThread([count] { state().barCount = count < 0 ? 0 : count > 2 ? 2 : count; });
}

void _messagewindow_setParent(QWidget* owner) {
    common_onGuiThread([owner] { state().owner = owner; });
}

void _messagewindow_setsize(int height, int width) {
    // Every text chooses the size again, so a stored size is never seen.
    common_onGuiThread([height, width] { state().size = QSize(width, height); });
}

void _messagewindow_showTimed(int seconds, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string t = common_format(4096, format, args);
    va_end(args);
    common_onGuiThread([seconds, t] {
        showLine(1, t);
        if (common_haveApplication()) {
            // The window keeps painting while it waits; the user's input waits with it.
            QEventLoop wait;
            QTimer::singleShot(seconds * 1000, &wait, &QEventLoop::quit);
            wait.exec(QEventLoop::ExcludeUserInputEvents);
        } else {
            sys_waitSeconds(seconds);
        }
        // Also resets the bar count, as any empty text does.
        showLine(1, "");
    });
}

} // extern "C"
