/*
 * Holds the field lists of the two T4 settings forms and moves their values to and from tagged
 * text files. t4xml_defineSettingsFields turns a list into fields with empty values;
 * t4xml_readSettings fills such fields from a file, and t4xml_writeSettings hands them to an
 * XmlSettingsWriter in list order. Reading matches on the tag alone, so the caller must define the
 * fields of the right form before reading. The escape and unescape functions share one entity
 * table.
 */
#include "t4settings.h"

#include "filetext.h"
#include "xmlsettingswriter.h"

#include <cstdio>

namespace {

struct Declared {
    const char* parent;
    const char* tag;
    const char* label;
    char type;
    int width;
    bool required;
};

// A tag may appear only once in a list, because the lookups stop at the first match whatever its
// parent. The same tag in both lists, such as "l1_nm", does no harm, since a form uses one list.
const Declared kTransmitter[] = {
    {"", "rpt_tcd", "Report Type Code", '@', 1, true},
    {"TransmitterAccountNumber", "bn15", "Transmitter Business Number (15)", '@', 15, false},
    {"TransmitterAccountNumber", "trust", "Transmitter Trust Account (9)", '@', 15, false},
    {"TransmitterAccountNumber", "nr4", "Transmitter NR4 Account (9)", '@', 15, false},
    {"", "sbmt_ref_id", "Submission Reference ID", '@', 8, false},
    {"TransmitterName", "l1_nm", "Transmitter Name 1", '@', 30, true},
    {"TransmitterName", "l2_nm", "Transmitter Name 2", '@', 30, false},
    {"TransmitterRepID", "RepID", "Transmitter Rep ID (Represent a Client)", '@', 7, false},
    {"", "TransmitterCountryCode", "Transmitter Country", '@', 3, true},
    // The CRA's T619 requires the transmitter's contact name and e-mail address.
    {"CNTC", "cntc_nm", "Contact Name", '@', 22, true},
    {"CNTC", "cntc_area_cd", "Contact Area Code", 'B', 3, true},
    {"CNTC", "cntc_phn_nbr", "Contact Phone", '@', 8, true},
    {"CNTC", "cntc_extn_nbr", "Contact Extension", 'B', 4, false},
    {"CNTC", "cntc_email_area", "Contact Email", '@', 40, true},
};

const Declared kEmployer[] = {
    {"", "bn", "Business Number", '@', 15, true},
    {"EMPR_NM", "l1_nm", "Employer Name 1", '@', 30, true},
    {"EMPR_NM", "l2_nm", "Employer Name 2", '@', 30, false},
    {"EMPR_NM", "l3_nm", "Employer Name 3", '@', 30, false},
    {"EMPR_ADDR", "addr_l1_txt", "Employer Address 1", '@', 30, true},
    {"EMPR_ADDR", "addr_l2_txt", "Employer Address 2", '@', 30, false},
    {"EMPR_ADDR", "cty_nm", "Employer City", '@', 28, true},
    {"EMPR_ADDR", "prov_cd", "Employer Province", '@', 2, true},
    {"EMPR_ADDR", "cntry_cd", "Employer Country", '@', 3, true},
    {"EMPR_ADDR", "pstl_cd", "Employer Postal Code", '@', 6, true},
    {"CNTC", "cntc_nm", "Contact Name", '@', 22, true},
    {"CNTC", "cntc_area_cd", "Contact Area Code", 'B', 3, true},
    {"CNTC", "cntc_phn_nbr", "Contact Phone", '@', 8, true},
    {"CNTC", "cntc_extn_nbr", "Contact Extension", 'B', 4, false},
    // Only a sole proprietor or a partnership has a proprietor's SIN.
    {"PPRTR_SIN", "pprtr_1_sin", "Proprietor #1 SIN", '@', 9, false},
    {"PPRTR_SIN", "pprtr_2_sin", "Proprietor #2 SIN", '@', 9, false},
};

// Field texts keep to the sizes the T4 program's records give them.
constexpr size_t kMaxValue = 60;

struct Entity {
    char character;
    const char* text;
};
// Used in both directions, so a character added here is escaped and read back alike.
const Entity kEntities[] = {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'\'', "&apos;"}, {'"', "&quot;"}};

} // namespace

std::vector<T4SettingsField> t4xml_defineSettingsFields(int form) {
    std::vector<T4SettingsField> out;
    auto add = [&out](const auto& list) {
        for (const Declared& d : list)
            out.push_back({d.parent, d.tag, d.label, d.type, d.width, d.required, {}});
    };
    // Any form other than T4FormEmployer gets the transmitter's fields.
    if (form == T4FormEmployer)
        add(kEmployer);
    else
        add(kTransmitter);
    return out;
}

// Positions count from 1 so that 0 can mean not found; subtract 1 before indexing the vector.
int t4xml_findField(const std::vector<T4SettingsField>& fields, std::string_view tag) {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].tag == tag)
            return static_cast<int>(i) + 1;
    return 0;
}

const char* t4xml_settingsFileStem(int form) {
    return form == T4FormEmployer ? "pyt4sum." : "pyt619.";
}

// Colons are dropped, not encoded, so unescaping does not bring them back: "A&B: C" becomes
// "A&amp;B C".
std::string t4xml_escape(std::string_view value) {
    std::string out;
    for (char c : value) {
        if (c == ':')
            continue;
        const char* entity = nullptr;
        for (const Entity& e : kEntities)
            if (e.character == c)
                entity = e.text;
        if (entity)
            out += entity;
        else
            out += c;
    }
    return out;
}

// Goes through the text once and does not look again at what it has decoded, so "&amp;lt;" gives
// "&lt;" and not "<". An ampersand that starts no known entity is kept as it is.
std::string t4xml_unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool matched = false;
        if (text[i] == '&') {
            for (const Entity& e : kEntities) {
                std::string_view name = e.text;
                if (text.substr(i, name.size()) == name) {
                    out += e.character;
                    i += name.size();
                    matched = true;
                    break;
                }
            }
        }
        if (!matched)
            out += text[i++];
    }
    return out;
}

bool t4xml_readSettings(const char* path, std::vector<T4SettingsField>& fields) {
    // Cleared before the file is opened, so after a failure the fields are empty rather than
    // holding earlier values.
    for (T4SettingsField& f : fields)
        f.value.clear();
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return false;
    std::string line;
    // The end is tested only after the line has been handled, so a last line without a line break
    // still counts.
    for (int end = 0; end == 0;) {
        end = file_readLine(line, file);
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] != '<')
            continue;
        size_t close = line.find('>', start);
        if (close == std::string::npos)
            continue;
        // The whole text between the brackets must equal the tag, so a closing tag such as "/bn"
        // matches no field.
        std::string tag = line.substr(start + 1, close - start - 1);
        for (T4SettingsField& f : fields) {
            if (f.tag != tag)
                continue;
            // The value runs to the next "<", or to the end of the line when there is none; it
            // cannot continue on another line.
            size_t stop = line.find('<', close + 1);
            std::string raw =
                line.substr(close + 1, stop == std::string::npos ? std::string::npos : stop - close - 1);
            // Cut after decoding, so the limit counts real characters and cannot split an entity.
            f.value = t4xml_unescape(raw).substr(0, kMaxValue);
            break;
        }
    }
    std::fclose(file);
    return true;
}

bool t4xml_writeSettings(const char* path, const std::vector<T4SettingsField>& fields, std::string* error) {
    XmlSettingsWriter writer;
    writer.Open(path ? path : "");
    for (const T4SettingsField& f : fields)
        writer.WriteField(f.parent, f.tag, f.value);
    // Success and the error text both come from Close, so the result is known only once all fields
    // have been handed over.
    return writer.Close(error);
}
