// The withdrawal and deposit files of a signed-off process, and their upload.
#include "submissions.h"
#include "storefixture.h"

#include "datetext.h"
#include "isam.h"
#include "scriptedmessages.h"
#include "testftps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

time_t noonOf(int year, int month, int day) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return mktime(&t);
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class Submissions : public ::testing::Test {
protected:
    void SetUp() override {
        date_setNow(noonOf(2026, 1, 20));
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
    void TearDown() override { date_setNow(0); }
    int headerStatus() {
        run.head.processHeader_findOrCreate(run.startDate.c_str(), 'P', false);
        return run.head.GetFieldInt(DPH_STATUS);
    }
    // Approved stores 01 and 02, store 03 rejected, as the withdrawal return leaves them.
    void approve() {
        CDepositProcessStoreFile& s = run.store();
        for (auto [id, status] : std::vector<std::pair<const char*, int>>{{"00001", 2}, {"00002", 2}, {"00003", 3}}) {
            ASSERT_NE(s.FindKey(s.KeyNumber(CDepositProcessStoreFile::kIdKey), id), 0);
            s.ReadRecord();
            s.SetFieldInt(DPS_STATUS, status);
            ASSERT_TRUE(s.WriteRecord(false));
        }
        run.head.processHeader_findOrCreate(run.startDate.c_str(), 'P', false);
        ASSERT_TRUE(run.head.processHeader_setStatus(DepositWithdrawalReturned));
        run.status = DepositWithdrawalReturned;
    }
    void sameAccount(const char* line) {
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
    // Lines 1 to 3 of stores 01 and 02 to one account; store 03 was rejected.
    EXPECT_EQ(count(bytes, "ME:00001"), 1);
    EXPECT_EQ(count(bytes, "E:00004"), 0);
    EXPECT_EQ(count(bytes, "E:00005"), 0);
    EXPECT_EQ(count(bytes, "E:00002"), 0);
    EXPECT_TRUE(run.link.processLink_exists("00001", "00003", 'E'));
    EXPECT_FALSE(run.link.processLink_exists("00004", "00004", 'E'));
}

TEST_F(Submissions, LimitedConsolidationPaysUnlistedAccountsLineByLine) {
    approve();
    sameAccount("00001");
    sameAccount("00002");
    run.settings.consolidateType = 'L';
    run.settings.consolidateList_parse("Other|00099|0004|1\n");
    ASSERT_TRUE(submission_createDeposit(run, dates)) << ::testing::PrintToString(messages.texts());
    const std::string bytes = readFile(fs::path(submission_archiveFolder()) / "Deposit-260120-00001.submit");
    EXPECT_EQ(count(bytes, "E:00001"), 1);
    EXPECT_EQ(count(bytes, "E:00002"), 1);
    EXPECT_EQ(count(bytes, "ME:"), 0);
}

TEST_F(Submissions, UploadToTheBank) {
    const auto ftps = testFtps();
    if (!ftps)
        GTEST_SKIP() << "no FTPS server of the ftps fixture";
    ASSERT_TRUE(submission_createWithdrawal(run, dates));
    fs::create_directories(fs::path(ftps->root) / "upload");
    std::string stored;
    ASSERT_TRUE(secret_protect("wrong", stored));
    for (auto [key, value] : std::vector<std::pair<const char*, std::string>>{
             {"ConType", "S"}, {"ConHost", "127.0.0.1"}, {"ConPort", std::to_string(ftps->port)},
             {"ConUser", ftps->user}, {"ConPass", stored}, {"ConCAFile", ftps->caFile}, {"ConPathUL", "/upload/"}})
        run.settingsFile.PutText(key, value.c_str());
    run.settings.depositSettings_load();
    EXPECT_FALSE(submission_upload(run, false));
    EXPECT_EQ(messages.texts().back(), "Upload to Bank FAILED\n\nError Code: 67\nError Desc: LOGIN_DENIED");
    EXPECT_EQ(headerStatus(), 2);
    ASSERT_TRUE(secret_protect(ftps->password, stored));
    run.settingsFile.PutText("ConPass", stored.c_str());
    ASSERT_TRUE(submission_upload(run, false)) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(headerStatus(), 3);
    const std::string name = "Withdrawal-260120-00001.submit";
    EXPECT_EQ(readFile(fs::path(ftps->root) / "upload" / name),
              readFile(fs::path(submission_archiveFolder()) / name));
}

} // namespace
