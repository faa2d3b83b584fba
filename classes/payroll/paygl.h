#pragma once
// The payroll's eight GL accounts, kept in the settings store of the payroll module.

class CSettingsStore;

inline constexpr int kPayrollGlAccounts = 8;

struct PayrollGlAccount {
    int number;
    char account[10];
    char code[21];
    char description[41];
};

struct PayrollGlAccounts {
    PayrollGlAccount entry[kPayrollGlAccounts + 1]; // 1 to 8
    char byNumber[kPayrollGlAccounts + 1][10];      // the accounts again, by number
};

// Owned here: the accounts as last read.
extern PayrollGlAccounts g_payrollGlAccounts;

// The code (the settings key) and the title of account kind 1 to 8; "" outside.
const char* paygl_kindCode(int kind);
const char* paygl_kindTitle(int kind);

// Fills the table from the store; without a bank account says so and leaves it empty.
void paygl_readAccounts(CSettingsStore& settings);
