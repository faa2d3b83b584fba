/*
 * Turns typed search texts into a server request and the returned record addresses into list rows.
 * ask passes the inputs through textsToSend and sends them; the caller then hands each address to
 * listRecord, which reads the records and has cellText format the columns. textsToSend leaves
 * brand_ and phone_ behind for cellText, so rows must be listed before the next ask changes them.
 * fieldOf and cellText read whatever record is current in the files, so listRecord has to read it
 * first.
 */
#include "genericsearch.h"

#include "exportframe.h"
#include "hostconnection.h"
#include "isam.h"
#include "numtext.h"
#include "otherfiles.h"
#include "text.h"
#include "textcase.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace {

std::string upper(std::string text) {
    for (char& c : text)
        c = text_upperAscii(c);
    return text;
}

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    std::size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

std::string digitsOf(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9')
            out += c;
    return out;
}

// The trimmed temporary lives until the returned string has been built, so the pointer into it
// stays valid that long.
std::string withoutLeadingZeros(const std::string& text) {
    return text_skipLeadingZeros(trimmed(text).c_str());
}

// "%-*.*s" of the text in the width, then trimmed on both sides.
std::string fitted(const std::string& text, int width) {
    return trimmed(text.substr(0, static_cast<std::size_t>(std::max(width, 0))));
}

// An empty pattern counts as not held, so a blank style line in the house-brand file matches
// nothing.
bool holds(const std::string& pattern, const std::string& text) {
    return !pattern.empty() && text_findPattern(pattern.c_str(), text.c_str(), 1) != 0;
}

OtherFileId masterFile(int kind) {
    return kind == GenericSearchCustomers ? OtherArMast : kind == GenericSearchVendors ? OtherApVendor : OtherInvMast;
}

// The extra records' number indexes: arextra_cust and invextra_item.
constexpr int kArExtraCustKey = 4;
constexpr int kInvExtraItemKey = 16;

// The number is cut or padded with blanks to exactly the key's length: "12" with length 5 is
// looked up as "12" and three blanks.
long findExtra(int key, const std::string& number, std::size_t length) {
    std::string target = number.substr(0, length);
    target.resize(length, ' ');
    return EQLKEY(key, target.c_str());
}

OtherFileId extraFile(int kind) {
    return kind == GenericSearchCustomers ? OtherArExtra : OtherInvExtra;
}

} // namespace

// The first line is the number of brands; each brand then takes 50 lines: vendor name, house name
// and 24 pairs of styles. Lines are cut to 25 characters once carriage returns are gone. A file
// that ends early stops the loop, and the brand being read at that point is kept with empty texts
// for the rest.
std::vector<HouseBrand> housebrand_read(const std::string& path) {
    std::vector<HouseBrand> brands;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return brands;
    auto next = [&in] {
        std::string line;
        std::getline(in, line);
        std::erase(line, '\r');
        return line.substr(0, 25);
    };
    const int count = std::atoi(next().c_str());
    for (int b = 0; b < count && in; ++b) {
        HouseBrand brand;
        brand.vendorName = trimmed(next());
        brand.houseName = trimmed(next());
        for (int s = 0; s < 24; ++s) {
            std::string vendorStyle = trimmed(next());
            std::string houseStyle = trimmed(next());
            brand.styles.emplace_back(vendorStyle, houseStyle);
        }
        brands.push_back(std::move(brand));
    }
    return brands;
}

// A value of 75 with width 12 gives 75 / 12 * 9 = 56.25 feet; the 25 hundredths are 0.25 * 12 = 3
// inches, so the result is "56.03". Only the unit is upper-cased, so the pattern must be in
// capitals to be found.
std::string genericsearch_rollLength(const std::string& valueText, const std::string& unitOfSale,
                                     const std::string& pattern, double rollWidth) {
    if (pattern.empty() || upper(unitOfSale).find(pattern) == std::string::npos)
        return valueText;
    const double width = rollWidth == 0 ? 12 : rollWidth;
    const double feet = num_parse(valueText.c_str()) / width * 9;
    const std::string text = num_fixed(feet, 2);
    // The sign is noted here and put back at the end: for -0.25 the whole part alone would lose
    // it, and inches added to a negative whole would move the value the wrong way.
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t point = text.find('.');
    const double whole = std::fabs(num_parse(text.substr(0, point).c_str()));
    const double hundredths = num_parse(text.substr(point + 1).c_str());
    const double inches = hundredths * 0.01 * 12;
    return (negative ? "-" : "") + num_fixed(whole + inches / 100, 2);
}

CGenericSearch::CGenericSearch(int kind) {
    const CommonModuleRow* row = common_moduleRow(kind);
    const std::string folder = row ? row->path : std::string();
    client_ = row ? row->client : std::string();
    // Trailing separators go because the file name below brings its own; a path of one character,
    // such as "/", is kept.
    std::string base = folder;
    while (base.size() > 1 && (base.back() == '/' || base.back() == '\\'))
        base.pop_back();
    def_ = searchdef_build(kind, kind == GenericSearchVendors ? std::string() : searchdef_fileName(kind, base, client_));
    if (kind == GenericSearchItems)
        brands_ = housebrand_read(base + "/invhouse." + client_);
}

CGenericSearch::CGenericSearch(GenericSearchDefinition definition, std::vector<HouseBrand> brands, std::string client)
    : def_(std::move(definition)), brands_(std::move(brands)), client_(std::move(client)) {}

int CGenericSearch::numberSearchField() const {
    const int number = searchdef_numberField(def_.kind);
    for (std::size_t i = 0; i < def_.fields.size(); ++i)
        if (def_.fields[i].field == number && def_.fields[i].source == SourceMaster)
            return static_cast<int>(i);
    return -1;
}

// What the previous search noted is dropped first, so a search without a house name or phone lists
// plain values. Inputs beyond the fields are ignored, and fields without an input are sent empty.
std::vector<std::string> CGenericSearch::textsToSend(const std::vector<std::string>& inputs) {
    brand_ = -1;
    phone_.clear();
    std::vector<std::string> texts(def_.fields.size());
    for (std::size_t i = 0; i < texts.size() && i < inputs.size(); ++i)
        texts[i] = inputs[i];
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const GenericSearchField& f = def_.fields[i];
        if (def_.kind != GenericSearchItems && f.field == 7 && f.source == SourceMaster) {
            std::string& t = texts[i];
            // "(212) 555-0100" is sent as "2125550100". Other characters stay in the text sent,
            // while phone_ keeps digits only.
            std::erase_if(t, [](char c) { return c == '-' || c == '(' || c == ')' || c == ' '; });
            if (!t.empty())
                phone_ = digitsOf(t);
        }
    }
    // The typed text must be the start of a house name, and the first such brand in file order
    // wins. A single character is not tried and goes out as typed.
    if (def_.kind == GenericSearchItems && !brands_.empty() && !texts.empty() && texts[0].size() > 1) {
        const std::string typed = upper(texts[0]);
        for (std::size_t b = 0; b < brands_.size(); ++b) {
            if (upper(brands_[b].houseName).compare(0, typed.size(), typed) == 0) {
                brand_ = static_cast<int>(b);
                texts[0] = brands_[b].vendorName;
                break;
            }
        }
    }
    // Styles are translated only after a brand was found, because the pairs belong to that brand.
    for (std::size_t i = 0; i < texts.size() && brand_ >= 0; ++i) {
        const GenericSearchField& f = def_.fields[i];
        if (f.field != 20 || f.source != SourceMaster || texts[i].size() <= 1)
            continue;
        const std::string typed = upper(texts[i]);
        for (const auto& [vendorStyle, houseStyle] : brands_[static_cast<std::size_t>(brand_)].styles) {
            if (holds(typed, upper(houseStyle))) {
                texts[i] = vendorStyle;
                break;
            }
        }
    }
    // This comes last because names put in from the brand file may have small letters.
    for (std::string& t : texts)
        t = upper(t);
    return texts;
}

CGenericSearch::Outcome CGenericSearch::ask(const std::vector<std::string>& inputs, int hideZero,
                                            std::vector<long>& addresses) {
    const std::vector<std::string> texts = textsToSend(inputs);
    CHostConnection host;
    const int found = host.RequestModuleSearch(searchdef_module(def_.kind), client_.c_str(),
                                               def_.kind == GenericSearchItems ? hideZero : -1, texts, addresses,
                                               kGenericSearchAddressMax);
    if (found == CHostConnection::ModuleSearchError)
        return ServerError;
    if (found < 0)
        return Failed;
    return found == 0 ? NothingFound : Listed;
}

const char* CGenericSearch::fieldOf(int source, int field) const {
    return otherFile_field(source == SourceExtra ? extraFile(def_.kind) : masterFile(def_.kind), field);
}

bool CGenericSearch::listRecord(long address, bool hideInactive, GenericSearchRow& row) {
    row = GenericSearchRow{};
    const OtherFileId master = masterFile(def_.kind);
    otherFile_setAddress(master, address);
    otherFile_read(master, false);
    const int numberField = searchdef_numberField(def_.kind);
    const std::string number = otherFile_field(master, numberField);
    if (number.empty())
        return false;
    if (def_.kind == GenericSearchCustomers) {
        // The extra record is looked up by the number just read, so the master must be read first.
        // A 'D' passes the customer over whatever hideInactive says, an 'N' only while inactive
        // ones are hidden.
        otherFile_setAddress(OtherArExtra, findExtra(kArExtraCustKey, number, 5));
        arExtra_loadFields(0);
        const char active = otherFile_field(OtherArExtra, 53)[0];
        if (active == 'D' || (active == 'N' && hideInactive))
            return false;
    } else if (def_.kind == GenericSearchVendors) {
        // A vendor's flag is in the master record itself, so no second read is needed.
        const char active = otherFile_field(OtherApVendor, 49)[0];
        if (active == 'D' || (active == 'N' && hideInactive))
            return false;
    } else {
        otherFile_setAddress(OtherInvExtra, findExtra(kInvExtraItemKey, number, 15));
        otherFile_read(OtherInvExtra, false);
        if (otherFile_field(OtherInvExtra, 29)[0] == 'N' && hideInactive)
            return false;
    }
    row.number = withoutLeadingZeros(number);
    for (const GenericSearchColumn& c : def_.columns)
        row.cells.push_back(cellText(c));
    return true;
}

std::string CGenericSearch::cellText(const GenericSearchColumn& c) const {
    const int numberField = searchdef_numberField(def_.kind);
    if (c.source == SourceMaster && c.field == numberField)
        return withoutLeadingZeros(fieldOf(SourceMaster, c.field));
    if (def_.kind == GenericSearchCustomers && c.source == SourceMaster && c.field == 7 && !phone_.empty()) {
        std::string shown = fieldOf(SourceMaster, 7);
        // An extra number that holds the typed digits replaces the master's, so the list shows the
        // number that matched. With several matches the last of 5, 7 and 9 wins; with none the
        // master's number stays.
        for (int other : {5, 7, 9}) {
            const std::string number = fieldOf(SourceExtra, other);
            if (digitsOf(number).find(phone_) != std::string::npos)
                shown = number;
        }
        return fitted(shown, c.width);
    }
    if (def_.kind == GenericSearchItems && c.source == SourceMaster) {
        const std::string unit = fieldOf(SourceMaster, 6);
        const double rollWidth = num_parse(fieldOf(SourceMaster, 15));
        // Both stand for field 8 minus field 10, with a negative difference shown as 0; 199 adds
        // the roll conversion.
        if (c.field == 99 || c.field == 199) {
            double available = num_parse(fieldOf(SourceMaster, 8)) - num_parse(fieldOf(SourceMaster, 10));
            if (available < 0)
                available = 0;
            char text[32];
            num_formatTrimmed(text, available);
            if (c.field == 99)
                return fitted(text, c.width);
            return fitted(genericsearch_rollLength(text, unit, def_.rollUnit, rollWidth), c.width);
        }
        // Subtracting 100 gives the master field to convert: 108 shows field 8 as a roll length.
        if (c.field >= 101 && c.field <= 198)
            return fitted(genericsearch_rollLength(trimmed(fieldOf(SourceMaster, c.field - 100)), unit, def_.rollUnit,
                                                   rollWidth),
                          c.width);
        if (brand_ >= 0) {
            const HouseBrand& brand = brands_[static_cast<std::size_t>(brand_)];
            if (c.field == 2)
                return fitted(brand.houseName, c.width);
            if (c.field == 20) {
                // The reverse of textsToSend: when field 20 holds a vendor style, its house style
                // is shown instead. Without a match the field's own text is returned at the end.
                const std::string comment = upper(trimmed(fieldOf(SourceMaster, 20)));
                for (const auto& [vendorStyle, houseStyle] : brand.styles)
                    if (holds(upper(trimmed(vendorStyle)), comment))
                        return fitted(houseStyle, c.width);
            }
        }
    }
    return fitted(fieldOf(c.source, c.field), c.width);
}
