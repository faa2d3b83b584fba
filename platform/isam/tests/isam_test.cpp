/*
 * Exercises the indexed-file kit through its C-style calls, its SQLite storage and the qorkit
 * command-line program. The fixture starts one kit instance for a test and closes it afterwards;
 * tests create a data file with two indexes, then add records whose address is stored under a
 * unique key and a name key. Reads, walks, locks, groups and the change hook are checked from that
 * state. Changes from outside come from a forked child, a loaded library, a raw SQLite connection
 * or qorkit, so the kit must notice what it did not write itself.
 */
#include "isam.h"
#include "tempfolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// File numbers, which calls take in place of a handle. Tests that need further files use 5, 7 or
// 9, because opening under a number already bound gives ISAM_ERR_IN_USE.
constexpr int kData = 1;
constexpr int kKey = 2;
constexpr int kDupKey = 3;

// The kit's state is global to the process, so the fixture has to leave nothing behind: a started
// instance, a hook or a shortened timeout would reach the next test.
class IsamTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(INTISAM(8, 16, 4), 0); }
    void TearDown() override {
        // Closing here, before the fixture and its folder member are destroyed, also lets a test
        // end with or without a running instance. The hook and timeout are reset separately
        // because they are not tied to one test's files.
        CLISAM();
        isam_setChangeHook(nullptr);
        isam_setBusyTimeout(5000);
    }

    // A fixed file of 16-byte records with a unique 4-byte index and a duplicates index of
    // 6 text bytes (10 with the address).
    void createFiles(const std::string& stem = "paytest") {
        // The stem becomes part of the file names that the change hook reports and that the copy
        // test reopens, so those tests depend on it.
        data = folder.file(stem + ".01");
        index = folder.file(stem + "_id.01");
        dupIndex = folder.file(stem + "_name.01");
        ASSERT_EQ(CREDAT(kData, data.c_str(), 16, 0, ISAM_SHARED), 0);
        ASSERT_EQ(CREIDX(kKey, index.c_str(), 4, 0, 0, 0, 0, ISAM_SHARED), 0);
        // Key length 10 counts 6 bytes of text plus 4 for the address, which keeps equal names
        // apart: two SMITH records at 16 and 48 give two different entries.
        ASSERT_EQ(CREIDX(kDupKey, dupIndex.c_str(), 10, 0, 1, 0, 0, ISAM_SHARED), 0);
    }

    // Writes the record before its keys, so no index entry points at an address without an image.
    // It uses EXPECT, not ASSERT, since a fatal assertion cannot be used in a function that
    // returns a value.
    long addRecord(const std::string& id, const std::string& name) {
        long a = NEWREC(kData);
        EXPECT_NE(a, 0);
        std::string image = (id + name);
        // Blank padding brings the image to exactly the 16 bytes of the record length: "0001" and
        // "SMITH" fill 9, and 7 blanks follow.
        image.resize(16, ' ');
        EXPECT_EQ(WRTREC(kData, a, image.data()), 0);
        EXPECT_EQ(ADDKEY(kKey, id.data(), a, 0), 0);
        std::string dup = name;
        // Only the first 6 bytes carry the name. The last 4 are the place of the address, which is
        // handed to ADDKEY as its own argument, so the blanks there are mere filler.
        dup.resize(10, ' ');
        EXPECT_EQ(ADDKEY(kDupKey, dup.data(), a, 0), 0);
        return a;
    }

    std::string readImage(long address) {
        // The kit copies 16 bytes without a terminator, so the string is built with an explicit
        // length; trailing blanks stay part of the result.
        char buf[17] = {};
        EXPECT_EQ(READREC(kData, address, buf), 0);
        return std::string(buf, 16);
    }

    TempFolder folder;
    std::string data, index, dupIndex;
};

// Collects an index in key order. FRSKEY and NXTKEY write the found key into the buffer and return
// its address, with 0 marking the end, so an empty index gives an empty vector. The length must be
// the index's full key length, 10 for the duplicates index.
std::vector<std::string> walk(int key, size_t length) {
    std::vector<std::string> keys;
    std::vector<char> k(length, '\0');
    for (long a = FRSKEY(key, k.data()); a != 0; a = NXTKEY(key, k.data()))
        keys.emplace_back(k.data(), length);
    return keys;
}

// GETFIL serves as the probe here: mode 0 answers the record length and mode 3 answers -1 when the
// number has no open file.
TEST_F(IsamTest, InstanceStartsOnceAndFilesAreBoundToTheirNumbers) {
    EXPECT_EQ(INTISAM(8, 16, 4), ISAM_ERR_RUNNING);
    EXPECT_EQ(INTREE(8, 16, 4), ISAM_ERR_RUNNING);
    EXPECT_EQ(OPNFIL(kData, folder.file("missing.01").c_str(), ISAM_SHARED), ISAM_ERR_NOT_FOUND);
    EXPECT_EQ(isam_error(), ISAM_ERR_NOT_FOUND);
    // A failed open must not leave an empty file behind, which SQLite would create by default when
    // opening a path that does not exist.
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing.01")));
    EXPECT_EQ(GETFIL(kData, 3), -1);

    createFiles();
    EXPECT_EQ(GETFIL(kData, 0), 16);
    EXPECT_NE(GETFIL(kData, 3), -1);
    EXPECT_EQ(CREDAT(9, data.c_str(), 16, 0, ISAM_SHARED), ISAM_ERR_CREATE) << "never replaces a file";
    EXPECT_EQ(OPNFIL(kData, data.c_str(), ISAM_SHARED), ISAM_ERR_IN_USE);
    EXPECT_EQ(CLSFIL(kData, 3), 0);
    EXPECT_EQ(GETFIL(kData, 3), -1);
    EXPECT_EQ(OPNFIL(kData, data.c_str(), ISAM_SHARED), 0);
    EXPECT_EQ(GETFIL(kData, 0), 16);

    folder.write("flat.01", "not a kit file\n");
    // Number 7 has not been used before, so the refusal can only come from the content of the
    // file.
    EXPECT_EQ(OPNFIL(7, folder.file("flat.01").c_str(), ISAM_SHARED), ISAM_ERR_CORRUPT);

    EXPECT_EQ(CLISAM(), 0);
    // With no instance running the error state reads -1, which sets it apart from 0 for a call
    // that succeeded.
    EXPECT_EQ(isam_error(), -1);
    EXPECT_EQ(INTISAM(8, 16, 4), 0);
    EXPECT_EQ(GETFIL(kData, 3), -1) << "closing the instance closes its files";

    // A call made without an instance starts one, which the next start takes over with its files.
    EXPECT_EQ(CLISAM(), 0);
    EXPECT_EQ(OPNFIL(kData, data.c_str(), ISAM_SHARED), 0);
    // The start succeeds once on an instance that a call had started implicitly. Only the second
    // start reports ISAM_ERR_RUNNING, and the file opened in between stays bound to its number.
    EXPECT_EQ(INTISAM(8, 16, 4), 0);
    EXPECT_EQ(isam_error(), 0);
    EXPECT_EQ(GETFIL(kData, 0), 16);
    EXPECT_EQ(INTISAM(8, 16, 4), ISAM_ERR_RUNNING) << "then it runs";
}

// A fixed record's address is its record number times the record length, so with 16-byte records
// the first is at 16 and the second at 32. Zero is thus free to mean failure.
TEST_F(IsamTest, RecordsLiveAtAddressesThatAreNeverReused) {
    createFiles();
    long a1 = addRecord("0001", "SMITH");
    long a2 = addRecord("0002", "JONES");
    EXPECT_EQ(a1 % 16, 0);
    EXPECT_EQ(a2 % 16, 0);
    EXPECT_NE(a1, a2);
    EXPECT_EQ(DATENT(kData), 2);
    EXPECT_EQ(readImage(a1), "0001SMITH       ");

    EXPECT_EQ(RETREC(kData, a2), 0);
    EXPECT_EQ(DATENT(kData), 1);
    long a3 = NEWREC(kData);
    EXPECT_GT(a3, a2) << "a returned record's number is not given out again";

    struct Case {
        const char* name;
        long address;
    };
    // Three ways for an address to carry no record. With a3 at 48 the second is 1648, far past the
    // last number; the third, 16 + 3 = 19, is not a multiple of 16.
    const Case gone[] = {{"deleted", a2}, {"beyond the end", a3 + 1600}, {"off a boundary", a1 + 3}};
    for (const Case& c : gone) {
        char buf[16];
        // The buffer is filled with 'x' first so that the 0xFF found in its first byte must have
        // been put there by the failing READREC.
        std::memset(buf, 'x', sizeof buf);
        EXPECT_NE(READREC(kData, c.address, buf), 0) << c.name;
        EXPECT_EQ(static_cast<unsigned char>(buf[0]), 0xFF) << c.name;
        EXPECT_NE(WRTREC(kData, c.address, "0003xxxxxxxxxxxx"), 0) << c.name;
    }
    EXPECT_NE(RETREC(kData, a2), 0) << "a record is returned once";
}

TEST_F(IsamTest, VariableRecordsKeepTheirLength) {
    std::string name = folder.file("paysettings.01");
    // The 10 given here does not cap or pad a record: the test stores 500 bytes and then 5 under
    // the same address.
    ASSERT_EQ(CREDAT(kData, name.c_str(), 10, 0, ISAM_SHARED | ISAM_VARIABLE), 0);
    EXPECT_EQ(GETFIL(kData, 0), 10);
    std::string value(500, 'v');
    long a = NEWVREC(kData, static_cast<unsigned>(value.size()));
    ASSERT_NE(a, 0);
    EXPECT_EQ(WRTVREC(kData, a, value.data(), static_cast<unsigned>(value.size())), 0);
    EXPECT_EQ(GTVLEN(kData, a), 500);
    std::vector<char> small(100);
    // A buffer smaller than the stored record is refused with an error of its own, not filled with
    // the first 100 bytes.
    EXPECT_EQ(REDVREC(kData, a, small.data(), 100), ISAM_ERR_BUFFER);
    std::vector<char> buf(500);
    EXPECT_EQ(REDVREC(kData, a, buf.data(), 500), 0);
    EXPECT_EQ(std::string(buf.data(), 500), value);
    EXPECT_EQ(WRTVREC(kData, a, "short", 5), 0);
    EXPECT_EQ(GTVLEN(kData, a), 5);
    EXPECT_EQ(RETVREC(kData, a), 0);
    EXPECT_EQ(GTVLEN(kData, a), 0);
    // Length 0 alone could be taken for an empty record, so the error state has to tell that the
    // record is gone.
    EXPECT_NE(isam_error(), 0);
}

TEST_F(IsamTest, KeysOrderAsUnsignedBytes) {
    createFiles();
    // Decade-letter years sort after the digit years; Windows-1252 letters after ASCII.
    const char* keys[] = {"A012", "9912", "0001", "\xC9T\xC9\x30", "zzzz", "Z999"};
    // The addresses are made up, 32 for the first key and 16 more for the next, and no record is
    // written: an index does not check that its addresses lead anywhere.
    long a = 16;
    for (const char* k : keys)
        ASSERT_EQ(ADDKEY(kKey, k, a += 16, 0), 0) << k;
    // Byte 0xC9 is 201 unsigned but -55 as a signed char, so a comparison of plain chars would put
    // that key first instead of last. Its final '0' is spelled \x30 because a hex escape swallows
    // any hex digit that follows it.
    std::vector<std::string> expected = {"0001", "9912", "A012", "Z999", "zzzz", "\xC9T\xC9\x30"};
    EXPECT_EQ(walk(kKey, 4), expected);

    EXPECT_EQ(ADDKEY(kKey, "9912", 999 * 16, 0), ISAM_ERR_DUPLICATE);
    // DELCHK deletes only when key and address both match, so a caller holding a stale address
    // cannot remove another record's entry.
    EXPECT_EQ(DELCHK(kKey, "9912", 999 * 16), ISAM_ERR_KEY_DELETE) << "the entry points elsewhere";

    struct Case {
        const char* name;
        // The four search calls share this signature, which lets one table drive them: index
        // number, target key, and a buffer that receives the key found.
        long (*op)(int, const void*, void*);
        const char* target;
        const char* found; // nullptr: none
    };
    const Case cases[] = {
        {"GTEKEY equal", GTEKEY, "9912", "9912"},     {"GTEKEY between", GTEKEY, "9913", "A012"},
        {"GTKEY equal", GTKEY, "9912", "A012"},       {"LTKEY equal", LTKEY, "A012", "9912"},
        {"LTEKEY equal", LTEKEY, "A012", "A012"},     {"LTEKEY between", LTEKEY, "A000", "9912"},
        {"LTKEY before all", LTKEY, "0001", nullptr}, {"GTKEY after all", GTKEY, "\xFF\xFF\xFF\xFF", nullptr},
    };
    for (const Case& c : cases) {
        char found[5] = {};
        long addr = c.op(kKey, c.target, found);
        if (c.found) {
            EXPECT_NE(addr, 0) << c.name;
            EXPECT_EQ(std::string(found, 4), c.found) << c.name;
        } else {
            EXPECT_EQ(addr, 0) << c.name;
        }
    }
    EXPECT_NE(EQLKEY(kKey, "A012"), 0);
    EXPECT_EQ(EQLKEY(kKey, "A013"), 0);
}

TEST_F(IsamTest, DuplicatesOrderByAddressAndPaddingFindsTheEnds) {
    createFiles();
    long first = addRecord("0001", "SMITH");
    addRecord("0002", "BROWN");
    long middle = addRecord("0003", "SMITH");
    long last = addRecord("0004", "SMITH");
    addRecord("0005", "SMYTH");

    // Records get addresses 16 to 80 in the order added, so the SMITH entries are 16, 48 and 64,
    // with BROWN before them and SMYTH after.
    char found[10];
    // Zero bytes in the address part sort before any real address and 0xFF bytes after it. A
    // search upward from low therefore meets the first SMITH, and one downward from high the last.
    std::string low = std::string("SMITH ") + std::string(4, '\0');
    std::string high = std::string("SMITH ") + std::string(4, '\xFF');
    EXPECT_EQ(GTEKEY(kDupKey, low.data(), found), first);
    EXPECT_EQ(std::string(found, 6), "SMITH ");
    EXPECT_EQ(NXTKEY(kDupKey, found), middle);
    EXPECT_EQ(LTEKEY(kDupKey, high.data(), found), last);
    EXPECT_EQ(PRVKEY(kDupKey, found), middle);
    EXPECT_EQ(EQLKEY(kDupKey, "SMITH     "), first) << "the key text alone finds the first duplicate";

    // Deleting the current entry does not lose the place.
    ASSERT_EQ(GTEKEY(kDupKey, low.data(), found), first);
    // The search above put the position back on the first SMITH, as PRVKEY had left it on the
    // middle one. The walk must go on from the place of an entry that no longer exists.
    ASSERT_EQ(DELCHK(kDupKey, "SMITH     ", first), 0);
    EXPECT_EQ(NXTKEY(kDupKey, found), middle);
    ASSERT_EQ(DELCHK(kDupKey, "SMITH     ", middle), 0);
    EXPECT_EQ(NXTKEY(kDupKey, found), last);
    // NXTKEY does not stop where the name changes: after the last SMITH it hands SMYTH at 80. A
    // caller that wants one name only has to compare the text part itself.
    EXPECT_EQ(NXTKEY(kDupKey, found), 5 * 16);
    EXPECT_EQ(NXTKEY(kDupKey, found), 0);
}

TEST_F(IsamTest, CopiedFilesOpenAndSearchElsewhere) {
    createFiles("paymast");
    const int n = 50;
    for (int i = 1; i <= n; ++i) {
        char id[5];
        std::snprintf(id, sizeof id, "%04d", i);
        addRecord(id, i % 2 ? "ODD" : "EVEN");
    }
    // Closing first ends the kit's hold on the files, so the copies are taken from files at rest.
    CLISAM();
    TempFolder other;
    for (const std::string& f : {data, index, dupIndex})
        std::filesystem::copy_file(f, other.path() / std::filesystem::path(f).filename());
    EXPECT_TRUE(std::filesystem::is_empty(other.path()) == false);
    for (const auto& entry : std::filesystem::directory_iterator(other.path()))
        EXPECT_EQ(entry.path().extension(), ".01") << entry.path() << ": only the kit files themselves";

    ASSERT_EQ(INTISAM(8, 16, 4), 0);
    ASSERT_EQ(OPNFIL(kData, other.file("paymast.01").c_str(), ISAM_SHARED), 0);
    ASSERT_EQ(OPNFIL(kKey, other.file("paymast_id.01").c_str(), ISAM_SHARED), 0);
    ASSERT_EQ(OPNFIL(kDupKey, other.file("paymast_name.01").c_str(), ISAM_SHARED), 0);
    EXPECT_EQ(DATENT(kData), n);
    EXPECT_EQ(walk(kKey, 4).size(), static_cast<size_t>(n));
    EXPECT_EQ(walk(kDupKey, 10).size(), static_cast<size_t>(n));
    // Number 42 is even, so its record was written with EVEN; finding it proves that index and
    // data still agree after the move, as addresses do not depend on the path.
    long a = EQLKEY(kKey, "0042");
    ASSERT_NE(a, 0);
    EXPECT_EQ(readImage(a), "0042EVEN        ");
}

// The child of fork opens the files itself: a lock lives with the open file description.
TEST_F(IsamTest, LockHeldByAnotherProcessIsRefusedAtOnceAndFreedWhenItEnds) {
    createFiles();
    long a = addRecord("0001", "SMITH");
    // The parent must hold no open file across fork, since the child would inherit the same open
    // file description and with it the same lock ownership.
    CLISAM();

    enum Release { Unlock, Close, Exit, Kill };
    struct Case {
        const char* name;
        Release release;
    };
    // Unlock and Close release while the child lives; Exit and Kill rely on the kernel dropping
    // the locks when the process ends.
    const Case cases[] = {{"LOKREC 0", Unlock}, {"close", Close}, {"exit", Exit}, {"kill -9", Kill}};
    for (const Case& c : cases) {
        // The pipes order the two processes: the child reports its locks, the parent tries and is
        // refused, then a byte lets the child release. Without these steps the parent could try
        // before the lock is taken or after it is gone.
        int toChild[2], toParent[2];
        ASSERT_EQ(pipe(toChild), 0);
        ASSERT_EQ(pipe(toParent), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            char go;
            INTISAM(8, 16, 4);
            OPNFIL(kData, data.c_str(), ISAM_SHARED);
            // The child cannot report through the test framework to the parent, so it sends one
            // letter: L when both locks were granted, F otherwise.
            char state = LOKREC(kData, ISAM_LOCK_NOWAIT, a) == 0 ? 'L' : 'F';
            // Address 333 carries no record: programs use it as a semaphore.
            if (LOKREC(kData, ISAM_LOCK_NOWAIT, 333) != 0)
                state = 'F';
            (void)!write(toParent[1], &state, 1);
            (void)!read(toChild[0], &go, 1);
            if (c.release == Unlock) {
                LOKREC(kData, ISAM_LOCK_FREE, a);
                LOKREC(kData, ISAM_LOCK_FREE, 333);
            } else if (c.release == Close) {
                CLSFIL(kData, 3);
            }
            if (c.release != Exit && c.release != Kill) {
                (void)!write(toParent[1], "R", 1);
                (void)!read(toChild[0], &go, 1); // stays alive until the parent has tried
            }
            // A child meant to be killed waits here, so that SIGKILL ends it and not its own exit,
            // which is the Exit case.
            if (c.release == Kill)
                pause();
            // _exit skips the exit handlers and stdio buffers copied from the parent, which would
            // otherwise run or be flushed a second time.
            _exit(0);
        }
        char state = 0;
        ASSERT_EQ(read(toParent[0], &state, 1), 1);
        ASSERT_EQ(state, 'L') << c.name;
        ASSERT_EQ(INTISAM(8, 16, 4), 0);
        ASSERT_EQ(OPNFIL(kData, data.c_str(), ISAM_SHARED), 0);
        EXPECT_EQ(LOKREC(kData, ISAM_LOCK_NOWAIT, a), ISAM_ERR_LOCKED) << c.name;
        EXPECT_EQ(LOKREC(kData, ISAM_LOCK_NOWAIT, 333), ISAM_ERR_LOCKED) << c.name;
        // Address a + 16 is 32, where no record exists; a lock needs only an address.
        EXPECT_EQ(LOKREC(kData, ISAM_LOCK_NOWAIT, a + 16), 0) << c.name << ": other addresses stay free";
        (void)!write(toChild[1], "G", 1);
        if (c.release == Kill) {
            kill(pid, SIGKILL);
        }
        // The parent may try again only once the release has happened. A living child says so with
        // its R byte; for one that ends, waitpid gives the same certainty.
        if (c.release == Unlock || c.release == Close) {
            ASSERT_EQ(read(toParent[0], &state, 1), 1);
        } else {
            waitpid(pid, nullptr, 0);
        }
        EXPECT_EQ(LOKREC(kData, ISAM_LOCK_NOWAIT, a), 0) << c.name;
        EXPECT_EQ(LOKREC(kData, ISAM_LOCK_NOWAIT, 333), 0) << c.name;
        if (c.release == Unlock || c.release == Close) {
            (void)!write(toChild[1], "G", 1);
            // The child is let go only after the second attempt, so the locks were freed by the
            // call under test and not by the end of the process.
            waitpid(pid, nullptr, 0);
        }
        // Drops the parent's own locks and open file before the next round forks.
        CLISAM();
        for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
            close(fd);
    }
}

TEST_F(IsamTest, LocksBelongToTheOpenFileNotTheProcess) {
    createFiles();
    long a = addRecord("0001", "SMITH");
    // The same data file under a second number is a second holder, as another program would be.
    ASSERT_EQ(OPNFIL(9, data.c_str(), ISAM_SHARED), 0);
    EXPECT_EQ(LOKREC(kData, ISAM_LOCK_NOWAIT, a), 0);
    EXPECT_EQ(LOKREC(kData, ISAM_LOCK_NOWAIT, a), 0) << "the holder may ask again";
    EXPECT_EQ(LOKREC(9, ISAM_LOCK_NOWAIT, a), ISAM_ERR_LOCKED);
    // Classic POSIX record locks of a process vanish when it closes any descriptor of the file.
    // This close and the refusal two steps later show that the kit's locks do not.
    EXPECT_EQ(CLSFIL(9, 3), 0);
    EXPECT_EQ(OPNFIL(9, data.c_str(), ISAM_SHARED), 0);
    EXPECT_EQ(LOKREC(9, ISAM_LOCK_NOWAIT, a), ISAM_ERR_LOCKED) << "closing another descriptor keeps the lock";
    EXPECT_EQ(LOKREC(kData, ISAM_LOCK_FREE, a), 0);
    EXPECT_EQ(LOKREC(9, ISAM_LOCK_NOWAIT, a), 0);
    EXPECT_FALSE(std::filesystem::exists(data + ".lck")) << "locks live on the data file itself";
}

// Locks of neighbouring records are one range to the kernel: freeing the middle one frees it
// alone, and an address between records is a lock of its own, not a record's.
TEST_F(IsamTest, NeighbouringRecordsAndAddressesBetweenThemLockApart) {
    createFiles();
    const long a1 = addRecord("0001", "SMITH");
    const long a2 = addRecord("0002", "JONES");
    const long a3 = addRecord("0003", "BROWN");
    ASSERT_EQ(a2 - a1, a3 - a2);
    // With records at 16, 32 and 48 this is 32 / 16 = 2, an address that equals a2's record
    // number. If a lock were kept under the bare number, address 2 and the record at 32 would
    // collide.
    const long between = a2 / (a2 - a1); // the record number of a2, as an address
    ASSERT_EQ(OPNFIL(9, data.c_str(), ISAM_SHARED), 0);
    for (long a : {a1, a2, a3})
        ASSERT_EQ(LOKREC(kData, ISAM_LOCK_NOWAIT, a), 0);
    ASSERT_EQ(LOKREC(kData, ISAM_LOCK_FREE, a2), 0);
    EXPECT_EQ(LOKREC(9, ISAM_LOCK_NOWAIT, a1), ISAM_ERR_LOCKED);
    EXPECT_EQ(LOKREC(9, ISAM_LOCK_NOWAIT, a3), ISAM_ERR_LOCKED);
    // File 9 now holds a2, so the next request, for address 2 through the other number, would be
    // refused if the two shared a lock.
    EXPECT_EQ(LOKREC(9, ISAM_LOCK_NOWAIT, a2), 0);
    EXPECT_EQ(LOKREC(kData, ISAM_LOCK_NOWAIT, between), 0) << "an address between records is not a record's lock";
    EXPECT_EQ(LOKREC(kData, ISAM_LOCK_NOWAIT, a1 + 1), 0);
    EXPECT_EQ(LOKREC(9, ISAM_LOCK_NOWAIT, a1 + 1), ISAM_ERR_LOCKED);
}

TEST_F(IsamTest, SecondCopyOfTheKitInOneProcessIsAnotherHolder) {
    createFiles();
    long a = addRecord("0001", "SMITH");
    // RTLD_NOW resolves the library's symbols at load, so a missing one fails here; RTLD_LOCAL
    // keeps them out of the lookup of libraries loaded later.
    void* probe = dlopen(QOR_ISAM_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(probe, nullptr) << dlerror();
    auto start = reinterpret_cast<int (*)()>(dlsym(probe, "probe_start"));
    auto lock = reinterpret_cast<int (*)(const char*, long)>(dlsym(probe, "probe_lock"));
    auto stop = reinterpret_cast<int (*)()>(dlsym(probe, "probe_stop"));
    ASSERT_TRUE(start && lock && stop);
    // An answer of 0 while the fixture's instance runs shows separate state; a shared one would
    // give ISAM_ERR_RUNNING.
    EXPECT_EQ(start(), 0) << "the library's kit starts its own instance";
    ASSERT_EQ(LOKREC(kData, ISAM_LOCK_NOWAIT, a), 0);
    EXPECT_EQ(lock(data.c_str(), a), ISAM_ERR_LOCKED);
    EXPECT_EQ(LOKREC(kData, ISAM_LOCK_FREE, a), 0);
    EXPECT_EQ(lock(data.c_str(), a), 0);
    // The successful probe call keeps its lock until stop, so the roles are now reversed and the
    // program is the one refused.
    EXPECT_EQ(LOKREC(kData, ISAM_LOCK_NOWAIT, a), ISAM_ERR_LOCKED);
    EXPECT_EQ(stop(), 0);
    EXPECT_EQ(LOKREC(kData, ISAM_LOCK_NOWAIT, a), 0) << "closing the library's instance frees its locks";
    EXPECT_EQ(INTISAM(8, 8, 4), ISAM_ERR_RUNNING) << "the program's instance runs on";
    dlclose(probe);
}

// The hook is a plain function without a context argument, so its log has to live outside the
// test. The test clears it before installing the hook.
std::vector<std::string> g_changes;
void recordChange(const char* file, long address, const char* type) {
    // Only the last part of the path is logged, as the temporary folder's path is not known to the
    // expected lines: a write gives "WRTREC paytest.01 16".
    g_changes.push_back(std::string(type) + " " + std::filesystem::path(file).filename().string() + " " +
                        std::to_string(address));
}

TEST_F(IsamTest, ChangeHookSeesEverySuccessfulWriteAndDelete) {
    createFiles();
    std::string var = folder.file("varfile.01");
    ASSERT_EQ(CREDAT(5, var.c_str(), 4, 0, ISAM_SHARED | ISAM_VARIABLE), 0);
    g_changes.clear();
    isam_setChangeHook(recordChange);
    long a = NEWREC(kData);
    ASSERT_EQ(WRTREC(kData, a, "0001SMITH       "), 0);
    long v = NEWVREC(5, 6);
    ASSERT_EQ(WRTVREC(5, v, "abcdef", 6), 0);
    ASSERT_EQ(RETVREC(5, v), 0);
    ASSERT_EQ(RETREC(kData, a), 0);
    // These two calls fail because the record is already returned. They must add nothing to the
    // log, nor do NEWREC and NEWVREC, so six successful calls leave four lines.
    EXPECT_NE(WRTREC(kData, a, "0001SMITH       "), 0);
    EXPECT_NE(RETREC(kData, a), 0);
    std::vector<std::string> expected = {
        "WRTREC paytest.01 " + std::to_string(a), "WRTVREC varfile.01 " + std::to_string(v),
        "RETVREC varfile.01 " + std::to_string(v), "RETREC paytest.01 " + std::to_string(a)};
    EXPECT_EQ(g_changes, expected);
}

TEST_F(IsamTest, BusyFileIsAnErrorNotAHang) {
    createFiles();
    long a = addRecord("0001", "SMITH");
    // Set before the files are reopened, so the new connection is made with the short wait in
    // force. TearDown puts 5000 back.
    isam_setBusyTimeout(50);
    CLISAM();
    ASSERT_EQ(INTISAM(8, 16, 4), 0);
    ASSERT_EQ(OPNFIL(kData, data.c_str(), ISAM_SHARED), 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(data.c_str(), &other), SQLITE_OK);
    // In SQLite's rollback-journal mode an exclusive transaction shuts out readers as well as
    // writers, which is why READREC fails here too.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    char buf[16];
    EXPECT_EQ(READREC(kData, a, buf), ISAM_ERR_READ);
    EXPECT_EQ(WRTREC(kData, a, "0001SMYTH       "), ISAM_ERR_WRITE);
    // NEWREC has no error code to return, only an address, so 0 stands for the failure.
    EXPECT_EQ(NEWREC(kData), 0);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(readImage(a), "0001SMITH       ");
}

TEST_F(IsamTest, FilesAreSelfContainedBetweenCalls) {
    createFiles();
    addRecord("0001", "SMITH");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(data.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    // WAL mode is recorded in the database file, so this separate connection would report it. In
    // "delete" mode the journal is removed when a transaction ends, and a copy of the one file is
    // complete between calls.
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "delete");
    sqlite3_finalize(s);
    sqlite3_close(db);
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        EXPECT_FALSE(std::filesystem::exists(data + suffix)) << suffix;
}

// Returns the command's standard output followed by "rc=" and its exit code, so one comparison
// checks both. If popen fails the result has no "rc=" at all and matches no expected text.
// Standard error is not captured.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int status = pclose(p);
    return out + "rc=" + std::to_string(WEXITSTATUS(status));
}

TEST_F(IsamTest, WalkSeesWhatAnotherProgramChangesAhead) {
    createFiles();
    long addr[6];
    for (int i = 1; i <= 5; ++i)
        addr[i] = addRecord("00" + std::to_string(i) + "0", "NAME");
    // QOR_PROGRAM_DIR must be set in the environment to the directory that holds qorkit.
    std::string kit = std::string(std::getenv("QOR_PROGRAM_DIR")) + "/qorkit";
    char found[4];
    ASSERT_EQ(FRSKEY(kKey, found), addr[1]);
    ASSERT_EQ(NXTKEY(kKey, found), addr[2]);
    // Keys run 0010, 0020 up to 0050 and the walk stands on 0020. One change puts 0025 right ahead
    // of it and the other removes 0030 behind that, so a next entry remembered from before would
    // be wrong both times.
    ASSERT_EQ(system((kit + " add " + data + " 0025 " + index + " 0025 >/dev/null").c_str()), 0);
    ASSERT_EQ(
        system((kit + " delete " + data + " " + std::to_string(addr[3]) + " " + index + " 0030").c_str()), 0);
    long added = NXTKEY(kKey, found);
    EXPECT_EQ(std::string(found, 4), "0025");
    // The new record lies between others by key but after them by address, since a new record
    // takes a new number.
    EXPECT_GT(added, addr[5]);
    EXPECT_EQ(NXTKEY(kKey, found), addr[4]);
    EXPECT_EQ(PRVKEY(kKey, found), added);
    EXPECT_EQ(PRVKEY(kKey, found), addr[2]);
}

// Another program's write of a record image, straight through SQLite as any other connection.
void rewriteElsewhere(const std::string& file, long number, const std::string& image) {
    // Takes a record number, not an address, so callers divide by the record length: 48 / 16 = 3.
    // The statement commits on its own when stepped. It bypasses the kit, so no hook runs and the
    // image may have any length. A number that matches no row also ends in SQLITE_DONE.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE rec SET img=?2 WHERE n=?1", -1, &s, nullptr), SQLITE_OK);
    sqlite3_bind_int64(s, 1, number);
    sqlite3_bind_blob(s, 2, image.data(), static_cast<int>(image.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

TEST_F(IsamTest, AddressWalkReadsWhatIsCommittedMeanwhile) {
    createFiles();
    std::vector<long> addr;
    for (int i = 0; i < 40; ++i)
        addr.push_back(addRecord(std::to_string(1000 + i), "NAME"));
    // A nonzero value that stands for the file's committed content: equal values mean nothing was
    // written in between. Zero is kept for when there is no answer to give.
    const unsigned long long before = isam_fileVersion(kData);
    EXPECT_NE(before, 0u);
    // Starting from 0 gives the first record; after that the address last handed is passed back,
    // so the caller carries the position.
    long a = isam_nextRecord(kData, 0);
    ASSERT_EQ(a, addr[0]);
    EXPECT_EQ(readImage(a).substr(0, 4), "1000");
    a = isam_nextRecord(kData, a);
    EXPECT_EQ(isam_fileVersion(kData), before) << "reads change nothing";

    // Another program rewrites a record the read-ahead holds, deletes one and adds one.
    rewriteElsewhere(data, addr[2] / 16, "OTHER PROGRAM!!!");
    std::string kit = std::string(std::getenv("QOR_PROGRAM_DIR")) + "/qorkit";
    ASSERT_EQ(system((kit + " delete " + data + " " + std::to_string(addr[3]) + " " + index + " 1003").c_str()), 0);
    ASSERT_EQ(system((kit + " add " + data + " 9999 " + index + " 9999 >/dev/null").c_str()), 0);
    EXPECT_NE(isam_fileVersion(kData), before);
    EXPECT_EQ(readImage(a).substr(0, 4), "1001");
    a = isam_nextRecord(kData, a);
    EXPECT_EQ(readImage(a), "OTHER PROGRAM!!!");
    a = isam_nextRecord(kData, a);
    EXPECT_EQ(a, addr[4]) << "the deleted record is skipped";

    // This program's own writes: outside a group, inside one, and one taken back.
    std::string mine = "1005MINE        ";
    ASSERT_EQ(WRTREC(kData, addr[5], mine.data()), 0);
    EXPECT_EQ(isam_nextRecord(kData, a), addr[5]);
    EXPECT_EQ(readImage(addr[5]), mine);
    ASSERT_EQ(isam_beginGroup(), 0);
    std::string grouped = "1006GROUPED     ";
    ASSERT_EQ(WRTREC(kData, addr[6], grouped.data()), 0);
    EXPECT_EQ(isam_fileVersion(kData), 0u) << "nothing to tell while the group has written the file";
    // The walk continues inside the group and must show its uncommitted image, so reads have to go
    // where the pending write is visible.
    EXPECT_EQ(isam_nextRecord(kData, addr[5]), addr[6]);
    EXPECT_EQ(readImage(addr[6]), grouped);
    EXPECT_EQ(isam_nextRecord(kData, addr[6]), addr[7]);
    EXPECT_EQ(readImage(addr[7]).substr(0, 4), "1007");
    ASSERT_EQ(isam_abortGroup(), 0);
    // Asks for the same record again from the same place; an image kept from inside the group
    // would still read GROUPED.
    EXPECT_EQ(isam_nextRecord(kData, addr[5]), addr[6]);
    EXPECT_EQ(readImage(addr[6]).substr(0, 8), "1006NAME") << "the aborted write is gone";

    // The whole walk: every record once, the other program's last.
    std::vector<std::string> seen;
    for (long w = isam_nextRecord(kData, 0); w != 0; w = isam_nextRecord(kData, w))
        seen.push_back(readImage(w).substr(0, 4));
    // Forty were added, one was deleted and one came from qorkit, which makes 40 again. Index 3
    // holds 1004 because 1003 is the one missing.
    ASSERT_EQ(seen.size(), 40u);
    EXPECT_EQ(seen[2], "OTHE");
    EXPECT_EQ(seen[3], "1004");
    EXPECT_EQ(seen.back(), "9999");
    // The starting address need not belong to a record; past the last one the walk simply ends.
    EXPECT_EQ(isam_nextRecord(kData, addr[39] + 16 * 100), 0);

    // Reads of consecutive records read ahead too, and see what is committed meanwhile.
    EXPECT_EQ(readImage(addr[10]).substr(0, 4), "1010");
    EXPECT_EQ(readImage(addr[11]).substr(0, 4), "1011");
    rewriteElsewhere(data, addr[12] / 16, "REWRITTEN AGAIN!");
    EXPECT_EQ(readImage(addr[12]), "REWRITTEN AGAIN!");
    EXPECT_EQ(readImage(addr[13]).substr(0, 4), "1013");
}

// A walk by another key reads records out of order, and searches climb through an index one
// employee after another: both are answered from blocks and runs fetched ahead, which must show
// every change committed meanwhile, by this program or another.
TEST_F(IsamTest, ReadsOutOfOrderAndClimbingSearchesSeeWhatIsCommittedMeanwhile) {
    createFiles();
    constexpr int kCount = 600;
    std::vector<long> addr;
    // One group around the 600 additions makes a single commit per file of what would otherwise be
    // many.
    ASSERT_EQ(isam_beginGroup(), 0);
    for (int i = 0; i < kCount; ++i)
        addr.push_back(addRecord(std::to_string(2000 + 2 * i), "NAME"));
    ASSERT_EQ(isam_commitGroup(), 0);
    // Only the record is returned, and its key 2602 stays in the index, as RETREC knows nothing of
    // indexes. The searches below do not reach that key.
    const long gone = addr[301];
    ASSERT_EQ(RETREC(kData, gone), 0);
    // 7 and 600 share no factor, so step * 7 % 600 hits each index once: 0, 7, 14 up to 595, then
    // 2, 9 and so on.
    auto order = [](int step) { return step * 7 % kCount; }; // every record once, out of order
    char buf[17] = {};
    for (int step = 0; step < kCount; ++step) {
        const int i = order(step);
        if (addr[static_cast<size_t>(i)] == gone) {
            EXPECT_NE(READREC(kData, gone, buf), 0);
            EXPECT_EQ(isam_error(), ISAM_ERR_BAD_ADDRESS);
            continue;
        }
        ASSERT_EQ(readImage(addr[static_cast<size_t>(i)]).substr(0, 4), std::to_string(2000 + 2 * i)) << i;
    }

    rewriteElsewhere(data, addr[450] / 16, "OTHER PROGRAM!!!");
    EXPECT_EQ(readImage(addr[450]), "OTHER PROGRAM!!!");
    const std::string mine = "2200MINE        ";
    ASSERT_EQ(WRTREC(kData, addr[100], mine.data()), 0);
    EXPECT_EQ(readImage(addr[100]), mine);
    EXPECT_EQ(readImage(addr[7]).substr(0, 4), "2014");
    ASSERT_EQ(isam_beginGroup(), 0);
    const std::string grouped = "2202GROUPED     ";
    ASSERT_EQ(WRTREC(kData, addr[101], grouped.data()), 0);
    EXPECT_EQ(readImage(addr[101]), grouped);
    ASSERT_EQ(isam_abortGroup(), 0);
    EXPECT_EQ(readImage(addr[101]).substr(0, 8), "2202NAME") << "the aborted write is gone";

    // Climbing searches, for keys present and between them.
    for (int i = 0; i < 200; ++i) {
        // Keys are the even numbers from 2000, so the odd number after a present key is missing
        // and its next higher key belongs to the following record.
        const std::string present = std::to_string(2000 + 2 * i), between = std::to_string(2001 + 2 * i);
        ASSERT_EQ(EQLKEY(kKey, present.data()), addr[static_cast<size_t>(i)]) << present;
        ASSERT_EQ(EQLKEY(kKey, between.data()), 0) << between;
        char found[5] = {};
        ASSERT_EQ(GTEKEY(kKey, between.data(), found), addr[static_cast<size_t>(i) + 1]) << between;
        EXPECT_EQ(std::string(found), std::to_string(2002 + 2 * i));
        ASSERT_EQ(GTKEY(kKey, present.data(), found), addr[static_cast<size_t>(i) + 1]) << present;
    }
    std::string kit = std::string(std::getenv("QOR_PROGRAM_DIR")) + "/qorkit";
    // The last search ended on 2400, so 2401 and 2404 fall just ahead of it, where entries fetched
    // earlier would hide the addition and still show the deletion.
    ASSERT_EQ(system((kit + " add " + data + " 2401 " + index + " 2401 >/dev/null").c_str()), 0);
    ASSERT_EQ(
        system((kit + " delete " + data + " " + std::to_string(addr[202]) + " " + index + " 2404").c_str()), 0);
    EXPECT_EQ(EQLKEY(kKey, "2400"), addr[200]);
    EXPECT_NE(EQLKEY(kKey, "2401"), 0) << "a key another program added inside the run";
    EXPECT_EQ(EQLKEY(kKey, "2404"), 0) << "a key another program deleted";
    char found[5] = {};
    // 2402 lies below the target and 2404 is deleted, so the search lands on 2406, which is record
    // 203.
    EXPECT_EQ(GTEKEY(kKey, "2403", found), addr[203]);
    EXPECT_EQ(NXTKEY(kKey, found), addr[204]) << "a walk goes on from the entry found";
    EXPECT_EQ(GTEKEY(kKey, "9999", found), 0);
}

// Not built on the fixture, so no instance runs in this process until the lock check starts one.
// With 12-byte records the two addresses are 12 and 24.
TEST(QorKit, CreatesAddsListsDumpsAndLocks) {
    const char* dir = std::getenv("QOR_PROGRAM_DIR");
    ASSERT_NE(dir, nullptr);
    std::string kit = std::string(dir) + "/qorkit";
    TempFolder folder;
    std::string d = folder.file("paymast.01"), k = folder.file("payidx.01"), n = folder.file("payname.01");
    EXPECT_EQ(run(kit + " create-data " + d + " 12"), "rc=0");
    EXPECT_EQ(run(kit + " create-index " + k + " 4"), "rc=0");
    EXPECT_EQ(run(kit + " create-index " + n + " 12 dup"), "rc=0");
    EXPECT_EQ(run(kit + " add " + d + " 0002JONES " + k + " 0002 " + n + " JONES"), "12\nrc=0");
    EXPECT_EQ(run(kit + " add " + d + " 0001SMITH " + k + " 0001 " + n + " SMITH"), "24\nrc=0");
    // The unique key 0001 already exists, so the add fails after a record was asked for; the count
    // that follows shows that the record was taken back too.
    EXPECT_EQ(run(kit + " add " + d + " 0003X " + k + " 0001 " + n + " X"), "rc=1");
    EXPECT_EQ(run(kit + " count " + d), "2\nrc=0") << "a refused add leaves nothing";
    EXPECT_EQ(run(kit + " keys " + k), "0001\t24\n0002\t12\nrc=0");
    // Shows the layout of a duplicates key: 8 bytes of text, then the address in 4 bytes with the
    // highest first, so 24 appears as 00 00 00 18 and byte order equals address order.
    EXPECT_EQ(run(kit + " keys " + n),
              "JONES   \\x00\\x00\\x00\\x0C\t12\nSMITH   \\x00\\x00\\x00\\x18\t24\nrc=0");
    EXPECT_EQ(run(kit + " dump " + d + " 24"), "0001SMITH   \nrc=0");
    EXPECT_EQ(run(kit + " dump " + d + " 25 2>/dev/null"), "rc=1");
    // The lock ends with the qorkit process, which is why this process can take the same address
    // below.
    EXPECT_EQ(run(kit + " lock " + d + " 24"), "granted\nrc=0");

    ASSERT_EQ(INTISAM(8, 16, 4), 0);
    ASSERT_EQ(OPNFIL(1, d.c_str(), ISAM_SHARED), 0);
    ASSERT_EQ(LOKREC(1, ISAM_LOCK_NOWAIT, 24), 0);
    // Exit code 2 means refused by another holder, distinct from 1 for a failed command.
    EXPECT_EQ(run(kit + " lock " + d + " 24"), "refused\nrc=2");
    CLISAM();
    EXPECT_EQ(run(kit + " delete " + d + " 24 " + k + " 0001"), "rc=0");
    EXPECT_EQ(run(kit + " keys " + k), "0002\t12\nrc=0");
}

} // namespace

TEST(QorKit, AddsToAVariableLengthFile) {
    const char* dir = std::getenv("QOR_PROGRAM_DIR");
    ASSERT_NE(dir, nullptr);
    std::string kit = std::string(dir) + "/qorkit";
    TempFolder folder;
    std::string v = folder.file("v.01");
    EXPECT_EQ(run(kit + " create-data " + v + " 0 var"), "rc=0");
    // The add command is not told that the file is of variable length. The address is 1, where the
    // first record of a 12-byte fixed file got 12, so addresses here are not multiples of a
    // length.
    EXPECT_EQ(run(kit + " add " + v + " hello"), "1\nrc=0") << "the variable flag is the file's";
    EXPECT_EQ(run(kit + " count " + v), "1\nrc=0");
}

TEST_F(IsamTest, WalkHandsEveryRecordAsCommittedBatchAfterBatch) {
    createFiles();
    std::vector<long> addr;
    ASSERT_EQ(isam_beginGroup(), 0);
    // Keys run from 1000 to 5099 and so stay 4 digits long, as the unique index requires.
    for (int i = 0; i < 4100; ++i) // more than a batch
        addr.push_back(addRecord(std::to_string(1000 + i), "NAME"));
    ASSERT_EQ(isam_commitGroup(), 0);
    ASSERT_EQ(RETREC(kData, addr[4]), 0);
    rewriteElsewhere(data, addr[2] / 16, "OTHER PROGRAM!!!");
    rewriteElsewhere(data, addr[3] / 16, "LONGER THAN THE RECORD");
    // Copies the image inside the callback, using the size handed with it, so the result does not
    // depend on the walk's memory afterwards. Returning true asks for the next record.
    auto walked = [](int file) {
        std::vector<std::pair<long, std::string>> seen;
        EXPECT_EQ(isam_walkRecords(file, [&](long a, const char* image, size_t size) {
                      seen.emplace_back(a, std::string(image, size));
                      return true;
                  }),
                  0);
        return seen;
    };
    std::vector<std::pair<long, std::string>> seen = walked(kData);
    ASSERT_EQ(seen.size(), addr.size() - 1) << "the deleted record is not handed";
    // Two positions are kept because the deleted record has no counterpart in the walk: from index
    // 5 on, at trails i by one.
    for (size_t i = 0, at = 0; i < addr.size(); ++i) {
        if (i == 4)
            continue;
        ASSERT_EQ(seen[at].first, addr[i]) << i;
        ASSERT_EQ(seen[at].second, readImage(addr[i])) << i << " as READREC copies it";
        ++at;
    }
    EXPECT_EQ(seen[2].second, "OTHER PROGRAM!!!");
    // The stored image has 22 bytes; the walk hands the first 16, as READREC does.
    EXPECT_EQ(seen[3].second, "LONGER THAN THE ") << "cut at the record length";

    // The visitor stops the walk; a file not open is told.
    int visits = 0;
    // The callback answers true twice and false on the third visit. Stopping that way is no error,
    // so the walk still returns 0.
    EXPECT_EQ(isam_walkRecords(kData, [&](long, const char*, size_t) { return ++visits < 3; }), 0);
    EXPECT_EQ(visits, 3);
    EXPECT_EQ(isam_walkRecords(9, [](long, const char*, size_t) { return true; }), ISAM_ERR_NOT_OPEN);

    // Inside a group the walk sees the group's own writes; a variable-length record comes whole.
    ASSERT_EQ(isam_beginGroup(), 0);
    const std::string grouped = "1006GROUPED     ";
    ASSERT_EQ(WRTREC(kData, addr[6], grouped.data()), 0);
    // Position 5 holds addr[6], since the deleted addr[4] is left out.
    EXPECT_EQ(walked(kData)[5].second, grouped);
    ASSERT_EQ(isam_abortGroup(), 0);
    EXPECT_EQ(walked(kData)[5].second.substr(0, 8), "1006NAME");
    ASSERT_EQ(CREDAT(5, folder.file("varfile.01").c_str(), 4, 0, ISAM_SHARED | ISAM_VARIABLE), 0);
    const long v = NEWVREC(5, 6);
    ASSERT_EQ(WRTVREC(5, v, "abcdef", 6), 0);
    const std::vector<std::pair<long, std::string>> variable = walked(5);
    ASSERT_EQ(variable.size(), 1u);
    // The record has 6 bytes although the file was created with 4, so the walk must take the size
    // from the record and not from the file.
    EXPECT_EQ(variable[0], std::make_pair(v, std::string("abcdef")));
}
