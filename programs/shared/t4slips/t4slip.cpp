/*
 * Turns one employee's master and year-to-date records into T4 box amounts. For a date range, the
 * year-to-date amounts are replaced by cheque sums written back as cents text, so the boxes and
 * the pension formula are worked out by one path whatever the source. Cheques come from the run's
 * one-pass history while it matches the files, otherwise from walks by key, and both ways must
 * give the same sums. The master, the year-to-date pair, the deduction table and the tax tables of
 * the run's year must be ready first.
 */
#include "t4slip.h"

#include "t4chequehistory.h"

#include "datetext.h"
#include "deductiondefinition.h"
#include "isam.h"
#include "numtext.h"
#include "paymast.h"
#include "payrolllivedetailfile.h"
#include "payrolllivefile.h"
#include "payytd.h"
#include "taxtable.h"
#include "text.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Gives a sum the form of a year-to-date field, so t4_ytdDollars reads both alike: 13000 dollars
// becomes "1300000".
std::string centsText(double dollars) {
    char text[40];
    num_formatTrimmed(text, dollars * 100);
    return text;
}

// Sums of one employee's cheques of the date range: gross, CPP, EI, income tax, insurable and
// CPP earnings, commissions and the deductions by table position.
struct ChequeSums {
    T4ChequeAmounts amounts;
    std::array<double, 25> deductions{};

    void add(const T4ChequeAmounts& m) {
        amounts.gross += m.gross;
        amounts.cpp += m.cpp;
        amounts.ei += m.ei;
        amounts.tax += m.tax;
        amounts.insurable += m.insurable;
        amounts.cppEarnings += m.cppEarnings;
        amounts.commissions += m.commissions;
    }
};

bool inRange(const T4Run& run, std::string_view date) {
    // Dates as YYYYMMDD sort as text. Without the first test a cheque with no date would fall into
    // a range whose bounds are both empty.
    return !date.empty() && date >= run.rangeStart && date <= run.rangeEnd;
}

// The run's history read in one pass, when it holds the files as they are.
const T4ChequeHistory* currentHistory(const T4Run& run, const std::string& employee) {
    if (!run.history || !run.live || employee.size() != 5)
        return nullptr;
    // Asked on every call, since cheques may be posted or taken back between two slips; null sends
    // the caller to the walk by key.
    return run.history->Current(*run.live, run.detail) ? run.history.get() : nullptr;
}

ChequeSums sumCheques(const T4Run& run, const std::string& employee) {
    ChequeSums sums;
    if (const T4ChequeHistory* history = currentHistory(run, employee)) {
        const std::vector<T4ChequeHistory::Line>& lines = history->Lines();
        for (const T4ChequeHistory::Cheque& c : history->ChequesOf(employee)) {
            if (!inRange(run, c.date))
                continue;
            sums.add(c.amounts);
            // A cheque's lines are chained by index up to kNone. Without a detail file the
            // deductions stay 0, as in the walk below.
            for (uint32_t i = c.lines; run.detail && i != T4ChequeHistory::kNone; i = lines[i].next)
                sums.deductions[static_cast<size_t>(lines[i].deduction)] += lines[i].total;
        }
        return sums;
    }
    // Not checked for null here: the caller must have made sure that run.live is set.
    CPayrollLiveFile& live = *run.live;
    for (long a = live.FindKey(CPayrollLiveFile::kEmpChqKey, employee.c_str()); a != 0;
         a = live.FindNextKey(CPayrollLiveFile::kEmpChqKey, employee.c_str())) {
        live.ReadRecord(1);
        if (!inRange(run, t4_transactionDate(live.GetField(PL_DATE))))
            continue;
        sums.add(t4_chequeAmounts(live));
        if (!run.detail)
            continue;
        const std::string id = t4_liveHeaderId(live);
        CPayrollLiveDetailFile& detail = *run.detail;
        for (long d = detail.FindKey(CPayrollLiveDetailFile::kKey, id.c_str()); d != 0;
             d = detail.FindNextKey(CPayrollLiveDetailFile::kKey, id.c_str())) {
            detail.ReadRecord(1);
            if (detail.GetField(PLD_LIVE_ID) != id || detail.GetField(PLD_TYPE)[0] != 'D')
                continue;
            const char* code = detail.GetField(PLD_CODE);
            // atoi would read an empty code as 0 and count the line for the first deduction.
            if (!*code)
                continue;
            const int n = std::atoi(code);
            // Codes count from 0 and table positions from 1: code "2" adds to position 3. The
            // bounds keep the position within 1 to 24.
            if (n >= 0 && n <= 23)
                sums.deductions[static_cast<size_t>(n + 1)] += detail.GetFieldDouble(PLD_TOTAL);
        }
    }
    return sums;
}

// 2020's extra reporting: gross paid from 15 March to 26 September by period.
void addCovidPeriods(const T4Run& run, const std::string& employee, T4SlipData& slip) {
    // The run's date range is not applied: each cheque in these periods counts, whatever the
    // source.
    auto add = [&](std::string_view d, double gross) {
        if (d.empty() || !(d > "20200314" && d <= "20200926"))
            return;
        // Each date compared starts the next period: 20200509 goes to box 57, 20200510 to 58,
        // 20200705 to 59 and 20200830 to 60.
        const int box = d < "20200510" ? 57 : d < "20200705" ? 58 : d < "20200830" ? 59 : 60;
        slip.box[static_cast<size_t>(box)] += gross;
    };
    if (const T4ChequeHistory* history = currentHistory(run, employee)) {
        for (const T4ChequeHistory::Cheque& c : history->ChequesOf(employee))
            add(c.date, c.amounts.gross);
        return;
    }
    CPayrollLiveFile& live = *run.live;
    for (long a = live.FindKey(CPayrollLiveFile::kEmpChqKey, employee.c_str()); a != 0;
         a = live.FindNextKey(CPayrollLiveFile::kEmpChqKey, employee.c_str())) {
        live.ReadRecord(1);
        add(t4_transactionDate(live.GetField(PL_DATE)), live.GetFieldDouble(PL_GROSS));
    }
}

} // namespace

double t4_ytdDollars(const T4SlipData& slip, int field) {
    // Pension formulas choose their own fields, so a number outside the record gives 0 instead of
    // reading past the array.
    if (field < 1 || field > 153)
        return 0;
    return num_parse(slip.ytd[static_cast<size_t>(field)]) * 0.01;
}

double t4_pensionableCeiling(int year) {
    return year >= 2024 ? g_taxYear.CPP2_MAX_EARNINGS : g_taxYear.CPP_MAX_EARNINGS;
}

void t4_buildSlip(const T4Run& run, const char* employee, T4SlipData* out) {
    T4SlipData& slip = *out;
    // Clears what an earlier employee left in the caller's slip, also when this one turns out to
    // be unknown.
    slip = T4SlipData{};
    char number[16] = {};
    text_copyBounded(number, employee ? employee : "", 6);
    text_zeroPadUpper(number, 5);
    const long at = EQLKEY(PAYMAST_ACCOUNT_KEY, number);
    if (at == 0)
        return;
    paymast_record().address = at;
    paymast_unpackFields(1);
    for (int f = 1; f <= kEmployeeMasterFields; ++f)
        slip.master[static_cast<size_t>(f)] = paymast_field(f);
    if (slip.master[T4M_DENTAL].empty())
        slip.master[T4M_DENTAL] = "1";
    slip.employee = number;
    slip.firstName = slip.master[T4M_FIRST_NAME];
    slip.lastName = slip.master[T4M_LAST_NAME];
    slip.initial = slip.master[T4M_INITIAL];

    // An employee without this record keeps zero amounts even for a date range, because the
    // cheques are summed only inside this block.
    const long ytdAt = EQLKEY(PAYYTD_KEY, number);
    if (ytdAt != 0) {
        payytd_record().address = ytdAt;
        payytd_unpackFields(1);
        for (int f = 1; f <= kYearToDateFields; ++f)
            slip.ytd[static_cast<size_t>(f)] = payytd_field(f);
        if (run.source == T4Source::DateRange && run.live) {
            // Fields that get no cheque sum must read as 0, or a pension formula would mix
            // full-year amounts into the range. The loop stops short of the last field, which
            // holds the employee number.
            for (int f = 1; f < kYearToDateFields; ++f)
                slip.ytd[static_cast<size_t>(f)].clear();
            const ChequeSums sums = sumCheques(run, number);
            const T4ChequeAmounts& m = sums.amounts;
            slip.ytd[T4Y_GROSS] = centsText(m.gross);
            slip.ytd[T4Y_CPP] = centsText(m.cpp);
            slip.ytd[T4Y_EI] = centsText(m.ei);
            slip.ytd[T4Y_FEDERAL_TAX] = centsText(m.tax);
            slip.ytd[T4Y_EI_EARNINGS] = centsText(m.insurable);
            slip.ytd[T4Y_CPP_EARNINGS] = centsText(m.cppEarnings);
            slip.ytd[T4Y_COMMISSIONS] = centsText(m.commissions);
            for (int n = 1; n <= g_deductionTable.count && n <= kDeductionTableSize; ++n)
                slip.ytd[static_cast<size_t>(T4Y_DEDUCTION_1 + n - 1)] = centsText(sums.deductions[static_cast<size_t>(n)]);
        }
    }

    slip.box14 = t4_ytdDollars(slip, T4Y_GROSS);
    slip.box18 = t4_ytdDollars(slip, T4Y_EI);
    slip.box22 = t4_ytdDollars(slip, T4Y_FEDERAL_TAX);
    slip.box24 = t4_ytdDollars(slip, T4Y_EI_EARNINGS);
    slip.commissions = t4_ytdDollars(slip, T4Y_COMMISSIONS);
    if (slip.box24 > g_taxYear.EI_MAX_EARNINGS)
        slip.box24 = g_taxYear.EI_MAX_EARNINGS;
    double allowances = 0;
    for (int n = 1; n <= g_deductionTable.count && n <= kDeductionTableSize; ++n) {
        const double amount = t4_ytdDollars(slip, T4Y_DEDUCTION_1 + n - 1);
        slip.deductions[static_cast<size_t>(n)] = amount;
        const DeductionDefinition& d = g_deductionTable.entry[n];
        // The amount is already kept in slip.deductions; a box outside 20 to 85 only leaves it out
        // of the boxes and the allowances.
        if (d.t4Box < 20 || d.t4Box > 85)
            continue;
        slip.box[static_cast<size_t>(d.t4Box)] += amount;
        if (d.t4Type == 'A' && (d.t4Box < 57 || d.t4Box > 60))
            allowances += amount;
    }
    // Assigned, not added: commissions replace whatever a deduction put in box 42.
    slip.box[42] = slip.commissions;
    for (int b : {30, 32, 34, 36, 38, 40, 76})
        slip.box14 += slip.box[static_cast<size_t>(b)];
    // With a gross of 38,480 and a deduction of 1,040 on box 30, type 'A' is added and taken off
    // again, giving 38,480, while type 'B' stays in at 39,520. Type 'A' on box 44 is only taken
    // off, giving 37,440.
    slip.box14 -= allowances;
    slip.box26 = t4_ytdDollars(slip, T4Y_CPP_EARNINGS);
    slip.box16 = t4_ytdDollars(slip, T4Y_CPP);
    slip.box16A = 0;
    if (run.year >= 2024 && slip.box16 > g_taxYear.CPP_MAX) {
        // The excess must be taken before box 16 is cut: in 2025, 6,540.00 against a maximum of
        // 4,034.10 leaves 2,505.90 for 16A. Before 2024 box 16 keeps the whole amount.
        slip.box16A = slip.box16 - g_taxYear.CPP_MAX;
        slip.box16 = g_taxYear.CPP_MAX;
    }
    const double ceiling = t4_pensionableCeiling(run.year);
    if (slip.box26 >= ceiling)
        slip.box26 = ceiling;
    slip.box52 = 0;
    // The formula reads the year-to-date fields, not the boxes, so the ceilings applied above do
    // not touch it.
    if (run.pensionParsed && !run.pensionFormulaText.empty())
        slip.box52 = formula_evaluate(run.pension, [&](int field) { return t4_ytdDollars(slip, field); });
    slip.pensionNumber = run.pensionNumber;
    // Runs last and adds to anything deductions put in boxes 57 to 60; box 14 is already settled
    // and does not change.
    if (run.year == 2020 && run.live)
        addCovidPeriods(run, number, slip);
}
