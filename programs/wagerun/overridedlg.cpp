/*
 * Edits one cheque override on a private copy of the values it is given. The constructor picks the
 * editor, a two-entry list for three override numbers and an amount input for the others, and
 * OnEnabledChanged keeps that editor in step with the No/Yes list. Only accept writes the editors
 * back into the copy, so after Cancel Values() still returns what was passed in.
 */
#include "overridedlg.h"

#include "input.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

COverrideDlg::COverrideDlg(const OverrideValues& values, QWidget* parent) : QDialog(parent), m_values(values) {
    setWindowTitle("Override");
    setFont(QFont("Tahoma", 10));
    auto* form = new QFormLayout;
    m_enabled = new QComboBox(this);
    m_enabled->addItems({"No", "Yes"});
    m_enabled->setCurrentIndex(values.enabled ? 1 : 0);
    form->addRow("Override Enabled", m_enabled);

    // The amount input is made even when a list replaces it, since OnEnabledChanged uses it
    // without a null test.
    m_value = new CQOR_Input(this);
    m_value->SetFormat('C', 10, 0);
    m_value->SetDecimals(2);
    m_value->SetValueDouble(values.value, 2);
    const char* const* choices = nullptr;
    static const char* const week[] = {"Current", "Prior"};
    static const char* const insurable[] = {"Yes", "No"};
    static const char* const payment[] = {"Cheque", "Auto Deposit"};
    if (values.number == CheqOvEiWeek)
        choices = week;
    else if (values.number == CheqOvWagesInsurable)
        choices = insurable;
    else if (values.number == CheqOvPaymentType)
        choices = payment;
    // The stored value is the entry's position, so for wages insurable 0 means Yes and 1 means No.
    // A value that truncates to anything but 1 shows the first entry.
    if (choices) {
        m_choice = new QComboBox(this);
        m_choice->addItem(choices[0], 0);
        m_choice->addItem(choices[1], 1);
        const int code = static_cast<int>(values.value);
        m_choice->setCurrentIndex(code == 1 ? 1 : 0);
        m_value->hide();
        form->addRow("Override Value", m_choice);
    } else {
        form->addRow("Override Value", m_value);
    }

    m_setup = new QGroupBox("Deduction Setup", this);
    auto* setupBox = new QVBoxLayout(m_setup);
    m_setupText = new QLabel(m_setup);
    m_setupText->setFont(QFont("Courier New", 9));
    setupBox->addWidget(m_setupText);
    if (values.showDeduction)
        m_setupText->setText(QString::fromStdString(chequedetails_deductionSetupText(values)));
    else
        m_setup->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &COverrideDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COverrideDlg::reject);
    // Connected only now, so that setting the first index above cannot run the slot before the
    // editors exist.
    connect(m_enabled, &QComboBox::currentIndexChanged, this, &COverrideDlg::OnEnabledChanged);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(m_setup);
    main->addWidget(buttons);
    // Run once by hand to bring the editors in line with the starting state.
    OnEnabledChanged();
}

void COverrideDlg::OnEnabledChanged() {
    const bool on = m_enabled->currentIndex() == 1;
    m_value->setEnabled(on);
    if (m_choice)
        m_choice->setEnabled(on);
    // Switching off clears the value, so a disabled override is stored as 0. Switching on again
    // does not bring the earlier value back: 12.50 turned off and on shows 0.
    if (!on) {
        m_value->SetValueDouble(0, 2);
        if (m_choice)
            m_choice->setCurrentIndex(0);
    }
}

void COverrideDlg::accept() {
    m_values.enabled = m_enabled->currentIndex() == 1;
    m_values.value = m_choice ? m_choice->currentData().toInt() : m_value->GetValueDouble();
    QDialog::accept();
}
