/*
 * Defines the record layouts and indexes of the deposit process files and the small operations on
 * them. Each layout is a compile-time field list, checked against its declared record length, to
 * which the key tables refer. The file classes hand a layout and its keys to the common database
 * class in their constructors, and Open then opens the files or creates them when missing. Payroll
 * and payables share the store and payee layouts and differ in file names, index names and default
 * folder. Headers are found by start date and source module, links by their whole key.
 */
#include "depositprocess.h"

#include "datetext.h"
#include "fieldlayout.h"
#include "sessionenvironment.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kExtension = "qor";

// The order has to follow DepositProcessHeaderField, whose values are the field positions counted
// from 1. The assertion below checks only the sum of the widths, so swapping two fields of equal
// width would still compile but misread existing records.
constexpr auto kHeaderFields = [] {
    layout::Fields<19> f;
    f.add(5, 'A', "ID");
    f.add(6, 'G', "Start Date");
    f.add(2, '@', "Status");
    f.add(12, 'C', "Total Value");
    f.add(3, 'B', "Store Count");
    f.add(6, 'G', "Withdrawal Submission");
    f.add(6, 'G', "Withdrawal Payment");
    f.add(40, '@', "Withdrawal FileName");
    f.add(40, '@', "Withdrawal Return");
    f.add(5, 'B', "Withdrawal Approved");
    f.add(5, 'B', "Withdrawal Rejected");
    f.add(6, 'G', "Deposit Submission");
    f.add(6, 'G', "Deposit Payment");
    f.add(40, '@', "Deposit FileName");
    f.add(40, '@', "Deposit Return");
    f.add(5, 'B', "Deposit Approved");
    f.add(5, 'B', "Deposit Rejected");
    f.add(1, '@', "Source Module");
    f.add(99, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kHeaderFields.defs.data(), 19) == kDepositProcessHeaderLength);
constexpr const FieldDef* H = kHeaderFields.defs.data();
// Element 0 is a filler, so that kIdKey and kStartDateKey index the table directly. The start date
// key is not unique, because headers of different source modules may share a date; its length is 6
// for the date and 4 for telling duplicates apart.
constexpr KeyDef kHeaderKeys[] = {
    layout::unusedKeyZero(),
    layout::key(5, KeyAutoNumber, "payadpHead_id", {layout::segment(H, DPH_ID)}),
    layout::key(10, KeyDuplicates, "payadpHead_stDate",
                {layout::dateYear(H, DPH_START_DATE), layout::dateMonthDay(H, DPH_START_DATE)}),
};

constexpr auto kStoreFields = [] {
    layout::Fields<18> f;
    f.add(5, 'A', "ID");
    f.add(5, 'A', "Header ID");
    f.add(3, 'A', "Client Number");
    f.add(1, '@', "Source Type");
    f.add(6, 'G', "Cycle Date");
    f.add(6, 'G', "Submission Date");
    f.add(2, '@', "Status");
    f.add(12, 'C', "Total Value");
    f.add(4, 'B', "Payee Count");
    f.add(40, '@', "Client Name");
    f.add(5, 'B', "Transit");
    f.add(4, 'B', "Institution");
    f.add(12, 'B', "Bank Account");
    f.add(10, '@', "Return Code");
    f.add(40, '@', "Return Description");
    f.add(30, '@', "Override User");
    f.add(80, '@', "Override Reason");
    f.add(100, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kStoreFields.defs.data(), 18) == kDepositProcessStoreLength);
constexpr const FieldDef* S = kStoreFields.defs.data();
// The unique keys carry rules: a client has at most one entry under a header (5 + 3 = 8
// characters), and at most one for a source type and cycle date (1 + 2 + 4 + 3 = 10). A second
// such entry cannot be added to the index.
constexpr KeyDef kStoreKeys[] = {
    layout::unusedKeyZero(),
    layout::key(5, KeyAutoNumber, "payadpStore_id", {layout::segment(S, DPS_ID)}),
    layout::key(8, KeyUnique, "payadpStore_headID",
                {layout::segment(S, DPS_HEADER_ID), layout::segment(S, DPS_CLIENT_NUMBER)}),
    layout::key(10, KeyUnique, "payadpStore_cycleDate",
                {layout::segment(S, DPS_SOURCE_TYPE), layout::dateYear(S, DPS_CYCLE_DATE),
                 layout::dateMonthDay(S, DPS_CYCLE_DATE), layout::segment(S, DPS_CLIENT_NUMBER)}),
};
// The same keys under the payables index names. Segments changed in kStoreKeys have to be changed
// here too, or the two kinds of store file would be ordered differently.
constexpr KeyDef kApStoreKeys[] = {
    layout::unusedKeyZero(),
    layout::key(5, KeyAutoNumber, "apadpStore_id", {layout::segment(S, DPS_ID)}),
    layout::key(8, KeyUnique, "apadpStore_headID",
                {layout::segment(S, DPS_HEADER_ID), layout::segment(S, DPS_CLIENT_NUMBER)}),
    layout::key(10, KeyUnique, "apadpStore_cycleDate",
                {layout::segment(S, DPS_SOURCE_TYPE), layout::dateYear(S, DPS_CYCLE_DATE),
                 layout::dateMonthDay(S, DPS_CYCLE_DATE), layout::segment(S, DPS_CLIENT_NUMBER)}),
};

constexpr auto kPayeeFields = [] {
    layout::Fields<15> f;
    f.add(5, 'A', "ID");
    f.add(5, 'A', "Store Header ID");
    f.add(5, 'A', "Payee ID");
    f.add(40, '@', "Payee Name");
    f.add(3, 'A', "Client Number");
    f.add(2, '@', "Status");
    f.add(12, 'C', "Net Amount");
    f.add(10, '@', "Cheque Number");
    f.add(6, 'G', "Payment Date");
    f.add(5, 'B', "Transit");
    f.add(4, 'B', "Institution");
    f.add(12, 'B', "Bank Account");
    f.add(10, '@', "Return Code");
    f.add(40, '@', "Return Description");
    f.add(100, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kPayeeFields.defs.data(), 15) == kDepositProcessPayeeLength);
constexpr const FieldDef* E = kPayeeFields.defs.data();
// Payee lines are reached from their store entry through the second key, which repeats for each
// line of that store: 5 characters of ID and 4 for telling duplicates apart.
constexpr KeyDef kPayeeKeys[] = {
    layout::unusedKeyZero(),
    layout::key(5, KeyAutoNumber, "payadpEmp_id", {layout::segment(E, DPE_ID)}),
    layout::key(9, KeyDuplicates, "payadpEmp_storeID", {layout::segment(E, DPE_STORE_HEADER_ID)}),
};
constexpr KeyDef kVendorKeys[] = {
    layout::unusedKeyZero(),
    layout::key(5, KeyAutoNumber, "apadpVend_id", {layout::segment(E, DPE_ID)}),
    layout::key(9, KeyDuplicates, "apadpVend_storeID", {layout::segment(E, DPE_STORE_HEADER_ID)}),
};

constexpr auto kLinkFields = [] {
    layout::Fields<4> f;
    f.add(1, '@', "Type");
    f.add(5, 'A', "Link ID");
    f.add(5, 'A', "Detail ID");
    f.add(20, '@', "Reserved");
    return f;
}();
// The record is longer than its fields: the tail belongs to none and is written blank.
static_assert(layout::widthOf(kLinkFields.defs.data(), 4) == 31);
constexpr const FieldDef* L = kLinkFields.defs.data();
// All three parts make up the unique key, 1 + 5 + 5 = 11 characters, so one link ID can gather
// many detail IDs, but the same pair is stored only once for a type.
constexpr KeyDef kLinkKeys[] = {
    layout::unusedKeyZero(),
    layout::key(11, KeyUnique, "payadpLink_idx",
                {layout::segment(L, DPL_TYPE), layout::segment(L, DPL_LINK_ID), layout::segment(L, DPL_DETAIL_ID)}),
};

// Identifiers are zero-padded in the records and so in the keys.
std::string padded(const char* id, size_t width) {
    // A null or blank identifier becomes all zeros, and one that is too long keeps its first
    // characters.
    std::string text = id ? id : "";
    // Trailing blanks go first, since they would count towards the width: "42" followed by three
    // blanks must become 00042, not stay as it is.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text.substr(0, width);
}

} // namespace

// The first two numbers count the fields and the keys, the filler at element 0 left out. They have
// to be changed together with the lists above.
const FieldTable kDepositProcessHeaderRecord = {19, 2, kDepositProcessHeaderLength, H, kHeaderKeys};
const FieldTable kDepositProcessStoreRecord = {18, 3, kDepositProcessStoreLength, S, kStoreKeys};
const FieldTable kDepositProcessPayeeRecord = {15, 2, kDepositProcessPayeeLength, E, kPayeeKeys};
const FieldTable kDepositProcessLinkRecord = {4, 1, kDepositProcessLinkLength, L, kLinkKeys};

namespace {
// These reuse the payroll field layouts, so the DPS_ and DPE_ field numbers work for either kind
// of file.
const FieldTable kApStoreRecord = {18, 3, kDepositProcessStoreLength, S, kApStoreKeys};
const FieldTable kVendorRecord = {15, 2, kDepositProcessPayeeLength, E, kVendorKeys};
} // namespace

// The texts stand in the order of DepositProcessStatus and are picked by position, so a new status
// needs its text at the same place and a new upper bound in the check.
const char* depositProcessStatus_text(int status) {
    static const char* const texts[] = {"None",
                                        "Stores Signed Off",
                                        "Store Withdrawal Generated, please submit to Bank",
                                        "Store Withdrawal Submitted, waiting for Bank Return",
                                        "Store Withdrawal Returned, proceed to Payments",
                                        "Deposit Generated, please submit to Bank",
                                        "Deposit Submitted, waiting for Bank Return",
                                        "Complete"};
    return status >= 0 && status <= 7 ? texts[status] : "";
}

// Kind 'E' with ID 00042 gives "E:00042", and "ME:00042" when merged. The ID is taken as passed,
// without padding, and a null one leaves nothing after the colon.
std::string depositProcess_crossReference(char kind, const char* id, bool merged) {
    char text[64];
    const char kindText[2] = {kind, '\0'};
    std::snprintf(text, sizeof text, merged ? "M%s:%s" : "%s:%s", kindText, id ? id : "");
    return text;
}

// The index numbers follow on from firstIndex, by default 2 and 3. File and index numbers have to
// differ among files that are open at the same time.
CDepositProcessHeaderFile::CDepositProcessHeaderFile(int dataFile, int firstIndex) {
    SetFile(dataFile, "payadpHead");
    SetFieldTable(&kDepositProcessHeaderRecord);
    m_keys[1] = firstIndex;
    m_keys[2] = firstIndex + 1;
    AddKey(m_keys[1], &kHeaderKeys[1], "AutoDepositProcess Header ID");
    AddKey(m_keys[2], &kHeaderKeys[2], "AutoDepositProcess Header CycleDate");
    SetCreateWhenMissing(true);
}

bool CDepositProcessHeaderFile::Open(const char* folder) {
    return OpenFiles(folder ? folder : "", kExtension);
}

// Walks the headers that share the start date until one has the wanted source module, and leaves
// that one current. When it returns false without creating, a header of another module may still
// be loaded, so the caller must not go on to change the status.
bool CDepositProcessHeaderFile::processHeader_findOrCreate(const char* startDate, char sourceModule,
                                                           bool create) {
    std::string date = startDate ? startDate : "";
    // The index holds year, month, day, so the MMDDYY date has to be turned round before the
    // search.
    std::string keyText = date_toKeyOrder(date.c_str());
    for (long a = FindKey(m_keys[2], keyText.c_str()); a != 0; a = FindNextKey(m_keys[2], keyText.c_str())) {
        // The module is not part of the key, so each record has to be read to compare it.
        ReadRecord(1);
        // Headers written before the field existed belong to payroll.
        if (IsFieldEmpty(DPH_SOURCE_MODULE))
            SetField(DPH_SOURCE_MODULE, "P");
        // A 'P' filled in above is so far only in memory; it reaches the file when the header is
        // next rewritten, for instance by processHeader_setStatus.
        if (GetField(DPH_SOURCE_MODULE)[0] == sourceModule)
            return true;
    }
    if (!create)
        return false;
    // The search may have loaded another module's header, whose values must not pass into the new
    // one. The ID is not set here, as its key is declared auto-numbered.
    ClearFields();
    SetField(DPH_START_DATE, date.c_str());
    SetFieldInt(DPH_STATUS, DepositNone);
    SetField(DPH_TOTAL_VALUE, "0.00");
    SetField(DPH_STORE_COUNT, "0");
    const char module[2] = {sourceModule, '\0'};
    SetField(DPH_SOURCE_MODULE, module);
    return WriteRecord(true);
}

// Works on the current header, so a successful processHeader_findOrCreate has to come first. The
// whole record is rewritten, with any other field changed since it was read.
bool CDepositProcessHeaderFile::processHeader_setStatus(int status) {
    SetFieldInt(DPH_STATUS, status);
    return WriteRecord(false);
}

// Takes three consecutive index numbers, which KeyNumber relies on: with the default firstIndex of
// 5, kCycleDateKey is index 5 + 3 - 1 = 7. besideOther changes only the key descriptions, and only
// for payables.
CDepositProcessStoreFile::CDepositProcessStoreFile(bool payables, int dataFile, int firstIndex, bool besideOther)
    : m_payables(payables), m_firstIndex(firstIndex) {
    SetFile(dataFile, payables ? "apadpStore" : "payadpStore");
    SetFieldTable(payables ? &kApStoreRecord : &kDepositProcessStoreRecord);
    const KeyDef* keys = payables ? kApStoreKeys : kStoreKeys;
    const bool ap = payables && besideOther;
    AddKey(firstIndex, &keys[1], ap ? "AutoDepositProcess AP Store ID" : "AutoDepositProcess Store ID");
    AddKey(firstIndex + 1, &keys[2], ap ? "AutoDepositProcess AP Store HeadID" : "AutoDepositProcess Store HeadID");
    AddKey(firstIndex + 2, &keys[3],
           ap ? "AutoDepositProcess AP Store CycleDate" : "AutoDepositProcess Store CycleDate");
    SetCreateWhenMissing(true);
}

bool CDepositProcessStoreFile::Open(const char* folder) {
    // A null and an empty folder count alike as not given; payables then fall back to the
    // session's payables path, which must be set by that time.
    std::string at = folder && *folder ? folder : (m_payables ? g_session.apPath : "");
    return OpenFiles(at.c_str(), kExtension);
}

// Like the store file, but with two consecutive indexes. Here besideOther has no effect on the
// payroll file either.
CDepositProcessPayeeFile::CDepositProcessPayeeFile(bool payables, int dataFile, int firstIndex, bool besideOther)
    : m_payables(payables), m_firstIndex(firstIndex) {
    SetFile(dataFile, payables ? "apadpVend" : "payadpEmp");
    SetFieldTable(payables ? &kVendorRecord : &kDepositProcessPayeeRecord);
    const KeyDef* keys = payables ? kVendorKeys : kPayeeKeys;
    const bool ap = payables && besideOther;
    if (payables) {
        AddKey(firstIndex, &keys[1], ap ? "AutoDepositProcess AP Vendor ID" : "AutoDepositProcess Vendor ID");
        AddKey(firstIndex + 1, &keys[2],
               ap ? "AutoDepositProcess AP Vendor StoreID" : "AutoDepositProcess Vendor StoreID");
    } else {
        AddKey(firstIndex, &keys[1], "AutoDepositProcess Employee ID");
        AddKey(firstIndex + 1, &keys[2], "AutoDepositProcess Employee StoreID");
    }
    SetCreateWhenMissing(true);
}

bool CDepositProcessPayeeFile::Open(const char* folder) {
    std::string at = folder && *folder ? folder : (m_payables ? g_session.apPath : "");
    return OpenFiles(at.c_str(), kExtension);
}

CDepositProcessLinkFile::CDepositProcessLinkFile(int dataFile, int index) : m_index(index) {
    SetFile(dataFile, "payadpLink");
    SetFieldTable(&kDepositProcessLinkRecord);
    AddKey(index, &kLinkKeys[1], "AutoDepositProcess Link ID");
    SetCreateWhenMissing(true);
}

bool CDepositProcessLinkFile::Open(const char* folder) {
    return OpenFiles(folder ? folder : "", kExtension);
}

// The key is put together just as the index stores it: type 'E', link 42 and detail 7 are looked
// up as E0004200007. Unpadded identifiers would never match.
bool CDepositProcessLinkFile::processLink_exists(const char* linkId, const char* detailId, char type) {
    std::string key(1, type);
    key += padded(linkId, 5) + padded(detailId, 5);
    return FindKey(m_index, key.c_str()) != 0;
}

// Looks before it writes because the key is unique, so repeating a call is harmless and returns
// true. The identifiers are padded as in processLink_exists, or the link would not be found again.
bool CDepositProcessLinkFile::processLink_add(const char* linkId, const char* detailId, char type) {
    if (processLink_exists(linkId, detailId, type))
        return true;
    ClearFields();
    const char typeText[2] = {type, '\0'};
    SetField(DPL_TYPE, typeText);
    SetField(DPL_LINK_ID, padded(linkId, 5).c_str());
    SetField(DPL_DETAIL_ID, padded(detailId, 5).c_str());
    return WriteRecord(true);
}
