/*
 * Keeps a frameless log window that C callers fill, extend, size or remove. The C functions copy
 * their arguments into a lambda for common_onGuiThread, and the text ones end in showText, which
 * creates the window when needed. The window pointer and the size for new windows are shared in
 * state().
 */
#include "progresstextdlg.h"

#include "exportframe.h"
#include "qorcommon.h"

#include "ansitext.h"
#include "resources.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>

#include <cstdarg>

namespace {

struct ProgressWindowState {
    QSize size{500, 200};
    QPointer<CProgressTextDlg> window;
};

// Owned by the progress window: its one state, from the library's loading to its unloading.
ProgressWindowState& state() {
    static ProgressWindowState s;
    return s;
}

void showText(bool append, const std::string& text) {
    ProgressWindowState& s = state();
    // Setting an empty text removes the window, and the QPointer then becomes null by itself.
    // Appending an empty text goes on and can open a window.
    if (text.empty() && !append) {
        delete s.window.data();
        return;
    }
    if (!common_haveApplication())
        return;
    CProgressTextDlg* w = s.window;
    // A hidden window is replaced, not shown again, so the new log starts empty and takes the
    // stored size.
    if (!w || !w->isVisible()) {
        delete w;
        w = new CProgressTextDlg;
        s.window = w;
        w->resize(s.size);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            w->move(screen->availableGeometry().center() - QPoint(w->width() / 2, w->height() / 2));
        w->show();
    }
    // Line ends arrive as "\n" or "\r\n"; the edit keeps plain line feeds.
    std::string plain;
    plain.reserve(text.size());
    for (char c : text)
        if (c != '\r')
            plain += c;
    const QString shown = ui_fromAnsi(plain);
    QPlainTextEdit* edit = w->edit();
    if (append) {
        // insertPlainText writes at the text cursor, which may stand elsewhere in the log, so it
        // is moved to the end first.
        QTextCursor cursor = edit->textCursor();
        cursor.movePosition(QTextCursor::End);
        edit->setTextCursor(cursor);
        edit->insertPlainText(shown);
        edit->ensureCursorVisible();
    } else {
        edit->setPlainText(shown);
    }
    common_paintNow(w);
}

} // namespace

CProgressTextDlg::CProgressTextDlg() : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("CProgressTextDlg");
    setAttribute(Qt::WA_ShowWithoutActivating);
    edit_ = new QPlainTextEdit(this);
    edit_->setReadOnly(true);
    QFont font;
    ui_createPlainFont(&font, "Courier", 11);
    edit_->setFont(font);
}

void CProgressTextDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // At 500 by 200 the edit is 490 by 190 from (1, 1), which leaves 9 pixels free at the right
    // and bottom.
    edit_->setGeometry(1, 1, width() - 10, height() - 10);
}

CProgressTextDlg* progresswindow_current() {
    return state().window;
}

extern "C" {

void _progresswindow_settext(const char* text) {
    std::string t = text ? text : "";
    common_onGuiThread([t] { showText(false, t); });
}

void _progresswindow_appendtext(const char* text) {
    std::string t = text ? text : "";
    common_onGuiThread([t] { showText(true, t); });
}

void _progresswindow_settextEx(int append, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The text is formatted here because the argument list is valid only during this call.
    std::string t = common_format(4096, format, args);
    va_end(args);
    common_onGuiThread([append, t] { showText(append != 0, t); });
}

void _progresswindow_setsize(int width, int height) {
    // An open window keeps its size; the new one applies when the next window is created.
    common_onGuiThread([width, height] { state().size = QSize(width, height); });
}

} // extern "C"
