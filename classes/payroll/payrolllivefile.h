#pragma once
// The cheque history paylive: one record per cheque or payment with its amounts. A new record
// is numbered on its System Date ("ID Number" 000001, 000002, ... per day).

#include "ctreedb.h"

enum PayrollLiveField {
    PL_EMPLOYEE = 1,
    PL_CHEQUE,
    PL_DATE,
    PL_AMOUNT,
    PL_SOURCE,
    PL_TYPE,
    PL_PAYMENT_METHOD,
    PL_PAY_PERIOD_DATE,
    PL_SYSTEM_TIME = 16,
    PL_SYSTEM_DATE = 17,
    PL_ID_NUMBER = 18,
    PL_GROSS = 20,
    PL_DEPARTMENT = 47,
    PL_RESERVED = 48,
};
inline constexpr int kPayrollLiveLength = 500;

// The layout (PayrollLiveRecord): its fields declare 501 bytes, of which the last never lies
// inside the 500-byte record. Keys: paylive_empChq, paylive_dateID.
extern const FieldTable kPayrollLiveRecord;

class CPayrollLiveFile : public CQOR_CtreeDB {
public:
    static constexpr int kDataFile = 23;
    static constexpr int kEmpChqKey = 24;
    static constexpr int kIdKey = 25;

    // The reports' build reads the file through the transaction-id key only: no numbering and
    // no creation.
    explicit CPayrollLiveFile(bool reportsBuild = false);
    // The T4 slips' build reads an employee's cheques through the employee and cheque key only:
    // no numbering and no creation.
    struct ChequeHistory {};
    explicit CPayrollLiveFile(ChequeHistory);

    void BuildKey(int key, int mode, char* out) override;
    // A new record whose id another program took meanwhile is numbered again.
    bool WriteRecord(bool isNew);

private:
    bool m_numbering;
};
