/*
 * Decides which time-sheet lines of a payment may be used and words the messages for those that
 * may not. A caller takes the usable line count, checks each index below it and reports what the
 * check returns; a count out of range has its own message. The checks change nothing and read the
 * global pay-code and deduction tables at each call, so those must be loaded first.
 */
#include "timesheetlines.h"

#include "deductiondefinition.h"
#include "msgseam.h"
#include "paycodeentry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const char* const kCaption = "Time Sheet";

} // namespace

int calc_payCodeCount() {
    // The clamp keeps loops and indexes within the work record's arrays whatever count the table
    // holds; a negative count becomes 0.
    return std::clamp(g_payCodeTable.count, 0, kMaxPayCodes);
}

int calc_deductionCount() {
    return std::clamp(g_deductionTable.count, 0, kMaxDeductions);
}

int calc_usableLineCount(const PayTransaction& transaction) {
    int count = transaction.lineCount;
    // A count out of range is refused, not cut down: 51 gives 0, not 50, so no line of such a
    // sheet is used.
    return count >= 0 && count <= kPayTransactionLines ? count : 0;
}

// The index is not checked here, so it must come from a loop bounded by calc_usableLineCount. The
// code is tested before the numbers, so a line wrong in both is reported for its code.
TimeSheetLineCheck calc_checkTimeSheetLine(const PayTransaction& transaction, int index) {
    int code = transaction.payCode[index];
    if (code >= kDeductionLineCode) {
        // Code 103 is deduction 3. Code 100 itself gives 0 and is refused, as deductions count
        // from 1. The rate of a deduction line is not tested.
        int d = code - kDeductionLineCode;
        if (d < 1 || d > calc_deductionCount())
            return LineUnknownDeduction;
        if (!std::isfinite(transaction.hours[index]))
            return LineNotANumber;
        return LineUsable;
    }
    if (code < 1 || code > calc_payCodeCount())
        return LineUnknownPayCode;
    if (!std::isfinite(transaction.hours[index]) || !std::isfinite(transaction.rate[index]))
        return LineNotANumber;
    return LineUsable;
}

void calc_reportTimeSheetLine(const WorkRecord& w, int index, TimeSheetLineCheck check) {
    char text[200];
    int line = index + 1;
    int code = w.payTransaction.payCode[index];
    switch (check) {
    // Leaves before the message box, since text has not been filled for a usable line.
    case LineUsable:
        return;
    case LineUnknownPayCode:
        std::snprintf(text, sizeof text,
                      "Time sheet line %d of employee %s has pay code %d, which is not set up\n\n"
                      "The line is skipped",
                      line, w.employee, code);
        break;
    case LineUnknownDeduction:
        std::snprintf(text, sizeof text,
                      "Time sheet line %d of employee %s is for deduction %d, which is not set up\n\n"
                      "The line is skipped",
                      line, w.employee, code - kDeductionLineCode);
        break;
    case LineNotANumber:
        std::snprintf(text, sizeof text,
                      "Time sheet line %d of employee %s has hours or a rate that is not a number\n\n"
                      "The line is skipped",
                      line, w.employee);
        break;
    }
    msg_box(text, kCaption, MsgOk);
}

void calc_reportTimeSheetLineCount(const WorkRecord& w) {
    char text[200];
    // The limits 0 to 50 are plain text here, so they must change together with
    // kPayTransactionLines.
    std::snprintf(text, sizeof text,
                  "The time sheet of employee %s gives a line count of %d, outside 0 to 50\n\n"
                  "Its lines are skipped",
                  w.employee, static_cast<int>(w.payTransaction.lineCount));
    msg_box(text, kCaption, MsgOk);
}
