/*
 * Builds a form of three drop lists and hands back, through its getters, the number behind each
 * chosen line. The lists are filled once, in the constructor, from g_payCodeTable and
 * timesheet_jobs(), so a later change to either does not reach an open dialog. The getters read
 * the combos directly and do not know whether the user pressed Process or Cancel, so the caller
 * has to check the dialog's result before using them.
 */
#include "autoprocessdlg.h"

#include "combobox.h"
#include "numtext.h"
#include "paycodetable.h"
#include "timesheetfiles.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAutoProcessDlg::CAutoProcessDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Auto Processing");
    setFont(QFont("Tahoma", 9));
    auto* text =
        new QLabel("Use Auto Processing to automatically assign salaried employees a single time sheet "
                   "entry at their current rate.",
                   this);
    text->setWordWrap(true);

    m_period = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    m_period->setObjectName("payPeriod");
    m_period->AddItemNumber(0, "<All>");
    for (int periods : {10, 12, 13, 24, 26, 52})
        m_period->AddItemNumber(periods, std::to_string(periods));
    m_period->SetValueInt(0);

    m_payCode = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    m_payCode->setObjectName("paymentCode");
    // -1 can stand for all codes because the real ones added below start at 1.
    m_payCode->AddItemNumber(-1, "All Salary");
    // Entry 0 is left out, and the second bound stops the loop at kPayCodeTableSize even if count
    // is larger.
    for (int c = 1; c <= g_payCodeTable.count && c <= kPayCodeTableSize; ++c)
        if (g_payCodeTable.entry[c].type == 'S')
            m_payCode->AddItemNumber(c, g_payCodeTable.entry[c].name);
    m_payCode->SetValueInt(-1);

    m_job = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    m_job->setObjectName("jobNumber");
    m_job->AddItemNumber(0, "<None>");
    // The format pads the number to five places and cuts it there: job 1 shows as "1     -
    // General". The value stored with the line is the full number.
    for (const auto& [number, name] : timesheet_jobs())
        m_job->AddItemNumber(number, num_printf("%-5.5s - %s", std::to_string(number).c_str(), name.c_str()));
    m_job->SetValueInt(0);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Pay Period", this), 0, 0);
    grid->addWidget(m_period, 0, 1);
    grid->addWidget(new QLabel("Payment Code", this), 1, 0);
    grid->addWidget(m_payCode, 1, 1);
    grid->addWidget(new QLabel("Job Number", this), 2, 0);
    grid->addWidget(m_job, 2, 1);

    auto* process = new QPushButton("&Process", this);
    auto* cancel = new QPushButton("&Cancel", this);
    process->setDefault(true);
    connect(process, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(process);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(380, 200);
}

int CAutoProcessDlg::frequency() const {
    return m_period->GetValueInt();
}

int CAutoProcessDlg::payCode() const {
    return m_payCode->GetValueInt();
}

int CAutoProcessDlg::job() const {
    return m_job->GetValueInt();
}
