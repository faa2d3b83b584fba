#pragma once
// "Add Cheque": a cheque written by hand, checked input by input before it is taken.

#include "payrunlines.h"

#include <QDialog>

class CQOR_ComboBox;
class CQOR_Input;

class CAddChequeDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAddChequeDlg(QWidget* parent = nullptr);

    // OK: the checks in order (cheque number, employee on file, date, amount); each failing one
    // shows its input's message and keeps the dialog open.
    void OnOK();
    const ChequeListRecord& cheque() const { return m_cheque; }

    CQOR_Input* number() const { return m_number; }
    CQOR_Input* employee() const { return m_employee; }
    CQOR_Input* date() const { return m_date; }
    CQOR_Input* account() const { return m_account; }
    CQOR_Input* amount() const { return m_amount; }

private:
    CQOR_Input* m_number = nullptr;
    CQOR_Input* m_employee = nullptr;
    CQOR_Input* m_date = nullptr;
    CQOR_Input* m_account = nullptr;
    CQOR_Input* m_amount = nullptr;
    ChequeListRecord m_cheque;
};
