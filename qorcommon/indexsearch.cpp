/*
 * Looks up records in one data file of another module, driven by a search definition that names
 * the file, its layout, the searchable fields and the listed columns. A search first gathers
 * record addresses, either by walking a local index or by asking the application server, and then
 * reads those records locally to build the rows. The addresses are kept between searches together
 * with the field and text that produced them, so a longer type-ahead text can narrow them without
 * another index walk. Files are opened for one step and closed after it. The c-tree calls need an
 * ISAM session that the caller has already started.
 */
#include "indexsearch.h"

#include "ctreedb.h"
#include "glmast.h"
#include "hostconnection.h"
#include "isam.h"
#include "numtext.h"
#include "otherlayouts.h"
#include "text.h"
#include "textcase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

SearchFieldDef field(const char* title, int width, char type, int flags, const char* index, int match) {
    SearchFieldDef f;
    f.title = title;
    f.width = width;
    f.type = type;
    f.flags = flags;
    f.indexStem = index;
    f.matchColumn = match;
    return f;
}

SearchColumnDef column(int number, int width, char type, const char* title) {
    return SearchColumnDef{number, width, type, title};
}

constexpr int kKey = 0;
constexpr int kTypeAhead = -1;

std::string upper(std::string text) {
    for (char& c : text)
        c = text_upperAscii(c);
    return text;
}

// An empty pattern counts as held by every text; otherwise a find result above 0 is a hit. No case
// folding happens here, so callers pass both sides in the same case.
bool holds(const std::string& haystack, const std::string& pattern) {
    return pattern.empty() || text_findPattern(pattern.c_str(), haystack.c_str(), 1) > 0;
}

// The layout's key of the index stem; null when the layout has none of that name.
const KeyDef* keyOf(const FieldTable* layout, const std::string& stem) {
    if (!layout)
        return nullptr;
    // Keys are numbered from 1 up to and including keyCount, so entry 0 is not looked at.
    for (int k = 1; k <= layout->keyCount; ++k)
        if (stem == layout->keys[k].indexName)
            return &layout->keys[k];
    return nullptr;
}

} // namespace

// The state is created at the first call and lives as long as the process. Callers share this one
// object, so a change made through the reference is seen by an existing search object too.
IndexSearchState& indexsearch_state() {
    static IndexSearchState s;
    return s;
}

// The order of the two tests matters: the bits added by the first include SearchDisableInputs,
// which then triggers the second. Hidden fields alone, 0x002, become 0x03A and then 0x0FA, while
// SearchDisableInputs alone, 0x020, becomes 0x0E0.
int indexsearch_impliedOptions(int options) {
    if (options & SearchFieldsHidden)
        options |= 0x038;
    if (options & SearchDisableInputs)
        options |= 0x0C0;
    return options;
}

std::string indexsearch_shownPreset(const std::string& preset) {
    if (!preset.empty() && preset.back() == '?')
        return preset.substr(0, preset.size() - 1);
    return preset;
}

// A type without a case here, such as 1, comes back as the default definition with a null layout
// and no fields. CIndexSearch::search answers NoType for it before the layout is used.
SearchTypeDef indexsearch_typeDef(int type) {
    SearchTypeDef d;
    auto set = [&](const char* title, const char* stem, const FieldTable* layout, int keyField, bool server) {
        d.title = title;
        d.stem = stem;
        d.layout = layout;
        d.keyField = keyField;
        d.server = server;
    };
    switch (type) {
    case 2:
        set("Style Sheets", "invstym", &kInvStyMRecord, 38, true);
        // Flags 0x11 combine the server and upper-case bits, so the text may stand anywhere in the
        // key. Flags 0x12 combine the prefix and upper-case bits, so the key has to begin with the
        // text.
        d.fields = {field("Description", 25, '@', 0x11, "invstyd", kKey),
                    field("Style Sheet", 15, '@', 0x12, "invstyi", kKey),
                    field("Style Number", 6, '@', 0x11, "invstys", kKey)};
        d.columns = {column(38, 15, '@', "Style Sheet"), column(1, 25, '@', "Description"), column(2, 8, '@', "Style")};
        break;
    case 3:
        set("Purchase Orders", "invpoheader", &kInvPoHeaderRecord, 10, true);
        d.fields = {field("Vendor", 5, 'A', 0x12, "invpoheader_vendor", kKey)};
        d.columns = {column(3, 8, 'A', "Vendor"), column(10, 7, 'A', "Order"), column(9, 20, '@', "Comments")};
        break;
    // Key field -1 makes resultFor return the record address as text instead of a field of the
    // record.
    case 4:
        set("Alternate Addresses", "araddm", &kArAddMRecord, -1, false);
        d.fields = {field("Customer", 5, 'A', 0x12, "araddi", kKey)};
        d.columns = {column(1, 20, '@', "Name 1"), column(2, 20, '@', "Name 2"), column(3, 20, '@', "Address"),
                     column(5, 20, '@', "City"), column(8, 10, '@', "Phone")};
        break;
    // Both types share fields and columns; only the title, file, layout and index differ.
    case 5:
    case 6:
        if (type == 5)
            set("AR Product Codes", "arpcmast", &kArPcMastRecord, 18, false);
        else
            set("AP Product Codes", "appcmast", &kApPcMastRecord, 18, false);
        // As a type-ahead field, its text is looked for in the three listed columns. The index
        // only supplies the order in which records are visited.
        d.fields = {field("Search", 20, '@', 0x11, type == 5 ? "arpcidx" : "appcidx", kTypeAhead)};
        d.columns = {column(18, 10, 'A', "Product Code"), column(2, 25, '@', "Description"),
                     column(1, 10, 'E', "G/L Account")};
        break;
    case 7:
        set("Cost Designation", "invcdm", &kInvCdmRecord, 6, true);
        d.fields = {field("Designation", 5, '@', 0x11, "invcdi", kKey)};
        d.columns = {column(6, 10, 'A', "Designation"), column(1, 20, '@', "Description")};
        break;
    case 8:
        set("AR Invoices", "arov", &kArOvRecord, 1, true);
        d.fields = {field("Customer", 5, 'A', 0x12, "arcv", kKey)};
        d.columns = {column(1, 7, '@', "Invoice"), column(4, 10, 'C', "Amount Due"), column(2, 10, 'G', "Date")};
        break;
    case 9:
        set("AP Invoices", "apinvoice", &kApInvoiceRecord, 1, true);
        d.fields = {field("Vendor", 5, 'A', 0x12, "apinvoice_venddate", kKey)};
        d.columns = {column(1, 10, '@', "Invoice"), column(4, 10, 'C', "Amount Due"), column(3, 10, 'G', "Due Date")};
        break;
    case 10:
        set("GL Accounts", "glmast", &kGlMasterRecord, GLM_ACCOUNT, false);
        d.fields = {field("Search", 20, '@', 0x11, "glidx", kTypeAhead)};
        // Account has to stay the first column, because listCollected blanks cell 0 of a marked
        // row.
        d.columns = {column(GLM_ACCOUNT, 8, 'E', "Account"), column(GLM_TITLE, 23, '@', "Title")};
        break;
    case 11:
        set("Procedures", "arprocedure", &kArProcedureRecord, 1, false);
        // Match column 2 compares the text with the record's Description field, not with the key
        // of the index that is walked.
        d.fields = {field("Description", 20, '@', 0x11, "arprocedure_id", 2)};
        d.columns = {column(1, 9, 'A', "Procedure"), column(2, 25, '@', "Description")};
        break;
    case 12:
        set("Diagnostic Codes", "ardiagnose", &kArDiagnoseRecord, 1, false);
        d.fields = {field("Description", 20, '@', 0x11, "ardiagnose_id", 2)};
        d.columns = {column(1, 7, '@', "Code"), column(2, 25, '@', "Description")};
        break;
    case 13:
        set("Referral Doctors", "arrefdoc", &kArRefDocRecord, 1, false);
        d.fields = {field("Last Name", 15, '@', 0x11, "arrefdoc_name", 4)};
        d.columns = {column(1, 5, 'A', "ID"), column(3, 14, '@', "First Name"), column(4, 20, '@', "Last Name")};
        break;
    default:
        break;
    }
    return d;
}

struct CIndexSearch::Table {
    CQOR_CtreeDB db;
    int field = -1; // the search field whose index is key 1
};

// Holds a reference rather than a copy, so the state has to outlive this object.
CIndexSearch::CIndexSearch(const IndexSearchState& state) : state_(state) {}

CIndexSearch::~CIndexSearch() {
    closeTable();
    delete table_;
}

// Prepares the data file as file 0 and the field's index as key 1, then opens them. The set-up is
// redone only when another field is asked for, since key 1 belongs to one field. The field number
// must be valid for the definition's list, as it is used as an index unchecked.
bool CIndexSearch::openTable(int field) {
    const SearchTypeDef& d = state_.def;
    if (!table_)
        table_ = new Table;
    if (table_->field != field) {
        // Open files are closed before the reset, while the table object still knows them.
        closeTable();
        table_->db.Reset();
        table_->db.SetFile(0, d.stem.c_str());
        table_->db.SetFieldTable(d.layout);
        table_->db.SetRecordCache(true);
        if (const KeyDef* key = keyOf(d.layout, d.fields[static_cast<size_t>(field)].indexStem))
            table_->db.AddKey(1, key, "Search Index");
        table_->field = field;
    }
    // Files that are already open for this field are used as they are.
    if (table_->db.IsOpen(0))
        return true;
    return table_->db.OpenFiles(state_.dataPath.c_str(), state_.client.c_str());
}

// Does nothing without a table or with its files closed, so any step may call it. The set-up and
// its field number stay, and the next openTable for the same field only has to open the files.
void CIndexSearch::closeTable() {
    if (table_ && table_->db.IsOpen(0))
        table_->db.CloseFiles();
}

// Whether the current record's listed columns hold the text (each cut to 80 characters).
bool CIndexSearch::columnsHold(const std::string& text, int flags) {
    for (const SearchColumnDef& c : state_.def.columns) {
        std::string cell = std::string(table_->db.GetField(c.field)).substr(0, 80);
        if (flags & SearchFlagUpper)
            cell = upper(cell);
        if (holds(cell, text))
            return true;
    }
    return false;
}

// Fills collected_ with addresses in index order. A prefix field jumps to its first possible key
// and stops at the first that does not fit, while other fields walk the index from its start.
void CIndexSearch::collectLocal(int fieldIndex, const std::string& text) {
    const SearchFieldDef& f = state_.def.fields[static_cast<size_t>(fieldIndex)];
    collected_.clear();
    capped_ = false;
    if (!openTable(fieldIndex))
        return;
    const long keyLength = GETFIL(1, 0);
    // The buffer sizes never fall below one byte plus the spare ones, even if the reported length
    // is zero or negative.
    std::vector<char> key(static_cast<size_t>(std::max(keyLength, 1L)) + 8, '\0');
    std::vector<char> record(static_cast<size_t>(std::max(state_.def.layout->recordLength, 1)) + 1, '\0');
    // Returns false to end the walk. capped_ is set only when a match arrives with 600 already
    // stored, so exactly 600 matches still count as a complete collection.
    auto take = [&](long address) {
        if (static_cast<int>(collected_.size()) >= kSearchCollectMax) {
            capped_ = true;
            return false;
        }
        collected_.push_back(address);
        return true;
    };
    // A record that cannot be read is no match. After a good read the same address is made current
    // in the table object, because GetField takes its values from there.
    auto readable = [&](long address) {
        if (READREC(0, address, record.data()) != 0)
            return false;
        table_->db.SetRecordAddress(address);
        table_->db.ReadRecordCached();
        return true;
    };
    if (f.flags & SearchFlagPrefix) {
        std::string target = text;
        // The target is padded with zero bytes to the full key length, which places it at the
        // start of the keys sharing the prefix. With a key length of 5, "AB" becomes those two
        // letters and three zero bytes.
        target.resize(static_cast<size_t>(std::max(keyLength, static_cast<long>(text.size()))), '\0');
        for (long a = GTEKEY(1, target.data(), key.data()); a != 0; a = NXTKEY(1, key.data())) {
            std::string k(key.data(), static_cast<size_t>(std::min<long>(keyLength, static_cast<long>(key.size()))));
            if (f.flags & SearchFlagUpper)
                k = upper(k);
            // Keys come in index order, so the walk ends at the first one that does not begin with
            // the text. An empty text fits each key, and then only the cap or the end of the index
            // stops the walk.
            if (k.compare(0, text.size(), text) != 0)
                break;
            if (!take(a))
                break;
        }
    } else {
        for (long a = FRSKEY(1, key.data()); a != 0; a = NXTKEY(1, key.data())) {
            bool match = false;
            if (f.matchColumn == kTypeAhead) {
                // A type-ahead field collects the records whose listed columns hold the text, so
                // that the whole file stays reachable however many records there are.
                match = text.empty() || (readable(a) && columnsHold(text, f.flags));
            } else if (f.matchColumn == kKey) {
                std::string k(key.data(), static_cast<size_t>(std::min<long>(keyLength, static_cast<long>(key.size()))));
                // Ends the key at its first zero byte, so whatever follows in the fixed-length
                // buffer takes no part in the match.
                k = std::string(k.c_str());
                if (f.flags & SearchFlagUpper)
                    k = upper(k);
                match = holds(k, text);
            } else {
                // An empty text accepts the entry without reading its record.
                if (text.empty()) {
                    match = true;
                } else if (readable(a)) {
                    std::string value = table_->db.GetField(f.matchColumn);
                    if (f.flags & SearchFlagUpper)
                        value = upper(value);
                    match = holds(value, text);
                }
            }
            if (match && !take(a))
                break;
        }
    }
    closeTable();
    // Field and text are stored with the addresses, since search compares them with the next
    // request to decide whether the collection can be reused.
    collectedField_ = fieldIndex;
    collectedText_ = text;
}

// Gets the addresses from the application server, one decimal number per line. False means the
// request was refused, and the collection is then empty.
bool CIndexSearch::collectServer(int fieldIndex, const std::string& text) {
    const SearchFieldDef& f = state_.def.fields[static_cast<size_t>(fieldIndex)];
    collected_.clear();
    capped_ = false;
    std::string index = f.indexStem;
    // The client is appended to the index name after a dot: "invstyi" with client "abc" asks for
    // "invstyi.abc".
    if (!state_.client.empty())
        index += "." + state_.client;
    CHostConnection host;
    if (host.RequestSearchIndex(state_.product.c_str(), index.c_str(), text.c_str(), f.flags) != 0)
        return false;
    char line[CHostConnection::kLineSize];
    while (host.ReadLine(line, 0) > 0) {
        if (std::strncmp(line, "END", 3) == 0)
            break;
        // Reading goes on past the 600th address without storing more, so the reply is consumed up
        // to its END line before the host object is used again.
        if (static_cast<int>(collected_.size()) < kSearchCollectMax)
            collected_.push_back(std::strtol(line, nullptr, 10));
        else
            capped_ = true;
    }
    host.OpenSession(1);
    collectedField_ = fieldIndex;
    collectedText_ = text;
    return true;
}

// Reads each collected record and appends a row for those that pass the type's rules. The
// collection itself is left unchanged, which lets a later, longer text filter the same addresses
// again.
void CIndexSearch::listCollected(int fieldIndex, const std::string& text, std::vector<SearchRow>& rows) {
    const SearchTypeDef& d = state_.def;
    const SearchFieldDef& f = d.fields[static_cast<size_t>(fieldIndex)];
    const bool typeAhead = f.matchColumn == kTypeAhead;
    const bool gl = state_.type == 10;
    if (!openTable(fieldIndex))
        return;
    std::vector<char> record(static_cast<size_t>(std::max(d.layout->recordLength, 1)) + 1, '\0');
    // Each listing starts afresh: no type code is inherited from an earlier one.
    int lastTypeCode = -1;
    for (long address : collected_) {
        if (READREC(0, address, record.data()) != 0)
            continue;
        table_->db.SetRecordAddress(address);
        table_->db.ReadRecordCached();
        const int typeCode = gl ? std::atoi(table_->db.GetField(GLM_TYPE_CODE)) : 0;
        // Without a typed text, only codes 9 and 13 are listed, and a 13 is dropped if the last
        // listed code was also 13. Codes 13, 13, 9, 13 therefore give 13, 9, 13. Skipped records
        // do not change lastTypeCode, so 13, 5, 13 gives a single 13. With a typed text only code
        // 9 remains.
        if (gl && (text.empty() || !typeAhead)) {
            if (std::strstr(table_->db.GetField(GLM_TITLE), "FUTURE USE"))
                continue;
            if (typeCode != 9 && typeCode != 13)
                continue;
            if (typeCode == 13 && lastTypeCode == 13)
                continue;
            lastTypeCode = typeCode;
        } else if (gl && typeCode != 9) {
            continue;
        }
        // This test does the narrowing when search reuses an earlier collection, whose addresses
        // were gathered for a shorter text.
        if (typeAhead && !text.empty() && !columnsHold(text, f.flags))
            continue;
        SearchRow row;
        row.address = address;
        for (const SearchColumnDef& c : d.columns) {
            std::string cell = table_->db.GetField(c.field);
            // The column is recognised by its title, so renaming it would bring back the plain
            // field. The amount is the sum of fields 4, 7 and 9 for type 8, or 4, 8 and 10
            // otherwise, scaled by 0.01: 12000, -500 and 0 give 115.
            if (c.title == "Amount Due") {
                const bool ar = state_.type == 8;
                double sum = table_->db.GetFieldDouble(4) + table_->db.GetFieldDouble(ar ? 7 : 8) +
                             table_->db.GetFieldDouble(ar ? 9 : 10);
                char buffer[64];
                num_formatTrimmed(buffer, sum * 0.01);
                cell = buffer;
            }
            row.cells.push_back(cell);
        }
        if (gl && typeCode != 9) {
            row.marked = true;
            row.cells[0].clear();
        }
        rows.push_back(std::move(row));
    }
    closeTable();
}

// Picks one field, collects its addresses and lists them. Listed only means that the search ran;
// the rows may still be empty.
CIndexSearch::Outcome CIndexSearch::search(const std::vector<std::string>& texts, std::vector<SearchRow>& rows) {
    rows.clear();
    const SearchTypeDef& d = state_.def;
    if (!state_.defined || d.fields.empty())
        return NoType;
    int chosen = -1;
    // The loop does not stop at the first hit, so the last filled field wins: "A", "", "C"
    // searches field 2 and ignores field 0.
    for (size_t i = 0; i < d.fields.size() && i < texts.size(); ++i)
        if (!texts[i].empty())
            chosen = static_cast<int>(i);
    if (chosen < 0) {
        if (!(state_.options & SearchEmptyRunsFirst))
            return NothingFilled;
        chosen = 0;
    }
    const SearchFieldDef& f = d.fields[static_cast<size_t>(chosen)];
    std::string text = static_cast<size_t>(chosen) < texts.size() ? texts[static_cast<size_t>(chosen)] : "";
    // The text is folded once here, because the comparisons further down fold only the stored
    // side.
    if (f.flags & SearchFlagUpper)
        text = upper(text);
    if (d.server) {
        if (!collectServer(chosen, text))
            return ServerFailed;
    } else {
        // A later text of a type-ahead field is refined in memory only when every record it can
        // match is among those collected.
        const bool refine = f.matchColumn == kTypeAhead && collectedField_ == chosen && !capped_ &&
                            (collectedText_.empty() || text.find(collectedText_) != std::string::npos);
        // Addresses collected for "SM" serve "SMI" too, since it contains "SM", but "SA" needs a
        // new walk. collectedText_ stays "SM" during refinement, so going back from "SMI" to "SM"
        // also reuses them.
        if (!refine)
            collectLocal(chosen, text);
    }
    if (!collected_.empty())
        listCollected(chosen, text, rows);
    return Listed;
}

// Reads the chosen record again and returns its key field without trailing blanks. If the files
// cannot be opened the result is empty.
std::string CIndexSearch::resultFor(long address) {
    const SearchTypeDef& d = state_.def;
    if (d.keyField < 0)
        return std::to_string(address);
    // Stays with the field the table is already set up for, which spares a new set-up; any index
    // will do, as the record is read by address.
    int field = table_ && table_->field >= 0 ? table_->field : 0;
    if (!openTable(field))
        return std::string();
    table_->db.SetRecordAddress(address);
    table_->db.ReadRecord();
    std::string key = text_trimmedRight(table_->db.GetField(d.keyField));
    closeTable();
    return key;
}
