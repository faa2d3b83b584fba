/*
 * Finds the payments whose employee already has an EI-period record for the week of the pay-period
 * date, and shows them in a list the user must accept or refuse. openpayperiods_rows does the
 * search without a window, and its rows are handed to the dialog's constructor, which fills the
 * list once. The dialog then ends accepted only through OnIgnore and its second question, while
 * Close rejects it.
 */
#include "openpayperiodsdlg.h"

#include "eiperiodfile.h"
#include "msgseam.h"
#include "reportctrl.h"
#include "text.h"
#include "workfields.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Rows keep the order of the payments, and an employee with two matching payments gets two rows.
// An empty result means no payment matched.
std::vector<OpenPayPeriodRow> openpayperiods_rows(const std::vector<WorkRecord>& payments, CEiPeriodFile& eiPeriods) {
    std::vector<OpenPayPeriodRow> rows;
    for (const WorkRecord& w : payments) {
        if (work_isDeleted(w) || eiPeriods.FindWeek(w.employee, w.payPeriodDate, false) == 0)
            continue;
        // The last paid date comes from the EI-period file, not from the payment, so the find and
        // this read must come before GetField.
        eiPeriods.ReadRecord(1);
        std::string number = text_trimmedRight(w.employee);
        const size_t first = number.find_first_not_of('0');
        // "000123" becomes "123", while a number of zeros alone stays whole instead of turning
        // into an empty cell.
        number = first == std::string::npos ? number : number.substr(first);
        rows.push_back({number, work_employeeField(w, 1), w.frequencyName, eiPeriods.GetField(EIP_PP_DATE)});
    }
    return rows;
}

std::string COpenPayPeriodsDlg::MessageText() {
    return "Warning:\n Please be advised the below Employees have already been paid\n in the selected EI Period.\n "
           "Continuing will add to existing EI Periods and could affect future Record of Employment\n";
}

std::string COpenPayPeriodsDlg::IgnoreQuestion() {
    return "You have selected to Ignore selecting correct EI Pay Periods\n\nContinuing with Payroll Calculation(s) "
           "will result in updating the calculated Employee cheques to the prior EI Period\n\nIgnore anyway ?";
}

COpenPayPeriodsDlg::COpenPayPeriodsDlg(const std::vector<OpenPayPeriodRow>& rows, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Open Pay Periods");
    setFont(QFont("Tahoma", 10));
    auto* message = new QLabel(QString::fromStdString(MessageText()), this);
    message->setFont(QFont("Arial", 12));
    m_list = new CReportCtrl(this);
    m_list->setObjectName("openPeriods");
    m_list->EnableHeaderSort(false);
    m_list->AddColumn(CReportColumnDef{"#", 'A', 5, ""});
    m_list->AddColumn(CReportColumnDef{"Name", '@', 20, ""});
    m_list->AddColumn(CReportColumnDef{"Pay Period", '@', 15, ""});
    m_list->AddColumn(CReportColumnDef{"Last Paid", 'G', 8, ""});
    for (const OpenPayPeriodRow& r : rows) {
        // Inserting at the current row count appends, and the index returned is the row the other
        // three cells go to.
        const int row = m_list->InsertRow(m_list->GetRowCount(), r.employee.c_str());
        m_list->SetCellText(row, 1, r.name.c_str());
        m_list->SetCellText(row, 2, r.payPeriod.c_str());
        m_list->SetCellText(row, 3, r.lastPaid.c_str());
    }
    m_list->FitColumnsToClient(1, 0);
    m_list->horizontalHeader()->setStretchLastSection(true);
    auto* ignore = new QPushButton("Ignore", this);
    ignore->setObjectName("ignore");
    ignore->setDefault(true);
    auto* close = new QPushButton("Close", this);
    connect(ignore, &QPushButton::clicked, this, &COpenPayPeriodsDlg::OnIgnore);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ignore);
    buttons->addWidget(close);
    auto* main = new QVBoxLayout(this);
    main->addWidget(message);
    main->addWidget(m_list, 1);
    main->addLayout(buttons);
    resize(640, 420);
}

void COpenPayPeriodsDlg::OnIgnore() {
    // The base class is named because this class's own accept() is empty and would leave the
    // dialog open. Any answer but Yes returns to the list.
    if (msg_box(IgnoreQuestion(), "Warning", MsgYesNo) == AnswerYes)
        QDialog::accept();
}
