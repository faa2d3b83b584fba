#pragma once
// The client's pay codes as the programs hold them once loaded from the pay-code file: up to 18,
// numbered from 1 in key order. The calculation engine reads their flags and types; the time
// entry and the reports read their names. The loader lives with the pay-code file.

inline constexpr int kPayCodeTableSize = 18;

struct PayCodeEntry {
    char name[31];
    char hoursFlag;  // 'Y': its hours are EI-insurable
    char wagesFlag;  // 'Y': its wages are EI-insurable
    char activeFlag; // 'N': inactive
    char type;       // 'S' salary, 'C' commission, 'B' hours only
};

struct PayCodeTable {
    int count;
    PayCodeEntry entry[kPayCodeTableSize + 1]; // 1 to count; element 0 not used
};

// Process-wide, one per program; filled by the pay-code loader.
extern PayCodeTable g_payCodeTable;
