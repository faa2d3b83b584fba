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

// A few records of each of the other modules' files the shared library reads (receivables,
// payables, inventory, optometry), with their keys, all in the one folder under the client:
// customers 00001 and 00002 (00002's card number stored scrambled by otherFixture_cardKey),
// vendor 00010, items 000000000001234 and 000000000005678 with their extra records, the
// sale lines of 000000000001234 (D01 for January 2026, D02 from February to December 2026 at
// 9.99, D03 for customer 00002 only) and its alternate line, and one record of every other file.
void otherFixture_createClient(const std::filesystem::path& folder, const std::string& client = "01");
// The key table the fixture scrambles field 46 with.
const int* otherFixture_cardKey();
