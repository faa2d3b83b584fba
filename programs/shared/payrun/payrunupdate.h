#pragma once
// The update of a pay run: each calculated payment posted into the client's books (year to
// date, master, cheque history and its lines, jobs, EI weeks, GL detail and GL live, costing,
// summaries, cheque list, deposit batch, its pay transaction taken out, the run files' counters,
// the next numbers and the run's state) in one kit group, so a payment is in the books whole or
// not at all; after the last one the run totals go to the GL batch. A run stopped part way is
// finished by the next start (payrun_finishStoppedRun).
//
// The caller has set the procedural data path to the client (MKN_SETUP), opened the master
// (1-3), year-to-date (4, 5) and job (6, 7) files, loaded the pay-code and deduction tables,
// the GL accounts (paygl_readAccounts), the company header and the tax tables; with deposits
// enabled the deposit batch is opened here; with the GL live or reconcile flags the caller
// opened those files.

#include "payrunfiles.h"
#include "payrunposting.h"
#include "payrunstate.h"
#include "workrecord.h"

#include "eiperiodfile.h"
#include "payrolllivedetailfile.h"
#include "payrolllivefile.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct PayRunOptions {
    std::string dataFolder; // the client's data folder
    std::string client;
    bool directDeposit = false;
    bool depositRetry = false; // a held deposit batch asks to close the other window and retries
    bool payAlone = true;
    bool glLive = false;      // the GL live file is open (gllive_open): each GL line gets its pair
    bool glReconcile = false; // the bank reconciliation is open: cheques are added to it
    // The message window's text ("" clears it); none when empty.
    std::function<void(const std::string&)> status;
    // Waits the seconds; sys_waitSeconds when empty.
    std::function<void(int)> wait;
    // The EI-period file when the caller holds it open (its kit numbers are taken then).
    CEiPeriodFile* eiPeriods = nullptr;
};

class CPayRunUpdate {
public:
    explicit CPayRunUpdate(PayRunOptions options);
    ~CPayRunUpdate();
    CPayRunUpdate(const CPayRunUpdate&) = delete;
    CPayRunUpdate& operator=(const CPayRunUpdate&) = delete;

    // Before the first write: the run files, the deposit batch and the cheque-history, detail
    // and EI-period files. False with Problem() when the update is refused; nothing is written.
    bool Open();
    // Takes the master and year-to-date record locks of every payment, waiting for a record held
    // elsewhere ("Employee %s is locked on another screen, Waiting..." in 3-second steps; after a
    // minute the user is asked whether to keep waiting). A payment whose master or YTD record is
    // gone is left out (LeftOut). False when the user stops waiting: every lock is given back.
    bool LockSelection(const std::vector<WorkRecord*>& payments);
    // Starts the run's state with the payments (in their order) and the run's cheque date. A run
    // stopped before must have been finished (payrun_finishStoppedRun): its state is never
    // written over; what it carried of the employer's share is taken on when the date is its own.
    bool Begin(const std::vector<WorkRecord*>& payments, const std::string& chequeDate);
    // Posts one payment (numbered by the caller) in one kit group. A left-out payment is not
    // posted. False when the group could not be committed: nothing of it is written. A posted
    // payment's year-to-date amounts become those written, so that what is printed of it
    // afterwards (its stub copy) shows the year to date that holds it.
    bool PostPayment(WorkRecord& payment);
    // The run totals, the counters and the run state's end in one group; then the files are
    // closed, the next numbers saved and the state removed.
    bool Finish();
    // Gives back every lock and closes the files without writing.
    void Close();

    // The numbers of the caller's inputs to number payments from (the deposit at least 1).
    void SetNextNumbers(long cheque, long deposit) {
        m_nextCheque = cheque;
        if (m_depositOpen)
            m_nextDeposit = deposit < 1 ? 1 : deposit;
    }
    long NextCheque() const { return m_nextCheque; }
    long NextDeposit() const { return m_nextDeposit; }
    // Numbers a payment from the run's counters: the next deposit number for a payment by
    // deposit, else the next cheque number; the counter goes up by 1.
    void Number(WorkRecord& payment);

    const std::string& Problem() const { return m_problem; }
    const std::vector<std::string>& LeftOut() const { return m_leftOut; }
    const std::vector<std::string>& Posted() const { return m_posted; }
    CPayRunFiles& Files() { return m_files; }

    // Test hook: the posting of payment n (from 1) kills the process at its kit write step
    // (isam_setCrashAt; 0 never); CrashPaymentSteps then tells the steps that payment took.
    static void SetCrashPoint(int payment, long step) {
        s_crashPayment = payment;
        s_crashStep = step;
    }
    static long CrashPaymentSteps() { return s_crashSteps; }
    // Test hook: the group of payment n (from 1) of every run is refused at its commit, as a full
    // disk refuses it (0 never).
    static void SetRefusedPayment(int payment) { s_refusedPayment = payment; }

    // The run's GL accounts: the eight payroll accounts and the deductions' own.
    static CPayRunPosting::Accounts RunAccounts();

private:
    struct Locked {
        long master = 0;
        long ytd = 0;
    };
    bool WaitForLock(int file, long address, const std::string& employee);
    void Status(const std::string& text);
    bool Detail(const std::string& debit, const std::string& credit, double amount, const WorkRecord& w,
                bool advance);
    bool WriteLive(const WorkRecord& w);
    bool WriteLiveDetail(const WorkRecord& w);
    bool PostJobLine(int job, double amount, std::string* account);
    std::string JobAccount(int job);
    bool WriteCostLines(const WorkRecord& w);
    bool WriteSummary(const WorkRecord& w);
    bool WriteChequeList(const WorkRecord& w);
    bool UpdateMaster(const WorkRecord& w, long address);
    bool UpdateYtd(const WorkRecord& w, const std::array<double, kYtdFieldCount + 1>& added, long address);
    bool PostInGroup(WorkRecord& w);
    std::string StatePath() const;

    PayRunOptions m_options;
    CPayRunFiles m_files;
    CPayRunPosting m_posting{m_files};
    CPayRunState m_state;
    std::unique_ptr<CPayrollLiveFile> m_live;
    std::unique_ptr<CPayrollLiveDetailFile> m_liveDetail;
    std::unique_ptr<CEiPeriodFile> m_ownEiPeriods;
    CEiPeriodFile* m_eiPeriods = nullptr;
    bool m_open = false;
    bool m_depositOpen = false;
    long m_nextCheque = 0;
    long m_nextDeposit = 0;
    long m_postedNextCheque = 0; // the counters as far as the posted payments took them
    long m_postedNextDeposit = 0;
    long m_summaryRecord = 0; // the payment's record in "paysumtx", while it is posted
    std::string m_liveId;     // the live header id of the last cheque-history record
    std::map<std::string, Locked> m_locks;
    std::vector<std::string> m_leftOut;
    std::vector<std::string> m_posted;
    std::string m_problem;
    std::array<double, kYtdFieldCount + 1> m_ytdWritten{}; // the last payment's year to date as written
    int m_paymentsPosted = 0;

    static int s_crashPayment;
    static int s_refusedPayment;
    static long s_crashStep;
    static long s_crashSteps;
};

// The spec's procedural names over an update.
bool payrun_postPayment(CPayRunUpdate& run, WorkRecord& payment);
// Appends the payment's deposit batch record (the batch must be open, payadepb_open).
bool payrun_writeDepositBatch(const WorkRecord& payment);
// Next cheque number from "paysumtx" (0 when unreadable); with deposits the next deposit number
// from "payadepb." (0 when unreadable, else at least 1).
void payrun_readNextNumbers(const std::string& dataFolder, const std::string& client, bool directDeposit,
                            long* nextCheque, long* nextDeposit);
// Rewrites the headers of "paysumtx" (its count and the next cheque) and, with deposits, of the
// deposit batch (its count and the next deposit); a file that cannot be opened is skipped.
void payrun_saveNextNumbers(const std::string& dataFolder, const std::string& client, bool directDeposit,
                            long nextCheque, long nextDeposit);

// The employee's master and year-to-date fields into the work record (master files open).
void payrun_loadEmployee(WorkRecord* w);

// Finishes a run that was stopped after some of its payments (a crash, a full disk): the GL
// batch and employer lines of the posted payments from the stored totals and the run mark, in
// one group. False when there was nothing to finish (or another program is running the run);
// else true with the message naming the payments posted and those still pending. Needs what
// the update needs (GL accounts, deduction table, company header).
bool payrun_finishStoppedRun(const std::string& dataFolder, const std::string& client, std::string* message);
