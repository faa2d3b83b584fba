#pragma once
// "Advance": one employee (active employees only) and the amount to advance.

#include <QDialog>

#include <string>

class CQOR_ComboBox;
class CQOR_Input;

// The active employees (no termination date) in name order, "%-5.5s - %s", coded by number.
void advance_fillEmployees(CQOR_ComboBox* combo);

struct AdvanceChoice {
    std::string employee;
    double amount = 0;
};

class CAdvanceDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAdvanceDlg(AdvanceChoice* choice, QWidget* parent = nullptr);
    // The checks; the choice stored and OK when they pass, the dialog left open otherwise.
    void accept() override;

    CQOR_ComboBox* employeeCombo() const { return m_employee; }
    CQOR_Input* amountInput() const { return m_amount; }

private:
    AdvanceChoice* m_choice;
    CQOR_ComboBox* m_employee = nullptr;
    CQOR_Input* m_amount = nullptr;
};
