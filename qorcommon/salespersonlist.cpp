/*
 * Reads the salespersons of one client into memory, from the ISAM record file if it exists and
 * otherwise from a text file. Load clears the old entries, picks the source and runs one of the
 * two readers, which both hand their entries to add, where the limit is kept. Passwords are wiped
 * from the entries and from the working buffers as soon as these are done with.
 */
#include "salespersonlist.h"

#include "fieldlayout.h"
#include "isam.h"
#include "numtext.h"
#include "systemlog.h"
#include "text.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// The order here fixes the field numbers that fieldText takes, counted from 1: Email is 14 and
// Status 15. A field inserted in the middle shifts those numbers in loadRecords, and the widths
// must still add up to 377 or the static_assert stops the build.
constexpr auto kSalespersonFields = [] {
    layout::Fields<20> f;
    f.add(2, 'A', "Salesperson ID");
    f.add(60, '@', "Name");
    f.add(20, '@', "Password");
    f.add(5, '@', "Product Suffix");
    f.add(5, '@', "GL Suffix");
    f.add(20, '@', "Colour");
    f.add(25, '@', "Address");
    f.add(25, '@', "City");
    f.add(2, '@', "Province");
    f.add(7, '@', "Postal");
    f.add(12, '@', "Home Phone");
    f.add(12, '@', "Work Phone");
    f.add(12, '@', "Cell Phone");
    f.add(60, '@', "Email");
    f.add(1, '@', "Status");
    f.add(3, '@', "Category");
    f.add(5, 'A', "Employee ID");
    f.add(1, '@', "Commission Flag");
    f.add(15, '@', "Reporting Password");
    f.add(85, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kSalespersonFields.defs.data(), 20) == kInvSalespersonLength);
constexpr KeyDef kSalespersonKeys[] = {
    layout::unusedKeyZero(),
    layout::key(2, KeyUnique, "invsalesperson_id", {layout::segment(kSalespersonFields.defs.data(), 1)}),
};

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Cuts the field at its first NUL and drops trailing blanks. A blank field gives an empty string,
// whose [0] is '\0'; loadRecords relies on that for the one-character fields.
std::string fieldText(const std::vector<char>& record, int n) {
    const FieldDef* f = kSalespersonFields.defs.data();
    std::string text(record.data() + layout::offsetOf(f, n), static_cast<size_t>(f[n].length));
    if (const size_t nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    return text_trimmedRight(text);
}

std::string withoutLineEnd(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    return line;
}

} // namespace

const FieldTable kInvSalespersonRecord = {20, 1, kInvSalespersonLength, kSalespersonFields.defs.data(),
                                          kSalespersonKeys};

// Only A to Z are changed; other bytes, accented letters included, must match exactly. Both sides
// of a comparison have to pass through here, as the cut to 19 applies to each.
std::string salesperson_comparable(const std::string& password) {
    std::string text = password.substr(0, 19);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The bytes are overwritten before the entries go, because clearing the vector alone would leave
// them in freed memory.
void CSalespersonList::Clear() {
    for (SalespersonEntry& e : entries_)
        text_wipe(e.password);
    entries_.clear();
}

void CSalespersonList::add(SalespersonEntry entry) {
    if (static_cast<int>(entries_.size()) >= kMaxSalespersons) {
        // The window has room for 99; the others are told to support staff, never their password.
        debuglog_writeLine(4, "Salesperson %s (%s) not listed: more than %d salespersons",
                           entry.number.c_str(), entry.name.c_str(), kMaxSalespersons);
        text_wipe(entry.password);
        return;
    }
    entries_.push_back(std::move(entry));
}

// With folder "/data/inv" and client "01" the record file is "/data/inv/invsalesperson.01". Its
// existence alone decides: if it is there but cannot be opened, the list stays empty and the text
// file is not tried. activeOnly reaches only the record file, as the text lines give no status.
void CSalespersonList::Load(const std::string& folder, const std::string& client, bool activeOnly) {
    Clear();
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\')
        dir += '/';
    const std::string data = dir + "invsalesperson." + client;
    if (exists(data)) {
        loadRecords(data, dir + "invsalesperson_id." + client, activeOnly);
        return;
    }
    const std::string withClient = dir + "invsp.dat." + client;
    loadTextFile(exists(withClient) ? withClient : dir + "invsp.dat");
}

// Walks the index from the first key to the last, so the entries come in key order. A record that
// cannot be read is skipped and the walk goes on.
void CSalespersonList::loadRecords(const std::string& data, const std::string& index, bool activeOnly) {
    if (OPNFIL(kSalespersonDataFile, data.c_str(), ISAM_SHARED) != 0)
        return;
    if (OPNFIL(kSalespersonIndexFile, index.c_str(), ISAM_SHARED) != 0) {
        CLSFIL(kSalespersonDataFile, ISAM_SHARED);
        return;
    }
    // The buffer holds at least the 377 bytes that fieldText addresses, and more if the file
    // reports longer records.
    const long length = std::max<long>(GETFIL(kSalespersonDataFile, 0), kInvSalespersonLength);
    std::vector<char> record(static_cast<size_t>(length) + 1, '\0');
    char key[16] = {};
    for (long a = FRSKEY(kSalespersonIndexFile, key); a != 0; a = NXTKEY(kSalespersonIndexFile, key)) {
        std::fill(record.begin(), record.end(), '\0');
        if (READREC(kSalespersonDataFile, a, record.data()) != 0)
            continue;
        SalespersonEntry e;
        e.number = fieldText(record, 1);
        e.name = fieldText(record, 2);
        e.password = fieldText(record, 3);
        e.productSuffix = fieldText(record, 4)[0];
        e.glSuffix = fieldText(record, 5)[0];
        e.colour = static_cast<int>(num_parse(fieldText(record, 6)));
        e.email = fieldText(record, 14);
        e.status = fieldText(record, 15)[0];
        e.address = a;
        // The raw record still contains the password, so it is blanked once the fields are copied
        // out.
        std::fill(record.begin(), record.end(), '\0');
        // Only 'N' counts as inactive; a blank status is listed.
        if (activeOnly && e.status == 'N') {
            text_wipe(e.password);
            continue;
        }
        add(std::move(e));
    }
    CLSFIL(kSalespersonIndexFile, ISAM_SHARED);
    CLSFIL(kSalespersonDataFile, ISAM_SHARED);
}

// The first line is the number of salespersons, then each takes two lines: the number, and
// "name~product suffix~GL suffix~colour~password". A count that is no number reads as 0, and a
// file that ends early keeps the pairs read so far.
void CSalespersonList::loadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line))
        return;
    const int count = std::atoi(line.c_str());
    for (int i = 0; i < count; ++i) {
        std::string number, detail;
        if (!std::getline(in, number) || !std::getline(in, detail))
            break;
        SalespersonEntry e;
        e.number = withoutLineEnd(number).substr(0, 2);
        detail = withoutLineEnd(detail);
        std::vector<std::string> parts;
        // Empty parts are kept, so "Ann~~B" gives "Ann", "" and "B". Even an empty line gives one
        // part, which makes parts[0] valid below.
        for (size_t start = 0;;) {
            const size_t tilde = detail.find('~', start);
            parts.push_back(
                detail.substr(start, tilde == std::string::npos ? std::string::npos : tilde - start));
            if (tilde == std::string::npos)
                break;
            start = tilde + 1;
        }
        e.name = parts[0].substr(0, 60);
        if (parts.size() > 1 && !parts[1].empty())
            e.productSuffix = parts[1][0];
        if (parts.size() > 2 && !parts[2].empty())
            e.glSuffix = parts[2][0];
        // A blank colour keeps the default instead of becoming 0.
        if (parts.size() > 3 && !text_trimmedRight(parts[3]).empty())
            e.colour = std::atoi(parts[3].c_str());
        if (parts.size() > 4)
            e.password = parts[4].substr(0, 20);
        for (std::string& p : parts)
            text_wipe(p);
        text_wipe(detail);
        add(std::move(e));
    }
}
