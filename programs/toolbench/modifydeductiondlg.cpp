/*
 * Edits one deduction, either the file's current record or a new one. The constructor builds the
 * controls and ends with Load, which reads the record's fields into them; Store does the reverse,
 * and accept validates, stores and writes. Nothing reaches the file before accept, so cancelling
 * drops all edits, including a changed active state. For an existing deduction the file object
 * must already be on its record when the dialog is constructed.
 */
#include "modifydeductiondlg.h"

#include "dberror.h"
#include "codetables.h"
#include "combobox.h"
#include "deductionfile.h"
#include "deductionrulelists.h"
#include "input.h"
#include "isam.h"
#include "msgseam.h"
#include "sessionenvironment.h"
#include "text.h"
#include "utilityfiles.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CModifyDeductionDlg::CModifyDeductionDlg(QWidget* parent, CDeductionFile& file, bool isNew)
    : QDialog(parent), m_file(file), m_new(isNew) {
    setWindowTitle("Modify Deduction");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    m_title = new CQOR_Input(this);
    m_title->SetFormat('@', 20, 0);
    form->addRow(new QLabel("Deduction Title", this), m_title);
    m_account = new CQOR_Input(this);
    // With payAlone the account is a plain formatted input; otherwise it is set up as a ledger
    // account, which accept then checks.
    if (g_session.payAlone)
        m_account->SetFormat('E', 7, 0);
    else
        m_account->SetupGLAccountInput(CPayUtilitiesFiles::kGlAccountKey, 0, nullptr);
    form->addRow(new QLabel("GL Account", this), m_account);

    // The settings show the blank rule empty in the short list; the employee program words it.
    m_rules = new CDeductionRuleLists(this);
    m_rules->Fill("");
    form->addRow(new QLabel("Default Rule", this), m_rules);

    m_maximum = new CQOR_Input(this);
    m_maximum->SetFormat('@', 7, 0);
    form->addRow(new QLabel("Default Maximum", this), m_maximum);
    m_t4Type = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    m_t4Type->AddItem("N", "N/A");
    m_t4Type->AddItem("A", "Allowance");
    m_t4Type->AddItem("B", "Taxable Benefit");
    form->addRow(new QLabel("T4 Type", this), m_t4Type);
    m_t4Box = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    m_t4Box->AddItem("", "N/A");
    m_t4Box->AddItem("30", "30 - Housing");
    m_t4Box->AddItem("32", "32 - Travel");
    m_t4Box->AddItem("34", "34 - Auto");
    m_t4Box->AddItem("36", "36 - Loans");
    m_t4Box->AddItem("38", "38 - Stocks");
    m_t4Box->AddItem("40", "40 - Other Benefits");
    m_t4Box->SetInfoTip("T4 Box", "See CRA deduction guide", 1120);
    form->addRow(new QLabel("T4 Box Number", this), m_t4Box);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    m_save = new QPushButton("Save", this);
    m_deactivate = new QPushButton("Deactivate", this);
    m_cancel = new QPushButton("Cancel", this);
    for (QPushButton* b : {m_save, m_deactivate, m_cancel})
        buttons->addWidget(b);
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &CModifyDeductionDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CModifyDeductionDlg::reject);
    connect(m_deactivate, &QPushButton::clicked, this, [this] { OnDeactivate(); });
    // Comes last because Load sets values in all the controls created above.
    Load();
}

void CModifyDeductionDlg::Load() {
    m_title->SetValue(m_new ? "" : m_file.GetField(DED_NAME));
    m_account->SetValue(m_new ? "" : m_file.GetField(DED_GL_ACCOUNT));
    // A new deduction takes nothing from the file, whose fields may still hold another record; it
    // starts on the first rule.
    if (m_new)
        m_rules->SelectFirst();
    else
        m_rules->SelectCode(text_trimmedRight(m_file.GetField(DED_DEFAULT_RULE)));
    m_maximum->SetValue(m_new ? "" : m_file.GetField(DED_DEFAULT_MAX));
    const std::string t4Type = m_new ? "" : m_file.GetField(DED_T4_TYPE);
    // Anything but "A" or "B", blank included, is shown as "N", and saving then stores "N".
    m_t4Type->SetValue(t4Type == "A" || t4Type == "B" ? t4Type : "N");
    m_t4Box->SetValue(m_new ? "" : text_trimmedRight(m_file.GetField(DED_T4_BOX)));
    // Only 'N' means inactive, so a record with a blank flag counts as active.
    m_active = m_new || m_file.GetField(DED_ACTIVE_FLAG)[0] != 'N';
    m_deactivate->setEnabled(!m_new);
    ShowActiveState();
}

// Fills the file object's fields only; WriteRecord in accept puts them on disk.
void CModifyDeductionDlg::Store() {
    m_file.SetField(DED_NAME, m_title->GetValueStr().c_str());
    m_file.SetField(DED_GL_ACCOUNT, m_account->GetValueStr().c_str());
    m_file.SetField(DED_DEFAULT_RULE, m_rules->ChosenCode().c_str());
    m_file.SetField(DED_DEFAULT_MAX, m_maximum->GetValueStr().c_str());
    m_file.SetField(DED_T4_TYPE, m_t4Type->GetValue());
    m_file.SetField(DED_T4_BOX, m_t4Box->GetValue());
    m_file.SetField(DED_ACTIVE_FLAG, m_active ? "Y" : "N");
}

void CModifyDeductionDlg::ShowActiveState() {
    m_deactivate->setText(m_active ? "Deactivate" : "Reactivate");
}

// Changes just m_active and the button text after a confirmation; the flag is stored on Save.
// Deactivating passes AnswerNo to the question, while reactivating passes no such answer.
void CModifyDeductionDlg::OnDeactivate() {
    if (m_active) {
        if (msg_box("Deactivating a Deduction removes it from being configured or used, however it will continue "
                    "to be reported on in T4 Slips if historical data exists\n\nAre you sure you wish to "
                    "deactivate?",
                    "Deactivate", MsgYesNo, AnswerNo) != AnswerYes)
            return;
    } else if (msg_box("Reactivate this Deduction?", "Reactivate", MsgYesNo) != AnswerYes) {
        return;
    }
    m_active = !m_active;
    ShowActiveState();
}

// Runs for the Save button in place of the plain QDialog::accept, which is called only after a
// successful write. Each earlier return keeps the dialog open with its values.
void CModifyDeductionDlg::accept() {
    if (!m_title->CheckRequired("Title", 2, 1))
        return;
    // Without the ledger the account is the payroll's own business.
    if (!g_session.payAlone &&
        (!m_account->CheckRequired("GL Account", 2, 1) || !m_account->CheckValid("GL Account", 2, 1)))
        return;
    if (m_new) {
        // Empties the fields before Store, so that those the dialog does not set carry nothing
        // over from a previously read record.
        m_file.ClearFields();
        m_active = true;
    }
    Store();
    if (!m_new) {
        if (m_file.WriteRecord(false))
            QDialog::accept();
        return;
    }
    // The record and its identifier reach the file together.
    isam_beginGroup();
    // The first write adds the record, and the identifier is then derived from its DED_AUTO_ID.
    // That is why a second write, as an update, is needed to store DED_ID.
    bool written = m_file.WriteRecord(true);
    if (written) {
        m_file.SetField(DED_ID, codetable_deductionId(m_file.GetFieldInt(DED_AUTO_ID)).c_str());
        written = m_file.WriteRecord(false);
    }
    if (!written) {
        // Drops both writes, so no deduction is left in the file without its identifier. m_new
        // stays true, and another Save starts again from cleared fields.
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
