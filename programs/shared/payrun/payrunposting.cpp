/*
 * Turns a pay run's amounts into general ledger records. While payments are posted, AddGlDetail
 * appends detail lines and the run's amounts gather in m_totals; PostRunTotals then writes those
 * totals as batch lines, adds the employer's CPP and EI and marks the last detail line. Amounts
 * arrive in dollars and are written in cents. No kit group is opened here, so the caller must hold
 * one for the lines to stand or fall together.
 */
#include "payrunposting.h"

#include "numtext.h"

#include <cmath>
#include <cstdio>

namespace {

bool negligible(double amount) {
    return std::fabs(amount) < 0.00001;
}

} // namespace

bool CPayRunPosting::AddGlDetail(const std::string& debit, const std::string& credit, double amount,
                                 const std::string& employee, const std::string& date, long cheque,
                                 long summaryRecord) {
    // A skipped line returns true, so callers can chain lines with && and read false as a failed
    // write.
    if (debit.empty() || credit.empty() || negligible(amount))
        return true;
    GlDetailLine line;
    line.party = employee;
    char number[24];
    std::snprintf(number, sizeof number, "%-ld", cheque);
    line.reference = number;
    line.date = date;
    line.debitAccount = debit;
    line.creditAccount = credit;
    line.amountCents = amount * 100;
    line.subType = 1; // the run mark, raised to 10 on the run's last line
    line.lineType = 9;
    line.postingMark = static_cast<int>(summaryRecord);
    line.auditNumber = 0;
    unsigned char image[kGlDetailLineSize];
    gldetail_pack(line, image);
    if (!m_files.Append(CPayRunFiles::GlDetail, image))
        return false;
    m_appendedDetail = true;
    return true;
}

bool CPayRunPosting::AddGlBatch(const std::string& account, double amount, int kind, const std::string& date) {
    if (account.empty() || negligible(amount))
        return true;
    // The record carries the count of monthly summary records at this moment, so the payments'
    // summaries must be appended before the run's batch is written.
    GlBatchRecord r{account, amount * 100, date, kind, static_cast<int>(m_files.Count(CPayRunFiles::SummaryMonth))};
    unsigned char image[kGlBatchRecordSize];
    glbatch_pack(r, image);
    return m_files.Append(CPayRunFiles::GlBatch, image);
}

bool CPayRunPosting::AddTo(std::vector<std::pair<std::string, double>>& table, const std::string& account,
                           double amount) {
    // Entries keep the order of first use, and PostRunTotals finds its last expense line by that
    // order.
    for (auto& [name, sum] : table) {
        if (name == account) {
            sum += amount;
            return true;
        }
    }
    // Beyond 99 accounts the run cannot say where the amount goes: refused, not lost silently.
    if (static_cast<int>(table.size()) >= kMaxAccounts)
        return false;
    table.emplace_back(account, amount);
    return true;
}

bool CPayRunPosting::AddCostAccount(const std::string& account, double amount) {
    return AddTo(m_totals.expenses, account, amount);
}

bool CPayRunPosting::AddDeductionJobAccount(const std::string& account, double amount) {
    return AddTo(m_totals.deductionJobs, account, amount);
}

bool CPayRunPosting::PostRunTotals(const Accounts& a, const std::string& date, double employerEiFactor,
                                   int deductionCount) {
    const PayRunTotals& t = m_totals;
    // Credits are held as positive totals and turned here: a bank total of 500.00 goes out as
    // -50000 cents. The chain stops at the first failed write.
    bool good = AddGlBatch(a.bank, -t.bank, 2, date) && AddGlBatch(a.fedTax, -t.incomeTax, 2, date) &&
                AddGlBatch(a.cpp, -t.cpp, 2, date) && AddGlBatch(a.ei, -t.ei, 2, date) &&
                AddGlBatch(a.tb, -t.tb, 1, date);
    // The two lines cancel out: 50.00 repaid credits advances and gives back to the bank the 50.00
    // that its own total included.
    if (good && t.advances != 0)
        good = AddGlBatch(a.advances, -t.advances, 2, date) && AddGlBatch(a.bank, t.advances, 2, date);
    for (int n = 0; good && n < deductionCount && n < 24; ++n)
        good = AddGlBatch(a.deductions[static_cast<size_t>(n)], -t.deductions[static_cast<size_t>(n)], 2, date);
    for (const auto& [account, amount] : t.deductionJobs) {
        if (good)
            good = AddGlBatch(account, -amount, 2, date);
    }
    // With a factor of 1.4, 10.01 carried with 14.01 already posted and 10.01 new: 20.02 * 1.4 =
    // 28.028, rounded to 28.03, less 14.01 leaves 14.02. Rounding the two parts separately would
    // give 28.02 in all.
    double employerEi =
        num_roundCents(num_roundCents((t.carriedEi + t.ei) * employerEiFactor) - t.carriedEmployerEi);
    m_postedEmployerEi = employerEi;
    double employerCpp = t.cpp;
    if (good)
        good = AddGlBatch(a.employer, employerCpp + employerEi, 2, date) && AddGlBatch(a.cpp, -employerCpp, 2, date) &&
               AddGlBatch(a.ei, -employerEi, 2, date);
    // The employer's lines stand after the run's last payment.
    long afterLast = m_files.Count(CPayRunFiles::SummaryMonth) + 1;
    if (good)
        good = AddGlDetail(a.employer, a.cpp, employerCpp, "EMPLR", date, 0, afterLast) &&
               AddGlDetail(a.employer, a.ei, employerEi, "EMPLR", date, 0, afterLast);
    if (good && !a.vacationAccrual.empty())
        good = AddGlBatch(a.vacationAccrual, -t.vacationAccrual, 2, date);
    for (size_t i = 0; good && i < t.expenses.size(); ++i)
        good = AddGlBatch(t.expenses[i].first, t.expenses[i].second, i + 1 == t.expenses.size() ? 9 : 1, date);
    long last = m_files.Count(CPayRunFiles::GlDetail);
    // The employer's lines count as detail too, so the mark is raised only after they are
    // appended: the last record is read back and its 1 becomes 10.
    if (good && m_appendedDetail && last > 0) {
        unsigned char image[kGlDetailLineSize];
        good = m_files.Read(CPayRunFiles::GlDetail, last, image);
        if (good) {
            GlDetailLine line = gldetail_unpack(image);
            line.subType += 9;
            gldetail_pack(line, image);
            good = m_files.Rewrite(CPayRunFiles::GlDetail, last, image);
        }
    }
    return good;
}
