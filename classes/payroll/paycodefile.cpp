/*
 * Lays out the 138-byte pay code record and hands it, with its one automatic-number key, to the
 * base class when a CPayCodeFile is constructed.
 */
#include "paycodefile.h"

#include "fieldlayout.h"

namespace {

constexpr auto kFields = [] {
    // The order must follow PayCodeField, whose numbers count these fields from 1; the width check
    // below catches a wrong total but not two swapped fields.
    layout::Fields<8> f;
    f.add(2, 'B', "Auto ID");
    f.add(2, 'A', "Paycode ID");
    f.add(30, '@', "Name");
    f.add(1, '@', "Hours Flag");
    f.add(1, '@', "Wages Flag");
    f.add(1, '@', "Active Flag");
    f.add(1, '@', "Type");
    f.add(100, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kFields.defs.data(), 8) == kPayCodeLength);

constexpr KeyDef kKeys[] = {
    layout::unusedKeyZero(),
    layout::key(2, KeyAutoNumber, "paypaycode_id", {layout::segment(kFields.defs.data(), PC_AUTO_ID)}),
};

} // namespace

const FieldTable kPayCodeRecord = {8, 1, kPayCodeLength, kFields.defs.data(), kKeys};

CPayCodeFile::CPayCodeFile(int dataFile, int keyNumber) : m_keyNumber(keyNumber) {
    SetFile(dataFile, "paypaycode");
    SetFieldTable(&kPayCodeRecord);
    AddKey(keyNumber, &kKeys[1], "Payroll Paycode ID");
}
