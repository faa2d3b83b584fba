#pragma once
// A fixture client for the posting tests: two pending payments (employee 00001 paid by deposit,
// 00002 by cheque), deposits enabled, the payroll GL accounts set, and helpers that read what
// the pay run wrote.

#include "payrundriver.h"

#include "scriptedmessages.h"
#include "tempfolder.h"

#include <map>
#include <string>
#include <vector>

struct PayRunFixture {
    // Creates the client in the folder; vacation accrual account only when asked.
    static void create(const TempFolder& folder, bool vacationAccrual = false, int pending = 2);
    // Every file of the folder and its bytes.
    static std::map<std::string, std::string> snapshot(const TempFolder& folder);
    // The field of the employee's master or year-to-date record (the client's files open).
    static std::string masterField(const std::string& employee, int field);
    static std::string ytdField(const std::string& employee, int field);
    static void setMasterField(const std::string& employee, int field, const std::string& text);
    static void setYtdField(const std::string& employee, int field, const std::string& text);
    // The records of a flat file of the client.
    static std::vector<std::string> records(const TempFolder& folder, const std::string& name, int size);
    static std::string header(const TempFolder& folder, const std::string& name);
};
