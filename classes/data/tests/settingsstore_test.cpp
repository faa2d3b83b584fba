/*
 * Checks a store of settings found by module number, two section names and a key, held both in
 * memory and in a data file with its index. Values and defaults stay cached in the object until
 * Close, so a test closes the store or builds a new one to see what the file holds. Open uses
 * existing files only, while OpenOrCreate makes them. Their paths come from MKN_SETUP, which the
 * fixture calls before a store is opened.
 */
#include "datapath.h"
#include "isam.h"
#include "settingsstore.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::vector<int> g_kinds;
// Answers 1 to any report, after which the failed SetValue returns -1 to the test.
int toCaller(const char*, int kind, const char*) {
    g_kinds.push_back(kind);
    return 1;
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { MKN_SETUP(folder.dir().c_str(), "01"); }
    void TearDown() override { CLISAM(); }
    TempFolder folder;
};

TEST_F(SettingsStoreTest, MissingFileAnswersTheFirstDefaultAndCreatesNothing) {
    CSettingsStore store;
    store.Open(5);
    EXPECT_FALSE(store.IsOpened());
    EXPECT_STREQ(store.GetValue(5, "GL", "Accounts", "Wages", "1000-000"), "1000-000");
    EXPECT_STREQ(store.GetValue(5, "GL", "Accounts", "Wages", "2000-000"), "1000-000")
        << "the first default is cached";
    store.Close();
    EXPECT_STREQ(store.GetValue(5, "GL", "Accounts", "Wages", "2000-000"), "2000-000") << "until Close";
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(SettingsStoreTest, ValuesRoundTripAndKeysAreCutAtTwentyCharacters) {
    std::string longValue(500, 'x');
    longValue[0] = 'A';
    longValue[499] = 'Z';
    {
        CSettingsStore store;
        store.OpenOrCreate(5);
        ASSERT_TRUE(store.IsOpened());
        EXPECT_TRUE(std::filesystem::exists(folder.file("paysettings.01")));
        EXPECT_TRUE(std::filesystem::exists(folder.file("paysettings_idx.01")));
        // The result is a position counted from zero, so 0 is a success; a refusal gives -1.
        EXPECT_EQ(store.SetValue(5, "GL", "Accounts", "Wages", "", "5100-000"), 0);
        EXPECT_EQ(store.SetValue(5, "Email", "Template", "Body", "", longValue.c_str()), 1);
        // The extra argument is joined to the key with a hyphen: Deduction and 12 are read back
        // below as Deduction-12.
        store.SetValue(5, "GL", "Accounts", "Deduction", "12", "2300-000");
        // Both keys begin with the same 20 letters, A to T, so the second call rewrites the record
        // of the first.
        store.SetValue(5, "Cut", "Keys", "ABCDEFGHIJKLMNOPQRSTfirst", "", "first");
        store.SetValue(5, "Cut", "Keys", "ABCDEFGHIJKLMNOPQRSTsecond", "", "second");
        EXPECT_EQ(store.SetValue(5, "GL", "Accounts", "Wages", "", "5200-000"), 0)
            << "same key, same position";
        store.Close();
    }
    CSettingsStore store;
    store.Open(5);
    ASSERT_TRUE(store.IsOpened());
    EXPECT_STREQ(store.GetValue(5, "GL", "Accounts", "Wages", ""), "5200-000");
    EXPECT_EQ(store.GetValue(5, "Email", "Template", "Body", ""), longValue);
    EXPECT_STREQ(store.GetValue(5, "GL", "Accounts", "Deduction-12", ""), "2300-000");
    EXPECT_STREQ(store.GetValue(5, "Cut", "Keys", "ABCDEFGHIJKLMNOPQRST", ""), "second");
    // Six calls leave four records, as two of the keys were each written twice.
    EXPECT_EQ(DATENT(120), 4);
    ASSERT_NE(store.FindKey(121, CSettingsStore::KeyText(5, "Email", "Template", "Body").c_str()), 0);
    store.ReadRecord(1);
    EXPECT_STREQ(store.GetField(9), "500");
    EXPECT_STREQ(store.GetField(6), "S");
    EXPECT_STREQ(store.GetField(1), "5");
}

TEST_F(SettingsStoreTest, ValueTooLongForItsSizeFieldIsRefused) {
    CSettingsStore store;
    store.OpenOrCreate(1);
    ASSERT_TRUE(store.IsOpened());
    EXPECT_TRUE(std::filesystem::exists(folder.file("glsettings.01")));
    store.SetErrorCallback(toCaller);
    // 9999 characters is the longest value whose size fits in four digits; 10000 needs a fifth and
    // is refused with kind 7.
    store.SetValue(1, "A", "B", "C", "", std::string(9999, 'v').c_str());
    EXPECT_EQ(store.SetValue(1, "A", "B", "C", "", std::string(10000, 'w').c_str()), -1);
    EXPECT_EQ(g_kinds, std::vector<int>{7});
    EXPECT_EQ(std::string(store.GetValue(1, "A", "B", "C", "")), std::string(9999, 'v'));
    // The reopened store has to read the file, so this shows that the refused value did not get
    // there either.
    store.Close();
    store.Open(1);
    EXPECT_EQ(std::string(store.GetValue(1, "A", "B", "C", "")), std::string(9999, 'v'));
}

TEST_F(SettingsStoreTest, SectionsBelongToTheirObject) {
    // The letters after T lie beyond the 20 that count, so the category ending in "two" finds the
    // value stored under this one.
    const std::string longCategory = "ABCDEFGHIJKLMNOPQRSTone";
    {
        CSettingsStore mail;
        CSettingsStore accounts;
        mail.OpenOrCreate(5);
        accounts.SelectModule(5);
        mail.SetSection(5, "EMAILING", "PAYSTUB");
        accounts.SetSection(5, "GLACCOUNTS", "ACCOUNT");
        EXPECT_GE(mail.PutText("EMAILBODY", "Dear you"), 0);
        EXPECT_STREQ(accounts.GetText("EMAILBODY", "none"), "none") << "another object, another section";
        EXPECT_STREQ(mail.GetText("EMAILBODY", "other"), "Dear you");
        EXPECT_STREQ(mail.GetText("Absent", "first"), "first");
        EXPECT_STREQ(mail.GetText("Absent", "second"), "first") << "a default is cached";
        mail.SetSection(5, longCategory.c_str(), "Sub");
        mail.PutText("Key", "long");
        mail.Close();
    }
    // A new object has no cache, so the answers below come from the file.
    CSettingsStore store;
    store.Open(5);
    store.SetSection(5, "EMAILING", "PAYSTUB");
    EXPECT_STREQ(store.GetText("EMAILBODY", ""), "Dear you");
    EXPECT_STREQ(store.GetText("Absent", "none"), "none") << "a cached default is never stored";
    store.SetSection(5, "ABCDEFGHIJKLMNOPQRSTtwo", "Sub");
    EXPECT_STREQ(store.GetText("Key", ""), "long") << "categories equal in 20 characters are one";
    EXPECT_STREQ(store.GetValue(5, "EMAILING", "PAYSTUB", "EMAILBODY", ""), "Dear you");
}

TEST(SettingsStoreKeys, KeyText) {
    // One digit for the module and three parts padded to 20 characters make 1 + 3 * 20 = 61.
    EXPECT_EQ(CSettingsStore::KeyText(5, "GL", "Accounts", "Wages"),
              "5GL                  Accounts            Wages               ");
    EXPECT_EQ(CSettingsStore::KeyText(5, "GL", "Accounts", "Wages").size(), 61u);
}

} // namespace
