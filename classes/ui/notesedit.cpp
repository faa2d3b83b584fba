/*
 * Keeps typed notes within a number of lines and characters per line. keyPressEvent checks each
 * key against both limits before QPlainTextEdit sees it, while AppendLine inserts without
 * checking. Create resets the limits, so they have to be set after it.
 */
#include "notesedit.h"

#include "ansitext.h"
#include "msgseam.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>

CNotesEdit::CNotesEdit() {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
}

// The height comes before the width here, the reverse of setGeometry. setParent hides a widget,
// which is why show() follows.
bool CNotesEdit::Create(int x, int y, int height, int width, QWidget* parent) {
    if (width >= 300 && width <= 314)
        width = 304;
    setParent(parent);
    setGeometry(x, y, width, height);
    m_maxWidth = 10;
    m_firstLine = 1;
    m_maxLines = 1;
    show();
    return true;
}

// The edit does not own the companion. The QPointer turns null when that widget is destroyed, and
// a null companion switches the feature off.
void CNotesEdit::SetCompanion(QWidget* companion) {
    m_companion = companion;
    m_companionFlag = companion ? 1 : 0;
}

void CNotesEdit::AppendLine(const std::string& text) {
    // insertPlainText writes at the cursor and would replace a selection, so the cursor goes to
    // the end first.
    moveCursor(QTextCursor::End);
    QString line = ui_fromAnsi(text);
    // A flag decides and not the text: after an appended empty line, the next one still starts
    // with a break.
    if (!m_firstLine)
        line.prepend(QChar('\n'));
    insertPlainText(line);
    m_firstLine = 0;
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
}

void CNotesEdit::Clear() {
    clear();
    m_firstLine = 1;
}

std::string CNotesEdit::GetText() const {
    QString text = toPlainText();
    text.replace(QChar('\n'), QStringLiteral("\r\n"));
    return ui_toAnsi(text);
}

void CNotesEdit::keyPressEvent(QKeyEvent* event) {
    const int lineCount = document()->blockCount();
    // A block's length includes its separator, so ten characters give 11 - 1 = 10, which is full
    // at a width of 10.
    const int lineLength = textCursor().block().length() - 1;
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (lineCount >= m_maxLines) {
            msg_box("Maximum Notes length Reached\nCannot add lines", "Notes", MsgOk);
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // Only keys that put a character in count against the page; the others (the caret keys,
    // Delete, Backspace, shortcuts) pass as they are.
    const QString typed = event->text();
    const bool character = !typed.isEmpty() && typed.at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!character) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // Without a width only the line count limits the page.
    const bool lineFull = m_maxWidth != kNoWrap && lineLength >= m_maxWidth;
    // On the last allowed line there is no room to wrap, so the character is dropped.
    if (lineFull && lineCount >= m_maxLines)
        return;
    if (m_beepMode) {
        if (lineFull) {
            QApplication::beep();
            return;
        }
    } else if (lineFull) {
        // A line holds the width's characters whole: the next one starts a new line.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        // Sent straight to the base class, since the line count has already been checked above.
        QPlainTextEdit::keyPressEvent(&enter);
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CNotesEdit::focusInEvent(QFocusEvent* event) {
    if (m_companionFlag && m_companion)
        m_companion->show();
    QPlainTextEdit::focusInEvent(event);
}

void CNotesEdit::focusOutEvent(QFocusEvent* event) {
    if (m_companionFlag && m_companion)
        m_companion->hide();
    QPlainTextEdit::focusOutEvent(event);
}
