// The typed input's colours, prompt text, companions, information icon, replacement combo,
// display window and creation at run time.
#include "input.h"
#include "autocompletelist.h"

#include "ansitext.h"
#include "combobox.h"
#include "infoicon.h"

#include <QApplication>
#include <QFontMetrics>
#include <algorithm>
#include <cstdio>

namespace {

// The grey of the prompt text.
const QColor kCueColour(172, 168, 153);

} // namespace

// ---- colours and the prompt ----

void CQOR_Input::SetBkColor(const QColor& colour) {
    // An invalid QColor takes the override away again, since applyColours tests isValid() before
    // using it. The same holds for the two setters below.
    m_bkColor = colour;
    applyColours();
}

void CQOR_Input::SetFocusBkColor(const QColor& colour) {
    m_focusBkColor = colour;
    applyColours();
}

void CQOR_Input::SetTextColor(const QColor& colour) {
    m_textColor = colour;
    applyColours();
}

// Rebuilds the palette from the application's default on each call, so nothing from an earlier
// state lingers. Any setter or event that changes m_focused, m_cueShown, a colour or the enabled
// state has to call it afterwards.
void CQOR_Input::applyColours() {
    QPalette p = QApplication::palette(this);
    QColor base = p.color(QPalette::Base);
    // The first match wins: an explicit background beats the focus colour, which beats the button
    // grey of a disabled or read-only input, which beats the white behind a prompt. With both
    // colours set, the focus colour therefore never shows.
    if (m_bkColor.isValid())
        base = m_bkColor;
    else if (m_focused && m_focusBkColor.isValid())
        base = m_focusBkColor;
    else if (!isEnabled() || isReadOnly())
        base = p.color(QPalette::Button);
    else if (m_cueShown)
        base = Qt::white;
    QColor textColour = p.color(QPalette::Text);
    if (m_textColor.isValid())
        textColour = m_textColor;
    else if (m_cueShown && isEnabled())
        textColour = kCueColour;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, base);
        // The disabled group keeps the platform's own greyed text unless a text colour was set
        // explicitly.
        if (group != QPalette::Disabled || m_textColor.isValid())
            p.setColor(group, QPalette::Text, textColour);
    }
    // Every shown value passes here; an unchanged palette costs no repaint.
    if (p != palette())
        setPalette(p);
}

// A banner prompt is left to QLineEdit's placeholder and never enters the text. The other kind is
// written into the edit as real text, so m_cueShown must record it: focusInEvent empties the edit
// by that flag, and DoSearch compares against m_cueText.
void CQOR_Input::SetCueText(const char* text, bool banner) {
    std::string cue = std::string(text ? text : "").substr(0, 91);
    if (banner && !m_multiLine) {
        // The edit's own prompt, drawn by the platform while the edit is empty.
        setPlaceholderText(ui_fromAnsi(std::string(text ? text : "").substr(0, 100)));
        return;
    }
    m_cueText = cue;
    // The prompt is written over an older prompt, or into an empty input without focus; a typed
    // value is not touched. An empty cue clears the shown prompt and drops the flag with it.
    if (m_cueShown || (!m_focused && IsEmpty(0))) {
        setWindowText(m_cueText);
        m_cueShown = !m_cueText.empty();
    }
    applyColours();
}

// The flag is kept beside the echo mode because CreateEditWindow applies it again at creation.
void CQOR_Input::SetPassword(int on) {
    m_password = on ? 1 : 0;
    setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

void CQOR_Input::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ReadOnlyChange)
        applyColours();
}

// ---- companions ----

void CQOR_Input::AddCompanion(QWidget* window, int x, int y, int n, int anchor) {
    // There are five slots, 0 to 4, and a number outside them is ignored. The slot's flags are
    // left as they were.
    if (n < 0 || n > 4)
        return;
    Companion& c = m_companions[n];
    c.window = window;
    c.x = x;
    c.y = y;
    c.anchor = anchor;
    MoveCompanions();
}

void CQOR_Input::SetCompanion(QWidget* window, int n) {
    if (n >= 0 && n <= 4)
        m_companions[n].window = window;
}

// Stores the new place without moving anything; it takes effect at the next MoveCompanions, for
// instance when the input moves or is resized.
void CQOR_Input::SetCompanionOffset(int x, int y, int n, int anchor) {
    if (n < 0 || n > 4)
        return;
    m_companions[n].x = x;
    m_companions[n].y = y;
    m_companions[n].anchor = anchor;
}

void CQOR_Input::SetCompanionFlags(int n, int flags) {
    if (n >= 0 && n <= 4)
        m_companions[n].flags = flags;
}

QWidget* CQOR_Input::GetCompanion(int n) const {
    return n >= 0 && n <= 4 ? m_companions[n].window.data() : nullptr;
}

// Offsets count from the combo once it has replaced the input, otherwise from the input.
// geometry() is in the parent's coordinates, so companions need the same parent to line up. With
// the input at x 100 and 80 wide, a right-anchored companion with offset 2 lands at 182.
void CQOR_Input::MoveCompanions() {
    QRect reference = m_comboBox ? m_comboBox->geometry() : geometry();
    for (const Companion& c : m_companions)
        if (c.window)
            c.window->move((c.anchor == AnchorRight ? reference.x() + reference.width() : reference.x()) +
                               c.x,
                           reference.y() + c.y);
}

QWidget* CQOR_Input::AddCompanionLabel(const char* text, int x, int y, int n, int anchor) {
    if (n < 0 || n > 4)
        return nullptr;
    // A label that this slot created earlier is deleted before its replacement is made; a window
    // handed in by the caller is not owned and stays alive.
    Companion& c = m_companions[n];
    if (c.owned && c.window)
        delete c.window.data();
    QLabel* label = ui_createCompanionLabel(parentWidget(), font(), text ? text : "", x, y);
    label->setObjectName(QStringLiteral("65535"));
    // The whole slot is overwritten, flags included, so SetCompanionFlags has to be called after
    // this method.
    c = Companion{label, anchor, x, y, 0, 1};
    MoveCompanions();
    return label;
}

// Writes the current length or the room left into the flagged companions. With m_maxLength 30 and
// 12 characters typed, a left counter shows 18; a companion with both flags shows the length.
void CQOR_Input::UpdateCounters() {
    int length = static_cast<int>(text().size());
    for (const Companion& c : m_companions) {
        if (!c.window || !(c.flags & (CompanionLengthCounter | CompanionLeftCounter)))
            continue;
        int shown = (c.flags & CompanionLengthCounter) ? length : m_maxLength - length;
        if (auto* label = qobject_cast<QLabel*>(c.window.data()))
            label->setText(QString::number(shown));
        else
            c.window->setWindowTitle(QString::number(shown));
        if (c.window->isVisible())
            c.window->update();
    }
}

// Hiding hides every companion, but showing skips those that appear only with the focus, which
// companionsOnFocus handles. The information icon has its own rule, so the loop passes over it
// even when it sits in a slot.
void CQOR_Input::ShowWithCompanions(bool show) {
    for (const Companion& c : m_companions) {
        if (!c.window || c.window == m_infoIcon)
            continue;
        if (show && (c.flags & CompanionFocusOnly))
            continue;
        c.window->setVisible(show);
    }
    if (m_infoIcon)
        m_infoIcon->setVisible(show && (m_infoFlags & InfoKeepVisible));
    // Just one of the three is switched: the combo, else the display window, else the edit itself.
    // Showing the edit as well would put it beside its replacement.
    if (m_comboBox)
        m_comboBox->ShowWithCompanions(show);
    else if (m_displayWindow)
        m_displayWindow->setVisible(show);
    else
        setVisible(show);
}

void CQOR_Input::companionsOnFocus(bool gained) {
    for (const Companion& c : m_companions)
        if (c.window && c.window != m_infoIcon && (c.flags & CompanionFocusOnly))
            c.window->setVisible(gained);
    if (m_infoIcon)
        m_infoIcon->setVisible(gained || (m_infoFlags & InfoKeepVisible));
    // Counters are refreshed on gaining focus because onTextChanged does so for multi-line inputs
    // alone.
    if (gained)
        UpdateCounters();
}

void CQOR_Input::moveEvent(QMoveEvent* event) {
    QLineEdit::moveEvent(event);
    MoveCompanions();
}

void CQOR_Input::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    MoveCompanions();
    UpdateTextRect();
}

// ---- placing ----

void CQOR_Input::EnableInput(int on) {
    if (m_comboBox)
        m_comboBox->setEnabled(on);
    else
        setEnabled(on);
}

void CQOR_Input::SetWindowPosAll(QWidget* insertAfter, int x, int y, int cx, int cy, int flags) {
    // flags: 0x1 keep the size, 0x2 keep the place, as the platform's window placing has them.
    QWidget* target = m_comboBox        ? static_cast<QWidget*>(m_comboBox)
                      : m_displayWindow ? m_displayWindow.data()
                                        : this;
    // The suggestion list follows the edit, not a replacement. At y 100 with height 22 it goes to
    // 122; with height 0 it goes 15 below y.
    if (target == this && m_autoCompleteList && m_autoCompleteEnabled)
        m_autoCompleteList->move(x, cy == 0 ? y + 15 : y + cy);
    if (insertAfter && insertAfter != target)
        target->stackUnder(insertAfter);
    if (!(flags & 0x2))
        target->move(x, y);
    if (!(flags & 0x1) && cx > 0 && cy > 0)
        target->resize(cx, cy);
    MoveCompanions();
}

// The edit is placed even while a combo stands in for it, so its geometry is right when
// dropAppearanceParts brings it back.
void CQOR_Input::MoveWindowAll(const QRect& rect, bool repaint) {
    if (m_comboBox)
        m_comboBox->setGeometry(rect);
    setGeometry(rect);
    if (repaint)
        update();
}

// ---- the information icon ----

void CQOR_Input::SetInfoTip(const char* title, const char* text, int identifier) {
    if (m_comboBox) {
        m_comboBox->SetInfoTip(title, text, identifier);
        return;
    }
    auto* icon = new CInfoIconStatic(parentWidget());
    icon->setObjectName(QString::number(identifier));
    int slot = -1;
    // Free slots are searched from 4 downwards, which leaves the low numbers for companions that
    // callers place. If all five are taken, the icon lives in m_infoIcon alone and MoveCompanions
    // does not move it.
    for (int n = 4; n >= 0 && slot < 0; --n)
        if (!m_companions[n].window)
            slot = n;
    if (slot >= 0) {
        m_companions[slot] = Companion{icon, AnchorRight, 2, 0, 0, 1};
        MoveCompanions();
    }
    // An earlier icon that no slot holds would be out of reach once m_infoIcon points to the new
    // one, so it is deleted first.
    if (m_infoIcon && !std::any_of(std::begin(m_companions), std::end(m_companions),
                                   [this](const Companion& c) { return c.window == m_infoIcon; }))
        delete m_infoIcon.data();
    m_infoIcon = icon;
    m_hasInfoIcon = 1;
    // A new icon starts out visible only with the focus; the keep-visible flag has to be set again
    // after this call.
    m_infoFlags &= ~InfoKeepVisible;
    icon->SetText(title, text);
    if (m_focused)
        icon->show();
}

// ---- the replacement combo and the display window ----

// The combo is forgotten before it goes: while it is being destroyed it is no combo any more, and
// whoever watches its last events must not be handed it as one.
void CQOR_Input::dropComboBox() {
    CQOR_ComboBox* combo = m_comboBox;
    m_comboBox = nullptr;
    delete combo;
}

// Puts a combo in the place of the edit, which is hidden but stays alive and keeps the type,
// length, font and companions. An earlier combo is dropped first, so calling this again is a full
// replacement.
CQOR_ComboBox* CQOR_Input::CreateComboBox(int kind, int identifier, int flags) {
    hide();
    QRect rect = geometry();
    dropComboBox();
    auto* combo = new CQOR_ComboBox(parentWidget(),
                                    kind == 0 ? CQOR_ComboBox::KindDropDown : CQOR_ComboBox::KindDropList);
    combo->setObjectName(QString::number(identifier));
    // Flag 0x04 keeps the edit's width; without it the combo is 20 wider, so 100 becomes 120.
    if (!(flags & 0x04))
        rect.setWidth(rect.width() + 20);
    combo->setGeometry(rect);
    combo->SetFlags(flags);
    combo->SetFormat(static_cast<char>(m_type), m_maxLength, m_formatFlags);
    combo->setFont(font());
    combo->SetVisibleItems(15);
    QWidget::setTabOrder(this, combo);
    m_comboBox = combo;
    // The input's focus is the combo's from now on.
    setFocusProxy(combo);
    // Flag 0x40 leaves the combo hidden. The companions move afterwards because their reference is
    // now the combo's geometry.
    combo->setVisible(!(flags & 0x40));
    MoveCompanions();
    return combo;
}

int CQOR_Input::AddComboItem(const std::string& code, const std::string& displayText) {
    return m_comboBox ? m_comboBox->AddItem(code, displayText) : -1;
}

void CQOR_Input::FitComboToItems() {
    if (!m_comboBox)
        return;
    m_comboBox->SetVisibleItems(-1);
    m_comboBox->FitDropDownWidth(-1);
}

// The input takes ownership: a former window is deleted when another replaces it, and the last one
// goes in dropAppearanceParts. Passing the same window again keeps it.
void CQOR_Input::SetDisplayWindow(QWidget* window) {
    if (m_displayWindow && m_displayWindow != window)
        delete m_displayWindow.data();
    m_displayWindow = window;
}

// Order matters here. An icon held in a slot is deleted with the owned companions, and the delete
// after the loop relies on m_infoIcon having become null with it.
void CQOR_Input::dropAppearanceParts() {
    for (Companion& c : m_companions) {
        if (c.owned && c.window)
            delete c.window.data();
        c = Companion{};
    }
    delete m_infoIcon.data();
    m_hasInfoIcon = 0;
    m_infoFlags = 0;
    if (m_comboBox) {
        // Visibility is read before the combo is destroyed, so that the edit reappears just when
        // its replacement was on screen.
        bool shown = m_comboBox->isVisible();
        setFocusProxy(nullptr);
        dropComboBox();
        if (shown)
            show();
    }
    delete m_displayWindow.data();
    m_bkColor = m_focusBkColor = m_textColor = QColor();
}

// ---- creation at run time ----

void CQOR_Input::CreateEditWindow(const QRect& rect, QWidget* parent, int identifier, int) {
    setParent(parent);
    setObjectName(QString::number(identifier));
    setGeometry(rect);
    setFocusPolicy(Qt::StrongFocus);
    if (m_password)
        setEchoMode(QLineEdit::Password);
    // setParent hides a widget, so it has to be shown again explicitly.
    show();
}

// The format, font and search settings all feed MeasureWidth, so AutoSize must come last.
void CQOR_Input::CreateInput(char type, int maxLength, int flags, QWidget* parent, int identifier,
                             const QFont* font, int searchKind, Callback searchCallback) {
    CreateEditWindow(QRect(0, 0, 0, 0), parent, identifier, 0);
    SetFormat(type, maxLength, flags);
    if (font)
        setFont(*font);
    if (searchCallback)
        SetSearchCallback(std::move(searchCallback));
    if (searchKind)
        SetSearchType(searchKind);
    AutoSize(-1, -1);
}

// With a sample, the width is that of the sample plus 12. Without one, a pattern of m_maxLength
// characters stands in: length 6 measures "ABCABC", and lengths beyond the pattern are padded with
// spaces.
int CQOR_Input::MeasureWidth(const char* sample) {
    static const char kPattern[] = "ABCABCABCabcABCabcABCabcABCabcABCabcABCabcABCabcABCabcABCabcABCabcABCabc";
    bool empty = !sample || !*sample;
    std::string measured;
    if (empty) {
        int n = std::max(m_maxLength, 0);
        std::vector<char> buffer(static_cast<std::size_t>(n) + sizeof kPattern + 1);
        std::snprintf(buffer.data(), buffer.size(), "%*.*s", n, n, kPattern);
        measured = buffer.data();
    } else {
        measured = sample;
    }
    int extent = QFontMetrics(font()).horizontalAdvance(ui_fromAnsi(measured));
    int width = extent + 12;
    // The extras apply to the pattern measure alone. An extent of 40 gives 52, or 69 for type 'G',
    // and a look-up adds 17 more. The result is held between 20 and 300, so a length of 0 still
    // gives 20.
    if (empty) {
        if (m_type == 'G')
            width = extent + 29;
        if (m_searchKind || m_searchCallback)
            width += 17;
    }
    return std::clamp(width, 20, 300);
}

void CQOR_Input::AutoSize(int width, int height) {
    resize(width == -1 ? MeasureWidth("") : width, height == -1 ? 22 : height);
}
