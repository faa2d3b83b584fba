/*
 * Feeds time sheet lines to the gross pay step and checks the gross, hours, wages by pay code,
 * deduction amounts and EI week it leaves in the results. Each test sets the sizes of the pay code
 * and deduction tables first, because the step judges a line's code against them: a code from 100
 * up stands for a deduction, numbered code minus 100, and a lower one for a pay code. The step
 * comes in one function per group of years, and the tests call several of them where the years
 * differ. It also changes the pay transaction, whose CPP marker is used up by a run.
 */
#include "grosspay.h"

#include "calcfixture.h"
#include "scriptedmessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(GrossPay, NoLinesIsAZeroPaymentInTheSameEiWeek) {
    fixture_setPayCodes(2);
    fixture_setDeductions(0);
    // With time off taken and no lines, kinds 0 and 1 count as an EI week and kind 2 does not.
    for (int kind : {0, 1, 2}) {
        auto w = fixture_newRecord();
        w->paymentKind = kind;
        w->takesTimeOff = 1;
        // Values that set the EI override and the reversal when there are lines, as
        // MarkersAndCommissions shows; here they must have no effect, and the CPP marker must stay
        // unspent.
        w->payTransaction.eiMarker = 0;
        w->payTransaction.cppMarker = -1;
        calc_grossPay2020(w.get());
        EXPECT_DOUBLE_EQ(w->results.gross, 0) << kind;
        EXPECT_EQ(w->results.eiWeek, kind < 2 ? 1 : 0) << "kind " << kind;
        EXPECT_EQ(w->results.eiOverride, 0) << "markers are not looked at without lines";
        EXPECT_EQ(w->results.reversal, 0);
        EXPECT_EQ(w->payTransaction.cppMarker, -1);
    }
}

// Gross is 115.00 + 40.00 + 30.00 = 185.00 and hours are 7.5 + 2 + 1 = 10.5. The two deduction
// lines add to neither, yet they count among the five lines. On such a line the hours argument
// carries the amount, which is why its hours come out as 0.
TEST(GrossPay, LinesMakeGrossHoursAndWages) {
    fixture_setPayCodes(3);
    fixture_setDeductions(3);
    auto w = fixture_newRecord();
    fixture_addLine(w.get(), 1, 7.5, 15.333, 4); // 114.9975 paid as 115.00
    fixture_addLine(w.get(), 2, 2, 20.00);
    fixture_addLine(w.get(), 2, 1, 30.00);
    fixture_addLine(w.get(), 103, 25.00, 0, 9); // deduction C
    fixture_addLine(w.get(), 103, 10.00, 0);
    calc_grossPay2020(w.get());
    const WorkResults& r = w->results;
    EXPECT_DOUBLE_EQ(r.gross, 185.00);
    EXPECT_DOUBLE_EQ(r.totalHours, 10.5);
    EXPECT_EQ(r.lineCount, 5);
    EXPECT_DOUBLE_EQ(r.wagesByPayCode[1], 115.00) << "the rounded amount, not the product";
    EXPECT_DOUBLE_EQ(r.hoursByPayCode[2], 3);
    EXPECT_DOUBLE_EQ(r.wagesByPayCode[2], 70.00);
    EXPECT_DOUBLE_EQ(r.rateByPayCode[2], 30.00) << "the rate of the code's last line";
    EXPECT_DOUBLE_EQ(r.lineAmount[1], 115.00);
    EXPECT_EQ(r.lineJob[1], 4);
    EXPECT_EQ(r.deductionLineMark[4], 1);
    EXPECT_EQ(r.deductionLineMark[3], 0);
    EXPECT_DOUBLE_EQ(r.lineHours[4], 0);
    EXPECT_DOUBLE_EQ(r.lineAmount[4], 25.00);
    EXPECT_EQ(r.lineJob[4], 9);
    EXPECT_DOUBLE_EQ(r.deductionLineTotal[3], 35.00);
    EXPECT_EQ(r.deductionSetByTimeSheet[3], 1);
    EXPECT_EQ(r.eiWeek, 0);

    // The totals are sums over the lines, so a second run on the same record has to start them
    // from zero; otherwise 35.00 would become 70.00.
    calc_grossPay2020(w.get());
    EXPECT_DOUBLE_EQ(w->results.deductionLineTotal[3], 35.00) << "run again, counted once";
}

TEST(GrossPay, MarkersAndCommissions) {
    // One letter for each pay code. Codes 1 and 2 share a letter that counts as commission, so
    // 100.00 + 50.00 = 150.00, and the 25.00 on code 3 stays out.
    fixture_setPayCodes(3, "CCS");
    fixture_setDeductions(0);
    auto w = fixture_newRecord();
    work_setEmployeeField(w.get(), EmpPayCategory, "C");
    fixture_addLine(w.get(), 1, 1, 100.00);
    fixture_addLine(w.get(), 2, 1, 50.00);
    fixture_addLine(w.get(), 3, 1, 25.00);
    w->payTransaction.eiMarker = 0;
    w->payTransaction.cppMarker = -1;
    calc_grossPay2020(w.get());
    EXPECT_DOUBLE_EQ(w->results.commissions, 150.00);
    EXPECT_EQ(w->results.eiOverride, 1) << "EI marker 0: no premium";
    EXPECT_EQ(w->results.reversal, 1);
    EXPECT_EQ(w->results.eiWeek, 1);
    EXPECT_EQ(w->payTransaction.cppMarker, 0) << "the marker is spent";
    // The first run set the marker to 0, so this one finds no reversal to make.
    calc_grossPay2020(w.get());
    EXPECT_EQ(w->results.reversal, 0) << "a recalculation is no reversal again";

    calc_grossPay2018(w.get());
    EXPECT_DOUBLE_EQ(w->results.commissions, 0) << "no commissions before 2020";
    work_setEmployeeField(w.get(), EmpPayCategory, "S");
    calc_grossPay2020(w.get());
    EXPECT_DOUBLE_EQ(w->results.commissions, 0) << "only a commission employee";
}

TEST(GrossPay, VacationPayoutWithoutTimeOffByYear) {
    fixture_setPayCodes(1);
    fixture_setDeductions(0);
    struct Case {
        const char* name;
        // The gross pay function of the year under test, so one table can set the years side by
        // side.
        void (*step)(WorkRecord*);
        int kind, takesTimeOff;
        char eiWeek;
    };
    const Case cases[] = {
        {"2020 kind 3 no time off", calc_grossPay2020, 3, 0, 1},
        {"2020 kind 3 time off", calc_grossPay2020, 3, 1, 0},
        {"2020 kind 2 time off", calc_grossPay2020, 2, 1, 0},
        {"2018 kind 2 no time off", calc_grossPay2018, 2, 0, 1},
        {"2017 kind 2 no time off", calc_grossPay2017, 2, 0, 1},
        {"2017 kind 3 no time off", calc_grossPay2017, 3, 0, 0},
        {"2014 kind 2 no time off", calc_grossPay2014, 2, 0, 0},
        {"2013 kind 3 no time off", calc_grossPay2013, 3, 0, 0},
        {"2020 kind 1 zero pay", calc_grossPay2020, 1, 1, 1},
    };
    // No lines are added, so the EI week depends on kind, time off and year alone. Without time
    // off, kind 2 counts in 2017 and 2018 but not in 2014, and kind 3 counts in 2020 but not in
    // 2013 or 2017.
    for (const Case& c : cases) {
        auto w = fixture_newRecord();
        w->paymentKind = c.kind;
        w->takesTimeOff = c.takesTimeOff;
        c.step(w.get());
        EXPECT_EQ(w->results.eiWeek, c.eiWeek) << c.name;
    }
}

TEST(GrossPay, UnusableLinesAreSkippedAndReported) {
    fixture_setPayCodes(3);
    fixture_setDeductions(2);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        int payCode;
        double hours, rate;
        // Compared as a prefix, so a case may stop before the wording it does not care about.
        const char* message; // start of the message, or null when the line is used
    };
    const Case cases[] = {
        {"pay code 0", 0, 1, 10, "Time sheet line 2 of employee 00042 has pay code 0, which is not set up"},
        {"pay code past the table", 4, 1, 10, "Time sheet line 2 of employee 00042 has pay code 4"},
        {"pay code 19", 19, 1, 10, "Time sheet line 2 of employee 00042 has pay code 19"},
        {"negative pay code", -7, 1, 10, "Time sheet line 2 of employee 00042 has pay code -7"},
        {"deduction 0", 100, 5, 0,
         "Time sheet line 2 of employee 00042 is for deduction 0, which is not set up"},
        {"deduction past the table", 103, 5, 0, "Time sheet line 2 of employee 00042 is for deduction 3"},
        {"huge code", 1000000, 5, 0, "Time sheet line 2 of employee 00042 is for deduction 999900"},
        {"hours not a number", 1, nan, 10, "Time sheet line 2 of employee 00042 has hours or a rate"},
        {"rate infinite", 1, 1, inf, "Time sheet line 2 of employee 00042 has hours or a rate"},
        {"deduction amount infinite", 102, inf, 0, "Time sheet line 2 of employee 00042 has hours or a rate"},
        {"last pay code", 3, 1, 10, nullptr},
        {"last deduction, its rate unused", 102, 5, nan, nullptr},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so shown() holds the messages of this case only.
        ScriptedMessages messages;
        auto w = fixture_newRecord();
        fixture_addLine(w.get(), 1, 1, 100.00);
        fixture_addLine(w.get(), c.payCode, c.hours, c.rate);
        calc_grossPay2020(w.get());
        if (c.message == nullptr) {
            // A deduction line needs only its amount, so 102 with a rate that is not a number is
            // accepted without a message.
            EXPECT_TRUE(messages.shown().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(messages.shown().size(), 1u) << c.name;
        EXPECT_EQ(messages.shown()[0].text.rfind(c.message, 0), 0u)
            << c.name << ": " << messages.shown()[0].text;
        EXPECT_DOUBLE_EQ(w->results.gross, 100.00) << c.name;
        // One NaN or infinity added to a sum would stay in it, so the total shows whether the line
        // was left out before adding.
        EXPECT_TRUE(std::isfinite(w->results.totalHours)) << c.name;
        EXPECT_DOUBLE_EQ(w->results.lineAmount[2], 0) << c.name;
    }

    for (int count : {-1, 51, 1 << 30}) {
        ScriptedMessages messages;
        auto w = fixture_newRecord();
        fixture_addLine(w.get(), 1, 1, 100.00);
        // Overwrites the count after a valid line was added. With a count outside 0 to 50 no line
        // is used, not even that one, and the line count is set to 0.
        w->payTransaction.lineCount = count;
        calc_grossPay2020(w.get());
        ASSERT_EQ(messages.shown().size(), 1u) << count;
        EXPECT_NE(messages.shown()[0].text.find("outside 0 to 50"), std::string::npos);
        EXPECT_DOUBLE_EQ(w->results.gross, 0) << count;
        EXPECT_EQ(w->results.lineCount, 0) << count;
    }
}
