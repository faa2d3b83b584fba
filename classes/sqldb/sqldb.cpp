#include "sqldb.h"

#include "msgseam.h"
#include "numtext.h"
#include "sessionenvironment.h"
#include "systemlog.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

namespace {

// Owned by this layer: the last failure, kept until the next one.
std::string& errorText() {
    static std::string text;
    return text;
}

void setError(const char* message) {
    errorText() = message;
    errorText() += "\n";
}

// The lines of the settings file, carriage returns dropped.
class SettingsLines {
public:
    explicit SettingsLines(std::string bytes) : bytes_(std::move(bytes)) {}

    bool atEnd() const { return pos_ >= bytes_.size(); }

    // The next line cut to width - 1; empty once the file has ended.
    std::string next(std::size_t width) {
        std::string line;
        while (pos_ < bytes_.size() && bytes_[pos_] != '\n') {
            if (bytes_[pos_] != '\r')
                line += bytes_[pos_];
            ++pos_;
        }
        if (pos_ < bytes_.size())
            ++pos_;
        if (line.size() > width - 1)
            line.resize(width - 1);
        return line;
    }

private:
    std::string bytes_;
    std::size_t pos_ = 0;
};

// A count line is a number and nothing else, so that a single entry whose host is written as
// an address ("10.0.0.5") is not taken for a count of ten servers.
long countLineValue(const std::string& line) {
    std::size_t begin = line.find_first_not_of(" \t");
    std::size_t end = line.find_last_not_of(" \t");
    if (begin == std::string::npos)
        return 0;
    std::string text = line.substr(begin, end - begin + 1);
    if (text[0] == '+')
        text.erase(0, 1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    errno = 0;
    long value = std::strtol(text.c_str(), nullptr, 10);
    return errno == ERANGE ? LONG_MAX : value;
}

// The password in this file opens the whole mirror: every user of the suite needs to read it,
// but nobody outside the suite's group should. The warning goes to the system log that support
// reads, or to standard error while no Windows base path is known.
void warnWhenWorldReadable(const char* path) {
    struct stat info {};
    if (stat(path, &info) != 0 || !(info.st_mode & S_IROTH))
        return;
    const char* warning = "Warning: %s can be read by every user of this computer and holds the password "
                          "of the SQL mirror database; allow only the suite's users to read it (chmod o-r)";
    if (g_session.winBasePath.empty()) {
        std::fprintf(stderr, warning, path);
        std::fputc('\n', stderr);
    } else {
        debuglog_writeLine(g_session.moduleNumber, warning, path);
    }
}

} // namespace

int sqldb_readServerList(const char* path, SqlServerEntry* entry) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return 0;
    warnWhenWorldReadable(path);
    SettingsLines lines(std::string(std::istreambuf_iterator<char>(file), {}));

    long count = 1;
    long selected = 1;
    // The count line is only a count when it is positive; otherwise the file is one entry
    // that starts on the first line.
    SettingsLines probe = lines;
    long first = countLineValue(probe.next(SIZE_MAX));
    if (first > 0) {
        lines = probe;
        count = first;
        selected = std::strtol(lines.next(SIZE_MAX).c_str(), nullptr, 10);
        if (selected <= 0)
            selected = 1;
    }

    // Entries are read in order up to the selected one, the last read being the one used. A
    // line the file lacks reads as empty, never as the field of an earlier entry.
    long last = selected < count ? selected : count;
    SqlServerEntry read;
    for (long i = 1; i <= last; ++i) {
        bool ended = lines.atEnd();
        read = SqlServerEntry{};
        if (ended)
            break;
        read.host = lines.next(SqlServerEntry::hostWidth);
        read.user = lines.next(SqlServerEntry::userWidth);
        read.password = lines.next(SqlServerEntry::passwordWidth);
        read.database = lines.next(SqlServerEntry::databaseWidth);
    }
    if (read.host == "localhost" && !g_session.server.empty())
        read.host = g_session.server.substr(0, SqlServerEntry::hostWidth - 1);
    read.port = 3306;
    *entry = std::move(read);
    return 1;
}

MYSQL* sqldb_connect(const SqlServerEntry& entry) {
    MYSQL* connection = mysql_init(nullptr);
    if (connection == nullptr) {
        const std::string missing = sqldb_clientLibraryError();
        setError(missing.empty() ? "Out of memory for a MySQL client handle"
                                 : ("The MySQL client library cannot be loaded: " + missing).c_str());
        return nullptr;
    }
    // A server that does not answer must not hang the program.
    unsigned int timeout = sqldb_connectTimeoutSeconds;
    mysql_options(connection, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    // Text travels as single-byte Windows-1252, which is the server's latin1.
    mysql_options(connection, MYSQL_SET_CHARSET_NAME, "latin1");
    unsigned int port = entry.port > 0 ? static_cast<unsigned int>(entry.port) : 3306;
    const char* host = entry.host.empty() ? nullptr : entry.host.c_str();
    if (mysql_real_connect(connection, host, entry.user.c_str(), entry.password.c_str(), nullptr, port,
                           nullptr, 0) == nullptr) {
        setError(mysql_error(connection));
        mysql_close(connection);
        return nullptr;
    }
    return connection;
}

int sqldb_query(MYSQL* connection, const char* statement) {
    if (connection == nullptr || statement == nullptr) {
        setError("Not connected to the SQL server");
        return 0;
    }
    if (mysql_query(connection, statement) != 0) {
        setError(mysql_error(connection));
        return 0;
    }
    return 1;
}

int sqldb_queryFormat(MYSQL* connection, const char* format, ...) {
    va_list values;
    va_start(values, format);
    // Numbers in a statement take '.' whatever the user's locale.
    const std::string statement = num_vprintf(format, values);
    va_end(values);
    // A statement cut short may still parse, and then do something else than was asked.
    if (statement.size() >= 8192) {
        setError("SQL statement longer than 8191 characters");
        return 0;
    }
    return sqldb_query(connection, statement.c_str());
}

MYSQL* sqldb_open(int showMessages) {
    if (g_session.winBasePath.empty())
        return nullptr;
    std::string path = g_session.winBasePath + "/rowmirror/sqlserver.ctl";
    SqlServerEntry entry;
    if (!sqldb_readServerList(path.c_str(), &entry))
        return nullptr;
    MYSQL* connection = sqldb_connect(entry);
    if (connection == nullptr) {
        if (showMessages)
            msg_box(sqldb_lastError());
        return nullptr;
    }
    if (mysql_select_db(connection, entry.database.c_str()) != 0) {
        setError(mysql_error(connection));
        if (showMessages)
            msg_box("Could not select DB");
        mysql_close(connection);
        return nullptr;
    }
    return connection;
}

MYSQL* sqldb_openQuiet(int showMessages) {
    return sqldb_open(showMessages);
}

std::string sqldb_escape(MYSQL* connection, std::string_view text) {
    if (connection == nullptr)
        return {};
    std::string escaped(text.size() * 2 + 1, '\0');
    unsigned long length = mysql_real_escape_string(connection, escaped.data(), text.data(), text.size());
    if (length == static_cast<unsigned long>(-1))
        return {};
    escaped.resize(length);
    return escaped;
}

bool sqldb_isPlainTableName(std::string_view name) {
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!plain)
            return false;
    }
    return true;
}

int sqldb_tableExists(MYSQL* connection, const char* table) {
    if (connection == nullptr || table == nullptr || table[0] == '\0')
        return 0;
    if (!sqldb_queryFormat(connection, "SHOW TABLES LIKE '%s'", sqldb_escape(connection, table).c_str()))
        return 0;
    MYSQL_RES* result = mysql_store_result(connection);
    if (result == nullptr)
        return 0;
    int found = 0;
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        if (row[0] != nullptr && std::string_view(row[0]) == table) {
            found = 1;
            break;
        }
    }
    mysql_free_result(result);
    return found;
}

int sqldb_countRows(MYSQL* connection, const char* table) {
    // The name stands as an identifier, where no escaping helps: only a plain one is taken.
    if (table == nullptr || !sqldb_isPlainTableName(table)) {
        setError("Not a table name");
        return -1;
    }
    if (!sqldb_tableExists(connection, table))
        return -1;
    if (!sqldb_queryFormat(connection, "SELECT COUNT(*) FROM `%s`", table))
        return -1;
    MYSQL_RES* result = mysql_store_result(connection);
    if (result == nullptr)
        return -1;
    int count = -1;
    if (MYSQL_ROW row = mysql_fetch_row(result); row != nullptr && row[0] != nullptr)
        count = std::atoi(row[0]);
    mysql_free_result(result);
    return count;
}

int sqldb_run(MYSQL* connection, const char* statement) {
    return sqldb_query(connection, statement);
}

const char* sqldb_lastError() {
    return errorText().c_str();
}
