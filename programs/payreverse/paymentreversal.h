#pragma once
// The reversal of one posted payment: beside every record the pay run wrote for it, a record of
// the opposite sign (a 'D' summary in both summary files, negated costing lines, a "D" cheque
// history record with its lines, GL batch and detail lines and their GL live pairs, and with the
// bank reconciliation an unreconciled entry), the payment taken out of the year to date, the job
// totals and the EI week. All of it is one kit group: a payment is reversed whole or not at all.
// The stored stub is renamed "-reverse" after the commit; a listing finishes a rename a crash
// left undone.
//
// The client is opened with the pay run's client (CPayRunClient): the pay-transaction lock, the
// master, year-to-date and job files, the GL accounts, deductions, company header and tax year.

#include "eiperiodfile.h"
#include "payrolllivedetailfile.h"
#include "payrolllivefile.h"
#include "payrundriver.h"
#include "payrunfiles.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct ReversalOptions {
    std::string dataFolder; // the client's data folder
    std::string client;
    bool payAlone = true;
    // The GL live file of the GL client: its folder ("" for none). Outside payroll-alone only.
    std::string glFolder, glClient;
    bool glReconcile = false; // the bank reconciliation is on (outside payroll-alone only)
    bool depositRetry = false; // a held deposit batch asks to close the other window and retries
    std::function<void(const std::string&)> status; // the message window's text
};

// One row of an employee's payment list.
struct ReversalRow {
    long record = 0; // in "paysumty"
    std::string employee, payDate, department;
    long cheque = 0;
    double gross = 0, net = 0, cpp = 0, ei = 0;
    bool deposit = false;
};

class CPaymentReversal {
public:
    enum Result { Reversed, Refused };

    explicit CPaymentReversal(ReversalOptions options);
    ~CPaymentReversal();
    CPaymentReversal(const CPaymentReversal&) = delete;
    CPaymentReversal& operator=(const CPaymentReversal&) = delete;

    // The client's files as the program opens them; false with Problem() (a held pay-transaction
    // file: "Another user is in Pay Employees or Timesheets").
    bool Open();
    void Close();
    bool IsOpen() const { return m_open; }
    const std::string& Problem() const { return m_problem; }
    // The pay-transaction file's own refusal has shown the problem already.
    bool ProblemShown() const { return m_problemShown; }

    // The employee's name, address, city and province, postal code and phone; false when there
    // is no such employee.
    bool LookUpEmployee(const std::string& employee, std::string* shown);
    // The employee's payments of "paysumty" that are not reversals nor reversed, by pay date.
    // A reversed payment whose stub still lacks its "-reverse" gets it here.
    std::vector<ReversalRow> ListPayments(const std::string& employee);

    // Reverses the payment at the record of "paysumty" (the user has confirmed): the refusals
    // are shown through the message seam and change nothing.
    Result Reverse(const std::string& employee, long record);
    // What the last reversal did and where the payment's pay stub copy now lies, for the user.
    const std::string& Done() const { return m_done; }

    // Whether "paysumty" (open) holds a reversal of the payment.
    bool isAlreadyReversed(const std::string& employee, long cheque, const std::string& payDate);

    // Test hook: kills the process at this kit write step of the next reversal (0 never); the
    // steps the last reversal took.
    static void SetCrashPoint(long step) { s_crashStep = step; }
    static long StepsTaken() { return s_steps; }

private:
    struct Payment;
    bool OpenSummaryFiles();
    bool isChequeCleared(const std::string& employee, long cheque);
    // The payment's entry in the cheque list (record number, 0 when it has none) and its status.
    long chequeListEntry(const std::string& employee, long cheque, const std::string& payDate, char* status);
    // The entry marked Canceled, as the cheque reconcile program marks a cancelled cheque.
    bool cancelChequeListEntry(long record);
    bool reverseLiveTransaction(Payment& p);
    bool reverseGlDistribution(Payment& p);
    bool reverseYearToDate(Payment& p);
    bool reverseSummaryAndCosting(Payment& p);
    void glreconcile_addChequeReversal(const Payment& p);
    void reverseEiPeriod(const Payment& p);
    // The pay stub copy's new name; empty when the payment had none.
    std::string renameStubPdf(const std::string& employee, const std::string& payDate, long cheque);
    bool glBatch_addLine(const std::string& account, double amount, int kind);
    bool glDetail_addLine(const std::string& debit, const std::string& credit, double amount, long cheque,
                          const std::string& name);
    double YearCppEarnings(const Payment& p);
    void Status(const std::string& text);

    ReversalOptions m_options;
    CPayRunClient m_client;
    CPayRunFiles m_files;
    std::unique_ptr<CPayrollLiveFile> m_live;
    std::unique_ptr<CPayrollLiveDetailFile> m_liveDetail;
    std::unique_ptr<CEiPeriodFile> m_eiPeriods;
    bool m_open = false;
    bool m_glLive = false;
    bool m_reconcile = false;
    std::string m_problem;
    std::string m_done;
    bool m_problemShown = false;
    std::map<int, std::string> m_deductionKinds; // deduction code -> its rule letters
    std::string m_today;

    static long s_crashStep;
    static long s_steps;
};
