/*
 * Kills the posting driver, a separate process, at chosen write steps and checks what the next
 * starts make of the files. The sweep test first counts the write steps of the second payment,
 * then takes a fresh copy of the same folder for each step through three starts: one that is
 * killed, one with --finish, and one that posts what is left. After the second and third start,
 * books() reduces the folder to a few counts and sums, which are compared with an undisturbed run.
 * The other test kills at the first steps of a run and looks for leftover temporary state files.
 */
#include "payrunfixture.h"

#include "isam.h"
#include "numtext.h"
#include "payrunfiles.h"
#include "payrunstate.h"
#include "payytd.h"
#include "payrolllivefile.h"
#include "process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>

namespace {

constexpr const char* kDate = "0115C6";

void copyFolder(const TempFolder& from, const TempFolder& to) {
    // The target must not hold files of the same names yet, because copy throws on an existing
    // file. The callers pass a new folder.
    for (const auto& e : std::filesystem::directory_iterator(from.path()))
        std::filesystem::copy(e.path(), to.path() / e.path().filename());
}

pid_t start(const TempFolder& folder, const std::vector<std::string>& extra,
            const std::string& crashAt = "") {
    std::vector<std::string> args = {"qor-postrun", folder.dir(), "01", kDate};
    args.insert(args.end(), extra.begin(), extra.end());
    SpawnOptions o;
    // Declared outside the block because the options keep a pointer to it, which must stay valid
    // until proc_spawn is called.
    std::vector<std::string> environment;
    if (!crashAt.empty()) {
        // The child needs the parent's variables as well as the crash setting, so the whole
        // environment is copied before one entry is added.
        for (char** e = environ; *e; ++e)
            environment.emplace_back(*e);
        environment.push_back("QOR_ISAM_CRASH_AT=" + crashAt);
        o.environment = &environment;
    }
    SpawnResult r = proc_spawn(QOR_POSTRUN, args, o);
    EXPECT_EQ(r.error, 0);
    return r.pid;
}

int finished(pid_t pid) {
    // Returns the raw wait status and not an exit code, so that callers can tell a normal exit
    // from a death by SIGKILL.
    int status = 0;
    EXPECT_TRUE(proc_waitWithin(pid, 120000, &status));
    return status;
}

int run(const TempFolder& folder, const std::vector<std::string>& extra) {
    return finished(start(folder, extra));
}

// What the books say of the run, read from the files.
struct Books {
    long summaries = 0, years = 0, cheques = 0, deposits = 0, nextCheque = 0, history = 0, pending = 0;
    double bankCents = 0; // the GL batch's bank lines
    std::string ytdGross2;
    bool unfinished = false; // the run's state still names payments
};

Books books(const TempFolder& folder) {
    Books b;
    // atol stops at the first newline, so a header such as "2\n1001\n" counts as 2.
    auto count = [&](const char* name) { return std::atol(PayRunFixture::header(folder, name).c_str()); };
    b.summaries = count("paysumtx.01");
    b.years = count("paysumty.01");
    b.cheques = count("paychl.01");
    b.deposits = count("payadepb.01");
    std::string h = PayRunFixture::header(folder, "paysumtx.01");
    // Takes the text after the first newline: "2\n1001\n" gives 1001.
    b.nextCheque = std::atol(h.substr(h.find('\n') + 1).c_str());
    for (const std::string& r : PayRunFixture::records(folder, "payglfl.01", kGlBatchRecordSize)) {
        GlBatchRecord g = glbatch_unpack(reinterpret_cast<const unsigned char*>(r.data()));
        if (g.account == "1010000")
            b.bankCents += g.amountCents;
    }
    for (const std::string& r : PayRunFixture::records(folder, "paytp.01", 1260))
        if (r.compare(0, 5, "]]DEL") != 0)
            ++b.pending;
    // The loop counts the slots not marked deleted. The header's count caps that number, so slots
    // still in the file beyond it are not taken for pending work.
    b.pending = std::min(b.pending, std::atol(PayRunFixture::header(folder, "paytp.01").c_str()));
    CPayRunState state;
    b.unfinished = state.Load(folder.file("payrunst.01")) && !state.payments.empty();
    CPayRunClient client;
    std::string problem;
    // Opened before the year-to-date field and the history are read, and closed after both.
    EXPECT_TRUE(client.Open(folder.dir(), "01", &problem)) << problem;
    b.ytdGross2 = PayRunFixture::ytdField("00002", YtdGross);
    CPayrollLiveFile live;
    live.OpenFiles(folder.dir().c_str(), "01");
    b.history = DATENT(CPayrollLiveFile::kDataFile);
    live.CloseFiles();
    client.Close();
    return b;
}

// The driver is killed at every write step of the second payment in turn (every kit and flat
// file write, every step of the group's commit); the next start finishes the run. The books
// then hold payment 2 whole or not at all, and posting what is still pending never posts it
// twice.
TEST(PayRunCrashTest, SecondPaymentIsPostedWholeOrNotAtAll) {
    TempFolder pristine;
    PayRunFixture::create(pristine);
    TempFolder reference;
    copyFolder(pristine, reference);
    const std::string stepsFile = reference.file("steps.txt");
    // Step 0 kills nothing: the run ends normally and leaves its number of write steps in the
    // file. Those steps set the length of the sweep.
    int status = run(reference, {"--crash", "2", "0", "--steps", stepsFile});
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const long steps = std::atol(reference.read("steps.txt").c_str());
    std::filesystem::remove(stepsFile);
    // An unreadable count would come out as 0 and leave the sweep almost empty.
    ASSERT_GT(steps, 10);
    const Books full = books(reference);
    TempFolder untouched;
    // books() opens the files through the client, so it gets a copy, and the pristine folder is
    // used for copying alone.
    copyFolder(pristine, untouched);
    const Books before = books(untouched);
    ASSERT_EQ(full.summaries, 2);
    ASSERT_FALSE(full.ytdGross2.empty());
    ASSERT_LT(full.bankCents, 0);

    // A few folders at a time: each start is a process of its own.
    constexpr long kParallel = 6;
    long postedCount = 0, notPosted = 0;
    // One step past the last is tried as well, where the kill may never come. With 20 steps the
    // groups are 1-6, 7-12, 13-18 and 19-21.
    for (long first = 1; first <= steps + 1; first += kParallel) {
        std::vector<std::unique_ptr<TempFolder>> folders;
        std::vector<pid_t> pids;
        for (long k = first; k < first + kParallel && k <= steps + 1; ++k) {
            folders.push_back(std::make_unique<TempFolder>());
            copyFolder(pristine, *folders.back());
            pids.push_back(start(*folders.back(), {"--crash", "2", std::to_string(k)}));
        }
        for (size_t i = 0; i < pids.size(); ++i) {
            long k = first + static_cast<long>(i);
            // The first process must be gone before the next starts on the same folder, as both
            // write the same files.
            int s = finished(pids[i]);
            if (k <= steps) {
                ASSERT_TRUE(WIFSIGNALED(s) && WTERMSIG(s) == SIGKILL) << "step " << k;
            }
            pids[i] = start(*folders[i], {"--finish"});
        }
        for (size_t i = 0; i < pids.size(); ++i) {
            long k = first + static_cast<long>(i);
            int s = finished(pids[i]);
            ASSERT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) == 0) << "finish after step " << k;
            Books b = books(*folders[i]);
            // The pending count decides which outcome this is, and the other files must then agree
            // with it. A half-posted payment shows up as a mismatch.
            const bool posted = b.pending == 0;
            (posted ? postedCount : notPosted)++;
            SCOPED_TRACE("killed at step " + std::to_string(k) + (posted ? ", payment 2 posted" : ", not posted"));
            EXPECT_FALSE(b.unfinished) << "the run is finished";
            EXPECT_EQ(b.summaries, posted ? 2 : 1);
            EXPECT_EQ(b.years, b.summaries);
            EXPECT_EQ(b.cheques, b.summaries);
            EXPECT_EQ(b.history, b.summaries);
            EXPECT_EQ(b.deposits, 1) << "payment 1 is the deposit";
            EXPECT_EQ(b.nextCheque, posted ? 1001 : 1000);
            EXPECT_EQ(b.ytdGross2, posted ? full.ytdGross2 : before.ytdGross2);
            if (posted) {
                EXPECT_NEAR(b.bankCents, full.bankCents, 0.001);
            } else {
                // Bank amounts are negative, so payment 1 alone gives a sum nearer to zero than
                // both together.
                EXPECT_GT(b.bankCents, full.bankCents) << "the batch holds payment 1 alone";
            }
            EXPECT_LT(b.bankCents, 0);
            // A plain start posts whatever is still pending: payment 2, or nothing if it was
            // already posted.
            pids[i] = start(*folders[i], {});
        }
        for (size_t i = 0; i < pids.size(); ++i) {
            int s = finished(pids[i]);
            ASSERT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) == 0);
            Books b = books(*folders[i]);
            EXPECT_EQ(b.summaries, 2) << "after posting the rest, killed at " << first + static_cast<long>(i);
            EXPECT_EQ(b.ytdGross2, full.ytdGross2) << "never twice, killed at " << first + static_cast<long>(i);
            EXPECT_EQ(b.pending, 0);
            EXPECT_EQ(b.nextCheque, 1001);
        }
    }
    // Both outcomes must occur, or the sweep did not cross the point where the payment becomes
    // permanent.
    EXPECT_GT(postedCount, 0);
    EXPECT_GT(notPosted, 0);
}

// Killed at each of the run's first write steps, before and while its first state is put in
// place: the next start leaves no temporary state name behind, and the run posts once.
TEST(PayRunCrashTest, NoTemporaryStateOutlivesAKillAtTheStart) {
    TempFolder pristine;
    PayRunFixture::create(pristine);
    auto temporaries = [](const TempFolder& folder) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder.path())) {
            const std::string name = e.path().filename().string();
            // The trailing dot in the prefix keeps the state file payrunst.01 itself out of the
            // list.
            if (name.rfind("payrunst.01.", 0) == 0)
                names.push_back(name);
        }
        return names;
    };
    // A kill before the group's journal is written leaves the new name and no state at all.
    {
        TempFolder folder;
        copyFolder(pristine, folder);
        folder.write("payrunst.01.Xq7Zp2", "QORPAYRUN 1\ndate\t0115C6\n");
        int s = run(folder, {"--finish"});
        ASSERT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) == 0);
        EXPECT_EQ(temporaries(folder), std::vector<std::string>{}) << "with no state to finish";
    }
    bool leftOne = false;
    for (int step = 1; step <= 6; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        TempFolder folder;
        copyFolder(pristine, folder);
        // Uses start() directly, since run() has no way to pass a crash step. This step goes
        // through the environment and not through --crash, which names a payment.
        int s = finished(start(folder, {}, std::to_string(step)));
        ASSERT_TRUE(WIFSIGNALED(s) && WTERMSIG(s) == SIGKILL);
        // Remembered over the whole loop, because not each of the six steps has to leave a
        // temporary name.
        leftOne = leftOne || !temporaries(folder).empty();
        s = run(folder, {"--finish"});
        ASSERT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) == 0);
        EXPECT_EQ(temporaries(folder), std::vector<std::string>{});
        // Posts what --finish left pending, so both payments must be there whichever step the kill
        // hit.
        s = run(folder, {});
        ASSERT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) == 0);
        Books b = books(folder);
        EXPECT_EQ(b.summaries, 2);
        EXPECT_EQ(b.pending, 0);
        EXPECT_FALSE(std::filesystem::exists(folder.file("payrunst.01")));
        EXPECT_EQ(temporaries(folder), std::vector<std::string>{});
    }
    // Without one real leftover, the checks after --finish in the loop would pass with nothing to
    // clear away.
    EXPECT_TRUE(leftOne) << "a kill while the first state was written";
}

} // namespace
