/*
 * Describes three fixed-length c-tree records as compile-time field and key tables, and looks up
 * the reference records a charge is checked against. The two record classes hand their tables to
 * the base class; chargeRef_open creates a missing reference file before opening it. The look-ups
 * need their files open already. Those that read a record leave it in the shared otherFile_field
 * texts, so take what is needed before the next look-up in the same file.
 */
#include "chargefiles.h"

#include "datapath.h"
#include "dberror.h"
#include "fieldlayout.h"
#include "isam.h"
#include "text.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace {

// Fields are numbered from 1 in the order of these calls, so the order must stay in step with
// ChargeField: the 14th call is CHG_SOURCE_FLAG. Moving one also shifts the stored bytes after it.
constexpr auto kChargeFields = [] {
    layout::Fields<21> f;
    f.add(5, 'A', "Customer");
    f.add(1, '@', "Status");
    f.add(6, 'G', "Entry Date");
    f.add(7, '@', "Invoice");
    f.add(2, '@', "Entry Type");
    f.add(15, 'A', "Item");
    f.add(43, '@', "Description");
    f.add(10, 'B', "Quantity");
    f.add(12, 'C', "Price");
    f.add(5, '@', "Discount");
    f.add(7, 'A', "Product Code");
    f.add(1, '@', "Tax Flag");
    f.add(9, 'A', "Procedure");
    f.add(1, '@', "Source Flag");
    f.add(7, 'A', "Source ID");
    f.add(5, 'A', "Doctor");
    f.add(5, 'A', "Referring Doctor");
    f.add(7, '@', "Diagnostic Code");
    f.add(3, '@', "Display Order");
    f.add(250, '@', "Note");
    f.add(200, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kChargeFields.defs.data(), 21) == kInvChargeLength);
// Entry 0 is a placeholder, so the table below counts 2 keys for 3 entries. A c-tree key that
// allows duplicates carries four more bytes for the record position: 5 + 1 + 6 + 4 = 16, and 1 + 7
// + 4 = 12.
constexpr KeyDef kChargeKeys[] = {
    layout::unusedKeyZero(),
    layout::key(16, KeyDuplicates, "invcharge_custStatusDate",
                {layout::segment(kChargeFields.defs.data(), 1), layout::segment(kChargeFields.defs.data(), 2),
                 layout::segment(kChargeFields.defs.data(), 3)}),
    layout::key(
        12, KeyDuplicates, "invcharge_exam",
        {layout::segment(kChargeFields.defs.data(), 14), layout::segment(kChargeFields.defs.data(), 15)}),
};

constexpr auto kChargeHeadFields = [] {
    layout::Fields<8> f;
    f.add(5, 'A', "Customer");
    f.add(7, '@', "Invoice");
    f.add(1, '@', "Invoice Type");
    f.add(5, 'A', "Doctor");
    f.add(2, '@', "Salesperson");
    f.add(6, 'G', "Date");
    f.add(2, 'B', "Line Count");
    f.add(248, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kChargeHeadFields.defs.data(), 8) == kInvChargeHeadLength);
// A unique key has no such extra bytes: 5 + 7 = 12. It also refuses a second ACTIVE head for a
// patient, which the session's add relies on.
constexpr KeyDef kChargeHeadKeys[] = {
    layout::unusedKeyZero(),
    layout::key(12, KeyUnique, "invchargeHead_custInvoice",
                {layout::segment(kChargeHeadFields.defs.data(), 1),
                 layout::segment(kChargeHeadFields.defs.data(), 2)}),
};

constexpr auto kLabourerFields = [] {
    layout::Fields<23> f;
    f.add(5, 'A', "Labourer ID");
    f.add(25, '@', "Name");
    f.add(25, '@', "Address");
    f.add(25, '@', "City");
    f.add(2, '@', "Province");
    f.add(7, '@', "Postal");
    f.add(20, '@', "Phone");
    f.add(20, '@', "Cell");
    f.add(20, '@', "Work");
    f.add(60, '@', "Email");
    f.add(7, '@', "Day Availability");
    f.add(5, 'A', "Employee Number");
    f.add(40, '@', "Comment");
    f.add(1, '@', "Type");
    f.add(3, 'B', "GL Suffix");
    f.add(11, '@', "MSP Payee Number");
    f.add(11, '@', "MSP Practitioner");
    f.add(10, '@', "Data Center");
    f.add(11, '@', "Practitioner ID");
    f.add(1, '@', "Show in Scheduler");
    f.add(4, '@', "Sort Order");
    f.add(1, '@', "SMS Level");
    f.add(7, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kLabourerFields.defs.data(), 23) == kInvLabourerLength);
constexpr KeyDef kLabourerKeys[] = {
    layout::unusedKeyZero(),
    layout::key(5, KeyUnique, "invlabourer_id", {layout::segment(kLabourerFields.defs.data(), 1)}),
};

// The record is set and read even when the address is 0, so that the texts of an earlier hit do
// not stay behind and pass for this one's.
bool find(OtherFileId file, int indexNumber, const std::string& key) {
    const long address = EQLKEY(indexNumber, key.c_str());
    otherFile_setAddress(file, address);
    otherFile_read(file, true);
    return address != 0;
}

} // namespace

const FieldTable kInvChargeRecord = {21, 2, kInvChargeLength, kChargeFields.defs.data(), kChargeKeys};
const FieldTable kInvChargeHeadRecord = {8, 1, kInvChargeHeadLength, kChargeHeadFields.defs.data(),
                                         kChargeHeadKeys};
const FieldTable kInvLabourerRecord = {23, 1, kInvLabourerLength, kLabourerFields.defs.data(), kLabourerKeys};

CInvCharge::CInvCharge() {
    SetFile(17, "invcharge");
    SetFieldTable(&kInvChargeRecord);
    AddKey(18, &kChargeKeys[1], "Charges Customer Key");
    AddKey(19, &kChargeKeys[2], "Charges Exam Key");
    SetCreateWhenMissing(true);
}

CInvChargeHead::CInvChargeHead() {
    SetFile(20, "invchargeHead");
    SetFieldTable(&kInvChargeHeadRecord);
    AddKey(21, &kChargeHeadKeys[1], "Charges Customer+Invoice Key");
    SetCreateWhenMissing(true);
}

// Callers count in lineCounter, and a value set in the field itself is replaced here. After
// reading a head, load lineCounter from it before writing, or an old count goes back.
bool CInvChargeHead::WriteRecord(bool isNew) {
    SetFieldInt(CHH_LINE_COUNT, lineCounter);
    return CQOR_CtreeDB::WriteRecord(isNew);
}

void chargeRef_open(OtherFileId file) {
    const bool created = file == OtherArProcedure || file == OtherArDiagnose || file == OtherInvLabourer;
    const std::string data = db_makeFileName(otherFile_stem(file, 0));
    struct stat st {};
    // The data file alone decides. A new pair is closed again after creation, so that
    // otherFile_open opens it the same way as an existing one.
    if (created && stat(data.c_str(), &st) != 0) {
        const FieldTable& layout = otherFile_layout(file);
        const std::string index = db_makeFileName(otherFile_stem(file, 1));
        const int dataNumber = otherFile_number(file, 0), indexNumber = otherFile_number(file, 1);
        if (CREDAT(dataNumber, data.c_str(), layout.recordLength, 8192, ISAM_SHARED) != 0)
            db_fatalError(data.c_str(), 1);
        if (CREIDX(indexNumber, index.c_str(), layout.keys[1].keyLength, 0, 0, 0, 8192, ISAM_SHARED) != 0)
            db_fatalError(index.c_str(), 1);
        CLSFIL(indexNumber, ISAM_SHARED);
        CLSFIL(dataNumber, ISAM_SHARED);
    }
    otherFile_open(file);
}

bool charge_findProcedure(const std::string& code) {
    return find(OtherArProcedure, 23, text_zeroPaddedUpper(code, 9));
}

// Blanks fill the right here, not zeros on the left, and a longer code is cut to 7 characters.
bool charge_findDiagnosis(const std::string& code) {
    char key[8];
    std::snprintf(key, sizeof key, "%-7.7s", code.c_str());
    return find(OtherArDiagnose, 25, key);
}

bool charge_findReferringDoctor(const std::string& number) {
    return find(OtherArRefDoc, 30, text_zeroPaddedUpper(number, 5));
}

// A blank code is refused first, because padding would turn it into 0000000, which could be a real
// key. This asks the index and reads no record.
bool charge_productCodeExists(const std::string& code) {
    return !text_trimmedRight(code).empty() && EQLKEY(26, text_zeroPaddedUpper(code, 7).c_str()) != 0;
}

// Both look-ups run before the result is formed. Joined directly by &&, a missing item would skip
// the second and leave an earlier item's extra fields in place.
bool charge_findItem(const std::string& item) {
    const std::string key = text_zeroPaddedUpper(item, 15);
    const bool master = find(OtherInvMast, 14, key);
    const bool extra = find(OtherInvExtra, 16, key);
    return !text_trimmedRight(item).empty() && master && extra;
}

bool charge_itemInactive() {
    return std::strcmp(otherFile_field(OtherInvMast, 32), "D") == 0 ||
           std::strcmp(otherFile_field(OtherInvExtra, 29), "N") == 0;
}
