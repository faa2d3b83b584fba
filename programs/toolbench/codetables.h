#pragma once
// What the code-table pages decide, apart from their windows: the department titles file, the
// account text of a row, the payment-code type rule, the identifiers of new codes, the job
// amounts and the GL account check.

#include <string>
#include <vector>

inline constexpr int kMaxDeductions = 24;
inline constexpr int kMaxPayCodes = 18;
inline constexpr int kMaxDepartments = 32;
inline constexpr int kDepartmentTitleLength = 12;

// paydept.NN: the count on the first line, then one title a line (a department's code is its
// position from 1). A missing file holds no departments; a count beyond the lines read stops at
// the last line.
std::vector<std::string> paydept_read(const std::string& path);
// "%d\n" and each title with "\n", replacing the file whole (in a kit group, at its commit);
// false with the system's text.
bool paydept_write(const std::string& path, const std::vector<std::string>& titles, std::string* error);

// "%.4s-%s  %s": the account's first four characters, '-', the rest, two blanks and the title.
std::string codetable_accountText(const std::string& account, const std::string& title);

// A new deduction's ID: the character 64 + the Auto ID, upper case, right-aligned in 2 with '0'
// ("0A" for 1). A new pay code's ID: the Auto ID right-aligned in 2 with '0'.
std::string codetable_deductionId(int autoId);
std::string codetable_payCodeId(int autoId);

// What a payment code's insurable lists show: each flag ('Y' or 'N') and whether it may be
// changed.
struct InsurableFlags {
    char hours = 'Y';
    char wages = 'Y';
    bool hoursEnabled = true;
    bool wagesEnabled = true;
};
// The type rule. When Type changes (typeChanged) both lists become Yes and enabled, then
// Banked Hours ('B') keeps both Yes and disables them and Commission ('C') sets Hours No and
// disables it. When an existing code opens, its stored flags stand and only those two types
// force and disable theirs, so opening and saving a code never changes its premiums.
InsurableFlags paycode_typeRule(char type, InsurableFlags stored, bool typeChanged);
// "Salary", "Commission", "Banked Hours", or empty for a standard code.
const char* paycode_typeText(char type);

// A job amount as the file keeps it: whole cents written "%.0f"; and back.
std::string job_centsText(double amount);
double job_amountOfCents(const std::string& cents);

// An account that can be posted to, looked up in the GL account index the settings program
// opened. An empty account is never one; "0000000" is one when allowZeroAccount is set.
int glaccount_isPostable(const char* account, int allowZeroAccount);
// The account's title from the GL account file the settings program opened; empty when the
// ledger is not open or has no such account.
std::string glaccount_title(const std::string& account);
