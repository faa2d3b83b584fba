/*
 * Opens, checks, closes and reads the other modules' files from one table, kSpecs, that gives each
 * OtherFileId its layout, name, text limit and kit numbers. A caller sets a record address, calls
 * otherFile_read and picks the texts with otherFile_field; the named customer and item routines do
 * the same for a fixed file. Each file has one static read area, so a new read replaces the texts
 * of the one before. The invsmast look-ups set the address themselves, and the sale search also
 * leaves its result in a shared InvSaleLine.
 */
#include "otherfiles.h"

#include "chargefiles.h"

#include "datapath.h"
#include "datetext.h"
#include "fieldlayout.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "otherlayouts.h"
#include "text.h"

#include <QSettings>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

namespace {

struct KitFile {
    const char* stem;
    int number;
};

struct OtherFileSpec {
    const FieldTable* table;
    const char* sizeName; // null: no length check
    // Zero leaves the text at its full field length.
    int slotSize;         // characters a field text keeps
    KitFile files[5];     // the data file first; stem null ends the list
};

// Indexed by OtherFileId, so the rows must stand in the order of that enum. Entries not written
// out have a null stem, which ends the loops over files; a row may name four files and still leave
// that end mark.
const OtherFileSpec kSpecs[OtherFileCount] = {
    {&kArMastRecord, "AR Customer", 80, {{"armast", 1}, {"aridx", 2}}},
    {&kArExtraRecord, "AR Extra", 127, {{"arextra", 3}, {"arextra_cust", 4}, {"arextra_name", 5}, {"arextra_phone", 6}}},
    {&kApVendorRecord, "AP Vendor", 80, {{"apvendor", 11}}},
    {&kInvMastRecord, "INV Item", 80, {{"invmast", 13}, {"invidx", 14}}},
    {&kInvExtraRecord, "INV Extra", 60, {{"invextra", 15}, {"invextra_item", 16}}},
    {&kArPatientRecord, "AR Patient", 127, {{"arpatient", 31}, {"arpatient_hcn", 32}}},
    {&kInvEventRecord, "INV Event", 255, {{"invevent", 33}, {"invevent_labourerDates", 34}, {"invevent_sDate", 35}}},
    {&kInvSMastRecord, nullptr, 25, {{"invsmast", 43}, {"invsidx", 44}, {"invsidx_custpart", 45}}},
    {&kInvSvcHeaderRecord, "INV Service Header", 0, {{"invsvcheader", 48}, {"invsvcheader_wonum", 49}}},
    {&kInvPkgHeaderRecord, "INV Package Header", 0, {{"invpkgheader", 50}, {"invpkgheader_id", 51}}},
    {&kArOvRecord, nullptr, 25, {{"arov", 7}, {"arcv", 8}}},
    {&kArProcedureRecord, "Procedure", 0, {{"arprocedure", 22}, {"arprocedure_id", 23}}},
    {&kArDiagnoseRecord, "AR Diagnose", 0, {{"ardiagnose", 24}, {"ardiagnose_id", 25}}},
    {&kArRefDocRecord, "RefDoc", 0, {{"arrefdoc", 29}, {"arrefdoc_id", 30}}},
    {&kInvLabourerRecord, "INV Labourer", 0, {{"invlabourer", 27}, {"invlabourer_id", 28}}},
};

// Owned by the read routines: one read area per file, as the searches expect.
struct ReadArea {
    // Zero stands for no record and makes the next read give empty texts.
    long address = 0;
    std::vector<unsigned char> record;
    std::vector<std::string> fields; // 1-based
};

// The areas live as long as the program and are shared by all callers of a file.
ReadArea& area(OtherFileId file) {
    static ReadArea areas[OtherFileCount];
    return areas[file];
}

const OtherFileSpec& spec(OtherFileId file) {
    return kSpecs[file];
}

// The read flag says the setting has been looked up, whatever it held; the set flag says the 16
// values can be used.
struct FieldKey {
    bool read = false;
    bool set = false;
    int values[16] = {};
};

// The setting is looked up at the first call only. Unless it has exactly 16 readable numbers, set
// stays false.
FieldKey& fieldKey() {
    static FieldKey k;
    if (!k.read) {
        k.read = true;
        const QStringList parts = QSettings("TessalyData", "Payroll")
                                      .value("Receivables/CardFieldKey")
                                      .toString()
                                      .split(',', Qt::SkipEmptyParts);
        if (parts.size() == 16) {
            bool all = true;
            // toInt overwrites the flag at each call, so the loop stops at the first bad entry;
            // otherwise a good one after it would hide the failure.
            for (int i = 0; i < 16 && all; ++i)
                k.values[i] = parts[i].trimmed().toInt(&all);
            k.set = all;
        }
    }
    return k;
}

InvSaleLine& saleLine() {
    static InvSaleLine line;
    return line;
}

std::string trimmedCopy(const std::string& text) {
    return text_trimmedRight(text);
}

} // namespace

int otherFile_dataNumber(OtherFileId file) {
    return spec(file).files[0].number;
}

// Indexes 0 to 4 are looked up. For OtherApVendor, 0 gives "apvendor" and 1 already gives null.
const char* otherFile_stem(OtherFileId file, int index) {
    return index >= 0 && index < 5 ? spec(file).files[index].stem : nullptr;
}

int otherFile_number(OtherFileId file, int index) {
    return index >= 0 && index < 5 ? spec(file).files[index].number : 0;
}

const FieldTable& otherFile_layout(OtherFileId file) {
    return *spec(file).table;
}

// The data file must be open before the check, which asks for its record length by kit number.
void otherFile_open(OtherFileId file) {
    for (const KitFile& f : spec(file).files) {
        if (!f.stem)
            break;
        db_openFile(f.stem, f.number, 3);
    }
    otherFile_checkSize(file);
}

// The field offsets hold for one record length only; with another, the texts would be cut from the
// wrong places. Files without a sizeName skip the check.
void otherFile_checkSize(OtherFileId file) {
    const OtherFileSpec& s = spec(file);
    if (!s.sizeName)
        return;
    const long actual = GETFIL(s.files[0].number, 0);
    if (actual == s.table->recordLength)
        return;
    char text[200];
    std::snprintf(text, sizeof text, "%s record Size is Incorrect (%ld)(%d)\n\nCall Tessaly Data", s.sizeName,
                  actual, s.table->recordLength);
    msg_box(text);
    std::exit(1);
}

void otherFile_close(OtherFileId file) {
    for (const KitFile& f : spec(file).files) {
        if (!f.stem)
            break;
        CLSFIL(f.number, 3);
    }
}

void otherFile_setAddress(OtherFileId file, long address) {
    area(file).address = address;
}

long otherFile_address(OtherFileId file) {
    return area(file).address;
}

// Buffers are cleared before the read, with one text more than there are fields because numbering
// starts at 1. Each text is then cut at the field length, the first zero byte and the slot size,
// in that order, and trimmed last.
void otherFile_read(OtherFileId file, bool trim) {
    const OtherFileSpec& s = spec(file);
    const FieldTable& t = *s.table;
    ReadArea& a = area(file);
    a.fields.assign(static_cast<size_t>(t.fieldCount) + 1, std::string());
    a.record.assign(static_cast<size_t>(t.recordLength), 0);
    // A look-up that found nothing must not show the fields of the record read before it.
    if (a.address == 0 || READREC(s.files[0].number, a.address, a.record.data()) != 0) {
        std::fill(a.record.begin(), a.record.end(), 0);
        return;
    }
    for (int n = 1; n <= t.fieldCount; ++n) {
        const int offset = layout_fieldOffset(t, n);
        // A last field longer than the record keeps what the record holds of it.
        const int length = std::min(t.fields[n].length, t.recordLength - offset);
        if (length <= 0)
            continue;
        std::string text(reinterpret_cast<const char*>(a.record.data()) + offset, static_cast<size_t>(length));
        if (const size_t nul = text.find('\0'); nul != std::string::npos)
            text.resize(nul);
        if (s.slotSize > 0 && static_cast<int>(text.size()) > s.slotSize)
            text.resize(static_cast<size_t>(s.slotSize));
        a.fields[static_cast<size_t>(n)] = trim ? trimmedCopy(text) : text;
    }
}

// The pointer is good until the next read of the same file, so copy the text to keep it longer.
// Before any read the list is empty and every n gives "".
const char* otherFile_field(OtherFileId file, int n) {
    const ReadArea& a = area(file);
    if (n < 1 || n >= static_cast<int>(a.fields.size()))
        return "";
    return a.fields[static_cast<size_t>(n)].c_str();
}

void arCustomer_open() {
    otherFile_open(OtherArMast);
}
void arCustomer_checkSize() {
    otherFile_checkSize(OtherArMast);
}
void arCustomer_close() {
    otherFile_close(OtherArMast);
}
void arCustomer_loadFields(int trim) {
    otherFile_read(OtherArMast, trim != 0);
}
void invItem_openFiles() {
    otherFile_open(OtherInvMast);
}
void invExtra_openFiles() {
    otherFile_open(OtherInvExtra);
}
void arExtra_open() {
    otherFile_open(OtherArExtra);
}
void arExtra_checkSize() {
    otherFile_checkSize(OtherArExtra);
}
void arExtra_close() {
    otherFile_close(OtherArExtra);
}

// Calling fieldKey() first gets the setting's look-up over with, so it cannot later replace the
// values given here.
void arExtra_setFieldKey(const int* key16) {
    FieldKey& k = fieldKey();
    k.set = key16 != nullptr;
    for (int i = 0; i < 16; ++i)
        k.values[i] = key16 ? key16[i] : 0;
}

// Works on the texts just read. Field 46 is left alone when the layout has no such field, when its
// trimmed text is under five characters, as after a failed read, or when no key table is set.
void arExtra_loadFields(int trim) {
    otherFile_read(OtherArExtra, trim != 0);
    ReadArea& a = area(OtherArExtra);
    if (a.fields.size() <= 46)
        return;
    std::string& card = a.fields[46];
    const std::string stored = trimmedCopy(card);
    const FieldKey& k = fieldKey();
    if (stored.size() < 5 || !k.set)
        return;
    // Exclusive-or with one entry per character: a stored '4' (52) with entry 5 gives '1' (49).
    // Characters past the 16th, and trailing blanks kept when trim is 0, are unchanged.
    for (size_t i = 0; i < stored.size() && i < 16; ++i)
        card[i] = static_cast<char>(static_cast<unsigned char>(stored[i]) ^ (k.values[i] % 255));
}

// The key is the item cut or padded to 15, two blanks and 'A', 18 characters in all. On a miss the
// address becomes 0 but the texts of the last read remain, so test the result before using them.
long invsmast_findFirstAlternate(const char* item) {
    char key[19];
    std::snprintf(key, sizeof key, "%-15.15s  A", item ? item : "");
    const long address = EQLKEY(44, key);
    otherFile_setAddress(OtherInvSMast, address);
    if (address != 0)
        otherFile_read(OtherInvSMast, true);
    return address;
}

// Walks the item's 'D' lines in key order and stops at the first one in force. The shared result
// is cleared first, so a false return without keepNearest leaves state 0 and not an earlier call's
// prices.
bool invsmast_findSalePrice(const char* item, const char* customer, bool keepNearest) {
    InvSaleLine& found = saleLine();
    found = InvSaleLine{};
    date_setToday();
    const int today = date_dayNumber(date_today());
    char itemKey[16];
    std::snprintf(itemKey, sizeof itemKey, "%-15.15s", item ? item : "");
    std::string wanted = customer ? customer : "";
    char target[19];
    std::snprintf(target, sizeof target, "%sD00", itemKey);
    char key[32] = {};
    InvSaleLine nearest;
    // Starts at the first key not below the item followed by "D00", and ends when the item's 15
    // characters or the 'D' no longer match.
    for (long address = GTEKEY(44, target, key); address != 0; address = NXTKEY(44, key)) {
        if (std::memcmp(key, itemKey, 15) != 0 || key[15] != 'D')
            break;
        otherFile_setAddress(OtherInvSMast, address);
        otherFile_read(OtherInvSMast, true);
        std::string lineCustomer = otherFile_field(OtherInvSMast, 7);
        // A customer that is empty or just zeros means everyone. Any other must equal the wanted
        // text exactly, leading zeros included: "00012" does not match "12".
        std::string unpadded = lineCustomer;
        while (!unpadded.empty() && unpadded[0] == '0')
            unpadded.erase(0, 1);
        if (!unpadded.empty() && lineCustomer != wanted)
            continue;
        const int start = date_dayNumber(otherFile_field(OtherInvSMast, 2));
        const int end = date_dayNumber(otherFile_field(OtherInvSMast, 3));
        InvSaleLine line;
        line.address = address;
        line.discountPercent = num_parse(otherFile_field(OtherInvSMast, 4));
        line.salePrice = num_parse(otherFile_field(OtherInvSMast, 5));
        // Both the start and the end day count as in force. Returning here leaves this line's
        // texts in the read area.
        if (today >= start && today <= end) {
            line.state = 1;
            found = line;
            return true;
        }
        // Each line not in force replaces the one before, so the last walked wins, not the closest
        // in time. With today as day 100, a line for 110 to 120 gets state 2; one for 80 to 90
        // walked after it gets 3 and is kept.
        if (keepNearest) {
            line.state = start > today ? 2 : 3;
            nearest = line;
        }
    }
    // The walk may have gone on to other customers' lines, so the remembered one is read again to
    // make the field texts agree with the result. The return is still false, and the caller tells
    // the cases apart by state.
    if (keepNearest && nearest.state != 0) {
        found = nearest;
        otherFile_setAddress(OtherInvSMast, nearest.address);
        otherFile_read(OtherInvSMast, true);
    }
    return false;
}

const InvSaleLine& invsmast_saleLine() {
    return saleLine();
}

// The indexes follow the order of the names in serviceOrder_statusName, so the two must change
// together.
int serviceOrder_statusIndex(char status) {
    switch (status) {
    case 'I': return 0;
    case 'C': return 1;
    case 'W': return 2;
    case 'O': return 3;
    default: return 4;
    }
}

// Separate from the status letters: 'W' is index 3 here but 2 as a status. The order is that of
// serviceOrder_typeName.
int serviceOrder_typeIndex(char type) {
    switch (type) {
    case 'R': return 0;
    case 'C': return 1;
    case 'D': return 2;
    case 'W': return 3;
    case 'I': return 4;
    case 'P': return 5;
    default: return 6;
    }
}

// An index outside the table, such as -1 or 5, gives the last name, the same one an unlisted
// letter leads to.
const char* serviceOrder_statusName(int index) {
    static const char* const names[] = {"In Progress", "Completed", "Waiting", "Open", "Unknown"};
    return index >= 0 && index < 5 ? names[index] : names[4];
}

const char* serviceOrder_typeName(int index) {
    static const char* const names[] = {"Retail", "Cost", "Divisional", "Warranty", "Internal", "Production", "Unknown"};
    return index >= 0 && index < 7 ? names[index] : names[6];
}
