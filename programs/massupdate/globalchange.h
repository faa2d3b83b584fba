#pragma once
// Global changes: one value written into one field of a range of employee records, optionally
// of one department. The field list, the check of a typed value by the field's kind, the TD1
// arithmetic and the walk over the employee master (files 1 and 2 open, procedural path).

#include <functional>
#include <string>
#include <vector>

struct GlobalChangeField {
    enum Kind { PayPeriod, Number, Td1, YesNo, Category, CostAccount, Department, Text };
    std::string text;  // as listed
    int field = 0;     // employee master field
    int length = 0;    // longest value accepted (the pay period: from its list)
    std::string label; // beside the value
    Kind kind = Text;
};

// The deduction names in slot order: the deduction file's when the client has one, else the
// names of "paycnfg.NN". The procedural data path is set.
std::vector<std::string> globalchange_deductionNames();
std::vector<GlobalChangeField> globalchange_fields(const std::vector<std::string>& deductionNames);
const std::vector<std::string>& globalchange_payPeriods();

// The value as it will be used: commas removed, flags upper-cased. The message that refuses
// it ("Please enter a value", "Please enter max %d characters", "Please enter a valid value"),
// or "" when it may be written.
std::string globalchange_checkValue(const GlobalChangeField& field, const std::string& typed);

// A TD1 value's operation ('*', '-', '+', or 0 for none) and its operand.
struct Td1Operation {
    char op = 0;
    std::string operand;
};
Td1Operation globalchange_td1Operation(const std::string& value);
// The new TD1 amount: the operation applied only to an amount above 1, written "%.0f"; the
// amount's own text otherwise.
std::string globalchange_applyTd1(const std::string& current, const Td1Operation& operation);

struct GlobalChangeRun {
    const GlobalChangeField* field = nullptr;
    std::string value;                  // as checked
    std::string start = "00000";        // employee numbers, zero-padded to five
    std::string end = "zzzzz";
    int department = -1;                // -1: every department
    std::function<void()> waitForLock;  // after the user's OK to a held record (a pause)
};
// The employees changed (those of the range and department, whatever their value was).
long globalchange_process(const GlobalChangeRun& run);

