/*
 * Keeps the check state of a drop-down's items in its own records and mirrors it into the item
 * model for drawing. Each item added by AddItem holds the number of its record, through which
 * itemRecord finds it. Clicks and the space key on the open list pass through eventFilter to
 * SetCheck, and then checkChanged is emitted. A change of checks drops the cached text, which
 * GetText joins again when the combo is next painted or asked.
 */
#include "checklistcombo.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <cstring>

namespace {

constexpr int kRecordRole = Qt::UserRole + 1;

} // namespace

char checklist_separator() {
    return QLocale().decimalPoint() == QStringLiteral(".") ? ',' : ';';
}

CCheckListCombo::CCheckListCombo(QWidget* parent) : QComboBox(parent) {
    // -1 marks a group without a master, since 0 is a valid item index.
    groupMasters.fill(-1);
    // The styled delegate draws each item's check box before its text.
    setItemDelegate(new QStyledItemDelegate(this));
    // Mouse events reach the viewport and key events the view itself, so both are watched.
    view()->viewport()->installEventFilter(this);
    view()->installEventFilter(this);
}

// The pointer goes into records_, so do not keep it across AddItem, which may move the vector.
// Index -1, as when nothing is current, gives null.
const CheckListItem* CCheckListCombo::itemRecord(int index) const {
    if (index < 0 || index >= count())
        return nullptr;
    QVariant slot = itemData(index, kRecordRole);
    if (!slot.isValid())
        return nullptr;
    return &records_[static_cast<std::size_t>(slot.toInt())];
}

// A group outside 0 to 19 is stored but gets no master. Adding a checked item does not uncheck
// others, as the group rule is applied in SetCheck.
int CCheckListCombo::AddItem(const char* text, const char* valueText, int group, int checked, int isGroupMaster) {
    CheckListItem record{};
    record.checked = checked;
    const char* value = valueText && valueText[0] ? valueText : (text ? text : "");
    std::strncpy(record.valueText, value, sizeof record.valueText - 1);
    record.group = group;
    records_.push_back(record);
    int index = count();
    addItem(QString::fromLatin1(text ? text : ""));
    setItemData(index, static_cast<int>(records_.size() - 1), kRecordRole);
    if (isGroupMaster && group >= 0 && group < kGroups) {
        groupMasters[static_cast<std::size_t>(group)] = index;
        groupStates[static_cast<std::size_t>(group)] = checked ? 1 : 0;
    }
    refreshItem(index);
    textCurrent_ = false;
    return index;
}

void CCheckListCombo::refreshItem(int index) {
    const CheckListItem* record = itemRecord(index);
    if (auto* items = qobject_cast<QStandardItemModel*>(model()); items && record) {
        QStandardItem* item = items->item(index);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setData(record->checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
}

// A master and the other items of its group exclude each other; groupStates is 1 once the master
// was checked. With master 0 and items 1 and 2 checked, SetCheck(0, 1) clears 1 and 2; SetCheck(2,
// 1) then clears 0 and sets the state to 0. Unchecking skips the group rule. checkChanged is not
// emitted here, so code can set checks without running its handlers.
int CCheckListCombo::SetCheck(int index, int checked) {
    if (itemRecord(index) == nullptr)
        return -1;
    CheckListItem& record = records_[static_cast<std::size_t>(itemData(index, kRecordRole).toInt())];
    const int group = record.group;
    if (checked && group >= 0 && group < kGroups && groupMasters[static_cast<std::size_t>(group)] >= 0) {
        const int master = groupMasters[static_cast<std::size_t>(group)];
        if (index == master) {
            for (int i = 0; i < count(); ++i) {
                const CheckListItem* other = itemRecord(i);
                if (other && other->group == group && i != index) {
                    records_[static_cast<std::size_t>(itemData(i, kRecordRole).toInt())].checked = 0;
                    refreshItem(i);
                }
            }
            groupStates[static_cast<std::size_t>(group)] = 1;
        } else if (groupStates[static_cast<std::size_t>(group)] == 1) {
            records_[static_cast<std::size_t>(itemData(master, kRecordRole).toInt())].checked = 0;
            refreshItem(master);
            groupStates[static_cast<std::size_t>(group)] = 0;
        }
        view()->viewport()->update();
    }
    record.checked = checked;
    refreshItem(index);
    textCurrent_ = false;
    update();
    if (isEditable() && lineEdit()) {
        lineEdit()->setText(QString::fromLatin1(GetText().c_str()));
        lineEdit()->selectAll();
    }
    return checked;
}

// Writes the records directly, past the master rule of SetCheck and without changing groupStates,
// so a master and its members can end up checked together.
void CCheckListCombo::SetGroupCheck(int checked, int group) {
    for (int i = 0; i < count(); ++i) {
        const CheckListItem* record = itemRecord(i);
        if (record && (group == -1 || record->group == group)) {
            records_[static_cast<std::size_t>(itemData(i, kRecordRole).toInt())].checked = checked;
            refreshItem(i);
        }
    }
    textCurrent_ = false;
    update();
}

int CCheckListCombo::IsChecked(int index) const {
    const CheckListItem* record = itemRecord(index);
    return record ? record->checked : 0;
}

// The prefix stands before the first item only: with prefix "In " and A and C checked, the text is
// "In A,C" where the separator is a comma. With fixedText set, emptyText is shown even when items
// are checked, unless it is empty. The result refers to text_, so copy it if it must outlast the
// next change.
const std::string& CCheckListCombo::GetText() {
    if (textCurrent_)
        return text_;
    const std::string separator(1, checklist_separator());
    std::string joined;
    bool any = false;
    for (int i = 0; i < count(); ++i) {
        const CheckListItem* record = itemRecord(i);
        if (!record || !record->checked)
            continue;
        joined += any ? separator : prefix;
        joined += valueTexts ? std::string(record->valueText) : itemText(i).toLatin1().toStdString();
        any = true;
    }
    if ((!any || fixedText) && !emptyText.empty())
        joined = emptyText;
    text_ = joined;
    textCurrent_ = true;
    return text_;
}

void CCheckListCombo::toggleFromList(int index) {
    if (itemRecord(index) == nullptr)
        return;
    SetCheck(index, IsChecked(index) ? 0 : 1);
    emit checkChanged(index);
}

// With singleChoice, a plain click on the text clears the other items of every group and lets the
// list close. A click on the box, or with ctrl, toggles the one item and keeps the list open. The
// mouse release reads keepOpen_.
void CCheckListCombo::clickInList(int index, bool inCheckBox, bool ctrl) {
    if (itemRecord(index) == nullptr)
        return;
    keepOpen_ = true;
    if (singleChoice && !ctrl && !inCheckBox) {
        for (int i = 0; i < count(); ++i) {
            if (i != index && IsChecked(i)) {
                records_[static_cast<std::size_t>(itemData(i, kRecordRole).toInt())].checked = 0;
                refreshItem(i);
            }
        }
        keepOpen_ = false;
        SetCheck(index, 1);
        emit checkChanged(index);
        return;
    }
    toggleFromList(index);
}

void CCheckListCombo::showPopup() {
    QComboBox::showPopup();
    // No item stays selected in the open list.
    view()->setCurrentIndex(QModelIndex());
}

// Press and release are swallowed, as QComboBox would otherwise select the item and close the
// list. A press outside the items leaves keepOpen_ false, so its release closes the list.
bool CCheckListCombo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            QModelIndex at = view()->indexAt(mouse->position().toPoint());
            if (at.isValid()) {
                const QRect cell = view()->visualRect(at);
                clickInList(at.row(), mouse->position().x() - cell.left() < 20,
                            mouse->modifiers() & Qt::ControlModifier);
            }
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            // The list stays open for further clicks, unless a single choice was made.
            if (!keepOpen_)
                hidePopup();
            keepOpen_ = false;
            return true;
        }
    } else if (watched == view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space) {
            // Without a current item the row is -1, which toggleFromList ignores.
            toggleFromList(view()->currentIndex().row());
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

// Arrows open the list instead of moving the current item, which the shown text does not depend
// on. On Enter or Tab, a nonzero result from enterCallback keeps the focus here; otherwise it
// moves on.
void CCheckListCombo::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        showPopup();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        if (enterCallback && enterCallback(this)) {
            if (lineEdit())
                lineEdit()->selectAll();
            return;
        }
        focusNextChild();
        return;
    case Qt::Key_Escape:
        focusPreviousChild();
        return;
    default:
        QComboBox::keyPressEvent(event);
    }
}

void CCheckListCombo::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The option comes filled with the current item's text and icon, which the joined text
    // replaces.
    option.currentText = QString::fromLatin1(GetText().c_str());
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
