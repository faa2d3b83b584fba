#pragma once
// A drop-down list whose items carry check boxes, with groups in which one "all" item excludes
// the others. The edit part shows the checked items joined by the user's list separator.

#include <QComboBox>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The record each item carries.
struct CheckListItem {
    std::int32_t checked;
    char valueText[128];
    std::int32_t group;
};
static_assert(sizeof(CheckListItem) == 136);

// The list separator: ',' where the locale's decimal point is '.', else ';'.
char checklist_separator();

class CCheckListCombo : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kGroups = 20;
    using EnterCallback = std::function<int(CCheckListCombo*)>;

    explicit CCheckListCombo(QWidget* parent = nullptr);

    // Appends an item (value text: the given one, or the text when it is empty); a group
    // master becomes the group's "all" item and the group's state takes checked. The combo index.
    int AddItem(const char* text, const char* valueText, int group, int checked, int isGroupMaster);
    // -1 for an index without item record.
    int SetCheck(int index, int checked);
    // Every item of the group; group -1: every item.
    void SetGroupCheck(int checked, int group);
    int IsChecked(int index) const;
    // The joined text of the checked items.
    const std::string& GetText();
    // The item's record; null without one.
    const CheckListItem* itemRecord(int index) const;

    // Space on the open list, or a click on one of its items (the item's check-box area is its
    // left 20 pixels; ctrl as the key held): what the list does.
    void toggleFromList(int index);
    void clickInList(int index, bool inCheckBox, bool ctrl);

    EnterCallback enterCallback;
    int fixedText = 0;
    int itemHeightSet = 0;
    std::array<int, kGroups> groupMasters;
    std::array<int, kGroups> groupStates{};
    int valueTexts = 0;
    std::string prefix;
    std::string emptyText;
    int singleChoice = 0;

signals:
    // An item was checked or unchecked from the open list.
    void checkChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showPopup() override;

private:
    void refreshItem(int index);

    std::vector<CheckListItem> records_;
    std::string text_;
    bool textCurrent_ = false;
    bool keepOpen_ = false;
};
