#pragma once
// The GL side of a pay run: the GL detail lines each payment writes, the run totals it adds to,
// and their posting to the GL batch once the run's last payment is in.

#include "payrunfiles.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

struct PayRunTotals {
    double bank = 0, incomeTax = 0, cpp = 0, ei = 0, tb = 0, vacationAccrual = 0, advances = 0;
    std::array<double, 24> deductions{};
    // Accounts in order of first use, at most 99 each.
    std::vector<std::pair<std::string, double>> expenses, deductionJobs;
    // The EI and the employer's EI that parts of this run stopped before its end have posted:
    // the employer's share is rounded over the whole run, so the part that ends it posts the
    // rest and a stopped run comes to the cent of one that never stopped.
    double carriedEi = 0, carriedEmployerEi = 0;
};

class CPayRunPosting {
public:
    static constexpr int kMaxAccounts = 99;

    explicit CPayRunPosting(CPayRunFiles& files) : m_files(files) {}

    void ClearTotals() { m_totals = PayRunTotals{}; m_appendedDetail = false; }
    PayRunTotals& Totals() { return m_totals; }
    // Whether this run appended a GL detail line: only then is the last one's run mark raised.
    bool AppendedDetail() const { return m_appendedDetail; }
    // A run finished from its stored state carries the flag of the payments posted before.
    void SetAppendedDetail(bool appended) { m_appendedDetail = appended; }

    // One GL detail record; nothing when an account is empty or the amount lies within +-0.00001.
    // `summaryRecord` is the payment's record in "paysumtx". False only when the write failed.
    bool AddGlDetail(const std::string& debit, const std::string& credit, double amount,
                     const std::string& employee, const std::string& date, long cheque, long summaryRecord);
    // One GL batch record (amount in dollars; positive debit); nothing for an empty account or an
    // amount within +-0.00001.
    bool AddGlBatch(const std::string& account, double amount, int kind, const std::string& date);
    // Adds to the account's entry, appending one for an account not yet there; false when the
    // table is full.
    bool AddCostAccount(const std::string& account, double amount);
    bool AddDeductionJobAccount(const std::string& account, double amount);

    // The run's GL batch lines from its totals, the employer's share and its two detail lines,
    // then the last detail record's run mark (1 to 10) when this run wrote detail lines.
    struct Accounts {
        std::string bank, fedTax, cpp, ei, tb, employer, advances, vacationAccrual;
        std::array<std::string, 24> deductions;
    };
    bool PostRunTotals(const Accounts& accounts, const std::string& chequeDate, double employerEiFactor,
                       int deductionCount);
    // The employer's EI the last PostRunTotals posted.
    double PostedEmployerEi() const { return m_postedEmployerEi; }

private:
    static bool AddTo(std::vector<std::pair<std::string, double>>& table, const std::string& account, double amount);

    CPayRunFiles& m_files;
    PayRunTotals m_totals;
    bool m_appendedDetail = false;
    double m_postedEmployerEi = 0;
};
