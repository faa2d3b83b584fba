// The table class over kit groups, tried as a power cut would: programs killed at random instants
// and at every single step of a write, a full disk, and the kit's check and repair.

#include "ctreedb.h"
#include "flatrecordfile.h"
#include "isam.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// A variable-length table with three keys: a unique id, duplicate names, a unique serial.
const FieldDef kVarFields[] = {{0, '@', "dummy"},     {8, '@', "Id"},         {8, '@', "Serial"},
                               {10, '@', "Name"},     {5, 'B', "Value Size"}, {4, '^', "Value"}};
// Each segment gives a field's index, its offset and its length: Id fills bytes 0 to 7, Serial 8
// to 15 and Name 16 to 25. The name key is 14 long for a segment of 10, four more than the name
// itself, and the hand-made key given to DELCHK in the last test has to have that length too.
const KeyDef kVarKeys[] = {
    {0, 0, 0, "dummy", {}},
    {8, KeyUnique, 1, "crashvar_id", {{1, 0, 8}}},
    {14, KeyDuplicates, 1, "crashvar_name", {{3, 16, 10}}},
    {8, KeyUnique, 1, "crashvar_serial", {{2, 8, 8}}},
};
// The two counts leave out the dummy entries. The third number is the record length, 6 + 10 + 3000
// = 3016 for the fixed table below, and -1 here because the length varies.
const FieldTable kVarTable = {5, 3, -1, kVarFields, kVarKeys};

// The tests pass the file numbers 70 to 73 straight to the kit, as in DATENT(70) or DELCHK(72), so
// a change here has to be made there as well. Creation is switched on because each test starts in
// an empty folder.
class VarTable : public CQOR_CtreeDB {
public:
    VarTable() {
        SetFile(70, "crashvar");
        SetFieldTable(&kVarTable);
        AddKey(71, &kVarKeys[1], "Crash Id Key");
        AddKey(72, &kVarKeys[2], "Crash Name Key");
        AddKey(73, &kVarKeys[3], "Crash Serial Key");
        SetCreateWhenMissing(true);
    }
};

// A fixed table of large records with two keys: every new record takes new pages.
const FieldDef kFixFields[] = {{0, '@', "dummy"}, {6, '@', "Id"}, {10, '@', "Name"}, {3000, '@', "Notes"}};
const KeyDef kFixKeys[] = {
    {0, 0, 0, "dummy", {}},
    {6, KeyUnique, 1, "crashfix_id", {{1, 0, 6}}},
    {14, KeyDuplicates, 1, "crashfix_name", {{2, 6, 10}}},
};
const FieldTable kFixTable = {3, 2, 3016, kFixFields, kFixKeys};

class FixTable : public CQOR_CtreeDB {
public:
    FixTable() {
        // The numbers 80 to 82 keep clear of those of VarTable, as some tests have both tables
        // open in one process.
        SetFile(80, "crashfix");
        SetFieldTable(&kFixTable);
        AddKey(81, &kFixKeys[1], "Fixed Id Key");
        AddKey(82, &kFixKeys[2], "Fixed Name Key");
        SetCreateWhenMissing(true);
    }
};

// A forked child fills its own copy of this list, so what it gathers has to go through a file
// before the parent can see it.
std::vector<std::string> g_reported;
int reportToCaller(const char* name, int kind, const char*) {
    g_reported.push_back(std::to_string(kind) + ":" + name);
    return 1;
}

// Returns what the command printed with its exit code added, so one comparison covers both: a
// check without faults gives "ok", a line end and "rc=0". A command that could not be started or
// was killed gives rc=-1.
std::string run(const std::string& command) {
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    size_t n;
    while (p && (n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    int status = p ? pclose(p) : -1;
    return out + "rc=" + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// Needs QOR_PROGRAM_DIR in the environment, naming the folder that holds the qorkit program.
std::string kitTool() {
    return std::string(std::getenv("QOR_PROGRAM_DIR")) + "/qorkit";
}

// Runs the body in a forked child and returns the raw wait status, so the caller can tell an exit
// code from a kill. The callers close the kit with CLISAM beforehand, so that the child opens the
// files for itself. It leaves through _exit and so never returns into the test program.
template <typename Body>
int inChild(Body body) {
    pid_t pid = fork();
    if (pid == 0) {
        int rc = body();
        CLISAM();
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Only SIGKILL stands for the power cut; a child ended by another signal, such as a segmentation
// fault, has to fail the test.
bool killed(int status) {
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

class TableGroupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_session;
        g_session.winBasePath = folder.path().string();
        g_reported.clear();
    }
    void TearDown() override {
        CLISAM();
        g_session = saved;
    }

    // The data file comes first and its indexes after it, each with the client suffix .01 added
    // here. The tool runs as a process of its own, so it judges the files and not what the test
    // holds in memory.
    std::string check(const char* stem, std::vector<const char*> indexes) {
        std::string command = kitTool() + " check " + folder.file(std::string(stem) + ".01");
        for (const char* i : indexes)
            command += " " + folder.file(std::string(i) + ".01");
        return run(command);
    }
    std::string checkVar() { return check("crashvar", {"crashvar_id", "crashvar_name", "crashvar_serial"}); }
    std::string checkFix() { return check("crashfix", {"crashfix_id", "crashfix_name"}); }

    SessionEnvironment saved;
    TempFolder folder;
    ScriptedMessages messages;
};

// The value repeats the last character of the id, so a record can be judged by itself later: id
// 00012347 with size 3 gets the value 777. The size must be at least 1, since inspect takes an
// empty value for a damaged record.
void fillVar(VarTable& t, const std::string& id, const std::string& serial, const std::string& name, size_t size) {
    t.ClearFields();
    t.SetField(1, id.c_str());
    t.SetField(2, serial.c_str());
    t.SetField(3, name.c_str());
    t.SetField(5, std::string(size, id.back()).c_str());
}

// The child's endless work: adds, rewrites that grow and shrink, deletes, and payments that put
// a record and a slot of each of two flat files in one group.
// readyFd hears one byte once the files are open (recovery of the last kill's group done), then
// one after each write the worker has finished.
[[noreturn]] void workForever(const std::string& dir, unsigned seed, int readyFd) {
    std::mt19937 rng(seed);
    VarTable t;
    t.SetErrorCallback(reportToCaller);
    if (!t.OpenFiles(dir.c_str(), "01"))
        _exit(20);
    // The header line holds the number of payments so far, 0 in a new file. A slot has 16 bytes,
    // just what "payment " and eight digits fill.
    CFlatRecordFile cheques, deposits;
    if (cheques.open(dir + "paychl.01", 16, "0\n") != CFlatRecordFile::Opened ||
        deposits.open(dir + "paydepb.01", 16, "0\n") != CFlatRecordFile::Opened)
        _exit(21);
    if (write(readyFd, "r", 1) != 1)
        _exit(24);
    char serial[16];
    // The parent stops reading after a few bytes, so a blocking write would stall the worker once
    // the pipe was full. The parent keeps its end open until the kill, so these writes do not
    // raise SIGPIPE.
    fcntl(readyFd, F_SETFL, O_NONBLOCK);
    for (long n = 0;; ++n) {
        // The byte for a finished write is sent at the start of the next round, which also covers
        // the payments, as they leave their round by continue.
        if (n > 0)
            (void)!write(readyFd, "w", 1);
        std::snprintf(serial, sizeof serial, "%08x", static_cast<unsigned>(rng()));
        // Of the ten values, 0 to 3 add, 4 to 7 rewrite, 8 deletes and 9 makes a payment. A
        // rewrite or delete that finds no record to work on becomes an add.
        int op = static_cast<int>(rng() % 10);
        char id[16];
        std::snprintf(id, sizeof id, "%08u", static_cast<unsigned>(rng() % 100000));
        if (op == 9) {
            // The next number is read from the file and not kept in memory, so a new worker goes
            // on after the last payment that survived the kill.
            long k = cheques.readHeader(1)[0] + 1;
            char pid[32], slot[32];
            std::snprintf(pid, sizeof pid, "P%07ld", k);
            std::snprintf(slot, sizeof slot, "payment %08ld", k);
            // The record, the two slots and the two headers, five writes in all, belong to one
            // group. A kill before the commit has to undo them together, or inspect would find a
            // payment in one file and not in another.
            isam_beginGroup();
            fillVar(t, pid, serial, "PAYMENT", 30);
            bool good = t.WriteRecord(true) && cheques.writeSlot(static_cast<int>(k), slot) &&
                        deposits.writeSlot(static_cast<int>(k), slot) &&
                        cheques.writeHeader(std::to_string(k) + "\n") && deposits.writeHeader(std::to_string(k) + "\n");
            if (!good || isam_commitGroup() != 0)
                _exit(22);
            continue;
        }
        long a = t.FindKey(71, id, false, 0);
        // Payments must not be rewritten or deleted, because inspect compares them with the flat
        // files. Ids made of digits sort before those with a P, so the first key of the index is a
        // payment only when no other record is left.
        if (a == 0 || t.GetCurrentKey()[0] == 'P')
            a = t.FindKey(71, "");
        bool found = a != 0 && t.GetCurrentKey()[0] != 'P';
        if (!found || op < 4) {
            fillVar(t, id, serial, "N" + std::to_string(rng() % 50), 1 + rng() % 600);
            // The id key takes no duplicates, so an id that is already there is passed over
            // instead of ending the worker.
            if (t.FindKey(71, id) == 0 && !t.WriteRecord(true))
                _exit(23);
        } else if (op < 8) {
            t.ReadRecord(0);
            std::string keep = t.GetField(1);
            t.SetField(3, ("N" + std::to_string(rng() % 50)).c_str());
            // The new value has 1 to 900 characters against at most 600 in a new record, so
            // rewrites go both ways. It still repeats the last character of the id, as inspect
            // expects.
            t.SetField(5, std::string(1 + rng() % 900, keep.back()).c_str());
            if (!t.WriteRecord(false))
                _exit(24);
        } else {
            t.DeleteRecord();
        }
    }
}

// What a program sees after the kill, once it has opened the files: every fault found.
std::vector<std::string> inspect(const std::string& dir, std::map<long, std::string>& serials) {
    // A list is returned instead of failing at once, so the caller can add the number of the kill
    // to its message.
    std::vector<std::string> faults;
    VarTable t;
    t.SetErrorCallback(reportToCaller);
    if (!t.OpenFiles(dir.c_str(), "01"))
        return {"cannot open"};
    std::set<long> payments;
    for (long a = t.FindKey(71, ""); a != 0; a = t.FindNextKey(71, "")) {
        t.ReadRecord(0);
        std::string id = t.GetField(1), serial = t.GetField(2), value = t.GetField(5);
        // A whole record has a value made only of the id's last character and as long as field 4
        // says. A mix of old and new bytes, or a size from another version of the record, breaks
        // one of the two.
        if (value.empty() || value.find_first_not_of(id.back()) != std::string::npos ||
            t.GetFieldInt(4) != static_cast<int>(value.size()))
            faults.push_back("record " + id + " is not whole");
        // The map lives through all the kills and keeps the addresses of deleted records. A
        // rewrite leaves the serial alone, so a different serial at a known address means that the
        // address was given to a second record.
        auto [it, added] = serials.emplace(a, serial);
        if (!added && it->second != serial)
            faults.push_back("address " + std::to_string(a) + " given again");
        // P0000012 counts as payment 12, the number of its slot in both flat files.
        if (id[0] == 'P')
            payments.insert(std::atol(id.c_str() + 1));
    }
    t.CloseFiles();
    CLISAM();
    CFlatRecordFile cheques, deposits;
    cheques.open(dir + "paychl.01", 16, "0\n");
    deposits.open(dir + "paydepb.01", 16, "0\n");
    long k = cheques.readHeader(1)[0];
    if (deposits.readHeader(1)[0] != k)
        faults.push_back("the two flat files disagree on the payments");
    // The header says k payments were made, so the slots 1 to k must be filled in both files and
    // have their records in the table. The check after the loop looks the other way, for a record
    // numbered above k.
    for (long i = 1; i <= k; ++i) {
        char a[17] = {}, b[17] = {}, want[32];
        std::snprintf(want, sizeof want, "payment %08ld", i);
        cheques.readSlot(static_cast<int>(i), a);
        deposits.readSlot(static_cast<int>(i), b);
        if (std::string(a, 16) != want || std::string(b, 16) != want)
            faults.push_back("payment " + std::to_string(i) + " is missing from a flat file");
        if (!payments.count(i))
            faults.push_back("payment " + std::to_string(i) + " is missing from the table");
    }
    if (!payments.empty() && *payments.rbegin() > k)
        faults.push_back("a payment is in the table but not in the flat files");
    return faults;
}

TEST_F(TableGroupsTest, KilledAtRandomInstantsTheFilesStayInStep) {
    const char* more = std::getenv("QOR_CRASH_KILLS");
    // A missing, zero or unreadable count gives the usual 100 kills.
    int kills = more && std::atoi(more) > 0 ? std::atoi(more) : 100;
    std::mt19937 rng(24);
    std::map<long, std::string> serials;
    std::string dir = folder.dir();
    for (int i = 0; i < kills; ++i) {
        CLISAM();
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            // The child draws its seed from a copy of the generator. The parent's own draw for the
            // sleep below moves the original on, so the next worker gets a different seed.
            workForever(dir, static_cast<unsigned>(rng()), ready[1]);
        }
        // Without this the parent would hold a writing end itself, and the death of the worker
        // would not show as the end of the pipe but as a wait of two minutes.
        close(ready[1]);
        // Most kills fall while the worker writes, every other one after a few whole writes, however
        // slow a loaded machine makes its start and its syncs; every fifth may fall anywhere, the
        // open and its recovery included.
        if (i % 5 != 0) {
            // Kill 2 waits for four bytes, the opening and three writes; kill 3 waits for the
            // opening alone; kill 5 waits for nothing.
            size_t wanted = i % 2 == 0 ? 4 : 1, heard = 0;
            char bytes[8];
            while (heard < wanted) {
                pollfd p{ready[0], POLLIN, 0};
                // A timeout and the end of the pipe both give 0 here, and both fail the test. No
                // more is read than is still wanted, which is at most 4 of the 8 bytes of room.
                ssize_t got = poll(&p, 1, 120000) == 1 ? read(ready[0], bytes, wanted - heard) : 0;
                ASSERT_GT(got, 0) << "kill " << i << ": the worker stopped writing";
                heard += static_cast<size_t>(got);
            }
        }
        // The kill comes between 2 and 102 milliseconds later, so it can fall at any point of a
        // write.
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng() % 100000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(ready[0]);
        ASSERT_TRUE(killed(status)) << "kill " << i << ": the worker stopped by itself with " << status;
        std::vector<std::string> faults = inspect(dir, serials);
        // The message, and with it the call to front, is evaluated only when the expectation
        // fails, so the list is not empty then.
        EXPECT_TRUE(faults.empty()) << "kill " << i << ": " << faults.front();
        std::string checked = checkVar();
        // The later rounds build on these files, so the test stops at the first damage instead of
        // reporting it again after each kill.
        ASSERT_EQ(checked, "ok\nrc=0") << "kill " << i;
    }
    EXPECT_GT(serials.size(), 10u) << "the workers got work done between the kills";
}

// A kill at each step of a two-key new record, then of a variable rewrite that grows.
TEST_F(TableGroupsTest, AKillAtEachStepOfAWriteLeavesItWholeOrUndone) {
    std::string dir = folder.dir();
    {
        // Both tables are made in advance, so the steps counted later belong to a write and not to
        // the creation of files. The fixed table starts empty, the other with a single record
        // named OLD.
        FixTable f;
        ASSERT_TRUE(f.OpenFiles(dir.c_str(), "01"));
        VarTable v;
        ASSERT_TRUE(v.OpenFiles(dir.c_str(), "01"));
        fillVar(v, "00000001", "SERIAL01", "OLD", 10);
        ASSERT_TRUE(v.WriteRecord(true));
    }
    CLISAM();
    int newSteps = 0, moveSteps = 0;
    // The first step number beyond the end of the write lets the child finish, and that ends the
    // loop. The 100 is only a bound.
    for (int at = 1; at < 100; ++at) {
        int status = inChild([&] {
            FixTable f;
            if (!f.OpenFiles(dir.c_str(), "01"))
                return 20;
            f.ClearFields();
            f.SetField(1, "000042");
            f.SetField(2, "SMITH");
            f.SetField(3, "NOTES");
            // Set after the opening and the fields, just before the write, so that step 1 is the
            // first step of the write itself.
            isam_setCrashAt(at);
            return f.WriteRecord(true) ? 0 : 21;
        });
        ASSERT_TRUE(killed(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << at;
        // The tool sees the files before the test opens them again, so it has to cope by itself
        // with what the kill left.
        EXPECT_EQ(checkFix(), "ok\nrc=0") << "new record killed at step " << at;
        FixTable f;
        ASSERT_TRUE(f.OpenFiles(dir.c_str(), "01"));
        long count = DATENT(80);
        long found = f.FindKey(81, "000042");
        if (killed(status)) {
            // The record count and the id key must agree: no record and no key, or one record that
            // the key finds. A count of 1 without a key would be a write left half done.
            EXPECT_TRUE((count == 0 && found == 0) || (count == 1 && found != 0)) << at;
            if (found) {
                f.ReadRecord(1);
                EXPECT_STREQ(f.GetField(2), "SMITH") << at;
                // A record that survived the kill is taken out, as the next round needs an empty
                // table to add the same id again.
                f.DeleteRecord();
            }
            f.CloseFiles();
            CLISAM();
            ++newSteps;
            continue;
        }
        EXPECT_EQ(count, 1);
        f.CloseFiles();
        CLISAM();
        break;
    }
    for (int at = 1; at < 100; ++at) {
        int status = inChild([&] {
            VarTable v;
            if (!v.OpenFiles(dir.c_str(), "01") || v.FindKey(71, "00000001") == 0)
                return 20;
            v.ReadRecord(0);
            v.SetField(3, "NEW");
            // The value grows from 10 to 700 characters, so its length alone tells the new record
            // from the old one.
            v.SetField(5, std::string(700, '1').c_str());
            isam_setCrashAt(at);
            return v.WriteRecord(false) ? 0 : 21;
        });
        ASSERT_TRUE(killed(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << at;
        EXPECT_EQ(checkVar(), "ok\nrc=0") << "growing rewrite killed at step " << at;
        VarTable v;
        ASSERT_TRUE(v.OpenFiles(dir.c_str(), "01"));
        // A rewrite must not leave a second record behind, whichever version survived.
        EXPECT_EQ(DATENT(70), 1) << at;
        ASSERT_NE(v.FindKey(71, "00000001"), 0) << at;
        v.ReadRecord(1);
        std::string name = v.GetField(3);
        size_t size = std::strlen(v.GetField(5));
        // Name and size have to come from the same version: NEW with 10 characters would be a
        // record put together from both.
        EXPECT_TRUE((name == "OLD" && size == 10) || (name == "NEW" && size == 700)) << at << ": " << name;
        // The name changes with the rewrite, so its index must hold the key of the version that
        // was found.
        EXPECT_NE(v.FindKey(72, name.c_str()), 0) << at << ": the name key follows the record";
        if (!killed(status)) {
            EXPECT_EQ(name, "NEW");
            break;
        }
        if (name == "NEW") {
            // Whole already: back to the old one for the next step.
            fillVar(v, "00000001", "SERIAL01", "OLD", 10);
            v.FindKey(71, "00000001");
            v.ReadRecord(0);
            v.SetField(3, "OLD");
            v.SetField(5, std::string(10, '1').c_str());
            ASSERT_TRUE(v.WriteRecord(false));
        }
        v.CloseFiles();
        CLISAM();
        ++moveSteps;
    }
    EXPECT_GE(newSteps, 6) << "the record, its two keys, its image and the commit steps";
    EXPECT_GE(moveSteps, 8);
}

// The kit's error as the report of the first refused write reads it, "none" when every write
// found room, "skip: why" when no small file system could be mounted here.
std::string firstRefusalOnAFullDisk(const std::filesystem::path& place, size_t bytes, size_t valueSize) {
    std::filesystem::create_directories(place);
    // This file lies beside the mount point and not below it. It therefore has room when the small
    // disk is full, and the parent can still read it after the mount has gone with the child.
    const std::string out = place.string() + ".said";
    int status = 0;
    pid_t pid = fork();
    if (pid == 0) {
        auto say = [&](const std::string& text) {
            FILE* f = std::fopen(out.c_str(), "w");
            std::fputs(text.c_str(), f);
            std::fclose(f);
        };
        const std::string size = "size=" + std::to_string(bytes);
        // The child gets its own mount namespace and makes it private before mounting, so the
        // small disk is not seen by the parent and goes away when the child ends. This needs
        // rights that not every machine gives.
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", place.c_str(), "tmpfs", 0, size.c_str()) != 0) {
            // The exit code is 0 because a machine that does not allow the mount should skip the
            // test, not fail it.
            say(std::string("skip: a small tmpfs cannot be mounted here (") + std::strerror(errno) + ")");
            _exit(0);
        }
        std::string said = "none";
        VarTable t;
        t.SetErrorCallback([](const char* name, int kind, const char*) {
            // The kit's error number is read inside the callback, at the moment of the report,
            // before another kit call can change it.
            g_reported.push_back(std::to_string(kind) + ":" + name + ":" + std::to_string(isam_error()));
            return 1;
        });
        if (!t.OpenFiles((place.string() + "/").c_str(), "01"))
            _exit(20);
        // The id, serial and name alone take 26 bytes, so 20000 records need 520000 bytes, about
        // twice the largest disk tried. A result of "none" would therefore mean that a refusal was
        // missed.
        for (int n = 0; n < 20000; ++n) {
            char id[16];
            std::snprintf(id, sizeof id, "%08d", n);
            fillVar(t, id, id, std::string("N") + id, valueSize);
            if (!t.WriteRecord(true)) {
                // The first report counts, as it belongs to the failure itself.
                said = g_reported.empty() ? "refused unreported" : g_reported.front();
                break;
            }
        }
        say(said);
        CLISAM();
        _exit(0);
    }
    waitpid(pid, &status, 0);
    std::string said;
    if (FILE* f = std::fopen(out.c_str(), "r")) {
        char line[512] = {};
        if (std::fgets(line, sizeof line, f))
            said = line;
        std::fclose(f);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "child ended " + std::to_string(status);
}

TEST_F(TableGroupsTest, OnARealFullDiskEveryRefusalReportsTheKitsCodeWhateverTheSizes) {
    // Records of every size from a few bytes to several pages, on file systems whose last free
    // page goes to a data page, an index page or a journal, depending on the sizes.
    struct Case {
        size_t disk, value;
    };
    // The sizes are in bytes: 96 << 10 is 98304. The same disk is tried with several value sizes
    // so that the last free page is asked for by different parts of a write.
    const Case cases[] = {{96 << 10, 1},     {96 << 10, 300},   {96 << 10, 1500}, {96 << 10, 4000},
                          {96 << 10, 9000},  {160 << 10, 7},    {160 << 10, 700}, {160 << 10, 2100},
                          {160 << 10, 5000}, {256 << 10, 3000}, {256 << 10, 60},  {256 << 10, 12000}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string said = firstRefusalOnAFullDisk(folder.path() / ("full" + std::to_string(n++)), c.disk, c.value);
        // One failed mount skips the whole test, since the other cases would meet the same
        // refusal.
        if (said.rfind("skip: ", 0) == 0)
            GTEST_SKIP() << said.substr(6);
        SCOPED_TRACE("disk " + std::to_string(c.disk) + ", value " + std::to_string(c.value));
        // The colon closes the search text because the error number follows directly; the next
        // line takes what stands after the last colon as that number.
        EXPECT_NE(said.find(" - disk full:"), std::string::npos) << said;
        EXPECT_EQ(said.substr(said.rfind(':') + 1), std::to_string(ISAM_ERR_DISK_FULL)) << said;
    }
}

TEST_F(TableGroupsTest, AFullDiskRefusesTheWriteAndLeavesTheFilesAsTheyWere) {
    std::string dir = folder.dir();
    {
        FixTable f;
        ASSERT_TRUE(f.OpenFiles(dir.c_str(), "01"));
        f.ClearFields();
        f.SetField(1, "000001");
        f.SetField(2, "FIRST");
        ASSERT_TRUE(f.WriteRecord(true));
        VarTable v;
        ASSERT_TRUE(v.OpenFiles(dir.c_str(), "01"));
        fillVar(v, "00000001", "SERIAL01", "SMALL", 10);
        ASSERT_TRUE(v.WriteRecord(true));
    }
    CLISAM();
    std::string reportFile = folder.file("reported.txt");
    int status = inChild([&] {
        FixTable f;
        VarTable v;
        f.SetErrorCallback(reportToCaller);
        v.SetErrorCallback(reportToCaller);
        if (!f.OpenFiles(dir.c_str(), "01") || !v.OpenFiles(dir.c_str(), "01"))
            return 20;
        // No file may grow: the next page any of them needs is refused, as on a full disk.
        uintmax_t largest = 0;
        // The limit holds for the process and not for one file, so it is taken from the largest of
        // them. A smaller file may still grow up to that size.
        for (const auto& e : std::filesystem::directory_iterator(folder.path()))
            largest = std::max(largest, std::filesystem::file_size(e.path()));
        // By default this signal would kill the child at the first write beyond the limit.
        // Ignored, it lets the write fail with an error that the kit can report.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{static_cast<rlim_t>(largest), static_cast<rlim_t>(largest)};
        limit.rlim_max = RLIM_INFINITY;
        setrlimit(RLIMIT_FSIZE, &limit);
        // Bit 1 stands for a new record that went through and bit 2 for a rewrite that did, so 0
        // means both were refused. The codes 20 and 21 tell of a failure before the writes.
        int result = 0;
        f.ClearFields();
        f.SetField(1, "000002");
        f.SetField(2, "SECOND");
        f.SetField(3, std::string(3000, 'x').c_str());
        if (f.WriteRecord(true))
            result |= 1;
        if (v.FindKey(71, "00000001") == 0)
            return 21;
        v.ReadRecord(0);
        v.SetField(3, "LARGE");
        v.SetField(5, std::string(5000, '1').c_str());
        if (v.WriteRecord(false))
            result |= 2;
        FILE* out = std::fopen(reportFile.c_str(), "w");
        for (const std::string& r : g_reported)
            std::fprintf(out, "%s\n", r.c_str());
        std::fclose(out);
        return result;
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "both writes are refused";
    std::string reported = folder.read("reported.txt");
    EXPECT_NE(reported.find("crashfix - disk full"), std::string::npos) << reported;
    EXPECT_NE(reported.find("crashvar - disk full"), std::string::npos) << reported;
    // The refusals must leave more than a readable record: the indexes still have to match the
    // data files.
    EXPECT_EQ(checkFix(), "ok\nrc=0");
    EXPECT_EQ(checkVar(), "ok\nrc=0");
    FixTable f;
    ASSERT_TRUE(f.OpenFiles(dir.c_str(), "01"));
    EXPECT_EQ(DATENT(80), 1) << "nothing of the refused record stays";
    EXPECT_EQ(f.FindKey(81, "000002"), 0);
    VarTable v;
    ASSERT_TRUE(v.OpenFiles(dir.c_str(), "01"));
    EXPECT_EQ(DATENT(70), 1);
    ASSERT_NE(v.FindKey(71, "00000001"), 0);
    v.ReadRecord(1);
    EXPECT_STREQ(v.GetField(3), "SMALL") << "the refused rewrite left the old record";
    EXPECT_EQ(std::strlen(v.GetField(5)), 10u);
    EXPECT_NE(v.FindKey(72, "SMALL"), 0);
}

TEST_F(TableGroupsTest, CheckFindsHandMadeDamageAndRepairMends) {
    std::string dir = folder.dir();
    long address = 0;
    {
        VarTable v;
        ASSERT_TRUE(v.OpenFiles(dir.c_str(), "01"));
        for (int i = 1; i <= 5; ++i) {
            fillVar(v, "0000000" + std::to_string(i), "SERIAL0" + std::to_string(i), "NAME" + std::to_string(i),
                    static_cast<size_t>(10 * i));
            ASSERT_TRUE(v.WriteRecord(true));
        }
        ASSERT_EQ(checkVar(), "ok\nrc=0");
        // What a program killed before the groups left: a key to a blank record, a record
        // without its name key.
        long blank = NEWVREC(70, 60);
        ASSERT_NE(blank, 0);
        // The address was reserved but nothing was written there, so this key leads to a blank
        // record.
        ASSERT_EQ(ADDKEY(71, "00000009", blank, 0), 0);
        address = v.FindKey(71, "00000003");
        v.ReadRecord(0);
        // The key is built by hand, so the name is padded to its ten characters; the four bytes
        // after it are zero. Only this one key goes, and the record stays.
        char name[14] = "NAME3     ";
        ASSERT_EQ(DELCHK(72, name, address), 0);
    }
    CLISAM();
    std::string found = checkVar();
    EXPECT_NE(found.find("crashvar_id.01: key 00000009 leads to a blank record"), std::string::npos) << found;
    EXPECT_NE(found.find("crashvar_name.01: record at " + std::to_string(address) + " has no key"),
              std::string::npos)
        << found;
    // The tool tells of faults by its exit code as well, so a script need not read the text.
    EXPECT_NE(found.find("rc=1"), std::string::npos);
    std::string repaired = run(kitTool() + " repair " + folder.file("crashvar.01") + " " +
                               folder.file("crashvar_id.01") + " " + folder.file("crashvar_name.01") + " " +
                               folder.file("crashvar_serial.01"));
    // The five real records stay, the blank one is dropped together with its key, and all three
    // indexes are built anew.
    EXPECT_EQ(repaired, "5 records, 1 blank records removed, 3 indexes rebuilt\nrc=0");
    EXPECT_EQ(checkVar(), "ok\nrc=0");
    VarTable v;
    ASSERT_TRUE(v.OpenFiles(dir.c_str(), "01"));
    // The lost name key is back and leads to the same address, so the repair did not move the
    // record.
    EXPECT_EQ(v.FindKey(72, "NAME3"), address);
}

} // namespace
