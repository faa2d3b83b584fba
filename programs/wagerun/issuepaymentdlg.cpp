/*
 * Issues one vacation, bonus or lump sum payment to one employee, outside the normal run or along
 * with a pending time sheet. The whole dialog works on a single record, m_payment, which
 * OnEmployeeChosen fills and Apply completes and calculates. OnChange switches between entry and
 * the applied state, with m_editing telling which holds; Details and Process are enabled just in
 * the applied state. OnProcess checks, prints and posts the record, and Reset then clears the way
 * for the next employee. The next numbers, the client and the delivery come from the caller
 * through m_context.
 */
#include "issuepaymentdlg.h"

#include "advancedlg.h"
#include "balloon.h"
#include "calcframe.h"
#include "chequedetailsdlg.h"
#include "chequeprint.h"
#include "combobox.h"
#include "datetext.h"
#include "input.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "paydepos.h"
#include "paymast.h"
#include "payperiod.h"
#include "payrunprocess.h"
#include "paytp.h"
#include "printercombo.h"
#include "processpaymentsdlg.h"
#include "qorcommon.h"
#include "sessionenvironment.h"
#include "stubcopy.h"
#include "text.h"
#include "timesheetlines.h"
#include "workfields.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

void status(const std::string& text) {
    _messagewindow_settext(text.c_str());
}

// A kind other than the first two is named as a lump sum.
const char* kindName(int kind) {
    return kind == ExtraVacation ? "Vacation" : kind == ExtraBonus ? "Bonus" : "Lump Sum";
}

// True for Yes alone, the answer with index 0.
bool verify(const std::string& question) {
    return msg_choose(question, "Please Verify", {"Yes", "No"}, 1) == 0;
}

} // namespace

CIssuePaymentDlg::CIssuePaymentDlg(int kind, IssuePaymentContext context, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_context(std::move(context)) {
    setWindowTitle(QString("Issue %1 Payment").arg(kindName(kind)));
    setFont(QFont("Tahoma", 10));
    m_employee = new CQOR_ComboBox(this);
    m_employee->SetFormat('@', 5, 0);
    advance_fillEmployees(m_employee);
    m_option = new CQOR_ComboBox(this);
    m_amount = new CQOR_Input(this);
    m_amount->SetFormat('C', 10, 0);
    m_amount->SetDecimals(2);
    m_period = new CQOR_Input(this);
    m_period->SetFormat('G', 10, 0);
    m_date = new CQOR_Input(this);
    m_date->SetFormat('G', 10, 0);
    m_hours = new CQOR_Input(this);
    m_hours->SetFormat('B', 4, 0);
    m_hours->SetCueText("N/A");
    m_final = new CQOR_ComboBox(this);
    m_final->AddItem("1", "Yes");
    m_final->AddItem("0", "No");
    m_final->SetValue("0");
    m_final->SetInfoTip("Final Payment",
                        "Select \"Yes\" when this is the final payment for Employee\n(when their employment has come to "
                        "an end)",
                        0);
    // The two tips concern time taken off, so the other kinds do without them.
    if (kind == ExtraVacation) {
        m_period->SetInfoTip(
            "Pay Period",
            "When all of Vacation Time taken is after last Pay Period used, assign to next Pay Period date\n\nWhen part "
            "of Vacation Time taken is during last Pay Period used and part during next Period, assign to last Pay "
            "Period date\n\nNote: If Vacation Time is across multiple Pay Periods, Year To Date EI information will "
            "need to be adjusted in Employee File",
            0);
        m_hours->SetInfoTip("Insurable Hours",
                            "Enter the number of Hours to assign as EI Hours covering the duration of Vacation Time "
                            "taken off\n\nExample: For One week taken off, assign EI Hours normally worked for one week",
                            0);
    }
    m_stub = new CQOR_Input(this);
    m_stub->SetFormat('@', 35, CQOR_Input::FlagUpperOff);
    m_stub->SetCueText("<Stub Message>");
    m_stub->SetValue(m_context.stubMessage);
    m_summary = new QLabel(this);
    m_summary->setFont(QFont("Courier New", 9));
    m_change = new QPushButton("Change", this);
    m_details = new QPushButton("Details", this);
    m_process = new QPushButton("Process", this);
    auto* close = new QPushButton("Close", this);
    for (QPushButton* b : {m_change, m_details, m_process, close})
        b->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow("Employee", m_employee);
    form->addRow(kind == ExtraVacation ? "Vacation Pay Scenario" : "Accrue Vacation Pay", m_option);
    form->addRow("Payment Amount", m_amount);
    form->addRow("Pay Period", m_period);
    form->addRow("Payment Date", m_date);
    form->addRow("Period EI Hours", m_hours);
    form->addRow("Final Payment", m_final);
    form->addRow("", m_stub);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_change);
    buttons->addWidget(m_details);
    buttons->addStretch();
    buttons->addWidget(m_process);
    buttons->addWidget(close);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(m_summary);
    main->addLayout(buttons);
    resize(520, 460);

    // activated fires on the user's choice and not when code sets a value. The SetValue and
    // setCurrentIndex calls in this class therefore do not set off these handlers, and OnChange
    // has to call OnOptionChosen itself.
    connect(m_employee, &QComboBox::activated, this,
            [this](int) { OnEmployeeChosen(m_employee->GetValue()); });
    connect(m_option, &QComboBox::activated, this, [this](int) { OnOptionChosen(); });
    connect(m_change, &QPushButton::clicked, this, &CIssuePaymentDlg::OnChange);
    connect(m_details, &QPushButton::clicked, this, &CIssuePaymentDlg::OnDetails);
    connect(m_process, &QPushButton::clicked, this, &CIssuePaymentDlg::OnProcess);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    Reset();
}

// The combo's GetValue is not const, hence the cast; the combo is just read.
std::string CIssuePaymentDlg::Option() const {
    return const_cast<CQOR_ComboBox*>(m_option)->GetValue();
}

// Back to the state without an employee. m_payment keeps its old contents until OnEmployeeChosen
// clears it, which the disabled Details and Process buttons keep out of reach. The stub message
// stays for the next payment.
void CIssuePaymentDlg::Reset() {
    m_change->setEnabled(false);
    m_process->setEnabled(false);
    m_details->setEnabled(false);
    m_option->ClearItems(1);
    m_option->setEnabled(false);
    m_amount->SetValue("");
    for (QWidget* w : std::initializer_list<QWidget*>{m_amount, m_period, m_date, m_hours, m_final})
        w->setEnabled(false);
    m_summary->clear();
    m_employee->setCurrentIndex(-1);
    m_employee->setFocus();
    m_editing = false;
}

// Runs again on a vacation option change and on Apply, so the record is refreshed from the
// employee's data before it is calculated.
void CIssuePaymentDlg::LoadEmployee() {
    payrun_loadEmployee(&m_payment);
}

// The order matters: the number must be set before the employee is loaded, and the pay frequency
// must be known before the period and payment dates are looked up by it.
void CIssuePaymentDlg::OnEmployeeChosen(const std::string& employee) {
    m_option->ClearItems(1);
    work_clear(&m_payment);
    char number[16];
    // Pads to the five digits that the time-sheet comparison below uses: "42" becomes "00042".
    std::snprintf(number, sizeof number, "%05d", std::atoi(employee.c_str()));
    work_setEmployeeNumber(&m_payment, number);
    LoadEmployee();
    work_setPayFrequencyFromEmployee(&m_payment);
    const std::string period = EiPayrollPeriods::PeriodDate(m_payment.payFrequency, "");
    const std::string payment = EiPayrollPeriods::PaymentDate(m_payment.payFrequency);
    work_setDates(&m_payment, payment.c_str(), period.c_str());
    text_copyBounded(m_payment.frequencyName, EiPayrollPeriods::Name(m_payment.payFrequency).c_str(),
                     sizeof m_payment.frequencyName);
    m_pending = 0;
    m_included = false;
    std::vector<PayTransaction>& table = paytp_table();
    // Entries count from 1, so m_pending at 0 can mean that there is none. The search stops at the
    // first entry of this employee that is not deleted.
    for (int i = 1; i <= paytp_count() && static_cast<size_t>(i) < table.size() && m_pending == 0; ++i)
        if (!paytp_isDeleted(table[static_cast<size_t>(i)]) &&
            std::strncmp(table[static_cast<size_t>(i)].employee, number, 5) == 0)
            m_pending = i;
    // With a pending time sheet, paying along with it is offered and preselected; without one the
    // choice starts at time off.
    if (m_kind == ExtraVacation) {
        if (m_pending)
            m_option->AddItem("Y", "Pay along with Time Sheet");
        m_option->AddItem("O", "Payout - Employee taking time off");
        m_option->AddItem("N", "Payout - Employee not taking time off");
        m_option->setEnabled(true);
        m_option->SetValue(m_pending ? "Y" : "O");
    } else if (m_kind == ExtraBonus) {
        // Accrual is offered just to employees flagged for it. Index 0 is therefore "Y" for them
        // and "N" for the others.
        if (work_employeeFlag(m_payment, EmpHolidayAccrue) == 'Y')
            m_option->AddItem("Y", "Accrue Vacation pay on Bonus Amount");
        m_option->AddItem("N", "Do not accrue");
        m_option->setCurrentIndex(0);
    } else {
        m_option->AddItem("0", "Not Applicable");
        m_option->setCurrentIndex(0);
    }
    m_date->SetValue(m_payment.chequeDate);
    m_period->SetValue(m_payment.payPeriodDate);
    // Falls back to a cheque when there is no client, the client has no direct deposit, or the
    // employee has no deposit record.
    m_payment.paidByDeposit =
        m_context.client && m_context.client->DirectDeposit() && paydepos_readEmployee(m_payment.employee) == 0 ? 1 : 0;
    // Forces OnChange into its opening branch, even when another employee was picked in the middle
    // of an entry.
    m_editing = false;
    OnChange();
    m_change->setEnabled(true);
}

// Sets up the record anew for the chosen vacation scenario and offers the whole pending vacation
// pay as the amount. It also runs when Change reopens the form, so an amount and hours typed
// earlier are replaced then.
void CIssuePaymentDlg::OnOptionChosen() {
    if (m_kind != ExtraVacation)
        return;
    // Drops the time sheet taken in by an earlier choice; otherwise its lines would still count
    // after a switch away from "Y".
    m_payment.payTransactionNumber = 0;
    std::memset(&m_payment.payTransaction, 0, sizeof m_payment.payTransaction);
    m_included = false;
    m_date->setEnabled(true);
    m_period->setEnabled(true);
    const std::string option = Option();
    if (m_pending && option == "Y") {
        // The dates shown are those the record holds once the time sheet is in, and they are
        // locked so that the payment stays in step with it.
        work_setPayTransaction(&m_payment, paytp_table()[static_cast<size_t>(m_pending)], m_pending);
        m_date->SetValue(m_payment.chequeDate);
        m_period->SetValue(m_payment.payPeriodDate);
        m_date->setEnabled(false);
        m_period->setEnabled(false);
        m_included = true;
    }
    // Hours are asked for just when time is taken off; for the other options the input is closed
    // and shows N/A.
    m_hours->setEnabled(option == "O");
    m_hours->SetCueText(option == "O" ? "" : "N/A");
    m_hours->SetValue("");
    LoadEmployee();
    // An earlier Apply leaves 1 to 3 here. It goes back to 0 before the year's figures are worked
    // out.
    m_payment.paymentKind = 0;
    calc_grossPayForYear(&m_payment);
    calc_holForYear(&m_payment);
    // What this payment withholds plus what has accrued in the year, held at zero or above: 120
    // withheld and 380 accrued offer 500, while 20 and -50 offer 0.
    m_vacationPending = std::max(0.0, m_payment.results.vacationWithheld + m_payment.ytdAmount[YtdVacationAccrued]);
    m_amount->SetValueDouble(m_vacationPending, 2);
    m_amount->setFocus();
}

// One button with two roles. The first press opens the inputs and turns the caption to Apply; the
// next validates, calculates and locks them. A return on the Apply path before the end leaves
// m_editing set, so the user can correct the entry and apply again.
void CIssuePaymentDlg::OnChange() {
    if (!m_editing) {
        m_change->setText("Apply");
        m_process->setEnabled(false);
        m_details->setEnabled(false);
        m_summary->clear();
        // A vacation payment with a pending time sheet keeps its preselected option, so the choice
        // is closed.
        m_option->setEnabled(m_kind == ExtraBonus || (m_kind == ExtraVacation && m_pending == 0));
        for (QWidget* w : std::initializer_list<QWidget*>{m_amount, m_period, m_date})
            w->setEnabled(true);
        m_final->setEnabled(m_kind == ExtraVacation);
        m_amount->setFocus();
        // Follows the enabling above, because it may lock the date and period inputs again for an
        // included time sheet.
        OnOptionChosen();
        m_editing = true;
        return;
    }
    // Apply.
    const std::string period = m_period->GetValueStr(), date = m_date->GetValueStr();
    // A period up to 14 days from today passes without a question, in either direction.
    const int days = date_daysBetween(date_today(), period.c_str());
    if (std::abs(days) > 14 &&
        !verify("Pay period date doesn't seem to be correct\nas it is " + std::to_string(std::abs(days)) +
                " days in the " + (days > 0 ? "future" : "past") + "\n\nIgnore and Continue ?"))
        return;
    // Here the distance is from the period to the payment date: 30 days before or after pass, 31
    // ask.
    if (std::abs(date_daysBetween(period.c_str(), date.c_str())) > 30 &&
        !verify("Payment date doesn't seem correct\n\nIgnore and Continue ?"))
        return;
    work_setDates(&m_payment, date.c_str(), period.c_str());
    LoadEmployee();
    const std::string option = Option();
    const double amount = m_amount->GetValueDouble();
    const int deductions = calc_deductionCount();
    if (m_kind == ExtraVacation) {
        // Vacation can be paid beside a waiting time sheet just for an employee flagged as
        // accruing it.
        if (m_pending && work_employeeFlag(m_payment, EmpHolidayAccrue) != 'Y') {
            msg_box("Employee has outstanding Time Sheet entry which must be processed first", "Outstanding");
            return;
        }
        // The hours input holds 0 when nothing was typed: no hours is no answer here.
        if (option == "O" && m_hours->IsEmpty(1)) {
            balloon_showForControl("", "Insurable EI Hours cannot be empty", m_hours, BalloonInfo);
            m_hours->setFocus();
            return;
        }
        // 1 when the pending time sheet is part of this payment, 2 when there is one but it is
        // left out, 3 when there is none.
        m_payment.paymentKind = m_pending ? (m_included ? 1 : 2) : 3;
        // "Y" and "O" both count as time taken off; "N" alone does not.
        m_payment.takesTimeOff = option == "N" ? 0 : 1;
        m_payment.overrideFlag[CheqOvVacationAmount] = 1;
        m_payment.overrideValue[CheqOvVacationAmount] = amount;
        // An override of 0 is not the same as no override: the flag makes the zero count. A
        // payment without the time sheet thus takes none of the numbered deductions, while kind 1
        // leaves them to the calculation. With three deductions the slots CheqOvDeduction1 to
        // CheqOvDeduction1 + 2 are set.
        if (m_payment.paymentKind >= 2)
            for (int d = 1; d <= deductions; ++d) {
                m_payment.overrideFlag[CheqOvDeduction1 + d - 1] = 1;
                m_payment.overrideValue[CheqOvDeduction1 + d - 1] = 0;
            }
        m_payment.finalPayment = std::atoi(m_final->GetValue());
    } else {
        // Bonuses and lump sums refuse to go ahead of a waiting time sheet, whatever the
        // employee's accrual flag.
        if (m_pending) {
            msg_box("Employee has outstanding Time Sheet entry which must be processed first", "Outstanding");
            return;
        }
        m_payment.extraPayment = 1;
        m_payment.lumpSum = m_kind == ExtraLumpSum ? 1 : 0;
        m_payment.vacationOnBonus = option == "Y" ? 1 : 0;
        // The typed amount is the gross here, so the net in the summary can be lower. Insurable
        // hours are forced to 0, since no work time stands behind the payment.
        m_payment.overrideFlag[CheqOvGrossAmount] = 1;
        m_payment.overrideValue[CheqOvGrossAmount] = amount;
        m_payment.overrideFlag[CheqOvInsurableHours] = 1;
        m_payment.overrideValue[CheqOvInsurableHours] = 0;
        for (int d = 1; d <= deductions; ++d) {
            m_payment.overrideFlag[CheqOvDeduction1 + d - 1] = 1;
            m_payment.overrideValue[CheqOvDeduction1 + d - 1] = 0;
        }
    }
    calc_computePayment(&m_payment);
    // Written after the calculation, which fills the results, so that the typed hours are the ones
    // that stand.
    if (m_kind == ExtraVacation && option == "O")
        m_payment.results.insurableHours = m_hours->GetValueDouble();
    m_change->setText("Change");
    m_process->setEnabled(true);
    m_details->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{m_amount, m_period, m_date, m_hours, m_final, m_option})
        w->setEnabled(false);
    m_summary->setText(QString::fromStdString(SummaryText()));
    // The next press of the button opens the form again.
    m_editing = false;
}

// Reads the applied record, so it is called after a calculation or after the details dialog. The
// pending figure is the one from before this payment and is not reduced by the amount paid.
std::string CIssuePaymentDlg::SummaryText() const {
    const WorkResults& r = m_payment.results;
    std::string out;
    if (m_kind == ExtraVacation) {
        out += num_printf("Vacation Pay Pending: %10.2f\n", m_vacationPending);
        out += num_printf("Vacation Pay Amount : %10.2f\n", r.vacationPaid);
    }
    out += num_printf("Gross Amount        : %10.2f\n", r.gross);
    out += num_printf("Payment Amount      : %10.2f\n", r.netPay);
    if (m_kind == ExtraVacation && Option() == "O")
        out += num_printf("Insurable Hours     : %10.2f\n", r.insurableHours);
    out += std::string("Type                : ") + (m_payment.paidByDeposit ? "Auto Deposit" : "Cheque") + "\n";
    return out;
}

void CIssuePaymentDlg::OnDetails() {
    // Details works on m_payment itself, so what it changes is what Process will post; the summary
    // is rewritten for that reason, however the dialog ends.
    CChequeDetailsDlg details(&m_payment, ChequeDetailsFull, this);
    if (m_runDetail)
        m_runDetail(details);
    else
        details.exec();
    m_summary->setText(QString::fromStdString(SummaryText()));
}

// The caller must have set client, nextCheque and nextDeposit in m_context, as they are used
// directly. chooseMode and destination may be empty; without deliver, a printing mode stops after
// the print.
void CIssuePaymentDlg::OnProcess() {
    const std::string stub = m_stub->GetValueStr();
    int mode = 0;
    if (m_context.chooseMode) {
        mode = m_context.chooseMode(1);
    } else {
        CProcessPaymentsDlg choose(1, this);
        mode = choose.exec() == QDialog::Accepted ? choose.Mode() : 0;
    }
    // Stops on a cancelled choice, and also when the employee can no longer be found in the master
    // file.
    if (mode == 0 || EQLKEY(PAYMAST_ACCOUNT_KEY, m_payment.employee) == 0)
        return;
    // The pay run functions take a list, so the one payment goes in as a list of one.
    std::vector<WorkRecord*> selected = {&m_payment};
    // 0 or more means the payment was refused. There is no list row to flash, hence the null
    // callback.
    if (payrun_checkSelection(selected, true, nullptr, g_session.winBasePath, false) >= 0)
        return;
    long cheque = std::atol(m_context.nextCheque->GetValueStr().c_str());
    long deposit = std::atol(m_context.nextDeposit->GetValueStr().c_str());
    bool printed = false;
    if (mode == ProcessUpdateAndPrint || mode == ProcessTestRun) {
        // Kept aside because a PDF destination changes it for this print; it is put back before
        // the first return below.
        const int pcl = g_chequePrintSettings.pclStyle;
        status("Printing...");
        if (!g_session.payAlone && m_context.destination && m_context.destination->selectedDestination() == "<PDF>")
            g_chequePrintSettings.pclStyle = 1;
        std::string file;
        const bool made =
            payrun_printPayments(selected, &cheque, &deposit, stub, m_context.client->DataFolder(), &file);
        // A failed print skips the delivery and counts as 0 too, so the single test below covers
        // both.
        const int delivered = made && m_context.deliver ? m_context.deliver(file) : 0;
        g_chequePrintSettings.pclStyle = pcl;
        status("");
        if (!delivered)
            return;
        status("Printing Complete");
        status("");
        printed = true;
        // Nothing is posted, and the payment stays applied, ready to be processed for real.
        if (mode == ProcessTestRun)
            return;
        // Declining likewise keeps the applied payment on the form.
        if (msg_box("Printing complete, continue with update ?", "Printing Complete", MsgYesNo) != AnswerYes)
            return;
    }
    status("Updating...");
    // The date is the one stored in the record at Apply, not a fresh reading of the input.
    PayRunDriverResult result = payrun_updateSelected(*m_context.client, selected, !printed, &cheque, &deposit,
                                                      m_payment.chequeDate, status, m_context.eiPeriods);
    status("");
    // A result that is not empty is taken as posted. Otherwise the form keeps the payment, so that
    // it can be tried again.
    const bool posted =
        !payrun_afterUpdate(result, selected, m_context.nextCheque, m_context.nextDeposit, stub, status)
             .empty();
    // A payment posted is reset away even when the run's end stopped: it is never paid twice.
    if (posted)
        Reset();
}
