/*
 * Builds three criteria pages about employees and cheques, and converts their choices into what
 * each generator takes: single characters, a flag, a number or plain strings. Only the employee
 * record page reads data while it is set up, walking the employee file by name to fill its list.
 * The other two have fixed lists and need nothing from Init.
 */
#include "employeepages.h"

#include "ansitext.h"
#include "chequeregister.h"
#include "combobox.h"
#include "employeereports.h"
#include "input.h"
#include "isam.h"
#include "pagehelpers.h"
#include "paymast.h"
#include "text.h"

#include <QFont>
#include <QFormLayout>
#include <QLineEdit>

#include <cstdio>

CEmployeeListPage::CEmployeeListPage(QWidget* parent) : CReportPage(parent) {
    auto* form = new QFormLayout(this);
    m_sort = page_addList(this, form, "Sort Order", {{"A", "Alphabetic"}, {"N", "Numeric"}}, "A");
    m_category = page_addList(this, form, "Category",
                              {{"A", "All"}, {"S", "Salary"}, {"H", "Hourly"}, {"C", "Commission"}}, "A");
    // The codes answer "active only?", which is why "All" is stored as N.
    m_status = page_addList(this, form, "Employee Status", {{"N", "All"}, {"Y", "Active Only"}}, "N");
    m_heading = page_addInput(this, form, "Report Heading", '@', 35);
}

void CEmployeeListPage::Init(const PayReportContext&) {}

void CEmployeeListPage::Generate(const PayReportContext& context) {
    EmployeeListCriteria k;
    k.sortOrder = page_code(m_sort).c_str()[0];
    k.category = page_code(m_category).c_str()[0];
    k.activeOnly = page_code(m_status) == "Y";
    k.heading = page_value(m_heading);
    employeeList_generate(context, k);
}

CEmployeeRecordPage::CEmployeeRecordPage(QWidget* parent) : CReportPage(parent) {
    auto* form = new QFormLayout(this);
    m_employee = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropDown);
    m_employee->SetFormat('A', 5, 0);
    // A fixed-pitch font keeps the names aligned behind the padded numbers.
    m_employee->setFont(QFont(QStringLiteral("Courier New"), 10));
    if (m_employee->lineEdit())
        m_employee->lineEdit()->setPlaceholderText(QStringLiteral("<All>"));
    form->addRow(QStringLiteral("Employee"), m_employee);
    m_sort = page_addList(this, form, "Sort Order", {{"A", "Alphabetic"}, {"N", "Numeric"}}, "A");
}

// Rows are added without clearing the list, so this is meant to run once per page.
void CEmployeeRecordPage::Init(const PayReportContext&) {
    // Every employee in name order.
    char found[260] = {};
    // Each call gives the address of a record, and 0 ends the walk, at once when there are no
    // employees.
    for (long a = FRSKEY(PAYMAST_NAME_KEY, found); a != 0; a = NXTKEY(PAYMAST_NAME_KEY, found)) {
        // The address must be set before unpacking, and the fields read after it, for them to
        // belong to this employee.
        paymast_record().address = a;
        paymast_unpackFields(1);
        char shown[80];
        // The number is cut or padded to five places: "00001" is shown as "1", four spaces, then "
        // - " and the name. A long name is cut to fit the buffer.
        std::snprintf(shown, sizeof shown, "%-5.5s - %s", text_skipLeadingZeros(paymast_field(EMP_NUMBER)),
                      paymast_field(EMP_NAME));
        // The row's code keeps the leading zeros that the shown text drops.
        m_employee->AddItem(paymast_field(EMP_NUMBER), shown);
    }
    // No row is chosen at first, so the placeholder shows.
    m_employee->setCurrentIndex(-1);
    m_employee->QComboBox::setEditText(QString());
}

void CEmployeeRecordPage::Generate(const PayReportContext& context) {
    EmployeeRecordCriteria k;
    // A chosen row gives the stored number, while typed text goes on as typed, less trailing
    // blanks. No zeros are added here, and an empty field gives an empty string.
    if (m_employee->currentIndex() >= 0)
        k.employee = m_employee->itemCode(m_employee->currentIndex());
    else
        k.employee = text_trimmedRight(ui_toAnsi(m_employee->currentText()));
    k.sortOrder = page_code(m_sort).c_str()[0];
    employeeRecord_generate(context, k);
}

CChequeListingPage::CChequeListingPage(QWidget* parent) : CReportPage(parent) {
    auto* form = new QFormLayout(this);
    m_status = page_addList(this, form, "Cheque Status",
                            {{"0", "All"}, {"1", "Cashed"}, {"3", "Cancelled"}, {"2", "Outstanding"}}, "0");
    std::tie(m_start, m_end) = page_addRange(this, form, "Date Range", 'G', 6);
}

void CChequeListingPage::Init(const PayReportContext&) {}

void CChequeListingPage::Generate(const PayReportContext& context) {
    ChequeListCriteria k;
    k.status = std::atoi(page_code(m_status).c_str());
    k.start = page_value(m_start);
    k.end = page_value(m_end);
    chequeRegister_generate(context, k);
}
