/*
 * Shows an EditMask in a QLineEdit and lets the mask decide every edit. Keys, input-method text
 * and clicks go to m_mask, then showText copies its text into the control and showCaret its caret,
 * in that order because setText moves the cursor. Setup must succeed before the user can type,
 * since the control is disabled until then. The selection exists only in the QLineEdit and is
 * handed to the mask as a pair of positions.
 */
#include "medit.h"

#include "ansitext.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
// The failure texts must fit whatever limit the last mask set.
constexpr int kNoLimit = 32767;
} // namespace

CmEdit::CmEdit(QWidget* parent) : QLineEdit(parent) {
    setEnabled(false);
    setFocusPolicy(Qt::StrongFocus);
    // Pasting or dropping would let the text grow or shrink.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setDragEnabled(false);
}

// Leaves the control disabled with the failure as its text. The mask is emptied so that nothing of
// a half-read one remains.
void CmEdit::fail(const char* text) {
    m_mask.clear();
    setMaxLength(kNoLimit);
    setText(QString::fromLatin1(text));
    setEnabled(false);
}

// Clears m_setUp first and sets it last, so a failed second Setup does not leave the earlier
// success standing. The control is enabled before setFocus because a disabled widget cannot take
// the focus.
bool CmEdit::Setup(const std::string& mask, const std::string& text) {
    m_setUp = false;
    if (!EditMask::bracketsBalanced(mask)) {
        fail("Init failed.");
        return false;
    }
    if (!SetValidChars(mask)) {
        fail("SetValidChars failed.");
        return false;
    }
    SetMaskedText(text);
    m_mask.home();
    setEnabled(true);
    showCaret();
    setFocus();
    m_setUp = true;
    return true;
}

bool CmEdit::SetValidChars(const std::string& mask) {
    if (!m_mask.parse(mask))
        return false;
    // Keeps the limit at 1 or more even for a mask without positions.
    setMaxLength(std::max(m_mask.count(), 1));
    return true;
}

void CmEdit::SetMaskedText(const std::string& text) {
    m_mask.setMaskedText(text);
    showText();
}

std::string CmEdit::GetText() const {
    return ui_toAnsi(text());
}

void CmEdit::showText() {
    setText(ui_fromAnsi(m_mask.text()));
}

void CmEdit::showCaret() {
    // The mask's caret is clamped because the shown text may be shorter than the mask expects.
    setCursorPosition(std::clamp(m_mask.caret(), 0, static_cast<int>(text().size())));
    deselect();
}

// Gives 0, 0 when nothing is selected. The end is exclusive: two characters selected from position
// 1 give 1 and 3.
void CmEdit::selection(int& begin, int& end) const {
    begin = end = 0;
    if (!hasSelectedText())
        return;
    begin = selectionStart();
    end = begin + static_cast<int>(selectedText().size());
}

void CmEdit::moveFocus(bool forward) {
    QWidget* next = forward ? nextInFocusChain() : previousInFocusChain();
    // Skips widgets that are disabled, hidden or not reachable by Tab. The chain is a ring, so
    // coming back to this edit means there is nowhere to go.
    while (next && next != this &&
           !(next->isEnabled() && next->isVisible() && (next->focusPolicy() & Qt::TabFocus)))
        next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
    if (!next || next == this)
        return;
    // The release of a held Shift will go to the widget that then has the focus, so the next edit
    // has to know that it is down.
    if (auto* other = qobject_cast<CmEdit*>(next))
        other->m_shiftDown = m_shiftDown;
    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool CmEdit::event(QEvent* event) {
    // Tab is the edit's own key: it must not reach the dialog's focus chain first.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            bool back =
                key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier) || m_shiftDown;
            moveFocus(!back);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CmEdit::typeText(const QString& typed) {
    std::string bytes = ui_toAnsi(typed);
    // The selection is read anew for each byte: the first one replaces it, showCaret removes it,
    // and the following bytes get 0, 0.
    for (char c : bytes) {
        int begin, end;
        selection(begin, end);
        m_mask.typeChar(c, begin, end);
        showText();
        showCaret();
    }
}

// No branch calls QLineEdit::keyPressEvent, so the base class cannot change the text behind the
// mask's back, for instance by Ctrl+V.
void CmEdit::keyPressEvent(QKeyEvent* event) {
    const bool shift = (event->modifiers() & Qt::ShiftModifier) || m_shiftDown;
    int begin, end;
    selection(begin, end);
    switch (event->key()) {
    case Qt::Key_Shift:
        m_shiftDown = true;
        return;
    case Qt::Key_End: {
        int from = m_mask.caret();
        m_mask.end();
        if (shift)
            setSelection(from, m_mask.caret() - from);
        else
            showCaret();
        return;
    }
    case Qt::Key_Home: {
        int from = m_mask.caret();
        m_mask.home();
        if (shift)
            setSelection(0, from);
        else
            showCaret();
        return;
    }
    case Qt::Key_Left:
        m_mask.left();
        showCaret();
        return;
    case Qt::Key_Right:
        m_mask.right();
        showCaret();
        return;
    case Qt::Key_Delete:
        m_mask.deleteKey(begin, end);
        showText();
        showCaret();
        return;
    case Qt::Key_Backspace:
        m_mask.backspace();
        showText();
        showCaret();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // The dialog's default and cancel buttons answer these.
        event->ignore();
        return;
    default:
        break;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        typeText(typed);
}

void CmEdit::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Shift)
        m_shiftDown = false;
    event->accept();
}

// Committed text takes the same way as typed keys. The base class is not called, so unfinished
// composition text does not enter the control.
void CmEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty())
        typeText(event->commitString());
    event->accept();
}

void CmEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    selectAll();
}

void CmEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    // After a plain click the mask takes over the new cursor position; after a drag its caret
    // stays where it was.
    if (!hasSelectedText())
        m_mask.setCaret(cursorPosition());
}

void CmEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    selectAll();
}
