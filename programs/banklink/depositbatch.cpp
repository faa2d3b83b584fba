/*
 * Reads the deposit batch and turns it into entries, submission numbers, list rows and summary
 * text. depositBatch_entries is the base of the other queries: it walks the records and returns
 * copies, so callers can go on using them while the shared current record of payadepb changes.
 * Deletion only marks a record, and every query built on that walk skips marked ones.
 */
#include "depositbatch.h"

#include "isam.h"
#include "numtext.h"
#include "paymast.h"
#include "text.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

// A deleted record keeps its slot, so the numbers of the records after it stay valid.
bool depositBatch_isDeleted(const DepositBatchRecord& record) {
    return std::strncmp(record.employee, "]]DEL", 5) == 0;
}

bool depositBatch_isUnsubmitted(const DepositBatchRecord& record) {
    return std::atol(record.submissionDate) == 0;
}

std::vector<BatchEntry> depositBatch_entries(bool unsubmittedOnly) {
    std::vector<BatchEntry> out;
    const long count = payadepb_count();
    for (int n = 1; n <= count; ++n) {
        // The walk ends at the first record that can't be read and returns what it has so far.
        if (!payadepb_record(n, false))
            break;
        const DepositBatchRecord& r = payadepb_current();
        if (depositBatch_isDeleted(r) || (unsubmittedOnly && !depositBatch_isUnsubmitted(r)))
            continue;
        out.push_back({n, r});
    }
    return out;
}

// Gaps are not reused: with submissions 1 and 3 on the date the result is 4. Unsubmitted records
// are left out, so a number standing in one of them has no effect.
int depositBatch_nextSubmissionNumber(const char* date) {
    int highest = 0;
    for (const BatchEntry& e : depositBatch_entries(false))
        if (!depositBatch_isUnsubmitted(e.record) && std::strncmp(e.record.submissionDate, date, 6) == 0)
            highest = std::max(highest, e.record.submissionNumber);
    return highest + 1;
}

std::vector<BatchEntry> depositBatch_submitted(const char* date, int number) {
    std::vector<BatchEntry> out;
    for (const BatchEntry& e : depositBatch_entries(false))
        if (!depositBatch_isUnsubmitted(e.record) && std::strncmp(e.record.submissionDate, date, 6) == 0 &&
            (number == 0 || e.record.submissionNumber == number))
            out.push_back(e);
    return out;
}

// Matches by employee and deposit number, not by slot, so records already submitted are marked too
// if they carry the same pair.
bool depositBatch_deleteEntries(const std::vector<DepositRowKey>& rows) {
    isam_beginGroup();
    for (const BatchEntry& e : depositBatch_entries(false)) {
        const std::string employee = text_skipLeadingZeros(e.record.employee);
        bool match = false;
        for (const DepositRowKey& row : rows)
            match = match || (row.employee == employee && row.depositNumber == e.record.depositNumber);
        if (!match)
            continue;
        // The walk has left another record in the shared buffer. The copy is put back before the
        // mark is set, otherwise the write would store the wrong record's data in this slot.
        DepositBatchRecord& r = payadepb_current();
        r = e.record;
        text_copyBounded(r.employee, "]]DEL", sizeof r.employee);
        if (!payadepb_record(e.slot, true)) {
            // One failed write gives up the whole group, including the records already marked in
            // it.
            isam_abortGroup();
            return false;
        }
    }
    return isam_commitGroup() == 0;
}

// Looks the employee up by a key padded to 5 places, so "42" searches for "00042". A null employee
// is treated as empty text.
std::string employee_nameForList(const char* employee) {
    char key[8] = {};
    text_copyBounded(key, employee ? employee : "", 6);
    text_zeroPadUpper(key, 5);
    // The address found is stored in the master record first, because the unpacking below works on
    // that record. Address 0 means no match.
    paymast_record().address = EQLKEY(PAYMAST_ACCOUNT_KEY, key);
    if (paymast_record().address == 0) {
        char text[64];
        std::snprintf(text, sizeof text, "-- %s (%ld)--", employee ? employee : "",
                      static_cast<long>(isam_error()));
        return text;
    }
    paymast_unpackFields(1);
    return paymast_field(EMP_NAME);
}

std::vector<DepositListRow> depositBatch_listRows(double* total) {
    std::vector<DepositListRow> rows;
    double sum = 0.0;
    for (const BatchEntry& e : depositBatch_entries(true)) {
        DepositListRow row;
        row.slot = e.slot;
        row.employee = text_skipLeadingZeros(e.record.employee);
        row.name = employee_nameForList(e.record.employee);
        row.payDate = e.record.payDate;
        char number[32];
        // Right-aligned to 7 places; the dialog's deletion parses this text back into a number.
        std::snprintf(number, sizeof number, "%7ld", static_cast<long>(e.record.depositNumber));
        row.depositNumber = number;
        row.amount = num_formatPicture("#,###,###.##", e.record.amount);
        sum += e.record.amount;
        rows.push_back(row);
    }
    if (total)
        *total = sum;
    return rows;
}

// The ID is cut to 7 characters and padded to the same width, so "42" ends in the same column as a
// longer one.
std::string depositBatch_summaryText(double total, const std::string& submissionId, int count, long historical) {
    return num_printf("Submission Total: %9.2f\n", total) +
           num_printf("Submission ID   :   %7.7s\n", submissionId.c_str()) +
           num_printf("Submission Count:   %7d\n", count) + num_printf("Historical Count:   %7ld\n", historical);
}
