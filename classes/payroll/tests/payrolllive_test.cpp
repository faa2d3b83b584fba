/*
 * Tests the files of live payments, their detail lines and the EI weeks, using the file classes on
 * a temporary client folder. The fixture points g_session and MKN_SETUP at the folder before a
 * test opens anything, and closes and restores afterwards. The tests write through WriteRecord or
 * AddWeek, then find the records again by key and compare fields. One test puts a subclass in
 * place of the payment file to occupy id numbers while a record is being written.
 */
#include "datapath.h"
#include "eiperiodfile.h"
#include "isam.h"
#include "payrolllivedetailfile.h"
#include "payrolllivefile.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>

namespace {

class PayrollLiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_session;
        g_session.winBasePath = folder.path().string();
        MKN_SETUP(folder.dir().c_str(), "01");
    }
    // Runs after a failed ASSERT too, so the global session is put back in that case as well. The
    // folder member is destroyed later than this, when CLISAM has already been called.
    void TearDown() override {
        CLISAM();
        g_session = saved;
    }
    // Writes one payment and returns the id number that WriteRecord gave it; the id is not set
    // here. ClearFields comes first so that nothing from the previous payment, its id included, is
    // carried over. The result is a string copy, so later changes to the record don't affect it.
    template <typename File> std::string addPayment(File& live, const char* systemDate, const char* cheque) {
        live.ClearFields();
        live.SetField(PL_EMPLOYEE, "00042");
        live.SetField(PL_CHEQUE, cheque);
        live.SetField(PL_SYSTEM_DATE, systemDate);
        live.SetField(PL_GROSS, "1000.00");
        EXPECT_TRUE(live.WriteRecord(true));
        return live.GetField(PL_ID_NUMBER);
    }
    TempFolder folder;
    SessionEnvironment saved;
};

TEST_F(PayrollLiveTest, IdNumbersCountPerSystemDate) {
    CPayrollLiveFile live;
    ASSERT_TRUE(live.OpenFiles("", ""));
    EXPECT_EQ(addPayment(live, "261220", "1001"), "000001");
    EXPECT_EQ(addPayment(live, "261220", "1002"), "000002");
    EXPECT_EQ(addPayment(live, "261221", "1003"), "000001");
    // The count for 261220 goes on at 3 although a payment of another date was written in between.
    EXPECT_EQ(addPayment(live, "261220", "1004"), "000003");
    // The id key is the six-digit system date followed by the six-digit number, 12 characters
    // together.
    ASSERT_NE(live.FindKey(CPayrollLiveFile::kIdKey, "261220000003"), 0);
    live.ReadRecord(1);
    EXPECT_STREQ(live.GetField(PL_CHEQUE), "1004");
    // Reserved is declared a byte wider than the record holds; the record keeps its length.
    live.SetField(PL_RESERVED, std::string(128, 'r').c_str());
    ASSERT_TRUE(live.WriteRecord(false));
    live.ReadRecord(0);
    EXPECT_EQ(std::string(live.GetField(PL_RESERVED)), std::string(127, 'r'));
    EXPECT_EQ(GETFIL(CPayrollLiveFile::kDataFile, 0), 500);

    // A second object, opened after the first is closed, finds the third payment by its key, so
    // the data is in the files and not just in the first object.
    CPayrollLiveFile reports(true);
    live.CloseFiles();
    ASSERT_TRUE(reports.OpenFiles("", ""));
    ASSERT_NE(reports.FindKey(CPayrollLiveFile::kIdKey, "261221000001"), 0);
    reports.ReadRecord(1);
    EXPECT_STREQ(reports.GetField(PL_CHEQUE), "1003");
}

// Another program takes the id between the lookup and the key's add: its own connection writes
// the entry, outside the group of this record.
class RacedLiveFile : public CPayrollLiveFile {
public:
    // The base class builds the key first, so out already holds the id about to be added when the
    // other connection inserts the same one. The counter drops before the insert, so each
    // simulated collision uses up one race and the numbering can finally succeed.
    void BuildKey(int key, int mode, char* out) override {
        CPayrollLiveFile::BuildKey(key, mode, out);
        if (key == kIdKey && mode == 1 && races > 0) {
            --races;
            sqlite3* other = nullptr;
            ASSERT_EQ(sqlite3_open(FullFileName(FindKeyDef(kIdKey)->indexName), &other), SQLITE_OK);
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(other, "INSERT INTO idx(k,addr) VALUES(?1,?2)", -1, &s, nullptr);
            // The 12 bytes after kKeyPart are the date and number; SQLITE_TRANSIENT makes SQLite
            // take its own copy of them.
            sqlite3_bind_blob(s, 1, out + kKeyPart, 12, SQLITE_TRANSIENT);
            // Address 499500, record 999 at 500 bytes each, lies far beyond the two payments of
            // the test.
            sqlite3_bind_int64(s, 2, 999 * 500);
            EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
            sqlite3_finalize(s);
            sqlite3_close(other);
        }
    }
    // With 0 the class behaves like its base, so the first payment is numbered normally.
    int races = 0;
};

TEST_F(PayrollLiveTest, TakenIdIsNumberedAgain) {
    RacedLiveFile live;
    ASSERT_TRUE(live.OpenFiles("", ""));
    EXPECT_EQ(addPayment(live, "261220", "1001"), "000001");
    live.races = 2;
    // Number 000002 is taken in the first race and 000003 in the second, so the third attempt
    // keeps 000004.
    EXPECT_EQ(addPayment(live, "261220", "1002"), "000004");
    // The other connection wrote index entries alone, and the repeated attempts left no additional
    // data records.
    EXPECT_EQ(DATENT(CPayrollLiveFile::kDataFile), 2);
}

TEST_F(PayrollLiveTest, DetailLinesByLiveId) {
    CPayrollLiveDetailFile detail;
    ASSERT_TRUE(detail.OpenFiles("", ""));
    const char* lines[][3] = {
        {"261220000001", "P", "Regular"}, {"261220000002", "P", "Regular"}, {"261220000001", "D", "Union"}};
    for (auto& l : lines) {
        detail.ClearFields();
        detail.SetField(PLD_LIVE_ID, l[0]);
        detail.SetField(PLD_TYPE, l[1]);
        detail.SetField(PLD_NAME, l[2]);
        ASSERT_TRUE(detail.WriteRecord(true));
    }
    std::vector<std::string> names;
    // Lines with the same live id share a key, so the loop walks the duplicates until 0; the line
    // of 261220000002 stays out, and the others come in the order they were written.
    for (long a = detail.FindKey(CPayrollLiveDetailFile::kKey, "261220000001"); a != 0;
         a = detail.FindNextKey(CPayrollLiveDetailFile::kKey, "261220000001")) {
        detail.ReadRecord(1);
        names.push_back(std::string(detail.GetField(PLD_TYPE)) + detail.GetField(PLD_NAME));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"PRegular", "DUnion"}));
}

TEST_F(PayrollLiveTest, EiWeeksAcrossTheYearEnd) {
    CEiPeriodFile weeks;
    ASSERT_TRUE(weeks.OpenFiles("", ""));
    // 31 December 2026 and 1 January 2027 lie in ISO week 2026-W53.
    weeks.AddWeek("42", "1231C6", "0102C7", 20, 400);
    // Employee 00042 is the same as 42, and the date falls in the same week, so the amounts are
    // added to the existing record: 20 + 8.5 = 28.5 hours and 400 + 170.25 = 570.25 wages. The
    // dates become those of this later call.
    weeks.AddWeek("00042", "0101C7", "0105C7", 8.5, 170.25);
    EXPECT_EQ(DATENT(CEiPeriodFile::kDataFile), 1);
    // 28 December 2026 is the Monday of week 53, a date never passed to AddWeek, so the lookup
    // goes by week and not by day.
    ASSERT_NE(weeks.FindWeek("42", "1228C6", false), 0);
    weeks.ReadRecord(1);
    // The key is the ISO year less 1900, times 100, plus the week: 126 * 100 + 53 = 12653.
    EXPECT_EQ(weeks.GetWeekKey(), 12653);
    EXPECT_DOUBLE_EQ(weeks.GetFieldDouble(EIP_HOURS), 28.5);
    EXPECT_DOUBLE_EQ(weeks.GetFieldDouble(EIP_WAGES), 570.25);
    EXPECT_STREQ(weeks.GetField(EIP_PP_DATE), "0101C7");
    EXPECT_STREQ(weeks.GetField(EIP_CHEQUE_DATE), "0105C7");
    EXPECT_STREQ(weeks.GetField(EIP_ISO_YEAR), "126");
    // 4 January 2027 is the Monday of week 1. The search finds nothing, yet IsoYear and IsoWeek
    // then give the week that was looked for.
    EXPECT_EQ(weeks.FindWeek("42", "0104C7", false), 0);
    EXPECT_EQ(weeks.IsoYear(), 127);
    EXPECT_EQ(weeks.IsoWeek(), 1);
    EXPECT_EQ(weeks.FindWeek("43", "1231C6", false), 0);

    // A week without hours or wages counts only when asked for any record.
    weeks.AddWeek("7", "0615C6", "0619C6", 0, 0);
    EXPECT_NE(weeks.FindWeek("7", "0615C6", false), 0);
    EXPECT_EQ(weeks.FindWeek("7", "0615C6", true), 0);
    // Week 53 has hours and wages, so it passes the stricter search that left out the empty week.
    EXPECT_NE(weeks.FindWeek("42", "0101C7", true), 0);
}

} // namespace
