/*
 * Shows trace text in one floating window shared by the whole process. The variadic entry points
 * format their text at once and pass it through common_onGuiThread to writeText, which creates the
 * window when needed. The shared state holds the switch and the window, and _debugwindow_enable
 * has to switch it on before text appears.
 */
#include "debugoutputdlg.h"

#include "exportframe.h"
#include "qorcommon.h"

#include "ansitext.h"
#include "resources.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextCursor>

#include <cstdarg>

namespace {

struct DebugWindowState {
    bool enabled = false;
    // QPointer turns null by itself when the window is destroyed, so the delete calls below need
    // no reset.
    QPointer<CDebugOutputDlg> window;
};

// Owned by the debug output window: switched off at the library's loading.
DebugWindowState& state() {
    static DebugWindowState s;
    return s;
}

// A window that exists but is hidden is deleted and replaced, so its old text and position are
// lost. Deleting null does nothing.
void ensureShown() {
    DebugWindowState& s = state();
    if (s.window && s.window->isVisible())
        return;
    delete s.window.data();
    s.window = new CDebugOutputDlg;
    s.window->show();
}

void writeText(bool append, const std::string& text) {
    DebugWindowState& s = state();
    // Empty text closes the window, and because this test comes first it does so even when output
    // is switched off.
    if (text.empty()) {
        delete s.window.data();
        return;
    }
    if (!s.enabled || !common_haveApplication())
        return;
    ensureShown();
    std::string plain;
    for (char c : text)
        if (c != '\r')
            plain += c;
    plain += '\n';
    QPlainTextEdit* edit = s.window->edit();
    if (append) {
        // insertPlainText writes at the widget's cursor and replaces a selection. A reader may
        // have clicked elsewhere, so the cursor goes to the end first.
        QTextCursor cursor = edit->textCursor();
        cursor.movePosition(QTextCursor::End);
        edit->setTextCursor(cursor);
        edit->insertPlainText(ui_fromAnsi(plain));
        edit->ensureCursorVisible();
    } else {
        edit->setPlainText(ui_fromAnsi(plain));
    }
    common_paintNow(s.window);
}

} // namespace

CDebugOutputDlg::CDebugOutputDlg() : QDialog(nullptr, Qt::Tool) {
    setObjectName("CDebugOutputDlg");
    setWindowTitle("Debug Output");
    setAttribute(Qt::WA_ShowWithoutActivating);
    edit_ = new QPlainTextEdit(this);
    edit_->setReadOnly(true);
    QFont font;
    ui_createPlainFont(&font, "Courier", 11);
    edit_->setFont(font);
}

void CDebugOutputDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    edit_->setGeometry(0, 0, width() - 10, height());
}

CDebugOutputDlg* debugwindow_current() {
    return state().window;
}

bool debugwindow_enabled() {
    return state().enabled;
}

extern "C" {

void _debugwindow_(int, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Formatted before the hand-over, because the argument list is valid only within this call;
    // the lambda carries its own copy.
    std::string t = common_format(4096, format, args);
    va_end(args);
    common_onGuiThread([t] { writeText(true, t); });
}

void _debugwindow_settext(int, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string t = common_format(4096, format, args);
    va_end(args);
    common_onGuiThread([t] { writeText(false, t); });
}

// Returns the value passed in, not the former state. Switching off leaves an open window where it
// is.
int _debugwindow_enable(int on) {
    common_onGuiThread([on] { state().enabled = on != 0; });
    return on;
}

int _debugwindow_setposition(int x, int y, int width, int height) {
    if (!state().enabled)
        return 0;
    common_onGuiThread([x, y, width, height] {
        if (!state().enabled || !common_haveApplication())
            return;
        if (!state().window || !state().window->isVisible()) {
            ensureShown();
            // Only a newly made window gets this heading; a visible one keeps its trace.
            state().window->edit()->setPlainText("QOR Debugging Output");
        }
        state().window->resize(width, height);
        state().window->move(x, y);
    });
    return 1;
}

// Works on the widgets directly, so it must be called on the GUI thread.
int _debugwindow_autoAttach(QWidget* window, int showCommand) {
    if (!state().enabled || !window || !common_haveApplication())
        return 0;
    switch (showCommand) {
    case QOR_SW_HIDE:
        window->hide();
        break;
    case QOR_SW_SHOWMINIMIZED:
    case QOR_SW_MINIMIZE:
    case QOR_SW_SHOWMINNOACTIVE:
        window->showMinimized();
        break;
    case QOR_SW_SHOWMAXIMIZED:
        window->showMaximized();
        break;
    default:
        window->showNormal();
        break;
    }
    // A maximised window makes room for the debug window docked under it.
    if (window->isMaximized()) {
        QRect area = window->geometry();
        if (QScreen* screen = window->screen())
            area = screen->availableGeometry();
        window->showNormal();
        // A work area of 1920 by 1040 gives the window 1915 by 800, leaving 240 pixels for the
        // debug window's 230.
        window->setGeometry(area.left(), area.top(), area.width() - 5, area.height() - 240);
    }
    if (!state().window || !state().window->isVisible())
        ensureShown();
    const QRect frame = window->frameGeometry();
    state().window->resize(frame.width(), 230);
    // bottom() is the last row inside the frame, so one more is the first row below it.
    state().window->move(0, frame.bottom() + 1);
    return 1;
}

} // extern "C"
