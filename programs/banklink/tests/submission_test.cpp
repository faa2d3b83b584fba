// The generation of a submission without the window: the archive file, the stamps, the history,
// the reconciliation entry, the head-office hand-over, the refusals and the crash safety.

#include "banklinkfiles.h"
#include "banklinkfixture.h"
#include "datapath.h"
#include "depositbatch.h"
#include "deposithistory.h"
#include "depositprocess.h"
#include "depositsubmission.h"
#include "gllive.h"
#include "isam.h"
#include "paydepos.h"
#include "scriptedmessages.h"
#include "session.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace banklinktest;

namespace {

// Runs CDepositSubmission::Generate on a client folder made for the test and reads the resulting
// files back from disk. Started brings up the session and opens the files, a chooser function
// stands in for the save dialog, and ScriptedMessages collects what the user would have been told.
// The helpers then look at one submission from three sides: the stamps in the batch, the history
// records and the reconciliation entries. They open the files themselves, so a test ends the block
// holding Started before it calls them. Refusals are checked by message text and by comparing
// snapshots of the files.
constexpr const char* kDate = "0115C6";

// The program's start without its window.
struct Started {
    // The order is fixed: the environment first, because the session start works from it, then the
    // session, then the files. The result of Open() is kept in opened for the test to assert on,
    // since a constructor cannot return it.
    explicit Started(BankLinkClient& client, Road road = Road::Suite) {
        client.environment(road);
        session_start("PAY", nullptr, 0);
        opened = files.Open();
    }
    CBankLinkFiles files;
    bool opened = false;
};

std::string exportPath(const BankLinkClient& c, const char* name = "user.adep") {
    return (c.exportFolder / name).string();
}

// Stands in for the save dialog. The returned function gives back its own copy of path whatever it
// is offered, and an empty path means the user cancelled. When proposed is given, each offered
// path is appended to it, so that vector must outlive the function.
CDepositSubmission::PathChooser answer(const std::string& path, std::vector<std::string>* proposed = nullptr) {
    return [path, proposed](const std::string& p) {
        if (proposed)
            proposed->push_back(p);
        return path;
    };
}

// Another pay run's deposits: the first three records again, unsubmitted, with new numbers.
void appendEntries(int count = 3) {
    // The records are read by number from 1, so the batch must already hold at least count records
    // and be open through Started. A failing ASSERT leaves this helper but does not stop the
    // calling test.
    for (int n = 1; n <= count; ++n) {
        ASSERT_TRUE(payadepb_record(n, false));
        // This is the shared record buffer that payadepb_record just filled. The changes below
        // stay in memory until payadepb_append writes them as a new record, so the original keeps
        // its stamp.
        DepositBatchRecord& r = payadepb_current();
        // Date "000000" with submission number 0 is the unsubmitted state. Without this reset a
        // copy of a submitted entry would carry the old stamp and the next Generate would pass it
        // over.
        std::snprintf(r.submissionDate, sizeof r.submissionDate, "000000");
        r.submissionNumber = 0;
        // payadepb_nextNumber() returns the counter itself, so the increment here moves it on and
        // the next copy gets a different number.
        r.depositNumber = static_cast<int>(payadepb_nextNumber()++);
        ASSERT_TRUE(payadepb_append());
    }
}

// The reconciliation entries as field texts.
std::vector<std::map<int, std::string>> reconcileEntries(const BankLinkClient& c) {
    // Walks the file in record order instead of through an index. The texts are copied into
    // strings because the single record buffer is overwritten by the next unpack.
    std::vector<std::map<int, std::string>> out;
    INTISAM(8, 30, 4);
    glreconcile_open((c.gl.string() + "/").c_str(), "01");
    CProceduralRecord& r = glreconcile_record();
    // Address 0 asks for the first record, and a returned 0 means there are no more, so an empty
    // file gives an empty vector.
    for (long a = isam_nextRecord(GLRECONCILE_FILE, 0); a != 0; a = isam_nextRecord(GLRECONCILE_FILE, a)) {
        r.address = a;
        r.unpack(1);
        std::map<int, std::string> fields;
        for (int f = GLR_ACCOUNT; f <= GLR_COMMENT; ++f)
            fields[f] = r.slot(f);
        out.push_back(fields);
    }
    glreconcile_close();
    CLISAM();
    return out;
}

// The history records with the keys each index finds them by.
struct History {
    long records = 0, byDate = 0, byEmployee = 0;
};
// Counts the history three ways, once by record and once through each index. A record without its
// key, or a key left behind by a removed record, shows up as counts that differ.
History history(const BankLinkClient& c) {
    INTISAM(8, 30, 4);
    MKN_SETUP((c.pay.string() + "/").c_str(), "01");
    depositHistory_create();
    History h;
    h.records = depositHistory_count();
    char key[64] = {};
    for (long a = FRSKEY(PAYDEPHIST_DATE_KEY, key); a != 0; a = NXTKEY(PAYDEPHIST_DATE_KEY, key))
        ++h.byDate;
    for (long a = FRSKEY(PAYDEPHIST_EMPLOYEE_KEY, key); a != 0; a = NXTKEY(PAYDEPHIST_EMPLOYEE_KEY, key))
        ++h.byEmployee;
    depositHistory_close();
    CLISAM();
    // Paired with MKN_SETUP above once the files are closed, as wherever these tests call
    // MKN_SETUP themselves. reconcileEntries names its folder directly and needs neither.
    db_forgetSetUp();
    return h;
}

// Reads the batch file from disk rather than through the session's buffers. The comparison binds
// tighter than +=, so a record adds 1 when both date and number match and 0 otherwise.
int submittedCount(const BankLinkClient& c, const char* date, int number) {
    int n = 0;
    for (const BatchImage& b : batchRecords(c.pay / "payadepb.01"))
        n += b.submissionDate == date && b.submissionNumber == number;
    return n;
}

} // namespace

// Follows one client through three submissions: three entries on 15 January, three more the same
// day, and one on 16 January. The first is checked file by file, the later two for numbering and
// for leaving the first alone.
TEST(BankLinkSubmission, GeneratesTheArchiveStampsHistoryAndReconciliation) {
    BankLinkClient client;
    ScriptedMessages messages;
    std::vector<std::string> proposed;
    std::string firstArchive, secondArchive;
    {
        Started s(client);
        ASSERT_TRUE(s.opened) << ::testing::PrintToString(messages.texts());
        // Submission numbers run per date, starting at 1. After the generation below the same date
        // gives 2, while 0116C6, which has no submission yet, still gives 1.
        EXPECT_EQ(depositBatch_nextSubmissionNumber(kDate), 1);
        CDepositSubmission submission(s.files);
        ASSERT_TRUE(submission.Generate(kDate, 1, answer(exportPath(client), &proposed)))
            << ::testing::PrintToString(messages.texts());
        // The total is kept in whole cents: 499720 here appears as "4997.20" in the reconciliation
        // entry further down.
        EXPECT_EQ(submission.TotalCents(), 499720);
        EXPECT_EQ(submission.Count(), 3);
        firstArchive = submission.ArchivePath();
        EXPECT_EQ(depositBatch_nextSubmissionNumber(kDate), 2);
        EXPECT_EQ(depositBatch_nextSubmissionNumber("0116C6"), 1);
    }
    EXPECT_TRUE(messages.texts().empty()) << ::testing::PrintToString(messages.texts());
    // Exactly one path was offered, built from the client number, and the user's different answer
    // was the one used: the copy is read from user.adep below.
    EXPECT_EQ(proposed, std::vector<std::string>{client.exportFolder.string() + "/banklink.01.adep"});
    // The date 0115C6 becomes 20260115 in the archive's name, so C6 stands for 2026.
    EXPECT_EQ(firstArchive, client.payFile("PAYADEPARCHIVE.01/banklink-01.20260115.adep"));
    const std::string golden = readFile(std::string(BANKLINK_GOLDEN) + "/submission-0115C6.adep");
    // Without this check an empty expected file would match an empty archive, and the two
    // comparisons below would pass without proving anything.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(readFile(firstArchive), golden);
    EXPECT_EQ(readFile(exportPath(client)), golden);
    EXPECT_EQ(readFile(client.pay / "autofc.01"), "0002\n");

    const std::vector<BatchImage> batch = batchRecords(client.pay / "payadepb.01");
    ASSERT_EQ(batch.size(), 3u);
    for (const BatchImage& b : batch) {
        EXPECT_EQ(b.submissionDate, kDate) << b.employee;
        EXPECT_EQ(b.submissionNumber, 1) << b.employee;
    }
    // Three entries were submitted, so there must be three records and three keys in each of the
    // two indexes.
    const History h = history(client);
    EXPECT_EQ(h.records, 3);
    EXPECT_EQ(h.byDate, 3);
    EXPECT_EQ(h.byEmployee, 3);
    std::vector<std::map<int, std::string>> entries = reconcileEntries(client);
    // A submission makes one reconciliation entry for its total, not one per deposit.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0][GLR_METHOD], "D");
    EXPECT_EQ(entries[0][GLR_STATUS], "U");
    EXPECT_EQ(entries[0][GLR_SOURCE_MODULE], "5");
    EXPECT_EQ(entries[0][GLR_SOURCE_TYPE], "D");
    EXPECT_EQ(entries[0][GLR_SOURCE_TYPE_NAME], "Auto Deposit");
    // The reference is the two-digit year, the day of the year in three digits, and the submission
    // number: 15 January 2026 with number 1 gives 26015-1.
    EXPECT_EQ(entries[0][GLR_REFERENCE], "26015-1");
    EXPECT_EQ(entries[0][GLR_AMOUNT], "4997.20");
    EXPECT_EQ(entries[0][GLR_ACCOUNT], "1010000");
    EXPECT_EQ(entries[0][GLR_ENTRY_DATE], kDate);

    // A second pay run's deposits, submitted on the same date and then on the next one.
    {
        // A new session on the same folder, so the numbers found from here on come from what the
        // first session left on disk.
        Started s(client);
        ASSERT_TRUE(s.opened);
        appendEntries();
        CDepositSubmission second(s.files);
        // The batch now holds six records, three already stamped with number 1. Generate takes the
        // three unsubmitted ones, and the next free number for the date is 2.
        ASSERT_TRUE(second.Generate(kDate, depositBatch_nextSubmissionNumber(kDate), answer(exportPath(client))));
        secondArchive = second.ArchivePath();
        appendEntries(1);
        CDepositSubmission third(s.files);
        ASSERT_TRUE(third.Generate("0116C6", depositBatch_nextSubmissionNumber("0116C6"), answer(exportPath(client))));
    }
    // The second archive of a date gets its number as a suffix, which keeps it apart from the
    // first archive's name.
    EXPECT_EQ(secondArchive, client.payFile("PAYADEPARCHIVE.01/banklink-01.20260115-2.adep"));
    EXPECT_EQ(readFile(firstArchive), golden) << "a second archive of the day never replaces the first";
    EXPECT_EQ(submittedCount(client, kDate, 1), 3);
    EXPECT_EQ(submittedCount(client, kDate, 2), 3);
    EXPECT_EQ(submittedCount(client, "0116C6", 1), 1);
    entries = reconcileEntries(client);
    ASSERT_EQ(entries.size(), 3u);
    std::vector<std::string> references;
    for (auto& e : entries)
        references.push_back(e[GLR_REFERENCE]);
    // Sorted because the entries come in file order, which is not what is being tested.
    std::sort(references.begin(), references.end());
    EXPECT_EQ(references, (std::vector<std::string>{"26015-1", "26015-2", "26016-1"}));
    // 3 + 3 + 1 deposits over the three submissions.
    EXPECT_EQ(history(client).records, 7);
}

// One client goes through a table of refusals in turn, so each case must undo its own preparation.
// At the end a generation that succeeds shows that the batch could still be submitted, and a
// further one finds nothing left to take.
TEST(BankLinkSubmission, RefusalsLeaveEveryFileAsItWas) {
    BankLinkClient client;
    ScriptedMessages messages;
    {
        Started s(client); // the history files are made at the first start
        ASSERT_TRUE(s.opened);
    }
    struct Case {
        const char* name;
        std::function<void()> setUp, tearDown;
        std::string path; // the user's answer to the save dialog
        // An empty message means none may appear, and "*" means exactly one with any text.
        // Otherwise the text must match and be the sole message.
        std::string message;
        // The default suits the other cases. The last one passes 10, one above the limit of 9 per
        // date.
        int number = 1;
    };
    const std::string good = exportPath(client);
    const Case cases[] = {
        {"a 'P' account", [&] { client.setBankField("00002", DEP_STATUS, "P"); },
         [&] { client.setBankField("00002", DEP_STATUS, "A"); }, good, "Missing bank information for employee 2"},
        {"a zero transit", [&] { client.setBankField("00003", DEP_TRANSIT, "00000"); },
         [&] { client.setBankField("00003", DEP_TRANSIT, "34567"); }, good, "Missing bank information for employee 3"},
        {"an account with letters", [&] { client.setBankField("00003", DEP_ACCOUNT, "99AB7766"); },
         [&] { client.setBankField("00003", DEP_ACCOUNT, "99887766"); }, good, "*"},
        {"a remote session without a queue", [&] { setenv("QORSESSIONSTATE", "2", 1); }, [] {}, good,
         "This functionality requires QOR Wispgate, please contact your administrator"},
        {"an unwritable export folder", [] {}, [] {}, "/proc/banklink.adep",
         "Could not write to export file, please check permissions"},
        {"an export folder that is missing", [] {}, [] {}, client.tmp.file("nowhere/banklink.adep"),
         "Could not write to export file, please check permissions"},
        {"an unwritable archive folder",
         [&] {
             // A plain file under the folder's name prevents the folder from being created for
             // whichever user runs the tests. Permission bits would not stop root.
             std::filesystem::remove_all(client.pay / "PAYADEPARCHIVE.01");
             client.tmp.write("pay/PAYADEPARCHIVE.01", "not a folder");
         },
         [&] { std::filesystem::remove(client.pay / "PAYADEPARCHIVE.01"); }, good,
         "Could not write to export archive file, please check permissions"},
        {"the save dialog cancelled", [] {}, [] {}, "", ""},
        {"a tenth submission of the date", [] {}, [] {}, good, "At most 9 submissions can be made on one date", 10},
    };
    for (const Case& c : cases) {
        // The preparation comes before the snapshot, so its own changes count as part of the
        // starting state and are not reported as a difference.
        c.setUp();
        const auto before = client.snapshot();
        messages.clear();
        {
            // The session start lies between the two snapshots as well, so it may not change a
            // file either. That is why the history files were made by an earlier start.
            Started s(client);
            // The environment is set afresh by the start: the remote state comes after it.
            if (std::string(c.name) == "a remote session without a queue")
                g_session.sessionState = 2;
            ASSERT_TRUE(s.opened) << c.name;
            CDepositSubmission submission(s.files);
            EXPECT_FALSE(submission.Generate(kDate, c.number, answer(c.path))) << c.name;
        }
        const std::vector<std::string> shown = messages.texts();
        if (c.message == "*")
            EXPECT_EQ(shown.size(), 1u) << c.name << ": " << ::testing::PrintToString(shown);
        else if (c.message.empty())
            EXPECT_TRUE(shown.empty()) << c.name << ": " << ::testing::PrintToString(shown);
        else
            EXPECT_EQ(shown, std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(changedFiles(before, client.snapshot()), std::vector<std::string>{}) << c.name;
        // A snapshot pairs file names with contents, so the archive folder itself is asked about
        // separately. A refused generation may not leave one behind.
        EXPECT_FALSE(std::filesystem::is_directory(client.pay / "PAYADEPARCHIVE.01")) << c.name;
        // Runs after the second snapshot. Earlier, the repair itself would show up as a changed
        // file.
        c.tearDown();
        unsetenv("QORSESSIONSTATE");
    }
    // Nothing unsubmitted: every entry of the batch submitted.
    {
        Started s(client);
        CDepositSubmission submission(s.files);
        // Uses the same client and number 1, so it also shows that none of the refusals above used
        // up a number or stamped an entry.
        ASSERT_TRUE(submission.Generate(kDate, 1, answer(good)));
    }
    // Taken anew because the successful generation has just changed the files on purpose.
    const auto before = client.snapshot();
    messages.clear();
    {
        Started s(client);
        CDepositSubmission submission(s.files);
        EXPECT_FALSE(submission.Generate(kDate, 2, answer(good)));
    }
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"There are no batch entries to Submit"});
    EXPECT_EQ(changedFiles(before, client.snapshot()), std::vector<std::string>{});
}

// Entry 2 gets a zero amount and entry 3 an amount with half a cent. The zero entry is left out
// with a message while the others are submitted, and the reconciliation total must agree with the
// cents of the submitted entries.
TEST(BankLinkSubmission, NotPositiveEntriesStayAndTheTotalIsTheFilesCents) {
    BankLinkClient client;
    ScriptedMessages messages;
    {
        Started s(client);
        ASSERT_TRUE(payadepb_record(2, false));
        payadepb_current().amount = 0.0;
        // With true as second argument payadepb_record writes the current buffer back to that
        // record; with false, as above, it reads. The changed amount would otherwise never reach
        // the file.
        ASSERT_TRUE(payadepb_record(2, true));
        ASSERT_TRUE(payadepb_record(3, false));
        // Half a cent has to round up: 10.005 becomes 1001 cents, not 1000. Added to the 157392 of
        // entry 1 that makes 158393, the 1583.93 checked at the end.
        payadepb_current().amount = 10.005;
        ASSERT_TRUE(payadepb_record(3, true));
        CDepositSubmission submission(s.files);
        ASSERT_TRUE(submission.Generate(kDate, 1, answer(exportPath(client))));
        EXPECT_EQ(submission.Count(), 2);
        EXPECT_EQ(submission.TotalCents(), 157392 + 1001);
    }
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Deposit amount not positive for employee 2"});
    const std::vector<BatchImage> batch = batchRecords(client.pay / "payadepb.01");
    EXPECT_EQ(batch[0].submissionNumber, 1);
    // The entry that was left out keeps its unsubmitted state and so stays available for a later
    // submission.
    EXPECT_EQ(batch[1].submissionNumber, 0);
    EXPECT_EQ(batch[1].submissionDate, "000000");
    EXPECT_EQ(batch[2].submissionNumber, 1);
    std::vector<std::map<int, std::string>> entries = reconcileEntries(client);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0][GLR_AMOUNT], "1583.93");
}

TEST(BankLinkSubmission, CommonCreationNumberSettingThatDoesNotMatchWarnsAndGoesOn) {
    BankLinkClient client;
    // Written before the session starts, so the setting is in place for whichever step reads it.
    client.tmp.write("pay/pysetup.inf", "ADEP_COMMON_FC 01\n");
    ScriptedMessages messages;
    Started s(client);
    CDepositSubmission submission(s.files);
    // The message is a warning and not a refusal: Generate must still return true.
    EXPECT_TRUE(submission.Generate(kDate, 1, answer(exportPath(client))));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Deprecated Setting");
}

// Each row spoils one line of the bank settings: 13 is the transit, 14 the institution, 15 the
// account and 3 the client name. In the last row the message names the byte \x80 and not the \xE9
// before it.
TEST(BankLinkSubmission, HeadOfficeModeRefusesAnEntryTheHeadOfficeWouldRefuse) {
    struct Case {
        int line; // of the bank settings, or 0 for the employee's bank record's name
        const char* value;
        const char* message;
    } cases[] = {
        {13, "", "Store 01: Transit \"\" of the bank settings is not valid"},
        {13, "1234", "Store 01: Transit \"1234\" of the bank settings is not valid"},
        {14, "04", "Store 01: Institution \"04\" of the bank settings is not valid"},
        {15, "", "Store 01: Bank Account \"\" of the bank settings is not valid"},
        {15, "76-54", "Store 01: Bank Account \"76-54\" of the bank settings is not valid"},
        {3, "Caf\xE9 \x80", "Store 01: Client Name of the bank settings holds \"\x80\", which the bank cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ClientOptions o;
        o.headOffice = true;
        o.reconcile = false;
        // Built anew for each row, so a spoiled setting does not carry over to the next one.
        BankLinkClient client(o);
        client.setSetting(c.line, c.value);
        ScriptedMessages messages;
        {
            Started s(client);
            CDepositSubmission submission(s.files);
            // The chooser cancels if it is asked. A cancelled dialog gives no message, so the
            // comparison below would fail if Generate got as far as asking for a path.
            EXPECT_FALSE(submission.Generate(kDate, 1, [](const std::string&) { return std::string(); }));
        }
        EXPECT_EQ(messages.texts(), std::vector<std::string>{std::string(c.message) +
                                                             "\n\nNothing was handed to Head Office"});
        // No store entry, and every deposit still unsubmitted.
        INTISAM(8, 40, 4);
        MKN_SETUP((client.pay.string() + "/").c_str(), "01");
        {
            CDepositProcessStoreFile store(false, 23, 24);
            // The store file need not exist after a refusal. If it cannot be opened there is no
            // entry to look for, and that counts as a pass.
            if (store.Open()) {
                EXPECT_EQ(store.FindKey(24, ""), 0);
                store.CloseFiles();
            }
        }
        CLISAM();
        db_forgetSetUp();
    }
}

// In this mode the deposits go into a store entry with payee records instead of a bank file. Two
// submissions of one date share the entry, another date has to wait, and a signed-off entry takes
// no more.
TEST(BankLinkSubmission, HeadOfficeModeHandsTheDepositsToTheStoreEntry) {
    ClientOptions o;
    o.headOffice = true;
    o.reconcile = false;
    BankLinkClient client(o);
    ScriptedMessages messages;
    int asked = 0;
    // Counts its calls, because head-office mode must not ask for a path at all. The count is
    // checked once the three generations have run.
    auto never = [&asked](const std::string&) {
        ++asked;
        return std::string();
    };
    {
        Started s(client);
        ASSERT_TRUE(s.files.HeadOffice());
        CDepositSubmission first(s.files);
        ASSERT_TRUE(first.Generate(kDate, 1, never)) << ::testing::PrintToString(messages.texts());
        appendEntries();
        CDepositSubmission second(s.files);
        // The same date adds to the waiting entry: 2 x 4997.20 gives the total of 9994.40, and 3 +
        // 3 entries give the payee count of 6.
        ASSERT_TRUE(second.Generate(kDate, 2, never));
        // The store can hold one waiting entry: another date waits for the head office first.
        appendEntries(1);
        CDepositSubmission other(s.files);
        EXPECT_FALSE(other.Generate("0116C6", 1, never));
    }
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(std::filesystem::is_empty(client.exportFolder));
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"A previous submission of this store is still waiting for Head Office"});
    INTISAM(8, 40, 4);
    MKN_SETUP((client.pay.string() + "/").c_str(), "01");
    {
        CDepositProcessStoreFile store(false, 23, 24);
        ASSERT_TRUE(store.Open());
        ASSERT_NE(store.FindKey(24, ""), 0);
        store.ReadRecord(1);
        EXPECT_STREQ(store.GetField(DPS_CLIENT_NAME), "Sample Payroll Co.");
        EXPECT_STREQ(store.GetField(DPS_TRANSIT), "12345");
        EXPECT_STREQ(store.GetField(DPS_INSTITUTION), "004");
        EXPECT_STREQ(store.GetField(DPS_BANK_ACCOUNT), "7654321");
        EXPECT_STREQ(store.GetField(DPS_TOTAL_VALUE), "9994.40");
        EXPECT_EQ(store.GetFieldInt(DPS_PAYEE_COUNT), 6);
        EXPECT_STREQ(store.GetField(DPS_CYCLE_DATE), kDate);
        EXPECT_STREQ(store.GetField(DPS_SOURCE_TYPE), "P");
        EXPECT_EQ(store.FindNextKey(24, ""), 0) << "one store entry";
        // The head office signs it off: the store cannot add to it.
        ASSERT_NE(store.FindKey(24, ""), 0);
        store.ReadRecord(1);
        // A header number in the store entry is what marks it as taken up by the head office, and
        // the refusal at the end depends on it.
        store.SetField(DPS_HEADER_ID, "00001");
        ASSERT_TRUE(store.WriteRecord(false));
        CDepositProcessPayeeFile payees(false, 27, 28);
        ASSERT_TRUE(payees.Open());
        EXPECT_EQ(DATENT(27), 6);
        ASSERT_NE(payees.FindKey(28, ""), 0);
        payees.ReadRecord(1);
        EXPECT_STREQ(payees.GetField(DPE_PAYEE_ID), "00001");
        EXPECT_STREQ(payees.GetField(DPE_NET_AMOUNT), "1573.92");
        EXPECT_STREQ(payees.GetField(DPE_TRANSIT), "12345");
        EXPECT_STREQ(payees.GetField(DPE_PAYEE_NAME), "Adams, Alice");
        store.CloseFiles();
        payees.CloseFiles();
    }
    CLISAM();
    db_forgetSetUp();
    messages.clear();
    const auto before = client.snapshot();
    {
        Started s(client);
        CDepositSubmission late(s.files);
        // The entry appended for the refused date is still unsubmitted, so the batch is not empty
        // and the refusal comes from the signed-off store entry.
        EXPECT_FALSE(late.Generate(kDate, 3, never));
    }
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Head Office has started processing payroll, cannot add"});
    EXPECT_EQ(changedFiles(before, client.snapshot()), std::vector<std::string>{});
}

// A kill at each write step of the commit: after the restart every entry is stamped with its
// history record and the reconciliation entry, or none is.
TEST(BankLinkSubmission, KilledAtEachWriteTheSubmissionIsWholeOrAbsent) {
    BankLinkClient client;
    {
        ScriptedMessages quiet;
        // This first start makes the history files, so they belong to the snapshot that each round
        // returns to.
        Started s(client);
    }
    CLISAM();
    const auto start = client.snapshot();
    // Writes the recorded files back and removes the archive folder, which a generation adds.
    // Files outside the snapshot are not touched.
    auto restore = [&] {
        std::filesystem::remove_all(client.pay / "PAYADEPARCHIVE.01");
        for (const auto& [name, bytes] : start)
            client.tmp.write(name, bytes);
    };
    // The child runs the generation from its own start and kills itself at the step.
    auto run = [&](long step) {
        // The kill has to strike a separate process, so that the test survives it and can look at
        // the files left behind.
        pid_t pid = fork();
        if (pid == 0) {
            ScriptedMessages quiet;
            Started s(client);
            // Armed after the start, so a kill falls within the generation. Step 0 means no kill,
            // which the first run uses to count the steps.
            isam_setCrashAt(step);
            CDepositSubmission submission(s.files);
            bool ok = submission.Generate(kDate, 1, answer(exportPath(client)));
            // Read before the files are closed, so the writes of closing are not counted.
            const long steps = isam_stepCount();
            isam_setCrashAt(0);
            s.files.Close();
            // The child has its own copy of memory, so the count goes back to the parent through a
            // file. It is closed by hand because _exit does not flush stdio buffers.
            std::FILE* f = std::fopen(client.tmp.file("steps").c_str(), "w");
            std::fprintf(f, "%ld\n", steps);
            std::fclose(f);
            // _exit skips destructors and exit handlers, so the child does not go on as a second
            // copy of the test program.
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    };
    const int whole = run(0);
    ASSERT_TRUE(WIFEXITED(whole) && WEXITSTATUS(whole) == 0);
    const long steps = std::atol(client.tmp.read("steps").c_str());
    // Guards the loop below, which would prove little with hardly any steps to kill at.
    ASSERT_GT(steps, 10);
    int killed = 0;
    for (long step = 1; step <= steps; ++step) {
        restore();
        const int status = run(step);
        // Adds to the count when the child was ended by a signal. At least one such round is
        // required at the end, or the rollback would never have been exercised.
        killed += WIFSIGNALED(status);
        // The restart: the next program to open the files takes back an unfinished group.
        ScriptedMessages quiet;
        {
            Started s(client);
            ASSERT_TRUE(s.opened) << "step " << step;
        }
        const int stamped = submittedCount(client, kDate, 1);
        const long records = history(client).records;
        const size_t entries = reconcileEntries(client).size();
        // Full means 3 stamps, 3 history records and 1 reconciliation entry; absent means 0 of
        // each. A mix such as 3 stamps without the entry fails.
        EXPECT_TRUE((stamped == 3 && records == 3 && entries == 1) || (stamped == 0 && records == 0 && entries == 0))
            << "step " << step << ": " << stamped << " stamped, " << records << " history, " << entries
            << " reconciliation";
    }
    EXPECT_GT(killed, 0);
}

// The README's road on the demo's own data, without a window: the demo's data tool writes the
// clients, the pay run posts client 01's pending payments, and Bank Submission writes the
// direct deposit of the demo's one employee paid by deposit into the archive and the copy.
TEST(BankLinkSubmission, TheDemosRoadWritesTheBankFile) {
    TempFolder tmp;
    const fs::path old = fs::current_path();
    // Keeps anything the two tools write to the current folder inside the temporary one. The old
    // folder is set again on the last line.
    fs::current_path(tmp.path());
    const fs::path data = tmp.path() / "demo";
    ASSERT_EQ(std::system((std::string(QOR_DEMODATA) + " '" + data.string() + "' >/dev/null").c_str()), 0);
    const std::string post = std::string(QOR_POSTRUN) + " '" + data.string() + "/' 01 0115C6 >/dev/null";
    ASSERT_EQ(std::system(post.c_str()), 0);
    ScriptedMessages messages;
    // The session state is global to the test program, so it is reset here and again afterwards to
    // keep other tests' settings apart from this one's.
    g_session = SessionEnvironment{};
    setenv("QORPAYALONE", "YES", 1);
    setenv("QORPAYCL", "01", 1);
    setenv("QORPAYPATH", (data.string() + "/").c_str(), 1);
    std::string archive;
    const std::string copy = (tmp.path() / "to-the-bank.adep").string();
    {
        session_start("PAY", nullptr, 0);
        CBankLinkFiles files;
        ASSERT_TRUE(files.Open()) << ::testing::PrintToString(messages.texts());
        CDepositSubmission submission(files);
        ASSERT_TRUE(submission.Generate(kDate, 1, answer(copy)))
            << ::testing::PrintToString(messages.texts());
        EXPECT_EQ(submission.Count(), 1) << "Adams, the demo's direct deposit";
        EXPECT_GT(submission.TotalCents(), 0);
        archive = submission.ArchivePath();
    }
    for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
        unsetenv(name);
    CLISAM();
    db_forgetSetUp();
    g_session = SessionEnvironment{};
    const std::string bytes = readFile(archive);
    ASSERT_FALSE(bytes.empty()) << archive;
    EXPECT_EQ(readFile(copy), bytes);
    EXPECT_EQ(archive.find(data.string() + "/PAYADEPARCHIVE.01/"), 0u) << archive;
    // CPA 005: logical records of 1464 characters, a header "A", the credit "C", a trailer "Z".
    std::vector<std::string> records;
    // Steps from line to line. A final newline puts the position at the end of the data and stops
    // the loop.
    for (std::size_t at = 0; at < bytes.size(); at = bytes.find('\n', at) + 1) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank lines are left out, so front() and back() below are real records.
        if (!line.empty())
            records.push_back(line);
        // Needed when the last line has no newline: find would then return npos, npos + 1 wraps to
        // 0, and the loop would start over from the first record.
        if (end == bytes.size())
            break;
    }
    ASSERT_GE(records.size(), 3u) << bytes.substr(0, 200);
    EXPECT_EQ(records.front()[0], 'A');
    EXPECT_EQ(records[1][0], 'C');
    EXPECT_EQ(records.back()[0], 'Z');
    for (const std::string& r : records)
        EXPECT_EQ(r.size(), 1464u) << r.substr(0, 40);
    EXPECT_TRUE(messages.texts().empty()) << ::testing::PrintToString(messages.texts());
    fs::current_path(old);
}
