/*
 * Binds the year-to-date table to one data file and one employee key, the current year's or a
 * prior year's, and looks employees up by the key number kept at construction.
 */
#include "yeartodatefile.h"

#include "payytd.h"
#include "text.h"

#include <cstdio>
#include <cstring>

CYearToDateFile::CYearToDateFile() {
    m_key = kYearToDateRecord.keys[1];
    SetFile(kDataFile, "payytd.");
    SetFieldTable(&kYearToDateRecord);
    AddKey(kKey, &m_key, "Payroll YTD Employee");
    SetCreateWhenMissing(true);
}

CYearToDateFile::CYearToDateFile(int priorYear, int dataFile, int keyNumber) : m_keyNumber(keyNumber) {
    m_key = kYearToDateRecord.keys[1];
    // The name changes in this object's copy of the key, leaving kYearToDateRecord alone; year
    // 2023 gives "payydx-2023.".
    std::snprintf(m_key.indexName, sizeof m_key.indexName, "payydx-%d.", priorYear);
    char stem[32];
    std::snprintf(stem, sizeof stem, "payytd-%d.", priorYear);
    SetFile(dataFile, stem);
    SetFieldTable(&kYearToDateRecord);
    AddKey(keyNumber, &m_key, "Prior YTD Employee");
}

long CYearToDateFile::FindEmployee(const char* employee) {
    char number[16] = {};
    text_copyBounded(number, employee ? employee : "", 6);
    text_zeroPadUpper(number, 5);
    return FindKey(m_keyNumber, number);
}
