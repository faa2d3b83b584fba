/*
 * Works out which fields a customer, vendor or item search looks in and which columns it lists.
 * searchdef_build starts from the kind's defaults, then reads the definition file for customers
 * and items and lets its entries take over. Each field and column gets its type letter from the
 * record layouts through searchdef_fieldType, and file entries pass searchdef_secretField before
 * they are used. Nothing is kept between calls.
 */
#include "searchdefinition.h"

#include "otherlayouts.h"
#include "textcase.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

namespace {

const FieldTable* masterLayout(int kind) {
    switch (kind) {
    case GenericSearchCustomers: return &kArMastRecord;
    case GenericSearchVendors: return &kApVendorRecord;
    case GenericSearchItems: return &kInvMastRecord;
    default: return nullptr;
    }
}

// Vendors have no extra record here; layoutType turns the null into '@'.
const FieldTable* extraLayout(int kind) {
    switch (kind) {
    case GenericSearchCustomers: return &kArExtraRecord;
    case GenericSearchItems: return &kInvExtraRecord;
    default: return nullptr;
    }
}

// Fields are numbered from 1 and index the layout directly, so the range test has to come before
// the subscript. Field numbers typed into a definition file reach this point unchecked.
char layoutType(const FieldTable* table, int field) {
    if (!table || field < 1 || field > table->fieldCount)
        return '@';
    const char type = static_cast<char>(table->fields[field].type);
    return type == '?' ? '@' : type;
}

GenericSearchColumn column(int kind, int field, int width, const char* title) {
    GenericSearchColumn c;
    c.field = field;
    c.width = width;
    c.listWidth = width;
    c.type = searchdef_fieldType(kind, SourceMaster, field);
    c.title = title;
    return c;
}

GenericSearchField searchField(int kind, int field, int width, const char* title) {
    GenericSearchField f;
    f.field = field;
    f.width = width;
    f.type = searchdef_fieldType(kind, SourceMaster, field);
    f.title = title;
    return f;
}

// Only vendors get their search fields here. For customers and items searchdef_build puts the
// fields together at its end, whether or not a file was read.
void setDefaults(GenericSearchDefinition& d) {
    switch (d.kind) {
    case GenericSearchCustomers:
        d.columns = {column(d.kind, 22, 5, "Acct"), column(d.kind, 1, 20, "Customer Name"),
                     column(d.kind, 3, 18, "Address"), column(d.kind, 5, 15, "City"),
                     column(d.kind, 7, 12, "Phone")};
        break;
    case GenericSearchVendors:
        d.fields = {searchField(d.kind, 1, 25, "Vendor Name"), searchField(d.kind, 53, 5, "Vendor Number"),
                    searchField(d.kind, 3, 25, "Address"), searchField(d.kind, 5, 25, "City"),
                    searchField(d.kind, 7, 12, "Phone")};
        d.columns = {column(d.kind, 53, 5, "Number"), column(d.kind, 1, 20, "Name"),
                     column(d.kind, 3, 18, "Address"), column(d.kind, 5, 15, "City"),
                     column(d.kind, 7, 12, "Phone")};
        break;
    case GenericSearchItems:
        d.columns = {column(d.kind, 33, 15, "Part No"), column(d.kind, 2, 35, "Description"),
                     column(d.kind, 99, 5, "Qty")};
        break;
    default:
        break;
    }
}

// The file's lines without comments and carriage returns.
std::vector<std::string> definitionLines(const std::string& file, bool& read) {
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    // Tells only whether the file opened: an empty file counts as read and gives no lines.
    read = static_cast<bool>(in);
    std::string line;
    while (read && std::getline(in, line)) {
        std::erase(line, '\r');
        // Comments go before lines are counted, so one may stand anywhere without shifting the
        // groups of three. Blank lines stay and do count.
        if (!line.empty() && line[0] == ';')
            continue;
        lines.push_back(line);
    }
    return lines;
}

// Reads the leading number and ignores what follows; text without one gives 0.
int decimal(const std::string& text) {
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

std::string upper(std::string text) {
    for (char& c : text)
        c = text_upperAscii(c);
    return text;
}

} // namespace

const char* searchdef_module(int kind) {
    switch (kind) {
    case GenericSearchCustomers: return "ar";
    case GenericSearchVendors: return "ap";
    case GenericSearchItems: return "inv";
    default: return "";
    }
}

// Returns 0 for other kinds, which is no field, since numbering starts at 1.
int searchdef_numberField(int kind) {
    switch (kind) {
    case GenericSearchCustomers: return 22;
    case GenericSearchVendors: return 53;
    case GenericSearchItems: return 33;
    default: return 0;
    }
}

// The empty name for other kinds is what searchdef_build takes as having no file.
std::string searchdef_fileName(int kind, const std::string& folder, const std::string& client) {
    const char* stem = kind == GenericSearchCustomers ? "custfinder" : kind == GenericSearchItems ? "stockfinder" : nullptr;
    if (!stem)
        return {};
    return folder + "/" + stem + "." + client;
}

// The special item numbers belong to the master record only, so the extra record is settled first.
// Item field 102 has the type of field 2, while 99 and 199 lie outside the layout and are answered
// directly.
char searchdef_fieldType(int kind, int source, int field) {
    if (source == SourceExtra)
        return layoutType(extraLayout(kind), field);
    if (kind == GenericSearchItems) {
        if (field == 99 || field == 199)
            return 'B';
        if (field >= 101 && field <= 198)
            return layoutType(masterLayout(kind), field - 100);
    }
    return layoutType(masterLayout(kind), field);
}

// The numbers count only together with their source: field 14 of the customer master is an
// ordinary field, field 14 of the extra record is not.
bool searchdef_secretField(int kind, int source, int field) {
    if (kind == GenericSearchVendors)
        return source == SourceMaster && (field == 33 || field == 34);
    return kind == GenericSearchCustomers && source == SourceExtra &&
           (field == 14 || field == 15 || field == 46 || field == 47);
}

GenericSearchDefinition searchdef_build(int kind, const std::string& file) {
    GenericSearchDefinition d;
    d.kind = kind;
    setDefaults(d);
    // Vendors and unknown kinds leave before the file name is looked at, so a file passed for them
    // has no effect.
    if (kind == GenericSearchVendors || (kind != GenericSearchCustomers && kind != GenericSearchItems))
        return d;
    bool read = false;
    const std::vector<std::string> lines = file.empty() ? std::vector<std::string>() : definitionLines(file, read);
    std::size_t at = 1; // line 1 is not used
    if (read && kind == GenericSearchItems) {
        // Any number other than zero becomes 1.
        if (at < lines.size())
            d.hideZero = decimal(lines[at++]) != 0 ? 1 : 0;
        if (at < lines.size()) {
            // Cut to 11 characters in capitals. A blank line replaces the default "SQ" with an
            // empty pattern.
            d.rollUnit = upper(lines[at++]).substr(0, 11);
            while (!d.rollUnit.empty() && d.rollUnit.back() == ' ')
                d.rollUnit.pop_back();
        }
    }
    GenericSearchField first;
    bool firstSet = false;
    std::vector<GenericSearchField> more;
    std::vector<GenericSearchColumn> columns;
    // Entries start at index 1 for customers and 3 for items. An unfinished last group is ignored:
    // a customer file of 8 lines gives the groups at 1 and 4, and line index 7 is left over.
    for (; read && at + 3 <= lines.size(); at += 3) {
        const std::string& spec = lines[at];
        const std::string title = lines[at + 1].substr(0, kGenericSearchTitleMax);
        int width = decimal(lines[at + 2]);
        std::size_t p = 0;
        // Takes the specification apart from left to right: "41E!" is field 41 of the extra
        // record, searched and listed; "22#" is master field 22, searched but not listed.
        while (p < spec.size() && std::isdigit(static_cast<unsigned char>(spec[p])))
            ++p;
        if (p == 0)
            continue;
        const int field = decimal(spec.substr(0, p));
        int source = SourceMaster;
        if (p < spec.size() && text_upperAscii(spec[p]) == 'E') {
            source = SourceExtra;
            ++p;
        }
        const bool search = p < spec.size() && (spec[p] == '!' || spec[p] == '#');
        const bool listed = !(p < spec.size() && spec[p] == '#');
        if (searchdef_secretField(kind, source, field))
            continue;
        // Set by the first entry that gets this far, not by opening the file, so a file without a
        // usable entry leaves it false.
        d.fromFile = true;
        const char type = searchdef_fieldType(kind, source, field);
        int listWidth = width;
        // The item description ignores the file's width: 43 characters are kept and 28 shown, even
        // if the file says 0.
        if (kind == GenericSearchItems && source == SourceMaster && field == 2) {
            width = 43;
            listWidth = 28;
        }
        if (search) {
            GenericSearchField f;
            f.field = field;
            f.source = source;
            f.width = width;
            f.type = type;
            f.title = title;
            if (kind == GenericSearchCustomers && source == SourceExtra && field == 41) {
                // Customer field 41 of the extra record always takes search slot 0, wherever it
                // stands in the file; if repeated, the last one wins.
                first = f;
                firstSet = true;
            } else if (more.size() + 1 < static_cast<std::size_t>(kGenericSearchFieldMax)) {
                // One slot stays free for the first field, so at most 9 are gathered here and 10
                // in all. An entry beyond that can still become a column.
                more.push_back(f);
            }
        }
        // A width of 0 or less keeps an entry off the list, though it may still be searched.
        if (listed && width > 0 && columns.size() < static_cast<std::size_t>(kGenericSearchColumnMax)) {
            GenericSearchColumn c;
            c.field = field;
            c.source = source;
            c.width = width;
            c.listWidth = listWidth;
            c.type = type;
            c.title = title;
            columns.push_back(c);
        }
    }
    // Without a listed entry in the file the default columns stay.
    if (!columns.empty())
        d.columns = columns;
    // Items always search the description first; customers fall back to the name when the file
    // gave no 41E search entry.
    if (kind == GenericSearchItems || !firstSet)
        first = kind == GenericSearchItems ? searchField(kind, 2, 25, "Description")
                                           : searchField(kind, 1, 20, "Customer Name");
    d.fields.clear();
    d.fields.push_back(first);
    d.fields.insert(d.fields.end(), more.begin(), more.end());
    return d;
}
