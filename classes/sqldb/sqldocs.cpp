/*
 * Counts the live document tags of a record with one SELECT COUNT(*) on a connection that is
 * opened and closed within the call. sqldocs_countTags builds the table name from the session's
 * payroll client and hands over to sqldocs_countTagsIn, which runs the query. A failure on the way
 * counts as 0 and shows no message.
 */
#include "sqldocs.h"

#include "sessionenvironment.h"
#include "sqldb.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The table name is an identifier, not a literal: it is quoted as one.
std::string quotedIdentifier(const std::string& name) {
    std::string quoted = "`";
    for (char c : name) {
        quoted += c;
        // A backquote in the name is doubled, so a`b becomes `a``b` and cannot end the identifier
        // early.
        if (c == '`')
            quoted += '`';
    }
    return quoted + "`";
}

} // namespace

int sqldocs_countTags(const char* docType, const char* key) {
    // The client number becomes part of a table name, so only a real one is taken.
    const std::string& client = g_session.payClient;
    if (client.size() != 2 || !std::isdigit(static_cast<unsigned char>(client[0])) ||
        !std::isdigit(static_cast<unsigned char>(client[1])))
        return 0;
    char table[64];
    std::snprintf(table, sizeof table, "%s_DocumentsTags_%s", "PAY", client.c_str());
    return sqldocs_countTagsIn(table, docType, key);
}

int sqldocs_countTagsIn(const char* table, const char* docType, const char* key) {
    if (table == nullptr || docType == nullptr || key == nullptr)
        return 0;
    std::string trimmed = key;
    // For "123  " the last non-blank is at 2, so erasing starts at 3; a key of blanks only gives
    // npos, whose + 1 wraps to 0 and empties it.
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);

    MYSQL* connection = sqldb_openQuiet(0);
    if (connection == nullptr)
        return 0;
    int count = 0;
    if (sqldb_queryFormat(connection,
                          "SELECT COUNT(*) FROM %s WHERE DocType='%s' AND DocKey='%s' AND Status<>'D'",
                          quotedIdentifier(table).c_str(), sqldb_escape(connection, docType).c_str(),
                          sqldb_escape(connection, trimmed).c_str())) {
        MYSQL_RES* result = mysql_store_result(connection);
        if (result != nullptr) {
            if (mysql_num_rows(result) > 0) {
                MYSQL_ROW row = mysql_fetch_row(result);
                if (row != nullptr && row[0] != nullptr)
                    count = std::atoi(row[0]);
            }
            mysql_free_result(result);
        }
    }
    mysql_close(connection);
    return count;
}
