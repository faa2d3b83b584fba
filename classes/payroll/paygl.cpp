/*
 * Copies eight account numbers from the settings store into the global g_payrollGlAccounts, guided
 * by a fixed table whose codes serve as the store's keys.
 */
#include "paygl.h"

#include "msgseam.h"
#include "settingsstore.h"
#include "text.h"

#include <cstring>

PayrollGlAccounts g_payrollGlAccounts;

namespace {

struct Kind {
    const char* code;
    const char* description;
};
// The place in this table is the kind number, so entry 0 stays blank and reordering the lines
// would renumber the accounts.
constexpr Kind kKinds[kPayrollGlAccounts + 1] = {
    {"", ""},
    {"BANK", "Bank Account"},
    {"FEDTAX", "Federal Tax"},
    {"CPP", "CPP Payable"},
    {"EI", "EI Payable"},
    {"TB", "TB Expense"},
    {"EMPL", "Employer's Expense"},
    {"ADV", "Advances"},
    {"HOLACCR", "Vacation Accrual"},
};
constexpr int kPayrollModule = 5;

} // namespace

const char* paygl_kindCode(int kind) {
    return kind >= 1 && kind <= kPayrollGlAccounts ? kKinds[kind].code : "";
}

const char* paygl_kindTitle(int kind) {
    return kind >= 1 && kind <= kPayrollGlAccounts ? kKinds[kind].description : "";
}

void paygl_readAccounts(CSettingsStore& settings) {
    // Clearing comes before the bank check, so a failed load leaves zeros and empty texts, not the
    // accounts of an earlier load.
    std::memset(&g_payrollGlAccounts, 0, sizeof g_payrollGlAccounts);
    // The bank account decides for the whole set; one of the others may be missing and then just
    // stays empty.
    const char* bank = settings.GetValue(kPayrollModule, "GLACCOUNTS", "ACCOUNT", "BANK", "");
    if (!bank || !*bank) {
        msg_box("Could not read Payroll GL Accounts", "Contact Tessaly Data", MsgOk);
        return;
    }
    for (int n = 1; n <= kPayrollGlAccounts; ++n) {
        PayrollGlAccount& e = g_payrollGlAccounts.entry[n];
        e.number = n;
        text_copyBounded(e.code, kKinds[n].code, sizeof e.code);
        text_copyBounded(e.description, kKinds[n].description, sizeof e.description);
        const char* account = settings.GetValue(kPayrollModule, "GLACCOUNTS", "ACCOUNT", kKinds[n].code, "");
        text_copyBounded(e.account, account ? account : "", sizeof e.account);
        // Taken from e.account, already cut to 9 characters, so both places hold the same text.
        text_copyBounded(g_payrollGlAccounts.byNumber[n], e.account, sizeof g_payrollGlAccounts.byNumber[n]);
    }
}
