/*
 * Lets a user choose a deduction rule from a short list of texts or, for custom rules, from an
 * editable list of codes. Both combo boxes share one grid cell and m_fullShown records which of
 * them counts. Fill must come first, because SelectCode and OnRuleChange look for the custom entry
 * that it adds. ChosenCode then reads the list in use and brings its value into one form. The swap
 * to the full list goes one way: no method here brings the short list back.
 */
#include "deductionrulelists.h"

#include "combobox.h"
#include "deductiontable.h"
#include "text.h"

#include <QGridLayout>
#include <algorithm>

namespace {

constexpr const char* kCustomCode = "X";
constexpr const char* kFullBlankText = "<Blank> - Deduct amount every payment";
constexpr int kDroppedWidth = 300;
// Upper case as typed.
constexpr int kUpperCase = 0x02;

int findCode(CQOR_ComboBox* list, const std::string& code) {
    for (int i = 0; i < list->count(); ++i)
        if (list->itemCode(i) == code)
            return i;
    return -1;
}

} // namespace

// Neither the blank rule nor "X" is in this table; Fill adds them around it, so the order here
// sets the list positions from 1 on.
const char* const CDeductionRuleLists::kStandardCodes[17] = {"T", "N",  "A",  "V",  "%V", "U",
                                                             "P", "Y",  "Z",  "C",  "M",  "H",
                                                             "%", "%G", "%H", "%Q", "TL"};

CDeductionRuleLists::CDeductionRuleLists(QWidget* parent)
    : QWidget(parent), m_short(new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList)),
      m_full(new CQOR_ComboBox(this, CQOR_ComboBox::KindDropDown)) {
    // The full list lies on the short list's rectangle.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_short, 0, 0);
    grid->addWidget(m_full, 0, 0);
    for (CQOR_ComboBox* list : {m_short, m_full})
        list->SetFormat('@', kCodeLength, kUpperCase);
    m_full->hide();
    m_short->SetSelChangeCallback([this](CQOR_ComboBox*) { OnRuleChange(); });
    // Focus given to this widget goes on to the visible list; OnRuleChange moves the proxy when it
    // swaps them.
    setFocusProxy(m_short);
}

void CDeductionRuleLists::Fill(const char* blankText) {
    m_short->ClearItems(1);
    m_full->ClearItems(1);
    // The blank rule has to be added first, as SelectFirst and the end of Fill take index 0 for
    // it.
    m_short->AddItem("", blankText ? blankText : "");
    m_full->AddItem("", kFullBlankText);
    for (const char* code : kStandardCodes)
        AddRuleChoice(code);
    m_short->AddItem(kCustomCode, deduct_ruleText(kCustomCode));
    m_short->FitDropDownWidth(kDroppedWidth);
    m_full->FitDropDownWidth(kDroppedWidth);
    m_short->setCurrentIndex(0);
    m_full->setCurrentIndex(0);
}

void CDeductionRuleLists::AddRuleChoice(const char* code) {
    std::string text = deduct_ruleText(code);
    m_short->AddItem(code, text);
    m_full->AddItem(code, std::string(code) + " - " + text);
}

void CDeductionRuleLists::OnRuleChange() {
    // Index -1, meaning no selection, is ruled out before its code is asked for.
    if (m_short->currentIndex() < 0 || m_short->itemCode(m_short->currentIndex()) != kCustomCode)
        return;
    m_short->hide();
    m_full->show();
    m_fullShown = true;
    m_full->setFocus();
    setFocusProxy(m_full);
}

void CDeductionRuleLists::SelectCode(const std::string& code) {
    int i = findCode(m_short, code);
    // "X" is found in the short list but still takes the custom path, where it becomes the text of
    // the full list. "U" stops here; "%T2" is not found and goes on.
    if (i >= 0 && code != kCustomCode) {
        m_short->setCurrentIndex(i);
        return;
    }
    m_short->setCurrentIndex(findCode(m_short, kCustomCode));
    // Called directly so that the swap does not hang on the selection callback; a repeated call
    // leaves the same state.
    OnRuleChange();
    int listed = findCode(m_full, code);
    if (listed >= 0)
        m_full->setCurrentIndex(listed);
    else
        m_full->SetValue(code);
}

void CDeductionRuleLists::SelectFirst() {
    m_short->setCurrentIndex(0);
}

std::string CDeductionRuleLists::ChosenCode() const {
    std::string code = m_fullShown ? m_full->GetValue() : m_short->GetValue();
    code = text_trimmedRight(code);
    // For an empty string the search gives npos, which min brings down to the size.
    code.erase(0, std::min(code.find_first_not_of(' '), code.size()));
    text_toUpper(code.data());
    // Cut only after trimming, so leading blanks do not use up any of the 12 places: "  %t2 "
    // gives "%T2".
    if (code.size() > static_cast<std::size_t>(kCodeLength))
        code.resize(kCodeLength);
    return code;
}

void CDeductionRuleLists::SetShortListEnabled(bool enabled) {
    m_short->setEnabled(enabled);
}
