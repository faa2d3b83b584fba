/*
 * Implements a combo box whose items carry a code as their text and a separate text for display,
 * and whose value is formatted and checked by a type letter. SetValue and typing bring a value in;
 * GetValue gives its stored form, on which the empty check, the validation and the remembered
 * value build. m_settingText marks changes made by the code itself, which onTextEdited then
 * ignores. Keys pass handleNavigationKey before Qt sees them; it moves the focus, starts searches
 * and runs the enter callbacks. A tree popup can take the place of the list, and companion windows
 * move along with the combo.
 */
#include "combobox.h"

#include "ansitext.h"
#include "balloon.h"
#include "childlaunch.h"
#include "infoicon.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "prefs.h"
#include "searchdispatch.h"
#include "text.h"
#include "typeformat.h"
#include "textcase.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kSearchPicture = "resource/find.bmp";
// The display text of an item; the item's own text is its code.
constexpr int kDisplayRole = Qt::UserRole + 1;
// The item's image index.
constexpr int kImageRole = Qt::UserRole + 2;

// Shared by every combo of the program, as callers of the system expect: copy before reading
// another combo.
std::string g_valueBuffer;
std::string g_selectedTextBuffer;

// Qt reports the main Enter key and the one on the keypad as different keys.
bool isEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Draws each item's display text in the list.
class DisplayTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Replaced after the base class has filled in the option, which would otherwise put the
        // code back. An item without a display text keeps its code.
        QVariant shown = index.data(kDisplayRole);
        if (shown.isValid())
            option->text = shown.toString();
    }
};

} // namespace

// ---- tree drop-down ----

CComboTreePopup::CComboTreePopup(CQOR_ComboBox* combo)
    : QTreeWidget(combo ? combo->window() : nullptr), m_combo(combo) {
    // As a popup the tree is a window of its own in spite of its parent, so ShowAt must give it
    // screen coordinates.
    setWindowFlags(Qt::Popup);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setAutoExpandDelay(-1);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setExpandsOnDoubleClick(true);
    hide();
}

void CComboTreePopup::ShowAt() {
    if (!m_combo)
        return;
    QPoint at = m_combo->mapToGlobal(QPoint(0, m_combo->height() + 1));
    setGeometry(at.x(), at.y(), m_combo->width(), 200 - 1);
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
}

void CComboTreePopup::OnChoose() {
    QTreeWidgetItem* item = currentItem();
    // Only an item without children is a choice; a click or Enter on a branch chooses nothing.
    if (!item || item->childCount() > 0 || !m_combo)
        return;
    m_combo->TakeTreeSelection();
}

void CComboTreePopup::focusOutEvent(QFocusEvent* event) {
    QTreeWidget::focusOutEvent(event);
    hide();
}

void CComboTreePopup::keyPressEvent(QKeyEvent* event) {
    if (isEnterKey(event->key())) {
        OnChoose();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CComboTreePopup::mouseReleaseEvent(QMouseEvent* event) {
    // The base class goes first, so that a click on a branch is handled and the current item is
    // settled before OnChoose looks at it.
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        OnChoose();
}

// ---- construction ----

CQOR_ComboBox::CQOR_ComboBox(QWidget* parent, int kind) : QComboBox(parent) {
    // Only KindDropDown gets a line edit. For other kinds lineEdit() is null, and a text that is
    // no item is kept in m_listText; many methods below branch on this.
    setEditable(kind == KindDropDown);
    setItemDelegate(new DisplayTextDelegate(this));
    setInsertPolicy(QComboBox::NoInsert);
    setFocusPolicy(Qt::StrongFocus);
    if (QLineEdit* edit = lineEdit()) {
        // The type-ahead is the combo's own; Qt's completer would fight it.
        setCompleter(nullptr);
        edit->setMaxLength(m_maxLength);
        connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) { onTextEdited(text); });
    }
    // Qt sends activated only for a choice by the user, so SetValue and other changes by code do
    // not run the selection callbacks.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) { OnSelChange(); });
}

// The information icon can also sit in an owned companion slot. Its QPointer is null once the
// first delete has run, so the second one does nothing. The tree is a child of the window, not of
// the combo, and has to be deleted here.
CQOR_ComboBox::~CQOR_ComboBox() {
    for (Companion& c : m_companions)
        if (c.owned && c.window)
            delete c.window.data();
    delete m_infoIcon.data();
    delete m_tree.data();
}

void CQOR_ComboBox::SetFormat(char type, int maxLength, int flags) {
    m_type = static_cast<unsigned char>(type);
    m_maxLength = maxLength;
    m_formatFlags = flags;
    // A length of 0 or less means no limit of its own; 32767 is QLineEdit's default. m_maxLength
    // keeps the given value, which the padding steps test.
    if (QLineEdit* edit = lineEdit())
        edit->setMaxLength(maxLength > 0 ? maxLength : 32767);
}

void CQOR_ComboBox::SetFlags(int flags) {
    m_optionFlags = flags;
    // The tree needs its popup as well as the flag.
    if (flags & OptionTree)
        SetTreeDropDown(1);
}

void CQOR_ComboBox::SetInvalidTitle(const char* title) {
    m_invalidTitle = std::string(title ? title : "").substr(0, 80);
}

void CQOR_ComboBox::SetInvalidText(const char* text) {
    m_invalidText = std::string(text ? text : "").substr(0, 258);
}

// ---- items ----

int CQOR_ComboBox::AddItem(const std::string& code, const std::string& displayText) {
    QString qcode = ui_fromAnsi(code);
    int at = count();
    // The new code goes behind those that compare equal without regard to case. The walk relies on
    // the items before it being in order already.
    if (m_optionFlags & OptionSorted) {
        at = 0;
        while (at < count() && text_compareNoCaseQt(itemText(at), qcode) <= 0)
            ++at;
    }
    insertItem(at, qcode);
    // An empty display text falls back to the code; one that is given is cut to 127 characters.
    setItemData(at, ui_fromAnsi(displayText.empty() ? code : displayText.substr(0, 127)), kDisplayRole);
    SetItemImage(at, 0);
    if (m_itemAlignment)
        setItemData(at, QVariant(m_itemAlignment), Qt::TextAlignmentRole);
    return at;
}

int CQOR_ComboBox::AddItemNumber(int n, const std::string& displayText) {
    return AddItem(std::to_string(n), displayText);
}

void CQOR_ComboBox::ClearItems(int clearText) {
    // clear() also empties the line edit, so the text is taken first. Without a line edit the
    // chosen item's code lives on as m_listText.
    std::string kept = editText();
    // The former state is restored at the end, not false, so that a call made inside another
    // guarded change does not lift the outer guard.
    bool was = m_settingText;
    m_settingText = true;
    clear();
    if (!clearText)
        setEditText(kept);
    else
        setEditText("");
    m_settingText = was;
}

void CQOR_ComboBox::DeleteItemText(const std::string& code) {
    // MatchFixedString compares the whole text without regard to case, so "ab" removes "AB"; only
    // the first match goes.
    int i = findText(ui_fromAnsi(code), Qt::MatchFixedString);
    if (i >= 0)
        removeItem(i);
}

std::string CQOR_ComboBox::itemCode(int i) const {
    return i >= 0 && i < count() ? ui_toAnsi(itemText(i)) : std::string();
}

std::string CQOR_ComboBox::itemDisplayText(int i) const {
    if (i < 0 || i >= count())
        return "";
    QVariant shown = itemData(i, kDisplayRole);
    return ui_toAnsi(shown.isValid() ? shown.toString() : itemText(i));
}

// ---- values ----

std::string CQOR_ComboBox::editText() const {
    if (const QLineEdit* edit = lineEdit())
        return ui_toAnsi(edit->text());
    // Without a line edit the value is the chosen item's code or, with no item chosen, the text
    // kept for a value that is no code.
    return currentIndex() >= 0 ? itemCode(currentIndex()) : m_listText;
}

void CQOR_ComboBox::setEditText(const std::string& text) {
    if (QLineEdit* edit = lineEdit()) {
        edit->setText(ui_fromAnsi(text));
    } else {
        m_listText = text;
        update();
    }
}

// Returns the text to show and leaves the form for editing or storing in m_raw, so a caller that
// wants m_raw must call this first. For a type without a case of its own both are the text as
// given.
std::string CQOR_ComboBox::FormatByType(const std::string& text) {
    m_raw = text;
    switch (m_type) {
    case 'A':
        m_raw = type_zeroPadStored(text, m_maxLength);
        return type_dropLeadingZeros(text_trimmedRight(text));
    case 'B':
    case 'C': {
        std::string number = type_numberDisplay(text, m_decimals, m_type == 'C', false);
        if (m_type == 'C') {
            number = type_moneyTwoDecimals(number);
            if (m_maxLength > 0 && static_cast<int>(number.size()) > m_maxLength)
                number.resize(static_cast<std::size_t>(m_maxLength));
        }
        return number;
    }
    case 'E': {
        // The digits alone go to m_raw, which NormalizeText and focusInEvent put back while the
        // field is edited.
        std::string digits = type_accountDigits(text, true);
        m_raw = digits;
        return type_accountDisplay(digits);
    }
    default:
        return text;
    }
}

void CQOR_ComboBox::SetValue(const std::string& value) {
    bool was = m_settingText;
    m_settingText = true;
    // A value that equals an item's code, apart from case, chooses that item and is not formatted.
    int i = findText(ui_fromAnsi(value), Qt::MatchFixedString);
    if (i >= 0) {
        setCurrentIndex(i);
    } else {
        // Dropping the item also empties the line edit, so the text has to be set afterwards.
        setCurrentIndex(-1);
        setEditText(text_trimmedRight(FormatByType(value)));
    }
    m_settingText = was;
    update();
}

void CQOR_ComboBox::SetValueInt(int n) {
    SetValue(std::to_string(n));
}

// The returned pointer lasts until the next call. IsEmpty, Validate and RememberValue call this
// too, so a caller that needs the text beyond them must copy it.
const char* CQOR_ComboBox::GetValue() {
    std::string value = currentIndex() >= 0 ? itemCode(currentIndex()) : editText();
    if (m_type == 'A' && m_maxLength > 0) {
        // The padding works in place on a C string, so the buffer holds the longer of value and
        // field length, plus the terminator.
        std::vector<char> buffer(std::max(value.size(), static_cast<std::size_t>(m_maxLength)) + 1, '\0');
        std::memcpy(buffer.data(), value.data(), value.size());
        text_zeroPadUpper(buffer.data(), m_maxLength);
        value = buffer.data();
    } else if (m_type == 'E') {
        value = type_accountStored(value);
    }
    g_valueBuffer = text_trimmedRight(value);
    return g_valueBuffer.c_str();
}

int CQOR_ComboBox::GetValueInt() {
    // A text that does not begin with a number gives 0, the same as a real 0.
    return std::atoi(GetValue());
}

const char* CQOR_ComboBox::GetSelectedText() {
    g_selectedTextBuffer = currentIndex() >= 0 ? itemDisplayText(currentIndex()) : editText();
    return g_selectedTextBuffer.c_str();
}

int CQOR_ComboBox::IsEmpty() {
    std::string value = GetValue();
    // For these types zeros alone count as empty: "00000" becomes "".
    if (m_type == 'A' || m_type == 'E')
        value = text_skipLeadingZeros(value.c_str());
    if (value.empty())
        return 1;
    // An amount of zero is empty for types 'C' and 'D', but "0" in type 'B' is a value.
    if ((m_type == 'C' || m_type == 'D') && num_parse(value) == 0.0)
        return 1;
    return 0;
}

// Going through SetValue turns a typed text that equals a code into the chosen item.
void CQOR_ComboBox::SelectTypedText() {
    SetValue(editText());
}

void CQOR_ComboBox::NormalizeText() {
    if (currentIndex() >= 0)
        return;
    std::string shown = text_trimmedRight(FormatByType(editText()));
    // An account is edited as plain digits, so with the focus here the raw form is used. m_raw was
    // set by the FormatByType call just above.
    std::string target = (m_type == 'E' && m_focused) ? m_raw : shown;
    // Setting the text moves the caret and drops the selection, so it is done only when something
    // changes.
    if (target != editText()) {
        bool was = m_settingText;
        m_settingText = true;
        setEditText(target);
        m_settingText = was;
    }
}

// ---- checks ----

void CQOR_ComboBox::setValidFlag(int valid) {
    // The flag decides the red frame in paintEvent, so a change needs a repaint.
    if (m_valid != valid) {
        m_valid = valid;
        update();
    }
}

void CQOR_ComboBox::report(const std::string& message, int mode, int refocus) {
    if (mode == 1)
        balloon_showForControl(m_invalidTitle, message, this, BalloonInfo);
    else if (mode == 2)
        msg_box(message, "", MsgOk);
    // The focus may be set after the balloon is shown: a balloon notes the focus only at the next
    // turn of the event loop and does not take this for a change. Modes other than 1 and 2 show
    // nothing but still refocus.
    if (refocus)
        setFocus();
}

int CQOR_ComboBox::CheckRequired(const char* label, int mode, int refocus) {
    if (!IsEmpty())
        return 1;
    char text[300];
    if (label && *label)
        std::snprintf(text, sizeof text, "%s cannot be empty", label);
    // The local text is filled only when there is a label; otherwise the message set with
    // SetInvalidText is used.
    report(label && *label ? text : m_invalidText, mode, refocus);
    return 0;
}

void CQOR_ComboBox::SetLookupValidation(int indexNumber) {
    m_validationKind = 2;
    m_lookupIndex = indexNumber;
}

// Kind 0 accepts anything, and flag 1 lets an empty field pass. After that only kind 2, the index
// look-up, can succeed.
int CQOR_ComboBox::Validate() {
    if (m_validationKind == 0)
        return 1;
    if ((m_validationFlags & 1) && IsEmpty())
        return 1;
    if (m_validationKind != 2)
        return 0;
    std::string value = GetValue();
    // Types other than 'A' are filled with spaces to the field length: "AB" in a field of 5 is
    // looked up as "AB" and three spaces. Type 'A' was already padded by GetValue.
    if (m_type != 'A' && static_cast<int>(value.size()) < m_maxLength)
        value.append(static_cast<std::size_t>(m_maxLength) - value.size(), ' ');
    // The typed text reaches the index only as the bytes of one key.
    long keyLength = GETFIL(m_lookupIndex, 0);
    // Without a key length no key can be built, so the value counts as invalid.
    if (keyLength <= 0)
        return 0;
    // The key has exactly the index's length: a shorter value is followed by zero bytes, a longer
    // one is cut.
    std::string key(static_cast<std::size_t>(keyLength), '\0');
    std::memcpy(key.data(), value.data(), std::min(value.size(), key.size()));
    return EQLKEY(m_lookupIndex, key.data()) != 0 ? 1 : 0;
}

int CQOR_ComboBox::CheckValid(const char* label, int mode, int refocus) {
    // The result is kept as well as returned, so the red frame stays after the message has gone.
    setValidFlag(Validate());
    if (m_valid)
        return 1;
    char text[300];
    if (label && *label)
        std::snprintf(text, sizeof text, "%s is invalid", label);
    report(label && *label ? text : m_invalidText, mode, refocus);
    return 0;
}

// ---- size and look ----

void CQOR_ComboBox::SetVisibleItems(int n) {
    // A negative number means as many rows as there are items, up to 40. An empty list still gets
    // 1.
    if (n < 0)
        n = std::min(count(), 40);
    setMaxVisibleItems(std::max(n, 1));
}

// With -1 the widest display text plus 5 is used: a text of 180 gives 185. The list is widened
// only when that is at least the combo's inner width; otherwise its minimum width is left as it
// was and the inner width is returned.
int CQOR_ComboBox::FitDropDownWidth(int width) {
    if (width == -1) {
        QFontMetrics metrics(font());
        width = 0;
        for (int i = 0; i < count(); ++i)
            width = std::max(width, metrics.horizontalAdvance(ui_fromAnsi(itemDisplayText(i))));
        width += 5;
    }
    if (width >= contentsRect().width()) {
        view()->setMinimumWidth(width);
        return width;
    }
    return contentsRect().width();
}

int CQOR_ComboBox::SetWidth(int width) {
    if (width == -1) {
        int fitted = FitDropDownWidth(-1);
        resize(fitted, height());
        return fitted;
    }
    resize(width, height());
    // With a fixed width the list may still be wider than the combo, and the list's width is what
    // is returned.
    return FitDropDownWidth(width);
}

void CQOR_ComboBox::SetBkColor(const QColor& colour) {
    m_bkColor = colour;
    QPalette p = palette();
    if (colour.isValid()) {
        p.setColor(QPalette::Base, colour);
        p.setColor(QPalette::Button, colour);
    } else {
        // An invalid colour brings back the application's own palette.
        p = QApplication::palette(this);
    }
    setPalette(p);
    if (QLineEdit* edit = lineEdit())
        edit->setPalette(p);
    // The open list keeps the window colour.
    view()->setPalette(QApplication::palette(view()));
    update();
}

void CQOR_ComboBox::SetImageList(const QList<QPixmap>& images) {
    m_images = images;
    if (!images.isEmpty())
        setIconSize(images.first().size());
    // Each item keeps its image number in its data, so a new set of images can be applied to the
    // items already present. A missing number reads as 0.
    for (int i = 0; i < count(); ++i)
        SetItemImage(i, itemData(i, kImageRole).toInt());
}

void CQOR_ComboBox::SetItemImage(int index, int image) {
    if (index < 0 || index >= count())
        return;
    // The number is stored even when no such image exists yet; the icon then appears once
    // SetImageList brings a longer list.
    setItemData(index, image, kImageRole);
    if (image >= 0 && image < m_images.size())
        setItemData(index, QIcon(m_images[image]), Qt::DecorationRole);
    else
        setItemData(index, QVariant(), Qt::DecorationRole);
}

void CQOR_ComboBox::SetItemTextFormat(Qt::Alignment alignment) {
    for (int i = 0; i < count(); ++i)
        setItemData(i, QVariant(alignment), Qt::TextAlignmentRole);
    // Kept for AddItem, which gives later items the same alignment.
    m_itemAlignment = alignment;
}

void CQOR_ComboBox::SetFlatPaint(int paint, int border) {
    m_flatPaint = paint;
    m_flatBorder = border;
    update();
}

void CQOR_ComboBox::SetSearchType(int kind) {
    m_searchKind = kind;
    if (kind != 0)
        LoadSearchBitmap(kSearchPicture);
    else
        m_searchPicture = QPixmap();
    update();
}

void CQOR_ComboBox::LoadSearchBitmap(const char* file) {
    QImage image(QString::fromUtf8(file));
    if (image.isNull()) {
        msg_box("Could not load search bitmap");
        m_searchPicture = QPixmap();
        return;
    }
    // The format must have an alpha channel, or the clearing below could not make pixels
    // transparent. The corner is read after scaling, so it is compared with colours of the same
    // image.
    image = image.scaled(13, 13).convertToFormat(QImage::Format_ARGB32);
    // The corner pixel's colour is the transparent one.
    QRgb transparent = image.pixel(0, 0);
    // The corner colour has been saved before the loop, because the corner is the first pixel the
    // loop clears.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == transparent)
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
    m_searchPicture = QPixmap::fromImage(image);
}

void CQOR_ComboBox::paintEvent(QPaintEvent* event) {
    bool flat = m_flatPaint && m_flatBorder;
    // An editable combo without the flat look can be left to Qt. The others are drawn here, since
    // Qt would show the item's code in a closed list.
    if (lineEdit() && !flat) {
        QComboBox::paintEvent(event);
    } else {
        QStylePainter painter(this);
        // Clipping 2 pixels off each side leaves out the frame that the style would draw.
        if (flat)
            painter.setClipRect(rect().adjusted(2, 2, -2, -2));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The closed list shows the display text, or the text of a value that is no code.
        if (!lineEdit())
            option.currentText =
                ui_fromAnsi(currentIndex() >= 0 ? itemDisplayText(currentIndex()) : m_listText);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
    if (m_focused && !m_searchPicture.isNull()) {
        QPainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
        // The picture stands 2 pixels left of the arrow: an arrow at 100 and a picture 13 wide
        // give x 85. A style that reports no arrow gets it at the right edge.
        int x = (arrow.isValid() ? arrow.left() : width()) - m_searchPicture.width() - 2;
        painter.drawPixmap(x, (height() - m_searchPicture.height()) / 2, m_searchPicture);
    }
    if (!m_valid) {
        QPainter painter(this);
        painter.setPen(QColor(255, 0, 0));
        // Qt's outline reaches one pixel beyond the given width and height, so both are reduced to
        // keep it inside.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// ---- remembered value ----

void CQOR_ComboBox::SetRememberKey(const char* label, const char* tag) {
    m_label = std::string(label ? label : "").substr(0, 82);
    m_prefTag = std::string(tag ? tag : "").substr(0, 60);
}

void CQOR_ComboBox::RememberValue() {
    if (m_prefTag.empty() || IsEmpty())
        return;
    std::string value = GetValue();
    // A final '?' is a request for a search, as handleNavigationKey treats it, and not a value to
    // offer again.
    if (!value.empty() && value.back() == '?')
        return;
    prefs_setValue(m_prefTag.c_str(), value.c_str());
}

// ---- companions and the information icon ----

void CQOR_ComboBox::SetCompanion(QWidget* window, int n) {
    if (n < 0 || n > 4)
        return;
    m_companions[n].window = window;
}

void CQOR_ComboBox::SetCompanionOffset(int x, int y, int n) {
    if (n < 0 || n > 4)
        return;
    // The offsets count from the combo's top left corner and take effect at the next
    // MoveCompanions.
    m_companions[n].x = x;
    m_companions[n].y = y;
}

QWidget* CQOR_ComboBox::GetLinkedWindow(int n) const {
    return n >= 0 && n <= 4 ? m_companions[n].window.data() : nullptr;
}

void CQOR_ComboBox::MoveCompanions() {
    for (const Companion& c : m_companions)
        if (c.window)
            c.window->move(x() + c.x, y() + c.y);
}

QWidget* CQOR_ComboBox::AddCompanionLabel(const char* text, int x, int y, int n) {
    if (n < 0 || n > 4)
        return nullptr;
    // Only a window the combo owns is deleted; one given by SetCompanion is merely released from
    // the slot.
    if (m_companions[n].owned && m_companions[n].window)
        delete m_companions[n].window.data();
    QLabel* label = ui_createCompanionLabel(parentWidget(), font(), text ? text : "", x, y);
    m_companions[n] = Companion{label, x, y, 1};
    MoveCompanions();
    return label;
}

void CQOR_ComboBox::ShowWithCompanions(bool show) {
    for (const Companion& c : m_companions)
        if (c.window)
            c.window->setVisible(show);
    // This follows the loop because the icon can be one of the companions and would just have been
    // shown.
    if (m_infoIcon && !m_keepIconVisible)
        m_infoIcon->hide();
    setVisible(show);
}

void CQOR_ComboBox::SetInfoTip(const char* title, const char* text, int identifier) {
    auto* icon = new CInfoIconStatic(parentWidget());
    icon->setObjectName(QString::number(identifier));
    int slot = -1;
    // Slots are tried from 4 down to 0. When all are taken the icon still works but does not
    // follow the combo.
    for (int n = 4; n >= 0 && slot < 0; --n)
        if (!m_companions[n].window)
            slot = n;
    if (slot >= 0) {
        // The offset uses the width at this moment, so the combo should have its size before this
        // call.
        m_companions[slot] = Companion{icon, width() + 2, 0, 1};
        MoveCompanions();
    }
    // The former icon goes only now, so its slot still counted as taken during the search above.
    delete m_infoIcon.data();
    m_infoIcon = icon;
    m_hasInfoIcon = 1;
    m_keepIconVisible = 0;
    icon->SetText(title, text);
}

void CQOR_ComboBox::moveEvent(QMoveEvent* event) {
    QComboBox::moveEvent(event);
    MoveCompanions();
}

void CQOR_ComboBox::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    MoveCompanions();
}

// ---- callbacks ----

void CQOR_ComboBox::SetEnterCallbackEx(EnterValueCallback fn, int callerValue) {
    m_enterValueCallback = std::move(fn);
    // Both value callbacks share this one number: after 5 is given here and 7 with the selection
    // callback, both receive 7.
    m_callerValue = callerValue;
}

void CQOR_ComboBox::SetSelChangeCallbackEx(ValueCallback fn, int callerValue) {
    m_selChangeValueCallback = std::move(fn);
    m_callerValue = callerValue;
}

void CQOR_ComboBox::OnSelChange() {
    // A notification that the routing has taken does not reach the callbacks.
    if (routeNotification(NotifySelChange))
        return;
    if (m_selChangeCallback)
        m_selChangeCallback(this);
    if (m_selChangeValueCallback)
        m_selChangeValueCallback(this, m_callerValue);
}

// ---- keys, focus and mouse ----

bool CQOR_ComboBox::event(QEvent* event) {
    // Accepting the override makes Qt deliver the key here as a key press instead of running a
    // shortcut of the window. F3 is claimed only when there is a tag to remember by.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_F3 && !m_prefTag.empty()) || key->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    // Tab has to be caught here, because QWidget::event uses it to move the focus before
    // keyPressEvent would see it.
    if (event->type() == QEvent::KeyPress && handleNavigationKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QComboBox::event(event);
}

bool CQOR_ComboBox::handleNavigationKey(QKeyEvent* event) {
    int key = event->key();
    bool shift = event->modifiers() & Qt::ShiftModifier;
    if ((m_optionFlags & OptionTree) && key == Qt::Key_Down) {
        ShowTreeDropDown();
        return true;
    }
    // After a deletion the type-ahead must pause, or it would at once complete the text that was
    // just removed.
    if (m_optionFlags & OptionTypeAhead)
        m_typed = key == Qt::Key_Delete || key == Qt::Key_Backspace ? 0 : 1;
    if (key == Qt::Key_F3 && !m_prefTag.empty()) {
        std::string remembered = prefs_getValue(m_prefTag.c_str());
        if (!remembered.empty())
            SetValue(remembered);
        // F3 goes on as Enter, so the recalled value passes through the callbacks and the focus
        // moves on. This happens even when nothing was remembered.
        key = Qt::Key_Return;
    }
    bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    if (isEnterKey(key) || tab) {
        // Shift with Tab may arrive as Backtab or as Tab with the modifier.
        bool backwards = key == Qt::Key_Backtab || (key == Qt::Key_Tab && shift);
        std::string text = editText();
        // An empty field skips search and callbacks and simply moves on.
        if (!text.empty()) {
            // A '?' at the end starts a search. The built-in kind goes before the callback, and
            // the focus stays here.
            if (text.back() == '?' && (m_searchKind || m_searchCallback)) {
                SelectTypedText();
                if (m_searchKind)
                    DoSearch();
                else
                    m_searchCallback(this);
                return true;
            }
            if (m_enterCallback) {
                // The text is brought into its normal form first, so that the callback reads what
                // will be shown. An answer other than 0 keeps the focus here with the text
                // selected; 0 lets the next callback and then the focus change follow.
                NormalizeText();
                if (m_enterCallback(this)) {
                    if (lineEdit())
                        lineEdit()->selectAll();
                    return true;
                }
            }
            if (m_enterValueCallback) {
                NormalizeText();
                if (m_enterValueCallback(this, m_callerValue)) {
                    if (lineEdit())
                        lineEdit()->selectAll();
                    return true;
                }
            }
        }
        // Enter moves to the next field as Tab does.
        focusNextPrevChild(!backwards);
        return true;
    }
    if (key == Qt::Key_Escape) {
        // Escape goes back to the previous field.
        focusNextPrevChild(false);
        return true;
    }
    return false;
}

void CQOR_ComboBox::keyPressEvent(QKeyEvent* event) {
    QString typed = event->text();
    bool upper = m_type == 'A' || (m_formatFlags & 0x02);
    // A typed small letter is replaced by a new event with the capital, so the base class enters
    // it as if typed that way. Text that arrives in longer pieces is not changed here.
    if (upper && typed.size() == 1 && typed.at(0).isLower()) {
        QKeyEvent capital(event->type(), event->key(), event->modifiers(), text_upperQt(typed),
                          event->isAutoRepeat(), static_cast<ushort>(event->count()));
        QComboBox::keyPressEvent(&capital);
        return;
    }
    QComboBox::keyPressEvent(event);
}

void CQOR_ComboBox::onTextEdited(const QString& typedText) {
    if (m_settingText)
        return;
    QLineEdit* edit = lineEdit();
    // The caret and selection are read before anything below sets the text, which would move them.
    int selStart = edit->selectionStart();
    int selEnd =
        selStart >= 0 ? selStart + static_cast<int>(edit->selectedText().size()) : edit->cursorPosition();
    if (!(m_optionFlags & OptionTypeAhead) || !m_typed) {
        // A typed text is no longer the chosen item.
        if (currentIndex() >= 0 && itemText(currentIndex()) != typedText) {
            // Dropping the item empties the line edit, so the typed text and the caret are put
            // back under the guard.
            m_settingText = true;
            int caret = edit->cursorPosition();
            setCurrentIndex(-1);
            edit->setText(typedText);
            edit->setCursorPosition(caret);
            m_settingText = false;
        }
        return;
    }
    m_settingText = true;
    // The comparison ignores case and takes the first item that begins with the typed text. An
    // empty text would match everything and is kept out.
    int found = typedText.isEmpty() ? -1 : findText(typedText, Qt::MatchStartsWith);
    if (found >= 0) {
        setCurrentIndex(found);
        edit->setText(itemText(found));
    } else {
        setCurrentIndex(-1);
        edit->setText(typedText);
        if (selStart >= 0 && selEnd > selStart)
            edit->setSelection(selStart, selEnd - selStart);
        else
            edit->setCursorPosition(selEnd);
    }
    m_settingText = false;
    if (found < 0)
        return;
    int typedEnd = static_cast<int>(typedText.size());
    if (selEnd < typedEnd) {
        // The user is editing inside the text: keep the user's caret.
        if (selStart >= 0 && selEnd > selStart)
            edit->setSelection(selStart, selEnd - selStart);
        else
            edit->setCursorPosition(selEnd);
    } else {
        // The completed part is selected so that the next key replaces it: typing "ab" with an
        // item "ABC10" shows "ABC10" with the 3 characters from position 2 selected.
        edit->setSelection(typedEnd, static_cast<int>(edit->text().size()) - typedEnd);
    }
}

void CQOR_ComboBox::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    // Opening or closing a popup is not a visit to the field. m_focused also keeps a second focus
    // event from running the callback again.
    if (event->reason() == Qt::PopupFocusReason || m_focused)
        return;
    m_focused = 1;
    if (m_infoIcon)
        m_infoIcon->show();
    // A drop-down list edits the raw form of dates and accounts.
    if (lineEdit() == nullptr && (m_type == 'G' || m_type == 'E') && !m_raw.empty() && currentIndex() < 0) {
        // Only a text that is no item is swapped; focusOutEvent turns an account back into its
        // display form.
        m_listText = m_raw;
        if (m_type == 'G')
            m_listText = type_dateDigits(m_listText);
    }
    if (QLineEdit* edit = lineEdit())
        edit->selectAll();
    update();
    if (m_focusCallback)
        m_focusCallback(this);
}

void CQOR_ComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || !m_focused)
        return;
    m_focused = 0;
    if (lineEdit() == nullptr && m_type == 'E' && currentIndex() < 0)
        m_listText = text_trimmedRight(FormatByType(m_listText));
    update();
    if (m_killFocusCallback)
        m_killFocusCallback(this);
    if (m_infoIcon && !m_keepIconVisible)
        m_infoIcon->hide();
    // Comes after the callback, so a value the callback has corrected is the one remembered.
    RememberValue();
}

void CQOR_ComboBox::mousePressEvent(QMouseEvent* event) {
    if (m_optionFlags & OptionTree) {
        // The base class is bypassed, so Qt's own list does not open in tree mode and the focus
        // has to be set by hand.
        setFocus(Qt::MouseFocusReason);
        ShowTreeDropDown();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void CQOR_ComboBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (m_optionFlags & OptionTree) {
        ShowTreeDropDown();
        return;
    }
    QComboBox::mouseDoubleClickEvent(event);
}

// ---- tree drop-down ----

void CQOR_ComboBox::SetTreeDropDown(int on) {
    if (on) {
        m_optionFlags |= OptionTree;
        if (!m_tree)
            m_tree = new CComboTreePopup(this);
    } else {
        m_optionFlags &= ~OptionTree;
        // The QPointer becomes null with the delete, so switching the tree on again creates a new
        // popup.
        delete m_tree.data();
    }
}

void CQOR_ComboBox::ShowTreeDropDown() {
    if (m_tree && !m_tree->isVisible())
        m_tree->ShowAt();
}

int CQOR_ComboBox::TakeTreeSelection() {
    QTreeWidgetItem* item = m_tree ? m_tree->currentItem() : nullptr;
    if (!item)
        return 0;
    m_tree->hide();
    std::string text = ui_toAnsi(item->text(0));
    bool was = m_settingText;
    m_settingText = true;
    // The combo then holds the chosen tree text as its single item, and earlier items are gone.
    // The text was copied before this point, and the guard keeps the change from being taken for
    // typing.
    clear();
    insertItem(0, ui_fromAnsi(text));
    setCurrentIndex(0);
    m_settingText = was;
    setFocus();
    return 1;
}

// ---- look-up ----

void CQOR_ComboBox::DoSearch() {
    std::string text = search_startText(editText());
    // The function given here starts a search program modally and asks for its reply. An empty
    // result leaves the field's value as it was.
    std::string result = search_dispatch(SearchFromCombo, m_searchKind, text, [this](const char* program) {
        child_launchModal(program, parentWidget(), 1, 0);
    });
    if (!result.empty())
        SetValue(result);
    setFocus();
    if (!result.empty() && (m_enterCallback || m_enterValueCallback)) {
        // A found value is confirmed by an Enter key press sent to the combo, so the callbacks run
        // as if the user had typed it. sendEvent returns only after the event is handled, so a
        // local event object is enough.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &enter);
    }
}
