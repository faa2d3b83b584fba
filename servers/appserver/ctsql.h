#pragma once
// The server's SQL over the data files, as runCTSQL answers the searches when the mirror cannot:
// one SELECT runs in an in-memory SQLite database in which each mirror table of the class
// library's table map is a view over the client's data file in its module folder (attached
// read-only), with the mirror's columns and column forms.
//
// The statement is written for MySQL: its string literals (backslash escapes, doubled quotes)
// become bound values of the same bytes, and LIKE compares as MySQL does (letter case ignored,
// '\' escaping the next character).

#include <map>
#include <string>
#include <vector>

struct CtSqlResult {
    bool ok = false;
    std::string error;              // the reason, when not ok
    std::vector<std::string> lines; // the heading "CtreeDRN", then a line per row, cells by commas
};

// What one statement may take; a search stays far below each.
struct CtSqlLimits {
    int seconds = 30;                    // running, from its first row to its last
    long rows = 100000;                  // rows of the reply
    long replyBytes = 64L * 1024 * 1024; // the reply's text
};

// moduleFolders: "ar", "ap", "inv", ... to their data folders; client: two digits. A recursive
// query is refused; a statement that passes a limit is ended, with the limit as the reason.
CtSqlResult ctsql_run(const std::string& statement, const std::map<std::string, std::string>& moduleFolders,
                      const std::string& client, const CtSqlLimits& limits = {});

// The statement with its string literals replaced by '?' and their values, in order; false
// when a literal is not closed.
bool ctsql_bindLiterals(const std::string& statement, std::string& text, std::vector<std::string>& values);

// LIKE as MySQL compares: '%' any run, '_' one character, the escape character (by default
// '\') taking the next one literally, letters of either case equal. No backtracking past the
// last '%': the time is at most the pattern's length times the value's.
bool ctsql_like(const std::string& pattern, const std::string& value, char escape = '\\');
