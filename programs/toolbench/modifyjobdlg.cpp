/*
 * Builds the job dialog, fills it from the job file's current record slots and writes them back
 * once OK has passed its checks. The constructor ends by calling Load; accept checks the inputs,
 * calls Store to move them into the slots, and then has payjobm_saveRecord write the record. The
 * slots are reached through free functions and are not owned by the dialog, so for an edit the
 * wanted job must already be current when the dialog is constructed.
 */
#include "modifyjobdlg.h"

#include "codetables.h"
#include "input.h"
#include "isam.h"
#include "msgseam.h"
#include "payjobm.h"
#include "sessionenvironment.h"
#include "text.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>
#include <string>

namespace {

constexpr int kJobNumberLength = 7;

// The job number as its key holds it: blank-padded to 7.
std::string jobKey(const std::string& number) {
    // Cut first, then padded, so the key has exactly 7 characters: "123456789" gives "1234567",
    // and "12" gives "12" and five blanks.
    std::string key = number.substr(0, kJobNumberLength);
    key.resize(kJobNumberLength, ' ');
    return key;
}

} // namespace

CModifyJobDlg::CModifyJobDlg(QWidget* parent, bool isNew) : QDialog(parent), m_new(isNew) {
    setWindowTitle("Modify Job");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    auto input = [&](const char* label, char type, int length) {
        auto* in = new CQOR_Input(this);
        in->SetFormat(type, length, 0);
        form->addRow(new QLabel(label, this), in);
        return in;
    };
    m_number = input("Job Number", 'B', kJobNumberLength);
    m_description = input("Description", '@', 25);
    m_account = input("GL Account", 'E', 7);
    if (!g_session.payAlone)
        m_account->SetSearchType(10);
    m_month = input("Current Month", 'C', 9);
    m_month->SetDecimals(2);
    m_year = input("Current Year", 'C', 10);
    m_year->SetDecimals(2);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    m_ok = new QPushButton("OK", this);
    m_cancel = new QPushButton("Cancel", this);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &CModifyJobDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CModifyJobDlg::reject);
    Load();
}

void CModifyJobDlg::Load() {
    // The slots are emptied as soon as the dialog is built, so after Cancel on a new job they no
    // longer hold the job that was current before.
    if (m_new) {
        payjobm_record().clearSlots();
        return;
    }
    m_number->SetValue(payjobm_field(JOB_NUMBER));
    // The number is the record's key, so for an existing job it is shown but locked; Store leaves
    // its slot alone as well.
    m_number->EnableInput(false);
    m_description->SetValue(payjobm_field(JOB_DESCRIPTION));
    m_account->SetValue(payjobm_field(JOB_ACCOUNT));
    // The totals are stored as cents and shown as amounts with two decimals; Store converts them
    // back with job_centsText.
    m_month->SetValueDouble(job_amountOfCents(payjobm_field(JOB_MONTH_CENTS)), 2);
    m_year->SetValueDouble(job_amountOfCents(payjobm_field(JOB_YEAR_CENTS)), 2);
}

void CModifyJobDlg::Store() {
    auto put = [](int field, const std::string& text) {
        // The limit is one more than the field's width, which leaves room for the closing zero
        // after a text that fills the field.
        text_copyBounded(payjobm_field(field), text.c_str(), payjobm_record().width(field) + 1);
    };
    if (m_new)
        put(JOB_NUMBER, text_trimmedRight(m_number->GetValueStr()));
    put(JOB_DESCRIPTION, m_description->GetValueStr());
    put(JOB_ACCOUNT, m_account->GetValueStr());
    put(JOB_MONTH_CENTS, job_centsText(m_month->GetValueDouble()));
    put(JOB_YEAR_CENTS, job_centsText(m_year->GetValueDouble()));
}

void CModifyJobDlg::accept() {
    if (m_new) {
        // An empty number input reads 0, which is no job number either.
        if (m_number->IsEmpty(1)) {
            msg_box("Job Number cannot be empty");
            m_number->setFocus();
            return;
        }
        // The lookup uses the same blank-padded form as the key, and a result other than 0 counts
        // as a job already there. It runs before Store, so a refused number never reaches the
        // slots.
        if (EQLKEY(PAYJOBM_KEY, jobKey(text_trimmedRight(m_number->GetValueStr())).c_str()) != 0) {
            msg_box("Job Number already exists", "Job Exists");
            m_number->setFocus();
            return;
        }
    }
    // The pay run posts each job's lines to its account, on either road.
    if (!m_account->CheckRequired("GL Account", 2, 1))
        return;
    // The slots must be filled before the save, which is given no values of its own, only 1 for a
    // new job or 0 for an existing one.
    Store();
    payjobm_saveRecord(m_new ? 1 : 0);
    QDialog::accept();
}
