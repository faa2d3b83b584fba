/*
 * Moves text into the fixed slots of a work record and reads numbers back out of such text. The
 * setters cut a text to its slot and trim it, and ignore field numbers out of range; the readers
 * take the number at the start of a text and give 0 when there is none. Fields are numbered from
 * 1, and values derived from a field are worked out after it is stored.
 */
#include "workfields.h"

#include "numtext.h"
#include "text.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Copies a text into a fixed slot, cut to fit, with its trailing blanks removed.
void copyTrimmed(char* slot, std::size_t size, const char* text) {
    text_copyBounded(slot, text != nullptr ? text : "", static_cast<int>(size));
    text_trimRight(slot);
}

} // namespace

// Reads up to the first character that cannot continue the number: "12.5 kg" gives 12.5, "1,234"
// gives 1 and "1e5" gives 1.
double work_textNumber(const char* text) {
    if (text == nullptr)
        return 0;
    while (*text == ' ' || *text == '\t')
        ++text;
    char number[64];
    std::size_t n = 0;
    const char* p = text;
    if (*p == '-' || *p == '+')
        number[n++] = *p++;
    bool digits = false, point = false;
    // Keeps one byte for the terminating zero, so at most 63 characters are read.
    while (n + 1 < sizeof number) {
        if (std::isdigit(static_cast<unsigned char>(*p))) {
            digits = true;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
        number[n++] = *p++;
    }
    // A sign or a point alone is not a number.
    if (!digits)
        return 0;
    number[n] = '\0';
    return num_parse(number);
}

int work_textInteger(const char* text) {
    if (text == nullptr)
        return 0;
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    long long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*text))) {
        // Once the value reaches INT_MAX further digits are passed over, so it cannot overflow a
        // long long; the last step before that stays near 21 billion.
        if (value < INT_MAX)
            value = value * 10 + (*text - '0');
        ++text;
    }
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(negative ? -value : value);
}

// The pointer leads into the record, so it is good only while the record lives and shows later
// changes to the field.
const char* work_employeeField(const WorkRecord& w, int field) {
    if (field < 1 || field > kEmployeeFieldCount)
        return "";
    return w.employeeFields[field];
}

void work_setEmployeeNumber(WorkRecord* w, const char* employee) {
    copyTrimmed(w->employee, sizeof w->employee, employee);
}

void work_setEmployeeField(WorkRecord* w, int field, const char* text) {
    if (field < 1 || field > kEmployeeFieldCount)
        return;
    copyTrimmed(w->employeeFields[field], sizeof w->employeeFields[field], text);
}

void work_setYtdField(WorkRecord* w, int field, const char* text) {
    if (field < 1 || field > kYtdFieldCount)
        return;
    copyTrimmed(w->ytdText[field], sizeof w->ytdText[field], text);
    // The text is in cents: "1234" is stored as 12.34. It is read back from the slot, so text and
    // amount agree even when the text was cut.
    w->ytdAmount[field] = num_roundCents(work_textNumber(w->ytdText[field]) * 0.01);
}

void work_setPayTransaction(WorkRecord* w, const PayTransaction& transaction, int number) {
    w->payTransactionNumber = number;
    w->payTransaction = transaction;
    w->payLineCount = 0;
    w->deductionEntryCount = 0;
    int count = transaction.lineCount;
    // The transaction is copied whole in any case; a count out of range only leaves both counters
    // at 0, so no index passes the array.
    if (count < 0 || count > kPayTransactionLines)
        count = 0;
    for (int n = 0; n < count; ++n) {
        // Splits by code alone, without asking whether the code is set up: 99 counts as a pay line
        // and 101 as a deduction.
        if (transaction.payCode[n] < kDeductionLineCode)
            ++w->payLineCount;
        else
            ++w->deductionEntryCount;
    }
}

void work_setDates(WorkRecord* w, const char* chequeDate, const char* payPeriodDate) {
    copyTrimmed(w->chequeDate, sizeof w->chequeDate, chequeDate);
    copyTrimmed(w->payPeriodDate, sizeof w->payPeriodDate, payPeriodDate);
}

// Reads the employee field, so that must be set first; a later change to it needs another call.
void work_setPayFrequencyFromEmployee(WorkRecord* w) {
    w->payFrequency = work_employeeInteger(*w, EmpPayPeriod);
}
