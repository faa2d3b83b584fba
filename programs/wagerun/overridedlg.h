#pragma once
// "Override": one cheque override of a payment, enabled or not, with its value; for a deduction
// with the deduction's setup beside it.

#include "chequedetails.h"

#include <QDialog>

class CQOR_Input;
class QComboBox;
class QGroupBox;
class QLabel;

class COverrideDlg : public QDialog {
    Q_OBJECT
public:
    explicit COverrideDlg(const OverrideValues& values, QWidget* parent = nullptr);

    // The values as OK left them.
    const OverrideValues& Values() const { return m_values; }
    void accept() override;

    QComboBox* enabledCombo() const { return m_enabled; }
    CQOR_Input* valueInput() const { return m_value; }
    QComboBox* choiceCombo() const { return m_choice; }
    QLabel* setupText() const { return m_setupText; }

private:
    void OnEnabledChanged();

    OverrideValues m_values;
    QComboBox* m_enabled = nullptr;
    CQOR_Input* m_value = nullptr;
    QComboBox* m_choice = nullptr; // EI week, wages insurable and payment type
    QGroupBox* m_setup = nullptr;
    QLabel* m_setupText = nullptr;
};
