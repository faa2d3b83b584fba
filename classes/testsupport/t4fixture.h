#pragma once
// Cheque history and year-to-date records for the T4 tests: each cheque goes into "paylive"
// with its deduction lines in "paylivedet" through the record classes, and the employee's
// year-to-date record holds the sums of the cheques posted for it (in cents, as the pay run
// keeps them). A reversal is the cheque's negated posting.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

struct T4FixtureCheque {
    std::string date; // YYYYMMDD
    double gross = 0, tax = 0, cpp = 0, cppEarnings = 0, ei = 0, insurable = 0, commissions = 0;
    std::array<double, 25> deductions{}; // by deduction table position, 1 to 24
};

struct T4FixtureEmployee {
    std::string number, name, first, last, department;
    std::string termDate; // MMDDYY, empty when employed
    bool yearToDate = true; // false: no year-to-date record at all
    std::vector<T4FixtureCheque> cheques;
};

// The deduction table the fixture client has, by position: 1 "Voluntary Tax", 2
// "Miscellaneous", 3 "Union Dues" (box 44), 4 "Pension" (box 20, the RPP), 5 "Auto Benefit"
// (box 34, 'B'), 6 "Housing Allowance" (box 30, 'A').
inline constexpr int kT4FixtureDeductions = 6;

// Weekly cheques every Friday of 2025 (3 January to 26 December, 52), each the given amounts.
std::vector<T4FixtureCheque> t4Fixture_weekly2025(const T4FixtureCheque& each, int weeks = 52);
// The same cheque with every amount negated, on its own date.
T4FixtureCheque t4Fixture_reversal(const T4FixtureCheque& cheque, const std::string& date);

// The sample employees of the T4 tests (a salary, a bonus with a taxable benefit and CPP and
// insurable earnings above the maxima, an allowance, commissions with a reversed cheque, one
// without a year-to-date record, a name with a quote, a terminated one).
std::vector<T4FixtureEmployee> t4Fixture_sampleEmployees();

// Makes the client (payrollFixture_createClient with the province), replaces its employees and
// year-to-date records by these, sets the deduction table above and posts every cheque.
void t4Fixture_createClient(const std::filesystem::path& folder, const std::string& client, int province,
                            const std::vector<T4FixtureEmployee>& employees);

// Posts more cheques for an employee of an existing client (the year-to-date record, when the
// employee has one, grows by them); the data path is the caller's.
void t4Fixture_postCheques(const std::filesystem::path& folder, const std::string& client,
                           const std::string& employee, const std::vector<T4FixtureCheque>& cheques,
                           bool addToYearToDate);
