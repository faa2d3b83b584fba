#pragma once
// One pending payment of the pay-transaction file "paytp." as the programs hold it in memory.
// The file keeps it as a 1,260-byte little-endian record; the file routines convert between the
// two. Line n of the time sheet (1 to 50) is element n - 1 of the line arrays.

#include <cstdint>
#include <type_traits>

inline constexpr int kPayTransactionLines = 50;
// Pay codes from this value up are deduction lines: 100 + d is a line for deduction d.
inline constexpr int kDeductionLineCode = 100;

struct PayTransaction {
    char employee[6];    // "]]DEL" marks a deleted record
    char periodDate[14]; // Date text of the period, NUL-terminated
    int32_t payCode[kPayTransactionLines];
    double hours[kPayTransactionLines]; // the amount on a deduction line
    double rate[kPayTransactionLines];
    int32_t job[kPayTransactionLines]; // 0 = none
    double eiMarker;                   // -1 from the time sheets; 0 = no EI premium on the payment
    double cppMarker;                  // 0 in new entries; -1 = the entry reverses a payment
    int32_t lineCount;
};

static_assert(std::is_trivially_copyable_v<PayTransaction>);
static_assert(std::is_standard_layout_v<PayTransaction>);
