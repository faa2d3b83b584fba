#pragma once
// The client's deductions and benefits, paydeduct: what is taken from or added to a payment,
// with its calculation rule, numbered by an automatic key.

#include "ctreedb.h"

enum DeductionField {
    DED_AUTO_ID = 1,
    DED_ID,
    DED_NAME,
    DED_GL_ACCOUNT,
    DED_TYPE,
    DED_DEFAULT_RULE,
    DED_DEFAULT_MAX,
    DED_T4_BOX,
    DED_T4_TYPE,
    DED_ACTIVE_FLAG,
    DED_RESERVED,
};
inline constexpr int kDeductionLength = 169;

extern const FieldTable kDeductionRecord;

class CDeductionFile : public CQOR_CtreeDB {
public:
    CDeductionFile(int dataFile, int keyNumber);
    int KeyNumber() const { return m_keyNumber; }

private:
    int m_keyNumber;
};
