/*
 * Lets the user pick an employee and an amount, and hands both back through the caller's
 * AdvanceChoice. The list is filled from the pay master file, but accept looks the employee up
 * again by number and checks the record afresh. Both steps load records into the one shared
 * paymast record, so whatever was current there is replaced. The choice is written only when every
 * check has passed, and its object must outlive the dialog.
 */
#include "advancedlg.h"

#include "combobox.h"
#include "input.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "paymast.h"
#include "text.h"
#include "workfields.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace {

// "00042" becomes "42". A number made only of zeros has no other digit to start from and comes
// back with its zeros.
std::string withoutLeadingZeros(const char* employee) {
    std::string e = text_trimmedRight(employee);
    const size_t first = e.find_first_not_of('0');
    return first == std::string::npos ? e : e.substr(first);
}

} // namespace

void advance_fillEmployees(CQOR_ComboBox* combo) {
    char key[128];
    // The walk follows the name key and ends at address 0. Each address must be set and its fields
    // unpacked before paymast_field can be read for that employee.
    for (long a = FRSKEY(PAYMAST_NAME_KEY, key); a != 0; a = NXTKEY(PAYMAST_NAME_KEY, key)) {
        paymast_record().address = a;
        paymast_unpackFields(1);
        if (work_textInteger(paymast_field(EMP_TERM_DATE)) != 0)
            continue;
        char item[96];
        // The number is padded or cut to five characters so the names line up: "00042" shows as
        // "42", three spaces, then " - " and the name. The item's code keeps the number as stored.
        std::snprintf(item, sizeof item, "%-5.5s - %s", withoutLeadingZeros(paymast_field(EMP_NUMBER)).c_str(),
                      paymast_field(EMP_NAME));
        combo->AddItem(paymast_field(EMP_NUMBER), item);
    }
}

CAdvanceDlg::CAdvanceDlg(AdvanceChoice* choice, QWidget* parent) : QDialog(parent), m_choice(choice) {
    setWindowTitle("Advance");
    setFont(QFont("Tahoma", 10));
    m_employee = new CQOR_ComboBox(this);
    m_employee->SetFormat('@', 5, 0);
    m_employee->FitDropDownWidth(250);
    m_amount = new CQOR_Input(this);
    m_amount->SetFormat('C', 7, 0);
    m_amount->SetDecimals(2);
    advance_fillEmployees(m_employee);
    auto* form = new QFormLayout;
    form->addRow("Employee", m_employee);
    form->addRow("Amount", m_amount);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAdvanceDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAdvanceDlg::reject);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(buttons);
}

void CAdvanceDlg::accept() {
    if (!m_employee->CheckRequired("Employee", 1, 1) || !m_amount->CheckRequired("Amount", 1, 1))
        return;
    char number[16];
    // The account key is searched with five digits, so a value of "42" is padded back to "00042".
    std::snprintf(number, sizeof number, "%05d", std::atoi(m_employee->GetValue()));
    const long master = EQLKEY(PAYMAST_ACCOUNT_KEY, number);
    if (master == 0) {
        msg_box("Employee not found", "Employee");
        return;
    }
    paymast_record().address = master;
    paymast_unpackFields(1);
    // The lookup by number covers terminated employees too, which the list leaves out, so the date
    // is tested again here.
    if (work_textInteger(paymast_field(EMP_TERM_DATE)) != 0) {
        msg_box("Employee is terminated, cannot issue", "Terminated");
        return;
    }
    const double outstanding = num_parse(paymast_field(EmpAdvance));
    // The tolerance treats rounding residue as no advance: 0.01 asks the question, 0.000001 does
    // not. A negative balance asks as well.
    if (std::fabs(outstanding) >= 0.00001 &&
        msg_box(num_printf("Employee already issued an advance of %.2f\n\nContinue ?", outstanding), "Issued",
                MsgYesNo) != AnswerYes)
        return;
    m_choice->employee = number;
    m_choice->amount = m_amount->GetValueDouble();
    // The base class is named because a plain accept() would call this method again.
    QDialog::accept();
}
