/*
 * Runs one SELECT over a client's data files by way of SQLite and returns the rows as lines of
 * text. The string literals are first taken out of the statement and become bound values. Each
 * file found is attached read-only to an in-memory database and covered by a temporary view whose
 * columns qor_field computes from the raw records. Only then is the connection restricted to
 * reading and the caller's statement prepared, since the restrictions would refuse the attaching
 * and the views too. While the rows are stepped through, limits on time, rows and reply size
 * apply, and passing one discards what was gathered.
 */
#include "ctsql.h"

#include "mirrortables.h"
#include "mirrorvalues.h"
#include "numtext.h"
#include "textcase.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

// Closes the connection on every return path. sqlite3_open_v2 can leave a handle even when it
// fails, so the destructor goes by the pointer, not by the result of the opening.
struct Database {
    sqlite3* db = nullptr;
    ~Database() {
        if (db)
            sqlite3_close_v2(db);
    }
};

// Finalizes at the end of its scope. The statements are declared after the Database, so they go
// first, and in the attach loop each one ends with its own round, also on a continue.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() {
        if (stmt)
            sqlite3_finalize(stmt);
    }
};

// A quote within the name is doubled, as SQL asks: a"b becomes "a""b".
std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

// A path as the file name of an SQLite URI.
std::string uriPath(const std::string& path) {
    // Characters such as '?', '#' and '%' have a meaning in a URI, so all but the plain ones are
    // percent-encoded: "/srv/a b" becomes "file:/srv/a%20b?mode=ro". The mode=ro keeps SQLite from
    // writing to the file or creating a missing one.
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out + "?mode=ro";
}

// The result is a key of moduleFolders. A prefix that is neither of the two counts as "inv".
const char* moduleOf(const MirrorTableEntry& entry) {
    const std::string prefix = entry.tablePrefix;
    if (prefix.rfind("AR_", 0) == 0)
        return "ar";
    if (prefix.rfind("AP_", 0) == 0)
        return "ap";
    return "inv";
}

// qor_field(image, entry, column): the mirror's form of one column of a record image.
void fieldFunction(sqlite3_context* context, int, sqlite3_value** args) {
    // Both numbers are positions in mirror_allTables and mirror_columns, written into the view
    // texts by ctsql_run, so the two places must use the same order. A number out of range gives
    // NULL.
    const int table = sqlite3_value_int(args[1]);
    const int column = sqlite3_value_int(args[2]);
    int count = 0;
    const MirrorTableEntry* entries = mirror_allTables(&count);
    if (table < 0 || table >= count) {
        sqlite3_result_null(context);
        return;
    }
    const MirrorTableEntry& entry = entries[table];
    // Built once in each thread, because this function runs for every column read of every row.
    // Being per thread, it needs no lock.
    static thread_local std::vector<std::vector<MirrorColumn>> columns;
    if (columns.empty())
        for (int t = 0; t < count; ++t)
            columns.push_back(mirror_columns(entries[t]));
    const auto& list = columns[static_cast<size_t>(table)];
    if (column < 0 || column >= static_cast<int>(list.size())) {
        sqlite3_result_null(context);
        return;
    }
    // A blob shorter than the record is filled up with blanks and a longer one is cut, so
    // mirror_value finds a full record: with a record length of 100, a blob of 80 bytes gets 20
    // blanks at its end. A NULL image reads as all blanks.
    std::string image(static_cast<size_t>(entry.recordLength), ' ');
    const int bytes = sqlite3_value_bytes(args[0]);
    if (const void* blob = sqlite3_value_blob(args[0]))
        std::memcpy(image.data(), blob, static_cast<size_t>(std::min(bytes, entry.recordLength)));
    const MirrorValue value = mirror_value(list[static_cast<size_t>(column)], image.data());
    if (value.null)
        sqlite3_result_null(context);
    else if (value.isNumber)
        sqlite3_result_double(context, value.number);
    else
        sqlite3_result_text(context, value.text.data(), static_cast<int>(value.text.size()), SQLITE_TRANSIENT);
}

std::string valueText(sqlite3_value* v) {
    // The text is asked for before its length, because turning a number into text changes the byte
    // count. NULL gives an empty string.
    const unsigned char* text = sqlite3_value_text(v);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_value_bytes(v)))
                : std::string();
}

void likeFunction(sqlite3_context* context, int argc, sqlite3_value** args) {
    // SQLite calls X LIKE Y as like(Y, X), so the first argument is the pattern and the second the
    // value. As in SQL, a NULL on either side makes the result NULL.
    if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // Without an ESCAPE clause the backslash escapes, as in MySQL. An empty ESCAPE text switches
    // escaping off, and of a longer one the first byte counts.
    char escape = '\\';
    if (argc == 3) {
        const std::string e = valueText(args[2]);
        escape = e.empty() ? '\0' : e[0];
    }
    sqlite3_result_int(context, ctsql_like(valueText(args[0]), valueText(args[1]), escape) ? 1 : 0);
}

// What stopped a statement, for its reason.
struct Run {
    // Set by authorize, so that ctsql_run can give a clearer reason than SQLite's own message for
    // a refused action.
    bool recursive = false;
    // Once true it stays true, and tells a time-out apart from other failures after the stepping
    // ends.
    bool late = false;
    std::chrono::steady_clock::time_point deadline;
};

// Nothing but reading through the views: a file's raw records (with the fields the mirror leaves
// out) are never read by the statement itself. A recursive query could run without end.
int authorize(void* data, int action, const char*, const char*, const char* database, const char* view) {
    switch (action) {
    case SQLITE_READ:
        // SQLite passes the name of the view a read comes through, or null for a read by the
        // statement itself. The attached files are named f0, f1 and so on, so a direct read of
        // their rec table is denied while the same read inside a view passes.
        if (!view && database && std::strcmp(database, "main") != 0 && std::strcmp(database, "temp") != 0)
            return SQLITE_DENY;
        return SQLITE_OK;
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
        return SQLITE_OK;
    case SQLITE_RECURSIVE:
        static_cast<Run*>(data)->recursive = true;
        return SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

int pastDeadline(void* data) {
    Run& run = *static_cast<Run*>(data);
    // SQLite calls this at intervals while it steps; a nonzero answer interrupts the statement,
    // and sqlite3_step then returns an error instead of a row.
    run.late = run.late || std::chrono::steady_clock::now() > run.deadline;
    return run.late ? 1 : 0;
}

unsigned char foldCase(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    // The letters of Windows-1252 with a lower-case partner 32 above them.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 32);
    return c;
}

// One element of a LIKE pattern: a character to match (folded), any one, or any run.
struct LikeElement {
    // The character counts for Char only; the other two kinds carry 0.
    enum Kind { Char, One, Run } kind;
    unsigned char c;
};

std::vector<LikeElement> likeElements(const std::string& p, char escape) {
    std::vector<LikeElement> out;
    // With a backslash as escape, A\%_%% gives the character a, the character %, any one and a
    // single run. An escape at the very end stands for itself, and neighbouring '%' merge into one
    // run.
    for (size_t pi = 0; pi < p.size(); ++pi) {
        const char c = p[pi];
        if (escape && c == escape && pi + 1 < p.size())
            out.push_back({LikeElement::Char, foldCase(static_cast<unsigned char>(p[++pi]))});
        else if (c == '%') {
            if (out.empty() || out.back().kind != LikeElement::Run)
                out.push_back({LikeElement::Run, 0});
        } else if (c == '_')
            out.push_back({LikeElement::One, 0});
        else
            out.push_back({LikeElement::Char, foldCase(static_cast<unsigned char>(c))});
    }
    return out;
}

// Matches greedily; on a mismatch only the last '%' takes one more character, so no earlier
// choice is ever tried again.
bool likeMatch(const std::vector<LikeElement>& p, const std::string& v) {
    size_t pi = 0, vi = 0;
    // runAt is the position of the last '%' in the pattern, and runFrom is where in the value the
    // text after that '%' is being tried. npos means no '%' has been met, so a mismatch is final.
    size_t runAt = std::string::npos, runFrom = 0;
    while (vi < v.size()) {
        if (pi < p.size() && p[pi].kind == LikeElement::Run) {
            runAt = pi++;
            runFrom = vi;
        } else if (pi < p.size() && (p[pi].kind == LikeElement::One ||
                                     p[pi].c == foldCase(static_cast<unsigned char>(v[vi])))) {
            ++pi;
            ++vi;
        } else if (runAt != std::string::npos) {
            // Also reached when the pattern is used up before the value. For "%b" against "abb",
            // the first b matches with one character left, so the run grows to take "ab" and the
            // pattern's b is tried again on the last one. The work stays within the product of the
            // two lengths.
            pi = runAt + 1;
            vi = ++runFrom;
        } else {
            return false;
        }
    }
    // A '%' at the end may match nothing: "ab%" fits "ab".
    while (pi < p.size() && p[pi].kind == LikeElement::Run)
        ++pi;
    return pi == p.size();
}

// Looks at what SQLite left after the first statement. Blanks and semicolons may follow; a second
// statement or a comment may not.
bool onlyEnd(const char* tail) {
    for (; tail && *tail; ++tail)
        if (!std::isspace(static_cast<unsigned char>(*tail)) && *tail != ';')
            return false;
    return true;
}

bool startsWithSelect(const std::string& text) {
    // A first sieve before any database is opened. Opening brackets are skipped, so "(SELECT"
    // passes, while WITH or a word such as SELECTED does not. What passes is still held to the
    // authorizer and the read-only test.
    size_t i = 0;
    while (i < text.size() && (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == '('))
        ++i;
    if (text.size() - i < 6)
        return false;
    std::string word = text.substr(i, 6);
    for (char& c : word)
        c = text_upperAscii(c);
    return word == "SELECT" && (text.size() == i + 6 || !std::isalnum(static_cast<unsigned char>(text[i + 6])));
}

} // namespace

bool ctsql_like(const std::string& pattern, const std::string& value, char escape) {
    return likeMatch(likeElements(pattern, escape), value);
}

bool ctsql_bindLiterals(const std::string& statement, std::string& text, std::vector<std::string>& values) {
    // Turns name = 'O''Neil' AND code LIKE "5\%" into name = ? AND code LIKE ?, with the values
    // O'Neil and 5\%. Binding is needed because SQLite does not know backslash escapes and takes
    // double quotes for names first. The values stand in the order of their marks; on false both
    // outputs may be half filled.
    text.clear();
    values.clear();
    size_t i = 0;
    while (i < statement.size()) {
        const char c = statement[i];
        // A name in backticks is copied whole, so that a quote within it does not open a literal.
        if (c == '`') {
            const size_t end = statement.find('`', i + 1);
            if (end == std::string::npos)
                return false;
            text += statement.substr(i, end - i + 1);
            i = end + 1;
            continue;
        }
        if (c != '\'' && c != '"') {
            text += c;
            ++i;
            continue;
        }
        std::string value;
        ++i;
        bool closed = false;
        while (i < statement.size()) {
            const char d = statement[i];
            // A backslash as the last character of the statement is not an escape; it is taken as
            // text, and the literal then counts as unclosed.
            if (d == '\\' && i + 1 < statement.size()) {
                const char e = statement[i + 1];
                switch (e) {
                case '0': value += '\0'; break;
                case 'b': value += '\b'; break;
                case 'n': value += '\n'; break;
                case 'r': value += '\r'; break;
                case 't': value += '\t'; break;
                case 'Z': value += '\x1a'; break;
                // MySQL keeps these two escaped, for LIKE to read.
                case '%': value += "\\%"; break;
                case '_': value += "\\_"; break;
                default: value += e;
                }
                i += 2;
                continue;
            }
            if (d == c) {
                // The opening quote doubled is one quote of the text and does not end it. The
                // other kind of quote needs no doubling.
                if (i + 1 < statement.size() && statement[i + 1] == c) {
                    value += c;
                    i += 2;
                    continue;
                }
                ++i;
                closed = true;
                break;
            }
            value += d;
            ++i;
        }
        if (!closed)
            return false;
        text += '?';
        values.push_back(std::move(value));
    }
    return true;
}

CtSqlResult ctsql_run(const std::string& statement, const std::map<std::string, std::string>& moduleFolders,
                      const std::string& client, const CtSqlLimits& limits) {
    CtSqlResult result;
    // Checked before all else, because the client becomes part of file names and of view names.
    if (!mirror_isClientNumber(client)) {
        result.error = "the client " + client + " is not a client number";
        return result;
    }
    std::string text;
    std::vector<std::string> values;
    if (!startsWithSelect(statement) || !ctsql_bindLiterals(statement, text, values)) {
        result.error = "only one SELECT runs here";
        return result;
    }
    Database database;
    // The URI flag also applies to the files attached later; without it their "file:...?mode=ro"
    // would be taken as a plain file name.
    if (sqlite3_open_v2(":memory:", &database.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        result.error = "no database";
        return result;
    }
    sqlite3* db = database.db;
    // A large sort spills to disk, and no one value may outgrow the reply (below), so a
    // statement cannot grow the server without bound before a limit is reached. Set first:
    // a change of the setting drops the views.
    sqlite3_exec(db, "PRAGMA temp_store = FILE", nullptr, nullptr, nullptr);
    sqlite3_create_function(db, "qor_field", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fieldFunction, nullptr,
                            nullptr);
    // SQLite carries out its LIKE operator through these functions, so registering both forms
    // changes the operator itself, with and without ESCAPE.
    sqlite3_create_function(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, likeFunction, nullptr, nullptr);
    sqlite3_create_function(db, "like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, likeFunction, nullptr, nullptr);
    int count = 0;
    const MirrorTableEntry* entries = mirror_allTables(&count);
    int attached = 0;
    for (int t = 0; t < count; ++t) {
        const MirrorTableEntry& entry = entries[t];
        auto folder = moduleFolders.find(moduleOf(entry));
        // A module without a folder, or a file that is not there, just leaves out its view. Only a
        // statement that names the missing table fails, when it is prepared.
        if (folder == moduleFolders.end())
            continue;
        const std::string path = folder->second + "/" + entry.stem + "." + client;
        struct stat st {};
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // A generated name needs no quoting and cannot be "main" or "temp", the two names
        // authorize lets through.
        const std::string schema = "f" + std::to_string(attached++);
        Statement attach;
        if (sqlite3_prepare_v2(db, ("ATTACH DATABASE ? AS " + schema).c_str(), -1, &attach.stmt, nullptr) != SQLITE_OK)
            continue;
        const std::string uri = uriPath(path);
        sqlite3_bind_text(attach.stmt, 1, uri.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(attach.stmt) != SQLITE_DONE)
            continue;
        // A temporary view may refer to tables of attached databases, which an ordinary one may
        // not. CtreeDRN is the record's n times the record length: n = 3 with records of 256 bytes
        // gives 768.
        std::string view = "CREATE TEMP VIEW " + quoted(mirror_tableName(entry, client)) + " AS SELECT n * " +
                           std::to_string(entry.recordLength) + " AS CtreeDRN";
        const std::vector<MirrorColumn> columns = mirror_columns(entry);
        for (size_t c = 0; c < columns.size(); ++c)
            view += ", qor_field(img, " + std::to_string(t) + ", " + std::to_string(c) + ") AS " + quoted(columns[c].name);
        // Records whose first byte is FF are left out for every statement, since the files can be
        // read only through these views.
        view += " FROM " + schema + ".rec WHERE substr(img, 1, 1) <> x'FF'";
        char* message = nullptr;
        // Unlike a missing file, a view that cannot be made ends the whole run. The message
        // belongs to SQLite, so it is copied before it is freed.
        if (sqlite3_exec(db, view.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            result.error = message ? std::string(message) : "the view of " + std::string(entry.stem) + " cannot be made";
            sqlite3_free(message);
            return result;
        }
    }
    // Capped at 1000000000 before the cast, since a limit of 4096 megabytes would not fit an int.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, static_cast<int>(std::min<long>(limits.replyBytes, 1000000000L)));
    sqlite3_exec(db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
    // Declared before the query, so that it outlives it: both the authorizer and the progress
    // handler keep a pointer to it.
    Run run;
    sqlite3_set_authorizer(db, authorize, &run);
    Statement query;
    const char* tail = nullptr;
    // SQLite reports success with a null statement when the text holds nothing to run, hence the
    // second test.
    if (sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()), &query.stmt, &tail) != SQLITE_OK ||
        !query.stmt) {
        result.error = run.recursive ? "a recursive query is not run here" : sqlite3_errmsg(db);
        return result;
    }
    if (!onlyEnd(tail) || !sqlite3_stmt_readonly(query.stmt)) {
        result.error = "only one SELECT runs here";
        return result;
    }
    // A '?' the caller wrote outside a literal adds a parameter without a value. It is refused
    // here, as unbound it would silently read as NULL.
    if (sqlite3_bind_parameter_count(query.stmt) != static_cast<int>(values.size())) {
        result.error = "the statement's values do not match its text";
        return result;
    }
    for (size_t i = 0; i < values.size(); ++i)
        sqlite3_bind_text(query.stmt, static_cast<int>(i) + 1, values[i].data(), static_cast<int>(values[i].size()),
                          SQLITE_TRANSIENT);
    result.lines.push_back("CtreeDRN");
    const int columns = sqlite3_column_count(query.stmt);
    // The clock starts here, so attaching and preparing do not count. The handler is asked about
    // every 10000 steps of SQLite's virtual machine, and the end can come slightly after the
    // deadline.
    run.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.seconds);
    sqlite3_progress_handler(db, 10000, pastDeadline, &run);
    long replyBytes = 0;
    int rc;
    while ((rc = sqlite3_step(query.stmt)) == SQLITE_ROW) {
        // The heading line makes up for the row not yet added: with a limit of 2, the second row
        // finds 2 lines and passes, the third finds 3 and ends the run.
        if (static_cast<long>(result.lines.size()) > limits.rows) {
            result.lines.clear();
            result.error = "the statement gives more than " + std::to_string(limits.rows) + " rows";
            return result;
        }
        std::string line;
        for (int c = 0; c < columns; ++c) {
            if (c)
                line += ',';
            std::string cell;
            switch (sqlite3_column_type(query.stmt, c)) {
            // NULL gives an empty cell, the same as an empty text.
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
                cell = std::to_string(sqlite3_column_int64(query.stmt, c));
                break;
            case SQLITE_FLOAT:
            {
                char number[64];
                cell = num_formatTrimmed(number, sqlite3_column_double(query.stmt, c));
                break;
            }
            default: {
                // The text is fetched before its length, since the conversion settles the byte
                // count.
                const unsigned char* t = sqlite3_column_text(query.stmt, c);
                cell.assign(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(query.stmt, c)));
            }
            }
            // A row is one line of the reply.
            for (char& ch : cell)
                if (ch == '\n' || ch == '\r' || ch == '\0')
                    ch = ' ';
            line += cell;
            // Stops adding cells once the limit is passed, so that one wide row cannot grow far
            // beyond it. The test below then fails too, because it adds one more byte.
            if (replyBytes + static_cast<long>(line.size()) > limits.replyBytes)
                break;
        }
        // One byte more for the end of the line. The heading is not counted.
        replyBytes += static_cast<long>(line.size()) + 1;
        if (replyBytes > limits.replyBytes) {
            result.lines.clear();
            result.error = "the reply is larger than " + std::to_string(limits.replyBytes) + " bytes";
            return result;
        }
        result.lines.push_back(std::move(line));
    }
    // An error in the middle of the rows drops those already gathered, so a partial reply is not
    // mistaken for a whole one.
    if (rc != SQLITE_DONE) {
        result.lines.clear();
        result.error = run.late ? "the statement ran past its time limit of " +
                                      std::to_string(limits.seconds) + " seconds and was ended"
                                : sqlite3_errmsg(db);
        return result;
    }
    result.ok = true;
    return result;
}
