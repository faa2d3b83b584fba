/*
 * Turns a typed value into changes on the employee master. The caller builds the field list from
 * the deduction names, passes the value through globalchange_checkValue and hands both to
 * globalchange_process, which does not check again. The typed text keeps its commas and operators
 * until the run, so the check and the run must strip the same characters. The run has two phases:
 * a walk in employee number order that locks the records to change, then one save over the
 * collected addresses. The current record is shared state behind paymast_record and paymast_field.
 */
#include "globalchange.h"

#include "datapath.h"
#include "deductionfile.h"
#include "deductiontable.h"
#include "emplock.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "paymast.h"
#include "text.h"
#include "textcase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// The kit numbers the deduction file is read under, apart from the master's.
constexpr int kDeductionFile = 30, kDeductionKey = 33;
// Twenty-four names take master fields from 25 (22 + 3 * 1) to 95 (23 + 3 * 24), which stays below
// the provincial TD1 amount at 99.
constexpr int kMaxDeductionNames = 24;

// A sign, digits and at most one point, with at least one digit.
bool isNumber(const std::string& text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // "5." and "-.5" pass; "+" and "." fail for want of a digit, and "1.2.3" fails at its second
    // point.
    bool digit = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

// all_of is true of an empty range, so empty text is refused first: a department typed as ","
// arrives here as "".
bool isDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

} // namespace

// A deduction file that opens settles the list, even when it holds no names; one that is absent or
// does not open leads on to "paycnfg". With neither, the list is empty and the window offers the
// fixed fields alone.
std::vector<std::string> globalchange_deductionNames() {
    std::vector<std::string> names;
    CDeductionFile deductions(kDeductionFile, kDeductionKey);
    if (fileExists(db_makeFileName("paydeduct."))) {
        if (deductions.OpenFiles("", "")) {
            deduct_loadTable(deductions);
            deductions.CloseFiles();
            // The table counts from 1 and the vector from 0: entry 1 becomes names[0], which
            // globalchange_fields takes as j = 1.
            for (int d = 1; d <= g_deductionTable.count && d <= kMaxDeductionNames; ++d)
                names.push_back(text_trimmedRight(g_deductionTable.entry[d].name));
            return names;
        }
    }
    // Clients of old keep the names in "paycnfg": the count, then one name a line.
    std::ifstream in(db_makeFileName("paycnfg."));
    std::string line;
    if (!std::getline(in, line))
        return names;
    // A first line that is no number gives 0 and so no names; a count larger than the lines
    // present is cut short by getline.
    const int count = std::min(std::atoi(line.c_str()), kMaxDeductionNames);
    for (int d = 0; d < count && std::getline(in, line); ++d) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        names.push_back(line.substr(0, 7));
    }
    return names;
}

std::vector<GlobalChangeField> globalchange_fields(const std::vector<std::string>& names) {
    using K = GlobalChangeField;
    std::vector<GlobalChangeField> fields = {
        {"Pay Period", 8, 2, "Period:", K::PayPeriod},
        {"Regular Rate", 9, 13, "Amount:", K::Number},
        {"Overtime Rate", 10, 7, "Amount:", K::Number},
        {"TD1 Amt - Fed", 11, 6, "Amount, */+/- allowed", K::Td1},
        {"TD1 Amt - Prov", 99, 6, "Amount, */+/- allowed", K::Td1},
        {"Holiday %", 12, 10, "Amount:", K::Number},
        {"Monthly Flag", 13, 1, "Amount:", K::YesNo},
        {"Pay Category", 14, 1, "Amount:", K::Category},
        {"Cost Account", 20, 7, "Amount:", K::CostAccount},
        {"Department", 21, 2, "Amount:", K::Department},
        {"Seniority", 23, 2, "Amount:", K::Text},
    };
    const int n = static_cast<int>(names.size());
    // The list shows the amounts first and then the codes, but in the record they lie side by side
    // in steps of three: deduction 1 has amount 25 and code 26, deduction 2 has 28 and 29.
    for (int j = 1; j <= n; ++j)
        fields.push_back({names[static_cast<size_t>(j - 1)] + " Amount", 22 + 3 * j, 7, "Amount:", K::Number});
    for (int j = 1; j <= n; ++j)
        fields.push_back({names[static_cast<size_t>(j - 1)] + " Code", 23 + 3 * j, 12, "Code:", K::Text});
    return fields;
}

const std::vector<std::string>& globalchange_payPeriods() {
    static const std::vector<std::string> periods = {"12", "13", "24", "26", "52"};
    return periods;
}

Td1Operation globalchange_td1Operation(const std::string& value) {
    Td1Operation o;
    // The sign may stand before or after the number. When several are typed, '*' wins over '-' and
    // '-' over '+', and none stays in the operand: "1.05*" gives '*' with "1.05", "*-2" gives '*'
    // with "2".
    if (value.find('*') != std::string::npos)
        o.op = '*';
    else if (value.find('-') != std::string::npos)
        o.op = '-';
    else if (value.find('+') != std::string::npos)
        o.op = '+';
    for (char c : value)
        if (c != '+' && c != '-' && c != '*')
            o.operand += c;
    return o;
}

std::string globalchange_checkValue(const GlobalChangeField& field, const std::string& typed) {
    // The period is compared whole with its list, ahead of the other tests, so an empty one gets
    // the "valid value" message and its length plays no part.
    if (field.kind == GlobalChangeField::PayPeriod) {
        const auto& periods = globalchange_payPeriods();
        return std::find(periods.begin(), periods.end(), typed) != periods.end() ? "" : "Please enter a valid value";
    }
    if (typed.empty())
        return "Please enter a value";
    // Commas still count here, as they are stripped further down: "1,250" measures 5.
    if (static_cast<int>(typed.size()) > field.length)
        return num_printf("Please enter max %d characters", field.length);
    std::string value;
    for (char c : typed)
        if (c != ',')
            value += c;
    bool valid = true;
    switch (field.kind) {
    case GlobalChangeField::Number:
        valid = isNumber(value);
        break;
    case GlobalChangeField::Td1:
        valid = isNumber(globalchange_td1Operation(value).operand);
        break;
    case GlobalChangeField::YesNo:
        valid = value == "Y" || value == "N" || value == "y" || value == "n";
        break;
    case GlobalChangeField::Category:
        // strchr also finds the terminating zero, so the size is tested first: a typed "," leaves
        // an empty value, whose value[0] would match.
        valid = value.size() == 1 && std::strchr("SHCshc", value[0]) != nullptr;
        break;
    case GlobalChangeField::CostAccount:
        valid = value.size() == 7 && isDigits(value);
        break;
    case GlobalChangeField::Department:
        valid = isDigits(value);
        break;
    default:
        break;
    }
    return valid ? "" : "Please enter a valid value";
}

std::string globalchange_applyTd1(const std::string& current, const Td1Operation& o) {
    const double amount = num_parse(current);
    // Amounts of 0 and 1 come back as their own text, not reformatted, so the run's comparison
    // with the field sees no change.
    if (o.op == 0 || !(amount > 1))
        return current;
    const double operand = num_parse(o.operand);
    double result = amount;
    if (o.op == '*')
        result = amount * operand;
    else if (o.op == '-')
        result = amount - operand;
    else
        result = amount + operand;
    // Rounded to a whole number: 11865 * 1.05 is 12458.25 and gives "12458", 12399 * 1.05 is
    // 13018.95 and gives "13019".
    return num_printf("%.0f", result);
}

namespace {

// The value as written: commas gone, flags upper-cased; for a TD1 field the operators gone.
std::string writtenValue(const GlobalChangeField& field, const std::string& typed) {
    std::string value;
    for (char c : typed)
        if (c != ',')
            value += c;
    if (field.kind == GlobalChangeField::YesNo || field.kind == GlobalChangeField::Category)
        for (char& c : value)
            c = text_upperAscii(c);
    if (field.kind == GlobalChangeField::Td1)
        value = globalchange_td1Operation(value).operand;
    return value;
}

} // namespace

long globalchange_process(const GlobalChangeRun& run) {
    if (!run.field)
        return 0;
    const GlobalChangeField& field = *run.field;
    Td1Operation operation;
    if (field.kind == GlobalChangeField::Td1) {
        // Commas go before the split, as in the check, so "+1,500" has the operand "1500".
        std::string value;
        for (char c : run.value)
            if (c != ',')
                value += c;
        operation = globalchange_td1Operation(value);
    }
    const std::string written = writtenValue(field, run.value);
    // Every employee of the change is held first, then all are written in one group: a program
    // ended part way changes none of them, and no group waits on a lock another program holds.
    std::vector<long> held;
    char target[64] = {}, found[64] = {};
    text_copyBounded(target, run.start.c_str(), sizeof target);
    long address = GTEKEY(PAYMAST_ACCOUNT_KEY, target, found);
    while (address != 0) {
        // The lock comes before the read, so the fields tested below are not in the middle of
        // another program's edit. The loop ends when the lock is granted; waitForLock just spaces
        // out the attempts.
        while (LOKREC(PAYMAST_FILE, ISAM_LOCK_NOWAIT, address) != 0) {
            msg_box("Employee locked, update on hold <CR> to retry ");
            if (run.waitForLock)
                run.waitForLock();
        }
        paymast_record().address = address;
        paymast_unpackFields(1);
        const std::string employee = paymast_field(EMP_NUMBER);
        // The numbers are compared as text, which is right for numbers padded to five: "00010" is
        // above "00004". The first record past the end is already locked, so it is freed before
        // the walk stops.
        if (employee > run.end) {
            LOKREC(PAYMAST_FILE, ISAM_LOCK_FREE, address);
            break;
        }
        // Departments are compared as numbers, so "01" and "1" are the same. A record of another
        // department gives its lock back at once; a matching one goes into the save still locked.
        if (run.department >= 0 && std::atoi(paymast_field(21)) != run.department)
            LOKREC(PAYMAST_FILE, ISAM_LOCK_FREE, address);
        else
            held.push_back(address);
        // GTKEY looks for the first key above target, so the key just visited must become target,
        // or the walk would find the same record again.
        std::memcpy(target, found, sizeof target);
        address = GTKEY(PAYMAST_ACCOUNT_KEY, target, found);
    }
    const bool committed = paymast_saveHeld(held, [&] {
        char* slot = paymast_field(field.field);
        // A TD1 value without an operator is written as it stands, over amounts of 0 and 1 too;
        // with one, the new amount is worked out from this record's own text.
        const std::string value = operation.op ? globalchange_applyTd1(slot, operation) : written;
        // The record has nothing to change, as with a TD1 amount of 0 or 1, yet its employee still
        // counts in the result.
        if (operation.op && value == slot)
            return false;
        text_copyBounded(slot, value.c_str(), 128);
        return true;
    });
    return committed ? static_cast<long>(held.size()) : 0;
}

