#pragma once
// A client folder for tests, made the way a new client is made (the company file with the
// current stamp, the tax-table choice, the pay run's text files, every kit file, the default pay
// codes, deductions and GL settings), then filled with sample records: employees with their
// year-to-date records, two more deductions, a job, a bank account, a pay rate, a note line,
// and on request pending pay transactions.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct PayrollFixture {
    static constexpr int kEmployees = 3;
    static constexpr int kPayCodes = 3;
    static constexpr int kDeductions = 4;
};

struct PayrollFixtureOptions {
    int employees = PayrollFixture::kEmployees; // the first three are the samples, more are made up
    bool twoProvinces = false;                  // every second employee works in Manitoba
    int pendingPayments = 0; // pay transactions for the first employees, regular hours at their rate
    int province = 5;        // the client's tax-table province (Ontario); in Manitoba (4) everyone works there
    std::string companyName = "Sample Payroll Co.";
    int weeklyEvery = 0;   // every n-th employee is paid weekly, the others bi-weekly
    bool overtime = false; // hourly employees get an overtime rate and their pending payments 4 overtime hours
    // What a clerk's walk through the demo needs: every employee a street address, postal code,
    // phone number and a valid (test) SIN, and the Auto Deposit settings filled so that the
    // first employee, who has a bank account, is paid by deposit.
    bool demoDetails = false;
};

// Creates the client's files in the folder (which must exist). Leaves no kit file open and
// changes neither the procedural data path nor the session; the tax tables hold the client's
// province and year afterwards.
void payrollFixture_createClient(const std::filesystem::path& folder, const std::string& client = "01",
                                 const PayrollFixtureOptions& options = {});

// A few records of each of the other modules' files the shared library reads (receivables,
// payables, inventory, optometry), with their keys, all in the one folder under the client:
// customers 00001 and 00002 (00002's card number stored scrambled by otherFixture_cardKey),
// vendor 00010, items 000000000001234 and 000000000005678 with their extra records, the
// sale lines of 000000000001234 (D01 for January 2026, D02 from February to December 2026 at
// 9.99, D03 for customer 00002 only), the alternates group G0001 (1234, 5678 and 9999, which
// the item master lacks), and one record of every other file.
void otherFixture_createClient(const std::filesystem::path& folder, const std::string& client = "01");
// Adds one record to "<folder>/<stem>.<client>" on the layout otherLayout_find names for the stem
// (the data file and its indexes made when missing), from field texts by number. Leaves no kit
// file open; needs the kit started.
void otherFixture_addRecord(const std::filesystem::path& folder, const std::string& client, const char* stem,
                            const std::vector<std::pair<int, std::string>>& fields);
// The key table the fixture scrambles field 46 with.
const int* otherFixture_cardKey();
