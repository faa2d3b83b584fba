/*
 * Describes the record of one payment line and binds the paylivedet file and its live id key to
 * CQOR_CtreeDB, which does the reading and writing. The header's field numbers start at 1 and
 * follow the order of the add calls, so the two lists must change together.
 */
#include "payrolllivedetailfile.h"

#include "fieldlayout.h"

namespace {

constexpr auto kFields = [] {
    layout::Fields<12> f;
    f.add(5, 'A', "Employe Number");
    f.add(7, '@', "Cheque Number");
    f.add(12, '@', "Live Header ID");
    f.add(1, '@', "Type");
    f.add(2, '@', "Code");
    f.add(30, '@', "Name");
    f.add(12, 'C', "Hours");
    f.add(12, 'C', "Rate");
    f.add(12, 'C', "Total");
    f.add(7, 'B', "Job");
    f.add(20, '@', "Rule");
    f.add(130, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kFields.defs.data(), 12) == kPayrollLiveDetailLength);

// The live id takes 12 bytes. A c-tree key that allows duplicates carries 4 more for the record
// position, hence 16.
constexpr KeyDef kKeys[] = {
    layout::unusedKeyZero(),
    layout::key(16, KeyDuplicates, "paylivedet_liveID", {layout::segment(kFields.defs.data(), PLD_LIVE_ID)}),
};

} // namespace

const FieldTable kPayrollLiveDetailRecord = {12, 1, kPayrollLiveDetailLength, kFields.defs.data(), kKeys};

CPayrollLiveDetailFile::CPayrollLiveDetailFile() {
    SetFile(kDataFile, "paylivedet");
    SetFieldTable(&kPayrollLiveDetailRecord);
    AddKey(kKey, &kKeys[1], "Payroll Live Detail ID");
    SetCreateWhenMissing(true);
}
