#pragma once
// The cheque history of a T4 run read in one pass: every cheque of paylive with its amounts and
// its deduction lines of paylivedet, held for the run's slips while neither file changes. Both
// files are walked in address order, a few statements for the whole file, where one employee's
// cheques by key cost a read per cheque and a key search in the lines per cheque.
//
// Each employee's cheques come in the order of the key "Payroll Live EmpChq" and each cheque's
// lines in the order of the key "Payroll Live Detail ID", as the walks by key find them, so that
// the sums are added in the same order.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CPayrollLiveFile;
class CPayrollLiveDetailFile;

// A Transaction Date (MMDDYY, decade letter allowed) as YYYYMMDD; empty when it is no date.
std::string t4_transactionDate(const char* date);

// What a cheque adds to the date-range sums.
struct T4ChequeAmounts {
    double gross = 0, cpp = 0, ei = 0, tax = 0, insurable = 0, cppEarnings = 0, commissions = 0;
};

// The amounts of the cheque the record object holds, and its Live Header ID (the first six
// characters of its System Date and of its ID Number, as its lines name it).
T4ChequeAmounts t4_chequeAmounts(CPayrollLiveFile& live);
std::string t4_liveHeaderId(CPayrollLiveFile& live);
std::string t4_liveHeaderId(std::string_view systemDate, std::string_view idNumber);

class T4ChequeHistory {
public:
    struct Cheque {
        std::string_view date; // Transaction Date as YYYYMMDD (the history holds it); empty if no date
        T4ChequeAmounts amounts;
        uint32_t lines = kNone; // first deduction line of its Live Header ID
    };
    struct Line {
        double total;
        int deduction; // table position, 1 to 24
        uint32_t next;
    };
    static constexpr uint32_t kNone = UINT32_MAX;

    T4ChequeHistory() = default;
    // The cheques point into the history's own dates.
    T4ChequeHistory(const T4ChequeHistory&) = delete;
    T4ChequeHistory& operator=(const T4ChequeHistory&) = delete;

    // Whether the history holds the files as they are now, reading them again when they changed.
    // While they keep changing (another workstation posting) it answers false, so that the slips
    // read their employee's cheques directly, and reads again once the files stayed the same
    // from one slip to the next. The lines are read only with a detail file.
    bool Current(CPayrollLiveFile& live, CPayrollLiveDetailFile* detail);

    // The employee's cheques (the five-character number), in key order.
    std::span<const Cheque> ChequesOf(const std::string& employee) const;
    // A cheque's deduction lines: Lines()[i] from i = cheque.lines along next to kNone.
    const std::vector<Line>& Lines() const { return m_lines; }

private:
    struct Versions {
        int liveFile = -1, detailFile = -1;
        unsigned long long live = 0, detail = 0;
        bool operator==(const Versions&) const = default;
    };
    Versions VersionsOf(CPayrollLiveFile& live, CPayrollLiveDetailFile* detail) const;
    bool Read(CPayrollLiveFile& live, CPayrollLiveDetailFile* detail);

    bool m_read = false;
    bool m_seen = false;
    Versions m_versions, m_seenVersions;
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    // The cheques' dates as stored and as YYYYMMDD (nodes stay where they are).
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> m_dates;
    std::vector<Cheque> m_cheques; // by employee, each employee's in key order
    // Each employee's cheques: the first and one past the last.
    std::unordered_map<std::string, std::pair<uint32_t, uint32_t>> m_employees;
    std::vector<Line> m_lines;
};
