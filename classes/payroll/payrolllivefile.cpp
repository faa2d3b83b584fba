/*
 * Describes the cheque history's record and gives each new record the next free number within its
 * System Date. WriteRecord starts the base class's write, and BuildKey picks the number when the
 * id key is built for it. If another program stores the same id first, collisionCallback
 * recognises the failure and WriteRecord tries again with a fresh number. The callback and
 * WriteRecord talk through two globals, so only one numbered write can be under way at a time.
 */
#include "payrolllivefile.h"

#include "dberror.h"
#include "fieldlayout.h"
#include "isam.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The order of the add calls fixes the field numbers that the PL_ constants and the key segments
// rely on, so a field put in the middle shifts those after it.
constexpr auto kFields = [] {
    layout::Fields<48> f;
    f.add(5, 'A', "Employe Number");
    f.add(7, '@', "Cheque Number");
    f.add(6, 'G', "Transaction Date");
    f.add(12, 'C', "Transaction Amount");
    f.add(1, '@', "Transaction Source");
    f.add(1, '@', "Transaction Type");
    f.add(1, '@', "Payment Method");
    f.add(6, 'G', "Pay Period Date");
    f.add(1, '@', "Current Month");
    f.add(1, '@', "Current Year");
    f.add(4, '@', "GL Audit Number");
    f.add(2, '@', "GL Fiscal Period");
    f.add(2, '@', "GL Fiscal Year");
    f.add(30, '@', "Computer Name");
    f.add(30, '@', "User Name");
    f.add(5, '@', "System Time");
    f.add(6, '@', "System Date");
    f.add(6, '@', "ID Number");
    f.add(2, '@', "Cheque Type");
    f.add(12, 'C', "Gross");
    f.add(12, 'C', "Income Tax");
    f.add(12, 'C', "CPP");
    f.add(12, 'C', "CPP Earnings");
    f.add(12, 'C', "EI");
    f.add(1, '@', "EI Week");
    f.add(1, '@', "Wages Insurable");
    f.add(12, 'C', "Insurable Hours");
    f.add(12, 'C', "Insurable Earnings");
    f.add(12, 'C', "Holiday Paid");
    f.add(12, 'C', "Holiday Withheld");
    f.add(12, 'C', "Advance");
    f.add(12, 'C', "Taxable Allow");
    f.add(12, 'C', "NonTaxable Allow");
    f.add(12, 'C', "Taxable Benefits");
    f.add(12, 'C', "Total Deductions");
    f.add(12, 'C', "Commissions");
    f.add(12, 'C', "Bonus");
    f.add(12, 'C', "Federal TD1");
    f.add(12, 'C', "Provincial TD1");
    f.add(1, '@', "EI Exempt");
    f.add(1, '@', "CPP Exempt");
    f.add(12, '@', "Holiday Setup");
    f.add(8, '@', "Prescribed Area");
    f.add(1, '@', "ReservedFlag");
    f.add(1, '@', "Pay Category");
    f.add(1, '@', "CPP Exemption Used");
    f.add(2, '@', "Department");
    f.add(128, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kFields.defs.data(), 48) == kPayrollLiveLength + 1);
constexpr const FieldDef* F = kFields.defs.data();

// Both keys hold 12 bytes of text: 5 + 7 for employee and cheque, 6 + 6 for date and number. The
// first allows duplicates and so needs 4 more bytes for c-tree's record position. The second must
// stay unique, because the numbering depends on a clash being refused.
constexpr KeyDef kKeys[] = {
    layout::unusedKeyZero(),
    layout::key(16, KeyDuplicates, "paylive_empChq",
                {layout::segment(F, PL_EMPLOYEE), layout::segment(F, PL_CHEQUE)}),
    layout::key(12, KeyUnique, "paylive_dateID",
                {layout::segment(F, PL_SYSTEM_DATE), layout::segment(F, PL_ID_NUMBER)}),
};

constexpr const char* kIdDescription = "Payroll Live Transaction ID";

// While a new record is written: whether its id was taken by another program, and the error
// callback the object had.
bool g_idTaken = false;
// The callback is a plain function without an object, so WriteRecord leaves the owner's callback
// here for it.
TableErrorCallback g_ownerCallback = nullptr;

// Stands in for the object's error callback during a numbered write. A clash on the id key sets
// g_idTaken and returns 1, so that WriteRecord can retry; other errors go to the owner's callback,
// or end in db_fatalError when there is none.
int collisionCallback(const char* name, int kind, const char* source) {
    std::string text = name ? name : "";
    std::string prefix = std::string(kIdDescription) + "-";
    if (kind == 4 && text.compare(0, prefix.size(), prefix) == 0) {
        char key[32] = {};
        // The key's text follows the prefix: "Payroll Live Transaction ID-010524000007" leaves
        // "010524000007".
        std::snprintf(key, sizeof key, "%s", text.c_str() + prefix.size());
        // Looking the key up confirms that the id really exists now. Without this, a failure with
        // another cause would be retried as if it were a clash.
        if (EQLKEY(CPayrollLiveFile::kIdKey, key) != 0) {
            g_idTaken = true;
            return 1;
        }
    }
    if (g_ownerCallback)
        return g_ownerCallback(name, kind, source);
    db_fatalError(name, kind);
}

} // namespace

const FieldTable kPayrollLiveRecord = {48, 2, kPayrollLiveLength, F, kKeys};

// A reports build leaves out the employee and cheque key but keeps the id key.
CPayrollLiveFile::CPayrollLiveFile(bool reportsBuild) : m_numbering(!reportsBuild) {
    SetFile(kDataFile, "paylive");
    SetFieldTable(&kPayrollLiveRecord);
    if (!reportsBuild)
        AddKey(kEmpChqKey, &kKeys[1], "Payroll Live EmpChq");
    AddKey(kIdKey, &kKeys[2], kIdDescription);
    SetCreateWhenMissing(!reportsBuild);
}

// The id key is not registered here, so numbering has to stay off: BuildKey searches through that
// key to find the next number.
CPayrollLiveFile::CPayrollLiveFile(ChequeHistory) : m_numbering(false) {
    SetFile(kDataFile, "paylive");
    SetFieldTable(&kPayrollLiveRecord);
    AddKey(kEmpChqKey, &kKeys[1], "Payroll Live EmpChq");
    SetCreateWhenMissing(false);
}

// Only the id key in mode 1 on a numbering object is handled here; other requests go to the base
// class. The number chosen goes both into the record's ID Number field and into the key, so the
// two agree.
void CPayrollLiveFile::BuildKey(int key, int mode, char* out) {
    if (key != kIdKey || mode != 1 || !m_numbering || !out) {
        CQOR_CtreeDB::BuildKey(key, mode, out);
        return;
    }
    const char* date = GetField(PL_SYSTEM_DATE);
    char target[32] = {};
    char found[32] = {};
    // The largest key below date + 999999 is the day's last one. With 010524000041 on file the
    // counter starts at 42; if the key found belongs to another date, or there is none, it starts
    // at 1.
    std::snprintf(target, sizeof target, "%6.6s999999", date);
    long counter = 1;
    if (LTKEY(kIdKey, target, found) != 0 && std::memcmp(found, target, 6) == 0)
        counter = std::atol(std::string(found + 6, 6).c_str()) + 1;
    // Steps past numbers already in the index; EQLKEY gives 0 for a key that is not there.
    for (; counter < 999999; ++counter) {
        std::snprintf(target, sizeof target, "%6.6s%06ld", date, counter);
        if (EQLKEY(kIdKey, target) == 0)
            break;
    }
    char id[24];
    std::snprintf(id, sizeof id, "%06ld", counter);
    SetField(PL_ID_NUMBER, id);
    // The buffer is two parts of kKeyPart bytes each. The first stays zero and the new key goes
    // into the second.
    std::memset(out, 0, 2 * kKeyPart);
    std::snprintf(out + kKeyPart, kKeyPart, "%6.6s%06ld", date, counter);
}

// Rewrites keep the number they have and go straight to the base class, as do writes by objects
// that do not number.
bool CPayrollLiveFile::WriteRecord(bool isNew) {
    if (!isNew || !m_numbering)
        return CQOR_CtreeDB::WriteRecord(isNew);
    TableErrorCallback own = m_errorCallback;
    bool ok = false;
    // Each attempt runs the base write again, which picks a new number. The limit of 1000 keeps a
    // clash that never clears from looping for ever.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        g_idTaken = false;
        g_ownerCallback = own;
        m_errorCallback = collisionCallback;
        ok = CQOR_CtreeDB::WriteRecord(true);
        // The owner's callback is put back after each attempt, so collisionCallback is in place
        // only during the base write.
        m_errorCallback = own;
        if (ok || !g_idTaken)
            break;
    }
    return ok;
}
