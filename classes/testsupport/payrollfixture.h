#pragma once
// A client folder for tests, made the way a new client is made (the company file with the
// current stamp, the tax-table choice, the pay run's text files, every kit file, the default pay
// codes, deductions and GL settings), then filled with sample records: employees with their
// year-to-date records, two more deductions, a job, a bank account, a pay rate, a note line,
// and on request pending pay transactions.

#include <filesystem>
#include <string>

struct PayrollFixture {
    static constexpr int kEmployees = 3;
    static constexpr int kPayCodes = 3;
    static constexpr int kDeductions = 4;
};

struct PayrollFixtureOptions {
    int employees = PayrollFixture::kEmployees; // the first three are the samples, more are made up
    bool twoProvinces = false;                  // every second employee works in Manitoba
    int pendingPayments = 0; // pay transactions for the first employees, regular hours at their rate
    int province = 5;        // the client's tax-table province (Ontario)
};

// Creates the client's files in the folder (which must exist). Leaves no kit file open and
// changes neither the procedural data path nor the session; the tax tables hold the client's
// province and year afterwards.
void payrollFixture_createClient(const std::filesystem::path& folder, const std::string& client = "01",
                                 const PayrollFixtureOptions& options = {});
