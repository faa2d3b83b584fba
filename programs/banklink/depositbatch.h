#pragma once
// The deposit batch as the deposit program sees it: the entries not yet submitted, the list's
// rows and summary, and the numbers of the submissions of a date.

#include "payadepb.h"

#include <string>
#include <vector>

struct BatchEntry {
    int slot = 0; // record number in payadepb
    DepositBatchRecord record{};
};

bool depositBatch_isDeleted(const DepositBatchRecord& record);
// Unsubmitted: the submission date reads as the number 0.
bool depositBatch_isUnsubmitted(const DepositBatchRecord& record);
// Every record that is not deleted, in record order; with unsubmittedOnly the submitted ones
// are left out.
std::vector<BatchEntry> depositBatch_entries(bool unsubmittedOnly);
// One more than the highest submission number of the date (MMDDYY), 1 when none.
int depositBatch_nextSubmissionNumber(const char* date);
// The records submitted on the date with the number (any number when number is 0).
std::vector<BatchEntry> depositBatch_submitted(const char* date, int number);

// The support deletion: every record whose employee (without leading zeros) and deposit number
// match a row gets "]]DEL" in its employee field, all in one kit group; false when the group
// could not be written (nothing is then changed).
struct DepositRowKey {
    std::string employee; // without leading zeros
    long depositNumber = 0;
};
bool depositBatch_deleteEntries(const std::vector<DepositRowKey>& rows);

// The master record's name, or "-- %s (%ld)--" with the employee number and the file's error
// code when the employee is not in the master.
std::string employee_nameForList(const char* employee);

struct DepositListRow {
    int slot = 0;
    std::string employee; // without leading zeros
    std::string name, payDate, depositNumber, amount;
};
// The rows of the "Unsubmitted Entries" list and the sum of their amounts.
std::vector<DepositListRow> depositBatch_listRows(double* total);
// The four summary lines.
std::string depositBatch_summaryText(double total, const std::string& submissionId, int count, long historical);
