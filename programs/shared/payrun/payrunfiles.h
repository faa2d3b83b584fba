#pragma once
// The pay run's output files: the payment summaries "paysumtx" (month) and "paysumty" (year),
// the costing summary "paysumc", the cheque list "paychl", the GL batch "payglfl" and the GL
// detail "payglfld", each a flat record file with its counters in the first slot. A run opens
// them together, appends, and writes the counters back when it closes them; inside a kit group
// every append and the counters reach the files with the group's commit.

#include "flatrecordfile.h"
#include "payrunlines.h"

#include <array>
#include <string>

inline constexpr int kPaySummaryRecordSize = 632;
inline constexpr int kCostLineRecordSize = 44;
inline constexpr int kGlBatchRecordSize = 44;

struct PaySummaryRecord {
    std::string employee; // as stored in the master, with its leading zeros
    std::string chequeDate; // MMDDYY
    std::string department;
    int chequeNumber = 0;
    std::array<double, 18> hours{};
    std::array<double, 18> wages{};
    double vacationPaid = 0, vacationWithheld = 0, gross = 0, net = 0, advance = 0, cppEarnings = 0,
           commissions = 0, bonus = 0, incomeTax = 0, cpp = 0, ei = 0, insurableEarnings = 0,
           insurableHours = 0;
    std::array<double, 24> deductions{};
    bool deposit = false;
};

struct CostLineRecord {
    std::string employee;
    std::string chequeDate;
    std::string department;
    int job = 0;
    double hours = 0;
    double amount = 0;
    int summaryRecord = 0; // the payment's record in "paysumtx"
    int kind = 0;          // 0 pay line, 1-24 deduction n, 101 CPP, 102 EI, 103 vacation paid, 104 withheld
};

struct GlBatchRecord {
    std::string account;
    double amountCents = 0; // rounded to two decimals; positive debit, negative credit
    std::string date;
    int kind = 0; // 1, 2, or 9 for the run's last record
    int summaryCount = 0;
};

void paysummary_pack(const PaySummaryRecord& record, unsigned char* image);
PaySummaryRecord paysummary_unpack(const unsigned char* image);
void costline_pack(const CostLineRecord& record, unsigned char* image);
CostLineRecord costline_unpack(const unsigned char* image);
void glbatch_pack(const GlBatchRecord& record, unsigned char* image);
GlBatchRecord glbatch_unpack(const unsigned char* image);

class CPayRunFiles {
public:
    enum File { SummaryMonth, SummaryYear, Costing, ChequeList, GlBatch, GlDetail, FileCount };
    enum OpenResult { Opened = 0, Missing = 1, Busy = 2, CannotOpen = 3 };

    // The file's name for a client: base name, a point, the client number.
    static std::string FileName(File file, const std::string& client);
    static int RecordSize(File file);

    // Opens the six files of the client in the data folder (ending in '/'). A missing file other
    // than "payglfld" (which is made) refuses the run, as does the cheque list held by another
    // program (cheque reconciliation); Problem() then names the file.
    OpenResult Open(const std::string& dataFolder, const std::string& client);
    bool IsOpen() const { return m_open; }
    const std::string& Problem() const { return m_problem; }

    long Count(File file) const { return m_count[file]; }
    long NextCheque() const { return m_nextCheque; }
    void SetNextCheque(long next) { m_nextCheque = next; }
    // The second number of "payglfld", kept as read.
    long GlDetailSecond() const { return m_glSecond; }

    // Appends one record (RecordSize bytes): the count goes up and the record lies at count x size.
    bool Append(File file, const unsigned char* record);
    bool Read(File file, long n, unsigned char* record);
    bool Rewrite(File file, long n, const unsigned char* record);
    // Writes each file's counter lines, in the order of the files; inside a kit group they reach
    // the files with the group's records.
    bool WriteCounters();
    // Writes the counter lines and closes the files.
    bool Close();
    // Closes the files without writing: what groups committed stands.
    void Abandon();
    // Puts a count back after a group that was taken back.
    void SetCount(File file, long count) { m_count[file] = count; }

private:
    std::array<CFlatRecordFile, FileCount> m_files;
    std::array<long, FileCount> m_count{};
    long m_nextCheque = 0;
    long m_glSecond = 0;
    bool m_open = false;
    std::string m_problem;
};
