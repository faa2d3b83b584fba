/*
 * Turns the time-sheet lines of a payment into gross pay, hours and wages per pay code and
 * per-line results. The public methods share one routine and differ in which vacation payments set
 * the EI week and in whether commissions are summed. Totals are reset at the start, but eiWeek,
 * eiOverride and deductionSetByTimeSheet are not, so the caller must clear those beforehand. The
 * flags set here later steer calc_ei and calc_cpp.
 */
#include "grosspay.h"

#include "numtext.h"
#include "paycodeentry.h"
#include "timesheetlines.h"
#include "workfields.h"

namespace {

// Chooses the payment kinds whose EI week depends on takesTimeOff: none, kind 2, or kind 2 and
// above.
enum VacationWeekRule { NoVacationWeek, VacationWeekKind2, VacationWeekKind2AndUp };

void grossPay(WorkRecord* w, VacationWeekRule vacationWeek, bool commissions) {
    WorkResults& r = w->results;
    PayTransaction& t = w->payTransaction;

    r.totalHours = 0;
    r.reversal = 0;
    for (int c = 1; c <= kMaxPayCodes; ++c) {
        r.hoursByPayCode[c] = 0;
        r.wagesByPayCode[c] = 0;
        r.rateByPayCode[c] = 0;
    }
    // The deduction-line totals are rebuilt here too, so that running the step alone twice on
    // one record does not count the lines twice.
    for (int n = 1; n <= kMaxTimeSheetLines; ++n) {
        r.lineHours[n] = 0;
        r.lineAmount[n] = 0;
        r.lineJob[n] = 0;
        r.deductionLineMark[n] = 0;
    }
    for (int d = 1; d <= kMaxDeductions; ++d)
        r.deductionLineTotal[d] = 0;

    int lineCount = calc_usableLineCount(t);
    if (lineCount != t.lineCount)
        calc_reportTimeSheetLineCount(*w);

    double gross = 0;
    for (int i = 0; i < lineCount; ++i) {
        // Transaction lines count from 0, result lines from 1.
        int n = i + 1;
        TimeSheetLineCheck check = calc_checkTimeSheetLine(t, i);
        // A skipped line keeps the zeros set above and does not stop the rest.
        if (check != LineUsable) {
            calc_reportTimeSheetLine(*w, i, check);
            continue;
        }
        int code = t.payCode[i];
        // Codes from kDeductionLineCode up carry a deduction number, and their hours field holds
        // an amount; it stays out of gross and hours.
        if (code >= kDeductionLineCode) {
            int d = code - kDeductionLineCode;
            r.deductionLineMark[n] = 1;
            r.deductionLineTotal[d] += t.hours[i];
            r.deductionSetByTimeSheet[d] = 1;
            r.lineHours[n] = 0;
            r.lineAmount[n] = t.hours[i];
            r.lineJob[n] = t.job[i];
            continue;
        }
        // Rounding each line keeps gross equal to the sum of the line amounts.
        double amount = num_roundCents(t.rate[i] * t.hours[i]);
        gross += amount;
        r.totalHours += t.hours[i];
        r.hoursByPayCode[code] += t.hours[i];
        // With several lines on one pay code the last rate stays.
        r.rateByPayCode[code] = t.rate[i];
        r.wagesByPayCode[code] = num_roundCents(r.wagesByPayCode[code] + amount);
        r.lineHours[n] = t.hours[i];
        r.lineAmount[n] = amount;
        r.lineJob[n] = t.job[i];
    }

    r.lineCount = lineCount;
    r.gross = gross;

    if (w->paymentKind < 2 && r.gross == 0 && r.totalHours == 0)
        r.eiWeek = 1;
    if (r.lineCount != 0 && t.eiMarker == 0)
        r.eiOverride = 1;
    if (r.lineCount != 0 && t.cppMarker == -1) {
        // The marker is spent here, so a recalculation of the same record is no reversal again.
        t.cppMarker = 0;
        r.reversal = 1;
        r.eiWeek = 1;
    }

    r.commissions = 0;
    if (commissions && work_employeeFlag(*w, EmpPayCategory) == 'C') {
        double sum = 0;
        for (int c = 1; c <= kMaxPayCodes; ++c)
            if (g_payCodeTable.entry[c].type == 'C')
                sum += r.wagesByPayCode[c];
        r.commissions = sum;
    }

    bool vacationPayment = (vacationWeek == VacationWeekKind2 && w->paymentKind == 2) ||
                           (vacationWeek == VacationWeekKind2AndUp && w->paymentKind >= 2);
    // Replaces any eiWeek set above, so this test has to stay last.
    if (vacationPayment)
        r.eiWeek = w->takesTimeOff == 0 ? 1 : 0;
}

} // namespace

void calc_grossPay2020(WorkRecord* w) {
    grossPay(w, VacationWeekKind2AndUp, true);
}

void calc_grossPay2018(WorkRecord* w) {
    grossPay(w, VacationWeekKind2AndUp, false);
}

void calc_grossPay2017(WorkRecord* w) {
    grossPay(w, VacationWeekKind2, false);
}

void calc_grossPay2014(WorkRecord* w) {
    grossPay(w, NoVacationWeek, false);
}

void calc_grossPay2013(WorkRecord* w) {
    grossPay(w, NoVacationWeek, false);
}
