/*
 * Asks for the submission date and shows the number that goes with it. A change of date leads
 * through DateChanged to depositBatch_nextSubmissionNumber, and accept stores the date and number
 * for the caller.
 */
#include "generatesubmissiondlg.h"

#include "datetext.h"
#include "depositbatch.h"
#include "input.h"
#include "msgseam.h"

#include <QDialogButtonBox>
#include <QLabel>

#include <cstdio>

CGenerateSubmissionDlg::CGenerateSubmissionDlg(int entries, bool headOffice, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Generate Submission File");
    auto* dateLabel = new QLabel("Submission Date", this);
    m_date = new CQOR_Input(this);
    m_date->SetFormat('G', 8, CQOR_Input::FlagCalendar);
    auto* numberLabel = new QLabel("Submission Number", this);
    m_numberInput = new CQOR_Input(this);
    m_numberInput->SetFormat('B', 1, 0);
    // The number follows from the date and the submissions already made on it, so the user cannot
    // type one.
    m_numberInput->setReadOnly(true);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    char text[160];
    std::snprintf(text, sizeof text, "This program is about to process %d entries %s", entries,
                  headOffice ? "to Head Office" : "into a Bank submission file");
    m_text->setText(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGenerateSubmissionDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CGenerateSubmissionDlg::reject);
    dateLabel->setGeometry(16, 16, 130, 24);
    m_date->setGeometry(150, 16, 120, 24);
    numberLabel->setGeometry(16, 48, 130, 24);
    m_numberInput->setGeometry(150, 48, 40, 24);
    m_text->setGeometry(16, 84, 320, 44);
    buttons->setGeometry(16, 136, 320, 32);
    setFixedSize(352, 180);
    m_date->SetChangeCallback([this](CQOR_Input*) { DateChanged(); });
    // Comes last because it fills m_numberInput through DateChanged, so that field has to exist by
    // then.
    SetDate(date_today());
}

void CGenerateSubmissionDlg::SetDate(const std::string& date) {
    m_date->SetValue(date);
    DateChanged();
}

void CGenerateSubmissionDlg::DateChanged() {
    const std::string date = m_date->GetValueStr();
    // An empty date shows 1 without a lookup; accept refuses it anyway.
    m_number = date.empty() ? 1 : depositBatch_nextSubmissionNumber(date.c_str());
    m_numberInput->SetValueInt(m_number);
}

void CGenerateSubmissionDlg::accept() {
    const std::string date = m_date->GetValueStr();
    // A nonzero result from date_check rejects the date. Returning before QDialog::accept keeps
    // the dialog open and m_chosenDate unchanged.
    if (date.empty() || date_check(date.c_str()) != 0) {
        msg_box("Please enter a date");
        return;
    }
    m_chosenDate = date;
    // Looked up again because another submission may have been made for this date while the dialog
    // was open.
    m_number = depositBatch_nextSubmissionNumber(date.c_str());
    QDialog::accept();
}
