/*
 * Holds one current note in memory (fields, record address, record image) and moves it between
 * there and a variable-length data file with a key index. Callers open the files, then set an
 * address and read, or set fields and write. The image is scratch space: reading a record or its
 * stored key overwrites it and packing fills it from the fields, so packing has to be the last
 * step before a record is written. Writes and deletes change key and record within one commit
 * group. A write can change the address, so callers ask note_address afterwards.
 */
#include "notefile.h"

#include "datapath.h"
#include "dberror.h"
#include "isam.h"
#include "msgseam.h"
#include "text.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Indexed by field number, so entry 0 is unused; entry 17 is 0 because the text has no fixed
// length. Entries 1 to 16 add up to 269, kNoteFixedLength, and the first six to 80, where the
// creation stamp begins. Changing an entry changes the layout of the stored records.
constexpr int kLengths[NOTE_FIELD_COUNT + 1] = {0, 1, 15, 1,  3,  30, 30, 14, 14,
                                                1, 6, 30, 40, 25, 15, 40, 4,  0};
constexpr int kStampOffset = 80;

// Owned by the note operations: the current note's fields, its address and its record image,
// as the products' own note code keeps them.
struct NoteState {
    std::string fields[NOTE_FIELD_COUNT + 1];
    long address = 0;
    // Grows on demand: a text of 8000 characters needs 269 + 8000 = 8269.
    std::vector<char> image = std::vector<char>(8192, ' ');
};

NoteState& state() {
    static NoteState s;
    return s;
}

int offsetOf(int field) {
    int offset = 0;
    for (int n = 1; n < field; ++n)
        offset += kLengths[n];
    return offset;
}

// The stored record at the address into the image; its length, 0 when there is none.
long readImage(long address) {
    NoteState& s = state();
    const long length = address > 0 ? GTVLEN(kNoteDataFile, address) : 0;
    if (length <= 0)
        return 0;
    if (s.image.size() < static_cast<size_t>(length))
        s.image.resize(static_cast<size_t>(length));
    // Blanked first, so that nothing of a longer record read earlier stays behind.
    std::fill(s.image.begin(), s.image.end(), ' ');
    if (REDVREC(kNoteDataFile, address, s.image.data(), static_cast<unsigned>(s.image.size())) != 0)
        return 0;
    return length;
}

// The key as the stored record has it: 17 characters of type, identifier and extended type from
// its start and the 14 of the creation stamp, together 31. Empty when there is no full record. The
// shared image is overwritten.
std::string storedKey(long address) {
    if (readImage(address) < kNoteFixedLength)
        return std::string();
    const NoteState& s = state();
    return std::string(s.image.data(), 17) + std::string(s.image.data() + kStampOffset, 14);
}

// The fields into the image, blank-filled (a NUL inside a field becomes a blank); the record's
// length.
unsigned packImage() {
    NoteState& s = state();
    const std::string& text = s.fields[NOTE_DATA];
    const size_t length = std::max<size_t>(kNoteFixedLength, kNoteFixedLength + text.size());
    if (s.image.size() < length)
        s.image.resize(length);
    std::fill(s.image.begin(), s.image.end(), ' ');
    int offset = 0;
    for (int n = 1; n < NOTE_DATA; ++n) {
        const std::string& f = s.fields[n];
        std::memcpy(s.image.data() + offset, f.data(),
                    std::min<size_t>(f.size(), static_cast<size_t>(kLengths[n])));
        offset += kLengths[n];
    }
    std::memcpy(s.image.data() + kNoteFixedLength, text.data(), text.size());
    for (size_t i = 0; i < length; ++i)
        if (s.image[i] == '\0')
            s.image[i] = ' ';
    return static_cast<unsigned>(length);
}

// The creation stamp one second on (calendar arithmetic, no clock changes in between).
std::string nextSecond(const std::string& stamp) {
    std::tm t{};
    if (stamp.size() < 14 || std::sscanf(stamp.c_str(), "%4d%2d%2d%2d%2d%2d", &t.tm_year, &t.tm_mon,
                                         &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec) != 6)
        return stamp;
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    // Taken as UTC: "20241231235959" becomes "20250101000000".
    const time_t moment = timegm(&t) + 1;
    std::tm next{};
    gmtime_r(&moment, &next);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", next.tm_year + 1900, next.tm_mon + 1,
                  next.tm_mday, next.tm_hour, next.tm_min, next.tm_sec);
    return text;
}

void addKeyOrEnd(const std::string& key, long address) {
    if (ADDKEY(kNoteIndexFile, key.data(), address, 0) != 0)
        db_fatalError(("Note Key-" + key).c_str(), 4);
}

void removeKeyOrEnd(const std::string& key, long address) {
    if (DELCHK(kNoteIndexFile, key.data(), address) != 0)
        db_fatalError("Note Key", 5);
}

void commitOrEnd() {
    if (isam_commitGroup() != 0)
        db_fatalError("Note Master", 7);
}

// The image must be packed and the fields unchanged since then, because the record is written from
// the image but the key is built from the fields.
long writeNew(unsigned length) {
    const long address = NEWVREC(kNoteDataFile, length);
    if (address == 0)
        db_fatalError("Note Master", 3);
    addKeyOrEnd(note_keyOfFields(), address);
    if (WRTVREC(kNoteDataFile, address, state().image.data(), length) != 0)
        db_fatalError("Note Master", 7);
    return address;
}

} // namespace

const char* note_dataStem(int product) {
    switch (product) {
    case 2:
        return "arcmbnote";
    case 3:
        return "apcmbnote";
    case 4:
        return "invcmbnote";
    default:
        return nullptr;
    }
}

const char* note_indexStem(int product) {
    switch (product) {
    case 2:
        return "arcmbnote_idx";
    case 3:
        return "apcmbnote_idx";
    case 4:
        return "invcmbnote_idx";
    default:
        return nullptr;
    }
}

bool note_openFiles(int product) {
    const char* data = note_dataStem(product);
    const char* index = note_indexStem(product);
    // Only the data stem is tested, so both switches must cover the same products.
    if (!data)
        return false;
    const std::string dataName = db_makeFileName(data);
    const std::string indexName = db_makeFileName(index);
    struct stat st {};
    if (stat(dataName.c_str(), &st) != 0) {
        if (CREDAT(kNoteDataFile, dataName.c_str(), kNoteFixedLength, 4096, ISAM_SHARED | ISAM_VARIABLE) != 0)
            db_fatalError(dataName.c_str(), 1);
        if (CREIDX(kNoteIndexFile, indexName.c_str(), kNoteKeyLength, 0, 0, 0, 4096, ISAM_SHARED) != 0)
            db_fatalError(indexName.c_str(), 1);
        CLSFIL(kNoteDataFile, ISAM_SHARED);
        CLSFIL(kNoteIndexFile, ISAM_SHARED);
    }
    db_openFile(data, kNoteDataFile, ISAM_SHARED | ISAM_VARIABLE);
    db_openFile(index, kNoteIndexFile, ISAM_SHARED);
    const long found = GETFIL(kNoteDataFile, 0);
    if (found != kNoteFixedLength) {
        char text[160];
        std::snprintf(text, sizeof text, "Note record Size is Incorrect (%ld)(%d)\n\nCall Tessaly Data",
                      found, kNoteFixedLength);
        msg_box(text);
        std::exit(1);
    }
    return true;
}

void note_closeFiles() {
    CLSFIL(kNoteDataFile, ISAM_SHARED);
    CLSFIL(kNoteIndexFile, ISAM_SHARED);
}

// The reference is to the live field: the next read, clear or set changes what the caller holds. A
// number out of range gives an empty string.
const std::string& note_field(int field) {
    static const std::string none;
    return field >= 1 && field <= NOTE_FIELD_COUNT ? state().fields[field] : none;
}

void note_setField(int field, const std::string& text) {
    if (field < 1 || field > NOTE_FIELD_COUNT)
        return;
    // The text needs a limit of its own; its entry in kLengths is 0 and would cut it to nothing.
    state().fields[field] =
        field == NOTE_DATA ? text.substr(0, kNoteMaxText) : text.substr(0, kLengths[field]);
}

void note_clearFields() {
    for (std::string& f : state().fields)
        f.clear();
}

long note_address() {
    return state().address;
}

void note_setAddress(long address) {
    state().address = address;
}

std::string note_keyOfFields() {
    const NoteState& s = state();
    char key[kNoteKeyLength + 1];
    // Short fields are blank-filled and long ones cut, 1 + 15 + 1 + 14 = 31. The filling puts back
    // the blanks that note_readRecord trimmed, so an unchanged note gives its stored key again.
    std::snprintf(key, sizeof key, "%-1.1s%-15.15s%-1.1s%-14.14s", s.fields[NOTE_TYPE].c_str(),
                  s.fields[NOTE_IDENTIFIER].c_str(), s.fields[NOTE_EXTENDED_TYPE].c_str(),
                  s.fields[NOTE_CREATED_STAMP].c_str());
    return std::string(key, kNoteKeyLength);
}

bool note_readRecord() {
    note_clearFields();
    NoteState& s = state();
    const long length = readImage(s.address);
    if (length < kNoteFixedLength)
        return false;
    for (int n = 1; n < NOTE_DATA; ++n) {
        std::string text(s.image.data() + offsetOf(n), static_cast<size_t>(kLengths[n]));
        if (const size_t nul = text.find('\0'); nul != std::string::npos)
            text.resize(nul);
        s.fields[n] = text_trimmedRight(text);
    }
    // The size field says how much of the record is text, held within the stored length: in a
    // record of 369 bytes "60" gives 60 characters, "500" only 100 and a blank size none. Trailing
    // blanks of the text are kept.
    const long size = std::clamp<long>(std::atol(s.fields[NOTE_SIZE].c_str()), 0, length - kNoteFixedLength);
    s.fields[NOTE_DATA].assign(s.image.data() + kNoteFixedLength, static_cast<size_t>(size));
    return true;
}

// Must run before the changed record is written: afterwards the stored key would equal the new one
// and the index would keep the old entry. It opens no commit group; note_writeRecord calls it
// inside its own.
void note_updateKey() {
    NoteState& s = state();
    const std::string oldKey = storedKey(s.address);
    const std::string newKey = note_keyOfFields();
    if (oldKey == newKey)
        return;
    if (!oldKey.empty())
        removeKeyOrEnd(oldKey, s.address);
    addKeyOrEnd(newKey, s.address);
}

void note_writeRecord(bool isNew) {
    NoteState& s = state();
    s.fields[NOTE_SIZE] = std::to_string(s.fields[NOTE_DATA].size());
    isam_beginGroup();
    if (isNew) {
        // Two notes of one owner, kind and category in one second would share a key.
        while (EQLKEY(kNoteIndexFile, note_keyOfFields().data()) != 0)
            s.fields[NOTE_CREATED_STAMP] = nextSecond(s.fields[NOTE_CREATED_STAMP]);
        // Packed only now, since the loop may have moved the stamp that goes into the record.
        const unsigned length = packImage();
        s.address = writeNew(length);
    } else {
        const long stored = GTVLEN(kNoteDataFile, s.address);
        // Comes before packing, because storedKey loads the stored record into the image.
        const std::string oldKey = storedKey(s.address);
        const unsigned length = packImage();
        // A record of 369 bytes takes up to 100 characters of text in place; 150 characters make
        // 419 bytes and move the note.
        if (static_cast<long>(length) <= stored) {
            note_updateKey();
            // note_updateKey has read the stored record into the image; without packing again the
            // old content would be written back.
            packImage();
            if (WRTVREC(kNoteDataFile, s.address, s.image.data(), length) != 0)
                db_fatalError("Note Master", 7);
        } else {
            // A grown note moves: the stored record and its key go, the note is written anew.
            if (!oldKey.empty())
                removeKeyOrEnd(oldKey, s.address);
            if (RETVREC(kNoteDataFile, s.address) != 0)
                db_fatalError("Note Master", 6);
            // Freed while the address is still the old one; the call at the end frees the new one.
            LOKREC(kNoteDataFile, ISAM_LOCK_FREE, s.address);
            s.address = writeNew(length);
        }
    }
    commitOrEnd();
    LOKREC(kNoteDataFile, ISAM_LOCK_FREE, s.address);
}

void note_deleteRecord() {
    NoteState& s = state();
    // Read before the record is released, and from the stored record, so fields changed in memory
    // do not matter.
    const std::string key = storedKey(s.address);
    isam_beginGroup();
    if (!key.empty())
        removeKeyOrEnd(key, s.address);
    if (RETVREC(kNoteDataFile, s.address) != 0)
        db_fatalError("Note Master", 6);
    commitOrEnd();
}
