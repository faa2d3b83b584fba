// The server's SQL over the data files: MySQL literals and LIKE, and one SELECT over a client's
// vendor file as the mirror would show it.
#include "ctsql.h"

#include "fieldlayout.h"
#include "isam.h"
#include "otherlayouts.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(CtSql, MySqlLiteralsBecomeBoundValues) {
    struct Case {
        std::string statement;
        std::string text;
        std::vector<std::string> values;
    };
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
    EXPECT_FALSE(ctsql_bindLiterals("SELECT 'open", text, values));
}

TEST(CtSql, LikeAsMySqlComparesIt) {
    struct Case {
        const char* pattern;
        const char* value;
        bool matches;
    };
    const Case cases[] = {
        {"%lumber%", "O'Brien Lumber", true}, {"a_p%", "apt", false},    {"%a_p%", "Gamma_Parts", true},
        {"100\\%", "100%", true},             {"100\\%", "1000", false}, {"ALPHA%", "alpha supply", true},
        {"%", "", true},                      {"_", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ctsql_like(c.pattern, c.value), c.matches) << c.pattern << " " << c.value;
}

TEST(CtSql, OneSelectOverTheClientsFiles) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "ap");
    const std::string data = folder.file("ap/apvendor.01");
    INTISAM(4, 4, 4);
    ASSERT_EQ(CREDAT(70, data.c_str(), kApVendorLength, 4096, ISAM_SHARED), 0);
    auto add = [&](const std::string& name, const std::string& number) {
        std::string record(kApVendorLength, ' ');
        record.replace(0, name.size(), name);
        record.replace(static_cast<size_t>(layout_fieldOffset(kApVendorRecord, 53)), 5, number);
        const long address = NEWREC(70);
        EXPECT_EQ(WRTREC(70, address, record.data()), 0);
        return address;
    };
    const long a = add("Alpha Supply", "00010");
    const long b = add("O'Brien Lumber", "00123");
    const long gone = add("Gone", "00999");
    ASSERT_EQ(RETREC(70, gone), 0);
    CLSFIL(70, 0);
    CLISAM();
    const std::map<std::string, std::string> folders = {{"ap", folder.file("ap")}};

    CtSqlResult r = ctsql_run("SELECT CtreeDRN, `Name 1`, `Vendor Number` FROM AP_Vendors_01 WHERE `Name 1` LIKE "
                              "'%o\\'brien%' ORDER BY `Name 1` LIMIT 800;",
                              folders, "01");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.lines, (std::vector<std::string>{"CtreeDRN", std::to_string(b) + ",O'Brien Lumber,123"}));
    r = ctsql_run("SELECT CtreeDRN FROM AP_Vendors_01 ORDER BY CtreeDRN", folders, "01");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.lines, (std::vector<std::string>{"CtreeDRN", std::to_string(a), std::to_string(b)}));

    struct Refused {
        const char* statement;
        const char* client;
    };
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
    EXPECT_EQ(r.lines.back(), "2") << "the file unchanged";
}

} // namespace
