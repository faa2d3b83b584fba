/*
 * Posts the payments of a pay run to the payroll and ledger files so that a stop at any payment
 * can be picked up later. The order is Open, LockSelection, Begin, then PostPayment for each
 * payment, numbered beforehand, and at last Finish. PostPayment wraps PostInGroup in one kit
 * group, which carries the payment's records, the counters and the run's state; when it fails, the
 * memory of the run is set back as well. Totals grow in m_posting and are copied to m_state, from
 * which payrun_finishStoppedRun can write the closing batch for a run that did not reach Finish.
 */
#include "payrunupdate.h"

#include "datapath.h"
#include "datetext.h"
#include "deductiondefinition.h"
#include "flatrecordfile.h"
#include "gllive.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "payadepb.h"
#include "paycodeentry.h"
#include "paygl.h"
#include "payjobm.h"
#include "paymast.h"
#include "payname.h"
#include "paytp.h"
#include "payytd.h"
#include "sessionenvironment.h"
#include "syswait.h"
#include "taxtable.h"
#include "text.h"
#include "workfields.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Compared with m_paymentsPosted, which is raised before the test and so starts at 1: a value of 0
// matches no payment.
int CPayRunUpdate::s_crashPayment = 0;
// The payment with this ordinal is worked through completely and then taken back, as if the disk
// had been full.
int CPayRunUpdate::s_refusedPayment = 0;
long CPayRunUpdate::s_crashStep = 0;
// Filled after the payment chosen by s_crashPayment, with the number of steps its group took.
long CPayRunUpdate::s_crashSteps = 0;

namespace {

constexpr int kPayrollModule = 5;
// A minute of 3-second waits before the user is asked whether to keep waiting.
constexpr int kWaitStep = 3;
constexpr int kWaitsPerQuestion = 20;

bool negligible(double amount) {
    return std::fabs(amount) < 0.00001;
}

// For messages only: 000120 is shown as 120, and a number of nothing but zeros stays as it is.
// Keys and comparisons use the full number from employeeOf.
std::string withoutLeadingZeros(const char* employee) {
    std::string e = text_trimmedRight(employee);
    size_t first = e.find_first_not_of('0');
    return first == std::string::npos ? e : e.substr(first);
}

// The field may fill its array without a closing zero byte, so the length is bounded by the array.
std::string employeeOf(const WorkRecord& w) {
    return std::string(w.employee, strnlen(w.employee, sizeof w.employee));
}

const char* field(const WorkRecord& w, int n) {
    return work_employeeField(w, n);
}

// The letter may stand anywhere in the rule, and its case counts.
bool ruleHas(const WorkRecord& w, int d, char letter) {
    return std::strchr(field(w, empDeductionCodeField(d)), letter) != nullptr;
}

const char* account(int n) {
    return g_payrollGlAccounts.byNumber[n];
}
// The values are indexes into byNumber, running from 1 for the bank to 8 for the vacation accrual,
// so a name inserted in the middle would shift the accounts after it.
enum { kBank = 1, kFedTax, kCpp, kEi, kTb, kEmployer, kAdvances, kVacationAccrual };

bool isAdvance(const WorkRecord& w) {
    return w.advancePayment != 0;
}
bool isBonusOrLumpSum(const WorkRecord& w) {
    return w.extraPayment != 0 || w.lumpSum != 0;
}

// Pay line n (1-based) of the payment: a time-sheet line with a pay code, not a deduction entry.
bool isPayLine(const WorkRecord& w, int n) {
    if (n < 1 || n > w.results.lineCount || n > kPayTransactionLines)
        return false;
    int code = w.payTransaction.payCode[n - 1];
    return w.results.deductionLineMark[n] == 0 && code >= 1 && code <= kMaxPayCodes;
}

// A zero stays +0: a reversal's record holds the same bytes as a payment's where nothing was paid.
void negate(double& v) {
    v = v == 0 ? 0 : -v;
}

// Turns a payment into its opposite in place, so that the later steps can add amounts without
// asking whether this is a reversal: a net pay of 500.00 becomes -500.00 and lowers totals and
// year to date. A second call would undo the first, which is why PostInGroup calls it once, on its
// own copy.
void reverse(WorkRecord& w) {
    WorkResults& r = w.results;
    for (int d = 1; d <= kMaxDeductions; ++d)
        negate(r.deductionResult[d]);
    for (int c = 1; c <= kMaxPayCodes; ++c) {
        negate(r.hoursByPayCode[c]);
        negate(r.wagesByPayCode[c]);
    }
    for (int n = 1; n <= kMaxTimeSheetLines; ++n) {
        negate(r.lineHours[n]);
        negate(r.lineAmount[n]);
    }
    // Every amount the posting writes, CPP earnings and commissions too: a reversal that added
    // them would raise the year's CPP earnings instead of taking the payment back.
    for (double* v : {&r.vacationPaid, &r.vacationWithheld, &r.gross, &r.netPay, &r.advanceRepayment, &r.bonusAmount,
                      &r.insurableEarnings, &r.insurableHours, &r.incomeTax, &r.cppContribution, &r.eiPremium,
                      &r.taxableBenefits, &r.costingAmounts, &r.cppEarnings, &r.commissions, &r.taxableAllowances,
                      &r.nonTaxableBenefits, &r.taxableBenefitsFirst, &r.totalDeductions})
        negate(*v);
}

std::string money(double v) {
    return num_fixed(v, 2);
}

// The year-to-date file holds cents: 12.34 dollars is written as 1234.
std::string trimmedHundredths(double dollars) {
    char text[32];
    num_formatTrimmed(text, dollars * 100);
    return text;
}

void setSlot(char* slot, const std::string& text) {
    // The bound is fixed, so a slot passed here must have room for 128 bytes.
    text_copyBounded(slot, text.c_str(), 128);
}

// Why the kit refused a write, for the clerk.
std::string refusal(int error) {
    switch (error) {
    case ISAM_ERR_DISK_FULL:
        return "the disk is full";
    case ISAM_ERR_WRITE:
    case ISAM_ERR_READ:
        return "a file is busy in another program";
    case ISAM_ERR_LOCKED:
        return "a record is locked by another program";
    // Zero covers a step that returned false without the kit having noted an error.
    case 0:
        return "a write was refused";
    default:
        return "write error " + std::to_string(error);
    }
}

} // namespace

CPayRunUpdate::CPayRunUpdate(PayRunOptions options) : m_options(std::move(options)) {
    if (!m_options.dataFolder.empty() && m_options.dataFolder.back() != '/')
        m_options.dataFolder += '/';
}

CPayRunUpdate::~CPayRunUpdate() {
    // A run dropped half way gives back its locks here; the payments already committed stay
    // posted.
    Close();
}

void CPayRunUpdate::Status(const std::string& text) {
    if (m_options.status)
        m_options.status(text);
}

std::string CPayRunUpdate::StatePath() const {
    return CPayRunState::FileName(m_options.dataFolder, m_options.client);
}

bool CPayRunUpdate::Open() {
    // Closing first lets the same object be opened again without keeping locks or files of an
    // earlier run.
    Close();
    m_problem.clear();
    m_leftOut.clear();
    m_posted.clear();
    m_paymentsPosted = 0;
    if (m_files.Open(m_options.dataFolder, m_options.client) != CPayRunFiles::Opened) {
        m_problem = m_files.Problem();
        return false;
    }
    m_posting.ClearTotals();
    m_nextCheque = m_files.NextCheque();
    // Two counters run side by side: m_nextCheque moves when a number is handed out,
    // m_postedNextCheque only with a payment posted under it. The files get the second one until
    // Finish.
    m_postedNextCheque = m_nextCheque;
    if (m_options.directDeposit) {
        if (!payadepb_open(m_options.depositRetry)) {
            m_problem = "Another user is in Pay Employees or Auto Deposits";
            m_files.Close();
            return false;
        }
        // Set only once the deposit file is open, because Close goes by it when deciding whether
        // there is anything to abandon.
        m_depositOpen = true;
        // Deposit numbers start at 1, even when the file's header still says 0.
        m_nextDeposit = std::max(1L, payadepb_nextNumber());
        m_postedNextDeposit = m_nextDeposit;
    }
    const char* folder = m_options.dataFolder.c_str();
    const char* client = m_options.client.c_str();
    m_live = std::make_unique<CPayrollLiveFile>();
    m_liveDetail = std::make_unique<CPayrollLiveDetailFile>();
    m_liveDetail->SetCreateWhenMissing(true);
    m_eiPeriods = m_options.eiPeriods;
    // An EI period file handed in by the caller is used as it is and stays the caller's; only one
    // made here is opened and closed by this class.
    if (!m_eiPeriods) {
        m_ownEiPeriods = std::make_unique<CEiPeriodFile>();
        m_ownEiPeriods->SetCreateWhenMissing(true);
        m_eiPeriods = m_ownEiPeriods.get();
    }
    if (!m_live->OpenFiles(folder, client) || !m_liveDetail->OpenFiles(folder, client) ||
        (m_ownEiPeriods && !m_ownEiPeriods->OpenFiles(folder, client))) {
        m_problem = "Could not open the cheque history files, Contact Tessaly Data";
        Close();
        return false;
    }
    // Set last: PostPayment and Finish do nothing useful until all the files are open.
    m_open = true;
    return true;
}

void CPayRunUpdate::Close() {
    for (auto& [employee, l] : m_locks) {
        // An address of 0 means that the lock was not obtained, as when LockSelection stopped
        // between an employee's two records.
        if (l.master)
            LOKREC(PAYMAST_FILE, ISAM_LOCK_FREE, l.master);
        if (l.ytd)
            LOKREC(PAYYTD_FILE, ISAM_LOCK_FREE, l.ytd);
    }
    m_locks.clear();
    if (m_live)
        m_live->CloseFiles();
    if (m_liveDetail)
        m_liveDetail->CloseFiles();
    if (m_ownEiPeriods)
        m_ownEiPeriods->CloseFiles();
    m_live.reset();
    m_liveDetail.reset();
    m_ownEiPeriods.reset();
    // Only the pointer is dropped, since the object may belong to the caller.
    m_eiPeriods = nullptr;
    // Closing without Finish writes no counters: what the payments' groups wrote stands.
    m_files.Abandon();
    if (m_depositOpen) {
        payadepb_abandon();
        m_depositOpen = false;
    }
    m_open = false;
}

// Returns true with the lock held, and false only when the user chooses to stop waiting. The
// attempt itself does not block, so the screen can show who is being waited for.
bool CPayRunUpdate::WaitForLock(int file, long address, const std::string& employee) {
    int waits = 0;
    while (LOKREC(file, ISAM_LOCK_NOWAIT, address) != 0) {
        std::string shown = withoutLeadingZeros(employee.c_str());
        // Reached after 20 waits of 3 seconds. On a yes the count starts again, so the question
        // returns after another minute.
        if (waits == kWaitsPerQuestion) {
            Status("");
            if (msg_box("Employee " + shown + " is locked on another screen\n\nKeep waiting ?", "Employee Locked",
                        MsgYesNo) != AnswerYes)
                return false;
            waits = 0;
        }
        Status("Employee " + shown + " is locked on another screen, Waiting...");
        // The caller's own wait takes the place of the sleep when one is set.
        if (m_options.wait)
            m_options.wait(kWaitStep);
        else
            sys_waitSeconds(kWaitStep);
        ++waits;
    }
    Status("");
    return true;
}

// Takes the locks on the master and year-to-date records of the whole selection before anything is
// posted, so a busy employee stops the run while there is still nothing to take back. False means
// that the user gave up, and the run is then closed.
bool CPayRunUpdate::LockSelection(const std::vector<WorkRecord*>& payments) {
    for (WorkRecord* w : payments) {
        if (!w || work_isDeleted(*w))
            continue;
        std::string employee = employeeOf(*w);
        // An employee with several payments is locked once; the later payments share the entry.
        if (m_locks.count(employee))
            continue;
        long master = EQLKEY(PAYMAST_ACCOUNT_KEY, employee.c_str());
        long ytd = EQLKEY(PAYYTD_KEY, employee.c_str());
        // An employee missing from either file gets no lock entry. PostPayment then passes over
        // the payment, and Begin records it as left out.
        if (master == 0 || ytd == 0) {
            if (std::find(m_leftOut.begin(), m_leftOut.end(), employee) == m_leftOut.end())
                m_leftOut.push_back(employee);
            continue;
        }
        Locked& l = m_locks[employee];
        if (!WaitForLock(PAYMAST_FILE, master, employee)) {
            // Neither record is locked yet, so the entry goes before Close walks the list.
            m_locks.erase(employee);
            Close();
            return false;
        }
        l.master = master;
        if (!WaitForLock(PAYYTD_FILE, ytd, employee)) {
            // Here the entry stays: it holds the master's address, by which Close gives that lock
            // back.
            Close();
            return false;
        }
        l.ytd = ytd;
    }
    return true;
}

// Writes the state file with the payments still pending, before the first of them is posted. It
// must run after LockSelection, which fills m_leftOut, and before PostPayment, which looks up its
// entry in this list.
bool CPayRunUpdate::Begin(const std::vector<WorkRecord*>& payments, const std::string& chequeDate) {
    CPayRunState before;
    // A state with payments belongs to a run that still has to be finished, and overwriting it
    // would lose what that run posted. One without payments may only carry EI amounts forward.
    if (before.Load(StatePath()) && !before.payments.empty()) {
        m_problem = "The pay run stopped before has not been finished, nothing was written";
        return false;
    }
    m_state = CPayRunState{};
    m_state.chequeDate = chequeDate;
    // The carried EI belongs to the run with the same cheque date; for another date the rounding
    // starts afresh.
    if (before.chequeDate == chequeDate) {
        m_state.totals.carriedEi = before.totals.carriedEi;
        m_state.totals.carriedEmployerEi = before.totals.carriedEmployerEi;
    }
    // The posting object needs the amounts as well: PostRunTotals rounds with them, and
    // PostInGroup copies the whole of its totals back into the state.
    m_posting.Totals().carriedEi = m_state.totals.carriedEi;
    m_posting.Totals().carriedEmployerEi = m_state.totals.carriedEmployerEi;
    for (const WorkRecord* w : payments) {
        if (!w || work_isDeleted(*w))
            continue;
        CPayRunState::Payment p;
        p.employee = employeeOf(*w);
        p.cheque = w->chequeNumber;
        p.deposit = w->paidByDeposit != 0;
        p.status = std::find(m_leftOut.begin(), m_leftOut.end(), p.employee) != m_leftOut.end()
                       ? CPayRunState::LeftOut
                       : CPayRunState::Pending;
        m_state.payments.push_back(p);
    }
    isam_beginGroup();
    bool good = m_state.Save(StatePath());
    if (!good) {
        isam_abortGroup();
        m_problem = "Could not write " + StatePath();
        return false;
    }
    if (isam_commitGroup() != 0) {
        m_problem = "Could not write " + StatePath();
        return false;
    }
    return true;
}

// Hands out the number in memory only. Cheques and deposits have separate series that share the
// chequeNumber field, so paidByDeposit must be set before the call.
void CPayRunUpdate::Number(WorkRecord& w) {
    if (w.paidByDeposit)
        w.chequeNumber = static_cast<int32_t>(m_nextDeposit++);
    else
        w.chequeNumber = static_cast<int32_t>(m_nextCheque++);
}

// Needs no open run, which lets payrun_finishStoppedRun use the same accounts as Finish.
CPayRunPosting::Accounts CPayRunUpdate::RunAccounts() {
    CPayRunPosting::Accounts a;
    a.bank = account(kBank);
    a.fedTax = account(kFedTax);
    a.cpp = account(kCpp);
    a.ei = account(kEi);
    a.tb = account(kTb);
    a.employer = account(kEmployer);
    a.advances = account(kAdvances);
    a.vacationAccrual = account(kVacationAccrual);
    // The deduction table counts from 1 and the account array from 0: deduction 1 goes to slot 0.
    for (int d = 1; d <= g_deductionTable.count && d <= kMaxDeductions; ++d)
        a.deductions[static_cast<size_t>(d - 1)] = g_deductionTable.entry[d].glAccount;
    return a;
}

bool CPayRunUpdate::Detail(const std::string& debit, const std::string& credit, double amount, const WorkRecord& w,
                           bool advance) {
    // AddGlDetail makes the same test, but its true does not tell a written line from a skipped
    // one. Without the test here, a skipped line would still get its live records.
    if (debit.empty() || credit.empty() || negligible(amount))
        return true;
    if (!m_posting.AddGlDetail(debit, credit, amount, employeeOf(w), w.chequeDate, w.chequeNumber, m_summaryRecord))
        return false;
    if (m_options.payAlone || !m_options.glLive)
        return true;
    GlDetailLine line;
    line.party = employeeOf(w);
    line.reference = std::to_string(w.chequeNumber);
    line.date = w.chequeDate;
    line.debitAccount = debit;
    line.creditAccount = credit;
    line.amountCents = amount * 100;
    line.subType = 1;
    line.lineType = 9;
    line.postingMark = static_cast<int>(m_summaryRecord);
    // One detail line becomes two live records, the debit with the amount and the credit with its
    // opposite. The amount is in cents: 12.34 dollars gives 1234.00 and -1234.00.
    for (int side = 0; side < 2; ++side) {
        gllive_fillFromPosting(line, kPayrollModule, date_todayYYMMDD(), date_nowTime(0));
        setSlot(gllive_field(GLL_SOURCE_TYPE_NAME), advance ? "Advance" : "Cheque");
        setSlot(gllive_field(GLL_USER), g_session.user);
        setSlot(gllive_field(GLL_PAYROLL_LIVE_ID), m_liveId);
        setSlot(gllive_field(GLL_ACCOUNT), side == 0 ? debit : credit);
        setSlot(gllive_field(GLL_TYPE), side == 0 ? "D" : "C");
        setSlot(gllive_field(GLL_AMOUNT), money(side == 0 ? line.amountCents : -line.amountCents));
        gllive_saveRecord(1);
    }
    return true;
}

// Writes the payment's history record and keeps its identifier in m_liveId. WriteLiveDetail and
// the live ledger records in Detail refer to that identifier, so this has to come before them.
bool CPayRunUpdate::WriteLive(const WorkRecord& w) {
    const WorkResults& r = w.results;
    CPayrollLiveFile& f = *m_live;
    f.ClearFields();
    auto setMoney = [&f](int n, double v) { f.SetField(n, money(v).c_str()); };
    f.SetField(PL_EMPLOYEE, employeeOf(w).c_str());
    f.SetField(PL_CHEQUE, std::to_string(w.chequeNumber).c_str());
    f.SetField(PL_DATE, w.chequeDate);
    setMoney(PL_AMOUNT, r.netPay);
    f.SetField(PL_SOURCE, "C");
    f.SetField(PL_TYPE, isAdvance(w) ? "A" : "C");
    f.SetField(PL_PAYMENT_METHOD, w.paidByDeposit ? "D" : "C");
    f.SetField(PL_PAY_PERIOD_DATE, w.payPeriodDate);
    f.SetField(9, "Y");  // Current Month
    f.SetField(10, "Y"); // Current Year
    f.SetField(14, g_session.computerName.c_str());
    f.SetField(15, g_session.user.c_str());
    f.SetField(PL_SYSTEM_TIME, date_nowTime(0));
    f.SetField(PL_SYSTEM_DATE, date_todayYYMMDD());
    // Later tests overwrite earlier ones: a lump sum with payment kind 2 passes through L and H
    // and ends as HN. Reordering them would change the letter stored.
    std::string type = "N";
    if (w.extraPayment != 0 && !w.lumpSum)
        type = "B";
    if (w.lumpSum != 0)
        type = "L";
    if (w.paymentKind != 0)
        type = "H";
    if (w.paymentKind == 2)
        type = "HN";
    if (w.paymentKind == 1)
        type = "HY";
    f.SetField(19, type.c_str());
    setMoney(PL_GROSS, r.gross);
    setMoney(21, r.incomeTax);
    setMoney(22, r.cppContribution);
    setMoney(23, r.cppEarnings);
    setMoney(24, r.eiPremium);
    f.SetField(25, r.eiWeek ? "P" : "C");
    f.SetField(26, r.noInsurableEarnings ? "N" : "Y");
    setMoney(27, r.insurableHours);
    setMoney(28, r.insurableEarnings);
    setMoney(29, r.vacationPaid);
    setMoney(30, r.vacationWithheld);
    setMoney(31, r.advanceRepayment);
    setMoney(32, r.taxableAllowances);
    setMoney(33, r.nonTaxableBenefits);
    setMoney(34, r.taxableBenefitsFirst);
    setMoney(35, r.totalDeductions);
    setMoney(36, r.commissions);
    // For other payments the field stays as ClearFields left it.
    if (isBonusOrLumpSum(w))
        setMoney(37, r.bonusAmount);
    f.SetField(38, field(w, EmpTd1Federal));
    f.SetField(39, field(w, EmpTd1Provincial));
    f.SetField(40, field(w, EmpEiExempt));
    f.SetField(41, field(w, EmpCppExempt));
    std::string setup = std::string(field(w, EmpHolidayPay)) + field(w, EmpHolidayAccrue) +
                        field(w, EmpHolidayExemptions);
    f.SetField(42, setup.c_str());
    f.SetField(43, field(w, EmpPrescribedArea));
    f.SetField(45, field(w, EmpPayCategory));
    f.SetField(46, r.cppExemptionUsed != 0 ? "Y" : "N");
    f.SetField(PL_DEPARTMENT, field(w, 21));
    if (!f.WriteRecord(true))
        return false;
    // Read back after the write, when the record has its number; date and number together form the
    // identifier.
    m_liveId = std::string(f.GetField(PL_SYSTEM_DATE)) + f.GetField(PL_ID_NUMBER);
    return true;
}

// Writes one history line per pay line and one per deduction that is not zero. The fields are
// cleared only once, so employee, cheque and identifier carry over from line to line.
bool CPayRunUpdate::WriteLiveDetail(const WorkRecord& w) {
    const WorkResults& r = w.results;
    CPayrollLiveDetailFile& f = *m_liveDetail;
    f.ClearFields();
    f.SetField(PLD_EMPLOYEE, employeeOf(w).c_str());
    f.SetField(PLD_CHEQUE, std::to_string(w.chequeNumber).c_str());
    f.SetField(PLD_LIVE_ID, m_liveId.c_str());
    for (int n = 1; n <= r.lineCount; ++n) {
        if (!isPayLine(w, n))
            continue;
        const PayTransaction& t = w.payTransaction;
        int code = t.payCode[n - 1];
        double hours = r.lineHours[n];
        double rate = t.rate[n - 1];
        f.SetField(PLD_HOURS, money(hours).c_str());
        f.SetField(PLD_RATE, money(rate).c_str());
        f.SetField(PLD_JOB, std::to_string(r.lineJob[n]).c_str());
        f.SetField(PLD_TYPE, "P");
        f.SetField(PLD_NAME, g_payCodeTable.entry[code].name);
        f.SetField(PLD_CODE, std::to_string(code).c_str());
        // The product is rounded to cents before it is printed with three decimals: 7.25 hours at
        // 20.11 make 145.7975, stored as 145.800.
        f.SetField(PLD_TOTAL, num_fixed(num_roundCents(rate * hours), 3).c_str());
        if (!f.WriteRecord(true))
            return false;
    }
    // Emptied because the fields still hold the last pay line's hours and job, which would
    // otherwise appear on the deductions.
    f.SetField(PLD_HOURS, "");
    f.SetField(PLD_JOB, "");
    f.SetField(PLD_TYPE, "D");
    for (int d = 1; d <= g_deductionTable.count && d <= kMaxDeductions; ++d) {
        double result = r.deductionResult[d];
        if (negligible(result))
            continue;
        f.SetField(PLD_NAME, g_deductionTable.entry[d].name);
        f.SetField(PLD_RATE, money(result).c_str());
        f.SetField(PLD_TOTAL, num_fixed(result, 3).c_str());
        f.SetField(PLD_CODE, std::to_string(d).c_str());
        char rule[64];
        // The amount part is padded or cut to exactly eight characters, so the code that follows
        // starts at the same column on each line.
        std::snprintf(rule, sizeof rule, "%8.8s %s", field(w, empDeductionAmountField(d)),
                      field(w, empDeductionCodeField(d)));
        f.SetField(PLD_RULE, rule);
        if (!f.WriteRecord(true))
            return false;
    }
    return true;
}

// Makes the job the current record of its file as a side effect. The result is empty when the job
// does not exist or has no account; step 8 of PostInGroup then leaves the share with the
// deduction's own account.
std::string CPayRunUpdate::JobAccount(int job) {
    char key[16];
    // The key is the job number filled with blanks to seven characters: 42 is followed by five
    // blanks.
    std::snprintf(key, sizeof key, "%-7d", job);
    long address = EQLKEY(PAYJOBM_KEY, key);
    if (address == 0)
        return {};
    payjobm_record().address = address;
    payjobm_unpackFields(1);
    return payjobm_field(JOB_ACCOUNT);
}

// Adds a pay line to its job's month and year amounts and to the run's total for the job's
// account. False means that there is no such job, not that a write failed; the caller then leaves
// the amount on the employee's cost account.
bool CPayRunUpdate::PostJobLine(int job, double amount, std::string* jobAccount) {
    char key[16];
    std::snprintf(key, sizeof key, "%-7d", job);
    long address = EQLKEY(PAYJOBM_KEY, key);
    if (address == 0)
        return false;
    payjobm_record().address = address;
    payjobm_unpackFields(1);
    for (int n : {int(JOB_MONTH_CENTS), int(JOB_YEAR_CENTS)}) {
        char text[32];
        // The file holds cents and the amount is in dollars: 15000 stored and 12.34 added give
        // 16234.
        num_formatTrimmed(text, work_textNumber(payjobm_field(n)) + amount * 100);
        setSlot(payjobm_field(n), text);
    }
    payjobm_saveRecord(0);
    *jobAccount = payjobm_field(JOB_ACCOUNT);
    m_posting.AddCostAccount(*jobAccount, amount);
    return true;
}

// Writes a costing record for each pay line, then spreads contributions, vacation and deductions
// over the jobs in proportion to their pay. The pay lines come first because the shares need the
// sum over all of them.
bool CPayRunUpdate::WriteCostLines(const WorkRecord& w) {
    const WorkResults& r = w.results;
    CostLineRecord c;
    c.employee = employeeOf(w);
    c.chequeDate = w.chequeDate;
    c.department = field(w, 21);
    c.summaryRecord = static_cast<int>(m_summaryRecord);
    unsigned char image[kCostLineRecordSize];
    // Jobs in the order the pay lines name them, with their sums.
    std::vector<std::pair<int, double>> jobs;
    double all = 0;
    for (int n = 1; n <= r.lineCount; ++n) {
        if (!isPayLine(w, n))
            continue;
        c.job = r.lineJob[n];
        c.hours = r.lineHours[n];
        c.amount = r.lineAmount[n];
        // Kind 0 marks the pay line itself; the spread amounts below carry 101 to 104 or the
        // deduction's number.
        c.kind = 0;
        costline_pack(c, image);
        if (!m_files.Append(CPayRunFiles::Costing, image))
            return false;
        auto it = std::find_if(jobs.begin(), jobs.end(), [&](const auto& j) { return j.first == c.job; });
        if (it == jobs.end())
            jobs.emplace_back(c.job, r.lineAmount[n]);
        else
            it->second += r.lineAmount[n];
        all += r.lineAmount[n];
    }
    std::vector<std::pair<int, double>> values = {
        {101, r.cppContribution}, {102, r.eiPremium}, {103, r.vacationPaid}, {104, r.vacationWithheld}};
    // A rule with N changes the sign of the deduction in the costing only; the ledger and
    // year-to-date steps do not look at that letter.
    for (int d = 1; d <= g_deductionTable.count && d <= kMaxDeductions; ++d)
        values.emplace_back(d, ruleHas(w, d, 'N') ? -r.deductionResult[d] : r.deductionResult[d]);
    for (const auto& [kind, value] : values) {
        for (const auto& [job, sum] : jobs) {
            // Jobs with 300.00 and 100.00 have shares of 0.75 and 0.25, so 20.00 of CPP is split
            // into 15.00 and 5.00. When the pay lines come to nothing the share is 0, which avoids
            // a division by zero and writes no spread records.
            double share = negligible(all) ? 0 : sum / all;
            double amount = num_roundCents(value * share);
            if (negligible(amount))
                continue;
            c.job = job;
            c.hours = 0;
            c.amount = amount;
            c.kind = kind;
            costline_pack(c, image);
            if (!m_files.Append(CPayRunFiles::Costing, image))
                return false;
        }
    }
    return true;
}

// Appends the same image to the monthly and the yearly summary. In the monthly file it takes the
// record number that PostInGroup worked out beforehand as m_summaryRecord, so nothing else may be
// appended to that file in between.
bool CPayRunUpdate::WriteSummary(const WorkRecord& w) {
    const WorkResults& r = w.results;
    PaySummaryRecord s;
    s.employee = employeeOf(w);
    s.chequeDate = w.chequeDate;
    s.department = field(w, 21);
    s.chequeNumber = w.chequeNumber;
    for (int c = 1; c <= kMaxPayCodes; ++c) {
        s.hours[static_cast<size_t>(c - 1)] = r.hoursByPayCode[c];
        s.wages[static_cast<size_t>(c - 1)] = r.wagesByPayCode[c];
    }
    s.vacationPaid = r.vacationPaid;
    s.vacationWithheld = r.vacationWithheld;
    s.gross = r.gross;
    s.net = r.netPay;
    s.advance = r.advanceRepayment;
    s.cppEarnings = r.cppEarnings;
    s.commissions = r.commissions;
    // For other payments the summary shows 0, whatever the calculation left in the field.
    s.bonus = isBonusOrLumpSum(w) ? r.bonusAmount : 0;
    s.incomeTax = r.incomeTax;
    s.cpp = r.cppContribution;
    s.ei = r.eiPremium;
    s.insurableEarnings = r.insurableEarnings;
    s.insurableHours = r.insurableHours;
    for (int d = 1; d <= g_deductionTable.count && d <= kMaxDeductions; ++d)
        s.deductions[static_cast<size_t>(d - 1)] = r.deductionResult[d];
    s.deposit = w.paidByDeposit != 0;
    unsigned char image[kPaySummaryRecordSize];
    paysummary_pack(s, image);
    return m_files.Append(CPayRunFiles::SummaryMonth, image) && m_files.Append(CPayRunFiles::SummaryYear, image);
}

bool CPayRunUpdate::WriteChequeList(const WorkRecord& w) {
    ChequeListRecord c;
    c.chequeNumber = std::to_string(w.chequeNumber);
    c.employee = employeeOf(w);
    // Money leaving the bank is negative and in cents: a net pay of 812.50 is stored as -81250,
    // and its reversal as 81250.
    c.amount = w.results.netPay * -100;
    c.date = w.chequeDate;
    c.status = '0';
    unsigned char image[kChequeListRecordSize];
    chequelist_pack(c, image);
    if (!m_files.Append(CPayRunFiles::ChequeList, image))
        return false;
    if (!w.paidByDeposit && m_options.glReconcile && !m_options.payAlone) {
        // Set after the record was packed, so the bank account reaches the reconciliation but not
        // the cheque list.
        c.bankAccount = account(kBank);
        glreconcile_addCheque(c, date_todayYYMMDD(), date_nowTime(0), g_session.user.c_str());
    }
    return true;
}

// Brings the employee's master record up to date from what the file holds now, not from the copy
// made for the calculation. The caller must pass the address that LockSelection locked.
bool CPayRunUpdate::UpdateMaster(const WorkRecord& w, long address) {
    paymast_record().address = address;
    paymast_unpackFields(1);
    const WorkResults& r = w.results;
    // An advance adds its net pay to the balance owed and notes its cheque number; an ordinary
    // payment further down blanks that number again.
    if (isAdvance(w)) {
        setSlot(paymast_field(EmpAdvance), money(work_textNumber(paymast_field(EmpAdvance)) + r.netPay));
        setSlot(paymast_field(24), std::to_string(w.chequeNumber));
    } else if (isBonusOrLumpSum(w) || w.paymentKind >= 2) {
        // Bonuses, lump sums and payment kinds from 2 up leave the master as it is, so it is not
        // saved either.
        return true;
    } else {
        setSlot(paymast_field(EmpMonthlyFlag), "N");
        // Taking a payment back does not touch the advance balance; the other marks are still set.
        if (r.reversal != 1) {
            // Advance repaid since the calculation elsewhere stays: only this payment's change.
            double change = r.advanceCarriedForward - work_employeeNumber(w, EmpAdvance);
            // If the calculation saw 300.00 and carries 200.00 forward, the change is -100.00.
            // Should the file hold 250.00 by now, the result is 150.00 and not 200.00.
            setSlot(paymast_field(EmpAdvance), money(work_textNumber(paymast_field(EmpAdvance)) + change));
        }
        setSlot(paymast_field(24), "  ");
        setSlot(paymast_field(EmpChequeIssued), "Y");
    }
    paymast_saveRecord(0);
    // Saving gives the lock back; the run keeps it to its end.
    LOKREC(PAYMAST_FILE, ISAM_LOCK_NOWAIT, address);
    return true;
}

// Adds the payment's amounts to the stored year and remembers the outcome of each field in
// m_ytdWritten, from which PostPayment refreshes the caller's record. Index 0 of the array is
// unused, as fields count from 1.
bool CPayRunUpdate::UpdateYtd(const WorkRecord& w, const std::array<double, kYtdFieldCount + 1>& added,
                              long address) {
    payytd_record().address = address;
    payytd_unpackFields(1);
    for (int f = 1; f <= kYtdFieldCount; ++f) {
        const double stored = num_roundCents(work_textNumber(payytd_field(f)) * 0.01);
        // Noted before the test for zero, so that fields this payment does not change are passed
        // on too.
        m_ytdWritten[static_cast<size_t>(f)] = stored;
        if (added[static_cast<size_t>(f)] == 0)
            continue;
        double value = stored + added[static_cast<size_t>(f)];
        // CPP earnings stop at the year's maximum: with a maximum of 1000.00, a stored 950.00 plus
        // 80.00 gives 1000.00.
        if (f == YtdCppEarnings)
            value = std::min(value, g_taxYear.CPP2_MAX_EARNINGS);
        setSlot(payytd_field(f), trimmedHundredths(value));
        m_ytdWritten[static_cast<size_t>(f)] = value;
    }
    (void)w;
    payytd_saveRecord(0);
    // As with the master, the lock is taken again after the save so that the run holds it until
    // Close.
    LOKREC(PAYYTD_FILE, ISAM_LOCK_NOWAIT, address);
    return true;
}

// Posts one payment in a kit group of its own and returns false only when the run has to stop. On
// success the caller's record receives the new year-to-date amounts; on failure m_problem names
// the employee and the reason.
bool CPayRunUpdate::PostPayment(WorkRecord& input) {
    std::string employee = employeeOf(input);
    auto lock = m_locks.find(employee);
    if (!m_open || lock == m_locks.end() || work_isDeleted(input))
        return true; // left out: named by the caller from LeftOut()
    // Counts the payments attempted, without those left out, and is the number the two test
    // settings are compared with.
    ++m_paymentsPosted;
    bool crashHere = s_crashPayment == m_paymentsPosted;
    if (crashHere)
        isam_setCrashAt(s_crashStep);
    // The group protects the files but not the memory. Whatever PostInGroup changes in the totals,
    // record counts, next numbers and transaction table is copied first, so that a failed payment
    // leaves no trace in the closing batch.
    PayRunTotals savedTotals = m_posting.Totals();
    bool savedDetail = m_posting.AppendedDetail();
    CPayRunFiles::File files[] = {CPayRunFiles::SummaryMonth, CPayRunFiles::SummaryYear, CPayRunFiles::Costing,
                                  CPayRunFiles::ChequeList, CPayRunFiles::GlBatch, CPayRunFiles::GlDetail};
    std::vector<long> savedCounts;
    // The counts are in the order of files[], which the restore below relies on.
    for (auto f : files)
        savedCounts.push_back(m_files.Count(f));
    long savedDepositCount = m_depositOpen ? payadepb_count() : 0;
    const long savedNextCheque = m_postedNextCheque, savedNextDeposit = m_postedNextDeposit;
    PayTransaction savedTransaction{};
    int tn = input.payTransactionNumber;
    // Transaction numbers start at 1, and 0 means there is none. The table is tested as well as
    // the count before it is indexed.
    bool hasTransaction = tn >= 1 && tn <= paytp_count() && static_cast<size_t>(tn) < paytp_table().size();
    if (hasTransaction)
        savedTransaction = paytp_table()[static_cast<size_t>(tn)];

    isam_beginGroup();
    bool good = PostInGroup(input);
    int rc = 0;
    if (!good) {
        // Taken before the abort, so that the reason reported is that of the failed step.
        rc = isam_error();
        isam_abortGroup();
    } else if (s_refusedPayment == m_paymentsPosted) {
        isam_abortGroup();
        rc = ISAM_ERR_DISK_FULL;
    } else {
        rc = isam_commitGroup();
    }
    // Switched off again so that later groups run through normally.
    if (crashHere) {
        s_crashSteps = isam_stepCount();
        isam_setCrashAt(0);
    }
    if (!good || rc != 0) {
        // Nothing of the payment is on disk: the run's memory goes back to before it.
        m_posting.Totals() = savedTotals;
        m_posting.SetAppendedDetail(savedDetail);
        for (size_t i = 0; i < savedCounts.size(); ++i)
            m_files.SetCount(files[i], savedCounts[i]);
        if (m_depositOpen)
            payadepb_setCount(savedDepositCount);
        m_postedNextCheque = savedNextCheque;
        m_postedNextDeposit = savedNextDeposit;
        if (hasTransaction)
            paytp_table()[static_cast<size_t>(tn)] = savedTransaction;
        m_problem = "Employee " + withoutLeadingZeros(employee.c_str()) + " could not be posted (" +
                    refusal(rc) + "), the pay run stopped; nothing of it was written";
        return false;
    }
    // Noted only after the commit, when the payment is really in the books.
    m_posted.push_back(employee);
    // A further payment worked out from this record starts from the year as just written.
    for (int f = 1; f <= kYtdFieldCount; ++f)
        input.ytdAmount[f] = m_ytdWritten[static_cast<size_t>(f)];
    return true;
}

// Carries out the steps of one payment inside the group opened by PostPayment, and returns false
// at the first step that fails. It restores nothing itself; that is left to the caller. The steps
// share three things: the signed copy of the payment, the run totals and the array of year-to-date
// additions.
bool CPayRunUpdate::PostInGroup(WorkRecord& input) {
    // Worked on as a copy because a reversal turns the signs, and the caller must get its record
    // back with the amounts it passed in.
    auto copy = std::make_unique<WorkRecord>(input);
    WorkRecord& w = *copy;
    WorkResults& r = w.results;
    const Locked locks = m_locks[employeeOf(w)];
    // The number the monthly summary record will get in step 13. The detail lines of step 6
    // already refer to it, so it is fixed before anything is written.
    m_summaryRecord = m_files.Count(CPayRunFiles::SummaryMonth) + 1;

    // 1. A payment without time-sheet lines keeps its cheque date as its transaction's date.
    if (w.payTransaction.lineCount == 0)
        text_copyBounded(w.payTransaction.periodDate, w.chequeDate, sizeof w.payTransaction.periodDate);
    // 2.
    if (r.reversal == 1)
        reverse(w);

    // 3. Year to date: what this payment adds, applied to the record as read under its lock.
    std::array<double, kYtdFieldCount + 1> added{};
    for (int c = 1; c <= kMaxPayCodes; ++c) {
        // Pay code 1 adds its hours to field 1 and its wages to field 19.
        added[static_cast<size_t>(c)] = r.hoursByPayCode[c];
        added[static_cast<size_t>(18 + c)] = r.wagesByPayCode[c];
    }
    added[YtdVacationPaid] = r.vacationPaid;
    // With 100.00 paid out and 40.00 withheld, kind 0 adds 40.00 to the accrued vacation and
    // another kind takes 60.00 off it.
    added[YtdVacationAccrued] = r.vacationWithheld - (w.paymentKind != 0 ? r.vacationPaid : 0);
    added[YtdGross] = r.gross;
    added[YtdNet] = r.netPay;
    if (!negligible(r.cppEarnings))
        added[YtdCppEarnings] = r.cppEarnings;
    if (work_employeeFlag(w, EmpPayCategory) == 'C')
        added[YtdCommissions] = r.commissions;
    added[YtdEiEarnings] = r.insurableEarnings;
    added[YtdIncomeTax] = r.incomeTax;
    added[YtdCpp] = r.cppContribution;
    added[YtdEi] = r.eiPremium;

    // 4. Run totals.
    PayRunTotals& t = m_posting.Totals();
    // An empty accrual account switches the vacation accrual off in the totals, the detail lines
    // and the cost remainder alike. The three must agree, or the run would not balance.
    const bool accrual = account(kVacationAccrual)[0] != '\0';
    // An advance reaches the bank through the advances total alone; the run's earlier payments
    // keep their bank amounts.
    if (!isAdvance(w))
        t.bank += r.advanceRepayment + r.netPay;
    t.incomeTax += r.incomeTax;
    t.cpp += r.cppContribution;
    t.ei += r.eiPremium;
    t.tb -= r.taxableBenefits;
    t.tb -= r.costingAmounts;
    if (accrual) {
        t.vacationAccrual -= r.vacationPaid;
        t.vacationAccrual += r.vacationWithheld;
    }
    // An advance of 200.00 makes this -200.00, which PostRunTotals turns into a debit to advances
    // and a credit to the bank. A repayment goes the other way: with 450.00 net and 50.00 repaid,
    // the bank is credited 500.00 and debited 50.00.
    if (isAdvance(w))
        t.advances -= r.advanceRepayment;
    else
        t.advances += r.advanceRepayment;

    // 5.
    if (!WriteLive(w) || !WriteLiveDetail(w))
        return false;

    // 6. GL detail lines.
    const std::string costAccount = field(w, 20);
    bool good = true;
    // An advance is no cost yet: it moves money from the bank to the advances account and touches
    // no other account.
    if (isAdvance(w)) {
        good = Detail(account(kAdvances), account(kBank), r.advanceRepayment, w, true);
    } else {
        // The cost account is charged with net pay plus repayment, as the employee earned both.
        // The last line of the chain, with its negative amount, takes the repaid part out of the
        // advances again.
        good = Detail(costAccount, account(kBank), r.advanceRepayment + r.netPay, w, false) &&
               Detail(costAccount, account(kFedTax), r.incomeTax, w, false) &&
               Detail(costAccount, account(kCpp), r.cppContribution, w, false) &&
               Detail(costAccount, account(kEi), r.eiPremium, w, false) &&
               Detail(costAccount, account(kTb), -(r.costingAmounts + r.taxableBenefits), w, false) &&
               Detail(account(kAdvances), account(kBank), -r.advanceRepayment, w, false);
        if (good && accrual)
            good = Detail(costAccount, account(kVacationAccrual), r.vacationWithheld, w, false) &&
                   Detail(costAccount, account(kVacationAccrual), -r.vacationPaid, w, false);
    }
    if (!good)
        return false;

    // 7. Pay lines and jobs.
    if (!isAdvance(w)) {
        // Gathers what was moved to job accounts, so that the remainder below charges the cost
        // account only with what is left.
        double jobSum = 0;
        for (int n = 1; n <= r.lineCount; ++n) {
            if (!isPayLine(w, n))
                continue;
            std::string jobAccount;
            if (PostJobLine(r.lineJob[n], r.lineAmount[n], &jobAccount)) {
                // Debits the job and credits the employee's cost account, which was charged with
                // the full amount in step 6.
                if (!Detail(jobAccount, costAccount, r.lineAmount[n], w, false))
                    return false;
                jobSum += r.lineAmount[n];
            }
        }
        // Gross 1000.00 with 600.00 on jobs and 50.00 of allowances leaves 350.00. A line whose
        // job was not found is still part of this.
        double rest = r.gross - jobSum - r.taxableAllowances;
        if (accrual)
            rest += r.vacationWithheld - r.vacationPaid;
        // False here means that the run already has 99 other accounts; the whole payment is then
        // refused.
        if (!m_posting.AddCostAccount(costAccount, rest))
            return false;
    }

    // 8. Deductions entered on the time sheet with a job go to the job's account.
    std::array<double, kMaxDeductions + 1> glAmount{};
    // The table may name more deductions than the arrays have room for, so the smaller number
    // rules.
    const int deductions = std::min(g_deductionTable.count, kMaxDeductions);
    {
        std::vector<int> jobs;
        // One row per entry of jobs, in the same order: first the hours entered for each
        // deduction, then their share of that deduction's total.
        std::vector<std::array<double, kMaxDeductions + 1>> cells;
        std::array<double, kMaxDeductions + 1> entryTotal{};
        const PayTransaction& tr = w.payTransaction;
        for (int i = 0; i < tr.lineCount && i < kPayTransactionLines; ++i) {
            // Time-sheet codes above kDeductionLineCode stand for deductions: that constant plus 3
            // is deduction 3. Ordinary pay codes fall outside the range and are passed over.
            int d = tr.payCode[i] - kDeductionLineCode;
            if (d < 1 || d > kMaxDeductions)
                continue;
            auto it = std::find(jobs.begin(), jobs.end(), tr.job[i]);
            size_t j = static_cast<size_t>(it - jobs.begin());
            if (it == jobs.end()) {
                jobs.push_back(tr.job[i]);
                cells.push_back({});
            }
            cells[j][static_cast<size_t>(d)] += tr.hours[i];
            entryTotal[static_cast<size_t>(d)] += tr.hours[i];
        }
        // Entries of 30 and 10 for the same deduction become 0.75 and 0.25.
        for (auto& cell : cells)
            for (int d = 1; d <= kMaxDeductions; ++d)
                if (!negligible(entryTotal[static_cast<size_t>(d)]))
                    cell[static_cast<size_t>(d)] /= entryTotal[static_cast<size_t>(d)];
        for (int d = 1; d <= deductions; ++d) {
            double result = r.deductionResult[d];
            // V keeps a deduction out of the split even when the rule also has an A, while step 9
            // looks at the A first.
            if (negligible(result) || ruleHas(w, d, 'V'))
                continue;
            if (ruleHas(w, d, 'A'))
                result = -result;
            for (size_t j = 0; j < jobs.size(); ++j) {
                double share = cells[j][static_cast<size_t>(d)];
                double amount = result * share;
                if (negligible(amount))
                    continue;
                // A job without an account gets no share; the amount then stays with the
                // deduction's own account in step 9.
                std::string jobAccount = JobAccount(jobs[j]);
                if (jobAccount.empty())
                    continue;
                if (!m_posting.AddDeductionJobAccount(jobAccount, amount))
                    return false;
                // Taken off in advance, as step 9 adds the full result. With 40.00 deducted and a
                // share of 0.75, this gives -30.00 and step 9 brings it to 10.00, while 30.00 goes
                // to the job's account.
                t.deductions[static_cast<size_t>(d - 1)] -= amount;
                glAmount[static_cast<size_t>(d)] -= amount;
            }
        }
    }

    // 9. Deductions: the rule's "A" subtracts, else its "V" leaves the deduction out.
    for (int d = 1; d <= deductions; ++d) {
        double result = r.deductionResult[d];
        if (ruleHas(w, d, 'A')) {
            t.deductions[static_cast<size_t>(d - 1)] -= result;
            glAmount[static_cast<size_t>(d)] -= result;
        } else if (!ruleHas(w, d, 'V')) {
            t.deductions[static_cast<size_t>(d - 1)] += result;
            glAmount[static_cast<size_t>(d)] += result;
        }
    }
    for (int d = 1; d <= deductions; ++d) {
        if (!Detail(costAccount, g_deductionTable.entry[d].glAccount, glAmount[static_cast<size_t>(d)], w, false))
            return false;
        // The year gets the full result with its own sign, without the job split or the A and V
        // rules. Deduction fields follow directly after the EI field, and they must be filled
        // before UpdateYtd runs.
        added[static_cast<size_t>(YtdEi + d)] = r.deductionResult[d];
    }

    // 10.
    if (!isAdvance(w))
        m_eiPeriods->AddWeek(employeeOf(w).c_str(), w.payPeriodDate, w.chequeDate, r.insurableHours,
                             r.insurableEarnings);
    // 11, 12.
    if (!UpdateMaster(w, locks.master) || !UpdateYtd(w, added, locks.ytd))
        return false;
    // 13.
    if (!WriteCostLines(w) || !WriteSummary(w) || !WriteChequeList(w))
        return false;

    // The deposit record, the pay transaction taken out, the counters, the next numbers and the
    // run's state: with the payment or not at all.
    if (w.paidByDeposit && m_depositOpen && !payrun_writeDepositBatch(w))
        return false;
    int tn = w.payTransactionNumber;
    if (tn >= 1 && tn <= paytp_count() && static_cast<size_t>(tn) < paytp_table().size()) {
        // Taking the transaction out in the same group keeps a time sheet from being paid twice
        // after a stop. PostPayment puts the table entry back if the group fails.
        paytp_markDeleted(paytp_table()[static_cast<size_t>(tn)]);
        if (!paytp_writeRecord(tn))
            return false;
    }
    // The next numbers as far as the payments in the books took them: a run stopped here leaves
    // the counters of what it posted.
    long& posted = w.paidByDeposit ? m_postedNextDeposit : m_postedNextCheque;
    // The larger value wins, so a payment with a lower number does not move the counter back:
    // after 1005 it stands at 1006, and a payment numbered 900 leaves it there.
    posted = std::max(posted, static_cast<long>(w.chequeNumber) + 1);
    m_files.SetNextCheque(m_postedNextCheque);
    if (!m_files.WriteCounters())
        return false;
    if (m_depositOpen) {
        payadepb_nextNumber() = m_postedNextDeposit;
        if (!payadepb_writeHeader())
            return false;
    }
    // Copied after the last change to the totals, so the state on disk describes the run up to and
    // including this payment.
    m_state.totals = t;
    m_state.appendedDetail = m_posting.AppendedDetail();
    for (size_t i = 0; i < m_state.payments.size(); ++i) {
        CPayRunState::Payment& p = m_state.payments[i];
        // The first pending entry is taken, so several payments of one employee are marked in the
        // order of the list.
        if (p.employee == employeeOf(w) && p.status == CPayRunState::Pending) {
            p.status = CPayRunState::Posted;
            p.cheque = w.chequeNumber;
            p.deposit = w.paidByDeposit != 0;
            return m_state.SavePayment(StatePath(), i);
        }
    }
    // No pending entry was found for the employee; the totals still have to reach the file, so the
    // state is written whole.
    return m_state.Save(StatePath());
}

// Closes the run after its last payment. The batch lines, the counters and an emptied state are
// committed together, so the totals cannot be posted a second time from the state file.
bool CPayRunUpdate::Finish() {
    if (!m_open)
        return false;
    Status("");
    isam_beginGroup();
    double factor = num_parse(g_companyHeader.line10);
    bool good = m_posting.PostRunTotals(RunAccounts(), m_state.chequeDate, factor, g_deductionTable.count);
    // From here on the files get the next number as handed out, not just as far as payments were
    // posted.
    m_files.SetNextCheque(m_nextCheque);
    good = good && m_files.WriteCounters();
    // Emptied in a copy, so that m_state still lists the payments if the group fails.
    CPayRunState done = m_state;
    done.payments.clear(); // an empty state: the run is closed
    good = good && done.Save(StatePath());
    int rc = good ? isam_commitGroup() : isam_error();
    if (!good)
        isam_abortGroup();
    if (!good || rc != 0) {
        // The state on disk still has its payments and totals, and payrun_finishStoppedRun writes
        // the batch from them later.
        m_problem = "Could not write the pay run's GL batch (" + refusal(rc) +
                    "): every payment is posted, the batch is written at the next processing";
        return false;
    }
    // Closed before payrun_saveNextNumbers, which opens the same files again to write their
    // headers.
    m_files.Close();
    if (m_depositOpen) {
        payadepb_nextNumber() = m_nextDeposit;
        payadepb_close();
        m_depositOpen = false;
    }
    payrun_saveNextNumbers(m_options.dataFolder, m_options.client, m_options.directDeposit, m_nextCheque,
                           m_nextDeposit);
    // The state saved above holds no payments, so a stop just before this line leaves nothing that
    // would be posted again.
    unlink(StatePath().c_str());
    Close();
    return true;
}

bool payrun_postPayment(CPayRunUpdate& run, WorkRecord& payment) {
    return run.PostPayment(payment);
}

bool payrun_writeDepositBatch(const WorkRecord& w) {
    DepositBatchRecord& d = payadepb_current();
    // The record is shared and reused, so the previous deposit's bytes are cleared first.
    std::memset(&d, 0, sizeof d);
    text_copyBounded(d.employee, w.employee, sizeof d.employee);
    text_copyBounded(d.payDate, w.chequeDate, sizeof d.payDate);
    text_copyBounded(d.submissionDate, "000000", sizeof d.submissionDate);
    // For a deposit this field was filled by Number from the deposit series.
    d.depositNumber = w.chequeNumber;
    d.amount = w.results.netPay;
    d.submissionNumber = 0;
    return payadepb_append();
}

// Reads the next numbers without opening a run. A cheque file that is missing gives 0, and so does
// a deposit number when deposits are off or their file cannot be read.
void payrun_readNextNumbers(const std::string& dataFolder, const std::string& client, bool directDeposit,
                            long* nextCheque, long* nextDeposit) {
    std::string folder = dataFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    // The header is two lines of text, the record count and the next number: 12 and 1045 give 1045
    // at index 1. A missing file or line leaves zeros.
    auto header = [](const std::string& path) {
        std::vector<long> out{0, 0};
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return out;
        char line[32];
        for (long& v : out) {
            if (!std::fgets(line, sizeof line, f))
                break;
            v = std::atol(line);
        }
        std::fclose(f);
        return out;
    };
    // Comes before the headers are read, so that a group interrupted earlier is settled first and
    // its counter is not taken half done.
    isam_recoverFolderOf((folder + "paysumtx." + client).c_str());
    *nextCheque = header(folder + "paysumtx." + client)[1];
    *nextDeposit = 0;
    if (directDeposit) {
        std::string path = folder + "payadepb." + client;
        if (access(path.c_str(), R_OK) == 0)
            *nextDeposit = std::max(1L, header(path)[1]);
    }
}

// Writes the next numbers into the headers of files that already exist; a missing file is not
// created. The files must be closed by their other users in this program first.
void payrun_saveNextNumbers(const std::string& dataFolder, const std::string& client, bool directDeposit,
                            long nextCheque, long nextDeposit) {
    std::string folder = dataFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    auto rewrite = [](const std::string& path, int size, long next) {
        CFlatRecordFile f;
        if (access(path.c_str(), F_OK) != 0 || f.open(path, size, "0\n0\n") != CFlatRecordFile::Opened)
            return;
        // The record count is read from the file and written back unchanged; only the second line
        // is new.
        long count = f.readHeader(1)[0];
        char text[48];
        std::snprintf(text, sizeof text, "%ld\n%ld\n", count, next);
        f.writeHeader(text);
        f.close();
    };
    rewrite(folder + "paysumtx." + client, kPaySummaryRecordSize, nextCheque);
    if (directDeposit)
        rewrite(folder + "payadepb." + client, kDepositBatchRecordSize, nextDeposit);
}

// Refreshes a work record from the files. Without a master record nothing is changed; without a
// year-to-date record the employee fields are new and the year's fields keep their old values.
void payrun_loadEmployee(WorkRecord* w) {
    std::string employee = employeeOf(*w);
    long master = EQLKEY(PAYMAST_ACCOUNT_KEY, employee.c_str());
    if (master == 0)
        return;
    paymast_record().address = master;
    paymast_unpackFields(1);
    for (int f = 1; f <= kEmployeeFieldCount; ++f)
        work_setEmployeeField(w, f, paymast_field(f));
    long ytd = EQLKEY(PAYYTD_KEY, employee.c_str());
    if (ytd == 0)
        return;
    payytd_record().address = ytd;
    payytd_unpackFields(1);
    for (int f = 1; f <= kYtdFieldCount; ++f)
        work_setYtdField(w, f, payytd_field(f));
}

// Completes a run that stopped before Finish: it posts the totals of the payments already in the
// books and tells which ones were not reached. True means that there is a message for the user,
// after a failure as well as after success; false means there was nothing to finish or the files
// could not be opened.
bool payrun_finishStoppedRun(const std::string& dataFolder, const std::string& client, std::string* message) {
    std::string folder = dataFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    const std::string path = CPayRunState::FileName(folder, client);
    // The state must be read only after an interrupted group has been settled, so that its
    // payments match the other files.
    isam_recoverFolderOf(path.c_str());
    CPayRunFiles files;
    // A run still going on holds the cheque list: it is not ours to finish, nor its new names.
    if (files.Open(folder, client) != CPayRunFiles::Opened)
        return false;
    // Names left by groups that never committed, the first state's too.
    if (DIR* dir = opendir(folder.c_str())) {
        // The dot at the end keeps the state file itself out of the match; only the temporary
        // names made by CPayRunState::Save begin this way.
        const std::string prefix = "payrunst." + client + ".";
        while (dirent* e = readdir(dir)) {
            if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0)
                unlink((folder + e->d_name).c_str());
        }
        closedir(dir);
    }
    CPayRunState state;
    const bool present = access(path.c_str(), F_OK) == 0;
    const bool loaded = present && state.Load(path);
    if (!loaded || state.payments.empty()) {
        // A run closed (what it carries stays for the run that goes on), or a state that cannot
        // be read: nothing to post from it.
        if (present && !loaded)
            unlink(path.c_str());
        files.Close();
        return false;
    }
    std::vector<std::string> posted, pending;
    for (const CPayRunState::Payment& p : state.payments) {
        std::string shown = withoutLeadingZeros(p.employee.c_str());
        // Left-out payments are listed as pending too, since neither kind reached the books.
        if (p.status == CPayRunState::Posted)
            posted.push_back(shown + (p.deposit ? " (deposit " : " (cheque ") + std::to_string(p.cheque) + ")");
        else
            pending.push_back(shown);
    }
    // The state the run leaves: no payments, and the EI it posted carried to the run that goes on.
    CPayRunState done;
    // The cheque date is kept with the carried EI because Begin takes the amounts over only for a
    // run with the same date.
    done.chequeDate = state.chequeDate;
    done.totals.carriedEi = state.totals.carriedEi;
    done.totals.carriedEmployerEi = state.totals.carriedEmployerEi;
    bool good = true;
    isam_beginGroup();
    // When no payment was posted there is no batch to write, and the group may stay empty.
    if (!posted.empty()) {
        CPayRunPosting posting(files);
        posting.ClearTotals();
        posting.Totals() = state.totals;
        // Without the stored flag this new posting object would not know of the detail lines
        // written before the stop, and their last one might keep its run mark of 1.
        posting.SetAppendedDetail(state.appendedDetail);
        good = posting.PostRunTotals(CPayRunUpdate::RunAccounts(), state.chequeDate,
                                     num_parse(g_companyHeader.line10), g_deductionTable.count) &&
               files.WriteCounters();
        // The next part must round over everything posted so far: 10.01 carried and 10.01 in this
        // part become 20.02, and the employer's share posted now is added likewise.
        done.totals.carriedEi += state.totals.ei;
        done.totals.carriedEmployerEi += posting.PostedEmployerEi();
    }
    const bool carries = done.totals.carriedEi != 0 || done.totals.carriedEmployerEi != 0;
    // Replaces the list of payments in the same group as the batch lines, so both change together.
    if (good && carries)
        good = done.Save(path);
    if (!good)
        isam_abortGroup();
    else
        good = isam_commitGroup() == 0;
    files.Close();
    if (!good) {
        *message = "The pay run stopped before its end could not be finished: its GL batch could not be "
                   "written\n\nPlease contact Tessaly Data";
        // True even though it failed, as the message has to be shown.
        return true;
    }
    // With no EI to carry, nothing in the state is needed by the next run.
    if (!carries)
        unlink(path.c_str());
    auto joined = [](const std::vector<std::string>& list) {
        std::string out;
        for (const std::string& s : list)
            out += (out.empty() ? "" : ", ") + s;
        return out.empty() ? std::string("none") : out;
    };
    *message = "The last pay run stopped before its end and has been finished\n\nPayments posted: " +
               joined(posted) + "\nPayments still pending: " + joined(pending);
    return true;
}
