#pragma once
// The "Auto Deposit" page: the client's bank settings paydepinfo, saved at close when changed.

#include "formlayout.h"

#include <QWidget>

#include <array>
#include <set>
#include <string>

class CQOR_ComboBox;
class CQOR_Input;

class CAutoDepositPage : public QWidget {
    Q_OBJECT
public:
    // headOfficeOption lists "Head Office"; master shows the head office's two client numbers.
    CAutoDepositPage(QWidget* parent, bool headOfficeOption, bool master);

    // Reads the file, fills the lists, shows the values and lays the page out.
    void Initialize();
    // The save step at close: rewrites the file when anything changed; a file that cannot be
    // written is reported and the page keeps its values.
    // False after telling the user the file could not be written.
    bool Save();

    CQOR_Input* input(int line) const { return m_inputs[static_cast<size_t>(line)]; }
    CQOR_ComboBox* combo(int line) const { return m_combos[static_cast<size_t>(line)]; }
    // The line's leave-field formatting, as when its input loses the focus.
    void LeaveField(int line);
    bool IsChanged();

private:
    void Layout();
    void OnFormatChange();
    std::string FormatCode();
    std::string ControlValue(int line);

    bool m_headOfficeOption;
    bool m_master;
    std::array<CQOR_Input*, 19> m_inputs{};
    std::array<CQOR_ComboBox*, 19> m_combos{};
    std::array<std::string, 19> m_stored; // lines 1, 12 and 13 to 18 as loaded, for the save step
    std::set<int> m_changed;
    CFormLayout m_form;
};
