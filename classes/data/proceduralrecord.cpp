/*
 * Holds one record both as a packed image and as text slots, and moves it between these and a data
 * file with its indexes. Reading goes from the file to the image to the slots. Saving loads the
 * stored record into the image, brings the keys up to date by comparing image with slots, and only
 * then packs the slots over the image and writes it. The order matters, because packing destroys
 * the old key texts. The address, both buffers and the new-record state are shared by all steps,
 * so an object works on one record at a time.
 */
#include "proceduralrecord.h"

#include "dberror.h"
#include "fieldlayout.h"
#include "isam.h"
#include "msgseam.h"
#include "text.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CProceduralRecord::CProceduralRecord(const FieldTable& table, int dataFile, int slotSize,
                                     const char* recordName)
    : m_table(table), m_dataFile(dataFile), m_slotSize(slotSize), m_recordName(recordName ? recordName : "") {
    m_normal.assign(static_cast<size_t>(table.fieldCount + 1), AsTyped);
    // The larger of the two lengths is taken, so a full record fits even when the fields cover
    // less of it; one byte is spare.
    m_image.assign(static_cast<size_t>(std::max(table.recordLength, layout_fieldsWidth(table))) + 1, ' ');
    m_slots.assign(static_cast<size_t>((table.fieldCount + 1) * slotSize), '\0');
    // Every unpack and pack asks each field's offset; summing the widths before it each time
    // made a record's split quadratic in its field count.
    m_offsets.assign(static_cast<size_t>(table.fieldCount + 2), 0);
    // Fields of widths 3, 15 and 10 start at 0, 3 and 18; the extra last entry, 28, is the end of
    // the last field.
    for (int f = 2; f <= table.fieldCount + 1; ++f)
        m_offsets[static_cast<size_t>(f)] =
            m_offsets[static_cast<size_t>(f - 1)] + table.fields[f - 1].length;
    // What unpack copies of each field: its width, within the image and the slot.
    const int last = static_cast<int>(m_image.size()) - 1;
    m_unpacked.assign(static_cast<size_t>(table.fieldCount + 1), 0);
    // A field of width 40 with 31-byte slots gives 30, which leaves room for the NUL. A field that
    // starts at or beyond the image's end gives 0, and unpack skips it.
    for (int f = 1; f <= table.fieldCount; ++f)
        m_unpacked[static_cast<size_t>(f)] =
            std::max(0, std::min({table.fields[f].length, last - m_offsets[static_cast<size_t>(f)], slotSize - 1}));
}

void CProceduralRecord::addKey(int keyNumber, const KeyDef* key, const char* description) {
    m_keys.push_back({keyNumber, key, description ? description : ""});
}

void CProceduralRecord::setZeroPadded(int field) {
    if (field >= 1 && field <= m_table.fieldCount)
        m_normal[static_cast<size_t>(field)] = ZeroPadded;
}

void CProceduralRecord::setRightAlignedNumber(int field) {
    if (field >= 1 && field <= m_table.fieldCount)
        m_normal[static_cast<size_t>(field)] = RightAlignedNumber;
}

std::string CProceduralRecord::normalForm(int field, const std::string& text) const {
    int w = width(field);
    switch (m_normal[static_cast<size_t>(field)]) {
    case ZeroPadded: {
        // Sized for the longer of field and text, because a slot may hold more characters than the
        // field is wide.
        std::vector<char> buffer(std::max(static_cast<size_t>(w), text.size()) + 1, '\0');
        std::memcpy(buffer.data(), text.data(), text.size());
        text_zeroPadUpper(buffer.data(), w);
        return buffer.data();
    }
    case RightAlignedNumber: {
        char number[32];
        // In width 4 the text "7" becomes three blanks and a 7, and an empty slot becomes a
        // right-aligned 0. A longer number is not cut here but in fieldText and copyField.
        std::snprintf(number, sizeof number, "%*d", w, std::atoi(text.c_str()));
        return number;
    }
    default:
        return text;
    }
}

int CProceduralRecord::width(int field) const {
    return m_table.fields[field].length;
}
int CProceduralRecord::offset(int field) const {
    if (field >= 0 && static_cast<size_t>(field) < m_offsets.size())
        return m_offsets[static_cast<size_t>(field)];
    return layout::offsetOf(m_table.fields, field);
}

// The slots are never resized after construction, so the pointer stays good while the object
// lives; its text changes with each unpack.
char* CProceduralRecord::slot(int field) {
    if (field < 1 || field > m_table.fieldCount)
        field = 0; // slot 0 absorbs numbers out of range
    return m_slots.data() + static_cast<size_t>(field * m_slotSize);
}

void CProceduralRecord::clearSlots() {
    std::fill(m_slots.begin(), m_slots.end(), '\0');
}

void CProceduralRecord::unpack(int trim) {
    clearSlots();
    std::fill(m_image.begin(), m_image.end(), '\0');
    // Cleared a second time on failure, so that nothing a failed read may have put into the image
    // reaches the slots.
    if (READREC(m_dataFile, address, m_image.data()) != 0)
        std::fill(m_image.begin(), m_image.end(), '\0');
    // As copyField out of the image and text_trimRight, in one pass over each field.
    for (int f = 1; f <= m_table.fieldCount; ++f) {
        const int keep = m_unpacked[static_cast<size_t>(f)];
        if (keep <= 0)
            continue;
        const char* from = m_image.data() + m_offsets[static_cast<size_t>(f)];
        // A NUL inside the field ends the text; bytes behind it do not reach the slot.
        size_t n = strnlen(from, static_cast<size_t>(keep));
        if (trim)
            while (n > 0 && from[n - 1] == ' ')
                --n;
        char* to = m_slots.data() + static_cast<size_t>(f * m_slotSize);
        std::memcpy(to, from, n);
        to[n] = '\0';
    }
}

void CProceduralRecord::copyField(int field, char* text, int direction) {
    if (field < 1 || field > m_table.fieldCount || !text)
        return;
    int w = width(field);
    int at = offset(field);
    int room = std::min(w, static_cast<int>(m_image.size()) - 1 - at);
    if (room <= 0)
        return;
    if (direction == 1) {
        // Longer text is cut and shorter text blank-filled: "AB" in a field of 5 is stored as AB
        // and three blanks. The field is blanked before the copy, so text must not lie in that
        // part of the image.
        size_t n = std::min(std::strlen(text), static_cast<size_t>(room));
        std::memset(m_image.data() + at, ' ', static_cast<size_t>(room));
        std::memcpy(m_image.data() + at, text, n);
    } else {
        // A slot narrower than the field keeps what fits.
        int keep = text == slot(field) ? std::min(room, m_slotSize - 1) : room;
        size_t n = strnlen(m_image.data() + at, static_cast<size_t>(keep));
        std::memcpy(text, m_image.data() + at, n);
        text[n] = '\0';
    }
}

// The same normalForm is used by fieldText for new key texts, so a key and the field stored with
// it agree.
void CProceduralRecord::normaliseSlots() {
    for (int f = 1; f <= m_table.fieldCount; ++f) {
        if (m_normal[static_cast<size_t>(f)] == AsTyped)
            continue;
        char* s = slot(f);
        std::string text = normalForm(f, s);
        text_copyBounded(s, text.c_str(), m_slotSize);
    }
}

const CProceduralRecord::Key* CProceduralRecord::findKey(int keyNumber) const {
    for (const Key& k : m_keys) {
        if (k.number == keyNumber)
            return &k;
    }
    return nullptr;
}

// Answers exactly the field's width, cut or blank-filled. Stored text is taken as it stands, not
// normalised, because the old index entry has to be found under the text it was written with.
std::string CProceduralRecord::fieldText(int field, bool stored) const {
    int w = width(field);
    std::string text;
    if (stored) {
        const char* at = m_image.data() + offset(field);
        text.assign(at, strnlen(at, static_cast<size_t>(w)));
    } else {
        const char* s = m_slots.data() + static_cast<size_t>(field * m_slotSize);
        text = normalForm(field, std::string(s, strnlen(s, static_cast<size_t>(m_slotSize))));
    }
    if (static_cast<int>(text.size()) > w)
        text.resize(static_cast<size_t>(w));
    text.resize(static_cast<size_t>(w), ' ');
    return text;
}

// Joins the key's segments in their order. Stored picks the image (old text) or the slots (new
// text); segments with a field number outside the table add nothing.
std::string CProceduralRecord::keyText(const Key& k, bool stored) const {
    const KeyDef* def = k.def;
    std::string text;
    for (int s = 0; s < def->segmentCount && s < 6; ++s) {
        const KeySegment& seg = def->segments[s];
        int field = seg.field;
        if (field < 1 || field > m_table.fieldCount)
            continue;
        std::string f = fieldText(field, stored);
        if (m_table.fields[field].type == 'G' && width(field) == 6) {
            if (seg.length == 2)
                continue; // the year segment: the date goes in whole, year first
            // The last two characters move to the front: "123199" becomes "991231", so dates sort
            // by year before month and day.
            text += f.substr(4, 2) + f.substr(0, 4);
            continue;
        }
        // Segment offsets count from the start of the record. Offset 20 in a field that starts at
        // 18 begins with the field's third character.
        size_t from = static_cast<size_t>(std::max(0, seg.offset - offset(field)));
        if (from < f.size())
            text += f.substr(from, static_cast<size_t>(seg.length));
    }
    // The declared length of a duplicates key counts four bytes that are not text: length 14
    // leaves ten characters. The resize cuts a longer join and blank-fills a shorter one.
    size_t textLength = static_cast<size_t>(def->keyLength - (def->kind == KeyDuplicates ? 4 : 0));
    text.resize(textLength, ' ');
    return text;
}

std::string CProceduralRecord::storedKeyText(int keyNumber) const {
    const Key* k = findKey(keyNumber);
    return k ? keyText(*k, true) : std::string();
}
std::string CProceduralRecord::slotKeyText(int keyNumber) const {
    const Key* k = findKey(keyNumber);
    return k ? keyText(*k, false) : std::string();
}

std::string CProceduralRecord::reportName(const Key& k, const std::string& oldText,
                                          const std::string& newText) const {
    if (k.description.find("%s") == std::string::npos)
        return k.description;
    char name[512];
    // The description itself is the format and receives the old text, then the new one; the result
    // is cut at 511 characters.
    std::snprintf(name, sizeof name, k.description.c_str(), oldText.c_str(), newText.c_str());
    return name;
}

void CProceduralRecord::failNew(const char* name, int kind) {
    // Nothing of a refused new record stays behind: its keys and its address go back.
    std::string report = name;
    if (m_inNew) {
        // The group's abort keeps the kit's error for the report, which a clean-up would not.
        if (isam_groupDepth() > 0) {
            // An open group takes back the keys and the record together; without one, the keys
            // noted in m_added and the address are given back one by one.
            isam_abortGroup();
        } else {
            for (const auto& [number, text] : m_added)
                DELCHK(number, text.c_str(), address);
            RETREC(m_dataFile, address);
        }
        m_added.clear();
        m_inNew = false;
        m_ownGroup = false;
    }
    db_fatalError(report.c_str(), kind);
}

// The old text comes from the image and the new one from the slots, so this must run after
// beginNew or beginRewrite and before packAndWrite. An undeclared key number counts as done, and a
// rewrite with an unchanged text leaves the index alone.
int CProceduralRecord::updateKey(int keyNumber, int mode) {
    const Key* k = findKey(keyNumber);
    if (!k || !k->def)
        return 0;
    std::string oldText = keyText(*k, true);
    std::string newText = keyText(*k, false);
    if (mode == 0 && oldText == newText)
        return 0;
    // Zero-filled and eight bytes longer than the key, so the text ends in a NUL and a duplicates
    // key has its four extra bytes behind it.
    std::vector<char> oldKey(static_cast<size_t>(k->def->keyLength) + 8, '\0');
    std::vector<char> newKey(oldKey.size(), '\0');
    std::memcpy(oldKey.data(), oldText.data(), oldText.size());
    std::memcpy(newKey.data(), newText.data(), newText.size());
    if (mode == -1) {
        if (DELCHK(keyNumber, oldKey.data(), address) != 0)
            db_fatalError(reportName(*k, oldText, newText).c_str(), 5);
        return 0;
    }
    // The new text goes in before the old one leaves, so a refused text keeps the old entry.
    if (ADDKEY(keyNumber, newKey.data(), address, 0) != 0) {
        // The new record and its address stay current here, so the caller can change the slot and
        // call again.
        if (mode == 1 && keyNumber == m_retryKey && isam_error() == ISAM_ERR_DUPLICATE)
            return -1;
        failNew(reportName(*k, oldText, newText).c_str(), 4);
    }
    // Keeps the whole buffer as it stands after ADDKEY, so that failNew hands the same bytes to
    // DELCHK.
    if (m_inNew)
        m_added.emplace_back(keyNumber, std::string(newKey.data(), newKey.size()));
    if (mode == 0 && DELCHK(keyNumber, oldKey.data(), address) != 0)
        db_fatalError(reportName(*k, oldText, newText).c_str(), 5);
    return 0;
}

void CProceduralRecord::beginNew() {
    // A new record and its keys reach the files together.
    m_ownGroup = isam_groupDepth() == 0;
    // A caller that runs the steps itself without a group gets one here, and packAndWrite commits
    // it.
    if (m_ownGroup)
        isam_beginGroup();
    address = NEWREC(m_dataFile);
    if (address == 0)
        db_fatalError(m_recordName.c_str(), 3);
    m_added.clear();
    m_inNew = true;
    // A new record has no stored key texts.
    std::fill(m_image.begin(), m_image.end() - 1, ' ');
}

// Replaces whatever the image held with the record as stored, since updateKey takes the old key
// texts from it. Bytes that no field covers also survive the rewrite this way.
void CProceduralRecord::beginRewrite() {
    std::fill(m_image.begin(), m_image.end(), '\0');
    READREC(m_dataFile, address, m_image.data());
}

// The answers of updateKey are not passed on, so a key whose duplicates the caller wants to retry
// goes in as skipKey and is updated by the caller.
void CProceduralRecord::addAllKeys(int mode, int skipKey) {
    for (const Key& k : m_keys) {
        if (k.number != skipKey)
            updateKey(k.number, mode);
    }
}

// Must follow the key updates: from the first copyField on, the image no longer holds the stored
// texts.
void CProceduralRecord::packAndWrite() {
    for (int f = 1; f <= m_table.fieldCount; ++f)
        copyField(f, slot(f), 1);
    if (WRTREC(m_dataFile, address, m_image.data()) != 0)
        failNew(m_recordName.c_str(), 7);
    if (m_ownGroup) {
        m_ownGroup = false;
        if (isam_commitGroup() != 0)
            failNew(m_recordName.c_str(), 7);
    }
    // The record now counts as complete, so a later fatal call has nothing to give back.
    m_added.clear();
    m_inNew = false;
    LOKREC(m_dataFile, 0, address);
}

// A save and a delete are one group, inside the caller's when it has one: a program ended part
// way leaves no key without its record.
void CProceduralRecord::save(int isNew) {
    normaliseSlots();
    // With this group open, beginNew finds a depth above 0 and opens none of its own; the commit
    // at the end covers the keys and the record.
    isam_beginGroup();
    if (isNew) {
        beginNew();
        addAllKeys(1);
    } else {
        beginRewrite();
        addAllKeys(0);
    }
    packAndWrite();
    if (isam_commitGroup() != 0)
        db_fatalError(m_recordName.c_str(), 7);
}

void CProceduralRecord::remove() {
    isam_beginGroup();
    // The keys are removed by their stored texts, so unsaved changes in the slots do not matter.
    beginRewrite();
    addAllKeys(-1);
    if (RETREC(m_dataFile, address) != 0)
        db_fatalError(m_recordName.c_str(), 6);
    if (isam_commitGroup() != 0)
        db_fatalError(m_recordName.c_str(), 6);
}

int CProceduralRecord::checkSize(const char* format, bool fatal) {
    long actual = GETFIL(m_dataFile, 0);
    // With another record length the table's offsets would not fit the file. The format receives
    // the actual length first, then the expected one.
    if (actual == m_table.recordLength)
        return 0;
    char text[300];
    std::snprintf(text, sizeof text, format, static_cast<int>(actual), m_table.recordLength);
    msg_box(text);
    if (fatal)
        std::exit(1);
    return -1;
}

void CProceduralRecord::openOrCreate(const std::string& dataName,
                                     const std::vector<std::pair<int, std::string>>& indexes,
                                     const char* sizeFormat) {
    struct stat st {};
    // Only the data file is looked for; indexes are created together with it, not singly.
    if (stat(dataName.c_str(), &st) != 0) {
        if (CREDAT(m_dataFile, dataName.c_str(), m_table.recordLength, 8192, 3) != 0)
            db_fatalError(dataName.c_str(), 2);
        for (const auto& [number, name] : indexes) {
            // Length and duplicates flag come from the declared key, so addKey has to come before
            // this call.
            const Key* k = findKey(number);
            int length = k ? k->def->keyLength : 0;
            int duplicates = k && k->def->kind == KeyDuplicates ? 1 : 0;
            if (CREIDX(number, name.c_str(), length, 0, duplicates, 0, 8192, 3) != 0)
                db_fatalError(name.c_str(), 2);
        }
        // Closed again so that new and existing files take the same road through the opens below.
        CLSFIL(m_dataFile, 3);
        for (const auto& index : indexes)
            CLSFIL(index.first, 3);
    }
    if (OPNFIL(m_dataFile, dataName.c_str(), 3) != 0)
        db_fatalError(dataName.c_str(), 2);
    for (const auto& [number, name] : indexes) {
        if (OPNFIL(number, name.c_str(), 3) != 0)
            db_fatalError(name.c_str(), 2);
    }
    checkSize(sizeFormat, true);
}

void CProceduralRecord::close() {
    CLSFIL(m_dataFile, 3);
    // Goes by the keys declared with addKey, not by the list given to openOrCreate.
    for (const Key& k : m_keys)
        CLSFIL(k.number, 3);
}

// Numbers and keys pair up by position; keys beyond the end of a shorter list keep their numbers.
void CProceduralRecord::setFileNumbers(int dataFile, const std::vector<int>& keyNumbers) {
    m_dataFile = dataFile;
    for (size_t i = 0; i < m_keys.size() && i < keyNumbers.size(); ++i) {
        if (m_retryKey == m_keys[i].number)
            m_retryKey = keyNumbers[i];
        m_keys[i].number = keyNumbers[i];
    }
}
