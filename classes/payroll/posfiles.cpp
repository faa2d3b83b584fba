/*
 * Lays out two point-of-sale files, ties three file classes to their record layouts and indexes,
 * and loads the methods of payment into memory. The layouts are built at compile time; each
 * constructor passes its file number, layout and keys to the CQOR_CtreeDB base. The layout of
 * invmop comes from kInvMopRecord instead. The invmop file must be open before its size check and
 * its load, and the check belongs first, because the load cuts fields out at offsets that only fit
 * a record of the expected length.
 */
#include "posfiles.h"

#include "fieldlayout.h"
#include "isam.h"
#include "msgseam.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The order of the add calls gives the field numbers and offsets, so a new field has to be taken
// out of Reserved: 3 + 30 + 30 + 40 + 60 + 5 = 168 bytes, and 99 more make 267.
constexpr auto kTermFields = [] {
    layout::Fields<7> f;
    f.add(3, 'A', "ID");
    f.add(30, '@', "Name");
    f.add(30, '@', "Model");
    f.add(40, '@', "Terminal ID");
    f.add(60, '@', "Address");
    f.add(5, 'B', "Port");
    // Declared 100 long, of which only 99 bytes lie inside the record.
    f.add(99, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kTermFields.defs.data(), 7) == kInvPayTermLength);
constexpr const FieldDef* T = kTermFields.defs.data();
constexpr KeyDef kTermKeys[] = {
    layout::unusedKeyZero(),
    layout::key(3, KeyAutoNumber, "invpayterm_id", {layout::segment(T, IPT_ID)}),
};

// The twenty fields before Terminal Response take 233 bytes; with its 250 and the 26 of the next
// five, Reserved starts at 509, and 509 + 224 = 733.
constexpr auto kLogFields = [] {
    layout::Fields<27> f;
    f.add(5, 'A', "ID");
    f.add(3, 'A', "Terminal ID");
    f.add(5, 'A', "Customer");
    f.add(10, '@', "Invoice");
    f.add(12, 'C', "Amount");
    f.add(2, 'B', "Payment Method");
    f.add(1, '@', "Approved");
    f.add(1, '@', "Transaction Type");
    f.add(1, '@', "Transaction Source");
    f.add(20, '@', "User Login");
    f.add(6, '@', "System Date");
    f.add(5, '@', "System Time");
    f.add(60, '@', "Terminal Message");
    f.add(30, '@', "Terminal Auth");
    f.add(20, '@', "Terminal Card");
    f.add(6, '@', "Terminal Date");
    f.add(4, '@', "Terminal Time");
    f.add(2, '@', "Terminal Entry Mode");
    f.add(20, '@', "Terminal Sequence");
    f.add(20, '@', "Terminal Reference");
    f.add(250, '@', "Terminal Response");
    f.add(6, 'B', "Duration");
    f.add(1, 'B', "Progress");
    f.add(3, 'B', "HBCount");
    f.add(8, '@', "Start Time");
    f.add(8, '@', "End Time");
    f.add(224, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kLogFields.defs.data(), 27) == kInvPayTermLogLength);
// The total width would still agree if one field grew and another shrank by as much; pinning two
// offsets catches such a shift before either of them.
static_assert(layout::offsetOf(kLogFields.defs.data(), IPL_TERMINAL_RESPONSE) == 233);
static_assert(layout::offsetOf(kLogFields.defs.data(), IPL_RESERVED) == 509);
constexpr const FieldDef* L = kLogFields.defs.data();
// The second key is 19 long for 5 + 10 bytes of segments: a key that allows duplicates has four
// more bytes, in which c-tree keeps the record's position.
constexpr KeyDef kLogKeys[] = {
    layout::unusedKeyZero(),
    layout::key(5, KeyAutoNumber, "invpaytermlog_id", {layout::segment(L, IPL_ID)}),
    layout::key(19, KeyDuplicates, "invpaytermlog_custInvoice",
                {layout::segment(L, IPL_CUSTOMER), layout::segment(L, IPL_INVOICE)}),
};

// Cuts field n out of the fixed-width record, ends it at the first NUL, then strips trailing
// spaces, so a field of blanks or zero bytes comes back empty. The record must be at least as long
// as the layout.
std::string fieldText(const std::vector<char>& record, int n) {
    const int offset = layout_fieldOffset(kInvMopRecord, n);
    std::string text(record.data() + offset, static_cast<size_t>(kInvMopRecord.fields[n].length));
    if (const size_t nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

// The second number counts the usable keys and leaves out the placeholder at index 0.
const FieldTable kInvPayTermRecord = {7, 1, kInvPayTermLength, T, kTermKeys};
const FieldTable kInvPayTermLogRecord = {27, 2, kInvPayTermLogLength, L, kLogKeys};

CInvMop::CInvMop() {
    SetFile(INVMOP_FILE, "invmop");
    SetFieldTable(&kInvMopRecord);
    AddKey(INVMOP_ID_NAME_KEY, &kInvMopRecord.keys[1], "INVMOP ID+Name Key");
    SetCreateWhenMissing(true);
}

// Does not ask for creation when the file is missing, as the other two classes do.
CInvPayTerm::CInvPayTerm() {
    SetFile(INVPAYTERM_FILE, "invpayterm");
    SetFieldTable(&kInvPayTermRecord);
    AddKey(INVPAYTERM_ID_KEY, &kTermKeys[1], "INV Payment Terminals ID");
}

CInvPayTermLog::CInvPayTermLog() {
    SetFile(INVPAYTERMLOG_FILE, "invpaytermlog");
    SetFieldTable(&kInvPayTermLogRecord);
    AddKey(INVPAYTERMLOG_ID_KEY, &kLogKeys[1], "PayTermLog ID");
    AddKey(INVPAYTERMLOG_CUST_INVOICE_KEY, &kLogKeys[2], "PayTermLog Cust+Invoice");
    SetCreateWhenMissing(true);
}

// Compares case-sensitively and skips methods without a terminal text. With "V" at positions 3 and
// 5, the letter 'V' gives 3.
int InvMopTable::positionOfCardKind(char letter) const {
    if (!letter)
        return 0;
    for (int p = 1; p <= highest && p <= kMax; ++p)
        if (!entries[p].paymentTerminal.empty() && entries[p].paymentTerminal[0] == letter)
            return p;
    return 0;
}

void invmop_checkHeaderSize() {
    const long actual = GETFIL(INVMOP_FILE, 0);
    if (actual == kInvMopLength)
        return;
    char text[160];
    std::snprintf(text, sizeof text, "INVMOP Header record Size is Incorrect (%ld)(%d)\n\nCall Tessaly Data", actual,
                  kInvMopLength);
    msg_box(text);
    std::exit(1);
}

// Starts from an empty table, so nothing of an earlier load survives. IDs may leave gaps: 1, 2 and
// 7 give highest 7 with blank entries at 3 to 6.
void invmop_loadTable(InvMopTable& table) {
    table = InvMopTable{};
    std::vector<char> record(kInvMopLength);
    char key[CQOR_CtreeDB::kKeyPart + 8];
    for (long address = FRSKEY(INVMOP_ID_NAME_KEY, key); address != 0; address = NXTKEY(INVMOP_ID_NAME_KEY, key)) {
        // Clears the previous record's bytes, so that none can show up in this one's fields.
        std::fill(record.begin(), record.end(), 0);
        if (READREC(INVMOP_FILE, address, record.data()) != 0)
            continue;
        const int id = std::atoi(fieldText(record, MOP_ID).c_str());
        // A blank or non-numeric ID reads as 0 and is dropped here, which also keeps the subscript
        // below inside the array.
        if (id < 1 || id > InvMopTable::kMax)
            continue;
        InvMopEntry& e = table.entries[id];
        e.name = fieldText(record, MOP_NAME);
        e.glAccount = fieldText(record, MOP_GL_ACCOUNT);
        e.usAccount = fieldText(record, MOP_US_ACCOUNT);
        e.bankDeposit = fieldText(record, MOP_BANK_DEPOSIT);
        e.paymentTerminal = fieldText(record, MOP_TERMINAL);
        e.systemFlag = fieldText(record, MOP_SYSTEM);
        e.paymentType = fieldText(record, MOP_PAYMENT_TYPE);
        if (id > table.highest)
            table.highest = id;
        if (!e.paymentTerminal.empty())
            table.anyTerminal = true;
    }
}

InvMopTable& invmop_table() {
    // Owned here: the methods of payment the last load found, read by the terminal window and
    // the cash screen.
    static InvMopTable table;
    return table;
}
