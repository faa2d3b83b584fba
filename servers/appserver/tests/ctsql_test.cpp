// The server's SQL over the data files: MySQL literals and LIKE, and one SELECT over a client's
// vendor file as the mirror would show it.
#include "ctsql.h"

#include "appserverfixture.h"
#include "fieldlayout.h"
#include "isam.h"
#include "otherlayouts.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Each statement goes through ctsql_bindLiterals, which must return the text with a ? in place of
// each quoted literal, and the unescaped literals in the order they stood.
TEST(CtSql, MySqlLiteralsBecomeBoundValues) {
    struct Case {
        std::string statement;
        std::string text;
        std::vector<std::string> values;
    };
    // The C++ escapes hide the MySQL ones: the first statement reads 'O\'Brien' and yields
    // O'Brien, and a doubled quote yields one quote. A quote inside backticks belongs to a name
    // and opens no literal. In '%\%%' the backslash stays in the value, because LIKE still needs
    // it to tell a literal percent sign from a wildcard. The last value is built with its length,
    // 7, since its zero byte would otherwise end it after the x.
    const Case cases[] = {
        {"SELECT 1 FROM t WHERE a = 'O\\'Brien'", "SELECT 1 FROM t WHERE a = ?", {"O'Brien"}},
        {"SELECT 1 FROM t WHERE a = 'it''s' OR b = \"q\\\"\"", "SELECT 1 FROM t WHERE a = ? OR b = ?", {"it's", "q\""}},
        {"SELECT `a'b` FROM t WHERE c LIKE '%\\%%'", "SELECT `a'b` FROM t WHERE c LIKE ?", {"%\\%%"}},
        {"SELECT 1 WHERE a = 'x\\0y\\nz\\Z\\\\'", "SELECT 1 WHERE a = ?", {std::string("x\0y\nz\x1a\\", 7)}},
    };
    for (const Case& c : cases) {
        std::string text;
        std::vector<std::string> values;
        ASSERT_TRUE(ctsql_bindLiterals(c.statement, text, values)) << c.statement;
        EXPECT_EQ(text, c.text) << c.statement;
        EXPECT_EQ(values, c.values) << c.statement;
    }
    std::string text;
    std::vector<std::string> values;
    // A literal still open at the end of the statement makes the call return false.
    EXPECT_FALSE(ctsql_bindLiterals("SELECT 'open", text, values));
}

TEST(CtSql, LikeAsMySqlComparesIt) {
    struct Case {
        const char* pattern;
        const char* value;
        bool matches;
    };
    // Case is ignored, % takes any run including an empty one, and _ takes exactly one character:
    // in a_p% against apt the _ takes the p, and t is no p. %abc against ababc needs a second try
    // from the third character after the first ab leads nowhere. A backslash that ends a pattern
    // stands for itself. The last row folds case in a single-byte character set, where \xc9 and
    // \xe9 are the capital and small e acute.
    const Case cases[] = {
        {"%lumber%", "O'Brien Lumber", true},
        {"a_p%", "apt", false},
        {"%a_p%", "Gamma_Parts", true},
        {"100\\%", "100%", true},
        {"100\\%", "1000", false},
        {"ALPHA%", "alpha supply", true},
        {"%", "", true},
        {"_", "", false},
        {"%a%b", "aXbYaZb", true},
        {"%a%b", "aXbYa", false},
        {"a%%%", "a", true},
        {"%_b", "b", false},
        {"%_b", "ab", true},
        {"x\\", "x\\", true},
        {"%ab%ab", "abab", true},
        {"%abc", "ababc", true},
        {"\xc9T\xc9", "\xe9t\xe9", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ctsql_like(c.pattern, c.value), c.matches) << c.pattern << " " << c.value;
}

TEST(CtSql, APathologicalLikeTakesNoLongerThanItsLengths) {
    // Each '%' tried at every place against a run of one letter never ending in the last one.
    std::string pattern;
    for (int i = 0; i < 40; ++i)
        pattern += "%a";
    pattern += "%b";
    // Trying each way to share 5000 letters among 41 wildcards would not end in useful time,
    // whereas going back to the latest % alone costs at most about 82 * 5000 = 410,000 steps.
    const std::string value(5000, 'a');
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(ctsql_like(pattern, value));
    // With a b added the same value matches, so the quick answer above does not come from giving
    // up early.
    EXPECT_TRUE(ctsql_like(pattern, value + "b"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

// Three vendors and a deleted one in "<folder>/ap/apvendor.01"; their addresses.
struct Vendors {
    long a = 0, b = 0;
};
// Works on file number 70 and closes it before returning, so that the code under test can open the
// file for itself. The addresses of the first two vendors are handed back.
Vendors writeVendors(const TempFolder& folder) {
    std::filesystem::create_directories(folder.path() / "ap");
    const std::string data = folder.file("ap/apvendor.01");
    INTISAM(4, 4, 4);
    EXPECT_EQ(CREDAT(70, data.c_str(), kApVendorLength, 4096, ISAM_SHARED), 0);
    auto add = [&](const std::string& name, const std::string& number) {
        // The record starts as blanks at its full length, and both replacements put in as many
        // characters as they take out, so the other fields keep their offsets. The number must
        // therefore have five digits.
        std::string record(kApVendorLength, ' ');
        record.replace(0, name.size(), name);
        record.replace(static_cast<size_t>(layout_fieldOffset(kApVendorRecord, 53)), 5, number);
        const long address = NEWREC(70);
        EXPECT_EQ(WRTREC(70, address, record.data()), 0);
        return address;
    };
    Vendors v;
    v.a = add("Alpha Supply", "00010");
    v.b = add("O'Brien Lumber", "00123");
    add("Charlie Cedar", "00200");
    // The fourth record is written and then given back, so a query over the file must come to
    // three vendors and not four.
    EXPECT_EQ(RETREC(70, add("Gone", "00999")), 0);
    CLSFIL(70, 0);
    CLISAM();
    return v;
}

TEST(CtSql, OneSelectOverTheClientsFiles) {
    TempFolder folder;
    const auto [a, b] = writeVendors(folder);
    const std::map<std::string, std::string> folders = {{"ap", folder.file("ap")}};

    // The literal has an escaped quote and small letters, so the row is found only if the
    // unescaping and the case-blind LIKE both work. The closing semicolon is accepted.
    CtSqlResult r = ctsql_run("SELECT CtreeDRN, `Name 1`, `Vendor Number` FROM AP_Vendors_01 WHERE `Name 1` LIKE "
                              "'%o\\'brien%' ORDER BY `Name 1` LIMIT 800;",
                              folders, "01");
    ASSERT_TRUE(r.ok) << r.error;
    // The heading is CtreeDRN alone although three columns are asked for. The row joins its values
    // with commas, drops the name's padding and shows 00123 as 123.
    EXPECT_EQ(r.lines, (std::vector<std::string>{"CtreeDRN", std::to_string(b) + ",O'Brien Lumber,123"}));
    r = ctsql_run("SELECT CtreeDRN FROM AP_Vendors_01 ORDER BY CtreeDRN", folders, "01");
    ASSERT_TRUE(r.ok) << r.error;
    // The heading and three vendors. The sort by address gives the order of writing, so the rows
    // can be compared by position.
    ASSERT_EQ(r.lines.size(), 4u);
    EXPECT_EQ(r.lines[1], std::to_string(a));
    EXPECT_EQ(r.lines[2], std::to_string(b));

    struct Refused {
        const char* statement;
        const char* client;
    };
    // A refusal must give a reason as well as a false ok. The client code ends the data file's
    // name, as in apvendor.01, so a code with a path in it is refused too.
    for (const Refused& c : {Refused{"DELETE FROM AP_Vendors_01", "01"},
                             Refused{"SELECT 1; DELETE FROM AP_Vendors_01", "01"},
                             Refused{"SELECT 1 FROM AP_Vendors_01; SELECT 2", "01"},
                             Refused{"SELECT * FROM f0.rec", "01"},
                             Refused{"SELECT 1 FROM AP_Vendors_01", "../01"},
                             Refused{"SELECT 'open", "01"},
                             Refused{"SELECT CtreeDRN FROM nothing_here", "01"}}) {
        r = ctsql_run(c.statement, folders, c.client);
        EXPECT_FALSE(r.ok) << c.statement;
        EXPECT_FALSE(r.error.empty()) << c.statement;
    }
    r = ctsql_run("SELECT COUNT(*) FROM AP_Vendors_01", folders, "01");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.lines.back(), "3") << "the file unchanged";
}

// Three vendors crossed with themselves n times.
std::string crossJoin(int n) {
    // With three vendors the join gives 3 to the power n rows. The words before the first table
    // name are exactly 24 characters long, and a caller below cuts them off to put its own column
    // list in front, so the two must change together.
    std::string text = "SELECT t0.CtreeDRN FROM AP_Vendors_01 t0";
    for (int i = 1; i < n; ++i)
        text += ", AP_Vendors_01 t" + std::to_string(i);
    return text;
}

TEST(CtSql, StatementsEndAtTheirLimits) {
    TempFolder folder;
    writeVendors(folder);
    const std::map<std::string, std::string> folders = {{"ap", folder.file("ap")}};
    CtSqlLimits limits;
    limits.seconds = 1;
    limits.rows = 1000;
    limits.replyBytes = 8000;
    struct Case {
        std::string statement;
        const char* reason;
    };
    // Seven tables give 2187 rows, over the 1000. Twenty give about 3.5 billion, but the WHERE
    // lets none through and the ORDER BY must gather them before the first comes out, so the time
    // runs out first. Five tables give 243 rows, within the row limit, yet three names averaging
    // 13 letters and two commas make 41 characters a row, 9963 in all, over the 8000 bytes.
    const Case cases[] = {
        {"SELECT x FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c)",
         "a recursive query is not run here"},
        {"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c",
         "only one SELECT runs here"},
        {crossJoin(7), "the statement gives more than 1000 rows"},
        {crossJoin(20) + " WHERE t0.CtreeDRN + t19.CtreeDRN < 0",
         "the statement ran past its time limit of 1 seconds and was ended"},
        {crossJoin(20) + " ORDER BY t5.`Name 1`",
         "the statement ran past its time limit of 1 seconds and was ended"},
        {"SELECT t0.`Name 1`, t1.`Name 1`, t2.`Name 1` FROM " + crossJoin(5).substr(24),
         "the reply is larger than 8000 bytes"},
        {"SELECT zeroblob(100000) FROM AP_Vendors_01", "string or blob too big"},
    };
    for (const Case& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        const CtSqlResult r = ctsql_run(c.statement, folders, "01", limits);
        EXPECT_FALSE(r.ok) << c.statement;
        EXPECT_EQ(r.error, c.reason) << c.statement;
        // Rows gathered before the limit was met are dropped, so a cut-off answer cannot pass for
        // a whole one.
        EXPECT_TRUE(r.lines.empty()) << c.statement;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.statement;
    }
    const CtSqlResult within = ctsql_run(crossJoin(6), folders, "01", limits);
    ASSERT_TRUE(within.ok) << within.error;
    EXPECT_EQ(within.lines.size(), 730u) << "3 to the 6th rows and the heading";
}

TEST_F(AppServerTest, RunCtSqlEndsHostileStatementsAndStaysUp) {
    writeVendors(folder);
    fs::create_directories(folder.path() / "tmpData");
    // g_session is global, so it is kept here and put back at the end. No Login is called below:
    // the account and client come from the fields set here.
    const SessionEnvironment session = g_session;
    ASSERT_TRUE(start("basepath=" + folder.path().string() + "\nfolder.ap=" + folder.file("ap") +
                      "\nsqlseconds=2\nsqlrows=5000\nsqlreplymb=1\n"));
    g_session.user = "clerk";
    g_session.password = "clerk-pass";
    g_session.userId = 7;
    g_session.invClient = "01";
    g_session.sharedTempFolder = folder.file("tmpData");
    std::string pattern;
    for (int i = 0; i < 40; ++i)
        pattern += "%a";
    struct Case {
        std::string statement;
        std::string first; // the first line of the reply
    };
    // Nine tables give 19,683 rows, over the 5000. The last statement adds 20,000 letters a to
    // each name and asks for a final b, so no row matches and the reply starts with the heading.
    const Case cases[] = {
        {"SELECT x FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c)",
         "Error: a recursive query is not run here"},
        {crossJoin(9), "Error: the statement gives more than 5000 rows"},
        {crossJoin(24) + " WHERE t0.CtreeDRN + t23.CtreeDRN < 0",
         "Error: the statement ran past its time limit of 2 seconds and was ended"},
        {"SELECT `Name 1` FROM AP_Vendors_01 WHERE `Name 1` || printf('%.*c', 20000, 'a') LIKE '" + pattern +
             "%b'",
         "CtreeDRN"},
    };
    for (const Case& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        CHostConnection host;
        ServerSqlRows rows;
        host.RunServerSql(rows, c.statement.c_str());
        ASSERT_FALSE(rows.empty()) << c.statement;
        EXPECT_EQ(rows[0], c.first) << c.statement;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << c.statement;
        CHostConnection again;
        ServerSqlRows after;
        // The 4 lines are the heading and three vendors, asked for on a new connection after each
        // statement.
        EXPECT_EQ(again.RunServerSql(after, "SELECT CtreeDRN FROM AP_Vendors_01"), 4) << "still serving";
    }
    // The server is stopped before its peak memory is read; the bound of 512 * 1024 kilobytes is
    // 512 MB.
    EXPECT_EQ(stop(), 0);
    EXPECT_LT(usage.ru_maxrss, 512L * 1024) << "kilobytes at the server's peak";
    g_session = session;
}

} // namespace
