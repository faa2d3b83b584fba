#pragma once
// What the SQL search window decides without a window: how a filter's value reaches the
// statement on each route, the column references of conditions, the search configuration file
// and the statement's assembly.
//
// On the mirror route every value is a bound parameter of the prepared statement; on the server
// route, whose peer takes only a statement text, a value is a string literal written by the
// escaping rule of a single-byte character set.

#include <string>
#include <string_view>
#include <vector>

// A statement and the values bound to its '?' placeholders, in order (none on the server route).
struct SqlStatement {
    std::string text;
    std::vector<std::string> params;
};

// The value as a string literal for a single-byte character set: NUL, LF, CR, Ctrl-Z, '\',
// '\'' and '"' escaped by '\', between single quotes.
std::string sqlsearch_literal(std::string_view value);

// The column a condition names: its name in backquotes unless it already holds one, and with
// the mirror "t1." (side 0) or "t2." (side 1) in front. Side -2 and the server route get none.
std::string sqlsearch_column(int side, const std::string& name, bool mirror);

// The statement with every "t1." and "t2." removed outside string literals and backquoted
// names, for a caller's statement run on the server, whose tables have no aliases.
std::string sqlsearch_removeAliases(std::string_view statement);

// The filter's value as a condition compares it: leading zeros removed from identifiers ('A'),
// as the mirror stores them, also after a leading "="; patterns holding '%' and other values
// as typed.
std::string sqlsearch_filterValue(const std::string& value, int type);

// The values of one statement as it is built: each value a provider's condition names is a
// marker that Resolve turns into a placeholder (mirror) or a literal (server), in the order the
// text names them, so a condition may use a value twice or not at all.
class SqlValueList {
public:
    explicit SqlValueList(bool mirror) : m_mirror(mirror) {}
    // The marker of a value, to be placed in a condition's text.
    std::string Add(const std::string& value);
    // The text with its markers replaced; the bound values of the mirror route go to params.
    std::string Resolve(const std::string& text, std::vector<std::string>& params) const;
    bool mirror() const { return m_mirror; }

private:
    bool m_mirror;
    std::vector<std::string> m_values;
};

// One entry of the search configuration file.
struct SqlSearchConfigEntry {
    int field = 0;
    int width = 0;
    int type = '@';
    int side = 0;
    std::string caption;
};

struct SqlSearchConfig {
    std::vector<SqlSearchConfigEntry> filters; // at most 15
    std::vector<SqlSearchConfigEntry> columns; // at most 15
    std::string unit;                          // inventory only, upper case
};

// Module kinds of the searches.
enum SqlSearchKind { SqlSearchReceivables = 2, SqlSearchPayables = 3, SqlSearchInventory = 4 };

// The type letter of a field of a side's table; '@' when the table has no such field.
using SqlFieldType = int (*)(int side, int field, const void* context);

// Reads the configuration text of the kind: a first line skipped, for the inventory two more
// (a number, the unit), then entries of three lines (field line, caption, width); ';' lines
// are comments wherever they stand; carriage returns are ignored.
SqlSearchConfig sqlsearch_parseConfig(const std::string& text, int kind, SqlFieldType typeOf, const void* context);
