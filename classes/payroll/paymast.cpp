/*
 * Describes the employee record in its current 1473-byte and its earlier 891-byte layout, and
 * works on the current one through a single shared CProceduralRecord. After paymast_openOrCreate,
 * a record's address is set, its fields are unpacked into slots, changed there and saved. The next
 * unpack refills the same slots, so only one employee is in hand at a time. paymast_saveHeld
 * repeats this cycle for many employees inside one group.
 */
#include "paymast.h"

#include "datapath.h"
#include "dberror.h"

#include "fieldlayout.h"
#include "isam.h"

namespace {

constexpr auto kFields = [] {
    layout::Fields<kEmployeeMasterFields> f;
    f.add(50, '@', "Name");
    f.add(35, '@', "Address");
    f.add(25, '@', "City and Province");
    f.add(7, '@', "Postal Code");
    f.add(12, '@', "Phone Number");
    f.add(11, '@', "SIN");
    f.add(6, 'G', "Date of Birth");
    f.add(2, '@', "Pay Period");
    f.add(13, 'C', "Regular Rate");
    f.add(7, 'C', "Overtime Rate");
    f.add(6, 'B', "TD1 Federal");
    f.add(10, 'C', "Holiday Pay");
    f.add(1, '@', "Monthly Flag");
    f.add(1, '@', "Pay Category");
    f.add(1, '@', "EI Exempt");
    f.add(1, '@', "CPP Exempt");
    f.add(8, 'C', "Advance");
    f.add(6, 'G', "Start Date");
    f.add(6, 'G', "Term Date");
    f.add(7, 'E', "Cost Account");
    f.add(2, '@', "Department");
    f.add(8, '@', "Prescribed Area");
    f.add(2, '@', "Seniority");
    f.add(7, '@', "Cheque Number");
    // Deduction d takes the three fields from 25 + 3 (d - 1): d = 1 gives 25 to 27 and d = 24
    // gives 94 to 96. Another number of deductions would shift every later field, and
    // EMP_TD1_PROVINCIAL and EMP_NUMBER would no longer fit.
    for (int d = 1; d <= 24; ++d) {
        f.addNumbered(7, 'C', "Deduction Amount  ", d);
        f.addNumbered(12, '@', "Deduction Code    ", d);
        f.addNumbered(8, 'C', "Deduction Max     ", d);
    }
    f.add(5, 'B', "Pay Period Hours");
    f.add(1, '@', "Cheque Issued");
    f.add(6, 'B', "TD1 Provincial");
    f.add(4, '@', "Bank Number");
    f.add(5, '@', "Branch Number");
    f.add(18, '@', "Account Number");
    f.add(5, 'A', "Employee Number");
    f.add(25, '@', "First Name");
    f.add(25, '@', "Last Name");
    f.add(1, '@', "Initial");
    f.add(1, '@', "Gender");
    f.add(30, '@', "Position");
    f.add(2, '@', "Province");
    f.add(10, 'C', "Advance Rate");
    f.add(1, '@', "Holiday Accrue");
    f.add(10, '@', "Holiday Exemptions");
    f.add(5, '@', "EI Percent");
    f.add(5, '@', "WCB Percent");
    f.add(60, '@', "Email Address");
    f.add(12, '@', "Cell Phone");
    f.add(1, '@', "Include on VavaZuzod");
    f.add(6, 'G', "Hired Date");
    f.add(1, '@', "Dental Benefits");
    f.add(112, '@', "Reserved 1");
    f.add(120, '@', "Reserved 2");
    f.add(120, '@', "Reserved 3");
    return f;
}();
static_assert(kFields.count == kEmployeeMasterFields);
static_assert(layout::widthOf(kFields.defs.data(), kEmployeeMasterFields) == kEmployeeMasterLength);

// The name key has 54 bytes for a 50-byte name: c-tree adds four bytes of record position to a key
// that allows duplicates, which keeps equal names apart.
constexpr KeyDef kKeys[] = {
    layout::unusedKeyZero(),
    layout::key(5, KeyUnique, "payidx", {layout::segment(kFields.defs.data(), EMP_NUMBER)}),
    layout::key(54, KeyDuplicates, "paynidx", {layout::segment(kFields.defs.data(), EMP_NAME)}),
};

// The earlier layout: the same fields up to the employee number, name and address 25 wide.
constexpr auto kFieldsV1 = [] {
    layout::Fields<103> f;
    for (int i = 1; i <= 103; ++i) {
        // Widths come from the current layout, so changing one of fields 3 to 103 there changes
        // this layout too. Up to the employee number the current fields take 926 bytes; name and
        // address give up 25 and 10, which leaves 891.
        FieldDef d = kFields.defs[static_cast<size_t>(i)];
        int length = (i == 1 || i == 2) ? 25 : d.length;
        f.add(length, static_cast<char>(d.type), i == 17 ? "Advance Amount" : d.name);
    }
    return f;
}();
static_assert(layout::widthOf(kFieldsV1.defs.data(), 103) == 891);

// This name key covers only the first 16 of the 25 name bytes, and the same four extra bytes make
// it 20 long.
constexpr KeyDef kKeysV1[] = {
    layout::unusedKeyZero(),
    layout::key(5, KeyUnique, "payidx", {layout::segment(kFieldsV1.defs.data(), EMP_NUMBER)}),
    layout::key(20, KeyDuplicates, "paynidx", {layout::segmentPart(kFieldsV1.defs.data(), EMP_NAME, 0, 16)}),
};

} // namespace

const FieldTable kEmployeeMasterRecord = {kEmployeeMasterFields, 2, kEmployeeMasterLength,
                                          kFields.defs.data(), kKeys};
const FieldTable kEmployeeMasterRecordV1 = {103, 2, 891, kFieldsV1.defs.data(), kKeysV1};

CProceduralRecord& paymast_record() {
    // Owned here: the one current employee of the procedural path.
    static CProceduralRecord record = [] {
        CProceduralRecord r(kEmployeeMasterRecord, PAYMAST_FILE, 128, "Employee Master");
        // Key table entries 1 and 2 go under kit numbers 2 and 3, because kit number 1 is the data
        // file.
        r.addKey(PAYMAST_ACCOUNT_KEY, &kKeys[1], "Employee Account Key (%s)(%s)");
        r.addKey(PAYMAST_NAME_KEY, &kKeys[2], "Employee Name Key");
        r.setZeroPadded(EMP_NUMBER);
        return r;
    }();
    return record;
}

char* paymast_field(int field) {
    return paymast_record().slot(field);
}

void paymast_unpackFields(int trim) {
    CProceduralRecord& r = paymast_record();
    r.unpack(trim);
    // A decade letter from 'C' on reads as the digit at its place in the sequence.
    char* birth = r.slot(EMP_DATE_OF_BIRTH);
    // Subtracting 17 turns 'C' into '2' and 'J' into '9', so "0315C5" becomes "031525". The first
    // four characters are tested so that a shorter date is left alone.
    if (birth[0] && birth[1] && birth[2] && birth[3] && birth[4] >= 'C')
        birth[4] = static_cast<char>(birth[4] - 17);
}

void paymast_openOrCreate() {
    std::string data = db_makeFileName("paymast.");
    std::string account = db_makeFileName("payidx.");
    std::string name = db_makeFileName("paynidx.");
    paymast_record().openOrCreate(data, {{PAYMAST_ACCOUNT_KEY, account}, {PAYMAST_NAME_KEY, name}},
                                  "Employee record Size is Incorrect (Actual:%d)(Expected:%d)\n\nCall Tessaly Data");
}

void paymast_close() {
    paymast_record().close();
}

int paymast_checkRecordSize(int fatal) {
    // With fatal 0 a mismatch is left to the caller, who must look at the result.
    return paymast_record().checkSize(
        "Employee record Size is Incorrect (Actual:%d)(Expected:%d)\n\nCall Tessaly Data", fatal != 0);
}

void paymast_copyField(int field, char* text, int direction) {
    paymast_record().copyField(field, text, direction);
}

void paymast_updateKey(int key, int mode) {
    paymast_record().updateKey(key, mode);
}

void paymast_saveRecord(int isNew) {
    paymast_record().save(isNew);
}

void paymast_deleteRecord() {
    paymast_record().remove();
}

bool paymast_saveHeld(const std::vector<long>& held, const std::function<bool()>& change) {
    isam_beginGroup();
    for (long at : held) {
        // Reading and saving both go by this address, so change must not move it. It gets no
        // argument because it works on the shared slots.
        paymast_record().address = at;
        paymast_unpackFields(1);
        if (change())
            paymast_saveRecord(0);
    }
    const bool committed = isam_commitGroup() == 0;
    if (!committed)
        db_reportError("Employee Master", 7);
    // The locks are freed only after the group has ended, written or not, so a held record stays
    // locked from its reading to the outcome.
    for (long at : held)
        LOKREC(PAYMAST_FILE, ISAM_LOCK_FREE, at);
    // After a failure the slots still hold what change put there for the last employee, although
    // the file does not; unpack again before using them.
    return committed;
}
