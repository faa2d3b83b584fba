// Kit groups: writes of several files and folders commit whole or not at all, also when the
// program is killed at any step of them or of the recovery that follows.

#include "isam.h"
#include "tempfolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Each data file is paired with its index: 1 and 2 lie in the main folder, 3 and 4 in gl below it,
// so one payment spans two folders.
constexpr int kPay = 1, kPayKey = 2, kLedger = 3, kLedgerKey = 4;

// Runs `body` in a child process with its own kit; the child's exit status.
template <typename Body>
int inChild(Body body) {
    // The child inherits the parent's kit state, so it closes that and starts anew before the body
    // runs. _exit keeps it from running the parent's exit handlers or flushing its buffers a
    // second time.
    pid_t pid = fork();
    if (pid == 0) {
        CLISAM();
        INTISAM(8, 16, 4);
        int rc = body();
        CLISAM();
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // The raw wait status, not the exit code: callers need to tell a kill from a normal end and
    // must use the W macros on it.
    return status;
}

// Another program: the kit's command-line tool, its standard output.
std::string kit(const std::string& arguments) {
    // A real second process, because neither locks nor uncommitted writes would look foreign to
    // the process that made them. Only standard output is collected, so error messages do not
    // reach the comparisons.
    std::string command = std::string(std::getenv("QOR_PROGRAM_DIR")) + "/qorkit " + arguments;
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    size_t n;
    while (p && (n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    if (p)
        pclose(p);
    return out;
}

// True for SIGKILL alone, the signal by which the tests recognise a planned crash; a child that
// fails an assertion or exits with a code does not count as killed.
bool killed(int status) {
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Holds the four kit files and two plain files that one payment touches, and the paths by which
// they are reached. The tests break a payment with leaveUnfinished or a crash step, then let seen
// reopen everything and judge the result. fresh puts back the starting state between rounds.
class GroupTest : public ::testing::Test {
protected:
    // Ends with the kit closed, so each test calls INTISAM itself. Records have 8 bytes and keys
    // 4, to fit 0001DATA and 0001; the 16 dots are two slots of 8, of which a payment fills the
    // second.
    void SetUp() override {
        std::filesystem::create_directory(folder.file("gl"));
        placeAt(folder.path());
        ASSERT_EQ(INTISAM(8, 16, 4), 0);
        ASSERT_EQ(CREDAT(kPay, pay.c_str(), 8, 0, ISAM_SHARED), 0);
        ASSERT_EQ(CREIDX(kPayKey, payKey.c_str(), 4, 0, 0, 0, 0, ISAM_SHARED), 0);
        ASSERT_EQ(CREDAT(kLedger, ledger.c_str(), 8, 0, ISAM_SHARED), 0);
        ASSERT_EQ(CREIDX(kLedgerKey, ledgerKey.c_str(), 4, 0, 0, 0, 0, ISAM_SHARED), 0);
        folder.write("paychl.01", std::string(16, '.'));
        folder.write("payrun.01", "before");
        CLISAM();
    }
    void TearDown() override {
        CLISAM();
        // The hook outlives a kit shutdown as far as the tests are concerned, so it is cleared
        // here to keep recordHook out of the next test.
        isam_setChangeHook(nullptr);
    }
    // Back to the files as SetUp makes them.
    void fresh() {
        // The kit is closed before its files are removed. The folder itself stays and only its
        // contents go; SetUp also points the paths back to it, so a test that used placeAt starts
        // from the usual place.
        CLISAM();
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            std::filesystem::remove_all(entry.path());
        SetUp();
    }

    // The files as a program reaches them under `root`.
    void placeAt(const std::filesystem::path& root) {
        pay = (root / "paychq.01").string();
        payKey = (root / "paychq_id.01").string();
        ledger = (root / "gl/gldetail.01").string();
        ledgerKey = (root / "gl/gldetail_id.01").string();
        flat = (root / "paychl.01").string();
        totals = (root / "payrun.01").string();
    }

    // Kills a payment after its journal and the GL file's commit: the group stands unfinished,
    // half of it on disk. The step it was killed at, 0 when none did so.
    int leaveUnfinished() {
        // Tries crash steps from 1 upwards until one leaves the wanted state. A child that is not
        // killed means that the payment ran past its last step, or failed, without reaching it,
        // and the search gives up with 0.
        for (int n = 1; n < 200; ++n) {
            int status = inChild([&] {
                if (!openAll())
                    return 20;
                // Set after the files are open, so the steps counted are those of the payment and
                // not of opening.
                isam_setCrashAt(n);
                return post("0001");
            });
            if (!killed(status))
                return 0;
            // Both folders must hold their qorkit.grp and the GL record must be committed. The
            // files are looked at without the kit, since opening them through it would start the
            // recovery and destroy the state being sought.
            if (std::filesystem::exists(folder.file("qorkit.grp")) &&
                std::filesystem::exists(folder.file("gl/qorkit.grp")) && committedRecords(ledger) == 1)
                return n;
            fresh();
        }
        return 0;
    }

    // Asks SQLite directly for the rows that are committed, going round the kit and so round its
    // recovery.
    static int committedRecords(const std::string& name) {
        sqlite3* db = nullptr;
        sqlite3_open(name.c_str(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM rec", -1, &s, nullptr);
        sqlite3_step(s);
        int committed = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        sqlite3_close(db);
        return committed;
    }

    // A missing file gives the same empty string as an empty one, so comparisons need no separate
    // test for existence.
    static std::string bytesOf(const std::string& name) {
        std::string out;
        FILE* f = std::fopen(name.c_str(), "rb");
        char buffer[4096];
        size_t n;
        while (f && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            out.append(buffer, n);
        if (f)
            std::fclose(f);
        return out;
    }

    bool openAll() {
        return OPNFIL(kPay, pay.c_str(), ISAM_SHARED) == 0 && OPNFIL(kPayKey, payKey.c_str(), ISAM_SHARED) == 0 &&
               OPNFIL(kLedger, ledger.c_str(), ISAM_SHARED) == 0 &&
               OPNFIL(kLedgerKey, ledgerKey.c_str(), ISAM_SHARED) == 0;
    }

    // One payment: a cheque record with its key, a GL record with its key in the other folder, a
    // slot of the flat file and the run totals rewritten whole.
    int post(const std::string& id) {
        if (isam_beginGroup() != 0)
            return 10;
        for (auto [data, key] : {std::pair{kPay, kPayKey}, std::pair{kLedger, kLedgerKey}}) {
            long a = NEWREC(data);
            std::string image = id + "DATA";
            if (a == 0 || WRTREC(data, a, image.data()) != 0 || ADDKEY(key, id.data(), a, 0) != 0)
                return 11;
        }
        int fd = open(flat.c_str(), O_RDWR | O_CLOEXEC);
        std::string slot = id + id;
        // Offset 8 is the second slot, so the file reads ........00010001 after a payment of 0001.
        // The first slot stays as dots and shows that nothing else was overwritten.
        if (fd < 0 || isam_fileWrite(fd, slot.data(), slot.size(), 8) != 0)
            return 12;
        char back[8] = {};
        if (isam_fileRead(fd, back, 8, 8) != 8 || std::string(back, 8) != slot)
            return 13; // the group reads its own write
        // Closed before the commit, so the slot has to reach the file without the caller keeping a
        // descriptor open for it.
        close(fd);
        // The new text is written in full beside the old file and handed over as a replacement, so
        // a reader should find either before or after0001, not a part of one.
        std::string written = totals + ".new";
        int out = open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        std::string text = "after" + id;
        if (out < 0 || write(out, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            return 14;
        close(out);
        if (isam_replaceFile(written.c_str(), totals.c_str()) != 0)
            return 15;
        return isam_commitGroup() == 0 ? 0 : 16;
    }

    // What the next program sees: "none", "all" or what is mixed.
    std::string seen(const std::string& id) {
        CLISAM();
        INTISAM(8, 16, 4);
        EXPECT_TRUE(openAll());
        // Done and none are tested separately, since a key without its record is neither. The
        // count must be exactly 1, so a payment posted twice, or one left beside an earlier one,
        // does not pass as done.
        bool payDone = EQLKEY(kPayKey, id.data()) != 0 && DATENT(kPay) == 1;
        bool payNone = EQLKEY(kPayKey, id.data()) == 0 && DATENT(kPay) == 0;
        bool glDone = EQLKEY(kLedgerKey, id.data()) != 0 && DATENT(kLedger) == 1;
        bool glNone = EQLKEY(kLedgerKey, id.data()) == 0 && DATENT(kLedger) == 0;
        std::string slot = bytesOf(flat);
        std::string run = bytesOf(totals);
        bool flatDone = slot == "........" + id + id, flatNone = slot == std::string(16, '.');
        bool runDone = run == "after" + id, runNone = run == "before";
        CLISAM();
        if (payDone && glDone && flatDone && runDone)
            return "all";
        if (payNone && glNone && flatNone && runNone)
            return "none";
        // In each pair the first digit is done and the second is none: 10 is complete, 01 is
        // untouched and 00 is a half-made state.
        return "mixed: pay " + std::to_string(payDone) + std::to_string(payNone) + " gl " +
               std::to_string(glDone) + std::to_string(glNone) + " flat [" + slot + "] run [" + run + "]";
    }

    TempFolder folder;
    std::string pay, payKey, ledger, ledgerKey, flat, totals;
};

// Global because the hook is a plain function and has nowhere else to keep its findings; tests
// clear it before use.
std::vector<std::string> g_hooks;
void recordHook(const char* file, long address, const char* type) {
    // Only the file name is kept, as the folder is temporary and differs from run to run.
    g_hooks.push_back(std::string(type) + " " + std::filesystem::path(file).filename().string() + " " +
                      std::to_string(address));
}

TEST_F(GroupTest, OtherProgramsSeeNothingUntilTheCommitThenEverything) {
    ASSERT_EQ(INTISAM(8, 16, 4), 0);
    ASSERT_TRUE(openAll());
    isam_setChangeHook(recordHook);
    g_hooks.clear();
    ASSERT_EQ(isam_beginGroup(), 0);
    long a = NEWREC(kPay);
    ASSERT_NE(a, 0);
    ASSERT_EQ(WRTREC(kPay, a, "0001DATA"), 0);
    ASSERT_EQ(ADDKEY(kPayKey, "0001", a, 0), 0);
    long g = NEWREC(kLedger);
    ASSERT_EQ(WRTREC(kLedger, g, "0001DATA"), 0);
    // The process that opened the group must see its key and count at once, while the separate
    // program below still sees neither.
    EXPECT_EQ(EQLKEY(kPayKey, "0001"), a) << "the group reads its own writes";
    EXPECT_EQ(DATENT(kPay), 1);
    EXPECT_TRUE(g_hooks.empty()) << "the hook waits for the commit";
    auto countElsewhere = [&] { return kit("count " + pay) + kit("count " + ledger); };
    EXPECT_EQ(countElsewhere(), "0\n0\n") << "another program sees none of an open group";
    ASSERT_EQ(isam_commitGroup(), 0);
    EXPECT_EQ(countElsewhere(), "1\n1\n");
    // The first record of a file with 8-byte records has address 8, the second 16. The writes are
    // announced in the order they were made, and the new records and the added key bring no lines
    // of their own.
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"WRTREC paychq.01 8", "WRTREC gldetail.01 8"}));

    g_hooks.clear();
    ASSERT_EQ(isam_beginGroup(), 0);
    // A deletion, a key removal and an overwrite in two files, so the abort has to restore three
    // kinds of change.
    ASSERT_EQ(RETREC(kPay, a), 0);
    ASSERT_EQ(DELCHK(kPayKey, "0001", a), 0);
    ASSERT_EQ(WRTREC(kLedger, g, "0001GONE"), 0);
    ASSERT_EQ(isam_abortGroup(), 0);
    EXPECT_TRUE(g_hooks.empty()) << "an undone group announces nothing";
    // Nine bytes for an 8-byte record: the last stays zero, so the image can be compared as a
    // string.
    char image[9] = {};
    EXPECT_EQ(READREC(kPay, a, image), 0);
    EXPECT_EQ(EQLKEY(kPayKey, "0001"), a);
    EXPECT_EQ(READREC(kLedger, g, image), 0);
    EXPECT_STREQ(image, "0001DATA");
}

TEST_F(GroupTest, AnInnerAbortTakesBackOnlyItsOwnWrites) {
    ASSERT_EQ(INTISAM(8, 16, 4), 0);
    ASSERT_TRUE(openAll());
    ASSERT_EQ(isam_beginGroup(), 0);
    long a = NEWREC(kPay);
    ASSERT_EQ(WRTREC(kPay, a, "0001DATA"), 0);
    ASSERT_EQ(ADDKEY(kPayKey, "0001", a, 0), 0);
    // Everything from here to the abort belongs to the inner group: a new record, its key and a
    // change to a record of the outer group. The outer record must come back as 0001DATA, neither
    // lost nor left as 0001MORE.
    ASSERT_EQ(isam_beginGroup(), 0);
    EXPECT_EQ(isam_groupDepth(), 2);
    long b = NEWREC(kPay);
    ASSERT_EQ(WRTREC(kPay, b, "0002DATA"), 0);
    ASSERT_EQ(ADDKEY(kPayKey, "0002", b, 0), 0);
    ASSERT_EQ(WRTREC(kPay, a, "0001MORE"), 0);
    // Record b asks for the key that record a already has. The refusal must not end or spoil
    // either group, which the successful calls after it confirm.
    EXPECT_EQ(ADDKEY(kPayKey, "0001", b, 0), ISAM_ERR_DUPLICATE) << "a refused key leaves the group going";
    ASSERT_EQ(isam_abortGroup(), 0);
    ASSERT_EQ(isam_beginGroup(), 0);
    // This inner group is committed, so its record must still be there once the outer commit is
    // done, unlike that of the aborted one.
    long c = NEWREC(kLedger);
    ASSERT_EQ(WRTREC(kLedger, c, "0003DATA"), 0);
    ASSERT_EQ(isam_commitGroup(), 0) << "an inner commit only counts";
    ASSERT_EQ(isam_commitGroup(), 0);
    EXPECT_EQ(isam_groupDepth(), 0);
    EXPECT_EQ(DATENT(kPay), 1);
    EXPECT_EQ(EQLKEY(kPayKey, "0002"), 0);
    char image[9] = {};
    EXPECT_EQ(READREC(kPay, a, image), 0);
    EXPECT_STREQ(image, "0001DATA");
    EXPECT_EQ(DATENT(kLedger), 1);
    // Records a and b took 8 and 16. Record 16 is gone after the abort, yet the new one must get
    // an address above it.
    long d = NEWREC(kPay);
    EXPECT_GT(d, b) << "a number taken back is not given again";
}

// The child is killed at each step of the payment in turn, and at each step of the recovery
// after one of them; the next program sees the payment whole or not at all.
TEST_F(GroupTest, AKillAtAnyStepLeavesThePaymentWholeOrAbsent) {
    int steps = 0;
    int completed = 0;
    // Raises the crash step by one each round until a payment runs to its end unharmed. The limit
    // of 200 only keeps the loop from running on if that does not happen.
    for (int at = 1; at < 200 && !completed; ++at) {
        int status = inChild([&] {
            if (!openAll())
                return 20;
            isam_setCrashAt(at);
            return post("0001");
        });
        if (!killed(status)) {
            // An exit code of 20 means the files did not open, and 10 to 16 name the stage of post
            // that failed.
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "step " << at << " status " << status;
            completed = at;
            EXPECT_EQ(seen("0001"), "all");
            break;
        }
        ++steps;
        // Every third step also has its recovery killed, at steps 1, 2, 3 and on. Each attempt
        // starts from what the last one left behind, and the inner loop ends once a recovery gets
        // through.
        if (at % 3 == 0) {
            // A recovery killed part way recovers again.
            for (int r = 1; r < 10; ++r) {
                int again = inChild([&] {
                    isam_setCrashAt(r);
                    return OPNFIL(1, pay.c_str(), ISAM_SHARED) == 0 ? 0 : 30;
                });
                if (!killed(again))
                    break;
            }
        }
        std::string state = seen("0001");
        EXPECT_TRUE(state == "none" || state == "all") << "killed at step " << at << ": " << state;
        if (state == "all")
            return; // the commit point passed: nothing later may take it back
        // An absent payment leaves the files usable, but the next round needs the same starting
        // state for its step count to mean the same thing.
        fresh();
    }
    EXPECT_GT(steps, 10) << "every write and commit step was tried";
}

TEST_F(GroupTest, RecoveryStartsFromAnyFolderOfTheGroup) {
    // Killed after the journal and the first file's commit: the GL folder's note leads back.
    ASSERT_NE(leaveUnfinished(), 0) << "no step left the journal behind";
    ASSERT_EQ(INTISAM(8, 16, 4), 0);
    // Only the GL file is opened, so recovery has to find its way from the gl folder to the
    // journal in the folder above. Its count was 1 on disk when the payment was killed, so a 0
    // here shows that the commit was undone.
    ASSERT_EQ(OPNFIL(kLedger, ledger.c_str(), ISAM_SHARED), 0);
    EXPECT_EQ(DATENT(kLedger), 0) << "the GL file's part is taken back";
    EXPECT_FALSE(std::filesystem::exists(folder.file("qorkit.grp")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("gl/qorkit.grp")));
    EXPECT_EQ(seen("0001"), "none");
}

TEST_F(GroupTest, AFolderCopiedMovedOrReachedByALinkRecoversItsOwnFiles) {
    namespace fs = std::filesystem;
    enum How { Copy, Move, Link };
    const std::pair<const char*, How> cases[] = {{"copied", Copy}, {"moved", Move}, {"through a link", Link}};
    for (auto [name, how] : cases) {
        // Each case breaks a payment of its own, because the recovery in the case before has used
        // up the last one.
        fresh();
        ASSERT_NE(leaveUnfinished(), 0) << name;
        const std::vector<std::string> originals = {folder.file("qorkit.grp"), folder.file("gl/qorkit.grp"), pay,
                                                    payKey, ledger, ledgerKey, flat, totals};
        // Taken while the group is still unfinished and before any kit call on these files, since
        // opening them would change them.
        std::vector<std::string> before;
        for (const std::string& f : originals)
            before.push_back(bytesOf(f));
        TempFolder elsewhere;
        // The path does not exist yet, as the rename and the link each have to create it
        // themselves.
        const fs::path place = elsewhere.path() / "client";
        if (how == Copy)
            fs::copy(folder.path(), place, fs::copy_options::recursive);
        else if (how == Move)
            fs::rename(folder.path(), place);
        else
            fs::create_directory_symlink(folder.path(), place);
        placeAt(place);
        EXPECT_EQ(seen("0001"), "none") << name << ": the folder opens with the group taken back";
        EXPECT_FALSE(fs::exists(place / "qorkit.grp")) << name;
        EXPECT_FALSE(fs::exists(place / "gl/qorkit.grp")) << name;
        // The next run there posts the payment once.
        ASSERT_EQ(inChild([&] { return openAll() ? post("0002") : 20; }), 0) << name;
        EXPECT_EQ(seen("0002"), "all") << name;
        // The journal in the copy came from the original folder. Equal bytes show that the
        // recovery of the copy did not reach back into the original, which must still be able to
        // recover by itself afterwards.
        if (how == Copy) {
            for (size_t i = 0; i < originals.size(); ++i)
                EXPECT_EQ(bytesOf(originals[i]), before[i]) << name << ": the original " << originals[i];
            placeAt(folder.path());
            EXPECT_EQ(seen("0001"), "none") << "the original recovers itself";
        }
        // Moved back because fresh and the fixture expect the folder at its first path.
        if (how == Move)
            fs::rename(place, folder.path());
        placeAt(folder.path());
    }
}

TEST_F(GroupTest, AFolderReachedThroughABindMountRecoversItsOwnFiles) {
    namespace fs = std::filesystem;
    ASSERT_NE(leaveUnfinished(), 0);
    TempFolder elsewhere;
    const fs::path place = elsewhere.path() / "client";
    fs::create_directory(place);
    // The child cannot hand text to the parent through its exit code, so it leaves the reason in a
    // file outside the mounted folder.
    const std::string why = elsewhere.file("why");
    // A mount namespace of the child's own: the bind mount goes with it.
    const int status = inChild([&] {
        // The new namespace is made private before the bind mount, so the mount does not spread to
        // the rest of the system and disappears with the child.
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(folder.path().c_str(), place.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            // Read at once, because opening the file below may change errno.
            const std::string text = std::strerror(errno);
            if (FILE* f = std::fopen(why.c_str(), "w")) {
                std::fputs(text.c_str(), f);
                std::fclose(f);
            }
            return 77;
        }
        placeAt(place);
        // A failed expectation inside a child does not reach the parent's test result, so each
        // check is turned into an exit code here.
        if (seen("0001") != "none" || fs::exists(place / "qorkit.grp") || fs::exists(place / "gl/qorkit.grp"))
            return 1;
        // The next run there posts the payment once.
        if (inChild([&] { return openAll() ? post("0002") : 20; }) != 0)
            return 2;
        return seen("0002") == "all" ? 0 : 3;
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // 77 means that the system did not allow the mount; the test is then skipped, since nothing
    // about recovery was tried.
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "a bind mount in a mount namespace of its own is not permitted here: " << bytesOf(why);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not taken back through the mount, 2: no next run, 3: not posted once";
    // Looks at the folder by its own path again: the mount showed the same files, so the run made
    // through it must be found here.
    placeAt(folder.path());
    EXPECT_EQ(seen("0002"), "all") << "the folder itself holds the run made through the mount";
}

TEST_F(GroupTest, AJournalNamingFoldersItCannotFindChangesNothingAndIsReported) {
    namespace fs = std::filesystem;
    ASSERT_NE(leaveUnfinished(), 0);
    // The journal's folder copied without the GL folder it also names.
    TempFolder elsewhere;
    // Everything from the main folder is copied but gl is left out, so the journal names a folder
    // that does not exist beside it.
    for (const char* name : {"qorkit.grp", "paychq.01", "paychq_id.01", "paychl.01", "payrun.01"})
        fs::copy_file(folder.file(name), elsewhere.file(name));
    std::vector<std::string> before;
    for (const char* name : {"qorkit.grp", "paychq.01", "paychq_id.01", "paychl.01", "payrun.01"})
        before.push_back(elsewhere.read(name));
    ASSERT_EQ(INTISAM(8, 16, 4), 0);
    // Opening must fail instead of taking back the part that can be found, since that would leave
    // the payment half undone.
    EXPECT_EQ(OPNFIL(kPay, elsewhere.file("paychq.01").c_str(), ISAM_SHARED), ISAM_ERR_IO);
    CLISAM();
    // check prints the unfinished group on standard output before it opens any file, which is why
    // the text arrives here although the file cannot be opened.
    std::string report = kit("check " + elsewhere.file("paychq.01") + " " + elsewhere.file("paychq_id.01"));
    EXPECT_NE(report.find("gl is not there"), std::string::npos) << report;
    EXPECT_NE(report.find("names file " + (elsewhere.path() / "gl/gldetail.01").string() + " (not there)"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("names file " + elsewhere.file("paychq.01")), std::string::npos) << report;
    // Both lists of names must stay in the same order, as the saved contents are matched by
    // position alone.
    size_t i = 0;
    for (const char* name : {"qorkit.grp", "paychq.01", "paychq_id.01", "paychl.01", "payrun.01"})
        EXPECT_EQ(elsewhere.read(name), before[i++]) << name << " is left as it was";
    EXPECT_EQ(seen("0001"), "none") << "the original still recovers itself";
}

// A journal as older programs wrote it, naming its folder and file by absolute path: one record
// of the file to take back.
std::string absoluteJournal(uint32_t id, const std::string& folder, const std::string& file) {
    std::string out;
    // Writes a number with its low byte first, in 4 bytes unless told otherwise: 4242 is 0x1092
    // and becomes 92 10 00 00.
    auto u32 = [&](uint64_t v, int bytes = 4) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The length goes in front of the text, so a path needs no end mark.
    auto str = [&](const std::string& text) {
        u32(text.size());
        out += text;
    };
    u32(0x4A4B5251);
    u32(id);
    u32(1);
    str(folder);
    u32(1);
    str(file);
    u32(1);
    u32(1); // the record was added: drop it
    u32(1, 8);
    str("");
    u32(0);
    u32(0);
    // Covers every byte written so far and so must come last; a field added later belongs above
    // it. The bytes are taken as unsigned, because a negative char would change the upper bits of
    // the sum.
    uint64_t sum = 1469598103934665603ULL;
    for (unsigned char c : out) {
        sum ^= c;
        sum *= 1099511628211ULL;
    }
    u32(sum, 8);
    return out;
}

TEST_F(GroupTest, AJournalOfAnOlderProgramIsTakenBackWhereItsFolderIsNow) {
    namespace fs = std::filesystem;
    // The first round leaves the folder where the journal says it is. The second moves it, so the
    // absolute paths in the journal no longer lead anywhere.
    for (bool moved : {false, true}) {
        fresh();
        ASSERT_EQ(INTISAM(8, 16, 4), 0);
        ASSERT_TRUE(openAll());
        ASSERT_EQ(WRTREC(kPay, NEWREC(kPay), "0001DATA"), 0);
        CLISAM();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(pay.c_str(), &db), SQLITE_OK);
        // The file gets the same number as the journal written below, and the two must stay equal
        // for the journal to belong to this file.
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=4242", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        // The path is resolved before the move, so the journal keeps naming the old place.
        const std::string home = fs::canonical(folder.path()).string();
        folder.write("qorkit.grp", absoluteJournal(4242, home, home + "/paychq.01"));
        TempFolder elsewhere;
        const fs::path place = moved ? elsewhere.path() / "client" : folder.path();
        if (moved)
            fs::rename(folder.path(), place);
        placeAt(place);
        ASSERT_EQ(INTISAM(8, 16, 4), 0);
        EXPECT_EQ(OPNFIL(kPay, pay.c_str(), ISAM_SHARED), 0) << moved;
        // The record was written outside a group and would otherwise stay. A count of 0 shows that
        // the journal was read and applied to the file at its present place.
        EXPECT_EQ(DATENT(kPay), 0) << moved;
        EXPECT_FALSE(fs::exists(place / "qorkit.grp")) << moved;
        CLISAM();
        if (moved)
            fs::rename(place, folder.path());
        placeAt(folder.path());
    }
}

TEST_F(GroupTest, FilesClaimingWhatNoKitFileHoldsAreRefused) {
    struct Case {
        const char* name;
        bool index;
        const char* change;
    };
    // The values are written straight into the file's meta table, because the kit's own create
    // calls refuse sizes out of range, as the end of this test shows. The first case has no room
    // for the four address bytes of a duplicates entry; 2147483648 is one more than a signed
    // 32-bit number holds.
    const Case cases[] = {
        {"duplicates key of 2 bytes", true, "UPDATE kit_meta SET keylen=2, dup=1"},
        {"key of 4e8 bytes", true, "UPDATE kit_meta SET keylen=400000000"},
        {"fixed record of 0 bytes", false, "UPDATE kit_meta SET reclen=0"},
        {"record of 2^31 bytes", false, "UPDATE kit_meta SET reclen=2147483648"},
        {"negative key length", true, "UPDATE kit_meta SET keylen=-8"},
    };
    for (const Case& c : cases) {
        fresh();
        const std::string& name = c.index ? payKey : pay;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(name.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.change, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        ASSERT_EQ(INTISAM(8, 16, 4), 0);
        EXPECT_EQ(OPNFIL(5, name.c_str(), ISAM_SHARED), ISAM_ERR_BAD_FILE) << c.name;
        // The refused file must not stay half open under its number, so asking for it gives -1.
        EXPECT_EQ(GETFIL(5, 3), -1) << c.name;
        CLISAM();
    }
    ASSERT_EQ(INTISAM(8, 16, 4), 0);
    // One above each limit, the smallest size that must fail. Creating answers with a different
    // error from opening, because here the caller's arguments are at fault and not a file.
    EXPECT_EQ(CREIDX(6, folder.file("wide.01").c_str(), ISAM_MAX_KEY + 1, 0, 0, 0, 0, 3), ISAM_ERR_BAD_MODE);
    EXPECT_EQ(CREDAT(7, folder.file("long.01").c_str(), ISAM_MAX_RECORD + 1, 0, 3), ISAM_ERR_BAD_MODE);
}

TEST_F(GroupTest, LinksToADataFileReachTheSameRecordLocks) {
    std::string sym = folder.file("linked.01");
    // Placed in the other folder, so the lock cannot depend on the file's name or on the folder it
    // is reached through.
    std::string hard = folder.file("gl/hard.01");
    std::filesystem::create_symlink(pay, sym);
    std::filesystem::create_hard_link(pay, hard);
    ASSERT_EQ(INTISAM(8, 16, 4), 0);
    ASSERT_EQ(OPNFIL(kPay, pay.c_str(), ISAM_SHARED), 0);
    ASSERT_EQ(LOKREC(kPay, ISAM_LOCK_NOWAIT, 16), 0);
    for (const std::string& name : {sym, hard}) {
        EXPECT_EQ(kit("lock " + name + " 16"), "refused\n") << name;
        // Address 24 is the counter-check: it shows that 16 is refused because of its own lock and
        // not because the whole file is blocked. The tool gives up its lock when it ends, so the
        // second round starts clear.
        EXPECT_EQ(kit("lock " + name + " 24"), "granted\n") << name;
    }
}

// A record freed inside a group stays locked until the group ends: nobody may read and rewrite
// it while the group's change to it is not committed.
TEST_F(GroupTest, ARecordFreedInsideAGroupStaysLockedToItsEnd) {
    ASSERT_EQ(INTISAM(8, 16, 4), 0);
    ASSERT_EQ(OPNFIL(kPay, pay.c_str(), ISAM_SHARED), 0);
    const long a = NEWREC(kPay);
    ASSERT_EQ(WRTREC(kPay, a, "0001DATA"), 0);
    const std::string lock = "lock " + pay + " " + std::to_string(a);
    // A commit and an abort must both hold the lock to the end and both let go of it then; the
    // second round can only lock again if the first one did.
    for (bool commit : {true, false}) {
        ASSERT_EQ(LOKREC(kPay, ISAM_LOCK_NOWAIT, a), 0);
        ASSERT_EQ(isam_beginGroup(), 0);
        ASSERT_EQ(WRTREC(kPay, a, "0001MORE"), 0);
        ASSERT_EQ(LOKREC(kPay, ISAM_LOCK_FREE, a), 0);
        EXPECT_EQ(kit(lock), "refused\n") << commit;
        ASSERT_EQ(commit ? isam_commitGroup() : isam_abortGroup(), 0);
        EXPECT_EQ(kit(lock), "granted\n") << commit;
    }
    // Taken again inside the group, it is still held after it.
    ASSERT_EQ(LOKREC(kPay, ISAM_LOCK_NOWAIT, a), 0);
    ASSERT_EQ(isam_beginGroup(), 0);
    ASSERT_EQ(LOKREC(kPay, ISAM_LOCK_FREE, a), 0);
    // Locking again must cancel the release that was put off, or the end of the group would free a
    // record the program believes it holds.
    ASSERT_EQ(LOKREC(kPay, ISAM_LOCK_NOWAIT, a), 0);
    ASSERT_EQ(isam_commitGroup(), 0);
    EXPECT_EQ(kit(lock), "refused\n");
    // Outside a group it is freed at once; a file closed in the group frees what it held.
    ASSERT_EQ(LOKREC(kPay, ISAM_LOCK_FREE, a), 0);
    EXPECT_EQ(kit(lock), "granted\n");
    ASSERT_EQ(LOKREC(kPay, ISAM_LOCK_NOWAIT, a), 0);
    ASSERT_EQ(isam_beginGroup(), 0);
    ASSERT_EQ(LOKREC(kPay, ISAM_LOCK_FREE, a), 0);
    // Closing the file drops its locks at once, though the group is still open; the commit after
    // it must still succeed without the file.
    ASSERT_EQ(CLSFIL(kPay, 0), 0);
    EXPECT_EQ(kit(lock), "granted\n");
    ASSERT_EQ(isam_commitGroup(), 0);
}

} // namespace

namespace {

TEST(IsamCopyFile, CopiesOneFileWholeAndReplacesAnOldCopy) {
    TempFolder folder;
    const std::string data = folder.file("payytd.01"), copy = folder.file("payytd-2025.01");
    INTISAM(10, 10, 4);
    ASSERT_EQ(CREDAT(300, data.c_str(), 16, 0, ISAM_SHARED), 0);
    for (int i = 0; i < 50; ++i) {
        char record[17];
        // Seven characters and nine digits make exactly the 16 bytes of a record; the seventeenth
        // byte of the buffer takes the closing zero.
        std::snprintf(record, sizeof record, "record %09d", i);
        WRTREC(300, NEWREC(300), record);
    }
    // The old copy is plain text and no kit file, so the copy has to replace it as a whole and
    // cannot write into it.
    folder.write("payytd-2025.01", "an old copy");
    // The source is still open here, so the copy must include what was just written without
    // waiting for a close.
    ASSERT_EQ(isam_copyFile(data.c_str(), copy.c_str()), 0);
    ASSERT_EQ(OPNFIL(301, copy.c_str(), ISAM_SHARED), 0);
    EXPECT_EQ(DATENT(301), 50);
    EXPECT_EQ(GETFIL(301, 0), 16);
    char record[17] = {};
    // Addresses are multiples of the record length starting at 16, so the fiftieth record lies at
    // 800 and holds number 49, counted from 0. Reading the last one shows that the copy was not
    // cut short.
    ASSERT_EQ(READREC(301, 16 * 50, record), 0);
    EXPECT_STREQ(record, "record 000000049");
    CLSFIL(301, 0);
    CLSFIL(300, 0);
    EXPECT_NE(isam_copyFile(folder.file("missing.01").c_str(), copy.c_str()), 0);
    CLISAM();
}

} // namespace
