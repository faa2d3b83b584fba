#pragma once
// A small client for the engine tests: pay codes with insurable hours and wages, deductions,
// and one employee's work record built in code.

#include "deductiondefinition.h"
#include "paycodeentry.h"
#include "taxtable.h"
#include "workfields.h"
#include "workrecord.h"

#include <cstdio>
#include <cstring>
#include <memory>

// Pay codes 1 to count, all active with insurable hours and wages; the types in order ("SC"
// makes code 1 salary and code 2 commission; codes past the text get 'S').
inline void fixture_setPayCodes(int count, const char* types = "") {
    std::memset(&g_payCodeTable, 0, sizeof g_payCodeTable);
    g_payCodeTable.count = count;
    for (int c = 1; c <= count; ++c) {
        PayCodeEntry& e = g_payCodeTable.entry[c];
        std::snprintf(e.name, sizeof e.name, "Code %d", c);
        e.hoursFlag = 'Y';
        e.wagesFlag = 'Y';
        e.activeFlag = 'Y';
        e.type = c <= static_cast<int>(std::strlen(types)) ? types[c - 1] : 'S';
    }
}

// Deductions 1 to count, all active.
inline void fixture_setDeductions(int count) {
    std::memset(&g_deductionTable, 0, sizeof g_deductionTable);
    g_deductionTable.count = count;
    for (int d = 1; d <= count; ++d) {
        std::snprintf(g_deductionTable.entry[d].name, sizeof g_deductionTable.entry[d].name, "Deduction %c",
                      'A' + d - 1);
        g_deductionTable.entry[d].activeFlag = 'Y';
    }
}

inline std::unique_ptr<WorkRecord> fixture_newRecord(const char* employee = "00042") {
    auto w = std::make_unique<WorkRecord>();
    work_clear(w.get());
    work_setEmployeeNumber(w.get(), employee);
    return w;
}

// Employee deduction d: amount, rule and maximum texts; the year-to-date amount in dollars.
inline void fixture_setDeduction(WorkRecord* w, int d, const char* amount, const char* rule, const char* max,
                                 double ytd = 0) {
    work_setEmployeeField(w, empDeductionAmountField(d), amount);
    work_setEmployeeField(w, empDeductionCodeField(d), rule);
    work_setEmployeeField(w, empDeductionMaxField(d), max);
    w->ytdAmount[YtdEi + d] = ytd;
}

// Appends a time-sheet line.
inline void fixture_addLine(WorkRecord* w, int payCode, double hours, double rate, int job = 0) {
    PayTransaction& t = w->payTransaction;
    int i = t.lineCount++;
    t.payCode[i] = payCode;
    t.hours[i] = hours;
    t.rate[i] = rate;
    t.job[i] = job;
}
