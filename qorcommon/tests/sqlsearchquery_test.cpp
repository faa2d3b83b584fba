// The search window's decisions without a window: literals, column references, the alias
// removal of a caller's statement, bound values and the configuration file.
#include "sqlsearchquery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both kinds of quote, the backslash, NUL, line feed, carriage return and byte 0x1A come out as
// backslash escapes. The percent sign and underscore stay bare, so a LIKE pattern still works once
// quoted.
TEST(SqlSearchQuery, LiteralsOfASingleByteCharacterSet) {
    struct Case {
        std::string value;
        std::string literal;
    };
    const Case cases[] = {
        {"O'Brien", "'O\\'Brien'"},
        {"a\\b", "'a\\\\b'"},
        {"say \"hi\"", "'say \\\"hi\\\"'"},
        {std::string("nul\0byte", 8), "'nul\\0byte'"},
        {"two\nlines\r", "'two\\nlines\\r'"},
        {"end\x1a", "'end\\Z'"},
        {"%_ stay", "'%_ stay'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sqlsearch_literal(c.value), c.literal) << c.literal;
}

// Side 0 takes the prefix t1 and side 1 takes t2 when aliases are asked for; a negative side such
// as -2 gets the bare quoted name even then.
TEST(SqlSearchQuery, ColumnReferencesAndAliases) {
    EXPECT_EQ(sqlsearch_column(0, "Name 1", true), "t1.`Name 1`");
    EXPECT_EQ(sqlsearch_column(1, "Credit Status", true), "t2.`Credit Status`");
    EXPECT_EQ(sqlsearch_column(0, "Name 1", false), "`Name 1`");
    EXPECT_EQ(sqlsearch_column(-2, "Price", true), "`Price`");

    struct Case {
        const char* statement;
        const char* server;
    };
    // A prefix goes only where it stands as a whole word outside quotes, in either case: T2.b
    // becomes b, while at1.x and t12.y stay. The doubled quote in 'it''s t2.' and the backslash in
    // 'a\'t1.' must not end the string early, or the text after them would lose characters.
    const Case cases[] = {
        {"SELECT t1.CtreeDRN FROM AP_Vendors_01 t1 WHERE t1.`Name 1` LIKE 'apt1.%'",
         "SELECT CtreeDRN FROM AP_Vendors_01 t1 WHERE `Name 1` LIKE 'apt1.%'"},
        {"SELECT `t1.odd` FROM x WHERE a = 'it''s t2.' AND T2.b = \"t1.\"",
         "SELECT `t1.odd` FROM x WHERE a = 'it''s t2.' AND b = \"t1.\""},
        {"SELECT at1.x, t12.y FROM z WHERE c = 'a\\'t1.'", "SELECT at1.x, t12.y FROM z WHERE c = 'a\\'t1.'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sqlsearch_removeAliases(c.statement), c.server) << c.statement;
}

// Type 'A' loses its leading zeros but keeps one digit, so 000 becomes 0. A leading equals sign is
// stepped over, a value that starts with a percent sign is left whole, and type '@' keeps 007.
TEST(SqlSearchQuery, LeadingZerosGoFromIdentifiersOnly) {
    EXPECT_EQ(sqlsearch_filterValue("00123", 'A'), "123");
    EXPECT_EQ(sqlsearch_filterValue("000", 'A'), "0");
    EXPECT_EQ(sqlsearch_filterValue("0", '@'), "0");
    EXPECT_EQ(sqlsearch_filterValue("007", '@'), "007");
    EXPECT_EQ(sqlsearch_filterValue("=000123", 'A'), "=123");
    EXPECT_EQ(sqlsearch_filterValue("=", 'A'), "=");
    EXPECT_EQ(sqlsearch_filterValue("%0012%", 'A'), "%0012%");
}

TEST(SqlSearchQuery, ValuesAreBoundOnTheMirrorAndLiteralOnTheServer) {
    for (bool mirror : {true, false}) {
        SqlValueList values(mirror);
        const std::string a = values.Add("O'Brien");
        const std::string b = values.Add("%x%");
        std::vector<std::string> params;
        // The text names b before a and uses a twice, so the parameters must follow the places in
        // the text, with repeats, and not the order of the Add calls.
        const std::string text = values.Resolve("a = " + b + " OR b = " + a + " OR c = " + a, params);
        if (mirror) {
            EXPECT_EQ(text, "a = ? OR b = ? OR c = ?");
            EXPECT_EQ(params, (std::vector<std::string>{"%x%", "O'Brien", "O'Brien"}));
        } else {
            EXPECT_EQ(text, "a = '%x%' OR b = 'O\\'Brien' OR c = 'O\\'Brien'");
            EXPECT_TRUE(params.empty());
        }
    }
}

// Field 12 answers differently for the two sides, so the tests can tell which side the parser
// asked about.
int typeOf(int side, int field, const void*) {
    if (field == 12)
        return side == 0 ? 'C' : 'G';
    if (field == 2)
        return '@';
    return 'A';
}

TEST(SqlSearchQuery, ConfigurationFile) {
    // After the title come two unit lines, then entries of three lines: field with marks, caption,
    // width. "12E#" yields just a filter, "12!" a filter and a column, a bare "2" just a column.
    const std::string inventory = "; the item search\r\nStock finder\n0\nft\n12E#\nReceived\n10\n"
                                  "; between entries\n12!\nPrice\n9\n2\nDescription\n20\n199\nOn hand\n7\n";
    SqlSearchConfig c = sqlsearch_parseConfig(inventory, SqlSearchInventory, typeOf, nullptr);
    EXPECT_EQ(c.unit, "FT");
    ASSERT_EQ(c.filters.size(), 2u);
    EXPECT_EQ(c.filters[0].field, 12);
    EXPECT_EQ(c.filters[0].side, 1);
    EXPECT_EQ(c.filters[0].type, 'G');
    EXPECT_EQ(c.filters[0].caption, "Received");
    EXPECT_EQ(c.filters[1].side, 0);
    EXPECT_EQ(c.filters[1].type, 'C');
    ASSERT_EQ(c.columns.size(), 3u);
    EXPECT_EQ(c.columns[0].field, 12);
    EXPECT_EQ(c.columns[0].side, 0);
    EXPECT_EQ(c.columns[1].field, 2);
    EXPECT_EQ(c.columns[1].width, 43);
    EXPECT_EQ(c.columns[2].field, 199);
    // The lookup above would answer 'A' for field 199, so this 'B' has to come from the parser
    // itself.
    EXPECT_EQ(c.columns[2].type, 'B');

    // Receivables read "E" the other way round, and have no unit lines.
    const std::string receivables = "Customer finder\n12E#\nSince\n8\n12!\nLimit\n9\n";
    c = sqlsearch_parseConfig(receivables, SqlSearchReceivables, typeOf, nullptr);
    ASSERT_EQ(c.filters.size(), 2u);
    EXPECT_EQ(c.filters[0].side, 0);
    EXPECT_EQ(c.filters[1].side, 1);
    EXPECT_EQ(c.columns.size(), 1u);
    EXPECT_EQ(c.unit, "");

    std::string many = "Vendor finder\n";
    for (int i = 1; i <= 20; ++i)
        many += std::to_string(i) + "!\nField\n5\n";
    // Twenty entries ask for both a filter and a column; the parser stops at fifteen of each.
    c = sqlsearch_parseConfig(many, SqlSearchPayables, typeOf, nullptr);
    EXPECT_EQ(c.filters.size(), 15u);
    EXPECT_EQ(c.columns.size(), 15u);
}

} // namespace
