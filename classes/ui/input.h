/*
 * Keeps the settings and state of a typed entry field together: the text shown, the raw value
 * behind it, the limit on typing and the outcome of the last check. Many setters just store what
 * later calls read, so order counts: ResetSettings first, then SetFormat, then validation,
 * bindings and callbacks. CQorMessageEvent carries a message number and two long values through
 * Qt's event system. Widgets held in QPointer members turn null when deleted, while bound
 * variables are bare addresses.
 */
#pragma once
// The typed input of every dialog: a line edit that holds a value of one field type in its
// stored form (the form of the data files) while showing it in a display form, swaps to an
// editable raw form while it has the focus, validates, and reacts to Enter, Tab, Escape, F3 and
// the '?' look-up trigger as every field of the suite does.
//
// Texts in and out are single-byte Windows-1252, as the record buffers hold them.

#include <QColor>
#include <QEvent>
#include <QLineEdit>
#include "combobox.h"
#include "infoicon.h"

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <functional>
#include <map>
#include <string>

class QValidator;
class CAutoCompleteList;
class CReportCtrl;


// A message posted to a window, the stand-in for the posted window messages of the system.
class CQorMessageEvent : public QEvent {
public:
    // Hands eventType() to the base class, so a receiver can recognise the event by its type and
    // then cast it to read the three fields.
    CQorMessageEvent(int message, long wParam, long lParam)
        : QEvent(eventType()), message(message), wParam(wParam), lParam(lParam) {}
    static QEvent::Type eventType();
    int message;
    long wParam;
    long lParam;
};

// Values pass in stored form through SetValue and GetValueStr. The text of the underlying
// QLineEdit may be a display form, an editing form or the cue, so QLineEdit::text() is no
// substitute for them.
class CQOR_Input : public QLineEdit {
    Q_OBJECT
public:
    // Format flags.
    enum : int {
        FlagUpperOff = 0x01,
        FlagUpperOn = 0x02,
        FlagCalendar = 0x04,
        FlagRememberHint = 0x08,
        // Turns on m_birthDatePivot, which is passed to the date conversion in GetValueStr and
        // also changes the distance CheckFarDate accepts.
        FlagBirthDate = 0x20,
        FlagArrowsMove = 0x40,
        // Has the effect of SetDecimals(2) at the moment SetType runs; a later SetDecimals
        // overrides it.
        FlagTwoDecimals = 0x80,
        FlagEnterWhenEmpty = 0x100,
        FlagButtonsLeft = 0x200,
        // Lets an empty amount stay empty in FormatByType, where the two-decimal step is then
        // skipped as well.
        FlagKeepEmpty = 0x400,
        FlagEnterWhenModified = 0x800,
        FlagTabNoEnter = 0x1000,
    };
    // Validation kinds and flags.
    enum : int { ValidateNone = 0, ValidateLookup = 2, ValidateDate = 3 };
    // ValidEmptyOk accepts an empty value before the callback or the kind's own test is reached.
    // ValidFarDate is what makes CheckFarDate test at all; without it the answer is 1 for whatever
    // date is passed.
    enum : int { ValidEmptyOk = 1, ValidFarDate = 4 };
    static constexpr int kChangeTimerId = 2460;
    static constexpr int kChangeTimerMs = 250;

    using Callback = std::function<void(CQOR_Input*)>;
    using ValueCallback = std::function<void(CQOR_Input*, int)>;
    using EnterCallback = std::function<int(CQOR_Input*)>;
    using EnterValueCallback = std::function<int(CQOR_Input*, int)>;
    using EnterAction = std::function<void()>;
    using CheckCallback = std::function<int(const char*)>;

    explicit CQOR_Input(QWidget* parent = nullptr);
    ~CQOR_Input() override;

    void ResetSettings();
    void SetFormat(char type, int maxLength, int flags);
    void SetType(char type, int flags);
    // Call it after SetType, since the type can override the length. For types without a fixed
    // width, 0 switches the typing limit off.
    void SetMaxLength(int length);
    void SetUpperCase(int on);
    void SetDecimals(int n);

    void SetValue(const std::string& stored);
    void SetValueInt(int v);
    void SetValueDouble(double v, int decimals);
    // Sets the mark read by isChanged, which is separate from Qt's isModified. Null counts as
    // empty text.
    void SetChangedText(const char* text);
    std::string GetValueStr();
    // Points into the input, unlike GetValueStr, whose result is the caller's own copy.
    const char* GetValue();
    double GetValueDouble();
    int IsEmpty(int zeroIsEmpty);
    // Reads the bound variables at the moment of the call; a later change to them shows only after
    // another call.
    void ShowBoundValue();

    void SetLookupValidation(int indexNumber);
    // Replaces the whole set of flags, and SetType with type G overwrites it in turn.
    void SetValidationFlags(int flags) { m_validationFlags = flags; }
    // The callback answers non-zero for valid. The text it gets is a local copy in Validate, so
    // the pointer must not be kept after the call.
    void SetValidateCallback(CheckCallback check) { m_validateCallback = std::move(check); }
    int Validate();
    // Returns 1 or 0; mode and refocus matter only on failure, when they are passed to report.
    int CheckValid(const char* label, int mode, int refocus);
    int CheckRequired(const char* label, int mode, int refocus);
    int CheckAllowedChars(int mode, int allowed);
    // Pass 0 for interactive, as Validate does, wherever a question box must not come up.
    int CheckFarDate(const char* date, int interactive);
    void SetupGLAccountInput(int indexNumber, int emptyValid, CheckCallback check);

    void ShowValue(const std::string& text);
    void Reformat();
    void NormalizeText();
    // 0 when the date text is empty or valid; the display form (DD-Mon-YY) goes to shown.
    static int CheckDateText(std::string& text, char type, std::string* shown);

    // Keys and buttons.
    void SetEnterCallback(EnterCallback fn, int mode);
    void SetEnterCallbackEx(EnterValueCallback fn, int callerValue, int mode);
    void SetEnterAction(EnterAction fn, int mode);
    void SetEnterPostMessage(QObject* window, int message, long wParam, long lParam);
    void EnablePostOnEnter(int on) { m_postOnEnter = on; }
    void AddKeyBinding(int key, QObject* window, int message, long wParam, long lParam);
    void SetFocusCallback(Callback fn) { m_focusCallback = std::move(fn); }
    void SetFocusCallbackEx(ValueCallback fn) { m_focusValueCallback = std::move(fn); }
    void SetKillFocusCallback(Callback fn) { m_killFocusCallback = std::move(fn); }
    void SetKillFocusCallbackEx(ValueCallback fn) { m_killFocusValueCallback = std::move(fn); }
    void SetChangeCallback(Callback fn) { m_changeCallback = std::move(fn); }
    void SetCallerValue(int value) { m_callerValue = value; }
    void SetSearchType(int kind);
    void SetSearchCallback(Callback fn);
    void LoadSearchBitmap(const char* file);
    void OpenCalendarBitmap();
    void UpdateTextRect();
    void ShowCalendar();
    void SetRememberKey(const char* label, const char* tag);
    void RememberValue(const char* text);
    void RefreshAutoComplete(int step);
    void DoSearch();
    void SetInputMask(const char* mask);
    void SetViewingText(const char* text);
    void SetEnterAsTab(int on) { m_enterAsTab = on; }
    void SetEscapeAsBackTab(int on) { m_escapeAsBackTab = on; }
    void SetAutoCompleteCallback(ValueCallback fn, int callerValue);
    // The list that offers matching keys while the user types, and whether it is in use.
    void SetAutoCompleteList(CAutoCompleteList* list, int enabled) {
        m_autoCompleteList = list;
        // Without a list the mark is forced to 0, so this setter cannot leave it on beside a null
        // pointer.
        m_autoCompleteEnabled = list ? enabled : 0;
    }
    CAutoCompleteList* autoCompleteList() const { return m_autoCompleteList; }
    // A list whose rows are searched for the typed text a moment after each change (and on F3
    // with look-up kind 18); the callback, when set, is used instead.
    void SetAutoCompleteGrid(CReportCtrl* grid);

    // Setters of the fields owners otherwise write directly.
    void SetKillFocusMessageMode(int mode) { m_killFocusMessageMode = mode; }
    void SetInvalidTitle(const char* title);
    void SetInvalidText(const char* text);
    void SetMirrorInput(CQOR_Input* mirror) { m_mirror = mirror; }
    // Only the address is kept and ShowBoundValue reads through it, so the variable must outlive
    // the binding. Null or ResetSettings ends it; the same holds for the double and the int.
    void SetBoundText(std::string* text) { m_boundText = text; }
    void SetBoundDouble(double* value) { m_boundDouble = value; }
    void SetBoundInt(int* value) { m_boundInt = value; }
    // Switches the line-end conversion: CR LF pairs in the edit, bare LF in the value from
    // GetValueStr.
    void SetMultiLine(int on) { m_multiLine = on; }
    int multiLine() const { return m_multiLine; }

    // Appearance, companions, the information icon, the replacement combo, run-time creation.
    enum : int { CompanionFocusOnly = 0x1, CompanionLengthCounter = 0x2, CompanionLeftCounter = 0x4 };
    enum : int { AnchorLeft = 0, AnchorRight = 1 };
    enum : int { InfoKeepVisible = 0x2 };
    void SetBkColor(const QColor& colour);
    void SetFocusBkColor(const QColor& colour);
    void SetTextColor(const QColor& colour);
    void SetCueText(const char* text, bool banner = false);
    void SetPassword(int on);
    void AddCompanion(QWidget* window, int x, int y, int n, int anchor);
    void SetCompanion(QWidget* window, int n);
    void SetCompanionOffset(int x, int y, int n, int anchor);
    void SetCompanionFlags(int n, int flags);
    void MoveCompanions();
    QWidget* GetCompanion(int n) const;
    QWidget* AddCompanionLabel(const char* text, int x, int y, int n, int anchor);
    void UpdateCounters();
    void ShowWithCompanions(bool show);
    void EnableInput(int on);
    void SetWindowPosAll(QWidget* insertAfter, int x, int y, int cx, int cy, int flags);
    void MoveWindowAll(const QRect& rect, bool repaint);
    void SetInfoTip(const char* title, const char* text, int identifier);
    void SetInfoIconFlags(int flags) { m_infoFlags = flags; }
    CInfoIconStatic* infoIcon() const { return m_infoIcon; }
    int hasInfoIcon() const { return m_hasInfoIcon; }
    CQOR_ComboBox* CreateComboBox(int kind, int identifier, int flags);
    int AddComboItem(const std::string& code, const std::string& displayText);
    // Null while no combo box stands in for the edit. Once there is one, ShowValue, GetValueStr
    // and IsEmpty pass straight to it.
    CQOR_ComboBox* GetComboBox() const { return m_comboBox; }
    void FitComboToItems();
    void SetDisplayWindow(QWidget* window);
    void CreateEditWindow(const QRect& rect, QWidget* parent, int identifier, int extraStyle);
    void CreateInput(char type, int maxLength, int flags, QWidget* parent, int identifier, const QFont* font,
                     int searchKind, Callback searchCallback);
    int MeasureWidth(const char* sample);
    void AutoSize(int width, int height);
    int cueShown() const { return m_cueShown; }
    const std::string& cueText() const { return m_cueText; }

    // A type set as '?' reads back as '@', because SetType stores it that way.
    char type() const { return static_cast<char>(m_type); }
    // After SetMaxLength this is 8, 9 or 10 for types E, G and J, whatever length was asked for.
    int maxLength() const { return m_maxLength; }
    int formatFlags() const { return m_formatFlags; }
    int searchKind() const { return m_searchKind; }
    // Reads the stored flag and tests nothing; CheckValid gives a fresh answer.
    int isValid() const { return m_valid; }
    int isChanged() const { return m_changed; }
    int isFocused() const { return m_focused; }
    int upperCase() const { return m_upperCase; }
    int validationKind() const { return m_validationKind; }
    int textLimit() const { return m_textLimit; }
    // Lacks the trimming and the date conversion that GetValueStr adds, so the two can differ for
    // the same input.
    const std::string& rawText() const { return m_raw; }
    // The button strip while it exists (only with the focus and a picture), else empty.
    QRect buttonRect() const { return m_calendarRect.isNull() ? m_searchRect : m_calendarRect; }
    bool hasCalendarPicture() const { return !m_calendarPicture.isNull(); }
    bool hasSearchPicture() const { return !m_searchPicture.isNull(); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // The validator needs m_lastLength and m_settingText, which have no public accessor.
    friend class InputLengthValidator;
    // Not const: it writes m_raw and may clear the valid flag, so calling it just to preview a
    // text changes the input's state.
    std::string FormatByType(char type, const std::string& text);
    std::string CompleteDate(const std::string& text) const;
    // True when the key was dealt with and goes no further.
    bool handleNavigationKey(QKeyEvent* event);
    bool handleTypedCharacter(QKeyEvent* event);
    void onTextChanged();
    void setTextLimit(int limit);
    // Use this for program text. A bare setText would run the validator as if the user had typed,
    // for example turning the text into capitals.
    void setWindowText(const std::string& text);
    std::string windowText() const;
    void setValidFlag(int valid);
    void report(const std::string& message, int mode, int refocus);
    void moveFocus(bool forward);
    void postTo(QObject* window, int message, long wParam, long lParam);
    int enterRun(bool tab) const;
    QPixmap loadPicture(const char* file, const char* failure);
    void applyColours();
    void dropAppearanceParts();
    void dropComboBox();
    void companionsOnFocus(bool gained);

    // Callbacks.
    Callback m_focusCallback;
    ValueCallback m_focusValueCallback;
    Callback m_killFocusCallback;
    ValueCallback m_killFocusValueCallback;
    Callback m_searchCallback;
    Callback m_changeCallback;
    EnterValueCallback m_enterValueCallback;
    EnterCallback m_enterCallback;
    EnterAction m_enterAction;
    int m_callerValue = 0;

    int m_upperCase = 0;
    int m_password = 0;
    int m_changed = 0;
    // While it is set, ShowValue holds back the cue and NormalizeText picks the raw form for types
    // G and E.
    int m_focused = 0;
    int m_multiLine = 0;
    int m_formatFlags = 0;
    // While this is 1 the edit's text is the cue and no value. Change it together with the text,
    // or the cue would be read as data.
    int m_cueShown = 0;
    std::string m_cueText;
    // Filled by FormatByType; for types A, E and G the value is only as fresh as the last
    // formatting.
    std::string m_raw;
    int m_type = '@';
    // Width used for padding and for the check on numbers; 0 turns that check off.
    int m_maxLength = 0;
    // Limit on typing, counted in characters, with 0 for none. SetMaxLength gives it the same
    // number as m_maxLength.
    int m_textLimit = 0;
    int m_reformatSuppressed = 0;
    // -1 means no choice was made; ShowBoundValue then shows a double with two places.
    int m_decimals = -1;
    int m_searchKind = 0;
    int m_validationKind = 0;
    int m_validationFlags = 0;
    // The default 0 does not mean that the look-up is off; m_validationKind decides that.
    int m_lookupIndex = 0;
    int m_killFocusMessageMode = 0;
    std::string m_invalidTitle = "Invalid";
    std::string m_invalidText = "Input is invalid";
    // Write it through setValidFlag, which repaints on a change; a direct assignment leaves the
    // old look on screen.
    int m_valid = 1;
    CheckCallback m_validateCallback;
    int m_birthDatePivot = 0;
    int m_clickGuard = 0;
    std::string m_prefTag;
    std::string m_label;
    QPixmap m_searchPicture;
    QPixmap m_calendarPicture;
    QRect m_searchRect;
    QRect m_calendarRect;
    std::string* m_boundText = nullptr;
    double* m_boundDouble = nullptr;
    int* m_boundInt = nullptr;
    QPointer<CQOR_Input> m_mirror;
    std::string m_inputMask;
    int m_postOnEnter = 0;
    QPointer<QObject> m_postWindow;
    int m_postMessage = 0;
    long m_postWParam = 0;
    long m_postLParam = 0;
    std::string m_valueBuffer;
    std::string m_viewingText;
    int m_enterAsTab = 1;
    int m_escapeAsBackTab = 1;
    // One key's message: the window to post to and what to carry. The QPointer reads as null once
    // that window is deleted.
    struct KeyBinding {
        int enabled = 1;
        QPointer<QObject> window;
        int message = 0;
        long wParam = 0;
        long lParam = 0;
    };
    int m_keyBindingsEnabled = 0;
    // Keyed by key code, so a key has at most one binding.
    std::map<int, KeyBinding> m_keyBindings;
    ValueCallback m_autoCompleteCallback;
    int m_autoCompleteValue = 0;
    // Set and cleared by the list itself, which outlives no input it serves.
    CAutoCompleteList* m_autoCompleteList = nullptr;
    int m_autoCompleteEnabled = 0;
    QPointer<CReportCtrl> m_autoCompleteGrid;

    // 0 stands for no timer; ResetSettings tests for it before calling killTimer.
    int m_changeTimer = 0;
    // The validator measures growth against this length, which is what lets an over-wide text be
    // shortened step by step.
    int m_lastLength = 0;
    // True while setWindowText runs, and makes the validator accept the text unchanged.
    bool m_settingText = false;
    // Its parent is the edit, so Qt deletes it; no delete belongs in the destructor.
    QValidator* m_lengthValidator = nullptr;

    QColor m_bkColor;
    QColor m_focusBkColor;
    QColor m_textColor;
    struct Companion {
        QPointer<QWidget> window;
        int anchor = 0;
        int x = 0;
        int y = 0;
        int flags = 0;
        int owned = 0;
    };
    // Five fixed slots held by value, so an index into the array has to stay from 0 to 4.
    Companion m_companions[5];
    int m_hasInfoIcon = 0;
    int m_infoFlags = 0;
    QPointer<CInfoIconStatic> m_infoIcon;
    // Tested before each use here, so when the combo box is deleted the edit's own text counts
    // again.
    QPointer<CQOR_ComboBox> m_comboBox;
    // If this window is deleted first, ShowValue skips the copy to it.
    QPointer<QWidget> m_displayWindow;
};

// Formats the message printf-style (at most 4095 characters) and shows it as a balloon at the
// input with the information icon.
void balloon_showFormatted(CQOR_Input* input, const char* title, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
