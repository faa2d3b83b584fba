/*
 * Prepares the pieces of a search statement for either route and reads the search configuration
 * text. A condition is built with markers from SqlValueList::Add, and Resolve later swaps them for
 * placeholders or for literals made by sqlsearch_literal, so markers must be resolved by the list
 * that issued them. The other functions keep no state and work only on their arguments. The
 * configuration reader asks its caller for field types through a callback.
 */
#include "sqlsearchquery.h"
#include "textcase.h"

#include <cctype>
#include <cstdlib>

namespace {

// These two bytes frame a value's index inside condition text, so the text around the markers must
// not contain them itself.
constexpr char kMarkStart = '\x01';
constexpr char kMarkEnd = '\x02';
constexpr std::size_t kMaxConfigured = 15;
constexpr std::size_t kMaxCaption = 63;

} // namespace

// Works byte by byte, so O'Neil becomes 'O\'Neil'. This depends on the single-byte character set,
// because in some multi-byte sets a backslash byte can be the second half of a character.
std::string sqlsearch_literal(std::string_view value) {
    std::string out = "'";
    for (char c : value) {
        switch (c) {
        case '\0':
            out += "\\0";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\x1a':
            out += "\\Z";
            break;
        case '\\':
        case '\'':
        case '"':
            out += '\\';
            out += c;
            break;
        default:
            out += c;
        }
    }
    return out + "'";
}

std::string sqlsearch_column(int side, const std::string& name, bool mirror) {
    // A name that already holds a backquote is kept as written, and the alias goes once in front
    // of the whole text.
    std::string column = name.find('`') == std::string::npos ? "`" + name + "`" : name;
    if (mirror && side == 0)
        return "t1." + column;
    if (mirror && side == 1)
        return "t2." + column;
    return column;
}

std::string sqlsearch_removeAliases(std::string_view statement) {
    std::string out;
    out.reserve(statement.size());
    std::size_t i = 0;
    while (i < statement.size()) {
        const char c = statement[i];
        if (c == '\'' || c == '"' || c == '`') {
            // Copied whole: a quote doubled stays inside, a backslash escapes the next byte
            // (not within backquotes).
            out += c;
            ++i;
            while (i < statement.size()) {
                const char d = statement[i];
                out += d;
                ++i;
                // The escaped byte is copied here so that a quote after a backslash does not end
                // the literal. Without this, the rest of the literal would be scanned for aliases.
                if (d == '\\' && c != '`' && i < statement.size()) {
                    out += statement[i++];
                } else if (d == c) {
                    if (i < statement.size() && statement[i] == c) {
                        out += statement[i++];
                        continue;
                    }
                    break;
                }
            }
            continue;
        }
        // An alias counts only at the start of a word, so "cost1.x" keeps its "t1." while "t1.x"
        // becomes "x".
        const bool wordStart = i == 0 || !(std::isalnum(static_cast<unsigned char>(statement[i - 1])) ||
                                           statement[i - 1] == '_');
        if (wordStart && i + 3 <= statement.size() && (c == 't' || c == 'T') &&
            (statement[i + 1] == '1' || statement[i + 1] == '2') && statement[i + 2] == '.') {
            i += 3;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

std::string sqlsearch_filterValue(const std::string& value, int type) {
    if (type != 'A' || value.find('%') != std::string::npos)
        return value;
    // An exact match asked for by a leading "=" compares the number the mirror holds too.
    const std::size_t from = !value.empty() && value[0] == '=' ? 1 : 0;
    // Traced for type 'A': "00120" gives "120", "=007" gives "=7", and "000" gives "0" because one
    // digit has to remain. An empty value and a lone "=" come back unchanged.
    const std::size_t first = value.find_first_not_of('0', from);
    const std::string digits = first == std::string::npos ? (value.size() > from ? "0" : "") : value.substr(first);
    return value.substr(0, from) + digits;
}

std::string SqlValueList::Add(const std::string& value) {
    m_values.push_back(value);
    return std::string(1, kMarkStart) + std::to_string(m_values.size() - 1) + kMarkEnd;
}

// Appends to params without clearing it, in the order the markers stand in the text. A marker used
// twice therefore yields two '?' and two bound copies, and an unused value binds nothing. Inserted
// literals are not scanned again, so marker bytes inside a value have no effect.
std::string SqlValueList::Resolve(const std::string& text, std::vector<std::string>& params) const {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != kMarkStart) {
            out += text[i++];
            continue;
        }
        const std::size_t end = text.find(kMarkEnd, i);
        // A marker without its end byte cuts the text off here, while an index the list does not
        // hold simply disappears.
        if (end == std::string::npos)
            break;
        const std::size_t n = std::strtoul(text.substr(i + 1, end - i - 1).c_str(), nullptr, 10);
        i = end + 1;
        if (n >= m_values.size())
            continue;
        if (m_mirror) {
            out += '?';
            params.push_back(m_values[n]);
        } else {
            out += sqlsearch_literal(m_values[n]);
        }
    }
    return out;
}

SqlSearchConfig sqlsearch_parseConfig(const std::string& text, int kind, SqlFieldType typeOf, const void* context) {
    SqlSearchConfig config;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::erase(line, '\r');
        // Dropping comment lines before anything is counted lets them stand even between the three
        // lines of an entry. Blank lines stay and take up a position.
        if (line.empty() || line[0] != ';')
            lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // A last empty piece after the final line feed is no line.
    if (!lines.empty() && lines.back().empty() && !text.empty() && text.back() == '\n')
        lines.pop_back();
    // Index 0 is the skipped first line. For the inventory, index 1 is the number, index 2 the
    // unit and index 3 the first entry; for the other kinds entries begin at index 1.
    std::size_t at = 1;
    if (kind == SqlSearchInventory) {
        at += 1; // a number the search does not use
        if (at < lines.size()) {
            for (char c : lines[at])
                config.unit += text_upperAscii(c);
        }
        at += 1;
    }
    // An entry needs all three of its lines, so an incomplete one at the end is ignored.
    for (; at + 2 < lines.size(); at += 3) {
        std::string fieldLine = lines[at];
        while (!fieldLine.empty() && std::isspace(static_cast<unsigned char>(fieldLine.back())))
            fieldLine.pop_back();
        SqlSearchConfigEntry entry;
        entry.field = std::atoi(fieldLine.c_str());
        bool filter = false, column = true;
        // The last character chooses the lists: "12!" is a filter and a column, "12#" a filter
        // only, and "12" a column only. Trailing blanks were removed first so that the mark is
        // found.
        if (!fieldLine.empty() && (fieldLine.back() == '!' || fieldLine.back() == '#')) {
            filter = true;
            column = fieldLine.back() == '!';
            fieldLine.pop_back();
        }
        const bool e = fieldLine.find_first_of("Ee") != std::string::npos;
        // An E in the field line means side 0 for receivables but side 1 for the other kinds, and
        // its absence means the opposite side.
        entry.side = (kind == SqlSearchReceivables) ? (e ? 0 : 1) : (e ? 1 : 0);
        entry.caption = lines[at + 1].substr(0, kMaxCaption);
        entry.width = std::atoi(lines[at + 2].c_str());
        entry.type = typeOf ? typeOf(entry.side, entry.field, context) : '@';
        // Inventory overrides what the entry says. Field numbers above 100, except 199, take the
        // type of the side 0 field 100 lower, so 105 has the type of field 5, whatever side the
        // entry names.
        if (kind == SqlSearchInventory) {
            if (entry.field == 2)
                entry.width = 43;
            if (entry.field == 99 || entry.field == 199)
                entry.type = 'B';
            else if (entry.field > 100 && typeOf)
                entry.type = typeOf(0, entry.field - 100, context);
        }
        // Each list has its own limit, so further filters are dropped while columns may still be
        // added.
        if (filter && config.filters.size() < kMaxConfigured)
            config.filters.push_back(entry);
        if (column && config.columns.size() < kMaxConfigured)
            config.columns.push_back(entry);
    }
    return config;
}
