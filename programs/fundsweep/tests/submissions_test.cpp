// The withdrawal and deposit files of a signed-off process, and their upload.
#include "submissions.h"
#include "returnfiles.h"
#include "storefixture.h"

#include "std152writer.h"

#include "datetext.h"
#include "isam.h"
#include "scriptedmessages.h"
#include "testftps.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Noon keeps the calendar day clear of midnight, and tm_isdst of -1 lets mktime work out summer
// time. January 2026 goes in as year 126 and month 0.
time_t noonOf(int year, int month, int day) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return mktime(&t);
}

// Binary mode keeps line ends as they are, so that comparisons are byte for byte. A file that
// cannot be opened reads as an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file against its golden copy; QOR_WRITE_GOLDEN=1 writes the copy anew.
void expectGolden(const fs::path& file, const char* golden) {
    const fs::path path = fs::path(FUNDSWEEP_GOLDEN_DIR) / golden;
    const std::string bytes = readFile(file);
    // When the copy is written anew, the temporary stream is closed at the end of this statement,
    // so the comparison below already reads the new copy.
    if (const char* w = std::getenv("QOR_WRITE_GOLDEN"); w && *w == '1')
        std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_EQ(bytes, readFile(path)) << "differs from " << path;
}

// The client's bank settings with line 1 (format) and line 16 (test file) replaced.
void bankSettings(StoreFixture& fixture, const char* format, const char* test) {
    // Needs a text of at least 16 lines that ends in a newline, as the fixture writes it. Only the
    // file on disk changes; the caller has to load the settings again for a run to see it.
    std::string text = fixture.pay.read("paydepinfo.01");
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    lines[0] = format;
    lines[15] = test;
    text.clear();
    for (const std::string& l : lines)
        text += l + "\n";
    fixture.pay.write("paydepinfo.01", text);
}

// A folder of the server's root, owned by its login so that uploads may land there.
std::string serverFolder(const TestFtps& ftps, const std::string& relative) {
    const fs::path path = fs::path(ftps.root) / relative;
    fs::create_directories(path);
    // The owner is changed only if the login exists on this machine.
    if (const passwd* login = getpwnam(ftps.user.c_str()))
        EXPECT_EQ(chown(path.c_str(), login->pw_uid, login->pw_gid), 0);
    return path.string();
}

// Finds the text anywhere, also inside a longer one: "E:00001" is counted within "ME:00001" too. A
// test for single payments therefore also has to check that there is no "ME:".
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Gives each test a signed-off payroll process on a fixed day, with its withdrawal file not yet
// made.
class Submissions : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is fixed before the run opens. File names such as
        // Withdrawal-260120-00001.submit and the golden copies hold dates, and would otherwise
        // change from day to day.
        date_setNow(noonOf(2026, 1, 20));
        date_setToday();
        ASSERT_TRUE(run.Open());
        run.settingsFile.PutText("StoreList", StoreFixture::members({1, 2, 3}).c_str());
        run.settings.depositSettings_load();
        run.startDate = date_today();
        ASSERT_TRUE(StoreFixture::addEntry(run, 1, {100.00, 20.00, 5.00}));
        ASSERT_TRUE(StoreFixture::addEntry(run, 2, {50.00}));
        ASSERT_TRUE(StoreFixture::addEntry(run, 3, {30.00}));
        ASSERT_TRUE(signOff_commit(run));
        dates = {run.startDate, "012126", "012026"};
    }
    // Lets go of the fixed time so that it does not reach the next test.
    void TearDown() override { date_setNow(0); }
    int headerStatus() {
        // Looks the header up again, so the status is the stored one and not the run's own copy.
        run.head.processHeader_findOrCreate(run.startDate.c_str(), 'P', false);
        return run.head.GetFieldInt(DPH_STATUS);
    }
    // Approved stores 01 and 02, store 03 rejected, as the withdrawal return leaves them.
    void approve() {
        // Stands in for processing a bank return. An ASSERT that fails in here leaves only this
        // helper, not the test that called it.
        CDepositProcessStoreFile& s = run.store();
        for (auto [id, status] : std::vector<std::pair<const char*, int>>{{"00001", 2}, {"00002", 2}, {"00003", 3}}) {
            ASSERT_NE(s.FindKey(s.KeyNumber(CDepositProcessStoreFile::kIdKey), id), 0);
            s.ReadRecord();
            s.SetFieldInt(DPS_STATUS, status);
            ASSERT_TRUE(s.WriteRecord(false));
        }
        run.head.processHeader_findOrCreate(run.startDate.c_str(), 'P', false);
        ASSERT_TRUE(run.head.processHeader_setStatus(DepositWithdrawalReturned));
        // The run keeps a status of its own beside the header's, so both are set.
        run.status = DepositWithdrawalReturned;
    }
    void sameAccount(const char* line) {
        // Transit and institution are already the same on every line of the fixture, 00022 and
        // 0004, so an equal account number is enough to make two lines pay one account.
        CDepositProcessPayeeFile& p = run.payee();
        ASSERT_NE(p.FindKey(p.KeyNumber(CDepositProcessPayeeFile::kIdKey), line), 0);
        p.ReadRecord();
        p.SetField(DPE_BANK_ACCOUNT, "777777");
        ASSERT_TRUE(p.WriteRecord(false));
    }
    StoreFixture fixture;
    CDepositRun run{'P'};
    ScriptedMessages messages;
    SubmissionDates dates;
};

TEST_F(Submissions, WithdrawalFileOfEveryStore) {
    SubmissionDates empty = dates;
    // Clears one date at a time through a pointer to member. Each call has to be refused with a
    // message naming that date, and the refusals must not hinder the proper call further down.
    for (auto [field, label] : std::vector<std::pair<std::string SubmissionDates::*, const char*>>{
             {&SubmissionDates::creation, "Pay Period Date"},
             {&SubmissionDates::payment, "Payment Date"},
             {&SubmissionDates::submission, "Submission Date"}}) {
        SubmissionDates d = dates;
        d.*field = "";
        EXPECT_FALSE(submission_createWithdrawal(run, d));
        EXPECT_EQ(messages.texts().back(), std::string(label) + " cannot be empty");
    }
    (void)empty;
    ASSERT_TRUE(submission_createWithdrawal(run, dates)) << ::testing::PrintToString(messages.texts());
    // Making the file moves the header from 1 to 2. The file name holds the day as year, month,
    // day, and then the process ID.
    EXPECT_EQ(headerStatus(), 2);
    const fs::path file = fs::path(submission_archiveFolder()) / "Withdrawal-260120-00001.submit";
    ASSERT_TRUE(fs::exists(file));
    const std::string bytes = readFile(file);
    EXPECT_EQ(count(bytes, "S:00001"), 1);
    EXPECT_EQ(count(bytes, "S:00003"), 1);
    EXPECT_NE(bytes.find("D"), std::string::npos);
    EXPECT_NE(bytes.find("470"), std::string::npos);
    EXPECT_EQ(run.head.GetField(DPH_WITHDRAWAL_FILENAME), std::string("Withdrawal-260120-00001.submit"));
}

TEST_F(Submissions, RefusedWithdrawalWritesNothing) {
    CDepositProcessStoreFile& s = run.store();
    ASSERT_NE(s.FindKey(s.KeyNumber(CDepositProcessStoreFile::kIdKey), "00002"), 0);
    s.ReadRecord();
    // A single store without an account is enough to refuse the whole withdrawal: no file appears
    // for the other two stores, and the header stays at 1.
    s.SetField(DPS_BANK_ACCOUNT, "");
    ASSERT_TRUE(s.WriteRecord(false));
    EXPECT_FALSE(submission_createWithdrawal(run, dates));
    ASSERT_FALSE(messages.texts().empty());
    EXPECT_EQ(headerStatus(), 1);
    EXPECT_FALSE(fs::exists(fs::path(submission_archiveFolder()) / "Withdrawal-260120-00001.submit"));
}

TEST_F(Submissions, DepositFileConsolidatedByAccount) {
    approve();
    sameAccount("00001");
    sameAccount("00002");
    sameAccount("00003");
    run.settings.consolidateType = 'A';
    ASSERT_TRUE(submission_createDeposit(run, dates)) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(headerStatus(), 5);
    const std::string bytes = readFile(fs::path(submission_archiveFolder()) / "Deposit-260120-00001.submit");
    // Lines 1 to 3 of store 01 to one account, one payment of their sum; line 4 of store 02
    // alone; store 03 was rejected.
    EXPECT_EQ(count(bytes, "ME:00001"), 1);
    // 100.00 + 20.00 + 5.00 = 125.00, written as ten digits of cents.
    EXPECT_EQ(count(bytes, "0000012500"), 1);
    EXPECT_EQ(count(bytes, "E:00004"), 1);
    EXPECT_EQ(count(bytes, "E:00005"), 0);
    EXPECT_EQ(count(bytes, "E:00002"), 0);
    for (const char* line : {"00001", "00002", "00003"})
        EXPECT_TRUE(run.link.processLink_exists("00001", line, 'E')) << line;
    // A payment of a single line keeps its "E:" reference and needs no link.
    EXPECT_FALSE(run.link.processLink_exists("00004", "00004", 'E'));
}

TEST_F(Submissions, LimitedConsolidationPaysUnlistedAccountsLineByLine) {
    approve();
    sameAccount("00001");
    sameAccount("00002");
    run.settings.consolidateType = 'L';
    // With type 'L' only listed accounts are merged. The list holds an account at transit 00099,
    // while the two equal lines pay 777777 at 00022, so each is paid separately.
    run.settings.consolidateList_parse("Other|00099|0004|1\n");
    ASSERT_TRUE(submission_createDeposit(run, dates)) << ::testing::PrintToString(messages.texts());
    const std::string bytes = readFile(fs::path(submission_archiveFolder()) / "Deposit-260120-00001.submit");
    EXPECT_EQ(count(bytes, "E:00001"), 1);
    EXPECT_EQ(count(bytes, "E:00002"), 1);
    // This makes the two counts above mean single payments, since "E:" would also be found inside
    // "ME:".
    EXPECT_EQ(count(bytes, "ME:"), 0);
}

TEST_F(Submissions, WithdrawalGoldenAndTheCreationNumber) {
    ASSERT_TRUE(submission_createWithdrawal(run, dates));
    const fs::path file = fs::path(submission_archiveFolder()) / "Withdrawal-260120-00001.submit";
    expectGolden(file, "withdrawal-cpa.submit");
    // The number in autofc.01 stands at 0002 after the first real file. The test file made below
    // must leave it there.
    EXPECT_EQ(fixture.pay.read("autofc.01"), "0002\n");
    // A test file of the bank settings leaves the number and carries the test marks.
    bankSettings(fixture, "CPA", "Y");
    // bankSettings changed only the file, so the run has to load it before the test mark takes
    // effect.
    run.settings.depositSettings_load();
    ASSERT_TRUE(submission_createWithdrawal(run, dates));
    EXPECT_EQ(fixture.pay.read("autofc.01"), "0002\n");
    CCpa005Writer test;
    test.testFlag = 1;
    ASSERT_TRUE(test.ReadSettings(fixture.pay.file("paydepinfo.01").c_str()));
    // The second file has the same name and replaces the first. Bytes 20 to 23 hold the creation
    // number; they are compared with what the writer itself gives for a test file and then with
    // the plain "0000".
    EXPECT_EQ(readFile(file).substr(20, 4), test.FileCreationField());
    EXPECT_EQ(readFile(file).substr(20, 4), "0000");
}

TEST_F(Submissions, LocalAccountLineIsNotPaid) {
    // One run has the kit's file numbers at a time.
    run.Close();
    CDepositRun ap{'A'};
    ASSERT_TRUE(ap.Open());
    ap.settingsFile.PutText("APStoreList", StoreFixture::members({1, 2}).c_str());
    // The local account's settings are written before the load, and localConfigured is checked
    // straight away, so a text that was not understood fails here and not later in the file.
    ap.settingsFile.PutText("NoDepAcctSetup", "Y");
    ap.settingsFile.PutText("NoDepAcct", "Our own|00022|0004|555001\n");
    ap.settings.depositSettings_load();
    ASSERT_TRUE(ap.settings.localConfigured);
    ap.startDate = date_today();
    ASSERT_TRUE(StoreFixture::addEntry(ap, 1, {10.00}));
    ASSERT_TRUE(StoreFixture::addEntry(ap, 2, {20.00}));
    ASSERT_TRUE(signOff_commit(ap));
    CDepositProcessStoreFile& s = ap.store();
    // approve() works on the fixture's own run, which is closed here, so the two entries are
    // approved by hand.
    for (const char* id : {"00001", "00002"}) {
        ASSERT_NE(s.FindKey(s.KeyNumber(CDepositProcessStoreFile::kIdKey), id), 0);
        s.ReadRecord();
        s.SetFieldInt(DPS_STATUS, 2);
        ASSERT_TRUE(s.WriteRecord(false));
    }
    // Store 01's line pays "555001" + "1": make it the local account.
    CDepositProcessPayeeFile& p = ap.payee();
    ASSERT_NE(p.FindKey(p.KeyNumber(CDepositProcessPayeeFile::kIdKey), "00001"), 0);
    p.ReadRecord();
    // The line was written with 5550011. Together with its transit 00022 and institution 0004 it
    // now matches the NoDepAcct line.
    p.SetField(DPE_BANK_ACCOUNT, "555001");
    ASSERT_TRUE(p.WriteRecord(false));
    ap.status = DepositWithdrawalReturned;
    ASSERT_TRUE(submission_createDeposit(ap, dates)) << ::testing::PrintToString(messages.texts());
    // The payables process has the header file's next ID.
    const std::string bytes =
        readFile(fs::path(submission_archiveFolder()) / ("Deposit-260120-" + ap.headerId + ".submit"));
    EXPECT_EQ(count(bytes, "V:00001"), 0);
    EXPECT_EQ(count(bytes, "V:00002"), 1);
    // Vendor payments carry the payables credit code.
    EXPECT_NE(bytes.find("700"), std::string::npos);
    ASSERT_NE(p.FindKey(p.KeyNumber(CDepositProcessPayeeFile::kIdKey), "00001"), 0);
    p.ReadRecord();
    // The line was never sent to the bank, so no return can settle it. It is marked approved as
    // the file is made, with L01 as its code.
    EXPECT_EQ(p.GetFieldInt(DPE_STATUS), 2);
    EXPECT_EQ(std::string(p.GetField(DPE_RETURN_CODE)).substr(0, 3), "L01");
    EXPECT_EQ(std::string(p.GetField(DPE_RETURN_DESCRIPTION)).substr(0, 13), "Local Account");
}

TEST_F(Submissions, BankStandardFilesAndTheirReturn) {
    bankSettings(fixture, "RBCSTD", "N");
    run.settings.depositSettings_load();
    // Checked first, because the golden files below are only right for this format.
    ASSERT_TRUE(run.settings.format152);
    ASSERT_TRUE(submission_createWithdrawal(run, dates)) << ::testing::PrintToString(messages.texts());
    expectGolden(fs::path(submission_archiveFolder()) / "Withdrawal-260120-00001.submit", "withdrawal-152.submit");
    // The deposit comes after the withdrawal's return, so the stores are first set as that return
    // would leave them. Store 03 is rejected and store 02 approved, which the report below then
    // changes.
    approve();
    ASSERT_TRUE(submission_createDeposit(run, dates)) << ::testing::PrintToString(messages.texts());
    expectGolden(fs::path(submission_archiveFolder()) / "Deposit-260120-00001.submit", "deposit-152.submit");

    // The bank's report of a returned withdrawal: store 02 NSF.
    auto item = [](const char* reference, const char* code) {
        // One 200-byte report line: record type at offset 29, reference at 38, ten digits of cents
        // at 147 and code at 180. 0000005000 is the 50.00 of store 02.
        std::string line(200, ' ');
        line.replace(29, 2, "D0");
        line.replace(38, std::string(reference).size(), reference);
        line.replace(147, 10, "0000005000");
        line.replace(180, 4, code);
        return line + "\r\n";
    };
    const fs::path pending = fs::path(submission_pendingFolder());
    fs::create_directories(pending);
    const fs::path report = pending / "RPT09260122W";
    // A first line of 40 zeros goes ahead of the item.
    std::ofstream(report, std::ios::binary) << std::string(40, '0') + "\r\n" + item("S:00002", "U901");
    CStd152Writer reader;
    // The reader is tried alone before the whole process is, so a failure shows whether reading or
    // applying the file went wrong.
    ASSERT_TRUE(reader.IsOwnFormat(report.filename().c_str(), report.c_str()));
    reader.ReadReturnFile(report.c_str());
    ASSERT_EQ(reader.ReturnItems().size(), 1u);
    // The 5000 cents come back as -50.0: a returned item is read as a negative amount.
    EXPECT_DOUBLE_EQ(reader.ReturnItems()[0].amount, -50.0);
    const ReturnProcessResult r = returnFile_process(run, report.string(), submission_archiveFolder(), false);
    ASSERT_TRUE(r.processed);
    CDepositProcessStoreFile& s = run.store();
    ASSERT_NE(s.FindKey(s.KeyNumber(CDepositProcessStoreFile::kIdKey), "00002"), 0);
    s.ReadRecord();
    // Approved by approve() above, store 02 now goes from 2 to 3, with the code and its text kept
    // in the entry.
    EXPECT_EQ(s.GetFieldInt(DPS_STATUS), 3);
    EXPECT_EQ(std::string(s.GetField(DPS_RETURN_CODE)).substr(0, 4), "U901");
    EXPECT_EQ(std::string(s.GetField(DPS_RETURN_DESCRIPTION)).substr(0, 14), "Returned - NSF");
}

TEST_F(Submissions, UploadToTheBank) {
    const auto ftps = testFtps();
    if (!ftps)
        GTEST_SKIP() << "no FTPS server of the ftps fixture";
    ASSERT_TRUE(submission_createWithdrawal(run, dates));
    // The process ID in the name keeps test runs that share the server apart.
    const std::string folder = "submissions-" + std::to_string(getpid());
    const std::string upload = serverFolder(*ftps, folder);
    std::string stored;
    // ConPass holds the protected form of a password, so the wrong one is stored in the same way
    // as the right one. The first upload then fails at the login and not in reading the setting.
    ASSERT_TRUE(secret_protect("wrong", stored));
    for (auto [key, value] : std::vector<std::pair<const char*, std::string>>{
             {"ConType", "S"}, {"ConHost", "127.0.0.1"}, {"ConPort", std::to_string(ftps->port)},
             {"ConUser", ftps->user}, {"ConPass", stored}, {"ConCAFile", ftps->caFile}, {"ConPathUL", "/" + folder + "/"}})
        run.settingsFile.PutText(key, value.c_str());
    run.settings.depositSettings_load();
    EXPECT_FALSE(submission_upload(run, false));
    EXPECT_EQ(messages.texts().back(), "Upload to Bank FAILED\n\nError Code: 67\nError Desc: LOGIN_DENIED");
    // A failed upload leaves the header at 2, so the same file can be sent again; only the upload
    // that succeeds moves it to 3.
    EXPECT_EQ(headerStatus(), 2);
    ASSERT_TRUE(secret_protect(ftps->password, stored));
    // The settings are not loaded again here: the next upload is expected to pick up the new
    // password by itself.
    run.settingsFile.PutText("ConPass", stored.c_str());
    ASSERT_TRUE(submission_upload(run, false)) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(headerStatus(), 3);
    const std::string name = "Withdrawal-260120-00001.submit";
    // The file must arrive under its own name and with the same bytes as the archived copy.
    EXPECT_EQ(readFile(fs::path(upload) / name), readFile(fs::path(submission_archiveFolder()) / name));
    fs::remove_all(upload);
}

} // namespace
