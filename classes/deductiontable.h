#pragma once
// The client's deductions and benefits as the programs hold them once loaded from the deduction
// file: up to 24 definitions, numbered from 1 in key order and shown to users as the letters A
// to X. The count bounds every loop over an employee's deductions.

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

class CDeductionFile;

// Fills the table from the program's deduction file in key order (at most 24); the count. A
// file that is not open is reported and leaves the table empty.
int deduct_loadTable(CDeductionFile& file);
// The description of a whole rule code, "" for a code outside the table.
const char* deduct_ruleText(const char* code);
// One sentence for the user ("Deduct $25.00 every payment as Union Dues "); "" for a zero
// amount. One shared buffer, valid until the next call.
const char* deduct_describe(double amount, const char* code);
