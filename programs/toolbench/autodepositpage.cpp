#include "autodepositpage.h"

#include "combobox.h"
#include "datapath.h"
#include "depositsettings.h"
#include "input.h"
#include "msgseam.h"
#include "paydepos.h"
#include "paymicr.h"

#include <cstdio>

namespace {

// One text line of the settings: its line number, also the control's index in m_inputs, and the
// width given to its input format.
struct InputLine {
    int line;
    int width;
};
const InputLine kInputs[] = {{2, 10}, {3, 30}, {4, 5},   {5, 3},   {6, 12},  {7, 40}, {8, 9},
                             {9, 12}, {10, 9}, {11, 12}, {13, 5}, {14, 4}, {15, 12}, {17, 0}};
const int kComboLines[] = {1, 12, 16, 18};

std::string writeFailure(const std::string& error) {
    // snprintf cuts an overlong error text to the buffer instead of running past it.
    char text[4096 + 512];
    std::snprintf(text, sizeof text, "Could not write %s\n\n%s", db_makeFileName("paydepinfo."), error.c_str());
    return text;
}

} // namespace

CAutoDepositPage::CAutoDepositPage(QWidget* parent, bool headOfficeOption, bool master)
    : QWidget(parent), m_headOfficeOption(headOfficeOption), m_master(master) {
    for (const InputLine& in : kInputs) {
        auto* input = new CQOR_Input(this);
        input->SetFormat('@', in.width, 0);
        input->setObjectName(QString("line%1").arg(in.line));
        m_inputs[static_cast<size_t>(in.line)] = input;
    }
    for (int line : kComboLines) {
        auto* combo = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
        combo->SetFormat('@', 0, 0);
        combo->setObjectName(QString("line%1").arg(line));
        m_combos[static_cast<size_t>(line)] = combo;
    }
}

void CAutoDepositPage::Initialize() {
    paydepinfo_read();
    // The choices have to be in the combo boxes before the SetValue calls below can select a
    // stored code.
    for (const auto& [code, shown] : depositsettings_bankFormats(m_headOfficeOption))
        combo(1)->AddItem(code, shown);
    for (const auto& [code, shown] : {std::pair<const char*, const char*>{"N", "Client Specific"},
                                      {"Y", "Common"},
                                      {"S", "Split Deposit/Withdrawal"},
                                      {"YS", "Common Split"}})
        combo(12)->AddItem(code, shown);
    combo(16)->AddItem("Y", "Testing");
    combo(16)->AddItem("N", "Production");
    combo(18)->AddItem("Y", "Yes");
    combo(18)->AddItem("N", "No");

    for (const InputLine& in : kInputs) {
        input(in.line)->SetValue(paydepinfo_line(in.line));
        m_stored[static_cast<size_t>(in.line)] = paydepinfo_line(in.line);
        if (in.line <= 11) {
            const int line = in.line;
            // textEdited fires for the user's typing but not for values set by code, so loading
            // does not mark a line as changed.
            connect(input(line), &QLineEdit::textEdited, this, [this, line] { m_changed.insert(line); });
        }
    }
    for (int line : {2, 4, 8, 10})
        input(line)->SetKillFocusCallback([this, line](CQOR_Input*) { LeaveField(line); });
    m_stored[1] = paydepinfo_line(1);
    m_stored[12] = paydepinfo_line(12);
    m_stored[16] = depositsettings_choice(paydepinfo_line(16));
    m_stored[18] = depositsettings_choice(paydepinfo_line(18));
    for (int line : kComboLines)
        combo(line)->SetValue(m_stored[static_cast<size_t>(line)]);
    // Connected only after the stored format is selected; otherwise loading could run
    // OnFormatChange and fill in head office numbers. Layout is called directly instead.
    connect(combo(1), &QComboBox::currentIndexChanged, this, [this] { OnFormatChange(); });
    Layout();
}

void CAutoDepositPage::LeaveField(int line) {
    CQOR_Input* in = input(line);
    in->SetValue(depositsettings_leaveField(line, in->GetValueStr()));
    // SetValue raises no textEdited, so the line is marked by hand.
    m_changed.insert(line);
}

std::string CAutoDepositPage::FormatCode() {
    // A code the list does not hold (the head office's without its option) stays as stored.
    return combo(1)->currentIndex() >= 0 ? std::string(combo(1)->GetValue()) : m_stored[1];
}

// Returns what Save would store for a line. A combo box with no selection gives back the stored
// value, so a code missing from its list survives a save.
std::string CAutoDepositPage::ControlValue(int line) {
    if (line == 1)
        return FormatCode();
    if (CQOR_ComboBox* c = combo(line))
        return c->currentIndex() >= 0 ? std::string(c->GetValue()) : m_stored[static_cast<size_t>(line)];
    return input(line)->GetValueStr();
}

// Hides all controls, then adds those of the current format to the form. Hidden ones keep their
// values, and Save still writes them.
void CAutoDepositPage::Layout() {
    for (CQOR_Input* in : m_inputs)
        if (in)
            in->hide();
    for (CQOR_ComboBox* c : m_combos)
        if (c)
            c->hide();
    const std::string code = FormatCode();
    m_form.Reset();
    m_form.dialog = this;
    m_form.areaLeft = 10;
    m_form.areaTop = 10;
    m_form.areaRight = m_form.areaLeft + 400;
    m_form.areaBottom = std::max(height(), 500);
    m_form.rowHeight = 25;
    m_form.SetColumnWidths({50, -1});
    int row = 0;
    for (int line : depositsettings_layoutLines(code, m_master)) {
        m_form.SetRow(row++);
        if (line == 0)
            continue;
        m_form.SetColumn(0);
        m_form.AddLabel(depositsettings_label(line, m_master), 1, 1);
        m_form.SetColumn(1);
        if (CQOR_ComboBox* c = combo(line))
            m_form.AddCombo(c, 1, 1);
        else
            m_form.AddInput(input(line), 1, 1);
    }
    m_form.Arrange(0);
    combo(18)->setEnabled(depositsettings_routingEnabled(code));
}

void CAutoDepositPage::OnFormatChange() {
    Layout();
    if (!depositsettings_isHeadOffice(FormatCode()) || !input(15)->GetValueStr().empty())
        return;
    HeadOfficeNumbers numbers = depositsettings_headOfficeNumbers(g_micrSettings);
    if (g_micrSettings.transit[0]) {
        input(13)->SetValue(numbers.transit);
        input(14)->SetValue(numbers.institution);
    }
    if (g_micrSettings.onUs[0])
        input(15)->SetValue(numbers.account);
    if (!numbers.clientName.empty()) {
        input(3)->SetValue(numbers.clientName);
        m_changed.insert(3);
    }
}

bool CAutoDepositPage::IsChanged() {
    for (int line = 2; line <= 11; ++line)
        if (m_changed.count(line))
            return true;
    for (int line : {1, 12, 13, 14, 15, 16, 17, 18})
        if (ControlValue(line) != m_stored[static_cast<size_t>(line)])
            return true;
    return false;
}

bool CAutoDepositPage::Save() {
    if (!IsChanged())
        return true;
    // The lines are set in shared memory before the write, so the old ones are kept to put back if
    // it fails.
    BankSettingsLines before;
    for (int line = 1; line <= kBankSettingsLines; ++line)
        before[static_cast<size_t>(line)] = paydepinfo_line(line);
    for (int line = 1; line <= kBankSettingsLines; ++line)
        paydepinfo_setLine(line, ControlValue(line));
    std::string error;
    if (paydepinfo_write(&error) != 0) {
        for (int line = 1; line <= kBankSettingsLines; ++line)
            paydepinfo_setLine(line, before[static_cast<size_t>(line)]);
        msg_box(writeFailure(error));
        return false;
    }
    for (int line : {1, 12, 13, 14, 15, 16, 17, 18})
        m_stored[static_cast<size_t>(line)] = paydepinfo_line(line);
    m_changed.clear();
    return true;
}
