/*
 * Shows the cheque-face settings in g_micrSettings and lets the user edit them in place.
 * Initialize fills the two lists, reads the settings, shows them and locks the controls. A single
 * button then switches between two states held in m_editing: the first click unlocks the controls,
 * the next copies them into the settings and writes the file. slotOf ties each input number to its
 * place in the settings for both showing and saving.
 */
#include "micrsetuppage.h"

#include "combobox.h"
#include "datapath.h"
#include "input.h"
#include "msgseam.h"
#include "paymicr.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

struct Field {
    const char* group;
    const char* label;
    int width;
};
// The row index is the input number that slotOf maps, so the order here must match it. Rows of one
// group must also stay together, because the constructor opens a new box whenever the group name
// changes.
const Field kFields[CMicrSetupPage::kInputs] = {
    {"Company", "Name", 25},    {"Company", "Name 2", 25},    {"Company", "Address", 25},
    {"Company", "Address 2", 25}, {"Company", "Phone", 12},   {"Company", "Fax", 12},
    {"Bank", "Name", 25},       {"Bank", "Branch", 25},       {"Bank", "Address", 25},
    {"Bank", "Address 2", 25},  {"Bank", "Postal Code", 7},   {"Bank", "Transit", 10},
    {"Bank", "ON US Code", 20}};

// Where input n keeps its value in the settings.
char* slotOf(MicrSettings& s, int n, size_t* size) {
    if (n < 6) {
        *size = sizeof s.company[0];
        return s.company[n + 1];
    }
    if (n < 11) {
        *size = sizeof s.bank[0];
        return s.bank[n - 5];
    }
    if (n == 11) {
        *size = sizeof s.transit;
        return s.transit;
    }
    *size = sizeof s.onUs;
    return s.onUs;
}

} // namespace

CMicrSetupPage::CMicrSetupPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    QGridLayout* grid = nullptr;
    QString current;
    int row = 0;
    for (int n = 0; n < kInputs; ++n) {
        // current starts empty, so the first row always opens a box and grid is set before it is
        // used.
        if (current != kFields[n].group) {
            current = kFields[n].group;
            auto* box = new QGroupBox(current, this);
            grid = new QGridLayout(box);
            layout->addWidget(box);
            row = 0;
        }
        auto* in = new CQOR_Input(this);
        // Input 10 is the bank's postal code, the one field here forced to upper case.
        in->SetFormat('@', kFields[n].width, n == 10 ? CQOR_Input::FlagUpperOn : 0);
        in->setObjectName(QString("micr%1").arg(n));
        grid->addWidget(new QLabel(kFields[n].label, this), row, 0);
        grid->addWidget(in, row++, 1);
        m_inputs[static_cast<size_t>(n)] = in;
    }
    auto* box = new QGroupBox("Cheque", this);
    grid = new QGridLayout(box);
    m_borders = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    m_signatures = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    grid->addWidget(new QLabel("Print Borders", this), 0, 0);
    grid->addWidget(m_borders, 0, 1);
    grid->addWidget(new QLabel("Signature Lines", this), 1, 0);
    grid->addWidget(m_signatures, 1, 1);
    layout->addWidget(box);
    m_modify = new QPushButton("Modify", this);
    layout->addWidget(m_modify, 0, Qt::AlignLeft);
    layout->addStretch(1);
    connect(m_modify, &QPushButton::clicked, this, [this] { OnModify(); });
}

void CMicrSetupPage::Initialize() {
    m_borders->AddItem("0", "No");
    m_borders->AddItem("1", "Yes");
    // The stored value is one less than the number shown: 0 stands for one signature line and 1
    // for two.
    m_signatures->AddItem("0", "1");
    m_signatures->AddItem("1", "2");
    paymicr_read();
    // Follows both the list entries and the read, as it selects among the former and shows the
    // latter.
    ShowValues();
    EnableControls(false);
    m_editing = false;
}

void CMicrSetupPage::ShowValues() {
    MicrSettings& s = g_micrSettings;
    for (int n = 0; n < kInputs; ++n) {
        size_t size = 0;
        input(n)->SetValue(slotOf(s, n, &size));
    }
    m_borders->SetValueInt(s.printBorders);
    m_signatures->SetValueInt(s.twoSignatureLines);
}

// Leaves the Modify button alone, since it must stay usable in both states.
void CMicrSetupPage::EnableControls(bool on) {
    for (CQOR_Input* in : m_inputs)
        in->EnableInput(on);
    m_borders->setEnabled(on);
    m_signatures->setEnabled(on);
}

void CMicrSetupPage::OnModify() {
    if (!m_editing) {
        EnableControls(true);
        m_modify->setText("Save");
        m_editing = true;
        return;
    }
    // Kept because the inputs are copied straight into the global settings before the write is
    // known to succeed.
    MicrSettings before = g_micrSettings;
    MicrSettings& s = g_micrSettings;
    for (int n = 0; n < kInputs; ++n) {
        size_t size = 0;
        char* slot = slotOf(s, n, &size);
        std::snprintf(slot, size, "%s", input(n)->GetValueStr().c_str());
    }
    s.printBorders = m_borders->GetValueInt();
    s.twoSignatureLines = m_signatures->GetValueInt();
    std::string error;
    if (paymicr_write(&error) != 0) {
        // The record keeps what the file holds; the page keeps what was typed, to save again.
        g_micrSettings = before;
        char text[4096 + 512];
        std::snprintf(text, sizeof text, "Could not write %s\n\n%s", db_makeFileName("paymicr"), error.c_str());
        msg_box(text);
        // Returns with m_editing still true and the button still reading "Save", so the next click
        // tries the write again.
        return;
    }
    EnableControls(false);
    m_modify->setText("Modify");
    m_editing = false;
}
