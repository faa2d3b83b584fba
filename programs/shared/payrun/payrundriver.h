#pragma once
// A pay run without a window: the client's payroll files opened as the calculation program
// opens them, the pending pay transactions built into work records and calculated, and a list
// of calculated work records posted, as the calculation, advances and single-payment dialogs
// post them. The reversal, report and close-out tests make their pay runs with it.

#include "payrunupdate.h"
#include "workrecord.h"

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
    // accounts, company header and tax tables, and the deposit files when deposits are enabled.
    // False with the reason when the client cannot be opened.
    bool Open(const std::string& dataFolder, const std::string& client, std::string* problem);
    // Compacts the pay-transaction file and closes everything.
    void Close();

    const std::string& DataFolder() const { return m_folder; }
    const std::string& Client() const { return m_client; }
    bool DirectDeposit() const { return m_deposits; }
    // Posts outside payroll-alone: each GL detail line with its GL live pair, cheques into the bank
    // reconciliation; the caller has opened those files (gllive_open, glreconcile_open).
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
};

struct PayRunDriverResult {
    bool updated = false;
    std::string problem;       // why the update was refused or stopped
    std::string finishMessage; // a run stopped before was finished first
    std::vector<std::string> posted, leftOut;
    long nextCheque = 0, nextDeposit = 0;
};

// Finishes a run stopped before, then numbers the payments from the run files' counters (unless
// number is false: the caller numbered them) and posts them in order, each in its group, and
// the run totals. The client must be open.
PayRunDriverResult payrun_postPayments(CPayRunClient& client, std::vector<WorkRecord>& payments,
                                       const std::string& chequeDate, bool number = true);
