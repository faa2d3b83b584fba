/*
 * Offers three ways to process a batch of payments, each a radio button with its description
 * underneath. A click passes the option's number to OnOption, which leaves that option's
 * description as the one enabled and stores the mode that Mode() returns. Process accepts the
 * dialog and Cancel rejects it, so the caller reads Mode() after an accepted result.
 */
#include "processpaymentsdlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CProcessPaymentsDlg::CProcessPaymentsDlg(int payments, QWidget* parent) : QDialog(parent) {
    setFont(QFont("Tahoma", 10));
    setWindowTitle(QString("Process %1 Payment%2").arg(payments).arg(payments == 1 ? "" : "s"));
    // The order here is the numbering: entry i becomes mode i + 1, so "Test Run" at index 2 is
    // mode 3 and must match ProcessMode's values.
    const char* titles[] = {"Update and Print", "Update without Printing", "Test Run"};
    const char* texts[] = {"- Perform all payroll calculations\n- Print cheques or stubs\n- Prompt to Update Employee "
                           "Records after Printing\n",
                           "- Perform all payroll calculations\n- Update Employee Records without Printing\n",
                           "- Perform all payroll calculations\n- Print cheques or stubs\n- Do not update Employee "
                           "Records\n"};
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 3; ++i) {
        m_options[i] = new QRadioButton(titles[i], this);
        m_labels[i] = new QLabel(texts[i], this);
        layout->addWidget(m_options[i]);
        layout->addWidget(m_labels[i]);
        connect(m_options[i], &QRadioButton::clicked, this, [this, i] { OnOption(i + 1); });
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("Process", QDialogButtonBox::AcceptRole)->setObjectName("process");
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_options[0]->setChecked(true);
    // setChecked does not emit clicked, so the starting state needs this call.
    OnOption(1);
}

void CProcessPaymentsDlg::OnOption(int mode) {
    for (QLabel* label : m_labels)
        label->setEnabled(false);
    m_labels[mode - 1]->setEnabled(true);
    m_mode = static_cast<ProcessMode>(mode);
}
