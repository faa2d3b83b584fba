#pragma once
// A pay run without a window: the client's payroll files opened as the calculation program
// opens them, the pending pay transactions built into work records and calculated, and a list
// of calculated work records posted, as the calculation, advances and single-payment dialogs
// post them. The reversal, report and close-out tests make their pay runs with it.

#include "payrunupdate.h"
#include "workrecord.h"

#include <functional>
#include <string>
#include <vector>

class CPayRunClient {
public:
    CPayRunClient() = default;
    ~CPayRunClient();
    CPayRunClient(const CPayRunClient&) = delete;
    CPayRunClient& operator=(const CPayRunClient&) = delete;

    // Starts the kit, sets the data path, takes the pay-transaction file (its lock) and reads
    // it, opens the master, year-to-date and job files, loads the pay codes, deductions, GL
    // accounts, company header and tax tables, and the deposit files when deposits are enabled;
    // outside payroll-alone the session's GL live file when it exists and, when the GL's setup
    // enables it, the bank reconciliation.
    // False with the reason when the client cannot be opened.
    bool Open(const std::string& dataFolder, const std::string& client, std::string* problem);
    // Compacts the pay-transaction file and closes everything.
    void Close();

    const std::string& DataFolder() const { return m_folder; }
    const std::string& Client() const { return m_client; }
    bool DirectDeposit() const { return m_deposits; }
    // Posts outside payroll-alone: each GL detail line with its GL live pair, cheques into the bank
    // reconciliation; the caller has opened those files (gllive_open, glreconcile_open). Open
    // does so itself in the suite when the session names a general ledger with a live file.
    void SetGlPosting(bool glLive, bool glReconcile) {
        m_glLive = glLive;
        m_glReconcile = glReconcile;
    }
    bool GlLive() const { return m_glLive; }
    bool GlReconcile() const { return m_glReconcile; }

    // One work record per pending pay transaction, in file order, calculated: employee, master
    // and year-to-date fields, the transaction, the dates (a pay-period date of "" keeps the
    // transaction's own), the pay frequency, and paid by deposit when the employee's bank record
    // is usable.
    std::vector<WorkRecord> BuildPayments(const std::string& chequeDate, const std::string& payPeriodDate = "");

private:
    std::string m_folder, m_client;
    bool m_open = false;
    bool m_deposits = false;
    bool m_glLive = false, m_glReconcile = false;
    bool m_ownGlLive = false, m_ownGlReconcile = false; // opened by Open, closed by Close
};

struct PayRunDriverResult {
    bool updated = false;
    std::string problem;       // why the update was refused or stopped
    std::string finishMessage; // a run stopped before was finished first
    std::vector<std::string> posted, leftOut;
    // The positions in the selection of the payments that reached the books, also when the run
    // stopped part way.
    std::vector<size_t> postedPayments;
    // The next free numbers: where the run ended, or after a stop the first number of the first
    // payment not posted, so that processing again goes on without a gap or a number twice.
    long nextCheque = 0, nextDeposit = 0;
};

struct PayRunPostSettings {
    std::string chequeDate;
    // Numbers the payments from the counters; false when the caller numbered them (printing).
    bool number = true;
    // The caller's next numbers (its inputs); the run files' counters when -1.
    long nextCheque = -1, nextDeposit = -1;
    // The message window's text ("" clears it).
    std::function<void(const std::string&)> status;
    // The EI-period file when the caller holds it open.
    CEiPeriodFile* eiPeriods = nullptr;
};

// What every dialog that posts calls for its update: finishes a run stopped before, numbers the
// payments, posts them in order, each in its group, and the run totals. The client must be open.
PayRunDriverResult payrun_postSelection(CPayRunClient& client, const std::vector<WorkRecord*>& selection,
                                        const PayRunPostSettings& settings);

// Finishes a run stopped before, then numbers the payments from the run files' counters (unless
// number is false: the caller numbered them) and posts them in order, each in its group, and
// the run totals. The client must be open.
PayRunDriverResult payrun_postPayments(CPayRunClient& client, std::vector<WorkRecord>& payments,
                                       const std::string& chequeDate, bool number = true);
