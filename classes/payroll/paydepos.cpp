/*
 * Serves two things: the employees' bank account records, reached by key through one shared
 * CProceduralRecord, and an 18-line settings text held in one shared array. paydepos_open opens
 * the data and index files and then loads the settings, so it comes before a lookup.
 * paydepos_readEmployee leaves the record it finds in the slots that paydepos_field hands out.
 * Changed settings stay in memory until paydepinfo_write replaces the file.
 */
#include "paydepos.h"

#include "datapath.h"
#include "dberror.h"
#include "fieldlayout.h"
#include "filetext.h"
#include "groupfile.h"
#include "isam.h"
#include "text.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr auto kFields = [] {
    layout::Fields<9> f;
    f.add(5, '@', "Employee");
    f.add(20, '@', "Bank Name");
    f.add(5, 'B', "Transit Number");
    f.add(4, 'B', "Institution Code");
    f.add(12, 'B', "Account Number");
    f.add(1, '@', "Status");
    f.add(5, '@', "Changed User ID");
    f.add(5, '@', "Approved User ID");
    f.add(9, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kFields.defs.data(), 9) == kEmployeeDepositLength);

constexpr KeyDef kKeys[] = {
    layout::unusedKeyZero(),
    layout::key(5, KeyUnique, "paydepoi", {layout::segment(kFields.defs.data(), DEP_EMPLOYEE)}),
};

// Owned here: the bank settings lines of the client, as last read.
BankSettingsLines& bankLines() {
    static BankSettingsLines lines;
    return lines;
}

} // namespace

const FieldTable kEmployeeDepositRecord = {9, 1, kEmployeeDepositLength, kFields.defs.data(), kKeys};

CProceduralRecord& paydepos_record() {
    // Owned here: the one current deposit record of the procedural path.
    static CProceduralRecord record = [] {
        // A slot of 21 bytes takes the longest field, the 20 characters of the bank name, and a
        // terminator.
        CProceduralRecord r(kEmployeeDepositRecord, PAYDEPOS_FILE, 21, "AutoDep Master");
        r.addKey(PAYDEPOS_KEY, &kKeys[1], "AutoDep Employee Key");
        r.setZeroPadded(DEP_EMPLOYEE);
        return r;
    }();
    return record;
}

char* paydepos_field(int field) {
    return paydepos_record().slot(field);
}

int paydepos_open() {
    for (auto [number, stem] :
         {std::pair<int, const char*>{PAYDEPOS_FILE, "paydepos"}, {PAYDEPOS_KEY, "paydepoi"}}) {
        std::string name = db_makeFileName(stem);
        if (OPNFIL(number, name.c_str(), 3) != 0)
            db_fatalError(name.c_str(), 0);
    }
    // Settings that cannot be opened do not stop the opening: the defaults stand in and the result
    // is 1.
    return paydepinfo_read();
}

void paydepos_close() {
    CLSFIL(PAYDEPOS_FILE, 3);
    CLSFIL(PAYDEPOS_KEY, 3);
}

void paydepos_create() {
    std::string data = db_makeFileName("paydepos");
    if (access(data.c_str(), F_OK) == 0)
        return;
    if (CREDAT(PAYDEPOS_FILE, data.c_str(), kEmployeeDepositLength, 8192, 3) != 0)
        db_fatalError(data.c_str(), 2);
    std::string index = db_makeFileName("paydepoi");
    if (CREIDX(PAYDEPOS_KEY, index.c_str(), 5, 0, 0, 0, 8192, 3) != 0)
        db_fatalError(index.c_str(), 2);
    // Both are closed again so that paydepos_open can open them under the same numbers.
    CLSFIL(PAYDEPOS_FILE, 3);
    CLSFIL(PAYDEPOS_KEY, 3);
}

int paydepos_readEmployee(const char* employee) {
    CProceduralRecord& r = paydepos_record();
    r.clearSlots();
    char key[16] = {};
    text_copyBounded(key, employee ? employee : "", 6);
    text_zeroPadUpper(key, 5);
    r.address = EQLKEY(PAYDEPOS_KEY, key);
    if (r.address == 0)
        return 1;
    r.unpack(1);
    // All three numbers must be non-zero and the status neither D nor P: transit 00123,
    // institution 0004 and account 000000000000 give 1, though the slots still hold the record. An
    // account can have 12 digits, too many for a 32-bit long, hence atoll.
    bool numbers = std::atol(r.slot(DEP_TRANSIT)) != 0 && std::atol(r.slot(DEP_INSTITUTION)) != 0 &&
                   std::atoll(r.slot(DEP_ACCOUNT)) != 0;
    char status = r.slot(DEP_STATUS)[0];
    return numbers && status != 'D' && status != 'P' ? 0 : 1;
}

void paydepos_copyField(int field, char* text, char* record, int direction) {
    if (field < 1 || field > kEmployeeDepositRecord.fieldCount || !text || !record)
        return;
    int at = layout_fieldOffset(kEmployeeDepositRecord, field);
    int width = kEmployeeDepositRecord.fields[field].length;
    // Longer text is cut and shorter text is followed by blanks: "123" for field 3 fills the five
    // bytes from offset 25 with the digits and two blanks. No terminator is written, since the
    // next field follows directly.
    if (direction == 1) {
        size_t n = std::min(std::strlen(text), static_cast<size_t>(width));
        std::memset(record + at, ' ', static_cast<size_t>(width));
        std::memcpy(record + at, text, n);
    } else {
        // A field may fill its width without a terminator, so the search is bounded. The caller's
        // text needs width + 1 bytes and keeps the padding blanks.
        size_t n = strnlen(record + at, static_cast<size_t>(width));
        std::memcpy(text, record + at, n);
        text[n] = '\0';
    }
}

void paydepos_unpackFields(int trim) {
    CProceduralRecord& r = paydepos_record();
    r.unpack(trim);
    // Trimming comes first so that a blank status counts as empty; with a non-zero account number
    // it then reads as E. This changes the slot, not the file.
    text_trimRight(r.slot(DEP_STATUS));
    if (!r.slot(DEP_STATUS)[0] && std::atoll(r.slot(DEP_ACCOUNT)) != 0)
        std::strcpy(r.slot(DEP_STATUS), "E");
}

void paydepos_checkRecordSize() {
    paydepos_record().checkSize("AutoDeposit record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data", true);
}

void paydepos_saveRecord(int isNew) {
    paydepos_record().save(isNew);
}

void paydepos_deleteRecord() {
    paydepos_record().remove();
}

bool paydepinfo_readFile(const char* path, BankSettingsLines& lines) {
    // "rb" alone: a settings file that may be read but not written is still there.
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return false;
    for (std::string& line : lines)
        line.clear();
    for (int n = 1; n <= kBankSettingsLines; ++n) {
        char line[141] = {};
        if (file_getLine(line, f) < 0)
            break;
        lines[static_cast<size_t>(n)] = line;
    }
    std::fclose(f);
    return true;
}

int paydepinfo_read() {
    auto& lines = bankLines();
    if (paydepinfo_readFile(db_makeFileName("paydepinfo."), lines))
        return 0;
    for (std::string& line : lines)
        line.clear();
    lines[5] = "200";
    char folder[4096] = {};
    if (getcwd(folder, sizeof folder))
        lines[7] = std::string(folder).substr(0, 100);
    return 1;
}

const std::string& paydepinfo_line(int n) {
    static const std::string none;
    if (n < 1 || n > kBankSettingsLines)
        return none;
    // The reference points into the shared array, so a later read or paydepinfo_setLine changes
    // what it shows.
    return bankLines()[static_cast<size_t>(n)];
}

void paydepinfo_setLine(int n, const std::string& text) {
    // The 140 characters are what the 141-byte line buffer in paydepinfo_readFile can hold.
    if (n >= 1 && n <= kBankSettingsLines)
        bankLines()[static_cast<size_t>(n)] = text.substr(0, 140);
}

int paydepinfo_write(std::string* error) {
    std::string bytes;
    // Empty lines are written too, which keeps every setting on its line number when the file is
    // read back.
    for (int n = 1; n <= kBankSettingsLines; ++n)
        bytes += bankLines()[static_cast<size_t>(n)] + "\n";
    return groupfile_replace(db_makeFileName("paydepinfo."), bytes, error) ? 0 : -1;
}

int paydepinfo_isEnabled() {
    // The file is read afresh, so a first line changed by paydepinfo_setLine counts only once it
    // is written. The comparison is exact: "disabled" would count as enabled.
    FILE* f = std::fopen(db_makeFileName("paydepinfo."), "rb");
    if (!f)
        return 0;
    std::string first;
    file_readLine(first, f);
    std::fclose(f);
    return first == "Disabled" ? 0 : 1;
}
