/*
 * Finds out which submission is to be undone and how many entries that covers, without undoing
 * anything itself. Changes to the inputs lead to Recount, which sets the number, the count and the
 * text together. OK counts once more and closes the dialog only when there is something to undo;
 * the chosen date is stored at that point, so Date() is empty until then.
 */
#include "undogenerationdlg.h"

#include "datetext.h"
#include "depositbatch.h"
#include "input.h"
#include "msgseam.h"

#include <QDialogButtonBox>
#include <QLabel>

#include <cstdio>
#include <cstdlib>

CUndoGenerationDlg::CUndoGenerationDlg(bool headOffice, QWidget* parent) : QDialog(parent), m_headOffice(headOffice) {
    setWindowTitle("Undo Generation");
    auto* dateLabel = new QLabel("Submission Date", this);
    m_date = new CQOR_Input(this);
    m_date->SetFormat('G', 8, CQOR_Input::FlagCalendar);
    auto* numberLabel = new QLabel("Submission", this);
    m_numberInput = new CQOR_Input(this);
    if (headOffice) {
        m_numberInput->SetFormat('@', 3, 0);
        m_numberInput->SetValue("Any");
        m_numberInput->setReadOnly(true);
        m_number = 0;
    } else {
        m_numberInput->SetFormat('B', 1, 0);
        m_numberInput->SetValueInt(1);
    }
    m_text = new QLabel(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CUndoGenerationDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CUndoGenerationDlg::reject);
    dateLabel->setGeometry(16, 16, 130, 24);
    m_date->setGeometry(150, 16, 120, 24);
    numberLabel->setGeometry(16, 48, 130, 24);
    m_numberInput->setGeometry(150, 48, 50, 24);
    m_text->setGeometry(16, 84, 320, 30);
    buttons->setGeometry(16, 124, 320, 32);
    setFixedSize(352, 168);
    m_date->SetChangeCallback([this](CQOR_Input*) { Recount(); });
    if (!headOffice)
        m_numberInput->SetChangeCallback([this](CQOR_Input*) { Recount(); });
    // Set only now, because Recount needs both inputs and the text label to exist. The call after
    // it fills the text whether or not setting the value runs the callback.
    m_date->SetValue(date_today());
    Recount();
}

void CUndoGenerationDlg::SetDate(const std::string& date) {
    m_date->SetValue(date);
    Recount();
}

void CUndoGenerationDlg::SetNumber(int number) {
    // The input holds the word "Any" in this mode and has to keep it.
    if (m_headOffice)
        return;
    m_numberInput->SetValueInt(number);
    Recount();
}

void CUndoGenerationDlg::Recount() {
    const std::string date = m_date->GetValueStr();
    m_number = m_headOffice ? 0 : std::atoi(m_numberInput->GetValueStr().c_str());
    // A blank number reads as 0, which would ask for every submission of the date, so outside
    // head-office mode anything below 1 counts as no entries.
    m_count = date.empty() || (!m_headOffice && m_number < 1)
                  ? 0
                  : static_cast<int>(depositBatch_submitted(date.c_str(), m_number).size());
    char text[96];
    std::snprintf(text, sizeof text, "This program is about to undo %d entries", m_count);
    m_text->setText(text);
}

void CUndoGenerationDlg::accept() {
    Recount();
    if (m_count == 0) {
        msg_box("There are no entries to Undo", "Undo");
        return;
    }
    m_chosenDate = m_date->GetValueStr();
    QDialog::accept();
}
