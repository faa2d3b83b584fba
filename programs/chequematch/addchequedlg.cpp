/*
 * Collects a handwritten cheque and turns it into a ChequeListRecord in the form the cheque list
 * keeps. OnOK checks the inputs, fills the record and accepts, so cheque() is meaningful only
 * after the dialog was accepted. Writing it to the list is left to the caller.
 */
#include "addchequedlg.h"

#include "datetext.h"
#include "input.h"
#include "numtext.h"
#include "paymast.h"
#include "text.h"

#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace {

CQOR_Input* addInput(QWidget* parent, const char* label, int top, char type, int length, const char* name) {
    auto* l = new QLabel(label, parent);
    l->setGeometry(15, top + 3, 110, 20);
    auto* input = new CQOR_Input(parent);
    input->setObjectName(name);
    input->SetFormat(type, length, 0);
    input->setGeometry(130, top, 150, 24);
    return input;
}

} // namespace

CAddChequeDlg::CAddChequeDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Add Cheque");
    resize(310, 230);
    m_number = addInput(this, "Cheque Number", 15, '@', 7, "number");
    m_employee = addInput(this, "Employee", 45, 'A', 5, "employee");
    m_employee->SetSearchType(9);
    m_employee->SetLookupValidation(PAYMAST_ACCOUNT_KEY);
    m_date = addInput(this, "Date", 75, 'G', 6, "date");
    // The format is set again because addInput passes no flags and the date needs its calendar.
    m_date->SetFormat('G', 6, CQOR_Input::FlagCalendar);
    m_date->SetValue(date_today());
    m_account = addInput(this, "Account", 105, 'E', 7, "account");
    m_amount = addInput(this, "Amount", 135, 'D', 9, "amount");
    m_amount->SetDecimals(2);
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    ok->setGeometry(120, 190, 80, 24);
    cancel->setGeometry(210, 190, 80, 24);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CAddChequeDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CAddChequeDlg::OnOK() {
    // The account has no check, so a cheque can be taken with it blank.
    if (!m_number->CheckRequired("Cheque Number", 2, 1) || !m_employee->CheckValid("Employee", 2, 1) ||
        !m_date->CheckRequired("Date", 2, 1) || !m_amount->CheckRequired("Amount", 2, 1))
        return;
    m_cheque = ChequeListRecord{};
    m_cheque.chequeNumber = m_number->GetValueStr();
    char employee[16];
    text_copyBounded(employee, m_employee->GetValue(), sizeof employee);
    // The list stores the employee with leading zeros and strips them again for display.
    text_zeroPad5(employee);
    m_cheque.employee = employee;
    m_cheque.date = m_date->GetValueStr();
    m_cheque.bankAccount = m_account->GetValueStr();
    // Cheques are held as negative cents: 125.50 becomes -12550, and the list negates it again to
    // show it. The rounding matters because 1.15 * 100 comes out just under 115.
    m_cheque.amount = -num_roundCents(m_amount->GetValueDouble() * 100);
    m_cheque.status = '0';
    accept();
}
