#pragma once
// The year-to-date file through the table class, as the employees program reads and writes it;
// a second object bound to a prior year's pair "payytd-<year>." and "payydx-<year>." reads and
// rewrites that year's figures.

#include "ctreedb.h"

class CYearToDateFile : public CQOR_CtreeDB {
public:
    static constexpr int kDataFile = 10;
    static constexpr int kKey = 11;

    // The current year's file of the client: data file 10, key 11, created when missing.
    CYearToDateFile();
    // A prior year's pair under the given kit numbers, never created here.
    CYearToDateFile(int priorYear, int dataFile, int keyNumber);

    int KeyNumber() const { return m_keyNumber; }
    // Address of the employee's record (any spelling of the number), 0 when none.
    long FindEmployee(const char* employee);

private:
    KeyDef m_key{};
    int m_keyNumber = kKey;
};
