/*
 * Exercises the record class CQOR_CtreeDB against real files in a temporary folder. TestFile gives
 * it a fixed-length layout with a unique key and two keys that allow duplicates, AutoFile builds
 * auto-numbered layouts, and kVarTable describes a variable-length one. The tests mostly follow
 * one path: open, set fields, write, find by key, read back. Some go below the class to the ISAM
 * calls, to change a file without its knowledge or to check what it left there. The fixture
 * restores the global session after each test.
 */
#include "ctreedb.h"
#include "datapath.h"
#include "isam.h"
#include "localeswitch.h"
#include "numtext.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A small employee-like layout: fields of every kind the class treats, three keys.
const FieldDef kFields[] = {
    {0, '@', "dummy"}, {5, 'A', "Employee Number"}, {20, '@', "Name"},    {10, 'C', "Amount"},
    {6, 'G', "Date"},  {4, 'B', "Count"},           {5, '@', "Reserved"},
};
// Key parts are field number, record offset and length. The date key takes the two year digits at
// offset 39 before month and day at 35, so "123199" is indexed as "991231". Both keys that allow
// duplicates declare 4 bytes more than their parts cover: 24 for 20 and 10 for 6.
const KeyDef kKeys[] = {
    {0, 0, 0, "dummy", {}},
    {5, KeyUnique, 1, "paytest_id", {{1, 0, 5}}},
    {24, KeyDuplicates, 1, "paytest_name", {{2, 5, 20}}},
    {10, KeyDuplicates, 2, "paytest_date", {{4, 39, 2}, {4, 35, 4}}},
};
// Six fields, three keys and a record length of 50, which is the sum of the widths 5 + 20 + 10 + 6
// + 4 + 5. A changed width must be carried into this number and into the key offsets.
const FieldTable kTable = {6, 3, 50, kFields, kKeys};

// The file numbers matter outside the class as well: tests pass 60 for the data file and 61 to 63
// for the indexes directly to FindKey, DATENT and RETREC.
class TestFile : public CQOR_CtreeDB {
public:
    TestFile() {
        SetFile(60, "paytest");
        SetFieldTable(&kTable);
        AddKey(61, &kKeys[1], "Test Employee Key");
        AddKey(62, &kKeys[2], "Test Name Key");
        AddKey(63, &kKeys[3], "Test Date Key");
        SetCreateWhenMissing(true);
    }
};

std::vector<std::string> g_reported;
// Stands in for the default error handling, which ends the program. It records "kind:name" for the
// test to compare and returns 1, so that the failing call comes back to the test.
int reportToCaller(const char* name, int kind, const char*) {
    g_reported.push_back(std::to_string(kind) + ":" + name);
    return 1;
}

// Reads bytes 24 to 27 of the file as one number, highest byte first: 0, 0, 1, 2 give 258. The
// tests compare it before and after a write to see whether an index file was touched. A file that
// cannot be read gives 0, because the buffer starts zeroed.
uint32_t changeCounter(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[28] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    return (uint32_t(h[24]) << 24) | (uint32_t(h[25]) << 16) | (uint32_t(h[26]) << 8) | h[27];
}

class CtreeDBTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_session;
        // The debug log is written under the Windows base path, so pointing it at the temporary
        // folder keeps each test's log separate and readable through folder.read.
        g_session.winBasePath = folder.path().string();
        g_reported.clear();
    }
    void TearDown() override {
        // Closes whatever a test left open, also after an ASSERT ended it early, so that the next
        // test can use the same file numbers.
        CLISAM();
        g_session = saved;
    }
    void add(TestFile& t, const char* id, const char* name, const char* date = "010125") {
        t.ClearFields();
        t.SetField(1, id);
        t.SetField(2, name);
        t.SetField(4, date);
        // An ASSERT leaves only this helper; the calling test goes on after the failure is
        // recorded.
        ASSERT_TRUE(t.WriteRecord(true)) << id;
    }
    std::vector<std::string> namesByNameKey(TestFile& t) {
        std::vector<std::string> names;
        for (long a = t.FindKey(62, ""); a != 0; a = t.FindNextKey(62, "")) {
            t.ReadRecord(1);
            names.push_back(t.GetField(2));
        }
        return names;
    }

    SessionEnvironment saved;
    TempFolder folder;
    ScriptedMessages messages;
};

TEST_F(CtreeDBTest, CreatesWritesReadsEveryFieldInEachModeAndRewrites) {
    TestFile t;
    ASSERT_FALSE(t.FileExists(folder.dir().c_str(), "01"));
    ASSERT_TRUE(t.OpenFiles(folder.dir().c_str(), "01"));
    EXPECT_TRUE(t.IsOpen());
    for (const char* f : {"paytest.01", "paytest_id.01", "paytest_name.01", "paytest_date.01"})
        EXPECT_TRUE(std::filesystem::exists(folder.file(f))) << f;

    t.SetField(1, "00042");
    t.SetField(2, "SMITH JOHN");
    t.SetFieldDouble(3, 1234.5, 2);
    t.SetField(4, "123199");
    t.SetFieldInt(5, 7);
    t.SetField(6, "TOO LONG FOR THE FIELD");
    // The text is cut as soon as it is set, to the field's width of 5, without waiting for the
    // write.
    EXPECT_STREQ(t.GetField(6), "TOO L");
    ASSERT_TRUE(t.WriteRecord(true));
    long address = t.GetRecordAddress();
    // Fixed-length records lie at multiples of the record length.
    EXPECT_EQ(address % 50, 0);

    struct Case {
        int mode;
        const char* id;
        const char* name;
    };
    // Mode 0 keeps the padding blanks, mode 1 drops them, and mode 2 also drops leading zeros, so
    // "00042" reads as "42".
    const Case cases[] = {
        {0, "00042", "SMITH JOHN          "}, {1, "00042", "SMITH JOHN"}, {2, "42", "SMITH JOHN"}};
    for (const Case& c : cases) {
        // Emptied before each read, so that the values compared below come from the file and not
        // from the pass before.
        t.ClearFields();
        ASSERT_EQ(t.FindKey(61, "00042"), address);
        t.ReadRecord(c.mode);
        EXPECT_STREQ(t.GetField(1), c.id) << c.mode;
        EXPECT_STREQ(t.GetField(2), c.name) << c.mode;
        EXPECT_DOUBLE_EQ(t.GetFieldDouble(3), 1234.5) << c.mode;
        EXPECT_EQ(t.GetFieldInt(5), 7) << c.mode;
        EXPECT_EQ(std::string(t.GetField(4)).substr(0, 6), "123199") << c.mode;
    }
    EXPECT_STREQ(t.GetFieldNoZeros(1), "42");
    EXPECT_STREQ(t.GetField(99), "");
    EXPECT_TRUE(t.IsValidRecord(true));

    // A rewrite that changes no key touches no index file.
    std::string idIndex = folder.file("paytest_id.01"), nameIndex = folder.file("paytest_name.01");
    uint32_t idBefore = changeCounter(idIndex), nameBefore = changeCounter(nameIndex);
    // The last pass of the loop read in mode 2 and left the id as "42". Reading in mode 1 brings
    // back "00042", the text the unique key was built from, before the record is rewritten.
    t.ReadRecord(1);
    EXPECT_DOUBLE_EQ(t.AddToField(3, 0.5, 2), 1235.0);
    ASSERT_TRUE(t.WriteRecord(false));
    EXPECT_EQ(changeCounter(idIndex), idBefore);
    EXPECT_EQ(changeCounter(nameIndex), nameBefore);

    // A rewrite that changes the name moves exactly that key.
    t.ReadRecord(1);
    t.SetField(2, "SMYTHE JOHN");
    ASSERT_TRUE(t.WriteRecord(false));
    EXPECT_EQ(changeCounter(idIndex), idBefore);
    EXPECT_NE(changeCounter(nameIndex), nameBefore);
    // A search text matches as a prefix, so 0 here means that no key starting with SMITH is left.
    // The new key points to the old address because a fixed-length record is rewritten in place.
    EXPECT_EQ(t.FindKey(62, "SMITH"), 0);
    EXPECT_EQ(t.FindKey(62, "SMYTHE"), address);
    EXPECT_EQ(t.GetRecordAddress(), address);
    t.ReadRecord(1);
    EXPECT_DOUBLE_EQ(t.GetFieldDouble(3), 1235.0);

    t.DeleteRecord();
    // An empty search text matches every key, so 0 on 62 and 63 shows those indexes to be empty.
    EXPECT_EQ(t.FindKey(61, "00042"), 0);
    EXPECT_EQ(t.FindKey(62, ""), 0);
    EXPECT_EQ(t.FindKey(63, ""), 0);
    t.CloseFiles();
    EXPECT_FALSE(t.IsOpen());
}

TEST_F(CtreeDBTest, DateKeysPutTheYearFirstAndDecadeLettersAfterDigits) {
    TestFile t;
    ASSERT_TRUE(t.OpenFiles(folder.dir().c_str(), "01"));
    add(t, "00001", "A", "0101A0");
    add(t, "00002", "B", "123199");
    add(t, "00003", "C", "063098");
    std::vector<std::string> order;
    for (long a = t.FindKey(63, ""); a != 0; a = t.FindNextKey(63, "")) {
        order.push_back(std::string(t.GetCurrentKey(), 6));
    }
    // Years 98 and 99 come before A0 because digits sort before letters in the index, which lets a
    // decade letter continue the sequence after 99.
    EXPECT_EQ(order, (std::vector<std::string>{"980630", "991231", "A00101"}));
}

TEST_F(CtreeDBTest, RefusedKeysLeaveNothingHalfWritten) {
    TestFile t;
    t.SetErrorCallback(reportToCaller);
    ASSERT_TRUE(t.OpenFiles(folder.dir().c_str(), "01"));
    add(t, "00001", "SMITH");
    add(t, "00002", "JONES");
    // Two records are in the file at this point; a refused new record must not leave a third one
    // behind.
    long before = DATENT(60);

    // A new record whose employee number is taken.
    t.ClearFields();
    t.SetField(1, "00002");
    t.SetField(2, "NEWMAN");
    EXPECT_FALSE(t.WriteRecord(true));
    EXPECT_EQ(DATENT(60), before);
    EXPECT_EQ(t.FindKey(62, "NEWMAN"), 0) << "the name key added first is gone again";
    ASSERT_EQ(g_reported.size(), 1u);
    // The report names the key by the description given to AddKey, followed by the key text that
    // was refused.
    EXPECT_EQ(g_reported[0], "4:Test Employee Key-00002");

    // A rewrite to a taken number keeps the record and its keys as they were.
    ASSERT_NE(t.FindKey(61, "00001"), 0);
    t.ReadRecord(1);
    // Name and number change in the same rewrite, so the refusal of the number must also leave the
    // name index as it was.
    t.SetField(2, "SMITHERS");
    t.SetField(1, "00002");
    EXPECT_FALSE(t.WriteRecord(false));
    ASSERT_NE(t.FindKey(61, "00001"), 0);
    t.ReadRecord(1);
    EXPECT_STREQ(t.GetField(2), "SMITH");
    // The blank after SMITH matters: it matches the padded key of the short name but not SMITHERS,
    // which a plain "SMITH" would also find.
    EXPECT_NE(t.FindKey(62, "SMITH "), 0);
    EXPECT_EQ(t.FindKey(62, "SMITHERS"), 0);
}

// An auto-numbered table: the number field's type decides how it counts.
struct AutoCase {
    const char* name;
    char type;
    int width;
    const char* seed; // last key already in the index, or nullptr
    const char* expected;
};

// Builds its layout at run time, since width and type vary by case. The table points into the
// object's own arrays and the base class is given the table's address, so the definitions are
// members that live as long as the file object.
class AutoFile : public CQOR_CtreeDB {
public:
    AutoFile(const AutoCase& c) {
        fields[0] = {0, '@', "dummy"};
        fields[1] = {c.width, c.type, "Number"};
        fields[2] = {10, '@', "Text"};
        keys[0] = {0, 0, 0, "dummy", {}};
        keys[1] = {c.width, KeyAutoNumber, 1, "autotest_id", {{1, 0, c.width}}};
        table = {2, 1, c.width + 10, fields, keys};
        SetFile(70, "autotest");
        SetFieldTable(&table);
        AddKey(71, &keys[1], "Auto Key");
        SetCreateWhenMissing(true);
    }
    FieldDef fields[3];
    KeyDef keys[2];
    FieldTable table;
};

// Type B counts with digits, A with digits then capitals, and @ with digits, capitals, then small
// letters. A last character that runs out goes back to 0 and carries: in "0009z" the z becomes 0
// and the 9 becomes A, giving "000A0". When every position is at its highest character the write
// is refused.
TEST_F(CtreeDBTest, AutoNumberCountsInTheFieldsOwnDigitsAndRefusesOverflow) {
    const AutoCase cases[] = {
        {"B on an empty file", 'B', 2, nullptr, "01"}, {"B after 41", 'B', 2, "41", "42"},
        {"A after 0000Z", 'A', 5, "0000Z", "00010"},   {"A after 00009", 'A', 5, "00009", "0000A"},
        {"@ after 0009z", '@', 5, "0009z", "000A0"},   {"@ after 000AZ", '@', 5, "000AZ", "000Aa"},
        {"B after 99", 'B', 2, "99", nullptr},         {"A after ZZ", 'A', 2, "ZZ", nullptr},
        {"@ after zz", '@', 2, "zz", nullptr},
    };
    for (const AutoCase& c : cases) {
        TempFolder data;
        g_reported.clear();
        AutoFile t(c);
        t.SetErrorCallback(reportToCaller);
        ASSERT_TRUE(t.OpenFiles(data.dir().c_str(), "01")) << c.name;
        if (c.seed) {
            // Seeds the index alone, with an address ten record lengths into the file and no
            // record behind it. That is why the record count is still expected to be 0 after a
            // refusal.
            ASSERT_EQ(ADDKEY(71, c.seed, 10 * (c.width + 10), 0), 0) << c.name;
        }
        t.ClearFields();
        t.SetField(2, "text");
        bool written = t.WriteRecord(true);
        if (c.expected) {
            EXPECT_TRUE(written) << c.name;
            EXPECT_STREQ(t.GetField(1), c.expected) << c.name;
            EXPECT_NE(t.FindKey(71, c.expected), 0) << c.name;
        } else {
            EXPECT_FALSE(written) << c.name;
            ASSERT_EQ(g_reported.size(), 1u) << c.name;
            // The first 11 characters are the kind and the key's description; the key text after
            // them is left out of the comparison.
            EXPECT_EQ(g_reported[0].substr(0, 11), "4:Auto Key-") << c.name;
            EXPECT_EQ(DATENT(70), 0) << c.name;
        }
        // The next case opens files under the same numbers 70 and 71, so these have to be closed
        // first.
        t.CloseFiles();
    }
}

TEST_F(CtreeDBTest, CaseBlindSearchFindsEveryCaseInIndexOrder) {
    TestFile t;
    ASSERT_TRUE(t.OpenFiles(folder.dir().c_str(), "01"));
    // The ids are derived from the names and fall between 10000 and 99999, which always gives five
    // digits for the unique key.
    for (const char* name : {"smith", "SMYTH", "Smith", "SMITH", "SMITHERS", "Smithe", "JONES", "smyth"})
        add(t, std::to_string(std::hash<std::string>{}(name) % 90000 + 10000).c_str(), name);
    std::vector<std::string> found;
    // The fifth argument asks for the case-blind search. The following calls must repeat the same
    // arguments, because the search text is passed anew each time.
    for (long a = t.FindKey(62, "smith", false, -1, true); a != 0;
         a = t.FindNextKey(62, "smith", false, -1, true)) {
        t.ReadRecord(1);
        found.push_back(t.GetField(2));
    }
    // The result keeps index order, with capitals before small letters. SMITH precedes SMITHERS
    // because its padding blank sorts before E, and both SMYTH spellings drop out at the Y.
    EXPECT_EQ(found, (std::vector<std::string>{"SMITH", "SMITHERS", "Smith", "Smithe", "smith"}));

    // Exact prefix, contains and the walk backwards.
    ASSERT_NE(t.FindKey(62, "SMITH"), 0);
    t.ReadRecord(1);
    EXPECT_STREQ(t.GetField(2), "SMITH");
    EXPECT_EQ(t.FindKey(62, "SMITZ"), 0);
    ASSERT_NE(t.FindLastKey(62, "Smith"), 0);
    t.ReadRecord(1);
    EXPECT_STREQ(t.GetField(2), "Smithe") << "keys going on in lower case are still found";
    ASSERT_NE(t.FindPrevKey(62, "Smith"), 0);
    t.ReadRecord(1);
    EXPECT_STREQ(t.GetField(2), "Smith");
    EXPECT_EQ(t.FindKeyPrefix(62, "Smith"), 0);
    // With an empty text the last key of the whole index is found. That is "smyth", since small
    // letters sort last and y follows i.
    ASSERT_NE(t.FindLastKey(62, ""), 0);
    t.ReadRecord(1);
    EXPECT_STREQ(t.GetField(2), "smyth");
}

TEST_F(CtreeDBTest, ContainsSearchUsesTheWildcards) {
    TestFile t;
    ASSERT_TRUE(t.OpenFiles(folder.dir().c_str(), "01"));
    add(t, "00001", "AB123");
    add(t, "00002", "12A");
    add(t, "00003", "X129");
    std::vector<std::string> found;
    // The third argument turns the prefix search into one that matches anywhere in the key, and #
    // stands for one digit. "AB123" matches at 123 and "X129" at 129, while "12A" has a letter
    // where the digit must be.
    for (long a = t.FindKey(62, "12#", true); a != 0; a = t.FindNextKey(62, "12#", true)) {
        t.ReadRecord(1);
        found.push_back(t.GetField(2));
    }
    EXPECT_EQ(found, (std::vector<std::string>{"AB123", "X129"}));
}

// A variable-length layout: a value sized by the field before it.
const FieldDef kVarFields[] = {{0, '@', "dummy"}, {6, '@', "Key"}, {4, 'B', "Value Size"}, {2, '^', "Value"}};
const KeyDef kVarKeys[] = {{0, 0, 0, "dummy", {}}, {6, KeyUnique, 1, "vartest_idx", {{1, 0, 6}}}};
// A record length of -1 marks the variable-length layout, in contrast to the 50 of kTable.
const FieldTable kVarTable = {3, 1, -1, kVarFields, kVarKeys};

TEST_F(CtreeDBTest, VariableRecordThatGrowsMovesAndOneThatShrinksStays) {
    std::vector<std::string> spooled;
    // The hook is a lambda without captures, which can reach the local vector only through a
    // static variable.
    static std::vector<std::string>* sink = &spooled;
    IsamChangeHook previous = isam_setChangeHook([](const char*, long address, const char* type) {
        sink->push_back(std::string(type) + ":" + std::to_string(address));
    });
    CQOR_CtreeDB t;
    t.SetFile(80, "vartest");
    t.SetFieldTable(&kVarTable);
    t.AddKey(81, &kVarKeys[1], "Var Key");
    t.SetCreateWhenMissing(true);
    ASSERT_TRUE(t.OpenFiles(folder.dir().c_str(), "01"));
    t.SetField(1, "KEY001");
    t.SetField(3, std::string(20, 'a').c_str());
    ASSERT_TRUE(t.WriteRecord(true));
    long first = t.GetRecordAddress();

    ASSERT_EQ(t.FindKey(81, "KEY001"), first);
    t.ReadRecord(1);
    EXPECT_EQ(std::string(t.GetField(3)), std::string(20, 'a'));
    // The test never sets the size field; writing the record filled it from the length of the
    // value.
    EXPECT_EQ(t.GetFieldInt(2), 20);
    t.SetField(3, "short");
    ASSERT_TRUE(t.WriteRecord(false));
    // Five characters fit where twenty were, so the record keeps its address and its key needs no
    // change.
    EXPECT_EQ(t.GetRecordAddress(), first);

    ASSERT_EQ(t.FindKey(81, "KEY001"), first);
    t.ReadRecord(1);
    EXPECT_STREQ(t.GetField(3), "short");
    t.SetField(3, std::string(500, 'b').c_str());
    ASSERT_TRUE(t.WriteRecord(false));
    long moved = t.GetRecordAddress();
    EXPECT_NE(moved, first);
    // The record moved, so the key has to lead to the new address; a key left on the old one would
    // point at released space.
    ASSERT_EQ(t.FindKey(81, "KEY001"), moved);
    t.ReadRecord(1);
    EXPECT_EQ(std::string(t.GetField(3)), std::string(500, 'b'));
    EXPECT_EQ(t.GetFieldInt(2), 500);
    // Put back before the vector dies, because the hook writes into it.
    isam_setChangeHook(previous);
    // The first two writes hit the same address. For the move, the new copy is written before the
    // old space is released, and each step is announced separately.
    EXPECT_EQ(spooled, (std::vector<std::string>{
                           "WRTVREC:" + std::to_string(first), "WRTVREC:" + std::to_string(first),
                           "WRTVREC:" + std::to_string(moved), "RETVREC:" + std::to_string(first)}));
}

TEST_F(CtreeDBTest, VariableValueLongerThanItsSizeFieldHoldsIsRefused) {
    CQOR_CtreeDB t;
    t.SetFile(80, "vartest");
    t.SetFieldTable(&kVarTable);
    t.AddKey(81, &kVarKeys[1], "Var Key");
    t.SetCreateWhenMissing(true);
    t.SetErrorCallback(reportToCaller);
    ASSERT_TRUE(t.OpenFiles(folder.dir().c_str(), "01"));
    t.SetField(1, "KEY001");
    // 9999 is the largest length that four digits can express, so this value is accepted and the
    // one with 10000 characters is refused.
    t.SetField(3, std::string(9999, 'a').c_str());
    ASSERT_TRUE(t.WriteRecord(true));
    t.SetField(3, std::string(10000, 'b').c_str());
    EXPECT_FALSE(t.WriteRecord(false));
    EXPECT_EQ(g_reported, std::vector<std::string>{"7:vartest"});
    ASSERT_NE(t.FindKey(81, "KEY001"), 0);
    t.ReadRecord(1);
    // The refusal comes before the file is changed: the value written first is still there in
    // full.
    EXPECT_EQ(std::string(t.GetField(3)), std::string(9999, 'a'));
}

TEST_F(CtreeDBTest, CachedReadsServeTheImageWithoutTheFile) {
    TestFile t;
    ASSERT_TRUE(t.OpenFiles(folder.dir().c_str(), "01"));
    add(t, "00001", "SMITH");
    long a = t.FindKey(61, "00001");
    t.SetRecordCache(true);
    // This read puts the record's image into the cache, from which the cached read is served once
    // the record has been deleted underneath.
    t.ReadRecord(0);
    ASSERT_EQ(RETREC(60, a), 0); // gone from the file behind the cache's back
    t.ClearFields();
    t.ReadRecordCached();
    EXPECT_STREQ(t.GetField(2), "SMITH");
    // Once the image is forgotten, the next cached read has to go to the file, finds no record
    // there and leaves the fields empty.
    t.ForgetCachedRecord(a);
    t.ReadRecordCached();
    EXPECT_STREQ(t.GetField(2), "");
    EXPECT_FALSE(t.IsValidRecord(false));
}

TEST_F(CtreeDBTest, WalkedImageFieldsAreTheFieldsReadRecordReads) {
    TestFile t;
    ASSERT_TRUE(t.OpenFiles(folder.dir().c_str(), "01"));
    struct Row {
        const char* id;
        const char* name;
        const char* amount;
    };
    // The rows cover double blanks inside a name, an empty name, a name that fills all 20
    // characters, a short id, an amount with a CR suffix and an empty amount.
    const Row rows[] = {{"00001", "SMITH  JOHN", "1234.56"},
                        {"00002", "", "-0.01"},
                        {"7", "X", "12.5CR"},
                        {"00004", "A NAME OF TWENTY CHA", ""}};
    for (const Row& r : rows) {
        t.ClearFields();
        t.SetField(1, r.id);
        t.SetField(2, r.name);
        t.SetField(3, r.amount);
        t.SetField(4, "010125");
        t.SetFieldInt(5, 42);
        ASSERT_TRUE(t.WriteRecord(true)) << r.id;
    }
    // Collects every field straight from the record images of a walk, then reads the same
    // addresses through ReadRecord and compares. The texts are copied into strings, so nothing
    // depends on the image after the callback returns.
    auto expectSameFields = [&](const std::string& name) {
        struct Seen {
            long address;
            std::vector<std::string> fields;
            double amount;
        };
        std::vector<Seen> seen;
        ASSERT_EQ(isam_walkRecords(60, [&](long a, const char* record, size_t size) {
                      const std::string_view image(record, size);
                      Seen s{a, {}, t.FieldAmount(image, 3)};
                      // Runs from 0 to 7 on purpose: 0 is the dummy and 7 lies past the last
                      // field, and both ways of reading must agree there too.
                      for (int f = 0; f <= 7; ++f)
                          s.fields.emplace_back(t.FieldText(image, f));
                      seen.push_back(std::move(s));
                      return true;
                  }),
                  0);
        EXPECT_EQ(seen.size(), 4u);
        for (const Seen& s : seen) {
            SCOPED_TRACE(name + " at " + std::to_string(s.address));
            t.SetRecordAddress(s.address);
            t.ReadRecord(1);
            for (int f = 0; f <= 7; ++f)
                EXPECT_EQ(s.fields[static_cast<size_t>(f)], t.GetField(f)) << f;
            const double read = t.GetFieldDouble(3);
            // Compares the bytes, which also tells -0 from 0; the == operator treats those two as
            // equal.
            EXPECT_EQ(std::memcmp(&s.amount, &read, sizeof read), 0) << s.amount << " against " << read;
        }
    };
    expectSameFields("committed");
    // Inside a group that wrote the file the walk sees the group's record.
    ASSERT_EQ(isam_beginGroup(), 0);
    // Rewrites one of the four records inside the group, so the walk must still see four, with the
    // changed name among them before the commit.
    ASSERT_NE(t.FindKey(61, "00002"), 0);
    t.ReadRecord(1);
    t.SetField(2, "CHANGED IN THE GROUP");
    ASSERT_TRUE(t.WriteRecord(false));
    expectSameFields("in a group");
    ASSERT_EQ(isam_commitGroup(), 0);
}

TEST_F(CtreeDBTest, ReportErrorLogsTheFirstErrorAndTheCallbackDecides) {
    TestFile t;
    t.SetCreateWhenMissing(false);
    // A callback that returns 0 makes ReportError return 0, whereas with reportToCaller, which
    // returns 1, it returns the error kind, 7 below.
    t.SetErrorCallback([](const char*, int, const char*) { return 0; });
    EXPECT_FALSE(t.OpenFiles(folder.file("nowhere/").c_str(), "01"));
    EXPECT_EQ(t.ReportError("second", 7, "x"), 0);
    EXPECT_EQ(t.GetErrorCount(), 2);
    std::string log = folder.read("qordebug.log");
    EXPECT_NE(log.find("Desc    : " + folder.file("nowhere/paytest.01")), std::string::npos) << log;
    EXPECT_EQ(log.find("second"), std::string::npos) << "only the first error is logged";

    t.SetErrorCallback(reportToCaller);
    EXPECT_EQ(t.ReportError("third", 7, "classes/QOR_CtreeDB"), 7);

    // A table whose index is missing opens nothing and can be opened once the index is back.
    TestFile u;
    u.SetErrorCallback(reportToCaller);
    // Creates all files, so that hiding one index afterwards is the only thing wrong at the next
    // open.
    ASSERT_TRUE(u.OpenFiles(folder.dir().c_str(), "01"));
    u.CloseFiles();
    std::filesystem::rename(folder.file("paytest_name.01"), folder.file("hidden"));
    u.SetCreateWhenMissing(false);
    EXPECT_FALSE(u.OpenFiles(folder.dir().c_str(), "01"));
    EXPECT_FALSE(u.IsOpen());
    // The id index is present and could be opened by itself; it must be closed again when the name
    // index fails, or the later open would meet a half-open table.
    EXPECT_FALSE(u.IsOpen(61));
    std::filesystem::rename(folder.file("hidden"), folder.file("paytest_name.01"));
    EXPECT_TRUE(u.OpenFiles(folder.dir().c_str(), "01"));
}

TEST_F(CtreeDBTest, EmployeeImagesStayOutOfTheDebugLog) {
    TestFile t;
    // Same layout and keys as the other tests, but under the employee file's name, for which the
    // record image is masked in the log.
    t.SetFile(60, "paymast");
    t.SetErrorCallback(reportToCaller);
    ASSERT_TRUE(t.OpenFiles(folder.dir().c_str(), "01"));
    add(t, "00001", "SMITH");
    add(t, "00002", "JONES");
    t.ClearFields();
    t.SetField(1, "00002");
    t.SetField(2, "SIN 123456789");
    // The number 00002 is taken, so the write fails and logs the record, including the name field
    // that holds the digits looked for below.
    EXPECT_FALSE(t.WriteRecord(true));
    std::string log = folder.read("qordebug.log");
    EXPECT_EQ(log.find("123456789"), std::string::npos) << log;
    EXPECT_NE(log.find("Buffer  : *(masked)*"), std::string::npos) << log;
    EXPECT_NE(log.find("New  Key: *00002*"), std::string::npos) << "the key texts stay";
}

TEST_F(CtreeDBTest, WithoutCallbackTheProgramEnds) {
    {
        TestFile t;
        ASSERT_TRUE(t.OpenFiles(folder.dir().c_str(), "01"));
        t.CloseFiles();
    }
    // Shuts the ISAM layer down before the death test starts its child process, which opens file
    // number 60 again.
    CLISAM();
    // The same files read through a layout that expects another record length.
    const FieldTable wrong = {6, 3, 60, kFields, kKeys};
    std::string shown = folder.file("shown.txt");
    // The statement runs in a child process, whose variables the test cannot see. The message
    // handler therefore writes the text to a file, which is read back after the child has ended
    // with code 1.
    EXPECT_EXIT(
        {
            msg_setHandler([&](const std::string& text, const std::string&, int) {
                std::ofstream(shown) << text;
                return 1;
            });
            CQOR_CtreeDB t;
            t.SetFile(60, "paytest");
            t.SetFieldTable(&wrong);
            t.AddKey(61, &kKeys[1], "Test Employee Key");
            t.OpenFiles(folder.dir().c_str(), "01");
        },
        ::testing::ExitedWithCode(1), "");
    std::ifstream in(shown);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(
        text,
        "Error : Could not open file\r\n\nError Code : 0\r\nError File : paytest record Size is Incorrect "
        "(Expected:60 Actual:50)\n\nCall Tessaly Data\r\n");
}

TEST_F(CtreeDBTest, FileNamesFollowThePathAndClient) {
    TestFile t;
    MKN_SETUP("/srv/data", "07");
    struct Case {
        const char* path;
        const char* client;
        const char* expected;
    };
    // A missing slash is added and an existing one is not doubled. A path without a client gives a
    // name without an extension. An empty path falls back to the one from MKN_SETUP, and the
    // client does so only when both are empty.
    const Case cases[] = {
        {"C:/DATA", "01", "C:/DATA/paytest.01"},
        {"/x/", "", "/x/paytest"},
        {"", "", "/srv/data/paytest.07"},
        {"", "02", "/srv/data/paytest.02"},
    };
    for (const Case& c : cases) {
        // Called for its side effect of setting path and client, which FullFileName then uses;
        // whether the file exists does not matter.
        t.FileExists(c.path, c.client);
        EXPECT_STREQ(t.FullFileName("paytest"), c.expected) << c.path << "|" << c.client;
    }
}

TEST_F(CtreeDBTest, LockIsTheKitsRecordLockAndAWriteFreesIt) {
    TestFile t;
    ASSERT_TRUE(t.OpenFiles(folder.dir().c_str(), "01"));
    add(t, "00001", "SMITH");
    // Opens the same data file under another number, so that locks taken through 90 compete with
    // those of the class.
    ASSERT_EQ(OPNFIL(90, folder.file("paytest.01").c_str(), 3), 0); // a second holder
    long a = t.FindKey(61, "00001");
    EXPECT_TRUE(t.LockCurrentRecord());
    // Mode 2 asks for the lock and a nonzero result means it is held elsewhere. After the write
    // the same call succeeds, and from then on number 90 is the holder.
    EXPECT_NE(LOKREC(90, 2, a), 0);
    t.ReadRecord(1);
    ASSERT_TRUE(t.WriteRecord(false));
    EXPECT_EQ(LOKREC(90, 2, a), 0);
    EXPECT_FALSE(t.LockCurrentRecord());
    // Mode 0 gives the lock back, so the class can take it again.
    LOKREC(90, 0, a);
    EXPECT_TRUE(t.LockCurrentRecord());
    t.UnlockRecord();
    EXPECT_EQ(LOKREC(90, 2, a), 0);
}

} // namespace

TEST_F(CtreeDBTest, AmountsReadAsTheNumberParserReadsThem) {
    TestFile t;
    const char* const texts[] = {"1234.56", "0.50", "-12.50", "-0.01", "0", "-0", "+7.5", "0.1", "123456789012.34",
                                 "999999999999999", "9999999999999999", "1234567890.123456", "", " 5", "5 ", "1e3",
                                 "12.5CR", ".5", "5.", "-", ".", "1.2.3", "--1", "0.000000000000001"};
    for (const char* text : texts) {
        t.SetField(3, text);
        const double read = t.GetFieldDouble(3);
        // The parser is given the text as the field holds it, so both sides work on the same
        // characters even when the 10-wide field could not take the whole amount. The bytes are
        // compared so that the sign of "-0" counts.
        const double parsed = num_parse(t.GetField(3));
        EXPECT_EQ(std::memcmp(&read, &parsed, sizeof read), 0) << text << ": " << read << " against " << parsed;
    }
}

TEST_F(CtreeDBTest, AmountsKeepTheirPointOnAFrenchDesktop) {
    TestFile t;
    ASSERT_TRUE(t.OpenFiles(folder.dir().c_str(), "01"));
    // Written under "C", as another desktop does.
    t.SetField(1, "00001");
    t.SetFieldDouble(3, 1234.56, 2);
    ASSERT_TRUE(t.WriteRecord(true));

    // This locale writes a decimal comma, while the file must keep the point so that other
    // desktops can read it. The record above was written before the switch, so the first read
    // crosses from one locale to the other.
    LocaleSwitch french(kFrenchCanadianLocale);
    if (!french.active())
        GTEST_SKIP() << localeMissingReason();
    t.ClearFields();
    ASSERT_NE(t.FindKey(61, "00001"), 0);
    t.ReadRecord(1);
    EXPECT_DOUBLE_EQ(t.GetFieldDouble(3), 1234.56);
    struct Case {
        double value;
        const char* stored;
    };
    const Case cases[] = {{1234.56, "1234.56"}, {0.5, "0.50"}, {-12.5, "-12.50"}};
    for (const Case& c : cases) {
        t.SetFieldDouble(3, c.value, 2);
        EXPECT_STREQ(t.GetField(3), c.stored);
        EXPECT_DOUBLE_EQ(t.GetFieldDouble(3), c.value) << c.stored;
        EXPECT_FALSE(t.IsFieldEmpty(3)) << c.stored;
    }
    // Continues from the last case above, which left -12.50 in the field: -12.50 + 0.25 is -12.25.
    EXPECT_DOUBLE_EQ(t.AddToField(3, 0.25, 2), -12.25);
    EXPECT_STREQ(t.GetField(3), "-12.25");
}
