/*
 * Checks the pay-rate, employee-note and change-tracking modules against real ISAM files in a
 * temporary folder. Rates and notes are set field by field in a module-wide record, saved, found
 * again by key and unpacked from the address the key gives. Tracked changes wait in a list in
 * memory until tracker_writeChanges puts them on file under an employee. Record, list and session
 * are shared by the process, so the fixture sets up and clears away around each test.
 */
#include "datapath.h"
#include "isam.h"
#include "payratem.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "tracker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class EmployeeFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_session;
        g_session.winBasePath = folder.path().string();
        g_session.payPath = folder.path().string();
        g_session.payClient = "01";
        g_session.user = "clerk";
        MKN_SETUP(folder.dir().c_str(), "01");
    }
    // The pending changes are dropped here because the list outlives a test:
    // PendingChangesAreBounded ends with one still in it.
    void TearDown() override {
        tracker_clearChanges();
        CLISAM();
        g_session = saved;
    }
    TempFolder folder;
    SessionEnvironment saved;
};

TEST_F(EmployeeFilesTest, RateKeyOfEmployeeAndPayCode) {
    // The employee is filled with zeros to five places and the pay code with a blank to two, so 42
    // and 3 give "00042 3".
    EXPECT_EQ(payratem_keyText("42", 3), "00042 3");
    payratem_openOrCreate(PAYRATEM_FILE, PAYRATEM_KEY);
    payratem_record().clearSlots();
    std::strcpy(payratem_field(RATE_EMPLOYEE), "42");
    std::strcpy(payratem_field(RATE_PAY_CODE), "3");
    std::strcpy(payratem_field(RATE_AMOUNT), "21.50");
    // With 1 the record is added; the 0 further down rewrites the one at the current address.
    payratem_saveRecord(1);
    long address = EQLKEY(PAYRATEM_KEY, "00042 3");
    ASSERT_NE(address, 0);
    // The address has to be in the record before unpacking, as that is where the fields are read
    // from.
    payratem_record().address = address;
    payratem_unpackFields(1);
    EXPECT_STREQ(payratem_field(RATE_PAY_CODE), " 3");
    // A rewrite finds the stored key and moves it with the pay code.
    std::strcpy(payratem_field(RATE_PAY_CODE), "12");
    payratem_saveRecord(0);
    EXPECT_EQ(EQLKEY(PAYRATEM_KEY, "00042 3"), 0);
    EXPECT_EQ(EQLKEY(PAYRATEM_KEY, "0004212"), address);
    payratem_deleteRecord();
    EXPECT_EQ(DATENT(PAYRATEM_FILE), 0);

    // The files are closed so that the same file number can be created again, now with 20-byte
    // records. The check ends the process, so EXPECT_EXIT runs it in a child and this one goes on.
    CLISAM();
    CREDAT(PAYRATEM_FILE, folder.file("odd.01").c_str(), 20, 8192, 3);
    EXPECT_EXIT(payratem_checkRecordSize(), ::testing::ExitedWithCode(1),
                "Rate record Size is Incorrect \\(20\\)\\(14\\)\n\nCall Tessaly Data");
}

TEST_F(EmployeeFilesTest, NotesLines) {
    ASSERT_EQ(CREDAT(PAYNOTM_FILE, folder.file("paynotm.01").c_str(), kNoteLength, 8192, 3), 0);
    // The key is 7 bytes: five of the employee and two of the line number, as in "0004202".
    ASSERT_EQ(CREIDX(PAYNOTM_KEY, folder.file("paynoti.01").c_str(), 7, 0, 0, 0, 8192, 3), 0);
    for (const char* line : {"01", "02"}) {
        char employee[] = "00042";
        char number[3];
        std::strcpy(number, line);
        char text[] = "Prefers cheques";
        paynotm_copyField(NOTE_EMPLOYEE, employee, 1);
        paynotm_copyField(NOTE_LINE, number, 1);
        paynotm_copyField(NOTE_TEXT, text, 1);
        EXPECT_STREQ(paynotm_field(NOTE_LINE), line);
        paynotm_addRecord();
    }
    EXPECT_EQ(DATENT(PAYNOTM_FILE), 2);
    long address = EQLKEY(PAYNOTM_KEY, "0004202");
    ASSERT_NE(address, 0);
    paynotm_record().address = address;
    paynotm_unpackFields();
    // The text comes back filled with blanks to the width of its field.
    EXPECT_STREQ(paynotm_field(NOTE_TEXT), "Prefers cheques                         ");
    paynotm_deleteRecord();
    EXPECT_EQ(EQLKEY(PAYNOTM_KEY, "0004202"), 0);
    EXPECT_EQ(DATENT(PAYNOTM_FILE), 1);
    // A note line that is there already is reported, not written twice.
    char one[] = "01";
    paynotm_copyField(NOTE_LINE, one, 1);
    EXPECT_EXIT(paynotm_addRecord(), ::testing::ExitedWithCode(1), "Could not Add Key");
    EXPECT_EQ(DATENT(PAYNOTM_FILE), 1);
}

TEST_F(EmployeeFilesTest, PendingChangesAreBounded) {
    // Changes are numbered from 1. One more than the limit gives -1 and leaves the list as it was.
    for (int i = 1; i <= kTrackerMaxChanges; ++i)
        ASSERT_EQ(tracker_addChange(1, "00042", "E", "Changed", "", "", "a", "b"), i);
    EXPECT_EQ(tracker_addChange(1, "00042", "E", "Changed", "", "", "a", "b"), -1);
    EXPECT_EQ(tracker_pendingCount(), kTrackerMaxChanges);
    tracker_clearChanges();
    EXPECT_EQ(tracker_addChangeNumbers(1, "", "R", "Rate", "", "", 21.5, 22), 1);
    // Numbers become text without closing zeros: 21.5 stays "21.5" and 22 has no decimal point.
    EXPECT_EQ(tracker_change(1)->oldValue, "21.5");
    EXPECT_EQ(tracker_change(1)->newValue, "22");
}

TEST_F(EmployeeFilesTest, TrackerWritesTheSelectedChange) {
    EXPECT_FALSE(std::filesystem::exists(folder.file("paytrack.01")));
    tracker_open("pay", "");
    EXPECT_TRUE(std::filesystem::exists(folder.file("paytrack.01")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("paytrack_main.01")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("paytrack_secondary.01")));
    // The employee is left empty in these three; the number given to tracker_writeChanges is what
    // reaches the file.
    tracker_addChange(1, "", "N", "Name changed", "", "", "Smith", "Jones");
    tracker_addChange(2, "", "R", "Rate changed", "RATE", "03", "21.50", "22.00");
    tracker_addChange(3, "", "D", "Deleted", "", "", "", "");
    tracker_change(2)->further[1] = "5";
    // Picks out the second change. The other two are not written, yet the list is empty
    // afterwards.
    tracker_writeChanges("00042", 2);
    EXPECT_EQ(tracker_pendingCount(), 0);
    EXPECT_EQ(DATENT(TRACKER_FILE), 1);
    char found[80] = {};
    // With one record on file, the first key must be its own; the key starts with the five places
    // of the employee.
    long address = FRSKEY(TRACKER_MAIN_KEY, found);
    ASSERT_NE(address, 0);
    EXPECT_EQ(std::string(found, 5), "00042");
    tracker_record().address = address;
    tracker_record().unpack(1);
    EXPECT_STREQ(tracker_field(TRK_MESSAGE), "Rate changed");
    EXPECT_STREQ(tracker_field(TRK_LOG_LEVEL), "2");
    EXPECT_STREQ(tracker_field(TRK_USER), "clerk");
    EXPECT_STREQ(tracker_field(TRK_ORIGINAL), "21.50");
    EXPECT_STREQ(tracker_field(TRK_ENTRY_TYPE + 1), "5");
    // The secondary key is "RATE" filled to 30 bytes, "03" filled to 30 and four zero bytes, 64 in
    // all.
    EXPECT_NE(EQLKEY(TRACKER_SECONDARY_KEY, (std::string("RATE") + std::string(26, ' ') + "03" +
                                             std::string(28, ' ') + std::string(4, '\0'))
                                                .c_str()),
              0);
    tracker_close();

    // The next open finds the file and keeps what it holds.
    tracker_open("pay", "");
    EXPECT_EQ(DATENT(TRACKER_FILE), 1);
    tracker_addChange(1, "", "N", "Again", "", "", "", "");
    // With -1 no single change is picked, and the one pending is written.
    tracker_writeChanges("00043", -1);
    EXPECT_EQ(DATENT(TRACKER_FILE), 2);
    tracker_close();
}

} // namespace
