/*
 * Keeps one table's current record as field texts over a kit file with its indexes. A search sets
 * the current address and key text; a read fetches the image at that address and cuts it into
 * fields. A write builds each key twice, the old text from the image and the new one from the
 * fields, changes the indexes, then packs the fields into the image and stores it. An existing
 * record of fixed length must therefore be read before it is written. SetFieldTable and AddKey
 * come before OpenFiles. Writes and deletes run in one kit group.
 */
#include "ctreedb.h"

#include "datapath.h"
#include "dberror.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "sessionenvironment.h"
#include "text.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kSource = "classes/QOR_CtreeDB";
// The starting size of both record buffers, which hold one byte more as an end mark and grow for
// longer records.
constexpr size_t kImageSize = 8192;

// Owned by the table class: the full-name buffer shared by every table object.
std::string g_fullName;

char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string rightTrimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::string withoutLeadingZeros(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && s[i] == '0')
        ++i;
    return s.substr(i);
}

bool equalIgnoringCase(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (upperAscii(a[i]) != upperAscii(b[i]))
            return false;
    }
    return true;
}

// The text part of a key: a duplicates key ends in the record's 4-byte address.
int keyTextLength(const KeyDef* def) {
    // A duplicates key of length 14 has 10 bytes of text; a length below 4 gives 0 and not a
    // negative size.
    return std::max(0, def->keyLength - (def->kind == KeyDuplicates ? 4 : 0));
}

// Whether the key found starts with the text searched for (its first `compare` bytes; a
// shorter text must end where the key's text does).
bool keyStartsWith(const char* key, const char* text, size_t compare) {
    // With text "AB", compare 2 accepts any key that begins with "AB", while compare 5 also takes
    // in the zero byte after the text, so the key must end after "AB".
    return std::memcmp(key, text, std::min(compare, std::strlen(text) + 1)) == 0;
}

// Pads a search text low: blanks to the key text's length, then zero bytes the kit reads as
// the smallest continuation (also the address part of a duplicates key).
void padLow(char* target, const KeyDef* def) {
    // For "AB" and a duplicates key of 5 text bytes the target becomes "AB", three blanks and five
    // zero bytes, four for the address and one as end. The target needs room for five bytes beyond
    // its text.
    int textLength = keyTextLength(def);
    size_t n = std::strlen(target);
    for (size_t i = n; i < static_cast<size_t>(textLength) && i < CQOR_CtreeDB::kKeyPart; ++i)
        target[i] = ' ';
    std::memset(target +
                    std::min(static_cast<size_t>(textLength), static_cast<size_t>(CQOR_CtreeDB::kKeyPart)),
                0, 5);
}

// The next case variant: binary counting over the letters, upper case 0, lower case 1.
void nextCaseVariant(char* text, size_t length) {
    // "AB" goes to "Ab", "aB" and "ab", which is also ascending byte order, so a search by these
    // texts only moves forward. With no upper-case letter left the text stays as it is.
    bool anyUpper = false;
    for (size_t i = 0; i < length; ++i)
        anyUpper |= text[i] >= 'A' && text[i] <= 'Z';
    if (!anyUpper)
        return;
    for (size_t i = length; i-- > 0;) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            text[i] = lowerAscii(c);
            return;
        }
        if (c >= 'a' && c <= 'z')
            text[i] = upperAscii(c);
    }
}

std::string numericKeyText(const std::string& s) {
    // Cutting the leading zeros and padding to 15 bytes makes "000123" and "123" the same key.
    std::string t = withoutLeadingZeros(s);
    t.resize(15, ' ');
    return t;
}

} // namespace

CQOR_CtreeDB::CQOR_CtreeDB() {
    Reset();
}

CQOR_CtreeDB::~CQOR_CtreeDB() = default;

// Forgets the declarations, fields and cache without closing anything. The file and key numbers go
// too, so CloseFiles has to come first on an open table.
void CQOR_CtreeDB::Reset() {
    m_address = 0;
    std::memset(m_currentKey, 0, sizeof m_currentKey);
    m_fields.clear();
    m_createWhenMissing = false;
    m_variable = false;
    m_fileNumber = -1;
    m_tableName.clear();
    m_keys.clear();
    m_varFields.clear();
    m_fieldDefs.clear();
    m_traceLevel = 0;
    m_traceFile = nullptr;
    m_table = nullptr;
    m_dataPath.clear();
    m_client.clear();
    m_image.assign(kImageSize + 1, '\0');
    m_readBuffer.assign(kImageSize + 1, '\0');
    m_imageDirty = 0;
    m_readDirty = 0;
    m_readLength = 0;
    m_errorCallback = nullptr;
    m_cacheOn = false;
    m_cache.clear();
    std::memset(m_lastSearch, 0, sizeof m_lastSearch);
    m_errorCount = 0;
    m_autoNumberOverflow = false;
}

void CQOR_CtreeDB::SetFile(int fileNumber, const char* name) {
    m_fileNumber = fileNumber;
    m_tableName = std::string(name ? name : "").substr(0, kTextMax);
}

void CQOR_CtreeDB::SetFieldTable(const FieldTable* table) {
    m_table = table;
    // One slot more than there are fields: fields count from 1, and slot 0 stays unused.
    m_fields.assign(table ? table->fieldCount + 1 : 0, std::string());
    m_fieldDefs.assign(table ? table->fieldCount + 1 : 0, FieldDef{});
    m_varFields.clear();
    m_fixedOffsets.clear();
    m_variable = table && table->recordLength == -1;
    if (!table)
        return;
    for (int i = 1; i <= table->fieldCount; ++i) {
        m_fieldDefs[i] = table->fields[i];
        if (table->fields[i].type == '^') {
            // For a '^' field the table's length is the number of the field that holds its size.
            // Its own width is 0 until SplitImage or Pack sets it for the record at hand.
            m_varFields.emplace_back(i, table->fields[i].length);
            m_fieldDefs[i].length = 0;
        }
    }
}

int CQOR_CtreeDB::AddKey(int keyNumber, const KeyDef* key, const char* description) {
    // A key number declared twice keeps its first definition, and its position is returned again.
    // The definition is kept by pointer, so it must outlive this object.
    int at = KeyPosition(keyNumber);
    if (at >= 0)
        return at;
    if (static_cast<int>(m_keys.size()) >= kMaxKeys)
        return -1;
    m_keys.push_back({keyNumber, key, std::string(description ? description : "").substr(0, kTextMax)});
    return static_cast<int>(m_keys.size()) - 1;
}

void CQOR_CtreeDB::SetTrace(int level, FILE* file) {
    m_traceLevel = level;
    m_traceFile = file;
}

void CQOR_CtreeDB::Trace(const std::string& line) {
    if (m_traceFile) {
        std::fprintf(m_traceFile, "%s\n", line.c_str());
        std::fflush(m_traceFile);
    } else {
        msg_box(line);
    }
}

int CQOR_CtreeDB::KeyPosition(int key) const {
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i].number == key)
            return static_cast<int>(i);
    }
    return -1;
}

const KeyDef* CQOR_CtreeDB::FindKeyDef(int key) {
    int at = KeyPosition(key);
    return at < 0 ? nullptr : m_keys[static_cast<size_t>(at)].def;
}

const KeyDef* CQOR_CtreeDB::SearchKeyDef(int key) {
    const KeyDef* def = FindKeyDef(key);
    if (!def) {
        if (m_traceLevel >= 1)
            Trace("Could not load key definition");
        // An unknown key number ends the search like a text not found, with address 0.
        m_address = 0;
    }
    return def;
}

int CQOR_CtreeDB::GetKeyNumber(int position) {
    if (position < 0 || position >= static_cast<int>(m_keys.size()))
        return -1;
    return m_keys[static_cast<size_t>(position)].number;
}

// ---- files

const char* CQOR_CtreeDB::FullFileName(const char* stem) {
    bool ownPath = !m_dataPath.empty();
    // A path given to this table wins over the data path set up for the program, and that over the
    // session's.
    std::string dir = ownPath ? m_dataPath : (db_isSetUp() ? db_dataDirectory() : g_session.payPath);
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\')
        dir += '/';
    std::string name = dir + (stem ? stem : "");
    // Stem "armast" and client "01" in "/data" give "/data/armast.01". The client is left off only
    // when the table has its own path and no client was given.
    if (!ownPath || !m_client.empty()) {
        std::string client =
            !m_client.empty() ? m_client : (db_isSetUp() ? db_client() : g_session.payClient);
        if (name.empty() || name.back() != '.')
            name += '.';
        name += client;
    }
    // The text is shared by all tables and the next call for any of them replaces it, so OpenFiles
    // copies each name before it asks for another.
    g_fullName = name;
    return g_fullName.c_str();
}

bool CQOR_CtreeDB::FileExists(const char* path, const char* client) {
    // The path and client given here stay in force for later calls on this table.
    m_dataPath = path ? path : "";
    m_client = std::string(client ? client : "").substr(0, 20);
    struct stat st {};
    return stat(FullFileName(m_tableName.c_str()), &st) == 0;
}

bool CQOR_CtreeDB::OpenFiles(const char* path, const char* client) {
    m_dataPath = std::string(path ? path : "").substr(0, 511);
    m_client = std::string(client ? client : "").substr(0, 20);
    if (m_traceLevel >= 1)
        Trace("OpenFiles Client:" + m_client + " Path:" + m_dataPath);
    if (m_createWhenMissing && m_table) {
        std::string dataName = FullFileName(m_tableName.c_str());
        if (m_traceLevel >= 1)
            Trace("OpenFiles Checking:" + dataName);
        struct stat st {};
        bool created = false;
        if (stat(dataName.c_str(), &st) != 0) {
            if (m_traceLevel >= 1)
                Trace("OpenFiles Create:" + dataName);
            // A variable table has no record length of its own, so the length comes from its fixed
            // fields and the texts now held.
            int length = m_variable ? PackedLength() : m_table->recordLength;
            if (CREDAT(m_fileNumber, dataName.c_str(), length, 0, m_variable ? 7 : 3) != 0)
                return ReportError(dataName.c_str(), 2, kSource), false;
            CLSFIL(m_fileNumber, 3);
            created = true;
        }
        // A program stopped while it created the files leaves an empty data file without some
        // of its indexes: they are made now, as they would have been.
        bool empty = created;
        for (const DeclaredKey& k : m_keys) {
            std::string indexName = FullFileName(k.def->indexName);
            if (stat(indexName.c_str(), &st) == 0)
                continue;
            if (!empty && OPNFIL(m_fileNumber, dataName.c_str(), m_variable ? 7 : 3) == 0) {
                // A count of 0 means empty only without a kit error, since an error could look the
                // same.
                empty = DATENT(m_fileNumber) == 0 && isam_error() == 0;
                CLSFIL(m_fileNumber, 3);
            }
            if (!empty)
                break; // an index missing beside records: the open reports it
            if (m_traceLevel >= 1)
                Trace("OpenFiles Create:" + indexName);
            if (CREIDX(k.number, indexName.c_str(), k.def->keyLength, 0, k.def->kind == KeyDuplicates ? 1 : 0, 0, 0,
                       3) != 0)
                return ReportError(indexName.c_str(), 2, kSource), false;
            CLSFIL(k.number, 3);
        }
    }
    std::string dataName = FullFileName(m_tableName.c_str());
    if (m_traceLevel >= 1)
        Trace("OpenFiles Open:" + dataName);
    if (OPNFIL(m_fileNumber, dataName.c_str(), m_variable ? 7 : 3) != 0)
        return ReportError(dataName.c_str(), 2, kSource), false;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        std::string indexName = FullFileName(m_keys[i].def->indexName);
        if (m_traceLevel >= 1)
            Trace("OpenFiles Open:" + indexName);
        if (OPNFIL(m_keys[i].number, indexName.c_str(), 3) == 0) {
            // The index keeps how its texts are made, for the kit's checks and rebuilds; a file
            // that cannot be written (a read-only copy) just goes without.
            isam_setKeyLayout(m_keys[i].number, KeyLayout(m_keys[i].def).c_str());
        } else {
            ReportError(indexName.c_str(), 2, kSource);
            // A half-opened table closes again what it opened, so that it can be opened later.
            CLSFIL(m_fileNumber, 3);
            // Only the indexes before this one were opened; the failed one is not closed.
            for (size_t j = 0; j < i; ++j)
                CLSFIL(m_keys[j].number, 3);
            return false;
        }
    }
    if (m_traceLevel >= 1)
        Trace("OpenFiles Opened:" + std::to_string(m_keys.size() + 1) + " Files");
    // CheckRecordSize returns nothing, so a rise in the error count shows that the size was wrong.
    // The result is then false, but the files stay open.
    int errors = m_errorCount;
    CheckRecordSize();
    return m_errorCount == errors;
}

std::string CQOR_CtreeDB::KeyLayout(const KeyDef* def) const {
    if (!def || !m_table)
        return {};
    // The layout lists places in the record as offset+length pairs, such as "10+5,2+3", with "n:"
    // in front for a numeric text key. It has to name the same bytes in the same order as BuildKey
    // uses.
    std::string layout = def->kind == KeyNumericText ? "n:" : "";
    bool first = true;
    for (int s = 0; s < def->segmentCount && s < 6; ++s) {
        const KeySegment& seg = def->segments[s];
        int field = seg.field;
        if (field < 1 || field > FieldCount())
            continue;
        for (int i = 1; i <= field; ++i) {
            if (FieldType(i) == '^')
                return {}; // behind a value of its own length: no fixed place in the record
        }
        int fieldOffset = FieldOffset(field);
        int width = m_fieldDefs[field].length;
        std::vector<std::pair<int, int>> parts;
        // The date's last two bytes are the year and go first, as in BuildKey: a date field at
        // offset 20 gives "24+2,20+4". A two-byte segment is skipped, because the date's other
        // segment stands for the whole date.
        if (FieldType(field) == 'G' && width == 6) {
            if (seg.length == 2)
                continue;
            parts = {{fieldOffset + 4, 2}, {fieldOffset, 4}};
        } else {
            // Segment offsets count from the record's start. A segment at 12 with length 10, in a
            // field at 10 that is 6 wide, starts 2 bytes in and is cut to 4, giving "12+4".
            int from = std::max(0, seg.offset - fieldOffset);
            int length = std::max(0, std::min(seg.length, width - from));
            parts = {{fieldOffset + from, length}};
        }
        for (const auto& [offset, length] : parts) {
            layout += (first ? "" : ",") + std::to_string(offset) + "+" + std::to_string(length);
            first = false;
        }
    }
    return layout;
}

bool CQOR_CtreeDB::IsOpen(int fileNumber) {
    return GETFIL(fileNumber == -1 ? m_fileNumber : fileNumber, 3) != -1;
}

void CQOR_CtreeDB::CheckRecordSize() {
    if (m_variable || !m_table)
        return;
    long actual = GETFIL(m_fileNumber, 0);
    if (actual != m_table->recordLength) {
        char text[300];
        std::snprintf(text, sizeof text,
                      "%s record Size is Incorrect (Expected:%d Actual:%ld)\n\nCall Tessaly Data",
                      m_tableName.c_str(), m_table->recordLength, actual);
        ReportError(text, 2, kSource);
    }
}

void CQOR_CtreeDB::CloseFiles() {
    CLSFIL(m_fileNumber, 3);
    for (const DeclaredKey& k : m_keys)
        CLSFIL(k.number, 3);
}

// ---- fields

char CQOR_CtreeDB::FieldType(int field) const {
    return static_cast<char>(m_fieldDefs[field].type);
}

int CQOR_CtreeDB::FieldWidth(int field) const {
    if (FieldType(field) == '^')
        return static_cast<int>(m_fields[field].size());
    return m_fieldDefs[field].length;
}

int CQOR_CtreeDB::FieldOffset(int field) const {
    // Adds up the current widths of the fields before it. In a table with '^' fields the result
    // holds only for the record whose lengths were set last.
    int offset = 0;
    for (int i = 1; i < field; ++i)
        offset += m_fieldDefs[i].length;
    return offset;
}

const char* CQOR_CtreeDB::GetField(int field) {
    if (field < 1 || field > FieldCount())
        return "";
    return m_fields[field].c_str();
}

int CQOR_CtreeDB::GetFieldInt(int field) {
    return std::atoi(GetField(field));
}
namespace {

// A plain amount ("-1234.56": a sign, at most 15 digits, a point) read without strtod: its digits
// and the power of ten are exact doubles, and one division rounds as strtod rounds, so the value
// is the same to the last bit. False for any other text.
bool plainAmount(std::string_view text, double& value) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+'))
        ++p;
    long long digits = 0;
    int count = 0, decimals = 0;
    bool point = false, any = false;
    for (; p != end; ++p) {
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        // A second point ends up here and is refused like any other character. Fifteen digits stay
        // below 2 to the power 53, so the whole number fits a double exactly.
        if (*p < '0' || *p > '9' || ++count > 15)
            return false;
        digits = digits * 10 + (*p - '0');
        decimals += point;
        any = true;
    }
    if (!any)
        return false;
    static constexpr double kTens[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // "-1234.56" arrives as 123456 with 2 decimals: 123456 / 100 is 1234.56, and the sign goes on
    // last.
    value = static_cast<double>(digits) / kTens[decimals];
    if (negative)
        value = -value;
    return true;
}

// A field's text (no zero byte in it) as an amount.
double amountOf(std::string_view text) {
    double value = 0;
    return plainAmount(text, value) ? value : num_parse(std::string(text));
}

} // namespace

double CQOR_CtreeDB::GetFieldDouble(int field) {
    return amountOf(GetField(field));
}

void CQOR_CtreeDB::SetField(int field, const char* text) {
    if (field < 1 || field > FieldCount())
        return;
    std::string t = text ? text : "";
    // A text longer than its field is cut here already, so the field reads back as it will be
    // stored; a '^' field keeps the full length.
    if (FieldType(field) != '^' && t.size() > static_cast<size_t>(m_fieldDefs[field].length))
        t.resize(static_cast<size_t>(m_fieldDefs[field].length));
    m_fields[field] = t;
}

void CQOR_CtreeDB::SetFieldInt(int field, int value) {
    SetField(field, std::to_string(value).c_str());
}

void CQOR_CtreeDB::SetFieldDouble(int field, double value, int decimals) {
    SetField(field, num_fixed(value, decimals).c_str());
}

double CQOR_CtreeDB::AddToField(int field, double amount, int decimals) {
    // The returned sum still has all its places, while the field keeps only the given decimals, so
    // the next addition starts from the shortened amount.
    double sum = GetFieldDouble(field) + amount;
    SetFieldDouble(field, sum, decimals);
    return sum;
}

int CQOR_CtreeDB::AddFieldInt(int field, int amount) {
    int sum = GetFieldInt(field) + amount;
    SetFieldInt(field, sum);
    return sum;
}

void CQOR_CtreeDB::ClearFields() {
    for (std::string& f : m_fields)
        f.clear();
}

const char* CQOR_CtreeDB::GetFieldNoZeros(int field) {
    const char* text = GetField(field);
    while (*text == '0')
        ++text;
    return text;
}

bool CQOR_CtreeDB::IsFieldEmpty(int field) {
    if (field < 1 || field > FieldCount())
        return true;
    // Trailing blanks are removed from the stored field itself, not just for the test.
    m_fields[field] = rightTrimmed(m_fields[field]);
    if (m_fields[field].empty())
        return true;
    char type = FieldType(field);
    // In these two types an amount of zero counts as empty, so "0.00" is empty here but "0" in an
    // 'A' field is not.
    if (type == 'B' || type == 'C')
        return std::fabs(num_parse(m_fields[field])) < 0.00001;
    return false;
}

// ---- records

// Zeroes a buffer whose bytes from dirty on are known to be zero: a record read clears only what
// the read before it wrote, not the whole 8 KB image.
static void clearDirty(std::vector<char>& buffer, size_t& dirty) {
    std::fill(buffer.begin(), buffer.begin() + static_cast<long>(std::min(dirty, buffer.size())), '\0');
    dirty = 0;
}

bool CQOR_CtreeDB::ReadImage() {
    clearDirty(m_readBuffer, m_readDirty);
    bool ok = false;
    if (m_variable) {
        long length = GTVLEN(m_fileNumber, m_address);
        if (length > 0) {
            if (m_readBuffer.size() < static_cast<size_t>(length) + 1)
                m_readBuffer.assign(static_cast<size_t>(length) + 1, '\0');
            m_readDirty = static_cast<size_t>(length);
            ok = REDVREC(m_fileNumber, m_address, m_readBuffer.data(), static_cast<unsigned>(length)) == 0;
            m_readLength = ok ? static_cast<int>(length) : 0;
        } else {
            // The deleted mark is set by hand, so that IsDeletedImage is true for an address
            // without a variable record.
            m_readBuffer[0] = static_cast<char>(0xFF);
            m_readDirty = 1;
            m_readLength = 0;
        }
    } else if (m_table) {
        // The kit reads the file's record length, which differs from the layout's in a file that
        // failed the size check.
        long fileLength = GETFIL(m_fileNumber, 0);
        if (fileLength > 0 && m_readBuffer.size() < static_cast<size_t>(fileLength) + 1)
            m_readBuffer.assign(static_cast<size_t>(fileLength) + 1, '\0');
        // Set before the read, so that even a failed read's bytes are cleared next time. Without a
        // known length the whole buffer counts as written.
        m_readDirty = fileLength > 0 ? static_cast<size_t>(fileLength) : m_readBuffer.size();
        ok = READREC(m_fileNumber, m_address, m_readBuffer.data()) == 0;
        m_readLength = ok ? m_table->recordLength : 0;
    }
    if (m_image.size() < m_readBuffer.size())
        m_image.resize(m_readBuffer.size());
    clearDirty(m_image, m_imageDirty);
    // A failed read leaves empty fields; the read buffer keeps the kit's deleted mark.
    if (ok) {
        std::memcpy(m_image.data(), m_readBuffer.data(), static_cast<size_t>(m_readLength));
        m_imageDirty = static_cast<size_t>(m_readLength);
    }
    return ok;
}

void CQOR_CtreeDB::SplitImage(int mode) {
    if (!m_table)
        return;
    // '^' fields take this record's length from their size fields.
    for (const auto& [field, sizeField] : m_varFields) {
        // The list is in field order, so a size field that lies behind an earlier '^' field is
        // found with that field's new length. A size text that is no number gives 0.
        int sizeOffset = FieldOffset(sizeField);
        std::string sizeText(m_image.data() + sizeOffset, static_cast<size_t>(m_fieldDefs[sizeField].length));
        m_fieldDefs[field].length = std::max(0, std::atoi(sizeText.c_str()));
    }
    int offset = 0;
    for (int i = 1; i <= m_table->fieldCount; ++i) {
        SplitField(i, offset, mode);
        offset += m_fieldDefs[i].length;
    }
}

// The field's text in an image of `length` bytes: up to a zero byte, without trailing blanks
// from mode 1 on and without the leading zeros of an 'A' field in mode 2.
std::string_view CQOR_CtreeDB::CutField(const char* image, int length, int field, int offset,
                                        int mode) const {
    const int width = m_fieldDefs[field].length;
    const char* at = image;
    size_t from = 0, size = 0;
    if (offset < length) {
        // A field partly beyond the record's end gets only the bytes there are: offset 38 and
        // width 6 in 40 bytes leaves 2. One wholly beyond is empty.
        int avail = std::min(width, length - offset);
        at += offset;
        size = strnlen(at, static_cast<size_t>(avail));
    }
    if (mode >= 1) {
        while (size > 0 && at[size - 1] == ' ')
            --size;
    }
    if (mode == 2 && FieldType(field) == 'A') {
        while (from < size && at[from] == '0')
            ++from;
    }
    // A view into the caller's image, without a copy: it is lost when the image changes.
    return std::string_view(at + from, size - from);
}

// The field's text is cut in place from the image: a record walk splits every record it reads.
void CQOR_CtreeDB::SplitField(int field, int offset, int mode) {
    m_fields[field].assign(CutField(m_image.data(), m_readLength, field, offset, mode));
}

const std::vector<int>& CQOR_CtreeDB::FixedOffsets() {
    // Without variable-length fields every record has the same offsets.
    if (m_fixedOffsets.size() != static_cast<size_t>(m_table->fieldCount) + 1) {
        // Slot 0 is a filler, so a field's number is its index. SetFieldTable empties the list,
        // and the size test then builds it anew.
        m_fixedOffsets.assign(1, 0);
        for (int i = 1; i <= m_table->fieldCount; ++i)
            m_fixedOffsets.push_back(FieldOffset(i));
    }
    return m_fixedOffsets;
}

void CQOR_CtreeDB::ReadFields(std::initializer_list<int> fields) {
    // Offsets move with each record in a table with '^' fields, so the whole record is read and
    // split instead.
    if (!m_table || !m_varFields.empty()) {
        ReadRecord(1);
        return;
    }
    bool ok = ReadImage();
    const std::vector<int>& offsets = FixedOffsets();
    // Fields not asked for keep their texts from before, perhaps of another record. Writing the
    // record after such a read would store them, so ReadRecord belongs before a write.
    for (int field : fields) {
        if (field >= 1 && field <= m_table->fieldCount)
            SplitField(field, offsets[static_cast<size_t>(field)], 1);
    }
    if (ok && m_cacheOn)
        m_cache[m_address] = std::string(m_image.data(), static_cast<size_t>(m_readLength));
}

std::string_view CQOR_CtreeDB::FieldText(std::string_view image, int field) {
    // Cuts from the image passed in and leaves the current record alone, so a walk can look at
    // fields without reading them into the object.
    if (!m_table || !m_varFields.empty() || field < 1 || field > m_table->fieldCount)
        return std::string_view();
    // A walk cuts a few fields of every record: the offsets are made once.
    const int offset = static_cast<size_t>(field) < m_fixedOffsets.size()
                           ? m_fixedOffsets[static_cast<size_t>(field)]
                           : FixedOffsets()[static_cast<size_t>(field)];
    return CutField(image.data(), static_cast<int>(image.size()), field, offset, 1);
}

double CQOR_CtreeDB::FieldAmount(std::string_view image, int field) {
    return amountOf(FieldText(image, field));
}

void CQOR_CtreeDB::ReadRecord(int mode) {
    // A failed read leaves every field empty and puts nothing in the cache.
    bool ok = ReadImage();
    SplitImage(mode);
    if (ok && m_cacheOn)
        m_cache[m_address] = std::string(m_image.data(), static_cast<size_t>(m_readLength));
}

void CQOR_CtreeDB::ReadRecordCached() {
    auto it = m_cache.find(m_address);
    if (it == m_cache.end()) {
        bool on = m_cacheOn;
        // The cache is switched on for this one read, so the record is kept even when caching is
        // off for the table.
        m_cacheOn = true;
        ReadRecord(1);
        m_cacheOn = on;
        return;
    }
    // A hit never goes to the file: a change made by another program stays unseen until
    // ForgetCachedRecord or ClearCache.
    const std::string& image = it->second;
    if (m_image.size() < image.size() + 1)
        m_image.resize(image.size() + 1);
    if (m_readBuffer.size() < image.size() + 1)
        m_readBuffer.resize(image.size() + 1);
    clearDirty(m_image, m_imageDirty);
    std::memcpy(m_image.data(), image.data(), image.size());
    m_imageDirty = image.size();
    std::memcpy(m_readBuffer.data(), image.data(), image.size());
    // The read buffer was not cleared first, so bytes of a longer earlier record may lie behind
    // this one; the larger mark makes the next read clear them too.
    m_readDirty = std::max(m_readDirty, image.size());
    m_readLength = static_cast<int>(image.size());
    SplitImage(1);
}

void CQOR_CtreeDB::ForgetCachedRecord(long address) {
    m_cache.erase(address);
}
void CQOR_CtreeDB::ClearCache() {
    m_cache.clear();
}

int CQOR_CtreeDB::PackedLength() const {
    int length = 0;
    for (int i = 1; i <= FieldCount(); ++i)
        length += FieldType(i) == '^' ? static_cast<int>(m_fields[i].size()) : m_fieldDefs[i].length;
    return std::max(length, m_table ? m_table->recordLength : 0);
}

void CQOR_CtreeDB::Pack() {
    // '^' fields are as long as their text, written into their size fields.
    for (const auto& [field, sizeField] : m_varFields) {
        // Widths are set before anything is laid out, since every later field moves with them: a
        // text of 12 bytes gets width 12 and the size text "12".
        m_fieldDefs[field].length = static_cast<int>(m_fields[field].size());
        SetField(sizeField, std::to_string(m_fields[field].size()).c_str());
    }
    size_t length = static_cast<size_t>(PackedLength());
    if (m_image.size() < std::max(length, kImageSize) + 1)
        m_image.resize(std::max(length, kImageSize) + 1);
    // Blanks first, so that a short field is padded and no byte of the record before stays behind.
    std::fill(m_image.begin(), m_image.begin() + static_cast<long>(std::max(length, kImageSize)), ' ');
    m_imageDirty = std::max(m_imageDirty, std::max(length, kImageSize));
    int offset = 0;
    for (int i = 1; i <= FieldCount(); ++i) {
        int width = m_fieldDefs[i].length;
        const std::string& text = m_fields[i];
        std::memcpy(m_image.data() + offset, text.data(), std::min(text.size(), static_cast<size_t>(width)));
        offset += width;
    }
}

bool CQOR_CtreeDB::AutoNumber(const DeclaredKey& key) {
    const KeySegment& seg = key.def->segments[0];
    int field = seg.field;
    int width = m_fieldDefs[field].length;
    char found[kKeyPart + 8] = {};
    // An empty index starts from zeros, so the first record gets 1 in its last place.
    std::string last;
    if (LSTKEY(key.number, found) != 0)
        last.assign(found, static_cast<size_t>(std::min(width, seg.length)));
    else
        last.assign(static_cast<size_t>(width), '0');
    last.resize(static_cast<size_t>(width), '0');
    if (FieldType(field) == 'B') {
        long next = std::atol(last.c_str()) + 1;
        char text[64];
        // In width 5, "00041" becomes "00042"; 99999 would need six digits and is refused.
        std::snprintf(text, sizeof text, "%0*ld", width, next);
        if (static_cast<int>(std::strlen(text)) > width)
            return false; // the next number does not fit the field
        m_fields[field] = text;
        return true;
    }
    bool isA = FieldType(field) == 'A';
    // Counts from the last place with digits, then upper-case, then lower-case letters, which is
    // also their byte order, so the new number sorts last: "0009" becomes "000A", and "000Z"
    // becomes "000a". In an 'A' field 'Z' carries instead, giving "0010".
    for (int i = width - 1; i >= 0; --i) {
        char& c = last[static_cast<size_t>(i)];
        if ((c >= '0' && c <= '8') || (c >= 'A' && c <= 'Y') || (c >= 'a' && c <= 'y')) {
            ++c;
            m_fields[field] = last;
            return true;
        }
        if (c == '9') {
            c = 'A';
            m_fields[field] = last;
            return true;
        }
        if (c == 'Z' && !isA) {
            c = 'a';
            m_fields[field] = last;
            return true;
        }
        if (c == 'Z' || c == 'z') {
            c = '0'; // and carry
            continue;
        }
        c = '1'; // any other character counts as '0'
        m_fields[field] = last;
        return true;
    }
    return false; // carried off the front
}

// Fills two slots of kKeyPart bytes, the old text from the image and the new one from the fields.
// Mode 1, for a new record, first lets an auto-number key put its next number into the field, so
// the new text and the packed record both have it.
void CQOR_CtreeDB::BuildKey(int key, int mode, char* out) {
    int at = KeyPosition(key);
    if (at < 0 || !out)
        return;
    const DeclaredKey& k = m_keys[static_cast<size_t>(at)];
    const KeyDef* def = k.def;
    m_autoNumberOverflow = false;
    if (mode == 1 && def->kind == KeyAutoNumber && def->segmentCount == 1) {
        if (!AutoNumber(k))
            m_autoNumberOverflow = true;
    }
    std::string oldText, newText;
    for (int s = 0; s < def->segmentCount && s < 6; ++s) {
        const KeySegment& seg = def->segments[s];
        int field = seg.field;
        if (field < 1 || field > FieldCount())
            continue;
        int fieldOffset = FieldOffset(field);
        int width = m_fieldDefs[field].length;
        std::string stored(m_image.data() + fieldOffset, static_cast<size_t>(width));
        // Cut at a zero byte and padded with blanks, so that an image with zeros behind the text
        // gives the same key as the field does.
        stored.resize(strnlen(stored.c_str(), stored.size()));
        stored.resize(static_cast<size_t>(width), ' ');
        std::string current = m_fields[field];
        current.resize(static_cast<size_t>(width), ' ');
        if (FieldType(field) == 'G' && width == 6) {
            if (seg.length == 2)
                continue; // the year segment: the date is written whole, year first
            // A date stored as "031526" gives "260315", so the index sorts by year, then month and
            // day.
            oldText += stored.substr(4, 2) + stored.substr(0, 4);
            newText += current.substr(4, 2) + current.substr(0, 4);
            continue;
        }
        size_t from = static_cast<size_t>(std::max(0, seg.offset - fieldOffset));
        size_t length = static_cast<size_t>(seg.length);
        oldText += from < stored.size() ? stored.substr(from, length) : std::string();
        newText += from < current.size() ? current.substr(from, length) : std::string();
    }
    if (def->kind == KeyNumericText) {
        oldText = numericKeyText(oldText);
        newText = numericKeyText(newText);
    } else {
        // Blank-padded to the key text's length, as the searches pad their targets.
        size_t textLength = static_cast<size_t>(keyTextLength(def));
        if (oldText.size() < textLength)
            oldText.resize(textLength, ' ');
        if (newText.size() < textLength)
            newText.resize(textLength, ' ');
    }
    std::memset(out, 0, 2 * kKeyPart);
    std::memcpy(out, oldText.data(), std::min(oldText.size(), static_cast<size_t>(kTextMax)));
    std::memcpy(out + kKeyPart, newText.data(), std::min(newText.size(), static_cast<size_t>(kTextMax)));
}

// One key: 0 done, 4 or 5 failed (reported by the caller once the record is whole again), -1 the
// auto-number was taken meanwhile.
int CQOR_CtreeDB::WriteKeys(int position, int mode, char* block, bool& reported) {
    reported = false;
    const DeclaredKey& k = m_keys[static_cast<size_t>(position)];
    if (!k.def)
        return 0;
    const char* oldText = block;
    const char* newText = block + kKeyPart;
    const char* description = block + 2 * kKeyPart;
    if (mode == 0 && std::strcmp(oldText, newText) == 0)
        return 0;
    if (m_traceLevel >= 1) {
        char line[700];
        std::snprintf(line, sizeof line, "WriteKeys Mode:%d DRN:%ld File:%s Orig:%s* New:%s* Desc:%s", mode,
                      m_address, m_tableName.c_str(), oldText, newText, description);
        Trace(line);
    }
    if (mode == -1) {
        // The address goes along with the text, as records may share a text in a duplicates key.
        if (DELCHK(k.number, oldText, m_address) != 0) {
            debuglog_writeError(description, oldText, newText, m_address, LoggedImage(),
                                m_errorCallback != nullptr);
            return 5;
        }
        return 0;
    }
    // A changed key is added before its old text goes, so a refused text leaves the old one.
    if (ADDKEY(k.number, newText, m_address, 0) != 0) {
        // Only an auto-number of a new record may be tried again; for other keys a text already
        // taken is a failure of kind 4.
        if (mode == 1 && k.def->kind == KeyAutoNumber && k.def->segmentCount == 1 &&
            isam_error() == ISAM_ERR_DUPLICATE)
            return -1;
        debuglog_writeError(description, oldText, newText, m_address, LoggedImage(),
                            m_errorCallback != nullptr);
        return 4;
    }
    if (mode == 0 && DELCHK(k.number, oldText, m_address) != 0) {
        debuglog_writeError(description, oldText, newText, m_address, LoggedImage(),
                            m_errorCallback != nullptr);
        return 5;
    }
    return 0;
}

int CQOR_CtreeDB::UpdateKeys(int mode, std::string* failure, int* failedKind) {
    int result = 0;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        // Three slots: old text, new text, and the description that reports and the error log use.
        char block[3 * kKeyPart] = {};
        std::snprintf(block + 2 * kKeyPart, kKeyPart, "%s", m_keys[i].description.c_str());
        bool reported = false;
        int r = 0;
        // The auto-number is taken again while another program takes it first.
        for (int attempt = 0; attempt < 1000; ++attempt) {
            // Building again reads the index's last key anew, so each attempt gets the number
            // after the one just taken.
            BuildKey(m_keys[i].number, mode, block);
            r = m_autoNumberOverflow ? 4 : WriteKeys(static_cast<int>(i), mode, block, reported);
            if (r != -1)
                break;
        }
        if (r == -1)
            r = 4;
        if (r == 5 && isam_error() == ISAM_ERR_KEY_DELETE) {
            // The old entry was missing already: reported, and the record's other keys go on.
            if (ReportError(block + 2 * kKeyPart, 5, kSource) != 0)
                result = 5;
            continue;
        }
        if (r == 4 || r == 5) {
            // A refused key is named with its text, as in "description-text"; a failed removal by
            // the description alone.
            if (failure)
                *failure = std::string(block + 2 * kKeyPart) + (r == 4 ? std::string("-") + (block + kKeyPart) : "");
            if (failedKind)
                *failedKind = r;
            // Both failures return 4; the true kind is in failedKind, and that is what the callers
            // go by. A missing old entry leaves it 0, so the write goes on.
            return 4;
        }
    }
    return result;
}

// A variable record that grows moves: a new record takes its keys (an unchanged unique text must
// leave the old address first); the caller writes it, then lets the old record go, all in one group.
int CQOR_CtreeDB::MoveRecord(std::string& failure, int& kind) {
    long from = m_address;
    long to = NEWVREC(m_fileNumber, static_cast<unsigned>(PackedLength()));
    if (to == 0 || isam_error() != 0) {
        failure = m_tableName;
        kind = 3;
        return 4;
    }
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (!m_keys[i].def)
            continue;
        char block[3 * kKeyPart] = {};
        std::snprintf(block + 2 * kKeyPart, kKeyPart, "%s", m_keys[i].description.c_str());
        // Mode 0, so that a moved record keeps its auto-number.
        BuildKey(m_keys[i].number, 0, block);
        if (m_traceLevel >= 1) {
            char line[700];
            std::snprintf(line, sizeof line, "WriteKeys Mode:2 DRN:%ld File:%s Orig:%s* New:%s* Desc:%s", to,
                          m_tableName.c_str(), block, block + kKeyPart, block + 2 * kKeyPart);
            Trace(line);
        }
        // Removed at the old address and added at the new one, even when the text is the same,
        // since the index entry carries the address.
        if (DELCHK(m_keys[i].number, block, from) != 0) {
            debuglog_writeError(block + 2 * kKeyPart, block, block + kKeyPart, from, LoggedImage(),
                                m_errorCallback != nullptr);
            if (isam_error() != ISAM_ERR_KEY_DELETE) {
                failure = block + 2 * kKeyPart;
                kind = 5;
                return 4;
            }
            ReportError(block + 2 * kKeyPart, 5, kSource);
        }
        if (ADDKEY(m_keys[i].number, block + kKeyPart, to, 0) != 0) {
            debuglog_writeError(block + 2 * kKeyPart, block, block + kKeyPart, to, LoggedImage(),
                                m_errorCallback != nullptr);
            failure = std::string(block + 2 * kKeyPart) + "-" + (block + kKeyPart);
            kind = 4;
            return 4;
        }
    }
    // Reached only when every key has moved, so after a failure the address is still the old one.
    m_address = to;
    return 0;
}

// The report of a failed write names a full disk as such.
std::string CQOR_CtreeDB::FailureName(const std::string& name) const {
    return isam_error() == ISAM_ERR_DISK_FULL ? name + " - disk full" : name;
}

bool CQOR_CtreeDB::WriteRecord(bool isNew) {
    if (!m_table)
        return false;
    // A size field of 3 bytes can state 999 at most, so a text of 1,000 bytes is refused before
    // anything is changed.
    for (const auto& [field, sizeField] : m_varFields) {
        // A value whose length its size field cannot hold would be read back cut.
        if (std::to_string(m_fields[field].size()).size() >
            static_cast<size_t>(m_fieldDefs[sizeField].length)) {
            ReportError(m_tableName.c_str(), 7, kSource);
            return false;
        }
    }
    // One group: the record and every key change are on disk together or not at all.
    long before = m_address;
    isam_beginGroup();
    std::string failure;
    int kind = 0;
    bool moved = false;
    if (!isNew && m_variable) {
        // The stored record gives its length and the old key texts; a record that grows moves.
        ReadImage();
        // A record that is as long or shorter stays at its address and is rewritten there.
        if (PackedLength() > m_readLength) {
            moved = true;
            MoveRecord(failure, kind);
        }
    }
    if (kind == 0 && !moved) {
        if (!isNew) {
            UpdateKeys(0, &failure, &kind);
        } else {
            // The address has to exist before the keys, since each index entry points to it.
            m_address = m_variable ? NEWVREC(m_fileNumber, static_cast<unsigned>(PackedLength()))
                                   : NEWREC(m_fileNumber);
            if (m_address == 0 || isam_error() != 0) {
                failure = m_tableName;
                kind = 3;
            } else {
                UpdateKeys(1, &failure, &kind);
            }
        }
    }
    int length = 0;
    if (kind == 0) {
        // Pack may run only now: it overwrites the image from which BuildKey took the old key
        // texts.
        Pack();
        length = PackedLength();
        int rc = m_variable ? WRTVREC(m_fileNumber, m_address, m_image.data(), static_cast<unsigned>(length))
                            : WRTREC(m_fileNumber, m_address, m_image.data());
        if (rc != 0) {
            failure = m_tableName;
            kind = 7;
        } else if (moved && RETVREC(m_fileNumber, before) != 0) {
            failure = m_tableName;
            kind = 6;
        }
    }
    if (kind == 0 && isam_commitGroup() != 0) {
        failure = m_tableName;
        kind = 7;
    } else if (kind != 0) {
        // Nothing of a refused write stays: the group takes back every record and key it changed.
        isam_abortGroup();
    }
    if (kind != 0) {
        // A record that was never stored has no address; for an existing one a move is undone here
        // as well.
        m_address = isNew ? 0 : before;
        ReportError(FailureName(failure).c_str(), kind, kSource);
        return false;
    }
    // The image now matches the stored record, so the next write finds its old key texts without
    // another read.
    m_readLength = length;
    if (moved)
        ForgetCachedRecord(before);
    if (m_cacheOn)
        m_cache[m_address] = std::string(m_image.data(), static_cast<size_t>(length));
    // The lock goes only after the commit, and a moved record gives up both its addresses.
    LOKREC(m_fileNumber, 0, m_address);
    if (moved)
        LOKREC(m_fileNumber, 0, before);
    return true;
}

void CQOR_CtreeDB::DeleteRecord() {
    if (!m_table)
        return;
    // Read afresh so that the keys removed are those of the stored record, whatever was changed in
    // the fields.
    ReadImage();
    isam_beginGroup();
    std::string failure;
    int kind = 0;
    UpdateKeys(-1, &failure, &kind);
    if (kind == 0) {
        int rc = m_variable ? RETVREC(m_fileNumber, m_address) : RETREC(m_fileNumber, m_address);
        if (rc != 0) {
            failure = m_tableName;
            kind = 6;
        }
    }
    if (kind == 0 && isam_commitGroup() != 0) {
        failure = m_tableName;
        kind = 6;
    } else if (kind != 0) {
        isam_abortGroup();
    }
    if (kind != 0) {
        ReportError(FailureName(failure).c_str(), kind, kSource);
        return;
    }
    ForgetCachedRecord(m_address);
}

bool CQOR_CtreeDB::LockCurrentRecord() {
    return LOKREC(m_fileNumber, 2, m_address) == 0;
}
void CQOR_CtreeDB::UnlockRecord() {
    LOKREC(m_fileNumber, 0, m_address);
}

bool CQOR_CtreeDB::IsRecordBoundary() {
    if (m_variable)
        return true;
    // Records of 512 bytes begin at multiples of 512: 1,024 passes and 1,000 does not. Variable
    // records have no such grid.
    return m_table && m_table->recordLength > 0 && m_address % m_table->recordLength == 0;
}

bool CQOR_CtreeDB::IsDeletedImage() {
    // Looks at the read buffer, since ReadImage leaves the other image zeroed after a failed read.
    return static_cast<unsigned char>(m_readBuffer[0]) == 0xFF;
}

bool CQOR_CtreeDB::IsImageFull() {
    return m_table && static_cast<int>(strnlen(m_image.data(), m_image.size())) == m_table->recordLength;
}

bool CQOR_CtreeDB::IsValidRecord(bool fullLength) {
    return IsRecordBoundary() && !IsDeletedImage() && (!fullLength || IsImageFull());
}

const char* CQOR_CtreeDB::LoggedImage() const {
    return debuglog_isPrivateFile(m_tableName.c_str()) ? "(masked)" : m_image.data();
}

int CQOR_CtreeDB::ReportError(const char* name, int kind, const char* source) {
    // Of the errors reported here only the first since Reset is logged, though each is counted,
    // which OpenFiles relies on.
    if (m_errorCount == 0) {
        debuglog_writeError(name, "", "", m_address, LoggedImage(), m_errorCallback != nullptr);
    }
    ++m_errorCount;
    // The callback's answer decides: non-zero gives the kind back, zero gives 0. Without a
    // callback the error goes to db_fatalError.
    if (m_errorCallback)
        return m_errorCallback(name, kind, source) != 0 ? kind : 0;
    db_fatalError(name, kind);
}

// ---- searches

void CQOR_CtreeDB::TraceSearch(const std::string& target, int key) {
    if (m_traceLevel < 2)
        return;
    char line[600];
    std::snprintf(line, sizeof line, "T:%s* I:%s* DRN:%ld Err:%d FNo:%d", target.c_str(), m_currentKey,
                  m_address, isam_error(), key);
    Trace(line);
}

long CQOR_CtreeDB::FindKey(int key, const char* text, bool contains, int length, bool caseBlind) {
    std::memset(m_currentKey, 0, sizeof m_currentKey);
    const KeyDef* def = SearchKeyDef(key);
    if (!def)
        return 0;
    if (!text || !*text) {
        m_address = FRSKEY(key, m_currentKey);
        return m_address;
    }
    if (contains)
        return FindContains(key, text, true, caseBlind);
    char target[2 * kKeyPart + 16] = {};
    std::snprintf(target, kKeyPart, "%s", text);
    if (caseBlind) {
        // Upper case comes first in byte order, so the search starts at the lowest of all case
        // variants.
        for (char* c = target; *c; ++c)
            *c = upperAscii(*c);
        std::snprintf(m_lastSearch, kKeyPart, "%s", target);
    }
    padLow(target, def);
    m_address = GTEKEY(key, target, m_currentKey);
    size_t compare = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    // Never more than the text's own length, so a short text always works as a prefix.
    compare = std::min({compare, static_cast<size_t>(kTextMax), std::strlen(text)});
    TraceSearch(target, key);
    if (m_address == 0)
        return 0;
    if (!caseBlind) {
        // The kit gives the first key at or after the target, which may no longer begin with the
        // text.
        if (!keyStartsWith(m_currentKey, text, compare))
            m_address = 0;
        return m_address;
    }
    std::memset(m_lastSearch, 0, sizeof m_lastSearch);
    std::memcpy(m_lastSearch, m_currentKey, compare);
    // The key found may lie between two case variants; FindNextKey steps on from here and jumps to
    // the next variant.
    if (!equalIgnoringCase(m_currentKey, text, compare))
        return FindNextKey(key, text, false, length, true);
    return m_address;
}

long CQOR_CtreeDB::FindNextKey(int key, const char* text, bool contains, int length, bool caseBlind) {
    const KeyDef* def = SearchKeyDef(key);
    if (!def)
        return 0;
    if (contains && text && *text)
        return FindContains(key, text, false, caseBlind);
    // Steps on from the key text and place the last search left, so it must follow a search with
    // the same key.
    m_address = NXTKEY(key, m_currentKey);
    if (!text || !*text || m_address == 0)
        return m_address;
    size_t compare = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    compare = std::min({compare, static_cast<size_t>(kTextMax), std::strlen(text)});
    if (!caseBlind) {
        if (!keyStartsWith(m_currentKey, text, compare))
            m_address = 0;
        return m_address;
    }
    // The all-lower-case text is the highest variant; once the current key is past it, no match
    // can follow.
    std::string lower(text, std::min(compare, std::strlen(text)));
    for (char& c : lower)
        c = lowerAscii(c);
    lower.resize(compare, '\0');
    while (m_address != 0) {
        if (equalIgnoringCase(m_currentKey, text, compare)) {
            std::memset(m_lastSearch, 0, sizeof m_lastSearch);
            std::memcpy(m_lastSearch, m_currentKey, compare);
            return m_address;
        }
        if (std::memcmp(lower.data(), m_currentKey, compare) < 0) {
            m_address = 0;
            return 0;
        }
        // Jumps over keys that cannot match. Looking for "ab" with keys "AB1", "AZ" and "aB2":
        // after "AB1" comes "AZ", so "AB" goes to "Ab", and the search from there lands on "aB2".
        padLow(m_lastSearch, def);
        nextCaseVariant(m_lastSearch, static_cast<size_t>(keyTextLength(def)));
        m_address = GTEKEY(key, m_lastSearch, m_currentKey);
        TraceSearch(m_lastSearch, key);
    }
    return 0;
}

long CQOR_CtreeDB::FindContains(int key, const char* text, bool first, bool caseBlind) {
    std::string pattern = text;
    if (caseBlind) {
        for (char& c : pattern)
            c = upperAscii(c);
    }
    const KeyDef* def = FindKeyDef(key);
    size_t keyText = static_cast<size_t>(keyTextLength(def));
    // No order helps to find a text inside a key, so the walk may touch the whole index. Both
    // callers have already made sure the key is declared.
    m_address = first ? FRSKEY(key, m_currentKey) : NXTKEY(key, m_currentKey);
    while (m_address != 0) {
        // Only the text part is searched; the address bytes of a duplicates key could match by
        // chance.
        std::string k(m_currentKey, strnlen(m_currentKey, keyText));
        if (caseBlind) {
            for (char& c : k)
                c = upperAscii(c);
        }
        if (text_findPattern(pattern.c_str(), k.c_str(), 1) > 0)
            return m_address;
        m_address = NXTKEY(key, m_currentKey);
    }
    return 0;
}

long CQOR_CtreeDB::FindLastKey(int key, const char* prefix, int length) {
    std::memset(m_currentKey, 0, sizeof m_currentKey);
    const KeyDef* def = SearchKeyDef(key);
    if (!def)
        return 0;
    if (!prefix || !*prefix) {
        m_address = LSTKEY(key, m_currentKey);
        return m_address;
    }
    // Padded high with 0xFF, so keys going on with lower-case letters or Windows-1252 letters are
    // still below the target.
    int textLength = std::min(keyTextLength(def), kKeyPart);
    char target[2 * kKeyPart + 16];
    std::memset(target, 0xFF, sizeof target);
    size_t n = std::min(std::strlen(prefix), static_cast<size_t>(textLength));
    std::memcpy(target, prefix, n);
    // For prefix "AB" the target is "AB" and 0xFF to its end, address part included, so the last
    // key at or below it is the last one with that prefix, if there is one.
    m_address = LTEKEY(key, target, m_currentKey);
    std::string shown(target, static_cast<size_t>(textLength));
    TraceSearch(shown, key);
    size_t compare = length < 0 ? std::strlen(prefix) : static_cast<size_t>(length);
    if (m_address != 0 && !keyStartsWith(m_currentKey, prefix, compare))
        m_address = 0;
    return m_address;
}

long CQOR_CtreeDB::FindPrevKey(int key, const char* prefix, int length) {
    m_address = PRVKEY(key, m_currentKey);
    if (m_address == 0 || !prefix || !*prefix)
        return m_address;
    size_t compare = length < 0 ? std::strlen(prefix) : static_cast<size_t>(length);
    // The first key outside the prefix ends the walk with 0, though the current key has already
    // moved to it.
    if (!keyStartsWith(m_currentKey, prefix, compare))
        m_address = 0;
    return m_address;
}
