/*
 * Describes two fixed-length record types, pay rates and employee notes, with their indexes, and
 * gives procedural access to one current record of each. The accessors share that static record,
 * so fields set through one call are seen by the next, and saving or deleting works from what the
 * record then holds. Adding and deleting a note drive the index calls directly, each inside one
 * group, so that record and key change together.
 */
#include "payratem.h"

#include "datapath.h"
#include "dberror.h"
#include "fieldlayout.h"
#include "isam.h"
#include "msgseam.h"
#include "text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

constexpr auto kRateFields = [] {
    layout::Fields<3> f;
    f.add(5, 'A', "");
    f.add(2, '@', "");
    f.add(7, 'C', "");
    return f;
}();
// A field width changed without kPayRateLength stops the build here, before records of another
// length could reach the data file.
static_assert(layout::widthOf(kRateFields.defs.data(), 3) == kPayRateLength);

// Entry 0 is a filler, so the real key is entry 1, the one addKey is given. Its length 7 is the
// employee's 5 characters plus the pay code's 2.
constexpr KeyDef kRateKeys[] = {
    layout::unusedKeyZero(),
    layout::key(7, KeyUnique, "payratei",
                {layout::segment(kRateFields.defs.data(), RATE_EMPLOYEE),
                 layout::segment(kRateFields.defs.data(), RATE_PAY_CODE)}),
};

constexpr auto kNoteFields = [] {
    layout::Fields<3> f;
    f.add(5, '@', "");
    f.add(2, '@', "");
    f.add(40, '@', "");
    return f;
}();
static_assert(layout::widthOf(kNoteFields.defs.data(), 3) == kNoteLength);

constexpr KeyDef kNoteKeys[] = {
    layout::unusedKeyZero(),
    layout::key(7, KeyUnique, "paynoti",
                {layout::segment(kNoteFields.defs.data(), NOTE_EMPLOYEE),
                 layout::segment(kNoteFields.defs.data(), NOTE_LINE)}),
};

constexpr const char* kRateSizeMessage = "Rate record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data";

// The notes' key: the employee and line slots as they stand, blank-filled to the key length.
std::string noteKey() {
    CProceduralRecord& r = paynotm_record();
    char key[16] = {};
    std::snprintf(key, sizeof key, "%s%s", r.slot(NOTE_EMPLOYEE), r.slot(NOTE_LINE));
    std::string text(key);
    // Employee "00012" with line " 3" gives "00012 3". The resize fills a shorter key and cuts a
    // longer one, so the 7 characters always fit the callers' 16-byte buffers with NULs behind
    // them.
    text.resize(7, ' ');
    return text;
}

} // namespace

const FieldTable kPayRateRecord = {3, 1, kPayRateLength, kRateFields.defs.data(), kRateKeys};
const FieldTable kNoteRecord = {3, 1, kNoteLength, kNoteFields.defs.data(), kNoteKeys};

CProceduralRecord& payratem_record() {
    // Owned here: the one current pay rate of the procedural path.
    static CProceduralRecord record = [] {
        CProceduralRecord r(kPayRateRecord, PAYRATEM_FILE, 16, "Rate Master");
        r.addKey(PAYRATEM_KEY, &kRateKeys[1], "Employee Rate Key");
        r.setZeroPadded(RATE_EMPLOYEE);
        r.setRightAlignedNumber(RATE_PAY_CODE);
        return r;
    }();
    return record;
}

char* payratem_field(int field) {
    return payratem_record().slot(field);
}

void payratem_unpackFields(int trim) {
    payratem_record().unpack(trim);
}

void payratem_checkRecordSize() {
    payratem_record().checkSize(kRateSizeMessage, true);
}

void payratem_copyField(int field, char* text, int direction) {
    payratem_record().copyField(field, text, direction);
}

void payratem_updateKey(int key, int mode) {
    payratem_record().updateKey(key, mode);
}

void payratem_saveRecord(int isNew) {
    payratem_record().save(isNew);
}

void payratem_deleteRecord() {
    payratem_record().remove();
}

// Employee "00012" with pay code 3 gives "00012 3", the 7 characters of the rate key; a pay code
// above 99 would make it longer.
std::string payratem_keyText(const char* employee, int payCode) {
    char number[16] = {};
    text_copyBounded(number, employee ? employee : "", 6);
    text_zeroPadUpper(number, 5);
    char key[24];
    std::snprintf(key, sizeof key, "%s%2d", number, payCode);
    return key;
}

void payratem_openOrCreate(int dataFile, int keyNumber) {
    std::string data = db_makeFileName("payratem");
    std::string index = db_makeFileName("payratei");
    // Only the data file's presence decides. When it is absent both files are created, then closed
    // so that they are opened the same way as existing ones. An index missing beside an existing
    // data file is not created here.
    if (access(data.c_str(), F_OK) != 0) {
        if (CREDAT(dataFile, data.c_str(), kPayRateLength, 8192, 3) != 0)
            db_fatalError(data.c_str(), 2);
        if (CREIDX(keyNumber, index.c_str(), 7, 0, 0, 0, 8192, 3) != 0)
            db_fatalError(index.c_str(), 2);
        CLSFIL(dataFile, 3);
        CLSFIL(keyNumber, 3);
    }
    if (OPNFIL(dataFile, data.c_str(), 3) != 0)
        db_fatalError(data.c_str(), 2);
    if (OPNFIL(keyNumber, index.c_str(), 3) != 0)
        db_fatalError(index.c_str(), 2);
    long actual = GETFIL(dataFile, 0);
    if (actual != kPayRateLength) {
        char text[200];
        std::snprintf(text, sizeof text, kRateSizeMessage, static_cast<int>(actual), kPayRateLength);
        msg_box(text);
        std::exit(1);
    }
}

CProceduralRecord& paynotm_record() {
    // Owned here: the one current note line of the procedural path.
    static CProceduralRecord record = [] {
        CProceduralRecord r(kNoteRecord, PAYNOTM_FILE, 41, "Employee Notes");
        r.addKey(PAYNOTM_KEY, &kNoteKeys[1], "Employee Notes Key");
        return r;
    }();
    return record;
}

char* paynotm_field(int field) {
    return paynotm_record().slot(field);
}

void paynotm_unpackFields() {
    paynotm_record().unpack(0);
}

void paynotm_copyField(int field, char* text, int direction) {
    CProceduralRecord& r = paynotm_record();
    r.copyField(field, text, direction);
    if (direction == 1)
        r.copyField(field, r.slot(field), 0);
}

void paynotm_addRecord() {
    CProceduralRecord& r = paynotm_record();
    // The line and its key reach the files together; a refusal takes back both, keeping the
    // kit's error for the report.
    isam_beginGroup();
    r.address = NEWREC(PAYNOTM_FILE);
    // No return follows db_fatalError, so the steps below count on it not coming back; otherwise a
    // key and a record would be written for address 0.
    if (r.address == 0) {
        isam_abortGroup();
        db_fatalError("Employee Notes", 3);
    }
    std::string key = noteKey();
    char buffer[16] = {};
    std::memcpy(buffer, key.data(), key.size());
    // The key is unique, so a second note with the same employee and line is refused here, before
    // the record image is written.
    if (ADDKEY(PAYNOTM_KEY, buffer, r.address, 0) != 0) {
        isam_abortGroup();
        db_fatalError("Employee Notes Key", 4);
    }
    if (WRTREC(PAYNOTM_FILE, r.address, r.image()) != 0) {
        isam_abortGroup();
        db_fatalError("Employee Notes", 7);
    }
    if (isam_commitGroup() != 0)
        db_fatalError("Employee Notes", 7);
    LOKREC(PAYNOTM_FILE, 0, r.address);
}

void paynotm_deleteRecord() {
    CProceduralRecord& r = paynotm_record();
    LOKREC(PAYNOTM_FILE, 0, r.address);
    // The key is rebuilt from the slots, so they must still hold the employee and line of the
    // record at r.address, or another key would be looked up.
    std::string key = noteKey();
    char buffer[16] = {};
    std::memcpy(buffer, key.data(), key.size());
    isam_beginGroup();
    if (RETREC(PAYNOTM_FILE, r.address) != 0)
        db_fatalError("Employee Notes", 6);
    if (DELCHK(PAYNOTM_KEY, buffer, r.address) != 0)
        db_fatalError("Employee Notes Key", 5);
    if (isam_commitGroup() != 0)
        db_fatalError("Employee Notes", 6);
}
