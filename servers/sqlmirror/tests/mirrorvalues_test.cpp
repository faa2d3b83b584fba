// A record's fields as the mirror's column values.
#include "mirrorservice.h"
#include "mirrorsettings.h"
#include "mirrortables.h"
#include "mirrorvalues.h"
#include "numtext.h"

#include "otherlayouts.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

// Marks the three kinds of value so that they cannot be confused: an empty text shows as '', a
// zero as #0.000000 and a null as NULL.
std::string shown(const MirrorValue& value) {
    if (value.null)
        return "NULL";
    if (value.isNumber)
        return "#" + num_fixed(value.number, 6);
    return "'" + value.text + "'";
}

} // namespace

TEST(MirrorValues, EachKindOfField) {
    struct Case {
        const char* name;
        MirrorColumnKind kind;
        std::string bytes;
        const char* expected;
    };
    // The NUL case passes its length to std::string, since the plain constructor would stop at the
    // NUL. For dates, "0315B6" has B for the tens 10 to 19 and gives 2016, while "123195" has
    // digits and gives 1995.
    const Case cases[] = {
        {"text loses trailing blanks", MirrorColumnKind::Text, "Smith     ", "'Smith'"},
        {"text keeps leading blanks", MirrorColumnKind::Text, "  Smith   ", "'  Smith'"},
        {"text ends at a NUL", MirrorColumnKind::Text, std::string("Ab\0cd     ", 10), "'Ab'"},
        {"code page 850 becomes Windows-1252", MirrorColumnKind::Text, "Ren\x82     ", "'Ren\xE9'"},
        {"id without leading zeros", MirrorColumnKind::Id, "00123", "'123'"},
        {"id without leading blanks", MirrorColumnKind::Id, "  123", "'123'"},
        {"id of zeros", MirrorColumnKind::Id, "00000", "'0'"},
        {"blank id", MirrorColumnKind::Id, "     ", "''"},
        {"id with letters", MirrorColumnKind::Id, "0A12 ", "'A12'"},
        {"account code digits", MirrorColumnKind::Digits, "1000-20", "'100020'"},
        {"number", MirrorColumnKind::Number, "  -12.50", "#-12.500000"},
        {"blank number is 0", MirrorColumnKind::Number, "        ", "#0.000000"},
        {"six-character date", MirrorColumnKind::Date, "031526", "'2026-03-15'"},
        {"decade-letter date", MirrorColumnKind::Date, "0315B6", "'2016-03-15'"},
        {"1990s date", MirrorColumnKind::Date, "123195", "'1995-12-31'"},
        {"invalid date is NULL", MirrorColumnKind::Date, "023026", "NULL"},
        {"empty date is NULL", MirrorColumnKind::Date, "      ", "NULL"},
        {"slashed date", MirrorColumnKind::Date, "20240229", "'2024-02-29'"},
        {"slashed date not in a leap year", MirrorColumnKind::Date, "20230229", "NULL"},
        {"date-time", MirrorColumnKind::DateTime, "20260315134502", "'2026-03-15 13:45:02'"},
        {"date-time out of range", MirrorColumnKind::DateTime, "20260315246000", "NULL"},
        {"empty date-time", MirrorColumnKind::DateTime, "              ", "NULL"},
    };
    for (const Case& c : cases) {
        // The column is as wide as the sample, so the Date kind is tried with both of its forms,
        // six bytes as MMDDYY and eight as YYYYMMDD.
        MirrorColumn column{1, "x", c.kind, static_cast<int>(c.bytes.size()), 0};
        EXPECT_EQ(shown(mirror_value(column, c.bytes.c_str())), c.expected) << c.name;
    }
}

TEST(MirrorValues, ColumnsFollowTheLayoutLessThePrivateFields) {
    const MirrorTableEntry* extra = mirror_findTable("arextra");
    ASSERT_NE(extra, nullptr);
    std::vector<MirrorColumn> columns = mirror_columns(*extra);
    // The count and the loop below work together: four columns fewer than the layout has fields,
    // and none of them 14, 15, 46 or 47.
    EXPECT_EQ(columns.size(), static_cast<std::size_t>(kArExtraRecord.fieldCount - 4));
    for (const MirrorColumn& column : columns)
        EXPECT_TRUE(column.field != 14 && column.field != 15 && column.field != 46 && column.field != 47)
            << column.name;
    EXPECT_EQ(mirror_columns(*mirror_findTable("apvendor")).size(),
              static_cast<std::size_t>(kApVendorRecord.fieldCount - 2));
    // A file without an entry gives null, so a caller has to test the pointer before using it. The
    // calls here that dereference it directly use stems known to have an entry.
    EXPECT_EQ(mirror_findTable("paymast"), nullptr);

    struct Name {
        const char* stem;
        const char* table;
    };
    const Name names[] = {{"armast", "AR_Customers_01"},      {"arextra", "AR_CustExtra_01"},
                          {"apvendor", "AP_Vendors_01"},      {"invmast", "INV_Items_01"},
                          {"invextra", "INV_ItemExtra_01"},   {"invsvcheader", "INV_ServiceHeader_01"},
                          {"invpkgheader", "INV_PackageHeader_01"}};
    for (const Name& n : names)
        EXPECT_EQ(mirror_tableName(*mirror_findTable(n.stem), "01"), n.table) << n.stem;
    // "0x" and "`;" have the right length and are still refused, so both characters must be
    // digits. The answer to a refused client is an empty name.
    for (const char* client : {"1", "001", "0x", "`;", ""})
        EXPECT_EQ(mirror_tableName(*mirror_findTable("armast"), client), "") << client;

    std::string create = mirror_createStatement("AR_Customers_01", mirror_columns(*mirror_findTable("armast")));
    EXPECT_NE(create.find("`CtreeDRN` BIGINT NOT NULL PRIMARY KEY"), std::string::npos) << create;
    // Column names come from the layout and may hold blanks and an ampersand, which is why each
    // one is quoted with backticks.
    EXPECT_NE(create.find("`City & Province` VARCHAR(25)"), std::string::npos) << create;
    EXPECT_NE(create.find("`Balance Due` DOUBLE"), std::string::npos) << create;
    EXPECT_NE(create.find("`Last Sales Date` DATE NULL"), std::string::npos) << create;
}

TEST(MirrorSpool, CompleteRecordsOnly) {
    const std::string one = "START\nTYPE:WRTREC\nSOURCE:WINDOWS\nFILE:/d/armast.01\nDRN:245\nEND\n";
    const std::string two = "START\nTYPE:RETREC\nSOURCE:WINDOWS\nFILE:/d/armast.01\nDRN:490\nEND\n";
    SpoolParse whole = mirror_parseSpool(one + two, 0);
    ASSERT_EQ(whole.changes.size(), 2u);
    EXPECT_EQ(whole.changes[1].type, "RETREC");
    EXPECT_EQ(whole.changes[1].address, 490);
    // consumed is the offset just past the last complete record, here the whole text.
    EXPECT_EQ(whole.consumed, (one + two).size());

    // Thirty characters end inside the SOURCE line of the second record: START and TYPE take 18
    // with their line ends, and SOURCE would need 15 more.
    SpoolParse torn = mirror_parseSpool(one + two.substr(0, 30), 0);
    EXPECT_EQ(torn.changes.size(), 1u);
    EXPECT_EQ(torn.consumed, one.size()) << "the torn tail is not consumed";

    // A START inside an unfinished record drops that record and begins a new one, so the complete
    // record after it is still found.
    SpoolParse cut = mirror_parseSpool("START\nTYPE:WRTREC\n" + one, 0);
    EXPECT_EQ(cut.changes.size(), 1u);
    EXPECT_EQ(cut.torn, 1);

    // "12x" is not a whole number, so the record counts as torn although its END is there, and
    // reading goes on with the next one.
    SpoolParse bad = mirror_parseSpool("START\nFILE:/d/armast.01\nDRN:12x\nEND\n" + two, 0);
    EXPECT_EQ(bad.changes.size(), 1u);
    EXPECT_EQ(bad.torn, 1);
}

TEST(MirrorSettingsFile, OnlyTheOwnerMayReadIt) {
    TempFolder folder;
    folder.write("mirror.conf",
                 "spool=/s\nuser=u\npassword=p\ndatabase=d\nport=3307\npoll=2\ndata=/d/ar\ndata=/d/ap\n");
    std::string path = folder.file("mirror.conf");
    MirrorSettings settings;
    std::string error;
    // Group read permission alone is enough for a refusal, and the message has to name the mode
    // that is wanted.
    chmod(path.c_str(), 0640);
    EXPECT_FALSE(mirror_loadSettings(path, settings, error));
    EXPECT_NE(error.find("0600"), std::string::npos) << error;
    chmod(path.c_str(), 0600);
    ASSERT_TRUE(mirror_loadSettings(path, settings, error)) << error;
    EXPECT_EQ(settings.port, 3307);
    EXPECT_EQ(settings.pollSeconds, 2);
    EXPECT_EQ(settings.database, "d");
    // Each data line adds a folder, in the order of the file. The refused call before used the
    // same settings object and must not have added any.
    EXPECT_EQ(settings.dataFolders, (std::vector<std::string>{"/d/ar", "/d/ap"}));
    struct Missing {
        const char* text;
        const char* named;
    };
    // The settings object still holds the values of the successful load, "d" as database among
    // them. The refusals therefore also show that a load does not fall back on what the object
    // held before.
    for (const Missing& c : {Missing{"spool=/s\nuser=u\ndata=/d\n", "database"},
                             Missing{"spool=/s\nuser=u\ndatabase=d\n", "data is missing"}}) {
        folder.write("mirror.conf", c.text);
        // Set again after each write, so that only the missing key can be the reason for the
        // refusal.
        chmod(path.c_str(), 0600);
        EXPECT_FALSE(mirror_loadSettings(path, settings, error)) << c.text;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

TEST(MirrorTableNames, OnlyATwoDigitClientNamesATable) {
    struct Case {
        const char* client;
        const char* table;
    };
    // "01 UNION" begins with a valid client, so checking the first two characters alone would not
    // do.
    const Case cases[] = {{"01", "AR_Customers_01"},
                          {"99", "AR_Customers_99"},
                          {"01 UNION", ""},
                          {"1", ""},
                          {"011", ""},
                          {"0a", ""},
                          {"", ""},
                          {"0`", ""}};
    for (const Case& c : cases) {
        // The same answer is expected both ways, from a table prefix and from the entry of a file
        // stem, so the two functions must keep to one rule.
        EXPECT_EQ(mirror_clientTable("AR_Customers_", c.client), c.table) << c.client;
        EXPECT_EQ(mirror_tableName(*mirror_findTable("armast"), c.client), c.table) << c.client;
    }
}
