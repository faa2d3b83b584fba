#pragma once
// The client's deposit history paydephist: one record for every deposit submitted to the bank,
// read in submission-date order by paydephisti and by employee through paydephistx.

#include "ctreedb.h"
#include "proceduralrecord.h"

enum DepositHistoryField {
    DHI_EMPLOYEE = 1,
    DHI_PAY_DATE,
    DHI_SUBMISSION_DATE,
    DHI_DEPOSIT_NUMBER,
    DHI_AMOUNT,
};
inline constexpr int kDepositHistoryLength = 32;
enum DepositHistoryFiles { PAYDEPHIST_FILE = 14, PAYDEPHIST_DATE_KEY = 15, PAYDEPHIST_EMPLOYEE_KEY = 16 };

extern const FieldTable kDepositHistoryRecord;

CProceduralRecord& depositHistory_record();

// Creates paydepos with paydepoi and paydephist with its two indexes, each pair when missing,
// then opens paydephist.
void depositHistory_create();
void depositHistory_close();
// Adds the history record of a submitted entry: employee, pay date and submission date
// (MMDDYY), the deposit number and the amount.
void depositHistory_add(const char* employee, const char* payDate, const char* submissionDate, long depositNumber,
                        double amount);
// Removes the history record of a submitted entry (its unique key: submission date, employee,
// deposit number) with both keys; a record that is missing is passed over.
void depositHistory_remove(const char* employee, long depositNumber, const char* submissionDate);
// Records in the history.
long depositHistory_count();
