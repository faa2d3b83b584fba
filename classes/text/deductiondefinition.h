#pragma once
// The client's deductions and benefits as the programs hold them once loaded from the deduction
// file: up to 24 definitions, numbered from 1 in key order and shown to users as the letters A
// to X. The count bounds every loop over an employee's deductions.
// The loader lives with the deduction file.

inline constexpr int kDeductionTableSize = 24;

struct DeductionDefinition {
    char id[3];
    char name[31];
    char glAccount[8];
    char type[3];
    char defaultRule[13];
    double defaultMax;
    int t4Box;
    int t4Type;      // character code of the first character of "T4 Type"
    char activeFlag; // 'N': inactive
};

struct DeductionTable {
    int count;
    DeductionDefinition entry[kDeductionTableSize + 1]; // 1 to count; element 0 not used
};

// Process-wide, one per program; filled by the deduction loader.
extern DeductionTable g_deductionTable;
