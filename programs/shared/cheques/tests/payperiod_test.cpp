/*
 * Checks pay period arithmetic and the table of current payroll periods by frequency. The first
 * test steps dates forwards and backwards; the second fixes the clock, stores EI weeks for two
 * employees and checks which dates the table derives from them. The table is shared state filled
 * at the first successful lookup, so the order of calls in that test matters.
 */
#include "payperiod.h"

#include "chequeprint.h"
#include "datapath.h"
#include "datetext.h"
#include "eiperiodfile.h"
#include "tempfolder.h"

#include <gtest/gtest.h>
#include <string>

// A frequency of 24 steps between the 15th and the month's last day, so 0120C6 goes on to the 31st
// and back to the 15th. Monthly steps cut the day to the month's length: 31 January 2024 leads to
// 29 February. An unknown frequency such as 7 returns the date unchanged.
TEST(PayPeriodDates, NextAndPrevious) {
    struct Case {
        int frequency;
        const char* date;
        const char* next;
        const char* previous;
    };
    const Case cases[] = {
        {52, "0103C6", "0110C6", "122725"},
        {52, "0110C6", "0117C6", "010326"},
        {26, "0115C6", "0129C6", "010126"},
        {13, "0115C6", "0212C6", "121825"},
        {12, "0131C4", "022924", "123123"}, // a leap year's February
        {12, "0120C6", "022026", "122025"},
        {10, "1231C6", "013127", "113026"},
        {12, "0331C6", "043026", "022826"},
        {24, "0105C6", "011526", "123125"},
        {24, "0115C6", "013126", "123125"},
        {24, "0131C6", "021526", "011526"},
        {24, "1220C6", "123126", "121526"},
        {24, "1231C6", "011527", "121526"},
        {24, "0120C6", "013126", "011526"},
        {7, "0115C6", "0115C6", "0115C6"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(payperiod_nextDate(c.frequency, c.date), c.next) << c.frequency << " " << c.date;
        EXPECT_STREQ(payperiod_previousDate(c.frequency, c.date), c.previous) << c.frequency << " " << c.date;
    }
    // Kept dates carry the letter decade: 2026 never reads as 1926.
    EXPECT_STREQ(payperiod_startDate(52, "0110C6"), "0104C6");
    // The start is the day after the previous period's end: 15 January gives the 16th.
    EXPECT_STREQ(payperiod_startDate(24, "0131C6"), "0116C6");
    EXPECT_STREQ(payperiod_startDate(12, "0101C6"), "1202C5");
    EXPECT_STREQ(payperiod_startDate(52, ""), "");
}

TEST(EiPayrollPeriodTable, PreparesAndLoadsFromTheLastEiPeriod) {
    TempFolder folder;
    // Fixes today, which the table falls back on when it has no period to build from.
    date_setNow(1768478400); // 15 January 2026, 12:00 UTC
    CEiPeriodFile periods;
    ASSERT_TRUE(periods.OpenFiles(folder.dir().c_str(), "01"));
    periods.AddWeek("42", "122725", "1229B5", 40, 1000);
    periods.AddWeek("42", "0103C6", "0105C6", 40, 1000);
    periods.AddWeek("43", "0110C6", "0112C6", 40, 1000);

    EiPayrollPeriods::Prepare(&periods);
    const std::string today = EiPayrollPeriods::PaymentDate(52);
    EXPECT_EQ(today, "0115C6");
    EXPECT_EQ(EiPayrollPeriods::Name(24), "Semi-Monthly");
    EXPECT_EQ(EiPayrollPeriods::Name(7), "");
    EXPECT_EQ(EiPayrollPeriods::PeriodDate(7, "00042"), today) << "no entry: today";
    EXPECT_EQ(EiPayrollPeriods::PeriodDate(52, ""), today) << "not loaded without an employee";

    // The latest week of employee 42 ends on 3 January, so the next weekly period ends on the
    // 10th. The lookup with an empty employee above did not mark the entry as loaded, or this
    // would still be today.
    EXPECT_EQ(EiPayrollPeriods::PeriodDate(52, "00042"), "0110C6");
    EXPECT_EQ(EiPayrollPeriods::PaymentDate(52), "0110C6");
    // Employee 43 would give 17 January if the entry were loaded again.
    EXPECT_EQ(EiPayrollPeriods::PeriodDate(52, "00043"), "0110C6") << "loaded once";
    EXPECT_EQ(EiPayrollPeriods::PeriodDate(12, "00043"), "0210C6") << "monthly, in the letter decade";
    EXPECT_EQ(EiPayrollPeriods::PeriodDate(26, "00099"), today) << "no EI periods: today";
    // A lookup that finds no weeks leaves the entry open for a later employee.
    EXPECT_EQ(EiPayrollPeriods::Entry(26)->loaded, 0);
    periods.CloseFiles();
    date_setNow(0);
}
