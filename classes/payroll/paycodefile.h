#pragma once
// The client's pay codes, paypaycode: the kinds of earnings a time sheet can carry, numbered by
// an automatic key.

#include "ctreedb.h"

enum PayCodeField {
    PC_AUTO_ID = 1,
    PC_ID,
    PC_NAME,
    PC_HOURS_FLAG,
    PC_WAGES_FLAG,
    PC_ACTIVE_FLAG,
    PC_TYPE,
    PC_RESERVED
};
inline constexpr int kPayCodeLength = 138;

extern const FieldTable kPayCodeRecord;

class CPayCodeFile : public CQOR_CtreeDB {
public:
    // The kit numbers are each program's choice; the menus also switch on creation.
    CPayCodeFile(int dataFile, int keyNumber);
    int KeyNumber() const { return m_keyNumber; }

private:
    int m_keyNumber;
};
