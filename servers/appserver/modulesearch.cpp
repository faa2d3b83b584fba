/*
 * Searches customers, vendors or items by walking a module's number index and testing each master
 * record against the wanted texts. The kind selects the files and layouts; the texts of a record,
 * joined by those of its extra record where the kind has one, go into a Haystack that must contain
 * every wanted text. The result is the matching master records' addresses in index order. Files
 * are opened per search and closed on every way out.
 */
#include "modulesearch.h"

#include "fieldlayout.h"
#include "isam.h"
#include "numtext.h"
#include "otherlayouts.h"
#include "searchdefinition.h"
#include "textcase.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

// What a search needs to know of one kind: numberField is the master field whose bytes are the key
// into extraIndex. The three extra members are set or null together.
struct ModuleFiles {
    const FieldTable* master;
    const char* masterStem;
    const char* numberIndex;
    int numberField;
    const FieldTable* extra; // null: none
    const char* extraStem;
    const char* extraIndex;
};

// Null for an unknown kind, which makes modulesearch_run return false.
const ModuleFiles* filesOf(int kind) {
    static const ModuleFiles customers{&kArMastRecord, "armast", "aridx", 22, &kArExtraRecord, "arextra", "arextra_cust"};
    static const ModuleFiles vendors{&kApVendorRecord, "apvendor", "apvendor_number", 53, nullptr, nullptr, nullptr};
    static const ModuleFiles items{&kInvMastRecord, "invmast", "invidx", 33, &kInvExtraRecord, "invextra", "invextra_item"};
    switch (kind) {
    case GenericSearchCustomers: return &customers;
    case GenericSearchVendors: return &vendors;
    case GenericSearchItems: return &items;
    default: return nullptr;
    }
}

// The kit numbers of one search's files.
enum { kMaster = 1, kNumberIndex = 2, kExtra = 3, kExtraIndex = 4 };

// The length is clipped to what the record holds after the offset, the text ends at the first NUL,
// and trailing blanks go. The record must be at least table.recordLength bytes long.
std::string fieldText(const FieldTable& table, const std::vector<char>& record, int n) {
    const int offset = layout_fieldOffset(table, n);
    const int length = std::min(table.fields[n].length, table.recordLength - offset);
    if (length <= 0)
        return {};
    std::string text(record.data() + offset, static_cast<std::size_t>(length));
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = text_upperAscii(c);
    return out;
}

std::string digitsOf(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9')
            out += c;
    return out;
}

// One record's searchable texts: upper-cased, and the digits of each apart.
struct Haystack {
    std::vector<std::string> texts;
    std::vector<std::string> digits;
    // Empty texts are left out. Both vectors grow together, so the same index means the same field
    // in each.
    void add(std::string text) {
        if (text.empty())
            return;
        digits.push_back(digitsOf(text));
        texts.push_back(upper(text));
    }
};

struct Wanted {
    std::string text;
    bool digitsOnly;
};

// Each wanted text may be found in a different field, but none may be missing; an empty list
// matches every record. Digits also match across punctuation: "5551234" finds "555-1234", whose
// digits are "5551234", while "555-12" is compared only with the text itself.
bool matches(const Haystack& h, const std::vector<Wanted>& wanted) {
    for (const Wanted& w : wanted) {
        bool found = false;
        for (std::size_t i = 0; i < h.texts.size() && !found; ++i)
            found = h.texts[i].find(w.text) != std::string::npos ||
                    (w.digitsOnly && h.digits[i].find(w.text) != std::string::npos);
        if (!found)
            return false;
    }
    return true;
}

// Secret fields are left out before matching, so a search cannot show by its hits what they hold.
// Fields count from 1.
void addFields(Haystack& h, int kind, int source, const FieldTable& table, const std::vector<char>& record) {
    for (int n = 1; n <= table.fieldCount; ++n)
        if (!searchdef_secretField(kind, source, n))
            h.add(fieldText(table, record, n));
}

// Closes in its destructor just the files that opened, so each early return in modulesearch_run
// leaves none open.
class OpenFiles {
public:
    ~OpenFiles() {
        for (int n : open_)
            CLSFIL(n, ISAM_SHARED);
    }
    bool open(int number, const std::string& path) {
        if (OPNFIL(number, path.c_str(), ISAM_SHARED) != 0)
            return false;
        open_.push_back(number);
        return true;
    }

private:
    std::vector<int> open_;
};

} // namespace

int modulesearch_textCount(int kind, const std::string& folder, const std::string& client) {
    return static_cast<int>(searchdef_build(kind, searchdef_fileName(kind, folder, client)).fields.size());
}

bool modulesearch_run(const ModuleSearchRequest& request, std::vector<long>& addresses) {
    addresses.clear();
    const ModuleFiles* files = filesOf(request.kind);
    if (!files || request.folder.empty())
        return false;
    auto path = [&](const char* stem) { return request.folder + "/" + stem + "." + request.client; };
    OpenFiles opened;
    if (!opened.open(kMaster, path(files->masterStem)) || !opened.open(kNumberIndex, path(files->numberIndex)))
        return false;
    if (files->extra && (!opened.open(kExtra, path(files->extraStem)) || !opened.open(kExtraIndex, path(files->extraIndex))))
        return false;
    // The buffers below and the field offsets rely on the layout's record length, so a file with
    // another length is refused before any read.
    if (GETFIL(kMaster, 0) != files->master->recordLength ||
        (files->extra && GETFIL(kExtra, 0) != files->extra->recordLength))
        return false;

    // Blank search texts are dropped and the others upper-cased to compare with the Haystack's
    // texts.
    std::vector<Wanted> wanted;
    for (const std::string& text : request.texts)
        if (!text.empty())
            wanted.push_back({upper(text), text.find_first_not_of("0123456789") == std::string::npos});

    const long keyLength = GETFIL(kNumberIndex, 0);
    std::vector<char> key(static_cast<std::size_t>(std::max(keyLength, 1L)) + 8, '\0');
    std::vector<char> record(static_cast<std::size_t>(files->master->recordLength));
    std::vector<char> extra(files->extra ? static_cast<std::size_t>(files->extra->recordLength) : 0);
    // Address 0 ends the walk. A master record that cannot be read is passed over, and the search
    // goes on.
    for (long address = FRSKEY(kNumberIndex, key.data()); address != 0; address = NXTKEY(kNumberIndex, key.data())) {
        if (READREC(kMaster, address, record.data()) != 0)
            continue;
        Haystack h;
        addFields(h, request.kind, SourceMaster, *files->master, record);
        if (files->extra) {
            // The key is the field's full width with its padding, not the trimmed form of
            // fieldText. An item or customer without an extra record is still matched on its
            // master fields.
            std::string number = std::string(record.data() + layout_fieldOffset(*files->master, files->numberField),
                                              static_cast<std::size_t>(files->master->fields[files->numberField].length));
            const long extraAddress = EQLKEY(kExtraIndex, number.data());
            if (extraAddress != 0 && READREC(kExtra, extraAddress, extra.data()) == 0)
                addFields(h, request.kind, SourceExtra, *files->extra, extra);
        }
        // Keeps an item only when field 8 less field 10 is above zero: 5 and 2 leave 3 and stay, 5
        // and 5 leave 0 and drop out, as does a negative result.
        if (request.kind == GenericSearchItems && request.hideZero == 1) {
            const double available = num_parse(fieldText(*files->master, record, 8).c_str()) -
                                     num_parse(fieldText(*files->master, record, 10).c_str());
            if (!(available > 0))
                continue;
        }
        if (matches(h, wanted))
            addresses.push_back(address);
    }
    return true;
}
