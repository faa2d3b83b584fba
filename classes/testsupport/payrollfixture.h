#pragma once
// A client folder for tests: every payroll data file of the client, empty, plus a few sample
// records (three employees with their year-to-date records, pay codes, deductions, a job, a
// bank account, a pay rate, a note line and the company file).

#include <filesystem>
#include <string>

struct PayrollFixture {
    static constexpr int kEmployees = 3;
    static constexpr int kPayCodes = 3;
    static constexpr int kDeductions = 2;
};

// Creates the client's files in the folder (which must exist). Leaves no kit file open and
// changes neither the procedural data path nor the session.
void payrollFixture_createClient(const std::filesystem::path& folder, const std::string& client = "01");
