// The typed input's keys, mouse, buttons, remembered value and look-up dispatch.
#include "input.h"
#include "autocompletelist.h"
#include "codepage.h"
#include "reportctrl.h"

#include "ansitext.h"
#include "balloon.h"
#include "childlaunch.h"
#include "childprogram.h"
#include "datetext.h"
#include "msgseam.h"
#include "prefs.h"
#include "qorservices.h"
#include "reportctrl.h"
#include "resources.h"
#include "searchdispatch.h"
#include "taskstatusbar.h"
#include "text.h"
#include "typeformat.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kSearchPicture = "resource/find.bmp";
constexpr const char* kCalendarPicture = "resource/calendar.bmp";

// Qt reports the main Enter key and the keypad's as two different keys.
bool isEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// ---- setters ----

void CQOR_Input::SetEnterCallback(EnterCallback fn, int mode) {
    // Mode 1 lets Enter run on an empty input; mode 2 also ties it to a modified text, which
    // enterRun then treats as the sole test. The flags are shared by the three setters and only
    // added, so a later call with mode 0 does not take them back.
    m_enterCallback = std::move(fn);
    if (mode >= 1)
        m_formatFlags |= FlagEnterWhenEmpty;
    if (mode == 2)
        m_formatFlags |= FlagEnterWhenModified;
}

void CQOR_Input::SetEnterCallbackEx(EnterValueCallback fn, int callerValue, int mode) {
    m_enterValueCallback = std::move(fn);
    // The caller's value is one field, passed to the focus and kill-focus value callbacks as well.
    m_callerValue = callerValue;
    if (mode >= 1)
        m_formatFlags |= FlagEnterWhenEmpty;
    if (mode == 2)
        m_formatFlags |= FlagEnterWhenModified;
}

// Unlike the two callbacks, the action returns nothing and so always ends the handling of the key
// when it runs.
void CQOR_Input::SetEnterAction(EnterAction fn, int mode) {
    m_enterAction = std::move(fn);
    if (mode >= 1)
        m_formatFlags |= FlagEnterWhenEmpty;
    if (mode == 2)
        m_formatFlags |= FlagEnterWhenModified;
}

// The message is posted on Enter or Tab even when enterRun says no, provided no callback or action
// has already ended the handling.
void CQOR_Input::SetEnterPostMessage(QObject* window, int message, long wParam, long lParam) {
    m_postWindow = window;
    m_postMessage = message;
    m_postWParam = wParam;
    m_postLParam = lParam;
    m_postOnEnter = 1;
}

// There is one binding per key; a second call for the same key replaces the first.
void CQOR_Input::AddKeyBinding(int key, QObject* window, int message, long wParam, long lParam) {
    KeyBinding& b = m_keyBindings[key];
    b.enabled = 1;
    b.window = window;
    b.message = message;
    b.wParam = wParam;
    b.lParam = lParam;
    m_keyBindingsEnabled = 1;
}

void CQOR_Input::SetSearchType(int kind) {
    m_searchKind = kind;
    if (kind != 0)
        LoadSearchBitmap(kSearchPicture);
    else {
        m_searchPicture = QPixmap();
        UpdateTextRect();
    }
}

void CQOR_Input::SetSearchCallback(Callback fn) {
    m_searchCallback = std::move(fn);
    if (m_searchCallback)
        LoadSearchBitmap(kSearchPicture);
}

void CQOR_Input::SetRememberKey(const char* label, const char* tag) {
    // The label serves the F3 hint, the tag is the preference key. An empty tag switches
    // remembering, the hint and F3 off. Tags that agree in their first 60 characters share one
    // value.
    m_label = std::string(label ? label : "").substr(0, 82);
    m_prefTag = std::string(tag ? tag : "").substr(0, 60);
}

// The mask gives one character per position: '!' takes a capital, '#' a digit or a dot, '*'
// anything printable, and any other character stands for itself. Its length also limits typing;
// see handleTypedCharacter.
void CQOR_Input::SetInputMask(const char* mask) {
    m_inputMask = std::string(mask ? mask : "").substr(0, 127);
}

void CQOR_Input::SetViewingText(const char* text) {
    m_viewingText = std::string(text ? text : "").substr(0, 83);
}

void CQOR_Input::SetAutoCompleteCallback(ValueCallback fn, int callerValue) {
    m_autoCompleteCallback = std::move(fn);
    m_autoCompleteValue = callerValue;
}

void CQOR_Input::SetAutoCompleteGrid(CReportCtrl* grid) {
    m_autoCompleteGrid = grid;
}

// ---- pictures and the button strip ----

QPixmap CQOR_Input::loadPicture(const char* file, const char* failure) {
    QImage image(QString::fromUtf8(file));
    if (image.isNull()) {
        msg_box(failure);
        return QPixmap();
    }
    // The alpha format is needed before pixels can be made transparent. Scaling uses Qt's fast
    // mode by default, which blends no colours, so background pixels still equal the corner pixel
    // exactly.
    image = image.scaled(13, 13).convertToFormat(QImage::Format_ARGB32);
    // The corner pixel's colour is the transparent one.
    QRgb transparent = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == transparent)
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
    return QPixmap::fromImage(image);
}

void CQOR_Input::LoadSearchBitmap(const char* file) {
    QPixmap picture = loadPicture(file, "Could not load search bitmap");
    if (picture.isNull())
        return;
    m_searchPicture = picture;
    UpdateTextRect();
}

void CQOR_Input::OpenCalendarBitmap() {
    QPixmap picture = loadPicture(kCalendarPicture, "Could not load Calendar bitmap");
    if (picture.isNull())
        return;
    m_calendarPicture = picture;
    UpdateTextRect();
}

// Reserves the button strip and records where it can be clicked. Both rectangles are emptied
// first, so without focus or picture no click can match, and at most one is set: the calendar
// takes precedence over the search. It must run again whenever focus, size or picture changes.
void CQOR_Input::UpdateTextRect() {
    m_searchRect = QRect();
    m_calendarRect = QRect();
    const QPixmap& picture = !m_calendarPicture.isNull() ? m_calendarPicture : m_searchPicture;
    if (picture.isNull() || !m_focused) {
        setTextMargins(0, 0, 0, 0);
        update();
        return;
    }
    // A 13 wide picture makes a strip of 16. In an input 120 wide the button starts at 104, the
    // text ends before it, and paintEvent draws the picture at 105.
    int strip = picture.width() + 3;
    bool left = m_formatFlags & FlagButtonsLeft;
    QRect button = left ? QRect(0, 0, strip, height()) : QRect(width() - strip, 0, strip, height());
    setTextMargins(left ? strip : 0, 0, left ? 0 : strip, 0);
    if (!m_calendarPicture.isNull())
        m_calendarRect = button;
    else
        m_searchRect = button;
    update();
}

void CQOR_Input::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    if (m_focused) {
        const QPixmap& picture = !m_calendarPicture.isNull() ? m_calendarPicture : m_searchPicture;
        if (!picture.isNull()) {
            int x = (m_formatFlags & FlagButtonsLeft) ? 2 : width() - picture.width() - 2;
            painter.drawPixmap(x, (height() - picture.height()) / 2, picture);
        }
    }
    if (!m_valid) {
        painter.setPen(QColor(255, 0, 0));
        // drawRect draws its right and bottom edges one pixel beyond the rectangle's size, so it
        // is shrunk by one to keep the red frame inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void CQOR_Input::mouseMoveEvent(QMouseEvent* event) {
    QRect button = buttonRect();
    setCursor(!button.isNull() && button.contains(event->position().toPoint()) ? Qt::ArrowCursor
                                                                               : Qt::IBeamCursor);
    QLineEdit::mouseMoveEvent(event);
}

void CQOR_Input::mousePressEvent(QMouseEvent* event) {
    if (!m_focused) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    QPoint at = event->position().toPoint();
    // Kind 18 steps through the grid and opens no look-up, so it runs ahead of the read-only and
    // guard checks and without the edit's own click handling.
    if (m_searchKind == 18 && !m_searchRect.isNull() && m_searchRect.contains(at)) {
        DoSearch();
        return;
    }
    QLineEdit::mousePressEvent(event);
    if (isReadOnly() || m_clickGuard)
        return;
    if (!m_calendarRect.isNull() && m_calendarRect.contains(at)) {
        ShowCalendar();
        return;
    }
    if ((m_searchKind || m_searchCallback) && !m_searchRect.isNull() && m_searchRect.contains(at)) {
        // The guard goes up before the look-up starts and holds off further button clicks until
        // focusInEvent lowers it. Reformat comes next, so the look-up starts from the formatted
        // value.
        m_clickGuard = 1;
        Reformat();
        if (m_searchKind)
            DoSearch();
        else
            m_searchCallback(this);
    }
}

void CQOR_Input::ShowCalendar() {
    QRect screen(mapToGlobal(QPoint(0, 0)), size());
    std::string text = windowText().substr(0, 11);
    if (!text.empty()) {
        // Type 'J' shows a long form, which is reduced to six digits for the calendar:
        // "01/02/2024" becomes "01022024" and then "010224". Any other digit count is passed as it
        // is.
        if (m_type == 'J') {
            std::string digits;
            for (char c : text)
                if (c != '/')
                    digits.push_back(c);
            text = digits.size() == 8 ? digits.substr(0, 4) + digits.substr(6, 2) : digits;
        }
        const QorServices& s = qor_services();
        if (s.calendarSetDate)
            s.calendarSetDate(text.c_str(), m_birthDatePivot);
    }
    const QorServices& s = qor_services();
    // The calendar opens 5 below the input's last pixel row: an input at 200 with height 22 ends
    // at 221, so it opens at 226.
    std::string chosen = s.calendarShow ? svc_text(s.calendarShow(screen.left(), screen.bottom() + 5)) : "";
    m_raw = chosen;
    if (m_type == 'J') {
        char longForm[16];
        std::snprintf(longForm, sizeof longForm, "%s", chosen.c_str());
        // The conversion works in place, which is why the chosen text is first copied into a
        // buffer with spare room.
        date_toLongForm(longForm, m_birthDatePivot);
        SetValue(longForm);
    } else {
        SetChangedText(chosen.c_str());
    }
}

// ---- remembered value ----

void CQOR_Input::RememberValue(const char* text) {
    if (m_prefTag.empty() || (m_formatFlags & FlagArrowsMove))
        return;
    std::string value = IsEmpty(0) ? std::string() : std::string(GetValue());
    if (text && *text)
        value = text;
    if (value.empty() || value.back() == '?' || value.back() == '%')
        return;
    prefs_setValue(m_prefTag.c_str(), value.c_str());
}

// ---- change and auto-complete ----

void CQOR_Input::onTextChanged() {
    m_lastLength = static_cast<int>(text().size());
    m_changed = 1;
    if (m_autoCompleteCallback || m_autoCompleteGrid || (m_autoCompleteList && m_autoCompleteEnabled)) {
        // Each change restarts the timer, so completion runs once typing has paused for
        // kChangeTimerMs rather than on every key.
        if (m_changeTimer)
            killTimer(m_changeTimer);
        m_changeTimer = startTimer(kChangeTimerMs);
    }
    if (m_mirror)
        m_mirror->SetChangedText(windowText().c_str());
    if (m_changeCallback)
        m_changeCallback(this);
    if (m_multiLine)
        UpdateCounters();
}

void CQOR_Input::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_changeTimer) {
        QLineEdit::timerEvent(event);
        return;
    }
    // Qt timers repeat, so this one is stopped at its first tick. The id is cleared too, because 0
    // is what the other methods take to mean that none is pending.
    killTimer(m_changeTimer);
    m_changeTimer = 0;
    // A late tick after the focus has gone must not start a completion.
    if (!m_focused)
        return;
    if (m_autoCompleteCallback || m_autoCompleteGrid)
        RefreshAutoComplete(0);
    else if (m_autoCompleteList && m_autoCompleteEnabled)
        m_autoCompleteList->Refill(text_ansiToOem(windowText()));
}

// The callback goes before the grid and ignores the step. For the grid, the timer passes 0 and
// DoSearch passes 1 for kind 18.
void CQOR_Input::RefreshAutoComplete(int step) {
    if (m_autoCompleteCallback) {
        m_autoCompleteCallback(this, m_autoCompleteValue);
        end(false);
        return;
    }
    if (!m_autoCompleteGrid)
        return;
    // The list compares lower-cased cell texts.
    std::string value = windowText();
    text_toLower(value.data());
    if (!value.empty())
        m_autoCompleteGrid->FindText(value.c_str(), step, -1, false);
}

// ---- focus ----

void CQOR_Input::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    m_changed = 0;
    m_clickGuard = 0;
    m_focused = 1;
    setValidFlag(1);
    UpdateTextRect();
    // The prompt is real text, so it has to go before the raw form is put in and before the
    // colours are worked out.
    if (m_cueShown) {
        setWindowText("");
        m_cueShown = 0;
    }
    applyColours();
    // The flag marks the following text changes as the input's own. Its old value is saved and
    // restored, not just cleared, since focus may arrive in the middle of another internal change.
    bool internal = m_settingText;
    m_settingText = true;
    if (m_type == 'G')
        m_raw = type_dateDigits(m_raw);
    // Replacing the text can lose the modified state, so it is carried across the swap; enterRun
    // depends on it.
    bool modified = isModified();
    if ((m_type == 'G' || m_type == 'E') && !m_raw.empty()) {
        setWindowText(m_raw);
        setModified(modified);
    }
    if (m_type == 'G')
        setTextLimit(6);
    else if (m_type == 'E')
        setTextLimit(7);
    m_settingText = internal;
    // The raw form swap is no change of the value.
    m_changed = 0;
    selectAll();
    if (m_focusCallback)
        m_focusCallback(this);
    if (m_focusValueCallback)
        m_focusValueCallback(this, m_callerValue);
    if (!m_prefTag.empty() && (m_formatFlags & FlagRememberHint)) {
        // Leading zeros are stripped for the hint alone; F3 loads the value as it was stored.
        std::string value = text_skipLeadingZeros(prefs_getValue(m_prefTag.c_str()));
        if (!value.empty())
            if (CTaskStatusBar* bar = statusbar_get()) {
                char hint[256];
                std::snprintf(hint, sizeof hint, "* Press F3 to load %s %s *", m_label.c_str(),
                              value.c_str());
                bar->SetPaneText(hint, 2, 0);
            }
    }
    companionsOnFocus(true);
}

void CQOR_Input::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (m_changeTimer) {
        killTimer(m_changeTimer);
        m_changeTimer = 0;
    }
    // m_focused must be cleared before UpdateTextRect, which then removes the button strip, and
    // before applyColours at the end.
    m_focused = 0;
    UpdateTextRect();
    bool internal = m_settingText;
    m_settingText = true;
    // Leaving the input reformats the text, which is no change by the user, so the earlier
    // m_changed is put back afterwards. The suggestion list is disabled meanwhile so that it does
    // not react to the formatted text.
    int changed = m_changed;
    if (m_autoCompleteList)
        m_autoCompleteList->Enable(0);
    Reformat();
    if (m_autoCompleteList) {
        m_autoCompleteList->Enable(1);
        // Despite its name the flag does not stop Reformat. It keeps the list open while the Down
        // key is moving the focus into it.
        if (!m_reformatSuppressed)
            m_autoCompleteList->hide();
    }
    m_changed = changed;
    m_settingText = internal;
    // Validation comes after Reformat and before the callbacks, so the check sees the formatted
    // text and the callbacks see its outcome.
    if (m_validationKind != ValidateNone)
        CheckValid(nullptr, m_killFocusMessageMode, 0);
    if (m_killFocusCallback)
        m_killFocusCallback(this);
    if (m_killFocusValueCallback)
        m_killFocusValueCallback(this, m_callerValue);
    if (!m_prefTag.empty())
        if (CTaskStatusBar* bar = statusbar_get())
            bar->SetPaneText("", 2, 0);
    RememberValue("");
    companionsOnFocus(false);
    applyColours();
}

// ---- keys ----

void CQOR_Input::postTo(QObject* window, int message, long wParam, long lParam) {
    if (window)
        QCoreApplication::postEvent(window, new CQorMessageEvent(message, wParam, lParam));
}

void CQOR_Input::moveFocus(bool forward) {
    focusNextPrevChild(forward);
}

// Tells whether Enter or Tab may run the callbacks. Text or FlagEnterWhenEmpty suffices at first;
// FlagEnterWhenModified replaces that answer by isModified(), so an unmodified "123" gives 0.
// FlagTabNoEnter vetoes Tab last of all.
int CQOR_Input::enterRun(bool tab) const {
    int run = !windowText().empty() || (m_formatFlags & FlagEnterWhenEmpty);
    if (m_formatFlags & FlagEnterWhenModified)
        run = isModified();
    if (tab && (m_formatFlags & FlagTabNoEnter))
        run = 0;
    return run;
}

bool CQOR_Input::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the key as an ordinary key press instead of
        // letting a shortcut of the window take it.
        if ((key->key() == Qt::Key_F3 && !m_prefTag.empty()) ||
            (key->key() == Qt::Key_Escape && m_escapeAsBackTab)) {
            event->accept();
            return true;
        }
    }
    // Tab has to be caught here: QWidget::event uses it to move the focus before keyPressEvent
    // would ever see it.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (handleNavigationKey(key))
            return true;
    }
    return QLineEdit::event(event);
}

// Returns true when the key is used up. The local key may be exchanged for the one it stands for,
// while event->key() remains what was pressed; later steps compare the two.
bool CQOR_Input::handleNavigationKey(QKeyEvent* event) {
    int key = event->key();
    bool shift = event->modifiers() & Qt::ShiftModifier;
    if (key == Qt::Key_Down && m_autoCompleteList && m_autoCompleteEnabled) {
        m_reformatSuppressed = 1;
        m_autoCompleteList->setFocus();
        if (m_autoCompleteList->rowCount() > 0)
            m_autoCompleteList->setCurrentCell(0, 0);
        m_reformatSuppressed = 0;
        return true;
    }
    // Down acts as Tab, and Up as Escape, which moves back when m_escapeAsBackTab is set.
    if (m_formatFlags & FlagArrowsMove) {
        if (key == Qt::Key_Down)
            key = Qt::Key_Tab;
        else if (key == Qt::Key_Up)
            key = Qt::Key_Escape;
    }
    if (m_keyBindingsEnabled) {
        auto found = m_keyBindings.find(event->key());
        if (found != m_keyBindings.end() && found->second.enabled)
            postTo(found->second.window, found->second.message, found->second.wParam, found->second.lParam);
    }
    if (key == Qt::Key_F3 && !m_prefTag.empty()) {
        std::string remembered = prefs_getValue(m_prefTag.c_str());
        if (!remembered.empty())
            SetValue(remembered);
        // Marking the text modified lets the load pass FlagEnterWhenModified. F3 then continues as
        // Return, even if nothing was remembered.
        setModified(true);
        key = Qt::Key_Return;
    }
    bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    if ((isEnterKey(key) || tab) && !m_multiLine) {
        bool backwards = key == Qt::Key_Backtab || (key == Qt::Key_Tab && shift);
        std::string text = windowText();
        // The decision is taken before Reformat or NormalizeText can touch the text or its
        // modified state.
        int run = enterRun(tab);
        // A trailing '?' asks for the look-up, on Tab as well as on Enter, and the callbacks are
        // not called for this key.
        if (!text.empty() && text.back() == '?' && (m_searchKind || m_searchCallback)) {
            Reformat();
            if (m_searchKind)
                DoSearch();
            else
                m_searchCallback(this);
            return true;
        }
        if (m_enterCallback || m_enterValueCallback || m_enterAction || m_postOnEnter) {
            // The text is normalized first so that the callbacks read the finished value. They run
            // in the order callback, value callback, action, and a non-zero result from either of
            // the first two stops everything after it.
            NormalizeText();
            if (run) {
                // A completion still waiting would otherwise fire after Enter has been acted on.
                if (m_changeTimer) {
                    killTimer(m_changeTimer);
                    m_changeTimer = 0;
                }
                if (m_enterCallback && m_enterCallback(this))
                    return true;
                if (m_enterValueCallback && m_enterValueCallback(this, m_callerValue))
                    return true;
                if (m_enterAction) {
                    m_enterAction();
                    return true;
                }
            }
            if (m_postOnEnter)
                postTo(m_postWindow, m_postMessage, m_postWParam, m_postLParam);
        }
        // Enter becomes Tab only at this point, so FlagTabNoEnter above was judged by the real
        // key.
        if (isEnterKey(key) && m_enterAsTab)
            tab = true;
        if (m_validationKind == ValidateDate) {
            NormalizeText();
            std::string value = GetValue();
            // A refused date uses up the key, which keeps the focus in the input.
            if (!value.empty() && !CheckFarDate(value.c_str(), 1))
                return true;
        }
        if (tab) {
            moveFocus(!backwards);
            return true;
        }
        // Enter left as Enter goes on to the dialog's default button, also when F3 stood for it.
        if (!isEnterKey(event->key())) {
            // For a real Enter the false below lets QLineEdit emit this signal itself; F3 never
            // gets that far, so it is emitted here.
            emit returnPressed();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(window(), &enter);
            return true;
        }
        return false;
    }
    if (key == Qt::Key_Escape) {
        if (m_escapeAsBackTab) {
            moveFocus(false);
            return true;
        }
        if (event->key() != Qt::Key_Escape) {
            // An arrow that stands for Escape reaches the dialog as Escape.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(window(), &escape);
            return true;
        }
    }
    return false;
}

// A character that the mask refuses is swallowed here and never reaches the edit.
void CQOR_Input::keyPressEvent(QKeyEvent* event) {
    if (handleTypedCharacter(event))
        return;
    QLineEdit::keyPressEvent(event);
}

bool CQOR_Input::handleTypedCharacter(QKeyEvent* event) {
    QString typed = event->text();
    if (typed.size() != 1)
        return false;
    char16_t c = typed.at(0).unicode();
    if (isReadOnly() && !m_viewingText.empty()) {
        // The range covers digits, letters and the signs between them. Other keys go on to the
        // read-only edit.
        if (c >= '0' && c <= 'z') {
            balloon_showFormatted(this, "Viewing", "%s", m_viewingText.c_str());
            return true;
        }
        return false;
    }
    if (m_inputMask.empty())
        return false;
    // Copy, backspace, paste and cut always pass.
    if (c == 3 || c == 8 || c == 22 || c == 24)
        return false;
    if (c < ' ')
        return false;
    // With a selection the typed character replaces it, so the mask position is the selection's
    // start, not the cursor.
    int pos = hasSelectedText() ? selectionStart() : cursorPosition();
    auto isLiteral = [](char m) { return m != '!' && m != '#' && m != '*'; };
    // Fills in a fixed mask character that the user skipped. With mask "##/##" and text "12",
    // typing 3 finds '/' at position 2, makes the text "12/" and tests the 3 against the '#' at
    // position 3. One such character is filled in per key press.
    if (c <= 'z' && pos < static_cast<int>(m_inputMask.size()) &&
        isLiteral(m_inputMask[static_cast<std::size_t>(pos)]) &&
        m_inputMask[static_cast<std::size_t>(pos)] != c) {
        QString literal(QChar(m_inputMask[static_cast<std::size_t>(pos)]));
        std::string current = windowText();
        int selLength = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
        QString t = text();
        t.replace(pos, selLength, literal);
        bool was = m_settingText;
        m_settingText = true;
        setText(t);
        m_settingText = was;
        // setText clears the modified state and sends the cursor to the end, so both are set
        // again; the edit then inserts the typed character right after the literal.
        setModified(true);
        setCursorPosition(pos + 1);
        pos = pos + 1;
    }
    if (pos >= static_cast<int>(m_inputMask.size()))
        return true;
    char m = m_inputMask[static_cast<std::size_t>(pos)];
    bool accepted;
    // Lower case passes when m_upperCase is set, but it is not converted here.
    if (m == '!')
        accepted = (c >= 'A' && c <= 'Z') || (m_upperCase && c >= 'a' && c <= 'z');
    else if (m == '#')
        accepted = (c >= '0' && c <= '9') || c == '.';
    else if (m == '*')
        accepted = c >= ' ';
    else
        accepted = c == static_cast<unsigned char>(m);
    // True means swallow, hence the negation; an accepted character is left for QLineEdit to
    // insert.
    return !accepted;
}

// ---- look-up dispatch ----

void CQOR_Input::DoSearch() {
    if (m_comboBox) {
        m_comboBox->DoSearch();
        return;
    }
    std::string text = search_startText(windowText());
    // A shown prompt is text in the edit and must not be searched for.
    if (!m_cueText.empty() && text == m_cueText)
        text.clear();
    if (m_searchKind == 18) {
        RefreshAutoComplete(1);
        // This kind may bring no new focus event to lower the guard, so it is lowered here.
        m_clickGuard = 0;
        return;
    }
    std::string result = search_dispatch(SearchFromInput, m_searchKind, text, [this](const char* program) {
        child_launchModal(program, parentWidget(), 1, 0);
    });
    // An empty result leaves the text, the focus and the modified state as they were.
    if (result.empty())
        return;
    if (m_type == 'A')
        result = text_skipLeadingZeros(result.c_str());
    // The focus first: gaining it swaps in the raw form of the old value, which must not
    // overwrite the chosen key.
    setFocus();
    SetChangedText(result.c_str());
    // Marks the chosen key as modified so that the Enter sent below passes FlagEnterWhenModified.
    setModified(true);
    selectAll();
    // Choosing a key counts as pressing Enter and runs at once through event() and
    // handleNavigationKey. With no Enter handler set nothing is sent, as the key would go on to
    // the dialog's default button.
    if (m_enterCallback || m_enterValueCallback || m_enterAction || m_postOnEnter) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &enter);
    }
}
