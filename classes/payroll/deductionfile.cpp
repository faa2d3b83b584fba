/*
 * Lays out the deduction record and its one key, and binds both to the caller's file numbers on
 * construction.
 */
#include "deductionfile.h"

#include "fieldlayout.h"

namespace {

// The order must follow DeductionField, whose values pick the fields.
constexpr auto kFields = [] {
    layout::Fields<11> f;
    f.add(2, 'B', "Auto ID");
    f.add(2, 'A', "Deduction ID");
    f.add(30, '@', "Name");
    f.add(7, 'E', "GL Account");
    f.add(2, '@', "Deduction Type");
    f.add(12, '@', "Default Rule");
    f.add(8, 'C', "Default Max");
    f.add(4, '@', "T4 Box Number");
    f.add(1, '@', "T4 Type");
    f.add(1, '@', "Active Flag");
    f.add(100, '@', "Reserved");
    return f;
}();
// 2+2+30+7+2+12+8+4+1+1+100 = 169.
static_assert(layout::widthOf(kFields.defs.data(), 11) == kDeductionLength);

constexpr KeyDef kKeys[] = {
    layout::unusedKeyZero(),
    layout::key(2, KeyAutoNumber, "paydeduct_id", {layout::segment(kFields.defs.data(), DED_AUTO_ID)}),
};

} // namespace

const FieldTable kDeductionRecord = {11, 1, kDeductionLength, kFields.defs.data(), kKeys};

CDeductionFile::CDeductionFile(int dataFile, int keyNumber) : m_keyNumber(keyNumber) {
    SetFile(dataFile, "paydeduct");
    SetFieldTable(&kDeductionRecord);
    // Entry 0 of kKeys is a placeholder; the real key is entry 1.
    AddKey(keyNumber, &kKeys[1], "Payroll Deduction ID");
}
