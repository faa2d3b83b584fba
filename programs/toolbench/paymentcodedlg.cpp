/*
 * Edits one pay code: Load turns the record's one-letter fields into list choices, and Store turns
 * the choices back into fields. The insurable lists depend on the type, so both Load and
 * OnTypeChange pass through paycode_typeRule and ShowFlags, which set the values and lock or
 * unlock the lists together. Nothing reaches the file before Save, where accept updates an
 * existing record with one write, or adds a new one with two writes held in one group.
 */
#include "paymentcodedlg.h"

#include "dberror.h"
#include "combobox.h"
#include "input.h"
#include "isam.h"
#include "msgseam.h"
#include "paycodefile.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

CQOR_ComboBox* yesNoList(QWidget* parent) {
    auto* list = new CQOR_ComboBox(parent, CQOR_ComboBox::KindDropList);
    list->AddItem("Y", "Yes");
    list->AddItem("N", "No");
    return list;
}

// Null and empty text both read as a blank, so callers can compare a single character without
// testing the pointer first.
char firstOf(const char* text) {
    return text && *text ? text[0] : ' ';
}

} // namespace

CPaymentCodeDlg::CPaymentCodeDlg(QWidget* parent, CPayCodeFile& file, bool isNew)
    : QDialog(parent), m_file(file), m_new(isNew) {
    setWindowTitle("Payment Code");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    m_title = new CQOR_Input(this);
    m_title->SetFormat('@', 20, 0);
    form->addRow(new QLabel("Payment Code Title", this), m_title);
    m_hours = yesNoList(this);
    form->addRow(new QLabel("Hours Insurable", this), m_hours);
    m_wages = yesNoList(this);
    form->addRow(new QLabel("Wages Insurable", this), m_wages);
    m_type = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    m_type->AddItem("N", "Standard");
    m_type->AddItem("S", "Salary");
    m_type->AddItem("C", "Commission");
    m_type->AddItem("B", "Banked Hours");
    form->addRow(new QLabel("Type", this), m_type);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    m_save = new QPushButton("Save", this);
    m_deactivate = new QPushButton("Deactivate", this);
    m_cancel = new QPushButton("Cancel", this);
    for (QPushButton* b : {m_save, m_deactivate, m_cancel})
        buttons->addWidget(b);
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &CPaymentCodeDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CPaymentCodeDlg::reject);
    connect(m_deactivate, &QPushButton::clicked, this, [this] { OnDeactivate(); });
    m_type->SetSelChangeCallback([this](CQOR_ComboBox*) { OnTypeChange(); });
    Load();
}

void CPaymentCodeDlg::Load() {
    // A new code keeps these starting flags and type 'N'; only a stored record replaces them.
    InsurableFlags stored;
    char type = 'N';
    if (m_new) {
        m_title->SetValue("");
        m_active = true;
    } else {
        m_title->SetValue(m_file.GetField(PC_NAME));
        // Anything but 'Y' reads as 'N', so a blank flag shows as No.
        stored.hours = firstOf(m_file.GetField(PC_HOURS_FLAG)) == 'Y' ? 'Y' : 'N';
        stored.wages = firstOf(m_file.GetField(PC_WAGES_FLAG)) == 'Y' ? 'Y' : 'N';
        const char t = firstOf(m_file.GetField(PC_TYPE));
        // A type outside the list's four codes falls back to 'N', so the list has an entry to
        // select.
        type = t == 'S' || t == 'C' || t == 'B' ? t : 'N';
        // The test runs the other way from the insurable flags: only 'N' means inactive, so a
        // blank flag counts as active.
        m_active = firstOf(m_file.GetField(PC_ACTIVE_FLAG)) != 'N';
    }
    m_type->SetValue(std::string(1, type));
    // A stored record goes through the type rule with false as its last argument, where a change
    // of type by the user passes true. A new one shows the starting flags as they are.
    ShowFlags(m_new ? stored : paycode_typeRule(type, stored, false));
    // The first two codes are the regular and overtime pay every pay run needs.
    m_deactivate->setEnabled(!m_new && std::atoi(m_file.GetField(PC_ID)) >= 3);
    ShowActiveState();
}

void CPaymentCodeDlg::Store() {
    // Only the record in memory changes here; accept does the writing afterwards.
    m_file.SetField(PC_NAME, m_title->GetValueStr().c_str());
    m_file.SetField(PC_HOURS_FLAG, m_hours->GetValue());
    m_file.SetField(PC_WAGES_FLAG, m_wages->GetValue());
    m_file.SetField(PC_TYPE, m_type->GetValue());
    m_file.SetField(PC_ACTIVE_FLAG, m_active ? "Y" : "N");
}

void CPaymentCodeDlg::ShowFlags(const InsurableFlags& flags) {
    m_hours->SetValue(std::string(1, flags.hours));
    m_wages->SetValue(std::string(1, flags.wages));
    m_hours->setEnabled(flags.hoursEnabled);
    m_wages->setEnabled(flags.wagesEnabled);
}

void CPaymentCodeDlg::ShowActiveState() {
    m_deactivate->setText(m_active ? "Deactivate" : "Reactivate");
}

void CPaymentCodeDlg::OnTypeChange() {
    // The rule gets the choices now on screen, not the stored ones, so changes made since Load are
    // what it works from.
    InsurableFlags now;
    now.hours = firstOf(m_hours->GetValue());
    now.wages = firstOf(m_wages->GetValue());
    ShowFlags(paycode_typeRule(firstOf(m_type->GetValue()), now, true));
}

void CPaymentCodeDlg::OnDeactivate() {
    if (m_active) {
        // No is the preset answer here, so pressing Enter by habit does not deactivate the code.
        if (msg_box("Deactivating a Payment Code removes it from being configured or used, however it will "
                    "continue to be reported on in T4 Slips if historical data exists\n\nAre you sure you wish "
                    "to deactivate?",
                    "Deactivate", MsgYesNo, AnswerNo) != AnswerYes)
            return;
    } else if (msg_box("Reactivate this Payment Code?", "Reactivate", MsgYesNo) != AnswerYes) {
        return;
    }
    // Only the dialog's own flag turns over. The record gets it from Store, so Cancel drops the
    // change.
    m_active = !m_active;
    ShowActiveState();
}

void CPaymentCodeDlg::accept() {
    if (!m_title->CheckRequired("Payment Code Title", 2, 1))
        return;
    if (m_new) {
        // Clears what the previously current record left in the fields, so that fields Store does
        // not set cannot carry over into the new code.
        m_file.ClearFields();
        m_active = true;
    }
    Store();
    // An existing code already has its identifier, so one write is enough and no group is needed.
    // If it fails, the dialog stays open.
    if (!m_new) {
        if (!m_file.WriteRecord(false))
            return;
        QDialog::accept();
        return;
    }
    // The record and its identifier reach the file together.
    isam_beginGroup();
    // The identifier is made from PC_AUTO_ID as it stands after the first write, so the record is
    // added first, then given PC_ID and written again as an update.
    bool written = m_file.WriteRecord(true);
    if (written) {
        m_file.SetField(PC_ID, codetable_payCodeId(m_file.GetFieldInt(PC_AUTO_ID)).c_str());
        written = m_file.WriteRecord(false);
    }
    // If either write failed, the group is dropped, so no record is left behind without its
    // identifier.
    if (!written) {
        isam_abortGroup();
        return;
    }
    if (isam_commitGroup() != 0) {
        // Refused whole (a full disk): the dialog stays, with its values, for another try.
        db_reportError(m_file.GetTableName(), 3);
        return;
    }
    QDialog::accept();
}
