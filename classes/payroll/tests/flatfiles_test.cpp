/*
 * Checks the flat files of pay transactions and deposit batches, and the employees' bank accounts
 * with their settings file. A pay-transaction file is opened and locked, read whole into a table
 * counted from 1, changed record by record, and compacted when it is closed. The tests therefore
 * close and open again to see what reached the disk. Deposit batches go through one current record
 * and keep a count and a next number at the front. Bank accounts are ISAM records found by
 * employee, and their settings are plain text lines.
 */
#include "datapath.h"
#include "flatrecordfile.h"
#include "isam.h"
#include "payadepb.h"
#include "paydepos.h"
#include "paytp.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

class FlatFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_session;
        g_session.winBasePath = folder.path().string();
        MKN_SETUP(folder.dir().c_str(), "01");
    }
    // The flat files are closed here as well because an ASSERT can leave a test while they are
    // open, and the next test opens the same modules again.
    void TearDown() override {
        paytp_close();
        payadepb_close();
        CLISAM();
        g_session = saved;
    }
    // Starts from an all-zero record and fills one pay line, in slot 0. The hours differ by
    // caller, so that a record can be told from its neighbours.
    static PayTransaction transaction(const char* employee, double hours) {
        PayTransaction t{};
        std::strcpy(t.employee, employee);
        std::strcpy(t.periodDate, "0115G7");
        t.payCode[0] = 1;
        t.hours[0] = hours;
        t.rate[0] = 20.5;
        t.eiMarker = -1;
        t.lineCount = 1;
        return t;
    }
    // A file of count records written by one program and closed again.
    void writeTransactions(int count) {
        // ASSERT macros return from this helper alone, not from the test that called it; a failure
        // here is recorded, but the test goes on.
        ASSERT_EQ(paytp_open(), 1);
        paytp_readAll();
        for (int i = 1; i <= count; ++i)
            ASSERT_EQ(paytp_addRecord(transaction(std::to_string(i).c_str(), i)), i);
        paytp_close();
    }
    // Gives the record count as text, since the count is the first line of a pay-transaction file.
    std::string firstLine(const std::string& name) {
        std::string bytes = folder.read(name);
        return bytes.substr(0, bytes.find('\n'));
    }
    TempFolder folder;
    SessionEnvironment saved;
    ScriptedMessages messages;
};

TEST_F(FlatFilesTest, FreshClientGetsAnEmptyPayTransactionFile) {
    ASSERT_EQ(paytp_open(), 1);
    EXPECT_EQ(paytp_readAll(), 0);
    // An empty table still has element 0, which is a filler: record n stands at index n.
    EXPECT_EQ(paytp_table().size(), 1u);
    paytp_close();
    EXPECT_EQ(folder.read("paytp.01"), "0\n");
}

TEST_F(FlatFilesTest, RecordImageKeepsItsOffsets) {
    PayTransaction t = transaction("00042", 7.5);
    t.payCode[49] = 118;
    t.job[49] = 77;
    t.cppMarker = -1;
    unsigned char image[kPayTransactionRecordSize];
    paytp_pack(t, image);
    EXPECT_STREQ(reinterpret_cast<char*>(image), "00042");
    EXPECT_STREQ(reinterpret_cast<char*>(image + 6), "0115G7");
    int32_t code = 0;
    // The last of the 50 pay codes lies at 20 + 4 * 49 = byte 216. The values are copied out with
    // memcpy because places such as 228 and 636 are not multiples of 8, so a double there cannot
    // be read through a pointer.
    std::memcpy(&code, image + 20 + 4 * 49, 4);
    EXPECT_EQ(code, 118);
    double hours = 0;
    std::memcpy(&hours, image + 228, 8);
    EXPECT_DOUBLE_EQ(hours, 7.5);
    double rate = 0;
    std::memcpy(&rate, image + 636, 8);
    EXPECT_DOUBLE_EQ(rate, 20.5);
    std::memcpy(&code, image + 1040 + 4 * 49, 4);
    EXPECT_EQ(code, 77);
    double marker = 0;
    std::memcpy(&marker, image + 1248, 8);
    EXPECT_DOUBLE_EQ(marker, -1);
    std::memcpy(&code, image + 1256, 4);
    EXPECT_EQ(code, 1);
    PayTransaction back{};
    paytp_unpack(image, back);
    // Compares the whole structure, so a field that pack or unpack leaves out shows up once it
    // holds something other than zero.
    EXPECT_EQ(std::memcmp(&back, &t, sizeof t), 0);
}

TEST_F(FlatFilesTest, CompactionDropsDeletedRecords) {
    struct Case {
        int records;
        std::vector<int> deleted;
        std::string header;
    };
    // The middle case drops the first, an inner and the last record, and its count goes from two
    // digits to one: a leftover digit would make the header "92" instead of "9". The last case has
    // nothing to drop.
    const Case cases[] = {{3, {2}, "2"}, {12, {1, 5, 12}, "9"}, {2, {}, "2"}};
    for (const Case& c : cases) {
        std::filesystem::remove(folder.file("paytp.01"));
        writeTransactions(c.records);
        ASSERT_EQ(paytp_open(), 1);
        ASSERT_EQ(paytp_readAll(), c.records);
        for (int n : c.deleted) {
            // Marking changes the table in memory; the record must also be written for the mark to
            // be in the file.
            paytp_markDeleted(paytp_table()[static_cast<size_t>(n)]);
            paytp_writeRecord(n);
        }
        paytp_close();
        EXPECT_EQ(firstLine("paytp.01"), c.header) << c.records;
        ASSERT_EQ(paytp_open(), 1);
        int kept = c.records - static_cast<int>(c.deleted.size());
        ASSERT_EQ(paytp_readAll(), kept) << c.records;
        // Slot counts the places after compaction and n the original numbers. With record 2 of 3
        // deleted, slot 2 must hold employee 3 with 3 hours.
        int slot = 1;
        for (int n = 1; n <= c.records; ++n) {
            if (std::find(c.deleted.begin(), c.deleted.end(), n) != c.deleted.end())
                continue;
            EXPECT_STREQ(paytp_table()[static_cast<size_t>(slot)].employee, std::to_string(n).c_str());
            EXPECT_DOUBLE_EQ(paytp_table()[static_cast<size_t>(slot)].hours[0], n);
            ++slot;
        }
        paytp_close();
    }
}

TEST_F(FlatFilesTest, CompactionKilledAtAnyWriteLeavesEachTransactionOnce) {
    // Deleted at the front, so that every kept record moves down a slot.
    const std::vector<int> deleted = {1, 3};
    bool finished = false;
    // Each round starts from a new file and kills the compaction one write later than the round
    // before, until a child gets through to its end.
    for (long at = 1; at < 400 && !finished; ++at) {
        std::filesystem::remove(folder.file("paytp.01"));
        writeTransactions(5);
        pid_t child = fork();
        if (child == 0) {
            // Codes 2 and 3 mean that the preparation failed, which the status check below tells
            // apart from a kill. _exit leaves without running destructors or exit handlers, which
            // belong to the parent.
            if (paytp_open() != 1 || paytp_readAll() != 5)
                _exit(2);
            for (int n : deleted) {
                paytp_markDeleted(paytp_table()[static_cast<size_t>(n)]);
                if (!paytp_writeRecord(n))
                    _exit(3);
            }
            // Set after the deletions are written, so that the writes counted are those of the
            // close.
            isam_setCrashAt(at);
            paytp_close();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        finished = WIFEXITED(status);
        ASSERT_EQ(paytp_open(), 1) << "killed at write " << at;
        int count = paytp_readAll();
        std::vector<std::string> pending;
        for (int n = 1; n <= count; ++n) {
            if (!paytp_isDeleted(paytp_table()[static_cast<size_t>(n)]))
                pending.emplace_back(paytp_table()[static_cast<size_t>(n)].employee);
        }
        // Deleted records may still be there with their marks, but 2, 4 and 5 must each appear
        // once and in order. A record moved down and still counted in its old slot would appear
        // twice.
        EXPECT_EQ(pending, (std::vector<std::string>{"2", "4", "5"})) << "killed at write " << at;
        // The count is either the old one or the final one, with nothing in between.
        EXPECT_TRUE(count == 5 || count == 3) << "killed at write " << at << ": count " << count;
        paytp_close();
    }
    // Without a finished round the loop ran into its limit, and later writes were left untried.
    EXPECT_TRUE(finished) << "the compaction ran to its end once";
}

TEST_F(FlatFilesTest, MoreThanAThousandRecordsAreHeld) {
    // Goes past 1000 to show that the table grows with the file.
    writeTransactions(1005);
    ASSERT_EQ(paytp_open(), 1);
    EXPECT_EQ(paytp_readAll(), 1005);
    EXPECT_STREQ(paytp_table()[1005].employee, "1005");
}

TEST_F(FlatFilesTest, FileThatCannotBeReadWholeIsNeverCompacted) {
    writeTransactions(3);
    ASSERT_EQ(paytp_open(), 1);
    paytp_readAll();
    paytp_markDeleted(paytp_table()[1]);
    paytp_writeRecord(1);
    paytp_close();
    // The count claims more records than the file holds.
    std::string bytes = folder.read("paytp.01");
    // The close above left a count of 2, but the old third slot is still in the file. With the
    // count raised to 5, reading stops after those 3 records.
    bytes.replace(0, 1, "5");
    folder.write("paytp.01", bytes);
    ASSERT_EQ(paytp_open(), 1);
    EXPECT_EQ(paytp_readAll(), 3);
    paytp_close();
    // The close must leave each byte alone: compacting after a short read would rewrite the file
    // from an incomplete table.
    EXPECT_EQ(folder.read("paytp.01"), bytes);
}

TEST_F(FlatFilesTest, SecondOpenerIsRefused) {
    ASSERT_EQ(paytp_open(), 1);
    CFlatRecordFile other;
    // Both openers are in one process, so the lock has to tell open files apart and not just
    // processes.
    EXPECT_EQ(other.open(folder.file("paytp.01"), kPayTransactionRecordSize, "0\n"), CFlatRecordFile::Locked);
    other.close();
    paytp_close();

    ASSERT_EQ(other.open(folder.file("paytp.01"), kPayTransactionRecordSize, "0\n"), CFlatRecordFile::Opened);
    EXPECT_EQ(paytp_open(), 0);
    EXPECT_EQ(messages.texts().back(), "Another user is in Pay Employees or Timesheets");
}

TEST_F(FlatFilesTest, UnwritableFolderIsReported) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    chmod(folder.path().c_str(), 0500);
    EXPECT_EQ(paytp_open(), 0);
    EXPECT_FALSE(payadepb_open(false));
    // Write permission is given back before the messages are compared. The checks above are
    // EXPECTs, so a failure there still reaches this line.
    chmod(folder.path().c_str(), 0700);
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Could not write to paytp.xx, Contact QOR",
                                                          "Could not write to payadepb.xx, Contact QOR"}));
}

TEST_F(FlatFilesTest, MissingFolderIsReported) {
    // Points the data path at a folder that does not exist; the report is the same as for one that
    // cannot be written to.
    MKN_SETUP((folder.dir() + "gone/").c_str(), "01");
    EXPECT_EQ(paytp_open(), 0);
    EXPECT_EQ(messages.texts().back(), "Could not write to paytp.xx, Contact QOR");
}

TEST_F(FlatFilesTest, DepositBatchKeepsCountAndNextNumber) {
    ASSERT_TRUE(payadepb_open(false));
    EXPECT_EQ(payadepb_count(), 0);
    EXPECT_EQ(payadepb_nextNumber(), 1);
    DepositBatchRecord& r = payadepb_current();
    r = DepositBatchRecord{};
    std::strcpy(r.employee, "00042");
    std::strcpy(r.payDate, "0115G7");
    std::strcpy(r.submissionDate, "000000");
    // nextNumber gives a reference, so this takes 1 for the record and leaves 2 to be written in
    // the header.
    r.depositNumber = payadepb_nextNumber()++;
    r.amount = 1234.56;
    ASSERT_TRUE(payadepb_append());
    payadepb_close();
    std::string bytes = folder.read("payadepb.01");
    EXPECT_EQ(bytes.substr(0, 4), "1\n2\n");
    // The header fills a slot of 36 bytes, the size of a record, so record 1 starts at byte 36 and
    // the file is 2 * 36 = 72 bytes long.
    ASSERT_EQ(bytes.size(), 72u);
    EXPECT_EQ(bytes.substr(36, 5), "00042");

    ASSERT_TRUE(payadepb_open(false));
    ASSERT_TRUE(payadepb_record(1, false));
    EXPECT_DOUBLE_EQ(payadepb_current().amount, 1234.56);
    EXPECT_EQ(payadepb_current().depositNumber, 1);
    payadepb_close();
}

TEST_F(FlatFilesTest, DepositBatchLockedByAnotherWindow) {
    // Opened and closed once so that the file exists with its header before the other opener takes
    // it.
    ASSERT_TRUE(payadepb_open(false));
    payadepb_close();
    auto other = std::make_shared<CFlatRecordFile>();
    ASSERT_EQ(other->open(folder.file("payadepb.01"), kDepositBatchRecordSize, ""), CFlatRecordFile::Opened);
    EXPECT_FALSE(payadepb_open(false));
    EXPECT_EQ(messages.texts().back(), "Another user is in Pay Employees or Auto Deposits");

    // With retry: the user closes the other window, then presses OK.
    std::vector<std::string> asked;
    // The first answer leaves the lock in place and the second releases it, so the question comes
    // twice before the open succeeds.
    MessageHandler previous = msg_setHandler([&](const std::string& text, const std::string&, int) {
        asked.push_back(text);
        if (asked.size() == 2)
            other->close();
        return static_cast<int>(AnswerOk);
    });
    EXPECT_TRUE(payadepb_open(true));
    // The handler refers to locals of this test, so it must be taken out before they go.
    msg_setHandler(previous);
    EXPECT_EQ(asked, std::vector<std::string>(
                         2, "Another Window in Auto Deposits, Please close and click OK to retry"));
}

// Gives the bank account tests a suite of their own on the same fixture.
class DepositFilesTest : public FlatFilesTest {};

TEST_F(DepositFilesTest, UsableBankAccount) {
    paydepos_create();
    EXPECT_EQ(paydepos_open(), 1);
    EXPECT_EQ(paydepinfo_line(5), "200");
    paydepos_checkRecordSize();
    struct Case {
        const char* employee;
        const char* transit;
        const char* account;
        const char* status;
        int answer;
    };
    // An answer of 0 means the account can be used. Status P or D rules it out, and so does a
    // transit or account number made up of zeros.
    const Case cases[] = {{"1", "12345", "998877", "", 0},
                          {"2", "12345", "998877", "P", 1},
                          {"3", "12345", "998877", "D", 1},
                          {"4", "00000", "998877", "A", 1},
                          {"5", "12345", "000000000000", "", 1}};
    for (const Case& c : cases) {
        CProceduralRecord& r = paydepos_record();
        // Cleared for each row, so that no field of the previous employee is saved with this one.
        r.clearSlots();
        std::strcpy(paydepos_field(DEP_EMPLOYEE), c.employee);
        std::strcpy(paydepos_field(DEP_TRANSIT), c.transit);
        std::strcpy(paydepos_field(DEP_INSTITUTION), "004");
        std::strcpy(paydepos_field(DEP_ACCOUNT), c.account);
        std::strcpy(paydepos_field(DEP_STATUS), c.status);
        paydepos_saveRecord(1);
    }
    for (const Case& c : cases)
        EXPECT_EQ(paydepos_readEmployee(c.employee), c.answer) << c.employee;
    EXPECT_EQ(paydepos_readEmployee("9"), 1);
    // A failed lookup leaves the employee empty instead of the one read before.
    EXPECT_STREQ(paydepos_field(DEP_EMPLOYEE), "");

    // An empty status with an account number reads as "E".
    paydepos_record().address = EQLKEY(PAYDEPOS_KEY, "00001");
    paydepos_unpackFields(1);
    EXPECT_STREQ(paydepos_field(DEP_STATUS), "E");
    EXPECT_STREQ(paydepos_field(DEP_EMPLOYEE), "00001");
    paydepos_deleteRecord();
    EXPECT_EQ(paydepos_readEmployee("1"), 1);
    paydepos_close();
}

TEST_F(DepositFilesTest, BankSettingsSwitch) {
    struct Case {
        const char* text;
        int enabled;
    };
    // The first line alone decides: "Disabled" on the second line still means enabled. A missing
    // file means disabled.
    const Case cases[] = {{"Disabled\nx\n", 0}, {"\nDisabled\n", 1}, {"Enabled\n", 1}, {nullptr, 0}};
    for (const Case& c : cases) {
        std::filesystem::remove(folder.file("paydepinfo.01"));
        if (c.text)
            folder.write("paydepinfo.01", c.text);
        EXPECT_EQ(paydepinfo_isEnabled(), c.enabled) << (c.text ? c.text : "missing");
    }
}

TEST_F(DepositFilesTest, BankSettingsLines) {
    folder.write("paydepinfo.01", "Royal\n1230000000\n" + std::string(200, 'x') + "\n");
    chmod(folder.file("paydepinfo.01").c_str(), 0444);
    EXPECT_EQ(paydepinfo_read(), 0) << "a read-only file is read, not missing";
    EXPECT_EQ(paydepinfo_line(1), "Royal");
    // Longer lines are cut to 140 characters, and lines past the end of the file read as empty.
    EXPECT_EQ(paydepinfo_line(3), std::string(140, 'x'));
    EXPECT_EQ(paydepinfo_line(5), "");
    EXPECT_EQ(paydepinfo_line(18), "");
    BankSettingsLines lines;
    lines[4] = "kept";
    EXPECT_FALSE(paydepinfo_readFile(folder.file("missing").c_str(), lines));
    // A file that cannot be opened leaves the caller's lines as they were.
    EXPECT_EQ(lines[4], "kept");
    std::filesystem::remove(folder.file("paydepinfo.01"));
    EXPECT_EQ(paydepinfo_read(), 1);
    EXPECT_EQ(paydepinfo_line(1), "");
    EXPECT_EQ(paydepinfo_line(5), "200");
    EXPECT_EQ(paydepinfo_line(7), std::filesystem::current_path().string().substr(0, 100));
}

TEST_F(DepositFilesTest, RecordSizeMessage) {
    CREDAT(PAYDEPOS_FILE, folder.file("odd.01").c_str(), 60, 8192, 3);
    // EXPECT_EXIT looks for the text on the error stream, so the fixture's handler, which would
    // collect the message, is set aside for this check.
    MessageHandler previous = msg_setHandler({});
    EXPECT_EXIT(paydepos_checkRecordSize(), ::testing::ExitedWithCode(1),
                "AutoDeposit record Size is Incorrect \\(60\\)\\(66\\)\n\nCall Tessaly Data");
    msg_setHandler(previous);
}

} // namespace
