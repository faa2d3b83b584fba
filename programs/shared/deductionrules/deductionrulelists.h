#pragma once
// The two rule lists of a Modify Deduction dialog, one over the other: the short list offers the
// rule texts and "< Custom Rule >"; choosing that entry hides it and shows the full list, where
// each listed code is "code - text" and any other code (a combination such as "%T2") may be typed.

#include <QWidget>

#include <string>

class CQOR_ComboBox;

class CDeductionRuleLists : public QWidget {
public:
    // The standard codes in the order the lists offer them (the blank rule first, "X" last, which
    // only the short list has).
    static const char* const kStandardCodes[17];
    static constexpr int kCodeLength = 12;

    explicit CDeductionRuleLists(QWidget* parent = nullptr);

    // Empties both lists and offers the blank rule (shown in the short list as blankText), every
    // standard code, and in the short list the custom-rule entry.
    void Fill(const char* blankText);
    void AddRuleChoice(const char* code);
    // The short list's selection changed: its custom-rule entry swaps to the full list.
    void OnRuleChange();

    // Shows code: its short-list entry when there is one, else the custom-rule entry and the full
    // list with code as its text.
    void SelectCode(const std::string& code);
    // Entry 0 of the short list (the blank rule), without swapping lists.
    void SelectFirst();
    // The short list's code, or when the full list is shown the code of its listed entry, or what
    // was typed in it (upper case, at most 12 characters, blanks around it cut).
    std::string ChosenCode() const;
    bool FullListShown() const { return m_fullShown; }
    void SetShortListEnabled(bool enabled);

    CQOR_ComboBox* ShortList() const { return m_short; }
    CQOR_ComboBox* FullList() const { return m_full; }

private:
    CQOR_ComboBox* m_short;
    CQOR_ComboBox* m_full;
    bool m_fullShown = false;
};
