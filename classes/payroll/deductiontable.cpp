/*
 * Copies the deduction file into the global table and puts rule codes into words. Loading walks
 * the file by its key and takes typed values from each record, so later users need not read the
 * file. The texts come from one rule list: deduct_ruleText matches a code whole, while
 * deduct_describe tests for single letters and builds a sentence from each part it finds.
 */
#include "deductiontable.h"

#include "deductionfile.h"
#include "msgseam.h"
#include "numtext.h"
#include "text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>


namespace {

struct Rule {
    const char* code;
    const char* text;
};
// Compared whole, in this order.
constexpr Rule kRules[] = {
    {"%G", "Percentage of Gross Wages+Vacation Pay"},
    {"%H", "Percentage based on Hours"},
    {"%Q", "Percentage of Net Payment"},
    {"%V", "Voluntary Tax as Percentage"},
    {"TL", "Taxable Benefit - EI Exempt"},
    {"T", "Taxable Benefit"},
    {"N", "Non-Taxable Benefit"},
    {"A", "Taxable Allowance"},
    {"V", "Voluntary Tax"},
    {"U", "Union Dues"},
    {"P", "Pension Plan"},
    {"Y", "Federal LCF Shares"},
    {"Z", "Provincial LCF Shares"},
    {"C", "Costing Entry"},
    {"M", "Monthly"},
    {"H", "Hourly"},
    {"X", "< Custom Rule >"},
    {"%", "Percentage of Gross Wages"},
};

// Finds the letter anywhere in the code, so one code can answer to several letters.
bool has(const char* code, const char* letter) {
    return text_findPattern(letter, code, 1) > 0;
}

} // namespace

int deduct_loadTable(CDeductionFile& file) {
    // Cleared before the open test, so a failed load leaves no entries of an earlier one.
    g_deductionTable.count = 0;
    if (!file.IsOpen()) {
        msg_box("Payroll - Deduction files not opened yet", "Contact QOR", MsgOk);
        return 0;
    }
    int key = file.KeyNumber();
    for (long a = file.FindKey(key, ""); a != 0 && g_deductionTable.count < kDeductionTableSize;
         a = file.FindNextKey(key, "")) {
        file.ReadRecord(1);
        // The count is raised first, so entries run from 1 to count and entry 0 is not filled.
        DeductionDefinition& d = g_deductionTable.entry[++g_deductionTable.count];
        text_copyBounded(d.id, file.GetField(DED_ID), sizeof d.id);
        text_copyBounded(d.name, file.GetField(DED_NAME), sizeof d.name);
        text_copyBounded(d.glAccount, file.GetField(DED_GL_ACCOUNT), sizeof d.glAccount);
        text_copyBounded(d.type, file.GetField(DED_TYPE), sizeof d.type);
        text_copyBounded(d.defaultRule, file.GetField(DED_DEFAULT_RULE), sizeof d.defaultRule);
        d.defaultMax = file.GetFieldDouble(DED_DEFAULT_MAX);
        d.t4Box = file.GetFieldInt(DED_T4_BOX);
        // The cast keeps a byte above 127 from turning negative where char is signed.
        d.t4Type = static_cast<unsigned char>(file.GetField(DED_T4_TYPE)[0]);
        d.activeFlag = file.GetField(DED_ACTIVE_FLAG)[0];
    }
    return g_deductionTable.count;
}

const char* deduct_ruleText(const char* code) {
    for (const Rule& r : kRules) {
        if (code && std::strcmp(code, r.code) == 0)
            return r.text;
    }
    return "";
}

// An amount of 1.5 with "%Q" gives "Deduct 1.50% of net every payment ".
const char* deduct_describe(double amount, const char* code) {
    // Owned here: the sentence of the last call.
    static std::string sentence;
    sentence.clear();
    const char* c = code ? code : "";
    if (std::fabs(amount) < 0.00001)
        return sentence.c_str();
    std::string verb = has(c, "A") || has(c, "N") ? "Add " : "Deduct ";
    const std::string text = has(c, "%") ? num_fixed(amount, 2) + "% of " + (has(c, "Q") ? "net " : "gross ")
                                         : "$" + num_fixed(amount, 2) + " ";
    std::string frequency = "every payment ";
    if (has(c, "M"))
        frequency = "monthly ";
    // Tested after "M", so a code with both letters reads as hourly.
    if (has(c, "H"))
        frequency = "hourly ";
    std::string kind;
    // The loop does not stop at a match: the last letter found wins, and the "for" group below
    // overrides this one.
    for (const char* letter : {"T", "N", "A", "V", "U"}) {
        if (has(c, letter))
            kind = std::string("as ") + deduct_ruleText(letter) + " ";
    }
    for (const char* letter : {"P", "Y", "Z"}) {
        if (has(c, letter))
            kind = std::string("for ") + deduct_ruleText(letter) + " ";
    }
    // "TL" matches "T" above and "L" here: "as Taxable Benefit (EI Exempt) ".
    std::string ei = has(c, "L") ? "(EI Exempt) " : "";
    sentence = verb + text + frequency + kind + ei;
    return sentence.c_str();
}
