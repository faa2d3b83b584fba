/*
 * Collects employee advances as work records in m_advances, shows them in a list and prints and
 * posts the selected ones. Start must succeed first: it opens the client, reads the next numbers
 * and loads the cheque settings that the rest relies on. Each list row carries as its key the
 * index of its record, so records are not erased while the dialog lives but marked by "]]DEL" in
 * the employee number. OnProcessSelected takes the selection through the checks, the printing, a
 * confirmation and the update, then marks what was posted. CloseAll ends the client session and
 * deletes the print files.
 */
#include "issueadvancesdlg.h"

#include "calculatedlg.h"
#include "chequedetailsdlg.h"
#include "chequeprint.h"
#include "datetext.h"
#include "input.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "paydepos.h"
#include "paymast.h"
#include "payname.h"
#include "printercombo.h"
#include "processpaymentsdlg.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "safetycheck.h"
#include "session.h"
#include "sessionenvironment.h"
#include "stubcopy.h"
#include "text.h"
#include "workfields.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// "00042" becomes "42". A number of zeros alone, or an empty one, comes back as it is, so the cell
// does not lose its text.
std::string withoutLeadingZeros(const char* employee) {
    std::string e = text_trimmedRight(employee);
    const size_t first = e.find_first_not_of('0');
    return first == std::string::npos ? e : e.substr(first);
}

// Also handed to payrun_updateSelected and payrun_afterUpdate as a callback, so its signature has
// to suit them.
void status(const std::string& text) {
    _messagewindow_settext(text.c_str());
}

} // namespace

CIssueAdvancesDlg::CIssueAdvancesDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Issue Advances");
    setFont(QFont("Tahoma", 10));
    m_list = new CReportCtrl(this);
    m_list->setObjectName("advances");
    // Several rows can be selected for processing; Remove and Detail insist on exactly one and say
    // so otherwise.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->EnableHeaderSort(false);
    m_list->AddColumn(CReportColumnDef{"#", 'A', 5, ""});
    m_list->AddColumn(CReportColumnDef{"Name", '@', 20, ""});
    m_list->AddColumn(CReportColumnDef{"Advance Amount", 'C', 13, "#,###,###.##"});
    m_list->AddColumn(CReportColumnDef{"Type", '@', 11, ""});

    auto* add = new QPushButton("Add", this);
    auto* autoAdd = new QPushButton("Auto Add", this);
    auto* detail = new QPushButton("Detail", this);
    auto* remove = new QPushButton("Remove", this);
    auto* process = new QPushButton("Process Selected", this);
    auto* close = new QPushButton("Close", this);
    // Push buttons in a QDialog are auto-default, so Enter in an input would press one. This, with
    // the empty accept, keeps Enter from starting anything.
    for (QPushButton* b : {add, autoAdd, detail, remove, process, close})
        b->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &CIssueAdvancesDlg::OnAdd);
    connect(autoAdd, &QPushButton::clicked, this, &CIssueAdvancesDlg::OnAutoAdd);
    connect(detail, &QPushButton::clicked, this, &CIssueAdvancesDlg::OnDetail);
    connect(remove, &QPushButton::clicked, this, &CIssueAdvancesDlg::OnRemove);
    connect(process, &QPushButton::clicked, this, &CIssueAdvancesDlg::OnProcessSelected);
    connect(close, &QPushButton::clicked, this, &CIssueAdvancesDlg::reject);
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { OnDetail(); });

    m_date = new CQOR_Input(this);
    m_date->SetFormat('G', 8, 0);
    m_nextCheque = new CQOR_Input(this);
    m_nextCheque->SetFormat('B', 7, 0);
    m_nextDeposit = new CQOR_Input(this);
    m_nextDeposit->SetFormat('B', 7, 0);
    auto* numbers = new QFormLayout;
    numbers->addRow("Payment Date", m_date);
    numbers->addRow("Next Cheque", m_nextCheque);
    numbers->addRow("Next Deposit", m_nextDeposit);

    auto* settingsBox = new QGroupBox("Cheque Settings", this);
    auto* settingsLayout = new QVBoxLayout(settingsBox);
    m_settings = new QLabel(settingsBox);
    m_settings->setFont(QFont("Courier New", 9));
    settingsLayout->addWidget(m_settings);
    m_printerLabel = new QLabel("Printer", settingsBox);
    m_printer = new CPrinterCombo(settingsBox);
    settingsLayout->addWidget(m_printerLabel);
    settingsLayout->addWidget(m_printer);
    connect(m_printer, &CPrinterCombo::destinationChanged, this, &CIssueAdvancesDlg::OnPrinterChanged);

    auto* listBox = new QGroupBox("Select Advance(s) to Process", this);
    auto* listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add, autoAdd, detail, remove})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(process);
    listLayout->addLayout(buttons);

    auto* right = new QVBoxLayout;
    right->addLayout(numbers);
    right->addWidget(settingsBox);
    right->addStretch();
    right->addWidget(close);
    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 32); // the status bar below
    main->addWidget(listBox, 1);
    main->addLayout(right);
    resize(860, 520);
}

// Covers a dialog destroyed without Close. After reject or a failed Start it finds nothing left to
// do.
CIssueAdvancesDlg::~CIssueAdvancesDlg() {
    CloseAll();
}

// False means the dialog must not be run: either the client did not open, or the safety check at
// the end refused. In the second case the client is closed again here.
bool CIssueAdvancesDlg::Start() {
    session_start("PAY", this, StartIcon | StartStatusBar | StartFromLineCode);
    setWindowTitle(QString::fromStdString(session_windowTitle("PAY", "Issue Advances")));
    const bool payAlone = g_session.payAlone != 0;
    std::string problem;
    if (!m_client.Open(g_session.payPath, g_session.payClient, &problem))
        return false;
    // Set after Open has succeeded, so CloseAll does not close a client that was not opened.
    m_open = true;
    std::string finished;
    // A run that stopped part way is finished before the next cheque and deposit numbers are read
    // below.
    if (payrun_finishStoppedRun(m_client.DataFolder(), m_client.Client(), &finished))
        msg_box(finished, "Pay Run");
    cheque_initPrintSettings();
    // Without a printer choice the combo is hidden and stays unfilled, though OnPrinterChanged
    // still asks it for its slot.
    if (payAlone) {
        m_printerLabel->hide();
        m_printer->hide();
    } else {
        m_printer->FillList("Unix", "pay", g_companyHeader.line13Number);
    }
    date_setToday();
    m_date->SetValue(date_today());
    long cheque = 0, deposit = 0;
    payrun_readNextNumbers(m_client.DataFolder(), m_client.Client(), m_client.DirectDeposit(), &cheque, &deposit);
    m_nextCheque->SetValueInt(static_cast<int>(cheque));
    m_nextDeposit->SetValueInt(static_cast<int>(deposit));
    // The deposit number can be edited just for a client with direct deposit.
    m_nextDeposit->setEnabled(m_client.DirectDeposit());
    if (payAlone)
        cheque_applyPayAloneOptions();
    else
        cheque_applySetupOptions(false);
    // Remembered once the options are applied and before OnPrinterChanged runs, because that
    // method overwrites the global setting with 0 for a pseudo destination.
    m_micrSetting = g_chequePrintSettings.micr;
    OnPrinterChanged();
    m_advances.clear();
    if (!payrun_safetyCheck(m_client.DataFolder(), m_client.Client(), payAlone)) {
        CloseAll();
        return false;
    }
    return true;
}

// Works from the remembered setting, not the current global one. With m_micrSetting at 1, a pseudo
// destination sets 0 and going back to a real printer restores 1. The text is built last so that
// it follows the new setting.
void CIssueAdvancesDlg::OnPrinterChanged() {
    const int slot = m_printer->GetSelectedSlot(0);
    g_chequePrintSettings.micr = m_printer->IsPseudoDestination(slot) ? 0 : m_micrSetting;
    m_settings->setText(QString::fromStdString(CCalculateDlg::ChequeSettingsText(g_session.payAlone != 0)));
}

// Appends nothing when the employee is not in the master file, and reports this to nobody; OnAdd
// notices by the unchanged size. A later append may move the vector's records, so pointers into
// m_advances must not be kept across a call.
void CIssueAdvancesDlg::AddAdvance(const std::string& employee, double amount) {
    if (EQLKEY(PAYMAST_ACCOUNT_KEY, employee.c_str()) == 0)
        return;
    m_advances.emplace_back();
    WorkRecord& w = m_advances.back();
    work_clear(&w);
    work_setEmployeeNumber(&w, employee.c_str());
    const std::string date = m_date->GetValueStr();
    // The date is provisional: OnProcessSelected writes the payment date then in force into the
    // records it processes.
    text_copyBounded(w.chequeDate, date.c_str(), sizeof w.chequeDate);
    payrun_loadEmployee(&w);
    // The same amount is both what the employee receives and what is recorded as advance
    // repayment.
    w.results.netPay = amount;
    w.results.advanceRepayment = amount;
    w.advancePayment = 1;
    // A deposit needs both a client with direct deposit and a deposit record for the employee,
    // where 0 means found; otherwise the advance goes out by cheque.
    w.paidByDeposit = m_client.DirectDeposit() && paydepos_readEmployee(w.employee) == 0 ? 1 : 0;
}

void CIssueAdvancesDlg::ShowRow(int index) {
    const WorkRecord& w = m_advances[static_cast<size_t>(index)];
    const int row = m_list->InsertRow(m_list->GetRowCount(), withoutLeadingZeros(w.employee).c_str());
    // The key is the index in m_advances, which differs from the row once something was removed.
    // With the second of three advances gone, rows 0 and 1 carry the keys 0 and 2.
    m_list->SetRowKey(row, index);
    // When the master record cannot be found, the row stays with its number alone.
    if (EQLKEY(PAYMAST_ACCOUNT_KEY, w.employee) == 0)
        return;
    m_list->SetCellText(row, 1, work_employeeField(w, 1));
    m_list->SetCellText(row, 2, num_fixed(w.results.netPay, 2).c_str());
    m_list->SetCellText(row, 3, w.paidByDeposit ? "Auto Deposit" : "Cheque");
}

// Rebuilds the rows from m_advances and leaves out the marked records. Row numbers and the
// selection taken before the call no longer hold afterwards.
void CIssueAdvancesDlg::FillList() {
    while (m_list->GetRowCount() > 0)
        m_list->DeleteRow(0, false);
    for (size_t i = 0; i < m_advances.size(); ++i)
        if (!work_isDeleted(m_advances[i]))
            ShowRow(static_cast<int>(i));
}

// Adds one row at the end instead of calling FillList, so the rows already there keep their
// selection.
void CIssueAdvancesDlg::OnAdd() {
    AdvanceChoice choice;
    bool chosen = false;
    if (m_chooseAdvance) {
        chosen = m_chooseAdvance(choice);
    } else {
        CAdvanceDlg dialog(&choice, this);
        chosen = dialog.exec() == QDialog::Accepted;
    }
    if (!chosen)
        return;
    // AddAdvance returns nothing, so the growth of the vector tells whether there is a new record
    // to show.
    const size_t before = m_advances.size();
    AddAdvance(choice.employee, choice.amount);
    if (m_advances.size() > before)
        ShowRow(static_cast<int>(m_advances.size() - 1));
}

// Works in two passes: the walk through the master file collects employees and rates, and the
// advances are added after it has ended. AddAdvance looks employees up in the same file by the
// same key, so calling it inside the walk would mix the two.
void CIssueAdvancesDlg::OnAutoAdd() {
    status("Scanning Employees...");
    std::vector<std::pair<std::string, double>> due;
    char key[64];
    for (long a = FRSKEY(PAYMAST_ACCOUNT_KEY, key); a != 0; a = NXTKEY(PAYMAST_ACCOUNT_KEY, key)) {
        paymast_record().address = a;
        paymast_unpackFields(1);
        // A termination date that reads as a number of 1 or more leaves the employee out.
        if (work_textInteger(paymast_field(EMP_TERM_DATE)) >= 1)
            continue;
        const double outstanding = num_parse(paymast_field(EmpAdvance));
        const double rate = num_parse(paymast_field(110));
        // Values within 0.00001 of zero count as zero. A rate of 200 with nothing outstanding is
        // due; the same rate with 50 outstanding is not, nor is a rate of 0.
        if (std::fabs(outstanding) >= 0.00001 || std::fabs(rate) < 0.00001)
            continue;
        due.emplace_back(paymast_field(EMP_NUMBER), rate);
    }
    for (const auto& [employee, rate] : due)
        AddAdvance(employee, rate);
    status("");
    FillList();
}

std::vector<int> CIssueAdvancesDlg::SelectedRows() const {
    std::vector<int> rows;
    if (m_list->selectionModel())
        for (const QModelIndex& i : m_list->selectionModel()->selectedRows())
            rows.push_back(i.row());
    // The selection model does not promise row order. Sorting makes the advances print and post
    // from top to bottom, whatever order they were clicked in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Replaces the selection, so an empty vector clears it. The Rows flag widens the cell in column 0
// to its whole row, without which selectedRows would not report it.
void CIssueAdvancesDlg::SelectRows(const std::vector<int>& rows) {
    m_list->clearSelection();
    if (!m_list->selectionModel())
        return;
    for (int row : rows)
        m_list->selectionModel()->select(m_list->model()->index(row, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void CIssueAdvancesDlg::OnRemove() {
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 1) {
        msg_box("Please select advance to Remove", "Remove");
        return;
    }
    const int index = m_list->GetRowKey(rows[0]);
    // Marked, not erased: erasing would shift the later records and make the keys of their rows
    // point at the wrong advance.
    std::strncpy(m_advances[static_cast<size_t>(index)].employee, "]]DEL", sizeof m_advances[0].employee);
    m_list->DeleteRow(rows[0], false);
}

void CIssueAdvancesDlg::OnDetail() {
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 1) {
        msg_box("Please select cheque to Review", "Review");
        return;
    }
    const int index = m_list->GetRowKey(rows[0]);
    // The details dialog gets the record itself, so its changes land in m_advances directly. The
    // list is refilled however the dialog ends.
    CChequeDetailsDlg details(&m_advances[static_cast<size_t>(index)], ChequeDetailsAdvance, this);
    if (m_runDetail)
        m_runDetail(details);
    else
        details.exec();
    FillList();
}

// A return of 0 is taken by OnProcessSelected as not delivered.
int CIssueAdvancesDlg::Deliver(const std::string& file) {
    if (m_deliver)
        return m_deliver(file);
    return payrun_deliverStubs(*m_printer, file, "Advance Stubs");
}

void CIssueAdvancesDlg::OnProcessSelected() {
    // Local counters, passed by address first to the printing and then to the update.
    long cheque = std::atol(m_nextCheque->GetValueStr().c_str());
    long deposit = std::atol(m_nextDeposit->GetValueStr().c_str());
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        msg_box("No payments selected", "Payments");
        return;
    }
    const std::string date = m_date->GetValueStr();
    // 30 days either way pass; 31 ask, and an answer other than Yes ends here with nothing
    // changed.
    if (std::abs(date_daysBetween(date_today(), date.c_str())) > 30 &&
        msg_choose("Payment date doesn't seem correct\n\nIgnore and Continue ?", "Please Verify", {"Yes", "No"}, 1) !=
            0)
        return;
    // These point into m_advances, so nothing may be appended to it until the method ends.
    // selected, indexes and rows run in the same order.
    std::vector<WorkRecord*> selected;
    std::vector<int> indexes;
    for (int row : rows) {
        indexes.push_back(m_list->GetRowKey(row));
        selected.push_back(&m_advances[static_cast<size_t>(indexes.back())]);
    }
    int mode = 0;
    if (m_chooseMode) {
        mode = m_chooseMode(static_cast<int>(selected.size()));
    } else {
        CProcessPaymentsDlg choose(static_cast<int>(selected.size()), this);
        mode = choose.exec() == QDialog::Accepted ? choose.Mode() : 0;
    }
    // Mode 0 stands for a cancelled choice.
    if (mode == 0)
        return;
    status("Scanning");
    // The check reports a position within selected, which is also the position in rows, so the row
    // of the advance in question can be flashed.
    auto flash = [&](int i) { m_list->FlashCell(rows[static_cast<size_t>(i)], 2, 2); };
    // A negative result means that no payment was refused.
    const bool passed = payrun_checkSelection(selected, true, flash, g_session.winBasePath, false) < 0;
    status("");
    if (!passed)
        return;
    // Locks the list while records are printed and posted. Each return below has to enable it
    // again.
    m_list->setEnabled(false);
    for (WorkRecord* w : selected)
        text_copyBounded(w->chequeDate, date.c_str(), sizeof w->chequeDate);
    bool printed = false;
    if (mode == ProcessUpdateAndPrint || mode == ProcessTestRun) {
        // The style is changed for the PDF destination during this one print and put back right
        // after delivery, before the failure test, so an early return cannot leave it changed.
        const int pcl = g_chequePrintSettings.pclStyle;
        status("Printing...");
        if (!g_session.payAlone && m_printer->selectedDestination() == "<PDF>")
            g_chequePrintSettings.pclStyle = 1;
        std::string file;
        const bool made = payrun_printPayments(selected, &cheque, &deposit, "", m_client.DataFolder(), &file);
        int delivered = 0;
        if (made) {
            // Recorded before delivery, so CloseAll removes the file even when delivery fails.
            m_printFiles.push_back(file);
            m_lastPrintFile = file;
            delivered = Deliver(file);
        }
        g_chequePrintSettings.pclStyle = pcl;
        status("");
        if (!made || !delivered) {
            m_list->setEnabled(true);
            return;
        }
        status("Printing Complete");
        status("");
        printed = true;
        // A test run ends after printing: nothing is posted and the advances stay in the list.
        if (mode == ProcessTestRun) {
            FillList();
            m_list->setEnabled(true);
            return;
        }
        // Declining leaves the advances unposted, so they can be selected and processed again.
        if (msg_box("Printing complete, continue with update ?", "Printing Complete", MsgYesNo) != AnswerYes) {
            m_list->setEnabled(true);
            return;
        }
    }
    status("Updating...");
    // The third argument tells the driver whether this pass has printed the stubs already.
    PayRunDriverResult result = payrun_updateSelected(m_client, selected, !printed, &cheque, &deposit, date, status,
                                                      nullptr);
    status("");
    // Posted advances leave the list whether or not the run went to its end: never posted twice.
    payrun_afterUpdate(result, selected, m_nextCheque, m_nextDeposit, "", status);
    // postedPayments holds positions in selected, not in m_advances: with the records 0 and 2
    // selected, position 1 is record 2. The marking follows payrun_afterUpdate, which still
    // receives the records under their employee numbers.
    for (size_t i : result.postedPayments)
        std::strncpy(selected[i]->employee, "]]DEL", sizeof selected[i]->employee);
    FillList();
    m_list->setEnabled(true);
}

// May be called repeatedly: m_open guards the client and the emptied vector guards the files.
// Print files are kept until here, so LastPrintFile names an existing file while the dialog is in
// use.
void CIssueAdvancesDlg::CloseAll() {
    if (m_open) {
        m_client.Close();
        m_open = false;
    }
    for (const std::string& file : m_printFiles)
        unlink(file.c_str());
    m_printFiles.clear();
}

// The Close button, Escape and the window's own close box all arrive here, so the client is
// released before the dialog goes.
void CIssueAdvancesDlg::reject() {
    CloseAll();
    QDialog::reject();
}
