#pragma once
// The withdrawal file (each store's total from the store's account) and the deposit file (each
// payee of the approved stores) of a signed-off process, written into the archive folder, and
// their upload to the bank.

#include "depositrun.h"

#include <string>
#include <vector>

struct SubmissionDates {
    std::string creation;   // the process's start (cycle) date, MMDDYY
    std::string payment;    // when the money moves
    std::string submission; // when the file goes to the bank
};

struct ConsolidatedPayment {
    double amount = 0;
    std::string transit, institution, account, paymentDate, payeeName;
    int count = 0;
    std::string firstId;
    std::vector<std::string> ids;
    bool single = false; // takes no other line
};

// "PAYADPARCHIVE.NN" and "PAYADPPENDING.NN" of the payroll data folder.
std::string submission_archiveFolder();
std::string submission_pendingFolder();

// The header of the current process as the head file's current record; false when none.
bool submission_findHeader(CDepositRun& run);

// Writes the file, then sets the header's file name, dates and status 2 (withdrawal) or 5
// (deposit). Nothing is written, and the header stays, at the first refusal; its message has
// been shown.
bool submission_createWithdrawal(CDepositRun& run, const SubmissionDates& dates);
bool submission_createDeposit(CDepositRun& run, const SubmissionDates& dates);
// Adds a payee line (the current payee record) to the payments by account.
void consolidation_add(const CDepositRun& run, std::vector<ConsolidatedPayment>& payments, const std::string& id,
                       double amount, const std::string& transit, const std::string& institution,
                       const std::string& account, const std::string& date, const std::string& name);
// Uploads the header's file to the upload folder; status 3 or 6 on success.
bool submission_upload(CDepositRun& run, bool deposit);

// The dates a submission page shows: an empty submission date is today, an empty payment date
// tomorrow.
SubmissionDates submission_shownDates(const SubmissionDates& stored);
// The page's text line for the status (withdrawal page or deposit page).
std::string submission_statusText(const CDepositRun& run, bool deposit);
// "View Report" of the deposit return: the report of the header's return file into the user's
// print file, shown by the viewer. False when nothing was shown.
bool submission_viewReturnReport(CDepositRun& run);
