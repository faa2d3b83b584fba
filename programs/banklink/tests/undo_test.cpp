// The undo of a submission without the window, checked against the files after each case, and
// its crash safety.

#include "banklinkfiles.h"
#include "handover.h"
#include "banklinkfixture.h"
#include "datapath.h"
#include "depositbatch.h"
#include "deposithistory.h"
#include "depositprocess.h"
#include "depositsubmission.h"
#include "depositundo.h"
#include "gllive.h"
#include "isam.h"
#include "scriptedmessages.h"
#include "session.h"
#include "sessionenvironment.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

using namespace banklinktest;

namespace {

// Submits three batches for a client, undoes one through CDepositUndo and counts what remains on
// disk. submitThree builds the starting state, choose answers the question which submission to
// undo, and left sums up one submission as stamped entries, history records and reconciliation
// entries. That sum makes each case a comparison of two small values: {3, 3, 1} is whole and {0,
// 0, 0} is gone. Tests that use several starting states write a snapshot back in between.
constexpr const char* kDate = "0115C6";
constexpr const char* kNextDate = "0116C6";

struct Started {
    explicit Started(BankLinkClient& client) {
        client.environment(Road::Suite);
        session_start("PAY", nullptr, 0);
        opened = files.Open();
    }
    CBankLinkFiles files;
    bool opened = false;
};

// Copies the first records of the batch as unsubmitted entries. The new deposit numbers matter
// here, because left tells the history of two submissions on one date apart by them.
void appendEntries(int count) {
    for (int n = 1; n <= count; ++n) {
        ASSERT_TRUE(payadepb_record(n, false));
        DepositBatchRecord& r = payadepb_current();
        std::snprintf(r.submissionDate, sizeof r.submissionDate, "000000");
        r.submissionNumber = 0;
        r.depositNumber = static_cast<int>(payadepb_nextNumber()++);
        ASSERT_TRUE(payadepb_append());
    }
}

CDepositSubmission::PathChooser to(const BankLinkClient& c) {
    const std::string path = (c.exportFolder / "user.adep").string();
    return [path](const std::string&) { return path; };
}

// Submissions 1 and 2 of 15 January (three entries each) and one of 16 January (one entry).
void submitThree(BankLinkClient& client) {
    ScriptedMessages quiet;
    Started s(client);
    ASSERT_TRUE(s.opened);
    ASSERT_TRUE(CDepositSubmission(s.files).Generate(kDate, 1, to(client)));
    appendEntries(3);
    ASSERT_TRUE(CDepositSubmission(s.files).Generate(kDate, 2, to(client)));
    appendEntries(1);
    ASSERT_TRUE(CDepositSubmission(s.files).Generate(kNextDate, 1, to(client)));
}

// What a submission left: its stamped entries, history records and reconciliation entries.
struct Left {
    int entries = 0;
    int history = 0;
    int reconcile = 0;
    bool operator==(const Left&) const = default;
};
// Lets a failed comparison print its counts instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Left& l) {
    return o << "{" << l.entries << " entries, " << l.history << " history, " << l.reconcile << " reconciliation}";
}

Left left(const BankLinkClient& c, const char* date, int number) {
    Left l;
    // Submissions 1 and 2 share a date, so the date alone cannot say which one a history record
    // belongs to. The deposit numbers collected from the batch settle it.
    std::vector<long> depositNumbers;
    for (const BatchImage& b : batchRecords(c.pay / "payadepb.01"))
        if (b.submissionDate == date && b.submissionNumber == number) {
            ++l.entries;
            depositNumbers.push_back(b.depositNumber);
        }
    INTISAM(8, 30, 4);
    MKN_SETUP((c.pay.string() + "/").c_str(), "01");
    depositHistory_create();
    CProceduralRecord& h = depositHistory_record();
    for (long a = isam_nextRecord(PAYDEPHIST_FILE, 0); a != 0; a = isam_nextRecord(PAYDEPHIST_FILE, a)) {
        h.address = a;
        h.unpack(1);
        if (std::string(h.slot(DHI_SUBMISSION_DATE)) == date &&
            std::find(depositNumbers.begin(), depositNumbers.end(), std::atol(h.slot(DHI_DEPOSIT_NUMBER))) !=
                depositNumbers.end())
            ++l.history;
    }
    depositHistory_close();
    glreconcile_open((c.gl.string() + "/").c_str(), "01");
    CProceduralRecord& r = glreconcile_record();
    // Built by the same function the program offers, so 0115C6 with number 2 is looked up as
    // 26015-2.
    const std::string reference = CDepositSubmission::Reference(date, number);
    for (long a = isam_nextRecord(GLRECONCILE_FILE, 0); a != 0; a = isam_nextRecord(GLRECONCILE_FILE, a)) {
        r.address = a;
        r.unpack(1);
        l.reconcile += reference == r.slot(GLR_REFERENCE);
    }
    glreconcile_close();
    CLISAM();
    db_forgetSetUp();
    return l;
}

// Changes the reconciliation entry of a reference.
void setReconcileField(const BankLinkClient& c, const std::string& reference, int field, const char* text) {
    INTISAM(8, 30, 4);
    glreconcile_open((c.gl.string() + "/").c_str(), "01");
    CProceduralRecord& r = glreconcile_record();
    for (long a = isam_nextRecord(GLRECONCILE_FILE, 0); a != 0; a = isam_nextRecord(GLRECONCILE_FILE, a)) {
        r.address = a;
        r.unpack(1);
        if (reference == r.slot(GLR_REFERENCE)) {
            // Writes into the record buffer, at most 100 characters and the terminating zero. The
            // change reaches the file with the save on the next line.
            std::snprintf(r.slot(field), 101, "%s", text);
            glreconcile_saveRecord(0);
            break;
        }
    }
    glreconcile_close();
    CLISAM();
}

// Plays the user who picks a submission and confirms, since true means go on. It keeps the date
// pointer, not a copy, so the text must outlive the function.
CDepositUndo::Asker choose(const char* date, int number) {
    return [date, number](std::string& d, int& n) {
        d = date;
        n = number;
        return true;
    };
}

} // namespace

// Runs undos from one common starting state and checks both submissions of 15 January each time,
// so that an undo reaching into its neighbour is caught. The submission of 16 January must stay
// whole throughout.
TEST(BankLinkUndo, UndoesOneSubmissionAndLeavesTheOthers) {
    BankLinkClient client;
    submitThree(client);
    const auto start = client.snapshot();
    const Left whole{3, 3, 1}, gone{0, 0, 0};
    auto restore = [&] {
        for (const auto& [name, bytes] : start)
            client.tmp.write(name, bytes);
    };
    struct Case {
        const char* name;
        std::function<void()> setUp;
        const char* date;
        int number;
        std::vector<std::string> messages;
        Left one, two; // what numbers 1 and 2 of 15 January leave after the undo
    };
    // Status "C" on the submission's own entry refuses the undo, while on the other submission's
    // entry it does not matter. An entry posted to the GL stays in place although the stamps and
    // history go, hence {0, 0, 1}. A history record that is already missing does not stop the
    // undo.
    const Case cases[] = {
        {"undo 2", [] {}, kDate, 2, {"Undo Complete, Press <OK> to Continue"}, whole, gone},
        {"undo 1", [] {}, kDate, 1, {"Undo Complete, Press <OK> to Continue"}, gone, whole},
        {"the entry of 2 cleared", [&] { setReconcileField(client, "26015-2", GLR_STATUS, "C"); }, kDate, 2,
         {"Deposit has already been cleared in the GL, cannot undo"}, whole, whole},
        {"1 while 2 is cleared", [&] { setReconcileField(client, "26015-2", GLR_STATUS, "C"); }, kDate, 1,
         {"Undo Complete, Press <OK> to Continue"}, gone, whole},
        {"the entry of 2 posted to the GL", [&] { setReconcileField(client, "26015-2", GLR_AUDIT, "0012"); }, kDate, 2,
         {"Undo Complete, Press <OK> to Continue"}, whole, Left{0, 0, 1}},
        {"a history record already missing",
         [&] {
             INTISAM(8, 30, 4);
             MKN_SETUP((client.pay.string() + "/").c_str(), "01");
             depositHistory_create();
             depositHistory_remove("00002", 2, kDate);
             depositHistory_close();
             CLISAM();
             db_forgetSetUp();
         },
         kDate, 1, {"Undo Complete, Press <OK> to Continue"}, gone, whole},
    };
    for (const Case& c : cases) {
        // The cases share one client, so the files go back to the start before the case makes its
        // own change.
        restore();
        c.setUp();
        ScriptedMessages messages;
        {
            Started s(client);
            ASSERT_TRUE(s.opened) << c.name;
            CDepositUndo undo(s.files);
            undo.Run(choose(c.date, c.number));
            // The lock must be given up after a refusal as well as after a completed undo.
            EXPECT_FALSE(undo.LockHeld()) << c.name;
        }
        EXPECT_EQ(messages.texts(), c.messages) << c.name;
        EXPECT_EQ(left(client, kDate, 1), c.one) << c.name;
        EXPECT_EQ(left(client, kDate, 2), c.two) << c.name;
        EXPECT_EQ(left(client, kNextDate, 1), (Left{1, 1, 1})) << c.name;
    }
    // An undone entry is unsubmitted again, to be submitted anew.
    restore();
    {
        ScriptedMessages messages;
        Started s(client);
        CDepositUndo(s.files).Run(choose(kDate, 2));
        EXPECT_EQ(depositBatch_entries(true).size(), 3u);
        // With submission 2 undone, its number is free again and is the next one given out for the
        // date.
        EXPECT_EQ(depositBatch_nextSubmissionNumber(kDate), 2);
    }
    for (const BatchImage& b : batchRecords(client.pay / "payadepb.01")) {
        if (b.submissionNumber == 0) {
            EXPECT_EQ(b.submissionDate, "000000");
        }
    }
}

// First another program holds the reconciliation lock, then the user cancels the question. Neither
// may change a file.
TEST(BankLinkUndo, TheReconciliationLockAndCancel) {
    BankLinkClient client;
    submitThree(client);
    const std::string reconcile = (client.gl / "glreconcile.01").string();
    const auto before = client.snapshot();
    {
        LockHolder other(QORKIT, reconcile, kReconcileLockAddress);
        ASSERT_TRUE(other.locked());
        ScriptedMessages messages;
        Started s(client);
        int asked = 0;
        CDepositUndo undo(s.files);
        EXPECT_FALSE(undo.Run([&asked](std::string&, int&) {
            ++asked;
            return true;
        }));
        // The lock is tried before the user is asked, so a busy reconciliation refuses without
        // putting the question.
        EXPECT_EQ(asked, 0);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, "Another user is currently processing Bank Reconciliations");
        EXPECT_EQ(messages.shown()[0].caption, "Cannot Undo");
    }
    EXPECT_EQ(changedFiles(before, client.snapshot()), std::vector<std::string>{});
    {
        ScriptedMessages messages;
        Started s(client);
        CDepositUndo undo(s.files);
        bool heldWhileAsked = false;
        EXPECT_FALSE(undo.Run([&](std::string&, int&) {
            // The lock is already held while the question is open, so nobody can start a
            // reconciliation between the choice and the undo.
            heldWhileAsked = undo.LockHeld();
            return false;
        }));
        EXPECT_TRUE(heldWhileAsked);
        EXPECT_TRUE(messages.texts().empty());
        // Cancelled: another program takes the lock at once, while this one still runs.
        LockHolder other(QORKIT, reconcile, kReconcileLockAddress);
        EXPECT_TRUE(other.locked());
    }
    EXPECT_EQ(changedFiles(before, client.snapshot()), std::vector<std::string>{});
}

// Head-office mode keeps one store entry for the date, so undoing removes both submissions in it
// even though number 1 was chosen. Once the entry is signed off the undo is refused.
TEST(BankLinkUndo, HeadOfficeModeRemovesTheStoreEntryUntilItIsSignedOff) {
    ClientOptions o;
    o.headOffice = true;
    o.reconcile = false;
    BankLinkClient client(o);
    {
        ScriptedMessages quiet;
        Started s(client);
        ASSERT_TRUE(CDepositSubmission(s.files).Generate(kDate, 1, to(client)));
        appendEntries(2);
        ASSERT_TRUE(CDepositSubmission(s.files).Generate(kDate, 2, to(client)));
    }
    const auto submitted = client.snapshot();
    // Counts the store entries and the payee records. The folder is passed to Open, so no
    // MKN_SETUP is needed.
    auto storeRecords = [&] {
        INTISAM(8, 40, 4);
        CDepositProcessStoreFile store(false, 23, 24);
        CDepositProcessPayeeFile payees(false, 27, 28);
        store.Open(client.pay.string().c_str());
        payees.Open(client.pay.string().c_str());
        std::pair<long, long> n{DATENT(23), DATENT(27)};
        store.CloseFiles();
        payees.CloseFiles();
        CLISAM();
        return n;
    };
    // One shared entry with 3 + 2 payees.
    EXPECT_EQ(storeRecords(), (std::pair<long, long>{1, 5}));
    {
        ScriptedMessages messages;
        Started s(client);
        // "Any": both submissions of the date.
        EXPECT_TRUE(CDepositUndo(s.files).Run(choose(kDate, 1)));
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"Undo Complete, Press <OK> to Continue"});
        EXPECT_EQ(depositBatch_entries(true).size(), 5u);
    }
    EXPECT_EQ(storeRecords(), (std::pair<long, long>{0, 0}));

    // Signed off by the head office: the undo is refused.
    for (const auto& [name, bytes] : submitted)
        client.tmp.write(name, bytes);
    {
        INTISAM(8, 40, 4);
        CDepositProcessStoreFile store(false, 23, 24);
        store.Open(client.pay.string().c_str());
        ASSERT_NE(store.FindKey(24, ""), 0);
        store.ReadRecord(1);
        store.SetField(DPS_HEADER_ID, "00001");
        ASSERT_TRUE(store.WriteRecord(false));
        store.CloseFiles();
        CLISAM();
    }
    // Taken after the sign-off, so that change is not mistaken for one made by the refused undo.
    const auto signedOff = client.snapshot();
    {
        ScriptedMessages messages;
        Started s(client);
        EXPECT_FALSE(CDepositUndo(s.files).Run(choose(kDate, 1)));
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"Head Office has started processing payroll, cannot undo"});
    }
    EXPECT_EQ(changedFiles(signedOff, client.snapshot()), std::vector<std::string>{});
}

// Kills the undo of submission 2 at one write step after another and restarts. The submission must
// then be whole or gone, and its neighbour of the same day untouched.
TEST(BankLinkUndo, KilledAtEachWriteTheSubmissionIsWholeOrGone) {
    BankLinkClient client;
    submitThree(client);
    const auto start = client.snapshot();
    auto restore = [&] {
        for (const auto& [name, bytes] : start)
            client.tmp.write(name, bytes);
    };
    auto run = [&](long step) {
        pid_t pid = fork();
        if (pid == 0) {
            ScriptedMessages quiet;
            Started s(client);
            // Set after the start, so the kill hits the undo. The run with step 0 goes through
            // unharmed and tells how many steps there are.
            isam_setCrashAt(step);
            CDepositUndo undo(s.files);
            const bool ok = undo.Run(choose(kDate, 2));
            const long steps = isam_stepCount();
            isam_setCrashAt(0);
            s.files.Close();
            // Carries the step count to the parent, which does not see the child's memory.
            std::FILE* f = std::fopen(client.tmp.file("steps").c_str(), "w");
            std::fprintf(f, "%ld\n", steps);
            std::fclose(f);
            // Leaves without destructors, which is why the files were closed explicitly above.
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    };
    const int whole = run(0);
    ASSERT_TRUE(WIFEXITED(whole) && WEXITSTATUS(whole) == 0);
    const long steps = std::atol(client.tmp.read("steps").c_str());
    ASSERT_GT(steps, 10);
    int killed = 0;
    for (long step = 1; step <= steps; ++step) {
        // An earlier round may have completed or rolled back the undo, so each one begins from the
        // same files.
        restore();
        killed += WIFSIGNALED(run(step));
        {
            ScriptedMessages quiet;
            Started s(client); // the restart takes back an unfinished group
        }
        const Left two = left(client, kDate, 2);
        EXPECT_TRUE(two == (Left{3, 3, 1}) || two == (Left{0, 0, 0})) << "step " << step << ": " << two;
        // Submission 1 has to keep its 3 entries, 3 history records and 1 reconciliation entry
        // wherever the kill fell, since taking back a broken undo may not affect it.
        EXPECT_EQ(left(client, kDate, 1), (Left{3, 3, 1})) << "step " << step;
    }
    // At least one child must really have been killed, or the loop tested nothing but finished
    // undos.
    EXPECT_GT(killed, 0);
}
