/*
 * Turns stored field values into display text and back, and checks them, for a QLineEdit ruled by
 * a one-letter type code. A value enters through SetValue, is formatted by ShowValue and
 * FormatByType, and leaves through GetValueStr; on the way FormatByType fills m_raw, from which
 * types A, E and G are read back. A combo box, once present, takes over showing and reading.
 * CheckValid runs Validate, records the answer in m_valid and hands a failure to report.
 */
#include "input.h"

#include "ansitext.h"
#include "balloon.h"
#include "combobox.h"
#include "datetext.h"
#include "infoicon.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "prefs.h"
#include "resources.h"
#include "taskstatusbar.h"
#include "text.h"
#include "typeformat.h"
#include "textcase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QValidator>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A text of blanks alone gives npos, which is turned into an empty string because substr would
// throw on it.
std::string trimBoth(std::string s) {
    s = text_trimmedRight(s);
    std::size_t start = s.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : s.substr(start);
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = num_vprintf(fmt, args);
    va_end(args);
    return text;
}

// Types whose shown length is held against m_maxLength. Type E is left out although FormatByType
// treats it as a number at first.
bool isNumericType(int type) {
    return type == 'B' || type == 'C' || type == 'D' || type == 'H';
}

} // namespace

QEvent::Type CQorMessageEvent::eventType() {
    // The static keeps one number for the whole run; registerEventType hands out a new one on each
    // call, and receivers could no longer match the event.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// The edit's text limit holds back what the user types or pastes, never what the program sets,
// so a value wider than the field is shown whole and can be told apart. Upper case turns what
// the user types into capitals.
class InputLengthValidator : public QValidator {
public:
    explicit InputLengthValidator(CQOR_Input* owner) : QValidator(owner), owner_(owner) {}
    // Invalid makes QLineEdit drop the edit. Comparing with m_lastLength lets a text that is
    // already too wide shrink: with a limit of 8 and a last length of 12, an edit leaving 11
    // characters passes and one leaving 13 is refused.
    State validate(QString& input, int&) const override {
        if (owner_->m_settingText)
            return Acceptable;
        if (owner_->m_textLimit > 0 && input.size() > owner_->m_textLimit &&
            input.size() > owner_->m_lastLength)
            return Invalid;
        if (owner_->m_upperCase)
            input = text_upperQt(input);
        return Acceptable;
    }

private:
    CQOR_Input* owner_;
};

CQOR_Input::CQOR_Input(QWidget* parent) : QLineEdit(parent) {
    // The edit's own limit stays wide open; the field's limit is the validator's.
    setMaxLength(32767);
    m_lengthValidator = new InputLengthValidator(this);
    setValidator(m_lengthValidator);
    setMouseTracking(true);
    connect(this, &QLineEdit::textChanged, this, [this] { onTextChanged(); });
    ResetSettings();
}

CQOR_Input::~CQOR_Input() {
    dropAppearanceParts();
}

// Run this before the other setters, whose work it undoes. Objects the input merely refers to,
// such as the auto-complete list, the mirror and the bound variables, are let go without being
// deleted.
void CQOR_Input::ResetSettings() {
    m_focusCallback = nullptr;
    m_focusValueCallback = nullptr;
    m_killFocusCallback = nullptr;
    m_killFocusValueCallback = nullptr;
    m_searchCallback = nullptr;
    m_changeCallback = nullptr;
    m_enterValueCallback = nullptr;
    m_enterCallback = nullptr;
    m_enterAction = nullptr;
    m_callerValue = 0;
    m_upperCase = 0;
    m_password = 0;
    m_changed = 0;
    // Asked from Qt, because a reset while the input has the focus is not followed by a new focus
    // event.
    m_focused = hasFocus() ? 1 : 0;
    m_multiLine = 0;
    m_formatFlags = 0;
    m_cueShown = 0;
    m_cueText.clear();
    m_raw.clear();
    m_type = '@';
    m_maxLength = 0;
    m_textLimit = 0;
    m_reformatSuppressed = 0;
    m_decimals = -1;
    m_searchKind = 0;
    m_validationKind = 0;
    m_validationFlags = 0;
    m_lookupIndex = 0;
    m_killFocusMessageMode = 0;
    m_invalidTitle = "Invalid";
    m_invalidText = "Input is invalid";
    m_valid = 1;
    m_validateCallback = nullptr;
    m_birthDatePivot = 0;
    m_clickGuard = 0;
    m_prefTag.clear();
    m_label.clear();
    m_searchPicture = QPixmap();
    m_calendarPicture = QPixmap();
    m_searchRect = QRect();
    m_calendarRect = QRect();
    setTextMargins(0, 0, 0, 0);
    m_boundText = nullptr;
    m_boundDouble = nullptr;
    m_boundInt = nullptr;
    m_mirror = nullptr;
    m_inputMask.clear();
    m_postOnEnter = 0;
    m_postWindow = nullptr;
    m_postMessage = 0;
    m_postWParam = m_postLParam = 0;
    m_viewingText.clear();
    m_enterAsTab = 1;
    m_escapeAsBackTab = 1;
    m_keyBindingsEnabled = 0;
    m_keyBindings.clear();
    m_autoCompleteCallback = nullptr;
    m_autoCompleteValue = 0;
    m_autoCompleteList = nullptr;
    m_autoCompleteEnabled = 0;
    m_autoCompleteGrid.clear();
    dropAppearanceParts();
    applyColours();
    // Stopped while its id is still known; with the member at 0 the timer would go on firing.
    if (m_changeTimer)
        killTimer(m_changeTimer);
    m_changeTimer = 0;
    update();
}

// The type goes first because SetMaxLength looks at it: SetFormat('E', 7, 0) ends with a width of
// 8.
void CQOR_Input::SetFormat(char type, int maxLength, int flags) {
    SetType(type, flags);
    SetMaxLength(maxLength);
}

// Later steps override earlier ones: type A with FlagUpperOff ends without capitals, and with both
// upper flags FlagUpperOn wins. An absent flag undoes nothing, so capitals or two decimals from a
// former call survive.
void CQOR_Input::SetType(char type, int flags) {
    m_type = static_cast<unsigned char>(type);
    m_formatFlags = flags;
    if (type == '?') {
        SetUpperCase(0);
        m_type = '@';
    }
    if (type == 'A')
        SetUpperCase(1);
    if (flags & FlagUpperOff)
        SetUpperCase(0);
    if (flags & FlagUpperOn)
        SetUpperCase(1);
    if (flags & FlagCalendar)
        OpenCalendarBitmap();
    if (flags & FlagBirthDate)
        m_birthDatePivot = 1;
    if (flags & FlagTwoDecimals)
        SetDecimals(2);
    // Replaces the validation kind and flags set earlier, so other choices for a date field have
    // to follow this call.
    if (type == 'G') {
        m_validationKind = ValidateDate;
        m_validationFlags = ValidEmptyOk | ValidFarDate;
    }
}

// Types with a fixed form ignore the width asked for: G needs nine characters for 15-Mar-24, J ten
// for 03/15/2024.
void CQOR_Input::SetMaxLength(int length) {
    if (m_type == 'E')
        length = 8;
    else if (m_type == 'G')
        length = 9;
    else if (m_type == 'J')
        length = 10;
    m_maxLength = length;
    setTextLimit(length);
}

void CQOR_Input::SetUpperCase(int on) {
    m_upperCase = on ? 1 : 0;
}

void CQOR_Input::SetDecimals(int n) {
    m_decimals = n;
}

void CQOR_Input::setTextLimit(int limit) {
    m_textLimit = limit;
}

// setText emits textChanged before it returns, and a handler may call this method again. Putting
// back the former value, not false, keeps the outer call marked.
void CQOR_Input::setWindowText(const std::string& text) {
    bool was = m_settingText;
    m_settingText = true;
    setText(ui_fromAnsi(text));
    m_settingText = was;
}

std::string CQOR_Input::windowText() const {
    return ui_toAnsi(text());
}

void CQOR_Input::setValidFlag(int valid) {
    if (m_valid != valid) {
        m_valid = valid;
        update();
    }
}

// ---- values ----

void CQOR_Input::SetValue(const std::string& stored) {
    // Type J is stored as YYYYMMDD, so 20240315 becomes 03/15/2024. Anything other than eight
    // characters goes on without its slashes.
    std::string value = stored;
    if (m_type == 'J') {
        std::string digits;
        for (char c : value)
            if (c != '/')
                digits.push_back(c);
        value = digits.size() == 8
                    ? digits.substr(4, 2) + "/" + digits.substr(6, 2) + "/" + digits.substr(0, 4)
                    : digits;
    }
    // Marked valid first: a value the formatting finds too wide for its field stays marked.
    setValidFlag(1);
    ShowValue(value);
    setModified(false);
}

void CQOR_Input::SetValueInt(int v) {
    SetValue(format("%d", v));
}

// Negative decimals ask for as few places as needed, up to six: 2.500000 is cut to 2.5 and
// 100.000000 to 100. The point ends the zero loop, so the zeros of 100 itself survive.
void CQOR_Input::SetValueDouble(double v, int decimals) {
    if (decimals >= 0) {
        SetValue(num_fixed(v, decimals));
        return;
    }
    std::string s = num_fixed(v, 6);
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    SetValue(s);
}

void CQOR_Input::SetChangedText(const char* text) {
    setWindowText(text ? text : "");
    m_changed = 1;
}

// Types A, E and G come from m_raw, since the edit may hold their display form; the others are
// read from the text on screen. Trailing blanks are trimmed for all of them.
std::string CQOR_Input::GetValueStr() {
    if (m_comboBox)
        return m_comboBox->GetValue();
    if (m_cueShown)
        return "";
    std::string s;
    switch (m_type) {
    case 'G':
        s = type_dateDecadeLetter(m_raw, m_birthDatePivot != 0);
        break;
    case 'A':
    case 'E':
        s = m_raw;
        break;
    case 'J': {
        // Reverses the reordering in SetValue: 03/15/2024 becomes 03152024, then 20240315. An
        // unfinished date comes back as the characters so far.
        std::string digits;
        for (char c : windowText())
            if (c != '/')
                digits.push_back(c);
        s = digits.size() == 8 ? digits.substr(4, 4) + digits.substr(0, 4) : digits;
        break;
    }
    default:
        s = windowText();
    }
    s = text_trimmedRight(s);
    if (m_multiLine) {
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n'))
                out.push_back(s[i]);
        s = out;
    }
    return s;
}

// The pointer holds only until the next GetValue on this input, and GetValueDouble, Validate and
// CheckAllowedChars call it too.
const char* CQOR_Input::GetValue() {
    m_valueBuffer = GetValueStr();
    return m_valueBuffer.c_str();
}

double CQOR_Input::GetValueDouble() {
    return num_parse(GetValue());
}

// Types C, D and H count zero as empty whatever zeroIsEmpty says; the others, B among them, only
// when it is set.
int CQOR_Input::IsEmpty(int zeroIsEmpty) {
    if (m_comboBox)
        return m_comboBox->IsEmpty();
    if (m_cueShown)
        return 1;
    std::string s = GetValueStr();
    if (m_type == 'A' || m_type == 'E')
        s = text_skipLeadingZeros(s.c_str());
    if (s.empty())
        return 1;
    if (m_type == 'C' || m_type == 'D' || m_type == 'H')
        return num_parse(s) == 0.0 ? 1 : 0;
    return zeroIsEmpty && num_parse(s) == 0.0 ? 1 : 0;
}

// With several variables bound, the last one shown remains: the int over the double, the double
// over the text.
void CQOR_Input::ShowBoundValue() {
    if (m_boundText)
        SetValue(*m_boundText);
    if (m_boundDouble)
        SetValueDouble(*m_boundDouble, m_decimals == -1 ? 2 : m_decimals);
    if (m_boundInt)
        SetValueInt(*m_boundInt);
}

// ---- formatting ----

std::string CQOR_Input::CompleteDate(const std::string& text) const {
    std::string today = date_todayYYMMDD(); // YYMMDD, plain digits
    // A day alone gets the current month and year: with today 240315, 5 becomes 030524, and below
    // 0412 becomes 041224. The precision in %2.2s stops after two characters, where %s would run
    // to the end of today.
    if (text.size() == 1 || text.size() == 2)
        return format("%2.2s%02d%2.2s", today.c_str() + 2, std::atoi(text.c_str()), today.c_str());
    if (text.size() == 4)
        return format("%s%2.2s", text.c_str(), today.c_str());
    return text;
}

// A date that cannot be displayed is cleared in the caller's own string and gives 1. The shown
// argument may be null.
int CQOR_Input::CheckDateText(std::string& text, char type, std::string* shown) {
    if (shown)
        shown->clear();
    if (text.empty())
        return 0;
    // Other types read the date from the first six characters.
    std::string display = type_dateDisplay(type == 'G' ? text : text.substr(0, 6));
    if (display.empty()) {
        text.clear();
        return 1;
    }
    if (shown)
        *shown = display;
    return 0;
}

// Returns the display form and leaves the raw form in m_raw, which starts as the input and is
// replaced for types A, E and G.
std::string CQOR_Input::FormatByType(char type, const std::string& input) {
    m_raw = input;
    std::string text = input;
    switch (type) {
    case 'A':
        text = trimBoth(text);
        // The padding depends on m_maxLength, so a changed width reaches m_raw only at the next
        // formatting.
        m_raw = type_zeroPadStored(text, m_maxLength);
        return type_dropLeadingZeros(text);
    case 'B':
    case 'C':
    case 'H':
    case 'E': {
        bool money = type == 'C' || type == 'H';
        text = type_numberDisplay(text, m_decimals, money, (m_formatFlags & FlagKeepEmpty) != 0);
        // Empty only where the flag keeps an empty amount empty.
        if (money && !text.empty())
            text = type_moneyTwoDecimals(type == 'H' ? type_centsToMoney(text) : text);
        if (type == 'E') {
            m_raw = type_accountDigits(text, true);
            return type_accountDisplay(m_raw);
        }
        break;
    }
    case 'G': {
        // The raw form is the completed date and the display is derived from it; a refused date
        // leaves both empty.
        std::string completed = CompleteDate(text);
        m_raw = completed;
        std::string shown;
        if (CheckDateText(m_raw, 'G', &shown) != 0)
            m_raw.clear();
        return shown;
    }
    case 'J':
        if (text.size() == 8 && text[0] != '/')
            text.insert(6, text[6] >= '2' ? "19" : "20");
        break;
    default:
        break;
    }
    // A money or quantity wider than its field is never cut to a smaller number: it is shown
    // whole and marked invalid until it is corrected.
    if (isNumericType(type) && m_maxLength > 0 && static_cast<int>(text.size()) > m_maxLength)
        setValidFlag(0);
    return text;
}

// With a combo box the value goes there alone, and neither m_raw nor the edit's text is set here.
void CQOR_Input::ShowValue(const std::string& value) {
    if (m_comboBox) {
        m_comboBox->SetValue(value);
        return;
    }
    if (m_type == 'E')
        setTextLimit(8);
    else if (m_type == 'G')
        setTextLimit(9);
    else if (m_type == 'J')
        setTextLimit(10);
    std::string shown = FormatByType(static_cast<char>(m_type), value);
    if (m_multiLine) {
        // Old carriage returns are dropped and each line feed gets a new one, so LF and CR LF
        // input both end as single CR LF pairs. GetValueStr takes them out again.
        std::string out;
        for (char c : shown) {
            if (c == '\r')
                continue;
            if (c == '\n')
                out.push_back('\r');
            out.push_back(c);
        }
        shown = out;
    }
    shown = text_trimmedRight(shown);
    if (m_type == '@' && m_textLimit > 0 && static_cast<int>(shown.size()) > m_textLimit && m_maxLength > 0)
        shown.resize(static_cast<std::size_t>(m_maxLength));
    // Must be 0 before IsEmpty is asked: IsEmpty answers 1 while it is set, and the cue would
    // replace a real value. A zero of type C, D or H counts as empty and gives way to the cue.
    m_cueShown = 0;
    setWindowText(shown);
    if (!m_cueText.empty() && !m_focused && IsEmpty(0)) {
        setWindowText(m_cueText);
        m_cueShown = 1;
    }
    applyColours();
    // This window gets the formatted value even when the edit itself shows the cue.
    if (m_displayWindow) {
        m_displayWindow->setWindowTitle(ui_fromAnsi(shown));
        if (auto* label = qobject_cast<QLabel*>(m_displayWindow.data()))
            label->setText(ui_fromAnsi(shown));
        m_displayWindow->update();
    }
}

void CQOR_Input::Reformat() {
    if (m_reformatSuppressed)
        return;
    // setText clears Qt's modified mark, so it is saved and put back around the change of form.
    bool modified = isModified();
    ShowValue(windowText());
    setModified(modified);
}

// Unlike Reformat, this leaves cue, combo box and display window alone. With the focus, types G
// and E show m_raw for editing. An unchanged text is not set again, since setText moves the cursor
// to the end and clears the undo history.
void CQOR_Input::NormalizeText() {
    std::string current = windowText();
    bool modified = isModified();
    std::string shown = FormatByType(static_cast<char>(m_type), current);
    std::string target = shown;
    if (m_focused && (m_type == 'G' || m_type == 'E'))
        target = m_raw;
    if (target != current) {
        setWindowText(target);
        setModified(modified);
    }
}

// ---- validation ----

void CQOR_Input::SetLookupValidation(int indexNumber) {
    m_validationKind = ValidateLookup;
    m_lookupIndex = indexNumber;
}

// Leaves m_valid alone; CheckValid stores the result. A callback, where set, replaces the date and
// look-up tests.
int CQOR_Input::Validate() {
    // A number wider than its field would be cut on its way into the record.
    if (isNumericType(m_type) && m_maxLength > 0 && static_cast<int>(windowText().size()) > m_maxLength &&
        !m_cueShown)
        return 0;
    // Decided before the callback is looked at, so a callback takes effect only with a validation
    // kind set as well.
    if (m_validationKind == ValidateNone)
        return 1;
    if ((m_validationFlags & ValidEmptyOk) && IsEmpty(0))
        return 1;
    std::string value = GetValue();
    std::string padded = value;
    // Callback and look-up get the value at full width: with a width of 8, 1234567 gains one
    // blank. Type A was already padded by FormatByType.
    if (m_type != 'A' && static_cast<int>(padded.size()) < m_maxLength)
        padded.append(static_cast<std::size_t>(m_maxLength) - padded.size(), ' ');
    if (m_validateCallback)
        return m_validateCallback(padded.c_str()) ? 1 : 0;
    if (m_validationKind == ValidateDate)
        return CheckFarDate(value.c_str(), 0);
    if (m_validationKind == ValidateLookup) {
        // The typed text reaches the index only as the bytes of one key.
        long keyLength = GETFIL(m_lookupIndex, 0);
        if (keyLength <= 0)
            return 0;
        std::string key(static_cast<std::size_t>(keyLength), '\0');
        // Copying the shorter length keeps both buffers in bounds; with a key of 10 bytes and a
        // value of 8, the last two stay zero.
        std::memcpy(key.data(), padded.data(), std::min(padded.size(), key.size()));
        return EQLKEY(m_lookupIndex, key.data()) != 0 ? 1 : 0;
    }
    return 0;
}

// An ordinary date may lie up to 120 days either way, and a birth date passes at 1 to 99 years.
// Outside that, a silent call answers 0 and an interactive one asks the user.
int CQOR_Input::CheckFarDate(const char* date, int interactive) {
    if (!(m_validationFlags & ValidFarDate))
        return 1;
    date_setToday();
    std::string today = date_today();
    int days = date_daysBetween(today.c_str(), date);
    int years = date_yearsBetween(date, today.c_str());
    std::string question;
    if (!m_birthDatePivot) {
        if (std::abs(days) <= 120)
            return 1;
        if (!interactive)
            return 0;
        bool inYears = std::abs(years) > 2;
        question = format("This date is %d %s in the %s\n\nContinue Anyway?",
                          inYears ? std::abs(years) : std::abs(days), inYears ? "years" : "days",
                          days < 0 ? "past" : "future");
    } else {
        int absYears = std::abs(years);
        if (absYears < 100 && absYears != 0)
            return 1;
        if (!interactive)
            return 0;
        question = format("This date is %d years in the %s\n\nContinue Anyway?", absYears,
                          years < 0 ? "past" : "future");
    }
    return msg_box(question, "Confirm Date", MsgYesNo, AnswerNo) == AnswerYes ? 1 : 0;
}

// Modes other than 1 and 2 show nothing, which lets a caller test silently; refocus works in each
// mode.
void CQOR_Input::report(const std::string& message, int mode, int refocus) {
    if (mode == 1)
        balloon_showForControl(m_invalidTitle, message,
                               m_comboBox ? static_cast<QWidget*>(m_comboBox) : static_cast<QWidget*>(this),
                               BalloonInfo);
    else if (mode == 2)
        msg_box(message, "", MsgOk);
    if (refocus)
        setFocus();
}

// Even a silent call can change m_valid and cause a repaint. The label Account gives "Account is
// invalid"; a null or empty label falls back on m_invalidText.
int CQOR_Input::CheckValid(const char* label, int mode, int refocus) {
    setValidFlag(Validate());
    if (m_valid)
        return 1;
    report(label && *label ? format("%s is invalid", label) : m_invalidText, mode, refocus);
    return 0;
}

// An amount of 0.00 in type C, D or H fails here, because IsEmpty counts it as empty.
int CQOR_Input::CheckRequired(const char* label, int mode, int refocus) {
    if (!IsEmpty(0))
        return 1;
    report(label && *label ? format("%s cannot be empty", label) : m_invalidText, mode, refocus);
    return 0;
}

// Letters and digits pass; other characters need a table entry and its bit in allowed. With
// 0x0005, blank and hyphen, A-1 B passes and A/1 fails, the slash being 0x0040. An empty value
// passes, and only mode 1 tells the user.
int CQOR_Input::CheckAllowedChars(int mode, int allowed) {
    struct Allowed {
        char c;
        int bit;
    };
    // In the order the message lists them.
    static const Allowed table[] = {{' ', 0x0001}, {'"', 0x2000},  {'#', 0x0100}, {'$', 0x0200},
                                    {'%', 0x0010}, {'\'', 0x1000}, {',', 0x0800}, {'-', 0x0004},
                                    {'.', 0x0400}, {'/', 0x0040},  {':', 0x4000}, {';', 0x8000},
                                    {'@', 0x0002}, {'_', 0x0008}};
    std::string value = GetValue();
    bool ok = true;
    for (char c : value) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c))
            continue;
        bool found = false;
        for (const Allowed& a : table)
            if (a.c == c && (allowed & a.bit))
                found = true;
        if (!found)
            ok = false;
    }
    if (ok)
        return 1;
    if (mode == 1) {
        std::string text = "Input contains invalid characters\n\nAllowable: a-z A-Z 0-9 ";
        for (const Allowed& a : table)
            if (allowed & a.bit)
                text.push_back(a.c);
        QPoint at = mapToGlobal(QPoint(10, height() / 2 + 5));
        balloon_show("Invalid", text, &at, BalloonInfo, 5000);
    }
    return 0;
}

// An index of -1 leaves the validation kind as it was. With emptyValid the flags are replaced, not
// added to.
void CQOR_Input::SetupGLAccountInput(int indexNumber, int emptyValid, CheckCallback check) {
    SetFormat('E', 7, 0);
    SetSearchType(10);
    if (indexNumber != -1)
        SetLookupValidation(indexNumber);
    if (emptyValid)
        m_validationFlags = ValidEmptyOk;
    if (check)
        m_validateCallback = std::move(check);
}

void CQOR_Input::SetInvalidTitle(const char* title) {
    m_invalidTitle = std::string(title ? title : "").substr(0, 80);
}

void CQOR_Input::SetInvalidText(const char* text) {
    m_invalidText = std::string(text ? text : "").substr(0, 258);
}

// A combo box standing in for the edit becomes the target, as in report.
void balloon_showFormatted(CQOR_Input* input, const char* title, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = num_vprintf(fmt, args).substr(0, 4095);
    va_end(args);
    QWidget* target = input;
    if (input && input->GetComboBox())
        target = input->GetComboBox();
    balloon_showForControl(title ? title : "", text, target, BalloonInfo);
}
