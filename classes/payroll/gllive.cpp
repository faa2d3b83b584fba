/*
 * Lays out the ledger's live file and the bank reconciliation file as fixed-width records, and
 * opens, numbers, fills and writes them through one shared current record for each. A caller opens
 * the file, puts a line's values into the slots and then saves. Saving a new record first draws a
 * System ID from gl_nextTransactionId for the System Date in the slots, so that date has to be
 * there before the save. The current records are static and keep their last contents, which is why
 * both fill functions begin by clearing the slots.
 */
#include "gllive.h"

#include "fieldlayout.h"
#include "isam.h"
#include "numtext.h"
#include "sessionenvironment.h"
#include "text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The add calls follow GlLiveField, whose enumerators are positions counted from 1: GLL_SYSTEM_ID
// is 18, the eighteenth call, and starts at byte 147. The three reserved fields, 39 to 41, have no
// enumerator. A call moved without its enumerator redirects slots and key segments to the wrong
// bytes, and the width assertion below does not notice it, because the total stays 435.
constexpr auto kLiveFields = [] {
    layout::Fields<41> f;
    f.add(7, 'E', "Account Number");
    f.add(6, 'G', "Transaction Date");
    f.add(12, 'C', "Transaction Amount");
    f.add(1, '@', "Transaction Type");
    f.add(1, '@', "Source Module");
    f.add(25, '@', "Source Module Name");
    f.add(1, '@', "Source Type");
    f.add(40, '@', "Source Type Name");
    f.add(3, '@', "Source Client");
    f.add(1, '@', "Current Month");
    f.add(1, '@', "Current Year");
    f.add(4, '@', "GL Audit Number");
    f.add(2, '@', "GL Fiscal Period");
    f.add(2, '@', "GL Fiscal Year");
    f.add(30, '@', "User Name");
    f.add(5, '@', "System Time");
    f.add(6, '@', "System Date");
    f.add(6, '@', "System ID");
    f.add(5, 'A', "Customer Number");
    f.add(5, 'A', "Vendor Number");
    f.add(5, 'A', "Employee Number");
    f.add(15, '@', "Invoice Number");
    f.add(15, '@', "Order Number");
    f.add(7, 'A', "Product Code");
    f.add(7, '@', "Cheque Number");
    f.add(12, '@', "INV Live ID");
    f.add(12, '@', "AP Live ID");
    f.add(12, '@', "AR Live ID");
    f.add(12, '@', "AR Cash ID");
    f.add(12, '@', "Payroll Live ID");
    f.add(7, '@', "Stock Count ID");
    f.add(4, '@', "GLAuditOld");
    f.add(6, '@', "System Audit");
    f.add(3, '@', "Cost Code");
    f.add(25, '@', "Cost Code Name");
    f.add(3, '@', "Line Type");
    f.add(25, '@', "Line Type Name");
    f.add(1, '@', "Payroll Current Year");
    f.add(30, '@', "Reserved1");
    f.add(30, '@', "Reserved2");
    f.add(29, '@', "Reserved3");
    return f;
}();
static_assert(layout::widthOf(kLiveFields.defs.data(), 41) == kGlLiveLength);
constexpr const FieldDef* L = kLiveFields.defs.data();

// Entry 0 is a filler, so entry n belongs to kit number 12 + n. In c-tree a key that allows
// duplicates carries four more bytes for the record address: gllive_account is 7 + 4 = 11 long and
// gllive_sysAudit 1 + 6 + 4 = 11. The unique gllive_dateID is just 6 + 6, the date and id layout
// that gl_nextTransactionId builds its search keys in.
constexpr KeyDef kLiveKeys[] = {
    layout::unusedKeyZero(),
    layout::key(12, KeyUnique, "gllive_dateID",
                {layout::segment(L, GLL_SYSTEM_DATE), layout::segment(L, GLL_SYSTEM_ID)}),
    layout::key(11, KeyDuplicates, "gllive_account", {layout::segment(L, GLL_ACCOUNT)}),
    layout::key(10, KeyDuplicates, "gllive_date",
                {layout::dateYear(L, GLL_DATE), layout::dateMonthDay(L, GLL_DATE)}),
    layout::key(8, KeyDuplicates, "gllive_audit", {layout::segment(L, GLL_AUDIT)}),
    layout::key(11, KeyDuplicates, "gllive_sysAudit",
                {layout::segment(L, GLL_SOURCE_MODULE), layout::segment(L, GLL_SYSTEM_AUDIT)}),
};

// In the order of GlReconcileField, again counted from 1; the closing 60 reserved bytes are field
// 24 and have no enumerator.
constexpr auto kReconcileFields = [] {
    layout::Fields<24> f;
    f.add(7, 'E', "Account Number");
    f.add(12, 'C', "Amount");
    f.add(6, 'G', "Entry Date");
    f.add(2, '@', "Method Of Payment");
    f.add(1, '@', "Status");
    f.add(6, 'G', "Reconciled Date");
    f.add(1, '@', "Source Module");
    f.add(25, '@', "Source Module Name");
    f.add(1, '@', "Source Type");
    f.add(40, '@', "Source Type Name");
    f.add(3, '@', "Source Client");
    f.add(1, '@', "Current Month");
    f.add(1, '@', "Current Year");
    f.add(7, '@', "Reference Number");
    f.add(5, 'A', "Vendor Number");
    f.add(4, '@', "GL Audit Number");
    f.add(2, '@', "GL Fiscal Period");
    f.add(2, '@', "GL Fiscal Year");
    f.add(30, '@', "User Name");
    f.add(5, '@', "System Time");
    f.add(6, '@', "System Date");
    f.add(6, '@', "System ID");
    f.add(40, '@', "Comment");
    f.add(60, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kReconcileFields.defs.data(), 24) == kGlReconcileLength);
constexpr const FieldDef* R = kReconcileFields.defs.data();

// Entry n belongs to kit number 18 + n. glreconcile_accountDate sorts on the Reconciled Date, not
// the Entry Date, so the entries of an account that have no reconciled date yet stand together.
constexpr KeyDef kReconcileKeys[] = {
    layout::unusedKeyZero(),
    layout::key(17, KeyDuplicates, "glreconcile_accountDate",
                {layout::segment(R, GLR_ACCOUNT), layout::dateYear(R, GLR_RECONCILED_DATE),
                 layout::dateMonthDay(R, GLR_RECONCILED_DATE)}),
    layout::key(8, KeyDuplicates, "glreconcile_audit", {layout::segment(R, GLR_AUDIT)}),
    layout::key(12, KeyUnique, "glreconcile_dateID",
                {layout::segment(R, GLR_SYSTEM_DATE), layout::segment(R, GLR_SYSTEM_ID)}),
    layout::key(12, KeyDuplicates, "glreconcile_sysReference",
                {layout::segment(R, GLR_SOURCE_MODULE), layout::segment(R, GLR_REFERENCE)}),
};

constexpr const char* kLiveSizeMessage = "GLLive record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data";
constexpr const char* kReconcileSizeMessage =
    "GL Reconcile record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data";

// The bound 41 is the slot size gllive_record gives its record: the widest field, the 40-byte
// Source Type Name, and a terminator. It equals the field count only by coincidence, and a wider
// field would need both numbers raised.
void put(char* slot, const std::string& text) {
    text_copyBounded(slot, text.c_str(), 41);
}

// name("data", "gllive", "001") gives "data/gllive.001". A null folder or client counts as empty,
// but the slash and the dot stay.
std::string name(const char* folder, const char* stem, const char* client) {
    return std::string(folder ? folder : "") + "/" + stem + "." + (client ? client : "");
}

const char* moduleName(int module) {
    switch (module) {
    case 1:
        return "General Ledger";
    case 2:
        return "Accounts Receivable";
    case 3:
        return "Accounts Payable";
    case 4:
    case 7:
        return "Inventory";
    case 5:
        return "Payroll";
    default:
        return "Unknown";
    }
}

// Returns a reference into the session, so the client is the one set at the moment of the call. A
// module outside the list falls back to the session's current client instead of failing.
const std::string& moduleClient(int module) {
    switch (module) {
    case 1:
        return g_session.glClient;
    case 2:
        return g_session.arClient;
    case 3:
        return g_session.apClient;
    case 4:
    case 7:
        return g_session.invClient;
    case 5:
        return g_session.payClient;
    default:
        return g_session.currentClient;
    }
}

} // namespace

// The second number counts the keys without the filler entry 0: five here for a key array of six,
// four for the reconciliation file's five.
const FieldTable kGlLiveRecord = {41, 5, kGlLiveLength, L, kLiveKeys};
const FieldTable kGlReconcileRecord = {24, 4, kGlReconcileLength, R, kReconcileKeys};

CProceduralRecord& gllive_record() {
    // Owned here: the one current GL live line of the procedural path.
    static CProceduralRecord record = [] {
        // The 41 here is the slot size that put() relies on, not the number of fields; the
        // reconciliation record passes 101 for its 24 fields.
        CProceduralRecord r(kGlLiveRecord, GLLIVE_FILE, 41, "GL Live Transacations");
        r.addKey(GLLIVE_DATE_ID_KEY, &kLiveKeys[1], "GL Live SysDate+ID Key");
        r.addKey(GLLIVE_ACCOUNT_KEY, &kLiveKeys[2], "GL Live Account Key");
        r.addKey(GLLIVE_DATE_KEY, &kLiveKeys[3], "GL Live Date Key");
        r.addKey(GLLIVE_AUDIT_KEY, &kLiveKeys[4], "GL Live Audit Key");
        r.addKey(GLLIVE_SYS_AUDIT_KEY, &kLiveKeys[5], "GL Live SysAudit Key");
        // Two programs can pick the same id for one date. numberNew takes the -1 from this key as
        // that case and tries again with a later id.
        r.setRetryOnDuplicate(GLLIVE_DATE_ID_KEY);
        return r;
    }();
    return record;
}

char* gllive_field(int field) {
    return gllive_record().slot(field);
}

CProceduralRecord& glreconcile_record() {
    // Owned here: the one current reconciliation entry of the procedural path.
    static CProceduralRecord record = [] {
        CProceduralRecord r(kGlReconcileRecord, GLRECONCILE_FILE, 101, "GL Reconcile");
        r.addKey(GLRECONCILE_ACCOUNT_DATE_KEY, &kReconcileKeys[1], "GL Reconcile Account+Date Key");
        r.addKey(GLRECONCILE_AUDIT_KEY, &kReconcileKeys[2], "GL Reconcile Audit Key");
        r.addKey(GLRECONCILE_DATE_ID_KEY, &kReconcileKeys[3], "GL Reconcile SysDate+ID Key");
        r.addKey(GLRECONCILE_REFERENCE_KEY, &kReconcileKeys[4], "GL Reconcile Module+Reference Key");
        r.setRetryOnDuplicate(GLRECONCILE_DATE_ID_KEY);
        return r;
    }();
    return record;
}

char* glreconcile_field(int field) {
    return glreconcile_record().slot(field);
}

// Each index is paired with its kit number, so the order of the list does not matter. The
// close-out log uses 12 and 13 by default, the same numbers as this file and its first index; a
// program that has both open gives the log others through glcloselog_setFileNumbers.
void gllive_open(const char* folder, const char* client) {
    gllive_record().openOrCreate(name(folder, "gllive", client),
                                 {{GLLIVE_DATE_ID_KEY, name(folder, "gllive_dateID", client)},
                                  {GLLIVE_ACCOUNT_KEY, name(folder, "gllive_account", client)},
                                  {GLLIVE_AUDIT_KEY, name(folder, "gllive_audit", client)},
                                  {GLLIVE_SYS_AUDIT_KEY, name(folder, "gllive_sysAudit", client)},
                                  {GLLIVE_DATE_KEY, name(folder, "gllive_date", client)}},
                                 kLiveSizeMessage);
}

// Counts through 12 to 17, which works only while the data file and its five indexes keep
// consecutive kit numbers.
void gllive_close() {
    for (int n = GLLIVE_FILE; n <= GLLIVE_SYS_AUDIT_KEY; ++n)
        CLSFIL(n, 3);
}

void gllive_checkRecordSize() {
    gllive_record().checkSize(kLiveSizeMessage, true);
}

// The prefix is padded or cut to six characters, and a null prefix becomes six blanks. The id
// returned is only a proposal: nothing is reserved until the caller adds the key.
long gl_nextTransactionId(const char* prefix, int key) {
    char target[32] = {};
    char found[32] = {};
    std::snprintf(target, sizeof target, "%6.6s999999", prefix ? prefix : "");
    long counter = 1;
    // LTKEY finds the highest key below prefix + 999999. With ids 000001 to 000041 under 050314 it
    // finds 050314000041 and the counter starts at 42; ids freed below the highest are not used
    // again. When the key found belongs to another date, or there is none, the counter stays at 1.
    if (LTKEY(key, target, found) != 0 && std::memcmp(found, target, 6) == 0)
        counter = std::atol(std::string(found + 6, 6).c_str()) + 1;
    // Steps over ids that were added since the search. The highest id given out is 999998; if that
    // one is already in the index, the counter starts at 999999, the loop does not run and the
    // result is -1.
    for (; counter < 999999; ++counter) {
        std::snprintf(target, sizeof target, "%6.6s%06ld", prefix ? prefix : "", counter);
        if (EQLKEY(key, target) == 0)
            return counter;
    }
    return -1;
}

// Numbers a new record on its System Date: the next free id, again while another program
// takes the same one first.
static void numberNew(CProceduralRecord& r, int dateField, int idField, int key, const char* keyName) {
    for (;;) {
        // Asked again on each turn, because the other program's key is in the index by then and
        // the search moves past it.
        long id = gl_nextTransactionId(r.slot(dateField), key);
        if (id < 0)
            r.fatal(keyName, 4);
        char text[24];
        std::snprintf(text, sizeof text, "%06ld", id);
        // Six digits and the terminator. The id must be in its slot before updateKey, which builds
        // the key from the slots.
        text_copyBounded(r.slot(idField), text, 7);
        if (r.updateKey(key, 1) != -1)
            return;
    }
}

// The slots must hold the complete line, System Date included, before this is called. A new record
// gets its id and keys first and its data last, so that the packed record contains the id just
// assigned.
void gllive_saveRecord(int isNew) {
    CProceduralRecord& r = gllive_record();
    if (isNew) {
        r.beginNew();
        numberNew(r, GLL_SYSTEM_DATE, GLL_SYSTEM_ID, GLLIVE_DATE_ID_KEY, "GL Live SysDate+ID Key");
        // numberNew has already added the date and id key, so that key is named here to be left
        // out; adding it again would collide with itself.
        r.addAllKeys(1, GLLIVE_DATE_ID_KEY);
    } else {
        r.beginRewrite();
        r.addAllKeys(0);
    }
    r.packAndWrite();
}

int gllive_updateKey(int key, int mode) {
    return gllive_record().updateKey(key, mode);
}

// Account, amount, debit or credit type, user and fiscal period are not set here. Because the
// slots are cleared first, a caller has to fill those after this call, not before it.
void gllive_fillFromPosting(const GlDetailLine& line, int module, const char* dateText,
                            const char* timeText) {
    CProceduralRecord& r = gllive_record();
    // Folds sub-types above 9 back into 1 to 9: 10 becomes 1, 14 becomes 5, 18 becomes 9 and 19
    // becomes 1 again. Values up to 9 are kept as they are, zero included.
    int d = line.subType > 9 ? ((line.subType - 1) % 9) + 1 : line.subType;
    int type = line.lineType;
    r.clearSlots();
    // Line types 2, 3 and 4 name a vendor whichever module posts them, so this test comes before
    // the payroll one below.
    bool apLine = type == 2 || type == 3 || type == 4;
    if (module == 3 || apLine)
        put(r.slot(GLL_VENDOR), line.party);
    else if (module == 5)
        put(r.slot(GLL_EMPLOYEE), line.party);
    else
        put(r.slot(GLL_CUSTOMER), line.party);
    // The module is tested before the type, so a payroll line of type 9 puts its reference under
    // Cheque Number, while another module's type 9 puts it under Order Number.
    if (module == 5)
        put(r.slot(GLL_CHEQUE), line.reference);
    else if (type == 7 || type == 9)
        put(r.slot(GLL_ORDER), line.reference);
    else
        put(r.slot(GLL_INVOICE), line.reference);
    put(r.slot(GLL_DATE), line.date);
    put(r.slot(GLL_PRODUCT), line.productText);
    // On these payables lines, for type 2 the payments and discounts, the product text is really
    // the cheque number, so it moves to that slot and the product is emptied.
    if (apLine && module == 3 && (d == 2 || d == 5)) {
        r.slot(GLL_PRODUCT)[0] = '\0';
        put(r.slot(GLL_CHEQUE), line.productText);
    }
    put(r.slot(GLL_SOURCE_MODULE), std::to_string(module));
    put(r.slot(GLL_SOURCE_MODULE_NAME), moduleName(module));

    std::string sourceType = "U";
    // Stays in place for a type the switch does not know: type 12 is stored as source type U with
    // the name "Unknown(12)".
    std::string typeName = "Unknown(" + std::to_string(type) + ")";
    switch (type) {
    case 1: {
        sourceType = "A";
        const char* names[] = {"AR", "AR", "AR", "AR Adjustment", "AR Service Charge", "AR Discount"};
        // The range test also keeps the index inside the six names, since d can be as high as 9.
        typeName = d >= 3 && d <= 5 ? names[d] : "AR";
        break;
    }
    case 2: {
        sourceType = "B";
        const char* names[] = {"AP", "AP Invoice", "AP Payment", "AP Adjustment", "AP Manual", "AP Discount"};
        typeName = d >= 1 && d <= 5 ? names[d] : "AP";
        break;
    }
    case 3:
        sourceType = "C", typeName = "Receivings INV";
        break;
    case 4:
        sourceType = "D", typeName = "Receivings AP";
        break;
    case 5:
        sourceType = "E", typeName = "Invoice";
        break;
    case 6:
        sourceType = "F", typeName = "Invoice AR";
        break;
    case 7:
        sourceType = "G", typeName = "Work Order";
        break;
    case 8:
        sourceType = "H", typeName = "Stock Count";
        // These tests are separate and the last match wins: a line with reference COUNTR and party
        // Trans ends as "Stock Transfer". The texts must match exactly, including the blank that
        // ends "Man. ".
        if (line.reference == "COUNTR")
            typeName = "Stock Replace";
        if (line.reference == "COUNTA")
            typeName = "Stock Add";
        if (line.party == "INVGC")
            typeName = "Stock Global Delete";
        if (line.party == "Man. ")
            typeName = "Stock Manual Delete";
        if (line.reference == "COST")
            typeName = "Stock Price Adjustment";
        if (line.party == "Trans")
            typeName = "Stock Transfer";
        if (line.party == "PRODUCE")
            typeName = "Stock Production";
        // For a stock count the party and reference serve as markers, not as a customer and an
        // invoice, so the copies made above are taken out again.
        r.slot(GLL_CUSTOMER)[0] = '\0';
        r.slot(GLL_INVOICE)[0] = '\0';
        break;
    case 9:
        sourceType = "P", typeName = "Deposit";
        if (module == 5)
            sourceType = "Q", typeName = "Cheque";
        break;
    default:
        break;
    }
    put(r.slot(GLL_SOURCE_TYPE), sourceType);
    put(r.slot(GLL_SOURCE_TYPE_NAME), typeName);

    put(r.slot(GLL_CURRENT_MONTH), "Y");
    put(r.slot(GLL_CURRENT_YEAR), "Y");
    if (module == 5)
        put(r.slot(GLL_PAYROLL_CURRENT_YEAR), "Y");
    // An audit number means the line has already been through a close, so it no longer counts as
    // current month; Current Year stays Y.
    if (line.auditNumber != 0) {
        std::string audit = std::to_string(line.auditNumber);
        put(r.slot(GLL_AUDIT_OLD), audit);
        // Only a four-digit number ending in 9 loses its last digit: 1239 is stored as 123, while
        // 1234 and 129 stay whole. The full number was put into GLAuditOld just before, so this
        // order has to stay.
        if (audit.size() == 4 && audit[3] == '9')
            audit.resize(3);
        put(r.slot(GLL_AUDIT), audit);
        put(r.slot(GLL_CURRENT_MONTH), "N");
    }
    put(r.slot(GLL_SOURCE_CLIENT), moduleClient(module));
    put(r.slot(GLL_SYSTEM_TIME), timeText ? timeText : "");
    put(r.slot(GLL_SYSTEM_DATE), dateText ? dateText : "");
}

void glreconcile_open(const char* folder, const char* client) {
    glreconcile_record().openOrCreate(
        name(folder, "glreconcile", client),
        {{GLRECONCILE_ACCOUNT_DATE_KEY, name(folder, "glreconcile_accountDate", client)},
         {GLRECONCILE_AUDIT_KEY, name(folder, "glreconcile_audit", client)},
         {GLRECONCILE_DATE_ID_KEY, name(folder, "glreconcile_dateID", client)},
         {GLRECONCILE_REFERENCE_KEY, name(folder, "glreconcile_sysReference", client)}},
        kReconcileSizeMessage);
}

void glreconcile_close() {
    // Relies on the kit numbers 18 to 22 being consecutive.
    for (int n = GLRECONCILE_FILE; n <= GLRECONCILE_REFERENCE_KEY; ++n)
        CLSFIL(n, 3);
}

void glreconcile_checkRecordSize() {
    glreconcile_record().checkSize(kReconcileSizeMessage, true);
}

// Follows the same order as gllive_saveRecord: the id and its key, then the other keys, then the
// data.
void glreconcile_saveRecord(int isNew) {
    CProceduralRecord& r = glreconcile_record();
    if (isNew) {
        r.beginNew();
        numberNew(r, GLR_SYSTEM_DATE, GLR_SYSTEM_ID, GLRECONCILE_DATE_ID_KEY, "GL Reconcile SysDate+ID Key");
        r.addAllKeys(1, GLRECONCILE_DATE_ID_KEY);
    } else {
        r.beginRewrite();
        r.addAllKeys(0);
    }
    r.packAndWrite();
}

int glreconcile_updateKey(int key, int mode) {
    return glreconcile_record().updateKey(key, mode);
}

// Replaces whatever the current reconciliation entry held, so an entry being edited must be saved
// first. The reconciled date, audit number and fiscal fields stay empty.
void glreconcile_addCheque(const ChequeListRecord& cheque, const char* systemDate, const char* systemTime,
                           const char* userName) {
    CProceduralRecord& r = glreconcile_record();
    r.clearSlots();
    // The bound is the slot size glreconcile_record passes. Of the values set below, the amount is
    // turned from cents into a negative decimal, so 150025 becomes -1500.25, and the employee
    // number goes into the Vendor Number slot.
    auto set = [&r](int field, const std::string& text) {
        text_copyBounded(r.slot(field), text.c_str(), 101);
    };
    set(GLR_ACCOUNT, cheque.bankAccount);
    set(GLR_AMOUNT, num_fixed(num_roundCents(cheque.amount * -0.01), 2));
    set(GLR_ENTRY_DATE, cheque.date);
    set(GLR_METHOD, "C");
    set(GLR_STATUS, "U");
    set(GLR_SOURCE_MODULE, "5");
    set(GLR_SOURCE_MODULE_NAME, "Payroll");
    set(GLR_SOURCE_TYPE, "C");
    set(GLR_SOURCE_TYPE_NAME, "Cheque");
    set(GLR_VENDOR, cheque.employee);
    set(GLR_SOURCE_CLIENT, g_session.currentClient);
    set(GLR_CURRENT_MONTH, "Y");
    set(GLR_CURRENT_YEAR, "Y");
    set(GLR_REFERENCE, cheque.chequeNumber);
    set(GLR_USER, userName ? userName : "");
    set(GLR_SYSTEM_TIME, systemTime ? systemTime : "");
    set(GLR_SYSTEM_DATE, systemDate ? systemDate : "");
    // Saved as new, so the System Date passed in selects the day under which the entry is
    // numbered.
    glreconcile_saveRecord(1);
}
