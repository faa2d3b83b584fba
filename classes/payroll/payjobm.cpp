/*
 * Describes the 58-byte job record and passes calls on to one shared CProceduralRecord, built on
 * first use. Callers start with payjobm_openOrCreate, work on the slots that payjobm_field returns
 * and save the record from there.
 */
#include "payjobm.h"

#include "datapath.h"
#include "fieldlayout.h"
#include "isam.h"

namespace {

constexpr auto kFields = [] {
    layout::Fields<5> f;
    // The order follows JobField: the job number comes last, at offset 51 (7 + 25 + 9 + 10), and
    // its seven bytes form the key.
    f.add(7, '@', "");
    f.add(25, '@', "");
    f.add(9, '@', "");
    f.add(10, '@', "");
    f.add(7, '@', "");
    return f;
}();
static_assert(layout::widthOf(kFields.defs.data(), 5) == kJobLength);

constexpr KeyDef kKeys[] = {
    layout::unusedKeyZero(),
    layout::key(7, KeyUnique, "payjobi", {layout::segment(kFields.defs.data(), JOB_NUMBER)}),
};

constexpr const char* kSizeMessage = "Job File Record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data";

} // namespace

const FieldTable kJobRecord = {5, 1, kJobLength, kFields.defs.data(), kKeys};

CProceduralRecord& payjobm_record() {
    // Owned here: the one current job of the procedural path.
    static CProceduralRecord record = [] {
        // A slot of 26 bytes takes the 25-character description and its terminator.
        CProceduralRecord r(kJobRecord, PAYJOBM_FILE, 26, "Job Master");
        r.addKey(PAYJOBM_KEY, &kKeys[1], "Job Number Key");
        return r;
    }();
    return record;
}

char* payjobm_field(int field) {
    return payjobm_record().slot(field);
}

void payjobm_unpackFields(int trim) {
    payjobm_record().unpack(trim);
}

void payjobm_checkRecordSize() {
    payjobm_record().checkSize(kSizeMessage, true);
}

void payjobm_saveRecord(int isNew) {
    payjobm_record().save(isNew);
}

int payjobm_updateKey(int key, int mode) {
    return payjobm_record().updateKey(key, mode);
}

void payjobm_openOrCreate() {
    std::string data = db_makeFileName("payjobm");
    std::string index = db_makeFileName("payjobi");
    // The index goes in under the same kit number that addKey gave the key in payjobm_record.
    payjobm_record().openOrCreate(data, {{PAYJOBM_KEY, index}}, kSizeMessage);
}

void payjobm_close() {
    payjobm_record().close();
}
