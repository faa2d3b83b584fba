// The reversal killed at every write step of its group: after the next start the payment is
// reversed whole or not at all, never twice, and a payment not reversed is listed again.
#include "reversalfixture.h"

#include "payrunfiles.h"
#include "process.h"
#include "scriptedmessages.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>

namespace {

// Lets every run start from identical files without creating and posting the payment again.
void copyFolder(const TempFolder& from, const TempFolder& to) {
    std::filesystem::copy(from.path(), to.path(), std::filesystem::copy_options::recursive);
}

// Starts the reversal program for employee 00002 and returns without waiting, so that several can
// run side by side. The first argument is the program's own name, as usual for argv.
pid_t start(const TempFolder& folder, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"qor-reversepay", folder.dir(), "01", "00002", kPayDate};
    args.insert(args.end(), extra.begin(), extra.end());
    SpawnOptions o;
    SpawnResult r = proc_spawn(QOR_REVERSEPAY, args, o);
    EXPECT_EQ(r.error, 0);
    return r.pid;
}

int finished(pid_t pid) {
    int status = 0;
    EXPECT_TRUE(proc_waitWithin(pid, 120000, &status));
    return status;
}

long count(const TempFolder& folder, const char* name, int size) {
    return static_cast<long>(ReversalFixture::records(folder, name, size).size());
}

// A first run that is not killed counts the write steps and gives the expected books. Then a fresh
// copy is killed at each step and the program is started once more on it. Whether that second
// start finds the payment reversed or has to reverse it, the files must end up equal to the
// reference.
TEST(ReversalCrash, ReversedWholeOrNotAtAll) {
    TempFolder pristine;
    ScriptedMessages messages;
    ReversalFixture::create(pristine, false, 3);
    PayRunDriverResult r = ReversalFixture::post(pristine, true, [](std::vector<WorkRecord>& p) {
        std::erase_if(p, [](const WorkRecord& w) { return std::string(w.employee, 5) != "00002"; });
    });
    ASSERT_TRUE(r.updated) << r.problem;
    std::filesystem::create_directories(pristine.path() / "PAYSTUBS.01/00002");
    const std::vector<std::string> summaries = ReversalFixture::records(pristine, "paysumty.01", kPaySummaryRecordSize);
    ASSERT_EQ(summaries.size(), 1u);
    const PaySummaryRecord payment = paysummary_unpack(reinterpret_cast<const unsigned char*>(summaries[0].data()));
    const std::string stub = "PAYSTUBS.01/00002/20260115-" + std::to_string(payment.chequeNumber);
    pristine.write(stub + ".pdf", "%PDF");

    TempFolder reference;
    copyFolder(pristine, reference);
    const std::string stepsFile = reference.file("steps.txt");
    // With crash step 0 the run goes through to its end and leaves its number of steps in the
    // file.
    int status = finished(start(reference, {"--crash", "0", "--steps", stepsFile}));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const long steps = std::atol(reference.read("steps.txt").c_str());
    // atol gives 0 for an empty or unreadable file, and the loop below would then try hardly any
    // step.
    ASSERT_GT(steps, 10);
    std::filesystem::remove(stepsFile);
    const Books reversed = books(reference, "00002");
    const long summariesReversed = count(reference, "paysumty.01", kPaySummaryRecordSize);
    ASSERT_EQ(summariesReversed, 2);

    constexpr long kParallel = 6;
    long whole = 0, none = 0;
    // Works in batches of six, each in its own folder. The last k is one past the final step, so
    // that run is not killed: 20 steps give k from 1 to 21, in batches 1-6, 7-12, 13-18 and 19-21.
    for (long first = 1; first <= steps + 1; first += kParallel) {
        std::vector<std::unique_ptr<TempFolder>> folders;
        std::vector<pid_t> pids;
        for (long k = first; k < first + kParallel && k <= steps + 1; ++k) {
            folders.push_back(std::make_unique<TempFolder>());
            copyFolder(pristine, *folders.back());
            pids.push_back(start(*folders.back(), {"--crash", std::to_string(k)}));
        }
        for (size_t i = 0; i < pids.size(); ++i) {
            const long k = first + static_cast<long>(i);
            int s = finished(pids[i]);
            if (k <= steps) {
                // SIGKILL cannot be caught, so the program gets no chance to tidy up. Any other
                // ending means the step was not reached.
                ASSERT_TRUE(WIFSIGNALED(s) && WTERMSIG(s) == SIGKILL) << "step " << k;
            }
            // The next start: a payment not reversed is listed and reversed now (exit 0); a
            // reversed one is not listed (exit 3), and its stub has its new name.
            pids[i] = start(*folders[i], {});
        }
        for (size_t i = 0; i < pids.size(); ++i) {
            const long k = first + static_cast<long>(i);
            int s = finished(pids[i]);
            ASSERT_TRUE(WIFEXITED(s)) << "step " << k;
            const bool wasReversed = WEXITSTATUS(s) == 3;
            if (!wasReversed) {
                EXPECT_EQ(WEXITSTATUS(s), 0) << "reversed after the crash at step " << k;
            }
            (wasReversed ? whole : none)++;
            SCOPED_TRACE("killed at step " + std::to_string(k));
            // The checks are the same for both outcomes. Year-to-date figures are compared
            // exactly, as the reference went through the same calculation from the same files.
            const Books b = books(*folders[i], "00002");
            EXPECT_EQ(b.batch, reversed.batch);
            EXPECT_EQ(b.detail, reversed.detail);
            EXPECT_EQ(b.ytd, reversed.ytd);
            EXPECT_EQ(count(*folders[i], "paysumty.01", kPaySummaryRecordSize), summariesReversed) << "never twice";
            EXPECT_EQ(count(*folders[i], "paysumtx.01", kPaySummaryRecordSize), summariesReversed);
            EXPECT_TRUE(std::filesystem::exists(folders[i]->file(stub + "-reverse.pdf")));
        }
    }
    // Both outcomes must occur: early kills leave the payment unreversed, late ones find it
    // reversed.
    EXPECT_GT(whole, 0);
    EXPECT_GT(none, 0);
}

} // namespace
