#pragma once
// The lines of the payments in paylivedet: one record per pay-code ("P") or deduction ("D")
// line, found by the payment's 12-character live id.

#include "ctreedb.h"

enum PayrollLiveDetailField {
    PLD_EMPLOYEE = 1,
    PLD_CHEQUE,
    PLD_LIVE_ID,
    PLD_TYPE,
    PLD_CODE,
    PLD_NAME,
    PLD_HOURS,
    PLD_RATE,
    PLD_TOTAL,
    PLD_JOB,
    PLD_RULE,
    PLD_RESERVED,
};
inline constexpr int kPayrollLiveDetailLength = 250;

extern const FieldTable kPayrollLiveDetailRecord;

class CPayrollLiveDetailFile : public CQOR_CtreeDB {
public:
    static constexpr int kDataFile = 26;
    static constexpr int kKey = 27;
    CPayrollLiveDetailFile();
};
