/*
 * Turns one calculated WorkRecord into the text rows of three lists and writes overrides back into
 * it. The row builders only read: amounts come from the record's results, names from the global
 * pay code and deduction tables, which have to be filled beforehand. An override lands in
 * overrideFlag and overrideValue and, outside advance mode, calc_computePayment then works the
 * same record out again. Rows built before an override are therefore out of date and have to be
 * fetched anew.
 */
#include "chequedetails.h"

#include "calcframe.h"
#include "chequeprint.h"
#include "datetext.h"
#include "deductiondefinition.h"
#include "deductiontable.h"
#include "numtext.h"
#include "paycodeentry.h"
#include "paydepos.h"
#include "paytransaction.h"
#include "timesheetlines.h"
#include "workfields.h"

#include <cmath>
#include <cstdio>

namespace {

std::string money(double value) {
    return num_fixed(value, 2);
}

// An empty date, or one that date_toDisplay turns down by returning 0, is shown as it is stored.
std::string displayDate(const char* date) {
    char out[16];
    return date[0] && date_toDisplay(date, out, sizeof out) ? out : std::string(date);
}

} // namespace

std::vector<DetailRow> chequedetails_summaryRows(const WorkRecord& w, int mode) {
    const WorkResults& r = w.results;
    std::vector<DetailRow> rows;
    auto add = [&](const char* title, const std::string& value) { rows.push_back({{title, value}, 0}); };
    add("Gross Amount", money(r.gross));
    add("Income Tax", money(r.incomeTax));
    add("CPP", money(r.cppContribution));
    add("EI", money(r.eiPremium));
    add("EI Week", r.eiWeek == 0 ? "Current" : "Prior");
    add("Insurable Hours", money(r.insurableHours));
    add("Wages Insurable", r.noInsurableEarnings == 0 ? "Yes" : "No");
    add("Vacation Paid", money(r.vacationPaid));
    add("Vacation Withheld", money(r.vacationWithheld));
    // This row comes and goes, so the rows below it have no fixed position: with commissions of 0,
    // "Advance" follows "Vacation Withheld" directly.
    if (std::fabs(r.commissions) >= 0.00001)
        add("Commissions", money(r.commissions));
    add("Advance", money(r.advanceRepayment));
    add("Taxable Allowances", money(r.taxableAllowances));
    add("Non-Taxable Allowances", money(r.nonTaxableBenefits));
    add("Total Deductions", money(r.totalDeductions));
    add("Net Amount", money(r.netPay));
    add("Payment Type", w.paidByDeposit ? "Auto Deposit" : "Cheque");
    if (mode == ChequeDetailsFull && w.payPeriodDate[0]) {
        add("Pay Period Start", displayDate(payperiod_startDate(w.payFrequency, w.payPeriodDate)));
        add("Pay Period End", displayDate(w.payPeriodDate));
    }
    return rows;
}

std::vector<DetailRow> chequedetails_timeSheetRows(const WorkRecord& w) {
    std::vector<DetailRow> rows;
    const PayTransaction& t = w.payTransaction;
    const int lines = calc_usableLineCount(t);
    for (int i = 0; i < lines; ++i) {
        const int code = t.payCode[i];
        if (code < kDeductionLineCode) {
            // Pay codes index the table from 1. A code outside it still gets its row with hours,
            // rate and total, only the name stays empty. The total is rounded to cents while the
            // rate shows three decimals: 7.5 hours at 15.125 make 113.4375, shown as 113.44.
            const char* name = code >= 1 && code <= kPayCodeTableSize ? g_payCodeTable.entry[code].name : "";
            rows.push_back({{name, num_fixed(t.hours[i], 2), num_fixed(t.rate[i], 3),
                             money(num_roundCents(t.hours[i] * t.rate[i]))},
                            0});
        } else {
            // From kDeductionLineCode upwards a line stands for a deduction: kDeductionLineCode +
            // 3 is deduction 3. The hours field then holds the amount itself, so it goes into the
            // total column unmultiplied.
            const int d = code - kDeductionLineCode;
            const char* name = d >= 1 && d <= kDeductionTableSize ? g_deductionTable.entry[d].name : "";
            rows.push_back({{name, "", "", money(t.hours[i])}, 0});
        }
    }
    return rows;
}

std::vector<DetailRow> chequedetails_deductionRows(const WorkRecord& w) {
    std::vector<DetailRow> rows;
    const int count = calc_deductionCount();
    for (int d = 1; d <= count; ++d) {
        const DeductionDefinition& def = g_deductionTable.entry[d];
        // Deductions marked 'N' get no row, so row position and deduction number drift apart: with
        // deduction 2 inactive, the second row is deduction 3. The key d stored with each row is
        // what leads back to the deduction.
        if (def.activeFlag == 'N')
            continue;
        const char* amount = work_employeeField(w, empDeductionAmountField(d));
        const char* code = work_employeeField(w, empDeductionCodeField(d));
        char rule[160];
        // The amount is right-aligned in 8 characters and cut after the eighth. The explanation
        // below parses the full field, so the cut touches only this text.
        std::snprintf(rule, sizeof rule, "%8.8s %s", amount, deduct_ruleText(code));
        const std::string explanation = deduct_describe(num_parse(amount), code);
        rows.push_back({{def.name, money(w.results.deductionResult[d]), rule, explanation}, d});
    }
    return rows;
}

std::vector<OverrideChoice> chequedetails_overrideChoices(const WorkRecord& w, int mode) {
    std::vector<OverrideChoice> out = {{"<Select>", 0}};
    if (mode == ChequeDetailsFull) {
        out.push_back({"Income Tax", CheqOvIncomeTax});
        out.push_back({"CPP Amount", CheqOvCpp});
        out.push_back({"EI Amount", CheqOvEiPremium});
        out.push_back({"EI Week", CheqOvEiWeek});
        out.push_back({"Insurable Hours", CheqOvInsurableHours});
        out.push_back({"Wages Insurable", CheqOvWagesInsurable});
    }
    // This choice does not depend on the mode; in advance mode it is the only one that can follow
    // "<Select>".
    if (paydepos_readEmployee(w.employee) == 0)
        out.push_back({"Payment Type", CheqOvPaymentType});
    return out;
}

// Numbers outside 1 to kChequeOverrideCount leave the record untouched. Flag and value are stored
// before the calculation, because calc_computePayment is handed nothing but the record.
void chequedetails_applyOverride(WorkRecord* w, int number, bool enabled, double value, int mode) {
    if (number < 1 || number > kChequeOverrideCount)
        return;
    w->overrideFlag[number] = enabled ? 1 : 0;
    w->overrideValue[number] = value;
    // Advance mode returns without calculating for every number, so the results stay as they were.
    // For an enabled payment type a value of 1 makes the summary read "Auto Deposit" and 0
    // "Cheque".
    if (mode == ChequeDetailsAdvance) {
        if (number == CheqOvPaymentType && enabled)
            w->paidByDeposit = static_cast<int>(value);
        return;
    }
    calc_computePayment(w);
}

std::string chequedetails_deductionSetupText(const OverrideValues& v) {
    return num_printf("Name:    %s\nRule:    %.2f %s\nMaximum: %.2f", v.deductionName.c_str(), v.ruleAmount,
                      v.ruleCode.c_str(), v.maximum);
}

// Deduction overrides lie in consecutive slots from CheqOvDeduction1, so deduction 3 uses slot
// CheqOvDeduction1 + 2. The caller passes d counted from 1, as the keys of the deduction rows give
// it.
OverrideValues chequedetails_deductionOverride(const WorkRecord& w, int d) {
    OverrideValues v;
    v.number = CheqOvDeduction1 + d - 1;
    v.enabled = w.overrideFlag[v.number] != 0;
    v.value = w.overrideValue[v.number];
    v.showDeduction = true;
    v.deductionName = g_deductionTable.entry[d].name;
    v.ruleAmount = num_parse(work_employeeField(w, empDeductionAmountField(d)));
    v.ruleCode = work_employeeField(w, empDeductionCodeField(d));
    v.maximum = num_parse(work_employeeField(w, empDeductionMaxField(d)));
    return v;
}
