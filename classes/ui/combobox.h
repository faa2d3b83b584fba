#pragma once
// The combo box of the dialogs: a list of choices, each a stored code with a display text, with
// the typed input's field types, checks, look-up, remembered value, information icon and
// companions. It also stands in an input's place when a field offers a list, and is the base of
// the date-range combo.
//
// Texts in and out are single-byte Windows-1252, as for the typed input.

#include "infoicon.h"
#include <QComboBox>

#include <QPixmap>
#include <QPointer>
#include <QTreeWidget>
#include <functional>
#include <string>

class CQOR_ComboBox;

// The popup tree that replaces the drop-down list of a combo with the tree option; the owning
// dialog fills it through the tree's own operations.
class CComboTreePopup : public QTreeWidget {
    Q_OBJECT
public:
    explicit CComboTreePopup(CQOR_ComboBox* combo);
    // Under the combo, as wide as it, reaching 200 pixels below it.
    void ShowAt();
    // A leaf under the caret becomes the combo's value; a branch does nothing.
    void OnChoose();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CQOR_ComboBox* m_combo;
};

class CQOR_ComboBox : public QComboBox {
    Q_OBJECT
public:
    // Option flags.
    enum : int { OptionTypeAhead = 0x02, OptionSorted = 0x08, OptionTree = 0x20, OptionHidden = 0x40 };
    // Kinds of combo: an editable drop-down or a drop-down list.
    enum : int { KindDropDown = 0, KindDropList = 1 };
    // The notifications the parent dialog may route itself.
    enum : int { NotifySelChange = 1 };

    using Callback = std::function<void(CQOR_ComboBox*)>;
    using ValueCallback = std::function<void(CQOR_ComboBox*, int)>;
    using EnterCallback = std::function<int(CQOR_ComboBox*)>;
    using EnterValueCallback = std::function<int(CQOR_ComboBox*, int)>;
    // The parent dialog's own routing of a notification of this combo: nonzero when handled.
    using RouteCallback = std::function<int(CQOR_ComboBox*, int notification)>;

    explicit CQOR_ComboBox(QWidget* parent = nullptr, int kind = KindDropDown);
    ~CQOR_ComboBox() override;

    void SetFormat(char type, int maxLength, int flags);
    void SetFlags(int flags);
    void SetDecimals(int n) { m_decimals = n; }
    int AddItem(const std::string& code, const std::string& displayText);
    int AddItemNumber(int n, const std::string& displayText);
    void ClearItems(int clearText);
    void DeleteItemText(const std::string& code);
    void SetValue(const std::string& value);
    void SetValueInt(int n);
    const char* GetValue();
    int GetValueInt();
    const char* GetSelectedText();
    int IsEmpty();
    int CheckRequired(const char* label, int mode, int refocus);
    void SetLookupValidation(int indexNumber);
    void SetValidationFlags(int flags) { m_validationFlags = flags; }
    int Validate();
    int CheckValid(const char* label, int mode, int refocus);
    void SetVisibleItems(int n);
    int FitDropDownWidth(int width);
    int SetWidth(int width);
    void SetBkColor(const QColor& colour);
    // Pictures drawn before the items' texts, chosen by each item's image index (0 when added).
    void SetImageList(const QList<QPixmap>& images);
    void SetItemImage(int index, int image);
    // Alignment of the items' texts in the list.
    void SetItemTextFormat(Qt::Alignment alignment);
    // With both set, painting leaves the outer 2-pixel ring to what lies under the combo.
    void SetFlatPaint(int paint, int border);
    void SetSearchType(int kind);
    void SetSearchCallback(Callback fn) { m_searchCallback = std::move(fn); }
    void LoadSearchBitmap(const char* file);
    void SetRememberKey(const char* label, const char* tag);
    void RememberValue();
    void SetInfoTip(const char* title, const char* text, int identifier);
    void SetKeepIconVisible(int on) { m_keepIconVisible = on; }
    void SetCompanion(QWidget* window, int n);
    void SetCompanionOffset(int x, int y, int n);
    void MoveCompanions();
    QWidget* GetLinkedWindow(int n) const;
    QWidget* AddCompanionLabel(const char* text, int x, int y, int n);
    void ShowWithCompanions(bool show);
    void SetEnterCallback(EnterCallback fn) { m_enterCallback = std::move(fn); }
    void SetEnterCallbackEx(EnterValueCallback fn, int callerValue);
    void SetSelChangeCallback(Callback fn) { m_selChangeCallback = std::move(fn); }
    void SetSelChangeCallbackEx(ValueCallback fn, int callerValue);
    void SetFocusCallback(Callback fn) { m_focusCallback = std::move(fn); }
    void SetKillFocusCallback(Callback fn) { m_killFocusCallback = std::move(fn); }
    void SetRouteCallback(RouteCallback fn) { m_routeCallback = std::move(fn); }
    void SetTreeDropDown(int on);
    void ShowTreeDropDown();
    int TakeTreeSelection();
    CComboTreePopup* treePopup() const { return m_tree; }
    void DoSearch();
    void SelectTypedText();
    void NormalizeText();
    void SetInvalidTitle(const char* title);
    void SetInvalidText(const char* text);

    char type() const { return static_cast<char>(m_type); }
    int maxLength() const { return m_maxLength; }
    int formatFlags() const { return m_formatFlags; }
    int flags() const { return m_optionFlags; }
    int searchKind() const { return m_searchKind; }
    int isValid() const { return m_valid; }
    int hasInfoIcon() const { return m_hasInfoIcon; }
    CInfoIconStatic* infoIcon() const { return m_infoIcon; }
    bool hasSearchPicture() const { return !m_searchPicture.isNull(); }
    // The code of item i and its display text.
    std::string itemCode(int i) const;
    std::string itemDisplayText(int i) const;
    // The text in the edit (or shown in the closed list), Windows-1252.
    std::string editText() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The combo's own processing of a selection change; the date-range combo comes first.
    virtual void OnSelChange();
    // Nonzero when the parent dialog handled the notification itself.
    int routeNotification(int notification) {
        return m_routeCallback ? m_routeCallback(this, notification) : 0;
    }

private:
    std::string FormatByType(const std::string& text);
    bool handleNavigationKey(QKeyEvent* event);
    void onTextEdited(const QString& text);
    void setEditText(const std::string& text);
    void report(const std::string& message, int mode, int refocus);
    void setValidFlag(int valid);

    int m_callerValue = 0;
    QPointer<CComboTreePopup> m_tree;
    int m_type = '@';
    int m_maxLength = 10;
    int m_formatFlags = 0;
    int m_decimals = -1;
    std::string m_raw;
    int m_optionFlags = 0;
    int m_typed = 0;
    int m_searchKind = 0;
    Callback m_killFocusCallback;
    Callback m_focusCallback;
    Callback m_selChangeCallback;
    ValueCallback m_selChangeValueCallback;
    EnterCallback m_enterCallback;
    EnterValueCallback m_enterValueCallback;
    Callback m_searchCallback;
    RouteCallback m_routeCallback;
    QPixmap m_searchPicture;
    int m_validationKind = 0;
    int m_validationFlags = 0;
    int m_lookupIndex = 0;
    std::string m_invalidTitle = "Invalid";
    std::string m_invalidText = "Input is invalid";
    int m_valid = 1;
    struct Companion {
        QPointer<QWidget> window;
        int x = 0;
        int y = 0;
        int owned = 0;
    };
    Companion m_companions[5];
    int m_hasInfoIcon = 0;
    QPointer<CInfoIconStatic> m_infoIcon;
    int m_keepIconVisible = 0;
    QColor m_bkColor;
    QList<QPixmap> m_images;
    Qt::Alignment m_itemAlignment;
    int m_flatPaint = 0;
    int m_flatBorder = 0;
    std::string m_prefTag;
    std::string m_label;
    // The text a drop-down list shows while no item is selected.
    std::string m_listText;
    int m_focused = 0;
    bool m_settingText = false;
};
