// The bank's return files processed into store entries, payee lines and process headers.
#include "returnfiles.h"
#include "storefixture.h"

#include "bankfilewriter.h"
#include "cpa005writer.h"
#include "datetext.h"
#include "isam.h"
#include "scriptedmessages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Builds one 240-byte payment segment from blanks: type at offset 0, amount at 3, code at 62,
// reference at 150. Each replace takes out as many bytes as it puts in, so the length stays 240
// and the next segment of the record starts where it should.
std::string cpaSegment(long long cents, const std::string& code, const std::string& reference) {
    std::string segment(240, ' ');
    char amount[16];
    // Cents, zero-padded to the ten bytes of the field: 12000 (120.00) becomes "0000012000". An
    // amount of more than ten digits would lengthen the segment and shift what follows.
    std::snprintf(amount, sizeof amount, "%010lld", cents);
    segment.replace(0, 3, "200");
    segment.replace(3, 10, amount);
    segment.replace(62, code.size(), code);
    segment.replace(150, reference.size(), reference);
    return segment;
}

// A CPA return of C records, six segments each.
std::string cpaReturn(const std::vector<std::string>& segments) {
    std::string a = "A000000001" + std::string("0123456789") + "0042" + "0240610012" + std::string(20, ' ');
    a.replace(37, 6, "026020");
    a.resize(1464, ' ');
    std::string file = "$$AAPDCPA1464[PROD[NL$$\r\n" + a + "\r\n";
    for (size_t i = 0; i < segments.size(); i += 6) {
        // The 24 bytes ahead of the segments: one letter, nine digits, ten digits and four digits.
        // With six segments of 240 bytes that makes 24 + 1440 = 1464, the record length.
        std::string record = std::string("C") + "000000002" + "0123456789" + "0042";
        for (size_t j = i; j < segments.size() && j < i + 6; ++j)
            record += segments[j];
        // A record with fewer than six segments is filled with blanks: three segments end at byte
        // 744 and the rest up to 1464 is empty.
        record.resize(1464, ' ');
        file += record + "\r\n";
    }
    return file;
}

// Starts each test with a signed-off payroll process whose withdrawal counts as submitted, so that
// a return file can be fed in without making or sending a withdrawal file first.
class ReturnFiles : public ::testing::Test {
protected:
    void SetUp() override {
        run.Open();
        run.settingsFile.PutText("StoreList", StoreFixture::members({1, 2, 3}).c_str());
        run.settings.depositSettings_load();
        run.startDate = "012026";
        // The tests rely on the IDs that this order gives. Entries 00001 to 00003 are stores 01 to
        // 03, and the payee lines run on across the stores: 00001 and 00002 are store 01's, 00003
        // is store 02's and 00004 store 03's.
        ASSERT_TRUE(StoreFixture::addEntry(run, 1, {100.00, 20.00}));
        ASSERT_TRUE(StoreFixture::addEntry(run, 2, {50.00}));
        ASSERT_TRUE(StoreFixture::addEntry(run, 3, {30.00}));
        ASSERT_TRUE(signOff_commit(run));
        run.head.processHeader_findOrCreate(run.startDate.c_str(), 'P', false);
        ASSERT_TRUE(run.head.processHeader_setStatus(DepositWithdrawalSubmitted));
        fs::create_directories(pending);
        fs::create_directories(history);
    }
    // Puts a file into the pending folder as if it had been fetched from the bank. The stream is a
    // temporary, so it is closed and its bytes are written before the path is returned; binary
    // mode keeps each "\r\n" as given.
    std::string drop(const std::string& name, const std::string& bytes) {
        const fs::path p = pending / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // Finds the process header again on each call, so the field is the one stored after the return
    // was processed and not one left from an earlier read.
    std::string header(int field) {
        run.head.processHeader_findOrCreate(run.startDate.c_str(), 'P', false);
        return run.head.GetField(field);
    }
    // Reads a store entry afresh by its ID. The ID has to be one that SetUp wrote, since the
    // result of the search is not tested here.
    std::string entry(const char* id, int field) {
        CDepositProcessStoreFile& s = run.store();
        s.FindKey(s.KeyNumber(CDepositProcessStoreFile::kIdKey), id);
        s.ReadRecord(1);
        return s.GetField(field);
    }
    std::string line(const char* id, int field) {
        CDepositProcessPayeeFile& p = run.payee();
        p.FindKey(p.KeyNumber(CDepositProcessPayeeFile::kIdKey), id);
        p.ReadRecord(1);
        return p.GetField(field);
    }
    // Members are made in this order and destroyed in reverse. The fixture has to come first: it
    // points the session at its folders before the run exists, the two paths are built from it,
    // and it closes the files only after the run is gone.
    StoreFixture fixture;
    CDepositRun run{'P'};
    fs::path pending = fixture.pay.path() / "PAYADPPENDING.01";
    fs::path history = fixture.pay.path() / "PAYADPARCHIVE.01";
};

TEST_F(ReturnFiles, WithdrawalThenDepositReturn) {
    // A withdrawal item names a store entry as "S:" and the entry's ID, and its amount is that
    // entry's total: 12000 cents for the 100.00 and 20.00 of store 01. Code A04 ends as approved
    // (2), A14 as rejected (3).
    const std::string withdrawal = cpaReturn({cpaSegment(12000, "A04", "S:00001"), cpaSegment(5000, "A04", "S:00002"),
                                              cpaSegment(3000, "A14", "S:00003")});
    ReturnProcessResult r = returnFile_process(run, drop("RET.001W", withdrawal), history.string(), false);
    ASSERT_TRUE(r.recognised);
    ASSERT_TRUE(r.processed);
    // Three items of one process add up in a single tally.
    ASSERT_EQ(r.tallies.size(), 1u);
    EXPECT_EQ(entry("00001", DPS_STATUS), "2");
    EXPECT_EQ(entry("00002", DPS_STATUS), "2");
    EXPECT_EQ(entry("00003", DPS_STATUS), "3");
    EXPECT_EQ(entry("00003", DPS_RETURN_CODE), "A14");
    CCpa005Writer texts;
    EXPECT_EQ(entry("00003", DPS_RETURN_DESCRIPTION), texts.ReturnCodeText("A14"));
    EXPECT_EQ(header(DPH_STATUS), "4");
    EXPECT_EQ(header(DPH_WITHDRAWAL_APPROVED), "2");
    EXPECT_EQ(header(DPH_WITHDRAWAL_REJECTED), "1");
    EXPECT_EQ(header(DPH_WITHDRAWAL_RETURN), "RET.001W");
    // A processed file leaves the pending folder and is found in the history folder under its own
    // name.
    EXPECT_FALSE(fs::exists(pending / "RET.001W"));
    EXPECT_TRUE(fs::exists(history / "RET.001W"));

    // The payments of the approved stores: lines 00001 and 00002 merged, 00003 alone, 00004
    // the local account's, marked when the file was made and never in it.
    ASSERT_TRUE(run.link.processLink_add("00001", "00001", 'E'));
    ASSERT_TRUE(run.link.processLink_add("00001", "00002", 'E'));
    {
        CDepositProcessPayeeFile& p = run.payee();
        ASSERT_NE(p.FindKey(p.KeyNumber(CDepositProcessPayeeFile::kIdKey), "00004"), 0);
        p.ReadRecord();
        p.SetField(DPE_STATUS, "2");
        p.SetField(DPE_RETURN_CODE, kLocalAccountCode);
        p.SetField(DPE_RETURN_DESCRIPTION, "Local Account");
        ASSERT_TRUE(p.WriteRecord(false));
    }
    const std::string deposit = cpaReturn({cpaSegment(12000, "A01", "ME:00001"), cpaSegment(5000, "A01", "E:00003")});
    r = returnFile_process(run, drop("RET.002D", deposit), history.string(), false);
    ASSERT_TRUE(r.processed);
    // One item, ME:00001, has to settle both of its lines through the links; E:00003 settles only
    // its own. All four lines now stand at 2, yet the header below counts 2 payments, not 4 lines.
    EXPECT_EQ(line("00001", DPE_STATUS), "2");
    EXPECT_EQ(line("00002", DPE_STATUS), "2");
    EXPECT_EQ(line("00003", DPE_STATUS), "2");
    EXPECT_EQ(line("00004", DPE_RETURN_CODE), kLocalAccountCode);
    EXPECT_EQ(header(DPH_STATUS), "7");
    // Two payments were in the file and came back approved.
    EXPECT_EQ(header(DPH_DEPOSIT_APPROVED), "2");
    EXPECT_EQ(header(DPH_DEPOSIT_REJECTED), "0");
    EXPECT_EQ(header(DPH_DEPOSIT_RETURN), "RET.002D");

    // The same file again counts nothing twice; its history copy keeps its name.
    r = returnFile_process(run, drop("RET.002D", deposit), history.string(), false);
    EXPECT_EQ(header(DPH_DEPOSIT_APPROVED), "2");
    EXPECT_EQ(header(DPH_DEPOSIT_REJECTED), "0");
    // The file was moved away by the first run and is dropped anew. Its bytes equal the copy
    // already in the history, so no second name is made.
    EXPECT_EQ(r.historyPath, (history / "RET.002D").string());
    // Other bytes under a name taken get the next free one.
    r = returnFile_process(run, drop("RET.002D", deposit + "\r\n"), history.string(), false);
    // The number goes after the whole name, extension included.
    EXPECT_EQ(r.historyPath, (history / "RET.002D-2").string());
}

TEST_F(ReturnFiles, APaymentCutShortIsReportedAndNotProcessed) {
    // Store 02's item cut inside its segment, past its reference; store 03's before it.
    std::string file = cpaReturn({cpaSegment(12000, "A04", "S:00001"), cpaSegment(5000, "A04", "S:00002")});
    // Offset of the second segment. The search starts before the closing "\r\n", so it finds the
    // line end ahead of the C record; 2 skips that line end, 24 the record's head and 240 the
    // first segment.
    const size_t second = file.rfind("\r\n", file.size() - 3) + 2 + 24 + 240;
    // Keeping 200 of the segment's 240 bytes leaves its reference, at 150 to 156, readable. The
    // next line, taken from a second file with the same first two lines, keeps only 100 bytes of
    // its segment and so ends before the reference.
    file = file.substr(0, second + 200) + "\r\n" +
           cpaReturn({cpaSegment(3000, "A04", "S:00003")}).substr(file.find("\r\nC") + 2, 24 + 100) + "\r\n";
    const ReturnProcessResult r = returnFile_process(run, drop("RET.009W", file), history.string(), false);
    ASSERT_TRUE(r.processed);
    // Where the reference survived, the lost item is reported by its store; otherwise only by its
    // line. Both entries stay at 0, while the whole item of store 01 is still applied.
    EXPECT_EQ(r.lost, (std::vector<std::string>{"02  - Store 02 (line 3)",
                                                 "an item whose reference is cut off (line 4)"}));
    EXPECT_EQ(entry("00001", DPS_STATUS), "2");
    EXPECT_EQ(entry("00002", DPS_STATUS), "0");
    EXPECT_EQ(entry("00003", DPS_STATUS), "0");
    EXPECT_EQ(header(DPH_WITHDRAWAL_APPROVED), "1");
}

TEST_F(ReturnFiles, ForcedApprovalAndUnrecognisedFiles) {
    // One item with an entry behind it, one whose ID does not exist and one with an unknown
    // prefix. The last argument of the call below forces approval, so A14 gives status 2, and only
    // the first item is counted.
    const std::string withdrawal = cpaReturn({cpaSegment(12000, "A14", "S:00001"), cpaSegment(100, "A14", "S:99999"),
                                              cpaSegment(100, "A14", "X:1")});
    ReturnProcessResult r = returnFile_process(run, drop("RET.003W", withdrawal), history.string(), true);
    ASSERT_TRUE(r.processed);
    EXPECT_EQ(entry("00001", DPS_STATUS), "2");
    EXPECT_EQ(header(DPH_WITHDRAWAL_APPROVED), "1");

    r = returnFile_process(run, drop("notes.txt", "hello\n"), history.string(), false);
    EXPECT_FALSE(r.recognised);
    EXPECT_FALSE(r.processed);
    // A file that is not a bank return is not processed but is still moved to the history, so it
    // does not stay in the pending folder.
    EXPECT_TRUE(fs::exists(history / "notes.txt"));
    EXPECT_FALSE(fs::exists(pending / "notes.txt"));
}

TEST_F(ReturnFiles, ReferencesDescribed) {
    std::vector<ReturnTally> tallies;
    // Adds with the same kind, type and ID share a tally, and the flag picks which count goes up.
    // Three adds therefore give two tallies, the first with one approved and one rejected.
    returnTally_add(tallies, 'H', 'P', "00001", true);
    returnTally_add(tallies, 'H', 'P', "00001", false);
    returnTally_add(tallies, 'S', 'P', "00001", true);
    ASSERT_EQ(tallies.size(), 2u);
    EXPECT_EQ(tallies[0].approved, 1);
    EXPECT_EQ(tallies[0].rejected, 1);
    struct Case {
        const char* reference;
        const char* text;
    };
    const Case cases[] = {{"S:00002", "02  - Store 02"},
                          {"E:00003", "02  1     - Payee 1"},
                          {"ME:00003", "02  1     - Payee 1"},
                          {"X:1", "X:1"},
                          {"E:00099", "E:00099 (not found)"},
                          {"S:00099", "S:00099 (not found)"}};
    for (const Case& c : cases)
        EXPECT_EQ(returnReference_describe(run, c.reference), c.text) << c.reference;
    // A line deleted since its file was written.
    CDepositProcessPayeeFile& p = run.payee();
    // FindKey gives 0 when nothing matches. The line has to be found and read first, so that it is
    // the current record when DeleteRecord runs.
    ASSERT_NE(p.FindKey(p.KeyNumber(CDepositProcessPayeeFile::kIdKey), "00003"), 0);
    p.ReadRecord();
    p.DeleteRecord();
    EXPECT_EQ(returnReference_describe(run, "E:00003"), "E:00003 (not found)");
    EXPECT_EQ(returnReference_describe(run, "ME:00003"), "ME:00003 (not found)");
}

} // namespace
