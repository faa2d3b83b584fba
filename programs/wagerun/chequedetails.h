#pragma once
// What the Cheque Details dialog shows of one calculated payment and how an override changes
// it: the summary, time-sheet and deduction rows, the overrides offered, and the storing of an
// override followed by a new calculation.

#include "workrecord.h"

#include <string>
#include <vector>

enum ChequeDetailsMode { ChequeDetailsFull = 0, ChequeDetailsAdvance = 1 };

struct DetailRow {
    std::vector<std::string> cells;
    int key = 0; // the deduction number in the deductions list
};

// The summary rows ("Gross Amount" ... "Payment Type", then the pay-period start and end in
// full mode when the payment has a period date), each as title and value.
std::vector<DetailRow> chequedetails_summaryRows(const WorkRecord& w, int mode);
// One row per line of the payment's time sheet: pay code, hours, rate, total.
std::vector<DetailRow> chequedetails_timeSheetRows(const WorkRecord& w);
// One row per deduction in use: title, amount, rule, explanation; the key is the deduction.
std::vector<DetailRow> chequedetails_deductionRows(const WorkRecord& w);

struct OverrideChoice {
    std::string title;
    int number; // 0 for "<Select>"
};
// The overrides of the summary, "<Select>" first; "Payment Type" only when the employee's
// deposit record is usable (the deposit file open).
std::vector<OverrideChoice> chequedetails_overrideChoices(const WorkRecord& w, int mode);

// The override's new flag and value stored; in advance mode an enabled payment type switches
// the payment at once, otherwise the payment is calculated again.
void chequedetails_applyOverride(WorkRecord* w, int number, bool enabled, double value, int mode);

// The Override dialog's inputs and outputs.
struct OverrideValues {
    bool enabled = false;
    double value = 0;
    int number = 0;
    bool showDeduction = false;
    std::string deductionName;
    double ruleAmount = 0;
    std::string ruleCode;
    double maximum = 0;
};
// "Name:    %s\nRule:    %.2f %s\nMaximum: %.2f".
std::string chequedetails_deductionSetupText(const OverrideValues& v);
// The override values of deduction d of the payment, with its setup.
OverrideValues chequedetails_deductionOverride(const WorkRecord& w, int d);
