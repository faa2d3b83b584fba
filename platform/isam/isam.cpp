#include "isam.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <string>
#include <vector>

namespace {

enum Stmt {
    // data files
    S_NEW,
    S_READ,
    S_WRITE,
    S_DELETE,
    S_COUNT,
    S_PUT_REC,
    S_READ_RANGE,
    S_WALK,
    // index files
    S_ADD,
    S_DEL,
    S_DROP_KEY,
    S_PUT_KEY,
    S_GE,
    S_GT,
    S_LE,
    S_LT,
    S_FIRST,
    S_LAST,
    S_NEXT_BATCH,
    S_PREV_BATCH,
    S_FROM_BATCH,
    S_COUNT_ALL
};

const char* const kStmtText[S_COUNT_ALL] = {
    "INSERT INTO rec(img) VALUES(zeroblob(?1))",
    "SELECT img FROM rec WHERE n=?1",
    "UPDATE rec SET img=?2 WHERE n=?1",
    "DELETE FROM rec WHERE n=?1",
    "SELECT count(*) FROM rec",
    "INSERT OR REPLACE INTO rec(n,img) VALUES(?1,?2)",
    "SELECT n,img FROM rec WHERE n>=?1 AND n<=?2 ORDER BY n",
    "SELECT n,img FROM rec WHERE n>?1 ORDER BY n LIMIT ?2",
    "INSERT INTO idx(k,addr) VALUES(?1,?2)",
    "DELETE FROM idx WHERE k=?1 AND addr=?2",
    "DELETE FROM idx WHERE k=?1",
    "INSERT OR REPLACE INTO idx(k,addr) VALUES(?1,?2)",
    "SELECT k,addr FROM idx WHERE k>=?1 ORDER BY k LIMIT 1",
    "SELECT k,addr FROM idx WHERE k>?1 ORDER BY k LIMIT 1",
    "SELECT k,addr FROM idx WHERE k<=?1 ORDER BY k DESC LIMIT 1",
    "SELECT k,addr FROM idx WHERE k<?1 ORDER BY k DESC LIMIT 1",
    "SELECT k,addr FROM idx ORDER BY k LIMIT 1",
    "SELECT k,addr FROM idx ORDER BY k DESC LIMIT 1",
    "SELECT k,addr FROM idx WHERE k>?1 ORDER BY k LIMIT ?2",
    "SELECT k,addr FROM idx WHERE k<?1 ORDER BY k DESC LIMIT ?2",
    "SELECT k,addr FROM idx WHERE k>=?1 ORDER BY k LIMIT ?2",
};

// A walk with NXTKEY or PRVKEY reads ahead: the entries after the position are fetched in one
// statement and served while the index file's change counter stays the same, so that a walk
// costs about what one SQLite cursor costs without holding a read lock between calls.
struct ReadAhead {
    int direction = 0; // 1 next, -1 previous, 0 empty
    size_t next = 0;
    size_t count = 0;
    unsigned batch = 0;
    uint32_t changeCounter = 0;
    std::string keys; // count entries of the key length
    std::vector<long> addresses;
};

// A walk of a data file by address (isam_nextRecord, then the record's read) reads ahead the same
// way: the records after the address come in one statement, with their images, and are served
// while the data file's change counter stays the same and this program has not written the file.
struct RecordAhead {
    bool valid = false;
    bool reachedEnd = false; // the batch ends where the file ends
    unsigned batch = 0;
    uint32_t changeCounter = 0;
    long long from = 0; // the batch holds every record numbered above this, up to its last
    std::vector<long long> numbers;
    std::vector<size_t> offsets; // of each image in bytes, and one past the last
    mutable size_t hint = 0;     // where the next look-up most likely finds its record
    std::string bytes;
};

// Records read out of their order (a file walked by one of its keys) come a block at a time once
// a few such reads found the file unchanged: each block is one statement, where a record alone is
// one statement and one read lock, and the blocks are served while the change counter stays the
// same, as the read-ahead is.
struct RecordBlocks {
    uint32_t changeCounter = 0;
    bool valid = false;
    int misses = 0; // single reads since the file last changed
    size_t bytes = 0;
    struct Block {
        std::vector<int32_t> start; // of each record's image in bytes, -1 for none
        std::vector<uint32_t> length;
        std::string bytes;
    };
    std::unordered_map<long long, Block> blocks;
    void clear() {
        blocks.clear();
        bytes = 0;
        misses = 0;
        valid = false;
    }
};

// Key searches that climb through an index (one per employee, in number order) are answered from
// a run of the entries at and after the last search's target, fetched in one statement.
struct KeyRun {
    bool valid = false;
    bool reachedEnd = false; // the run ends where the index ends
    uint32_t changeCounter = 0;
    unsigned batch = 0;
    int climbs = 0;     // searches in a row each above the one before
    int served = 0;     // searches the run answered
    std::string from;   // the target the run was fetched for: it holds every entry from there
    std::string last;   // the last search's target
    std::vector<std::string> keys;
    std::vector<long> addresses;
};

constexpr size_t kHeaderSize = 100;
// Record locks lie this far into the data file: SQLite's own locks sit near 1 GiB.
constexpr off_t kLockBase = off_t(1) << 40;
constexpr const char* kJournalName = "qorkit.grp";

struct KitFile {
    std::string name;   // as the caller gave it (the change hook's name)
    std::string path;   // absolute, the folder's real path
    std::string folder; // the folder's real path
    sqlite3* db = nullptr;
    bool isIndex = false;
    int recordLength = 0; // data files
    bool variable = false;
    int keyLength = 0; // index files
    bool duplicates = false;
    std::string keyLayout;
    int openMode = ISAM_SHARED;
    // A descriptor of the file for its record locks and its mapped header. It is never closed
    // while the process may hold SQLite locks on the file (closing any descriptor of a file drops
    // every POSIX lock the process holds on it); see releaseDescriptor.
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    pid_t owner = 0; // the process that took the descriptor
    bool inGroup = false; // holds a transaction of the current group
    sqlite3_stmt* stmt[S_COUNT_ALL] = {};
    bool hasPosition = false;
    std::string position;                  // stored key bytes of the current entry
    const unsigned char* header = nullptr; // the file's first bytes, mapped for its change counter
    ReadAhead ahead;
    RecordAhead records;
    long long lastRead = 0; // record number of the last READREC
    RecordBlocks blocks;
    KeyRun run;

    uint32_t changeCounter() const {
        if (!header)
            return 0;
        return (uint32_t(header[24]) << 24) | (uint32_t(header[25]) << 16) | (uint32_t(header[26]) << 8) |
               uint32_t(header[27]);
    }

    ~KitFile();
};

// How to take one write back.
struct UndoStep {
    enum Kind : uint8_t { DropRecord = 1, PutRecord = 2, DropKey = 3, PutKey = 4 };
    Kind kind;
    KitFile* file;
    long long number; // record number, or the address of a key entry put back
    std::string bytes; // record image or stored key
};

struct FlatWrite {
    std::string path;
    dev_t dev;
    ino_t ino;
    long long offset;
    std::string bytes;
};

struct Replacement {
    std::string written, target;
};

struct HookCall {
    std::string name;
    long address;
    const char* type;
};

struct Mark {
    size_t steps, flats, replacements, hooks;
};

struct Group {
    int depth = 0;
    uint32_t id = 0;
    int error = 0; // first failure; the outermost commit then takes the group back
    std::vector<KitFile*> touched;
    std::vector<UndoStep> steps;
    std::vector<FlatWrite> flats;
    std::vector<Replacement> replacements;
    std::vector<HookCall> hooks;
    std::vector<Mark> marks;
    std::vector<std::unique_ptr<KitFile>> closed; // closed during the group, kept to its end
    // Record locks freed inside the group: held to its end, so that nobody reads and rewrites a
    // record the group has written but not yet committed.
    std::vector<std::pair<KitFile*, off_t>> unlocks;
};

struct Instance {
    std::map<int, std::unique_ptr<KitFile>> files;
    std::vector<KitFile*> numbered; // files by number, for the lookup every call makes
    int error = 0;
    Group group;
    std::string layout; // isam_keyLayout's result
    // Started by INTISAM, not by the first call made without one.
    bool started = false;
    ~Instance();
};

// Owned by the kit: the one instance of this copy of the kit (the shared library keeps its own),
// the descriptors kept open for reuse, the hook, the busy timeout and the crash hook's counter.
std::unique_ptr<Instance> g_instance;
using IdleDescriptors = std::multimap<std::pair<dev_t, ino_t>, std::pair<int, pid_t>>;
// Never destroyed: kit files closed by the instance's destructor at exit still hand theirs back.
IdleDescriptors& g_idleDescriptors = *new IdleDescriptors;
IsamChangeHook g_changeHook = nullptr;
int g_busyTimeoutMs = 5000;
long g_crashAt = -1;
long g_steps = 0;
const char* g_stepsFile = nullptr;

Instance& inst() {
    if (!g_instance)
        g_instance = std::make_unique<Instance>();
    return *g_instance;
}

int fail(int error) {
    inst().error = error;
    return error;
}

long failAddress(int error) {
    inst().error = error;
    return 0;
}

int ok() {
    inst().error = 0;
    return 0;
}

void crashPointSetUp() {
    const char* at = std::getenv("QOR_ISAM_CRASH_AT");
    g_crashAt = at && *at ? std::atol(at) : 0;
    g_stepsFile = std::getenv("QOR_ISAM_STEPS");
}

void crashPoint() {
    if (g_crashAt == -1)
        crashPointSetUp();
    ++g_steps;
    if (g_stepsFile) {
        int fd = open(g_stepsFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd >= 0) {
            std::string n = std::to_string(g_steps);
            (void)!write(fd, n.data(), n.size());
            close(fd);
        }
    }
    if (g_crashAt > 0 && g_steps == g_crashAt)
        kill(getpid(), SIGKILL);
}

// The kit's error for a failed write: busy stays busy, a full disk and other failures get their
// own numbers.
int writeError(sqlite3* db, int rc) {
    int primary = rc & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return ISAM_ERR_WRITE;
    if (primary == SQLITE_FULL)
        return ISAM_ERR_DISK_FULL;
    auto noSpace = [](int e) { return e == ENOSPC || e == EFBIG || e == EDQUOT; };
    if (!db)
        return ISAM_ERR_IO;
    // SQLite keeps the failed write's errno with the file; its system errno may be a later one.
    int last = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &last);
    if (noSpace(last) || noSpace(sqlite3_system_errno(db)))
        return ISAM_ERR_DISK_FULL;
    // A journal's write fails where the file's would: a folder with no room left, or a file-size
    // limit the file has reached.
    const char* name = sqlite3_db_filename(db, "main");
    struct statvfs fs {};
    if (name && statvfs(name, &fs) == 0 && static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < (1u << 20))
        return ISAM_ERR_DISK_FULL;
    struct rlimit limit {};
    struct stat st {};
    if (name && getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && stat(name, &st) == 0 &&
        static_cast<rlim_t>(st.st_size) + 65536 >= limit.rlim_cur)
        return ISAM_ERR_DISK_FULL;
    return ISAM_ERR_IO;
}

int errnoError(int e) {
    return (e == ENOSPC || e == EFBIG || e == EDQUOT) ? ISAM_ERR_DISK_FULL : ISAM_ERR_IO;
}

constexpr int kNumbered = 4096;

KitFile* fileOf(int number) {
    Instance& i = inst();
    if (number >= 0 && number < kNumbered)
        return static_cast<size_t>(number) < i.numbered.size() ? i.numbered[static_cast<size_t>(number)] : nullptr;
    auto it = i.files.find(number);
    return it == i.files.end() ? nullptr : it->second.get();
}

void setNumbered(int number, KitFile* f) {
    if (number < 0 || number >= kNumbered)
        return;
    auto& numbered = inst().numbered;
    if (static_cast<size_t>(number) >= numbered.size())
        numbered.resize(static_cast<size_t>(number) + 1, nullptr);
    numbered[static_cast<size_t>(number)] = f;
}

KitFile* dataFile(int number) {
    KitFile* f = fileOf(number);
    return f && !f->isIndex ? f : nullptr;
}

KitFile* indexFile(int number) {
    KitFile* f = fileOf(number);
    return f && f->isIndex ? f : nullptr;
}

sqlite3_stmt* prepared(KitFile& f, Stmt which) {
    if (!f.stmt[which]) {
        if (sqlite3_prepare_v3(f.db, kStmtText[which], -1, SQLITE_PREPARE_PERSISTENT, &f.stmt[which],
                               nullptr) != SQLITE_OK)
            return nullptr;
    }
    sqlite3_stmt* s = f.stmt[which];
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return s;
}

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Each file is self-contained: a rollback journal beside it only while a write runs, never WAL.
bool configure(sqlite3* db) {
    sqlite3_busy_timeout(db, g_busyTimeoutMs);
    return exec(db, "PRAGMA journal_mode=DELETE") && exec(db, "PRAGMA synchronous=FULL") &&
           exec(db, "PRAGMA mmap_size=1073741824");
}

// ---- paths, folders and descriptors

std::string baseOf(const std::string& name) {
    size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string joined(const std::string& folder, const std::string& base) {
    return folder == "/" ? "/" + base : folder + "/" + base;
}

// A folder's name made canonical where it exists; as given where it does not.
std::string canonicalFolder(const std::string& dir) {
    char* real = realpath(dir.c_str(), nullptr);
    if (!real)
        return dir;
    std::string out = real;
    std::free(real);
    return out;
}

std::string dirOf(const std::string& name) {
    size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
}

// The way from one canonical folder to another ("." for the same one, "../gl" for a sibling).
std::string relativePath(const std::string& from, const std::string& to) {
    auto parts = [](const std::string& path) {
        std::vector<std::string> out;
        size_t i = 0;
        while (i < path.size()) {
            size_t j = path.find('/', i);
            if (j == std::string::npos)
                j = path.size();
            if (j > i)
                out.push_back(path.substr(i, j - i));
            i = j + 1;
        }
        return out;
    };
    std::vector<std::string> a = parts(from), b = parts(to);
    size_t common = 0;
    while (common < a.size() && common < b.size() && a[common] == b[common])
        ++common;
    std::string out;
    for (size_t i = common; i < a.size(); ++i)
        out += out.empty() ? ".." : "/..";
    for (size_t i = common; i < b.size(); ++i)
        out += (out.empty() ? "" : "/") + b[i];
    return out.empty() ? "." : out;
}

// A file of a group as its journal names it: by its way from the journal's folder, so that the
// journal means the same files wherever the folders are moved, copied or reached from.
std::string relativeName(const std::string& home, const std::string& path) {
    std::string rel = relativePath(home, dirOf(path));
    std::string base = baseOf(path);
    return rel == "." ? base : rel + "/" + base;
}

std::string resolvedFolder(const std::string& base, const std::string& rel) {
    return rel == "." ? base : canonicalFolder(joined(base, rel));
}

std::string resolvedName(const std::string& base, const std::string& rel) {
    size_t slash = rel.find_last_of('/');
    if (slash == std::string::npos)
        return joined(base, rel);
    return joined(resolvedFolder(base, rel.substr(0, slash)), rel.substr(slash + 1));
}

std::string folderOf(const std::string& name) {
    return canonicalFolder(dirOf(name));
}

bool sameFolder(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void syncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

bool liveIdentity(dev_t dev, ino_t ino) {
    if (!g_instance)
        return false;
    for (auto& [n, f] : g_instance->files) {
        if (f->dev == dev && f->ino == ino)
            return true;
    }
    for (auto& f : g_instance->group.closed) {
        if (f->dev == dev && f->ino == ino)
            return true;
    }
    return false;
}

// A descriptor of the file at `name`: one kept from an earlier open of the same file when there
// is one, so that no descriptor of a file SQLite may hold locks on is ever closed.
int acquireDescriptor(const std::string& name, dev_t& dev, ino_t& ino) {
    struct stat st {};
    if (stat(name.c_str(), &st) == 0) {
        // A descriptor inherited through fork shares its locks with the parent: never reused.
        auto [from, to] = g_idleDescriptors.equal_range({st.st_dev, st.st_ino});
        for (auto it = from; it != to; ++it) {
            if (it->second.second != getpid())
                continue;
            int fd = it->second.first;
            g_idleDescriptors.erase(it);
            dev = st.st_dev;
            ino = st.st_ino;
            return fd;
        }
    }
    int fd = open(name.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (fstat(fd, &st) == 0) {
        dev = st.st_dev;
        ino = st.st_ino;
    }
    return fd;
}

// Frees the descriptor's record locks and keeps it for the next open of the file; a file that is
// gone and open nowhere else in the kit lets its descriptor go.
void releaseDescriptor(int fd, dev_t dev, ino_t ino, pid_t owner) {
    if (fd < 0)
        return;
    if (owner != getpid()) {
        // Inherited through fork: its locks are the parent's, and this process holds no SQLite
        // lock through it.
        close(fd);
        return;
    }
    struct flock lk {};
    lk.l_type = F_UNLCK;
    lk.l_whence = SEEK_SET;
    lk.l_start = 0;
    lk.l_len = 0;
    fcntl(fd, F_OFD_SETLK, &lk);
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_nlink == 0 && !liveIdentity(dev, ino)) {
        close(fd);
        return;
    }
    g_idleDescriptors.emplace(std::make_pair(dev, ino), std::make_pair(fd, getpid()));
}

KitFile::~KitFile() {
    if (header)
        munmap(const_cast<unsigned char*>(header), kHeaderSize);
    for (sqlite3_stmt* s : stmt)
        sqlite3_finalize(s);
    if (db)
        sqlite3_close(db);
    int keep = fd;
    fd = -1;
    releaseDescriptor(keep, dev, ino, owner);
}

// Without the mapping every step of a walk asks SQLite again.
void mapHeader(KitFile& f) {
    if (f.fd < 0)
        return;
    void* p = mmap(nullptr, kHeaderSize, PROT_READ, MAP_SHARED, f.fd, 0);
    if (p != MAP_FAILED)
        f.header = static_cast<const unsigned char*>(p);
}

// ---- folder locks, journals and recovery

class FolderLocks {
public:
    ~FolderLocks() { unlock(); }
    // Blocks until every folder's lock is held; false when a lock file cannot be made.
    bool lock(std::vector<std::string> folders) {
        std::sort(folders.begin(), folders.end());
        folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
        for (const std::string& folder : folders) {
            // The folder itself is locked, so that a group leaves no file of its own behind.
            int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0)
                return false;
            int rc;
            while ((rc = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
            }
            if (rc != 0) {
                close(fd);
                return false;
            }
            m_fds.push_back(fd);
        }
        return true;
    }
    void unlock() {
        for (int fd : m_fds)
            close(fd); // frees the lock taken through it
        m_fds.clear();
    }

private:
    std::vector<int> m_fds;
};

// Journal and note bytes: little-endian numbers, strings with their length, a check sum at the end.
class Writer {
public:
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            m_out += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i)
            m_out += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    void str(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        m_out += s;
    }
    std::string finished() {
        uint64_t sum = checksum(m_out);
        u64(sum);
        return m_out;
    }
    static uint64_t checksum(const std::string& bytes) {
        uint64_t h = 1469598103934665603ULL;
        for (unsigned char c : bytes) {
            h ^= c;
            h *= 1099511628211ULL;
        }
        return h;
    }

private:
    std::string m_out;
};

class Reader {
public:
    explicit Reader(std::string bytes) : m_in(std::move(bytes)) {
        if (m_in.size() < 8)
            m_good = false;
        else {
            std::string body = m_in.substr(0, m_in.size() - 8);
            m_end = body.size();
            uint64_t stored = 0;
            for (int i = 0; i < 8; ++i)
                stored |= uint64_t(static_cast<unsigned char>(m_in[m_end + i])) << (8 * i);
            m_good = stored == Writer::checksum(body);
        }
    }
    bool good() const { return m_good; }
    bool atEnd() const { return m_at >= m_end; }
    uint32_t u32() {
        uint32_t v = 0;
        if (m_at + 4 > m_end) {
            m_good = false;
            return 0;
        }
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(static_cast<unsigned char>(m_in[m_at + i])) << (8 * i);
        m_at += 4;
        return v;
    }
    uint64_t u64() {
        uint64_t lo = u32();
        uint64_t hi = u32();
        return lo | (hi << 32);
    }
    std::string str() {
        uint32_t n = u32();
        if (!m_good || m_at + n > m_end) {
            m_good = false;
            return {};
        }
        std::string s = m_in.substr(m_at, n);
        m_at += n;
        return s;
    }

private:
    std::string m_in;
    size_t m_at = 0;
    size_t m_end = 0;
    bool m_good = true;
};

// Journals and notes name folders and files by their way from the journal's folder; those of
// older programs named them by absolute path, and are still read.
constexpr uint32_t kJournalMagic = 0x524B5251;         // "QRKR"
constexpr uint32_t kNoteMagic = 0x4D4B5251;            // "QRKM"
constexpr uint32_t kJournalMagicAbsolute = 0x4A4B5251; // "QRKJ"
constexpr uint32_t kNoteMagicAbsolute = 0x4E4B5251;    // "QRKN"

// What a journal holds, as recovery reads it back.
struct JournalFile {
    std::string path;
    std::vector<std::pair<uint8_t, std::pair<long long, std::string>>> steps; // in write order
};
struct JournalFlat {
    std::string path;
    long long size; // -1: the file did not exist
    std::vector<std::pair<long long, std::string>> before;
};
struct JournalReplacement {
    std::string written, target, saved; // saved empty: there was no old version
};
struct Journal {
    uint32_t id = 0;
    std::vector<std::string> folders;
    std::vector<JournalFile> files;
    std::vector<JournalFlat> flats;
    std::vector<JournalReplacement> replacements;
};

bool readWhole(const std::string& name, std::string& out) {
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    out.clear();
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    close(fd);
    return n == 0;
}

// Writes a new file whole and syncs it and its folder; 0 or the kit's error.
int writeSynced(const std::string& name, const std::string& bytes) {
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return errnoError(errno);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            int e = errno;
            close(fd);
            unlink(name.c_str());
            return errnoError(n == 0 ? ENOSPC : e);
        }
        done += static_cast<size_t>(n);
    }
    if (fsync(fd) != 0) {
        int e = errno;
        close(fd);
        unlink(name.c_str());
        return errnoError(e);
    }
    close(fd);
    syncFolder(folderOf(name));
    return 0;
}

// Reads a journal found in `home` back, its names made absolute again.
bool parseJournal(const std::string& bytes, const std::string& home, Journal& j) {
    Reader r(bytes);
    uint32_t magic = r.good() ? r.u32() : 0;
    if (magic != kJournalMagic && magic != kJournalMagicAbsolute)
        return false;
    j.id = r.u32();
    uint32_t n = r.u32();
    for (uint32_t i = 0; i < n && r.good(); ++i)
        j.folders.push_back(r.str());
    // An older journal: its own folder, always the first it names, is where it was found now.
    std::string oldHome = j.folders.empty() ? std::string() : j.folders.front();
    auto name = [&](const std::string& stored) {
        if (stored.empty())
            return stored;
        if (magic == kJournalMagic)
            return resolvedName(home, stored);
        return dirOf(stored) == oldHome ? joined(home, baseOf(stored)) : stored;
    };
    n = r.u32();
    for (uint32_t i = 0; i < n && r.good(); ++i) {
        JournalFile f;
        f.path = name(r.str());
        uint32_t steps = r.u32();
        for (uint32_t k = 0; k < steps && r.good(); ++k) {
            uint8_t kind = static_cast<uint8_t>(r.u32());
            long long number = static_cast<long long>(r.u64());
            f.steps.push_back({kind, {number, r.str()}});
        }
        j.files.push_back(std::move(f));
    }
    n = r.u32();
    for (uint32_t i = 0; i < n && r.good(); ++i) {
        JournalFlat f;
        f.path = name(r.str());
        f.size = static_cast<long long>(r.u64());
        uint32_t regions = r.u32();
        for (uint32_t k = 0; k < regions && r.good(); ++k) {
            long long offset = static_cast<long long>(r.u64());
            f.before.push_back({offset, r.str()});
        }
        j.flats.push_back(std::move(f));
    }
    n = r.u32();
    for (uint32_t i = 0; i < n && r.good(); ++i) {
        JournalReplacement x;
        x.written = name(r.str());
        x.target = name(r.str());
        x.saved = name(r.str());
        j.replacements.push_back(std::move(x));
    }
    for (std::string& f : j.folders)
        f = magic == kJournalMagic ? resolvedFolder(home, f) : (f == oldHome ? home : f);
    return r.good() && r.atEnd();
}

// Takes one kit file's part of a group back, when it was committed (its user_version still is the
// group's number): the undo steps in reverse order and the number reset, in one transaction.
bool undoKitFile(sqlite3* db, uint32_t id, const std::vector<UndoStep>* live, const JournalFile* stored) {
    if (!exec(db, "BEGIN IMMEDIATE"))
        return false;
    sqlite3_stmt* s = nullptr;
    uint32_t stamp = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        stamp = static_cast<uint32_t>(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    if (stamp != id) {
        exec(db, "ROLLBACK");
        return true;
    }
    auto apply = [&](uint8_t kind, long long number, const std::string& bytes) {
        const char* sql = kind == UndoStep::DropRecord  ? "DELETE FROM rec WHERE n=?1"
                          : kind == UndoStep::PutRecord ? "INSERT OR REPLACE INTO rec(n,img) VALUES(?1,?2)"
                          : kind == UndoStep::DropKey   ? "DELETE FROM idx WHERE k=?1"
                                                        : "INSERT OR REPLACE INTO idx(k,addr) VALUES(?1,?2)";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            return false;
        if (kind == UndoStep::DropRecord || kind == UndoStep::PutRecord) {
            sqlite3_bind_int64(st, 1, number);
            if (kind == UndoStep::PutRecord)
                sqlite3_bind_blob(st, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
        } else {
            sqlite3_bind_blob(st, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
            if (kind == UndoStep::PutKey)
                sqlite3_bind_int64(st, 2, number);
        }
        int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    };
    bool good = true;
    if (live) {
        for (auto it = live->rbegin(); good && it != live->rend(); ++it)
            good = apply(it->kind, it->number, it->bytes);
    } else {
        for (auto it = stored->steps.rbegin(); good && it != stored->steps.rend(); ++it)
            good = apply(it->first, it->second.first, it->second.second);
    }
    good = good && exec(db, "PRAGMA user_version=0") && exec(db, "COMMIT");
    if (!good)
        exec(db, "ROLLBACK");
    return good;
}

bool undoKitPath(const std::string& path, uint32_t id, const JournalFile& stored) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return true; // the file is gone since: nothing to take back
    sqlite3* db = nullptr;
    bool good = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
                    SQLITE_OK &&
                configure(db) && undoKitFile(db, id, nullptr, &stored);
    sqlite3_close(db);
    return good;
}

bool undoFlat(const JournalFlat& f) {
    if (f.size < 0) {
        unlink(f.path.c_str());
        return true;
    }
    int fd = open(f.path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    bool good = true;
    for (auto it = f.before.rbegin(); it != f.before.rend(); ++it) {
        const std::string& b = it->second;
        if (!b.empty() && pwrite(fd, b.data(), b.size(), it->first) != static_cast<ssize_t>(b.size()))
            good = false;
    }
    good = ftruncate(fd, f.size) == 0 && good;
    good = fsync(fd) == 0 && good;
    close(fd);
    return good;
}

bool exists(const std::string& name) {
    struct stat st {};
    return lstat(name.c_str(), &st) == 0;
}

void undoReplacement(const JournalReplacement& x) {
    if (!x.saved.empty()) {
        if (exists(x.saved))
            rename(x.saved.c_str(), x.target.c_str());
    } else if (!exists(x.written) && exists(x.target)) {
        unlink(x.target.c_str()); // the replacement was made: there was no file before
    }
    unlink(x.written.c_str());
    syncFolder(folderOf(x.target));
}

// Takes a journaled group back whole; false when a part could not be (the journal then stays).
bool undoJournal(const Journal& j) {
    bool good = true;
    for (const JournalFile& f : j.files) {
        good = undoKitPath(f.path, j.id, f) && good;
        crashPoint();
    }
    for (auto it = j.flats.rbegin(); it != j.flats.rend(); ++it) {
        good = undoFlat(*it) && good;
        crashPoint();
    }
    for (auto it = j.replacements.rbegin(); it != j.replacements.rend(); ++it) {
        undoReplacement(*it);
        crashPoint();
    }
    return good;
}

// What a folder's "qorkit.grp" says: the group's number, the folder of its journal and every
// folder of the group, all canonical.
struct Pending {
    uint32_t magic = 0, id = 0;
    std::string home;
    std::vector<std::string> folders;
};

bool isJournal(uint32_t magic) {
    return magic == kJournalMagic || magic == kJournalMagicAbsolute;
}
bool isNote(uint32_t magic) {
    return magic == kNoteMagic || magic == kNoteMagicAbsolute;
}

// False when the bytes are neither a journal nor a note: written only partly.
bool parsePending(const std::string& folder, const std::string& bytes, Pending& p) {
    Reader r(bytes);
    p.magic = r.good() ? r.u32() : 0;
    if (!isJournal(p.magic) && !isNote(p.magic))
        return false;
    p.id = r.u32();
    p.home = folder;
    p.folders.clear();
    if (isJournal(p.magic)) {
        Journal j;
        if (parseJournal(bytes, folder, j))
            p.folders = j.folders;
    } else {
        std::string home = r.str();
        p.home = p.magic == kNoteMagic ? resolvedFolder(folder, home) : home;
        uint32_t n = r.u32();
        for (uint32_t i = 0; i < n && r.good(); ++i) {
            std::string f = r.str();
            p.folders.push_back(p.magic == kNoteMagic ? resolvedFolder(p.home, f) : f);
        }
    }
    p.folders.push_back(folder);
    p.folders.push_back(p.home);
    std::sort(p.folders.begin(), p.folders.end());
    p.folders.erase(std::unique(p.folders.begin(), p.folders.end()), p.folders.end());
    return r.good();
}

// Removes the notes of group `id` from the folders other than its home.
void removeNotes(const std::vector<std::string>& folders, const std::string& home, uint32_t id) {
    for (const std::string& folder : folders) {
        if (sameFolder(folder, home))
            continue;
        std::string note = joined(folder, kJournalName);
        std::string bytes;
        if (!readWhole(note, bytes))
            continue;
        Reader r(bytes);
        uint32_t magic = r.good() ? r.u32() : 0;
        if (r.good() && (isJournal(magic) || (isNote(magic) && r.u32() != id)))
            continue; // another group's
        unlink(note.c_str());
        syncFolder(folder);
    }
}

// The journal a folder's "qorkit.grp" leads to, read from its home. False when there is none (its
// group committed, or never wrote it whole). `missing` gets what the journal names and cannot be
// found as this group's: a folder that is not there or holds no note leading back to the journal,
// or, for a note, a journal that does not name the note's folder (a copy of one folder of a
// group). Then nothing may be taken back: that would touch files of another copy of the folders.
bool groupJournal(const std::string& folder, const Pending& p, Journal& j, std::vector<std::string>& missing) {
    struct stat st {};
    if (stat(p.home.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        missing.push_back("folder " + p.home + " of the journal is not there");
        return true;
    }
    std::string bytes;
    if (!readWhole(joined(p.home, kJournalName), bytes) || !parseJournal(bytes, p.home, j) || j.id != p.id)
        return false;
    bool listed = false;
    for (const std::string& f : j.folders) {
        if (sameFolder(f, folder))
            listed = true;
        if (sameFolder(f, p.home))
            continue;
        if (stat(f.c_str(), &st) != 0) {
            missing.push_back("folder " + f + " is not there");
            continue;
        }
        std::string note;
        Pending back;
        if (!readWhole(joined(f, kJournalName), note) || !parsePending(f, note, back) || !isNote(back.magic) ||
            back.id != j.id || !sameFolder(back.home, p.home))
            missing.push_back("folder " + f + " holds no note of this group");
    }
    if (!listed)
        missing.push_back("folder " + folder + " is not one the journal names");
    return true;
}

// Recovers a folder where a group was left unfinished; true when nothing is left to recover.
bool recoverFolder(const std::string& folder) {
    std::string here = joined(folder, kJournalName);
    struct stat st {};
    if (stat(here.c_str(), &st) != 0)
        return true;
    for (int attempt = 0; attempt < 4; ++attempt) {
        FolderLocks first;
        if (!first.lock({folder}))
            return false;
        std::string bytes;
        if (!readWhole(here, bytes))
            return true; // finished meanwhile by its own program
        Pending p;
        if (!parsePending(folder, bytes, p)) {
            // Written only partly: its group never reached the commit of any file.
            unlink(here.c_str());
            syncFolder(folder);
            return true;
        }
        first.unlock();
        std::vector<std::string> present;
        for (const std::string& f : p.folders) {
            if (stat(f.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                present.push_back(f);
        }
        FolderLocks all;
        if (!all.lock(present))
            return false;
        std::string again;
        if (!readWhole(here, again))
            return true;
        if (again != bytes)
            continue; // another group's file now: look again
        Journal j;
        std::vector<std::string> missing;
        if (!groupJournal(folder, p, j, missing)) {
            removeNotes(p.folders, p.home, p.id); // its group committed
            return true;
        }
        if (!missing.empty() || !undoJournal(j))
            return false;
        unlink(joined(p.home, kJournalName).c_str());
        syncFolder(p.home);
        removeNotes(j.folders, p.home, p.id);
        return true;
    }
    return false;
}

// What keeps a folder's unfinished group from being taken back, one line each; empty when nothing.
std::string unrecoverableGroup(const std::string& folder) {
    std::string here = joined(folder, kJournalName);
    std::string bytes;
    Pending p;
    if (!readWhole(here, bytes) || !parsePending(folder, bytes, p))
        return {};
    Journal j;
    std::vector<std::string> missing;
    if (!groupJournal(folder, p, j, missing) || missing.empty())
        return {};
    std::string out = here + " holds an unfinished group that names what cannot be found:\n";
    for (const std::string& m : missing)
        out += "  " + m + "\n";
    for (const std::string& f : j.folders)
        out += "  names folder " + f + "\n";
    for (const JournalFile& f : j.files)
        out += "  names file " + f.path + (exists(f.path) ? "" : " (not there)") + "\n";
    for (const JournalFlat& f : j.flats)
        out += "  names file " + f.path + (exists(f.path) ? "" : " (not there)") + "\n";
    for (const JournalReplacement& x : j.replacements)
        out += "  names file " + x.target + (exists(x.target) ? "" : " (not there)") + "\n";
    return out;
}

// ---- files

// Reads the file's description back; false when the file is no kit file.
bool readMeta(KitFile& f) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(f.db, "SELECT kind,reclen,variable,keylen,dup FROM kit_meta", -1, &s, nullptr) !=
        SQLITE_OK)
        return false;
    bool found = false;
    if (sqlite3_step(s) == SQLITE_ROW) {
        const unsigned char* kind = sqlite3_column_text(s, 0);
        f.isIndex = kind && std::strcmp(reinterpret_cast<const char*>(kind), "index") == 0;
        long long reclen = sqlite3_column_int64(s, 1);
        long long keylen = sqlite3_column_int64(s, 3);
        f.recordLength = static_cast<int>(std::clamp<long long>(reclen, -1, ISAM_MAX_RECORD + 1));
        f.variable = sqlite3_column_int(s, 2) != 0;
        f.keyLength = static_cast<int>(std::clamp<long long>(keylen, -1, ISAM_MAX_KEY + 1));
        f.duplicates = sqlite3_column_int(s, 4) != 0;
        found = true;
    }
    sqlite3_finalize(s);
    if (found && f.isIndex &&
        sqlite3_prepare_v2(f.db, "SELECT layout FROM kit_layout", -1, &s, nullptr) == SQLITE_OK) {
        if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
            f.keyLayout = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    return found;
}

// What CREDAT and CREIDX accept is what a kit file may claim.
bool dataLimitsHold(int recordLength, bool variable) {
    return recordLength <= ISAM_MAX_RECORD && (variable ? recordLength >= 0 : recordLength > 0);
}
bool keyLimitsHold(int keyLength, bool duplicates) {
    return keyLength > 0 && keyLength <= ISAM_MAX_KEY && (!duplicates || keyLength > 4);
}

void attachDescriptor(KitFile& f) {
    f.fd = acquireDescriptor(f.name, f.dev, f.ino);
    f.owner = getpid();
    mapHeader(f);
}

std::unique_ptr<KitFile> openKitFile(const char* name, int& error) {
    auto f = std::make_unique<KitFile>();
    f->name = name;
    f->folder = folderOf(name);
    f->path = joined(f->folder, baseOf(name));
    struct stat st {};
    if (stat(name, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = ISAM_ERR_NOT_FOUND;
        return nullptr;
    }
    if (!recoverFolder(f->folder)) {
        error = ISAM_ERR_IO;
        return nullptr;
    }
    if (sqlite3_open_v2(name, &f->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        error = ISAM_ERR_NOT_FOUND;
        return nullptr;
    }
    if (!configure(f->db)) {
        error = sqlite3_errcode(f->db) == SQLITE_NOTADB ? ISAM_ERR_CORRUPT : ISAM_ERR_READ;
        return nullptr;
    }
    if (!readMeta(*f)) {
        error = ISAM_ERR_CORRUPT;
        return nullptr;
    }
    if (f->isIndex ? !keyLimitsHold(f->keyLength, f->duplicates) : !dataLimitsHold(f->recordLength, f->variable)) {
        error = ISAM_ERR_BAD_FILE;
        return nullptr;
    }
    attachDescriptor(*f);
    error = 0;
    return f;
}

// Creates a new kit file; never replaces an existing one. `contents` is the SQL that writes the
// file's meta row and makes its own table.
std::unique_ptr<KitFile> createKitFile(const char* name, const std::string& contents, int& error) {
    const std::string schema = "BEGIN;"
                               "CREATE TABLE kit_meta(kind TEXT NOT NULL, reclen INTEGER NOT NULL,"
                               " variable INTEGER NOT NULL, keylen INTEGER NOT NULL, dup INTEGER NOT NULL);" +
                               contents + "COMMIT;";
    auto f = std::make_unique<KitFile>();
    f->name = name;
    f->folder = folderOf(name);
    f->path = joined(f->folder, baseOf(name));
    if (!recoverFolder(f->folder)) {
        error = ISAM_ERR_IO;
        return nullptr;
    }
    if (exists(name)) {
        error = ISAM_ERR_CREATE;
        return nullptr;
    }
    // Made whole under a new name, then linked into place: a program stopped half way leaves no
    // file at the name that is not a kit file, and an existing one is never replaced.
    uint32_t suffix = 0;
    if (getrandom(&suffix, sizeof suffix, 0) != static_cast<ssize_t>(sizeof suffix))
        suffix = static_cast<uint32_t>(getpid());
    std::string temp = std::string(name) + ".new" + std::to_string(suffix);
    int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        error = ISAM_ERR_CREATE;
        return nullptr;
    }
    close(fd); // nothing holds locks on a file this new
    sqlite3* db = nullptr;
    bool made = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
                configure(db) && exec(db, schema.c_str());
    sqlite3_close(db);
    made = made && link(temp.c_str(), name) == 0;
    unlink(temp.c_str());
    if (!made) {
        error = ISAM_ERR_CREATE;
        return nullptr;
    }
    syncFolder(f->folder);
    made = sqlite3_open_v2(name, &f->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
           configure(f->db) && readMeta(*f);
    if (!made) {
        f.reset();
        error = ISAM_ERR_CREATE;
        return nullptr;
    }
    attachDescriptor(*f);
    error = 0;
    return f;
}

// Keeps an opened or created file as file number `number`, or reports why there is none.
int keepFile(int number, std::unique_ptr<KitFile> f, int error, int mode) {
    if (!f)
        return fail(error);
    f->openMode = mode;
    setNumbered(number, f.get());
    inst().files[number] = std::move(f);
    return ok();
}

bool numberFree(int number) {
    return number >= 0 && !fileOf(number);
}

// Record number behind an address; 0 when the address cannot be one.
long long recordNumber(const KitFile& f, long address) {
    if (address <= 0)
        return 0;
    if (f.variable)
        return address;
    if (f.recordLength <= 0 || address % f.recordLength != 0)
        return 0;
    return address / f.recordLength;
}

long addressOf(const KitFile& f, long long number) {
    return f.variable ? static_cast<long>(number) : static_cast<long>(number * f.recordLength);
}

void markDeleted(void* buffer, size_t length) {
    if (!buffer)
        return;
    auto* b = static_cast<unsigned char*>(buffer);
    if (length > 0)
        std::memset(b, 0, length);
    b[0] = 0xFF;
}

// ---- groups

uint32_t newGroupId() {
    // user_version holds a positive 32-bit number.
    uint32_t id = 0;
    while (id == 0) {
        if (getrandom(&id, sizeof id, 0) != static_cast<ssize_t>(sizeof id))
            id = static_cast<uint32_t>(getpid()) * 2654435761u ^ static_cast<uint32_t>(g_steps);
        id &= 0x7FFFFFFF;
    }
    return id;
}

void beginGroup() {
    Group& g = inst().group;
    if (g.depth == 0) {
        g.id = newGroupId();
        g.error = 0;
    }
    ++g.depth;
    g.marks.push_back({g.steps.size(), g.flats.size(), g.replacements.size(), g.hooks.size()});
}

bool setRecordLock(const KitFile& f, off_t byte, short type) {
    struct flock lk {};
    lk.l_type = type;
    lk.l_whence = SEEK_SET;
    lk.l_start = byte;
    lk.l_len = 1;
    lk.l_pid = 0;
    return f.fd >= 0 && fcntl(f.fd, F_OFD_SETLK, &lk) == 0;
}

// Frees the record locks the group held past their release (of one file, or of all).
void freeHeldLocks(Group& g, const KitFile* only = nullptr) {
    auto kept = g.unlocks.begin();
    for (auto& entry : g.unlocks) {
        if (!only || entry.first == only)
            setRecordLock(*entry.first, entry.second, F_UNLCK);
        else
            *kept++ = entry;
    }
    g.unlocks.erase(kept, g.unlocks.end());
}

void endTransactions(Group& g) {
    freeHeldLocks(g);
    for (KitFile* f : g.touched) {
        f->inGroup = false;
        f->ahead.direction = 0;
        f->records.valid = false;
        f->blocks.clear();
        f->run.valid = false;
    }
    g.touched.clear();
    g.steps.clear();
    g.flats.clear();
    g.replacements.clear();
    g.hooks.clear();
    g.marks.clear();
    g.depth = 0;
    g.closed.clear();
}

void rollbackAll(Group& g) {
    for (KitFile* f : g.touched)
        exec(f->db, "ROLLBACK");
    for (const Replacement& x : g.replacements)
        unlink(x.written.c_str());
    endTransactions(g);
}

// Joins a kit file to the current group: its transaction starts, after any group another program
// left unfinished in its folder has been taken back.
int touch(KitFile& f) {
    if (f.inGroup)
        return 0;
    Group& g = inst().group;
    std::string journal = joined(f.folder, kJournalName);
    for (int attempt = 0;; ++attempt) {
        int rc = sqlite3_exec(f.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return writeError(f.db, rc);
        struct stat st {};
        if (stat(journal.c_str(), &st) != 0)
            break;
        // Another program's group is committing, or died committing: wait for it or take it back.
        exec(f.db, "ROLLBACK");
        if (attempt >= 3 || !recoverFolder(f.folder))
            return ISAM_ERR_WRITE;
    }
    std::string stamp = "PRAGMA user_version=" + std::to_string(g.id);
    int rc = sqlite3_exec(f.db, stamp.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        int error = writeError(f.db, rc);
        exec(f.db, "ROLLBACK");
        return error;
    }
    f.inGroup = true;
    g.touched.push_back(&f);
    return 0;
}

bool runUndoStep(const UndoStep& u) {
    KitFile& f = *u.file;
    bool onRecord = u.kind == UndoStep::DropRecord || u.kind == UndoStep::PutRecord;
    sqlite3_stmt* s = prepared(f, u.kind == UndoStep::DropRecord  ? S_DELETE
                                  : u.kind == UndoStep::PutRecord ? S_PUT_REC
                                  : u.kind == UndoStep::DropKey   ? S_DROP_KEY
                                                                  : S_PUT_KEY);
    if (!s)
        return false;
    if (onRecord) {
        sqlite3_bind_int64(s, 1, u.number);
        if (u.kind == UndoStep::PutRecord)
            sqlite3_bind_blob(s, 2, u.bytes.data(), static_cast<int>(u.bytes.size()), SQLITE_STATIC);
    } else {
        sqlite3_bind_blob(s, 1, u.bytes.data(), static_cast<int>(u.bytes.size()), SQLITE_STATIC);
        if (u.kind == UndoStep::PutKey)
            sqlite3_bind_int64(s, 2, u.number);
    }
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    f.ahead.direction = 0;
    f.records.valid = false;
    f.blocks.clear();
    f.run.valid = false;
    return rc == SQLITE_DONE;
}

// An inner group's abort: its writes are taken back inside the outer group's transactions.
void abortInner(Group& g) {
    Mark m = g.marks.back();
    g.marks.pop_back();
    --g.depth;
    for (size_t i = g.steps.size(); i-- > m.steps;) {
        if (!runUndoStep(g.steps[i]) && g.error == 0)
            g.error = ISAM_ERR_IO; // the outer group cannot commit a half-taken-back write
    }
    g.steps.resize(m.steps);
    g.flats.resize(m.flats);
    for (size_t i = m.replacements; i < g.replacements.size(); ++i)
        unlink(g.replacements[i].written.c_str());
    g.replacements.resize(m.replacements);
    g.hooks.resize(m.hooks);
}

void fireHooks(std::vector<HookCall> hooks) {
    if (!g_changeHook)
        return;
    for (const HookCall& h : hooks)
        g_changeHook(h.name.c_str(), h.address, h.type);
}

std::string serializeJournal(const Group& g, const std::string& home, const std::vector<std::string>& folders,
                             const std::vector<JournalFlat>& flats, const std::vector<JournalReplacement>& reps) {
    auto name = [&](const std::string& path) { return path.empty() ? path : relativeName(home, path); };
    Writer w;
    w.u32(kJournalMagic);
    w.u32(g.id);
    w.u32(static_cast<uint32_t>(folders.size()));
    for (const std::string& f : folders)
        w.str(relativePath(home, f));
    w.u32(static_cast<uint32_t>(g.touched.size()));
    for (KitFile* f : g.touched) {
        w.str(name(f->path));
        uint32_t count = 0;
        for (const UndoStep& u : g.steps)
            count += u.file == f;
        w.u32(count);
        for (const UndoStep& u : g.steps) {
            if (u.file != f)
                continue;
            w.u32(u.kind);
            w.u64(static_cast<uint64_t>(u.number));
            w.str(u.bytes);
        }
    }
    w.u32(static_cast<uint32_t>(flats.size()));
    for (const JournalFlat& f : flats) {
        w.str(name(f.path));
        w.u64(static_cast<uint64_t>(f.size));
        w.u32(static_cast<uint32_t>(f.before.size()));
        for (const auto& [offset, bytes] : f.before) {
            w.u64(static_cast<uint64_t>(offset));
            w.str(bytes);
        }
    }
    w.u32(static_cast<uint32_t>(reps.size()));
    for (const JournalReplacement& x : reps) {
        w.str(name(x.written));
        w.str(name(x.target));
        w.str(name(x.saved));
    }
    return w.finished();
}

// The flat files' state before the group: their lengths and the bytes each write covers.
bool flatBefore(const Group& g, std::vector<JournalFlat>& flats) {
    for (const FlatWrite& w : g.flats) {
        auto it = std::find_if(flats.begin(), flats.end(), [&](const JournalFlat& f) { return f.path == w.path; });
        if (it == flats.end()) {
            struct stat st {};
            flats.push_back({w.path, stat(w.path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1, {}});
            it = flats.end() - 1;
        }
        std::string before;
        if (it->size > w.offset) {
            size_t n = static_cast<size_t>(std::min<long long>(it->size - w.offset, static_cast<long long>(w.bytes.size())));
            before.resize(n);
            int fd = open(w.path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return false;
            ssize_t got = pread(fd, before.data(), n, w.offset);
            close(fd);
            if (got != static_cast<ssize_t>(n))
                return false;
        }
        it->before.push_back({w.offset, before});
    }
    return true;
}

int writeFlats(const Group& g) {
    std::map<std::string, int> open_;
    int error = 0;
    for (const FlatWrite& w : g.flats) {
        auto it = open_.find(w.path);
        if (it == open_.end()) {
            int fd = open(w.path.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0) {
                error = errnoError(errno);
                break;
            }
            it = open_.emplace(w.path, fd).first;
        }
        if (pwrite(it->second, w.bytes.data(), w.bytes.size(), w.offset) != static_cast<ssize_t>(w.bytes.size())) {
            error = errnoError(errno);
            break;
        }
        crashPoint();
    }
    for (auto& [path, fd] : open_) {
        if (fsync(fd) != 0 && error == 0)
            error = errnoError(errno);
        close(fd);
    }
    return error;
}

// The commit of a group over more than one file (see the header).
int commitJournaled(Group& g) {
    std::vector<std::string> folders;
    for (KitFile* f : g.touched)
        folders.push_back(f->folder);
    for (const FlatWrite& w : g.flats)
        folders.push_back(folderOf(w.path));
    for (const Replacement& x : g.replacements)
        folders.push_back(folderOf(x.target));
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    const std::string home = folders.front();
    FolderLocks locks;
    if (!locks.lock(folders)) {
        rollbackAll(g);
        return ISAM_ERR_IO;
    }
    std::vector<JournalFlat> flats;
    std::vector<JournalReplacement> reps;
    int error = flatBefore(g, flats) ? 0 : ISAM_ERR_IO;
    for (const Replacement& x : g.replacements) {
        if (error)
            break;
        int fd = open(x.written.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || fsync(fd) != 0)
            error = errnoError(errno);
        if (fd >= 0)
            close(fd);
        std::string saved = exists(x.target) ? x.target + ".grp" + std::to_string(g.id) : std::string();
        reps.push_back({x.written, x.target, saved});
    }
    // Notes first, then the journal: a note without its journal is a group that never committed.
    std::vector<std::string> written;
    for (size_t i = 1; i < folders.size() && !error; ++i) {
        Writer w;
        w.u32(kNoteMagic);
        w.u32(g.id);
        w.str(relativePath(folders[i], home));
        w.u32(static_cast<uint32_t>(folders.size()));
        for (const std::string& f : folders)
            w.str(relativePath(home, f));
        std::string note = joined(folders[i], kJournalName);
        error = writeSynced(note, w.finished());
        if (!error)
            written.push_back(note);
        crashPoint();
    }
    std::string journal = joined(home, kJournalName);
    if (!error) {
        error = writeSynced(journal, serializeJournal(g, home, folders, flats, reps));
        crashPoint();
    }
    if (error) {
        for (const std::string& n : written)
            unlink(n.c_str());
        rollbackAll(g);
        return error;
    }
    // The journal is on disk: from here a failure takes back, from the journal, what was done.
    size_t committed = 0;
    for (; committed < g.touched.size() && !error; ++committed) {
        KitFile* f = g.touched[committed];
        int rc = sqlite3_exec(f->db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            error = writeError(f->db, rc);
            break;
        }
        f->inGroup = false;
        crashPoint();
    }
    if (!error)
        error = writeFlats(g);
    for (size_t i = 0; i < reps.size() && !error; ++i) {
        const JournalReplacement& x = reps[i];
        if (!x.saved.empty() && link(x.target.c_str(), x.saved.c_str()) != 0)
            error = errnoError(errno);
        else if (rename(x.written.c_str(), x.target.c_str()) != 0)
            error = errnoError(errno);
        syncFolder(folderOf(x.target));
        crashPoint();
    }
    if (error) {
        for (size_t i = committed; i < g.touched.size(); ++i) {
            if (g.touched[i]->inGroup)
                exec(g.touched[i]->db, "ROLLBACK");
        }
        bool undone = true;
        for (size_t i = 0; i < committed; ++i) {
            std::vector<UndoStep> mine;
            for (const UndoStep& u : g.steps) {
                if (u.file == g.touched[i])
                    mine.push_back(u);
            }
            undone = undoKitFile(g.touched[i]->db, g.id, &mine, nullptr) && undone;
        }
        Journal j;
        j.flats = flats;
        j.replacements = reps;
        undone = undoJournal(j) && undone;
        if (undone) {
            unlink(journal.c_str());
            syncFolder(home);
            removeNotes(folders, home, g.id);
        }
        endTransactions(g);
        return error;
    }
    // The commit point.
    unlink(journal.c_str());
    syncFolder(home);
    crashPoint();
    removeNotes(folders, home, g.id);
    for (const JournalReplacement& x : reps) {
        if (!x.saved.empty())
            unlink(x.saved.c_str());
    }
    locks.unlock();
    std::vector<HookCall> hooks = std::move(g.hooks);
    endTransactions(g);
    fireHooks(std::move(hooks));
    return 0;
}

int commitOutermost(Group& g) {
    if (g.error) {
        int error = g.error;
        rollbackAll(g);
        return error;
    }
    if (g.flats.empty() && g.replacements.empty() && g.touched.size() <= 1) {
        if (!g.touched.empty()) {
            KitFile* f = g.touched.front();
            int rc = sqlite3_exec(f->db, "COMMIT", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) {
                int error = writeError(f->db, rc);
                rollbackAll(g);
                return error;
            }
            crashPoint();
        }
        std::vector<HookCall> hooks = std::move(g.hooks);
        endTransactions(g);
        fireHooks(std::move(hooks));
        return 0;
    }
    return commitJournaled(g);
}

int commitGroup() {
    Group& g = inst().group;
    if (g.depth == 0)
        return ISAM_ERR_BAD_MODE;
    if (g.depth > 1) {
        g.marks.pop_back();
        --g.depth;
        return 0;
    }
    return commitOutermost(g);
}

int abortGroup() {
    Group& g = inst().group;
    if (g.depth == 0)
        return ISAM_ERR_BAD_MODE;
    if (g.depth > 1)
        abortInner(g);
    else
        rollbackAll(g);
    return 0;
}

// A kit write: its own group when none runs, so that it is whole or not at all.
class WriteScope {
public:
    WriteScope() { beginGroup(); }
    // Ends the scope: `error` 0 commits (an inner commit only counts), else aborts. The result is
    // the call's error, or the commit's.
    int finish(int error) {
        Group& g = inst().group;
        if (error) {
            if (g.depth == 1)
                rollbackAll(g);
            else
                abortInner(g);
            return fail(error);
        }
        int rc = commitGroup();
        if (rc)
            return fail(rc);
        return ok();
    }
};

// ---- records

bool recordsFresh(const KitFile& f) {
    const RecordAhead& r = f.records;
    return r.valid && f.header && !f.inGroup && r.changeCounter == f.changeCounter();
}

// Record n's image in the read-ahead, null when it does not hold it.
const char* aheadImage(const KitFile& f, long long n, size_t& size) {
    if (n == 0 || !recordsFresh(f))
        return nullptr;
    const RecordAhead& r = f.records;
    size_t i = r.hint;
    // A walk asks for the record after the one it asked for last.
    if (i >= r.numbers.size() || r.numbers[i] != n) {
        auto it = std::lower_bound(r.numbers.begin(), r.numbers.end(), n);
        if (it == r.numbers.end() || *it != n)
            return nullptr;
        i = static_cast<size_t>(it - r.numbers.begin());
    }
    r.hint = i + 1;
    size = r.offsets[i + 1] - r.offsets[i];
    return r.bytes.data() + r.offsets[i];
}

// Fills the read-ahead with the records numbered above `after`; false on a failed read.
bool fetchRecords(KitFile& f, long long after) {
    RecordAhead& r = f.records;
    r.batch = r.valid && r.from < after ? std::min(r.batch * 4, 4096u) : 8u;
    r.valid = false;
    r.changeCounter = f.changeCounter(); // before the read: a change meanwhile only refetches
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(f.db, "SELECT n,img FROM rec WHERE n>?1 ORDER BY n LIMIT ?2", -1, &s, nullptr) !=
        SQLITE_OK)
        return false;
    sqlite3_bind_int64(s, 1, after);
    sqlite3_bind_int(s, 2, static_cast<int>(r.batch));
    r.numbers.clear();
    r.offsets.assign(1, 0);
    r.bytes.clear();
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        int size = sqlite3_column_bytes(s, 1);
        if (size > ISAM_MAX_RECORD)
            break; // read alone, where the error is told
        const void* blob = sqlite3_column_blob(s, 1);
        r.numbers.push_back(sqlite3_column_int64(s, 0));
        r.bytes.append(blob ? static_cast<const char*>(blob) : "", static_cast<size_t>(size));
        r.offsets.push_back(r.bytes.size());
        // Long variable records: the batch stops at a few megabytes.
        if (r.bytes.size() >= (4u << 20))
            break;
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return false;
    r.reachedEnd = rc == SQLITE_DONE && r.numbers.size() < r.batch;
    r.from = after;
    r.valid = true;
    return true;
}

constexpr int kBlockAfterMisses = 8;
constexpr size_t kBlockBytes = 256u << 10;
constexpr size_t kBlocksBytes = 32u << 20; // held per file, dropped whole beyond this

// Record n's image from its block, fetching the block when the file has been read out of order
// often enough since it last changed; null when the single read is the way (the block does not
// hold the record, or the file is written in a group).
const char* blockImage(KitFile& f, long long n, size_t& size) {
    if (n <= 0 || f.variable || !f.header || f.inGroup)
        return nullptr;
    RecordBlocks& b = f.blocks;
    const uint32_t counter = f.changeCounter(); // before the read: a change meanwhile only refetches
    if (!b.valid || b.changeCounter != counter) {
        b.clear();
        b.valid = true;
        b.changeCounter = counter;
    }
    const long long width = std::clamp<long long>(
        static_cast<long long>(kBlockBytes) / std::max(1, f.recordLength), 16, 256);
    const long long first = (n - 1) / width * width + 1;
    auto it = b.blocks.find(first);
    if (it == b.blocks.end()) {
        if (++b.misses <= kBlockAfterMisses)
            return nullptr;
        if (b.bytes > kBlocksBytes) {
            b.blocks.clear();
            b.bytes = 0;
        }
        sqlite3_stmt* s = prepared(f, S_READ_RANGE);
        if (!s)
            return nullptr;
        sqlite3_bind_int64(s, 1, first);
        sqlite3_bind_int64(s, 2, first + width - 1);
        RecordBlocks::Block block;
        block.start.assign(static_cast<size_t>(width), -1);
        block.length.assign(static_cast<size_t>(width), 0);
        // Grown as it fills, a block would be copied and its pages faulted in several times over.
        block.bytes.reserve(static_cast<size_t>(width) * static_cast<size_t>(std::max(1, f.recordLength)));
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const int bytes = sqlite3_column_bytes(s, 1);
            if (bytes > ISAM_MAX_RECORD)
                continue; // read alone, where the error is told
            const void* blob = sqlite3_column_blob(s, 1);
            const auto i = static_cast<size_t>(sqlite3_column_int64(s, 0) - first);
            block.start[i] = static_cast<int32_t>(block.bytes.size());
            block.length[i] = static_cast<uint32_t>(bytes);
            block.bytes.append(blob ? static_cast<const char*>(blob) : "", static_cast<size_t>(bytes));
        }
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (rc != SQLITE_DONE)
            return nullptr;
        b.bytes += block.bytes.size();
        it = b.blocks.emplace(first, std::move(block)).first;
    }
    const auto i = static_cast<size_t>(n - first);
    if (it->second.start[i] < 0)
        return nullptr;
    size = it->second.length[i];
    return it->second.bytes.data() + it->second.start[i];
}

// Reads the stored image; false with the error set when there is none.
bool fetchImage(KitFile& f, long address, std::string& image) {
    long long n = recordNumber(f, address);
    if (n == 0) {
        fail(ISAM_ERR_BAD_ADDRESS);
        return false;
    }
    size_t size = 0;
    if (const char* ahead = aheadImage(f, n, size)) {
        image.assign(ahead, size);
        ok();
        return true;
    }
    sqlite3_stmt* s = prepared(f, S_READ);
    if (!s) {
        fail(ISAM_ERR_READ);
        return false;
    }
    sqlite3_bind_int64(s, 1, n);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        int size = sqlite3_column_bytes(s, 0);
        if (size > ISAM_MAX_RECORD) {
            sqlite3_reset(s);
            fail(ISAM_ERR_BAD_FILE);
            return false;
        }
        const void* blob = sqlite3_column_blob(s, 0);
        image.assign(blob ? static_cast<const char*>(blob) : "", static_cast<size_t>(size));
        sqlite3_reset(s);
        ok();
        return true;
    }
    sqlite3_reset(s);
    fail(rc == SQLITE_DONE ? ISAM_ERR_BAD_ADDRESS : ISAM_ERR_READ);
    return false;
}

long newRecord(int fileNumber, unsigned length, bool variable) {
    KitFile* f = dataFile(fileNumber);
    if (!f)
        return failAddress(ISAM_ERR_NOT_OPEN);
    if (f->variable != variable)
        return failAddress(ISAM_ERR_BAD_MODE);
    if (variable && length > static_cast<unsigned>(ISAM_MAX_RECORD))
        return failAddress(ISAM_ERR_BAD_MODE);
    WriteScope scope;
    int error = touch(*f);
    long address = 0;
    if (!error) {
        sqlite3_stmt* s = prepared(*f, S_NEW);
        if (!s) {
            error = ISAM_ERR_IO;
        } else {
            sqlite3_bind_int64(s, 1, variable ? length : static_cast<unsigned>(f->recordLength));
            int rc = sqlite3_step(s);
            sqlite3_reset(s);
            if (rc != SQLITE_DONE) {
                error = writeError(f->db, rc);
            } else {
                long long n = sqlite3_last_insert_rowid(f->db);
                inst().group.steps.push_back({UndoStep::DropRecord, f, n, {}});
                address = addressOf(*f, n);
                crashPoint();
            }
        }
    }
    if (scope.finish(error) != 0)
        return 0;
    return address;
}

int writeImage(int fileNumber, long address, const void* buffer, unsigned length, bool variable) {
    KitFile* f = dataFile(fileNumber);
    if (!f)
        return fail(ISAM_ERR_NOT_OPEN);
    if (f->variable != variable)
        return fail(ISAM_ERR_BAD_MODE);
    long long n = recordNumber(*f, address);
    if (n == 0 || !buffer)
        return fail(ISAM_ERR_BAD_ADDRESS);
    if (variable && length > static_cast<unsigned>(ISAM_MAX_RECORD))
        return fail(ISAM_ERR_BAD_MODE);
    WriteScope scope;
    int error = touch(*f);
    std::string before;
    if (!error && !fetchImage(*f, address, before))
        error = isam_error();
    if (!error) {
        sqlite3_stmt* s = prepared(*f, S_WRITE);
        if (!s) {
            error = ISAM_ERR_IO;
        } else {
            sqlite3_bind_int64(s, 1, n);
            sqlite3_bind_blob(s, 2, buffer, static_cast<int>(variable ? length : f->recordLength), SQLITE_STATIC);
            int rc = sqlite3_step(s);
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
            if (rc != SQLITE_DONE) {
                error = writeError(f->db, rc);
            } else {
                inst().group.steps.push_back({UndoStep::PutRecord, f, n, std::move(before)});
                inst().group.hooks.push_back({f->name, address, variable ? "WRTVREC" : "WRTREC"});
                crashPoint();
            }
        }
    }
    return scope.finish(error);
}

int returnRecord(int fileNumber, long address, bool variable) {
    KitFile* f = dataFile(fileNumber);
    if (!f)
        return fail(ISAM_ERR_NOT_OPEN);
    if (f->variable != variable)
        return fail(ISAM_ERR_BAD_MODE);
    long long n = recordNumber(*f, address);
    if (n == 0)
        return fail(ISAM_ERR_BAD_ADDRESS);
    WriteScope scope;
    int error = touch(*f);
    std::string before;
    if (!error && !fetchImage(*f, address, before))
        error = isam_error();
    if (!error) {
        sqlite3_stmt* s = prepared(*f, S_DELETE);
        if (!s) {
            error = ISAM_ERR_IO;
        } else {
            sqlite3_bind_int64(s, 1, n);
            int rc = sqlite3_step(s);
            sqlite3_reset(s);
            if (rc != SQLITE_DONE) {
                error = writeError(f->db, rc);
            } else {
                inst().group.steps.push_back({UndoStep::PutRecord, f, n, std::move(before)});
                inst().group.hooks.push_back({f->name, address, variable ? "RETVREC" : "RETREC"});
                crashPoint();
            }
        }
    }
    return scope.finish(error);
}

// The entry as stored: the key bytes, in a duplicates index with the address in the last four.
std::string storedKey(const KitFile& f, const void* key, long address) {
    std::string k(static_cast<const char*>(key), static_cast<size_t>(f.keyLength));
    if (f.duplicates && f.keyLength >= 4) {
        auto a = static_cast<unsigned long>(address);
        size_t at = static_cast<size_t>(f.keyLength) - 4;
        k[at] = static_cast<char>((a >> 24) & 0xFF);
        k[at + 1] = static_cast<char>((a >> 16) & 0xFF);
        k[at + 2] = static_cast<char>((a >> 8) & 0xFF);
        k[at + 3] = static_cast<char>(a & 0xFF);
    }
    return k;
}

// Adds or deletes one entry of an index file inside the current group: 0 or the kit's error.
int changeKeyEntry(KitFile& f, Stmt which, const void* key, long address) {
    WriteScope scope;
    int error = touch(f);
    if (!error) {
        std::string k = storedKey(f, key, address);
        f.ahead.direction = 0;
        sqlite3_stmt* s = prepared(f, which);
        if (!s) {
            error = ISAM_ERR_IO;
        } else {
            sqlite3_bind_blob(s, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
            sqlite3_bind_int64(s, 2, address);
            int rc = sqlite3_step(s);
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
            if (which == S_ADD && (rc & 0xFF) == SQLITE_CONSTRAINT) {
                error = ISAM_ERR_DUPLICATE;
            } else if (rc != SQLITE_DONE) {
                error = writeError(f.db, rc);
            } else if (which == S_DEL && sqlite3_changes(f.db) != 1) {
                error = ISAM_ERR_KEY_DELETE;
            } else {
                if (which == S_ADD)
                    inst().group.steps.push_back({UndoStep::DropKey, &f, 0, std::move(k)});
                else
                    inst().group.steps.push_back({UndoStep::PutKey, &f, address, std::move(k)});
                crashPoint();
            }
        }
    }
    return scope.finish(error);
}

long found(KitFile& f, const std::string& key, long address, void* foundKey) {
    f.position.assign(key, 0, std::min(key.size(), static_cast<size_t>(f.keyLength)));
    f.hasPosition = true;
    if (foundKey)
        std::memcpy(foundKey, f.position.data(), f.position.size());
    ok();
    return address;
}

// A search at or above (which: S_GE) or above (S_GT) the target, answered from the key run when
// it holds the answer: -1 when it does not. Searches that keep climbing fetch a longer run.
long runSearch(KitFile& f, Stmt which, const std::string& target, void* foundKey) {
    KeyRun& r = f.run;
    const uint32_t counter = f.changeCounter();
    if (!f.header || f.inGroup)
        return -1;
    if (r.changeCounter != counter) {
        r.valid = false;
        r.climbs = 0;
        r.last.clear();
        r.changeCounter = counter;
    }
    const bool climbing = !r.last.empty() && target > r.last;
    r.climbs = climbing ? r.climbs + 1 : target == r.last ? r.climbs : 0;
    r.last = target;
    if (r.valid && target >= r.from) {
        auto it = which == S_GE ? std::lower_bound(r.keys.begin(), r.keys.end(), target)
                                : std::upper_bound(r.keys.begin(), r.keys.end(), target);
        if (it != r.keys.end() || r.reachedEnd) {
            ++r.served;
            if (it != r.keys.end())
                return found(f, *it, r.addresses[static_cast<size_t>(it - r.keys.begin())], foundKey);
            f.hasPosition = false;
            ok();
            return 0;
        }
    }
    // Searches here and there (not climbing) go one statement each, as a run would not serve them.
    if (r.climbs < 2)
        return -1;
    r.batch = r.valid && r.served > 1 ? std::min(r.batch * 4, 1024u) : 16u;
    r.served = 0;
    r.valid = false;
    sqlite3_stmt* s = prepared(f, S_FROM_BATCH);
    if (!s)
        return -1;
    sqlite3_bind_blob(s, 1, target.data(), static_cast<int>(target.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 2, static_cast<int>(r.batch));
    r.keys.clear();
    r.addresses.clear();
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const void* blob = sqlite3_column_blob(s, 0);
        r.keys.emplace_back(blob ? static_cast<const char*>(blob) : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        r.addresses.push_back(static_cast<long>(sqlite3_column_int64(s, 1)));
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE)
        return -1;
    r.from = target;
    r.reachedEnd = r.keys.size() < r.batch;
    r.valid = true;
    return runSearch(f, which, target, foundKey);
}

// Runs one search statement; sets the position and copies the key out when an entry is found.
long search(KitFile& f, Stmt which, const std::string* target, void* foundKey) {
    f.ahead.direction = 0;
    if ((which == S_GE || which == S_GT) && target) {
        long address = runSearch(f, which, *target, foundKey);
        if (address >= 0)
            return address;
    }
    sqlite3_stmt* s = prepared(f, which);
    if (!s)
        return failAddress(ISAM_ERR_READ);
    if (target)
        sqlite3_bind_blob(s, 1, target->data(), static_cast<int>(target->size()), SQLITE_STATIC);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        const void* blob = sqlite3_column_blob(s, 0);
        int size = sqlite3_column_bytes(s, 0);
        f.position.assign(blob ? static_cast<const char*>(blob) : "",
                          std::min(static_cast<size_t>(size), static_cast<size_t>(f.keyLength)));
        f.hasPosition = true;
        long address = static_cast<long>(sqlite3_column_int64(s, 1));
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (foundKey)
            std::memcpy(foundKey, f.position.data(), f.position.size());
        ok();
        return address;
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE)
        return failAddress(ISAM_ERR_READ);
    f.hasPosition = false;
    ok();
    return 0;
}

long targetSearch(int keyNumber, const void* target, void* foundKey, Stmt which) {
    KitFile* f = indexFile(keyNumber);
    if (!f)
        return failAddress(ISAM_ERR_NOT_OPEN);
    if (!target)
        return failAddress(ISAM_ERR_BAD_MODE);
    std::string t(static_cast<const char*>(target), static_cast<size_t>(f->keyLength));
    return search(*f, which, &t, foundKey);
}

// Fills the read-ahead with the entries after (or before) the position.
bool fetchAhead(KitFile& f, int direction) {
    ReadAhead& r = f.ahead;
    r.batch = r.direction == direction ? std::min(r.batch * 4, 4096u) : 8u;
    r.direction = 0;
    r.changeCounter = f.changeCounter(); // before the read: a change meanwhile only refetches
    sqlite3_stmt* s = prepared(f, direction > 0 ? S_NEXT_BATCH : S_PREV_BATCH);
    if (!s)
        return false;
    sqlite3_bind_blob(s, 1, f.position.data(), static_cast<int>(f.position.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 2, static_cast<int>(r.batch));
    size_t length = static_cast<size_t>(f.keyLength);
    r.keys.resize(length * r.batch);
    r.addresses.resize(r.batch);
    r.count = 0;
    r.next = 0;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const void* blob = sqlite3_column_blob(s, 0);
        size_t size = std::min(static_cast<size_t>(sqlite3_column_bytes(s, 0)), length);
        char* at = r.keys.data() + r.count * length;
        std::memset(at, 0, length);
        if (blob)
            std::memcpy(at, blob, size);
        r.addresses[r.count++] = static_cast<long>(sqlite3_column_int64(s, 1));
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE)
        return false;
    r.direction = direction;
    return true;
}

long step(int keyNumber, void* foundKey, int direction) {
    KitFile* f = indexFile(keyNumber);
    if (!f)
        return failAddress(ISAM_ERR_NOT_OPEN);
    if (!f->hasPosition)
        return failAddress(ISAM_ERR_NO_POSITION);
    ReadAhead& r = f->ahead;
    bool fresh = r.direction == direction && f->header && r.changeCounter == f->changeCounter();
    if (!fresh || r.next >= r.count) {
        if (fresh && r.count < r.batch) {
            // The last read-ahead already reached the end of the index.
            f->hasPosition = false;
            return failAddress(0);
        }
        if (!fetchAhead(*f, direction))
            return failAddress(ISAM_ERR_READ);
        if (r.count == 0) {
            f->hasPosition = false;
            r.direction = 0;
            return failAddress(0);
        }
    }
    size_t length = static_cast<size_t>(f->keyLength);
    const char* key = r.keys.data() + r.next * length;
    f->position.assign(key, length);
    if (foundKey)
        std::memcpy(foundKey, key, length);
    ok();
    return r.addresses[r.next++];
}

// An instance that a call started on its own is the program's once it starts the kit: a program
// that made a kit call before INTISAM (or after its CLISAM, as a menu that switches clients does)
// would otherwise be told the kit runs and keep that error.
int startInstance() {
    if (g_instance && g_instance->started)
        return fail(ISAM_ERR_RUNNING);
    if (!g_instance)
        g_instance = std::make_unique<Instance>();
    g_instance->started = true;
    g_instance->error = 0;
    return 0;
}

Instance::~Instance() {
    if (group.depth > 0)
        rollbackAll(group);
    // A file's release looks through the files still open (a program that ends by exit() with
    // files open comes here while g_instance still points at this): each leaves the tables before
    // it is closed.
    numbered.clear();
    while (!files.empty()) {
        auto node = files.extract(files.begin());
        node.mapped().reset();
    }
    while (!group.closed.empty()) {
        std::unique_ptr<KitFile> f = std::move(group.closed.back());
        group.closed.pop_back();
        f.reset();
    }
}

// ---- flat files

bool identityOf(int fd, dev_t& dev, ino_t& ino, std::string* path) {
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return false;
    dev = st.st_dev;
    ino = st.st_ino;
    if (path) {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        char target[4096];
        ssize_t n = readlink(link, target, sizeof target - 1);
        if (n <= 0)
            return false;
        path->assign(target, static_cast<size_t>(n));
    }
    return true;
}

} // namespace

int INTISAM(int, int, int) {
    return startInstance();
}
int INTREE(int, int, int) {
    return startInstance();
}

int CLISAM() {
    g_instance.reset();
    return 0;
}

int isam_error() {
    return g_instance ? g_instance->error : -1;
}

IsamChangeHook isam_setChangeHook(IsamChangeHook hook) {
    IsamChangeHook previous = g_changeHook;
    g_changeHook = hook;
    return previous;
}

void isam_setBusyTimeout(int milliseconds) {
    g_busyTimeoutMs = milliseconds;
}

void isam_setCrashAt(long step) {
    if (g_crashAt == -1)
        crashPointSetUp();
    g_crashAt = step;
    g_steps = 0;
}

long isam_stepCount() {
    return g_steps;
}

int isam_beginGroup() {
    beginGroup();
    return ok();
}

int isam_commitGroup() {
    int rc = commitGroup();
    return rc ? fail(rc) : ok();
}

int isam_abortGroup() {
    int rc = abortGroup();
    return rc ? fail(rc) : 0; // the error that led to the abort stays readable
}

int isam_groupDepth() {
    return g_instance ? g_instance->group.depth : 0;
}

long isam_fileRead(int fd, void* buffer, unsigned long length, long long offset) {
    ssize_t got = pread(fd, buffer, length, offset);
    if (got < 0)
        return -1;
    if (!g_instance || g_instance->group.flats.empty())
        return got;
    dev_t dev;
    ino_t ino;
    if (!identityOf(fd, dev, ino, nullptr))
        return got;
    long long end = offset + got;
    auto* out = static_cast<char*>(buffer);
    for (const FlatWrite& w : g_instance->group.flats) {
        if (w.dev != dev || w.ino != ino)
            continue;
        long long from = std::max(offset, w.offset);
        long long to = std::min(offset + static_cast<long long>(length), w.offset + static_cast<long long>(w.bytes.size()));
        if (from >= to)
            continue;
        if (from > end)
            std::memset(out + (end - offset), 0, static_cast<size_t>(from - end));
        std::memcpy(out + (from - offset), w.bytes.data() + (from - w.offset), static_cast<size_t>(to - from));
        end = std::max(end, to);
    }
    return static_cast<long>(end - offset);
}

int isam_fileWrite(int fd, const void* data, unsigned long length, long long offset) {
    Group& g = inst().group;
    if (g.depth == 0) {
        if (pwrite(fd, data, length, offset) != static_cast<ssize_t>(length))
            return fail(errnoError(errno));
        return ok();
    }
    FlatWrite w{{}, 0, 0, offset, std::string(static_cast<const char*>(data), length)};
    if (!identityOf(fd, w.dev, w.ino, &w.path))
        return fail(ISAM_ERR_IO);
    g.flats.push_back(std::move(w));
    return ok();
}

int isam_replaceFile(const char* written, const char* target) {
    if (!written || !target)
        return fail(ISAM_ERR_BAD_MODE);
    std::string w = joined(folderOf(written), baseOf(written));
    std::string t = joined(folderOf(target), baseOf(target));
    Group& g = inst().group;
    if (g.depth > 0) {
        g.replacements.push_back({w, t});
        return ok();
    }
    int fd = open(w.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(ISAM_ERR_NOT_FOUND);
    int rc = fsync(fd);
    int e = errno;
    close(fd);
    if (rc != 0)
        return fail(errnoError(e));
    if (rename(w.c_str(), t.c_str()) != 0)
        return fail(errnoError(errno));
    syncFolder(folderOf(t));
    return ok();
}

int isam_recoverFolderOf(const char* path) {
    if (!path)
        return fail(ISAM_ERR_BAD_MODE);
    return recoverFolder(folderOf(path)) ? ok() : fail(ISAM_ERR_IO);
}

std::string isam_unrecoverableGroup(const char* path) {
    return path ? unrecoverableGroup(folderOf(path)) : std::string();
}

int isam_copyFile(const char* source, const char* target) {
    if (!source || !target || !*source || !*target)
        return fail(ISAM_ERR_BAD_MODE);
    const std::string from = source, to = target;
    if (!recoverFolder(folderOf(from)))
        return fail(ISAM_ERR_IO);
    if (!exists(from))
        return fail(ISAM_ERR_NOT_FOUND);
    std::string temp = to + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(errnoError(errno));
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    sqlite3* in = nullptr;
    sqlite3* out = nullptr;
    int error = ISAM_ERR_READ;
    if (sqlite3_open_v2(from.c_str(), &in, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
        sqlite3_open_v2(temp.c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(in, g_busyTimeoutMs);
        sqlite3_backup* b = sqlite3_backup_init(out, "main", in, "main");
        if (b) {
            int rc = SQLITE_OK;
            // Another program's write restarts the copy; each try waits for its commit.
            do {
                rc = sqlite3_backup_step(b, -1);
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                    sqlite3_sleep(20);
            } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
            sqlite3_backup_finish(b);
            if (rc == SQLITE_DONE && configure(out))
                error = 0;
            else
                error = writeError(out, sqlite3_errcode(out));
        }
    }
    sqlite3_close(in);
    sqlite3_close(out);
    if (error == 0) {
        fd = open(temp.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || fsync(fd) != 0)
            error = ISAM_ERR_IO;
        if (fd >= 0)
            close(fd);
    }
    if (error == 0 && rename(temp.c_str(), to.c_str()) != 0)
        error = errnoError(errno);
    if (error != 0) {
        unlink(temp.c_str());
        return fail(error);
    }
    syncFolder(folderOf(to));
    return ok();
}

int isam_setKeyLayout(int keyNumber, const char* layout) {
    KitFile* f = indexFile(keyNumber);
    if (!f)
        return fail(ISAM_ERR_NOT_OPEN);
    std::string text = layout ? layout : "";
    if (text == f->keyLayout)
        return ok();
    if (f->inGroup)
        return fail(ISAM_ERR_BAD_MODE);
    sqlite3_stmt* s = nullptr;
    bool good = exec(f->db, "BEGIN IMMEDIATE") &&
                exec(f->db, "CREATE TABLE IF NOT EXISTS kit_layout(layout TEXT NOT NULL);DELETE FROM kit_layout") &&
                sqlite3_prepare_v2(f->db, "INSERT INTO kit_layout VALUES(?1)", -1, &s, nullptr) == SQLITE_OK;
    if (good) {
        sqlite3_bind_text(s, 1, text.c_str(), -1, SQLITE_TRANSIENT);
        good = sqlite3_step(s) == SQLITE_DONE;
    }
    sqlite3_finalize(s);
    int error = 0;
    if (good) {
        int rc = sqlite3_exec(f->db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            error = writeError(f->db, rc);
    } else {
        error = writeError(f->db, sqlite3_errcode(f->db));
    }
    if (error) {
        exec(f->db, "ROLLBACK");
        return fail(error);
    }
    for (sqlite3_stmt*& st : f->stmt) {
        sqlite3_finalize(st);
        st = nullptr;
    }
    f->keyLayout = text;
    return ok();
}

long isam_nextRecord(int fileNumber, long address) {
    KitFile* f = dataFile(fileNumber);
    if (!f)
        return failAddress(ISAM_ERR_NOT_OPEN);
    long long after = address <= 0 ? 0 : (f->variable ? address : address / std::max(1, f->recordLength));
    RecordAhead& r = f->records;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (recordsFresh(*f) && after >= r.from) {
            auto it = r.hint < r.numbers.size() && r.numbers[r.hint] > after &&
                              (r.hint == 0 || r.numbers[r.hint - 1] <= after)
                          ? r.numbers.begin() + static_cast<long>(r.hint)
                          : std::upper_bound(r.numbers.begin(), r.numbers.end(), after);
            if (it != r.numbers.end()) {
                r.hint = static_cast<size_t>(it - r.numbers.begin());
                ok();
                return addressOf(*f, *it);
            }
            if (r.reachedEnd) {
                ok();
                return 0;
            }
        }
        if (attempt == 0 && !f->inGroup && f->header) {
            if (!fetchRecords(*f, after))
                return failAddress(ISAM_ERR_READ);
            continue;
        }
        break;
    }
    // Inside a group (its own writes are not in the change counter yet), or a file not mapped.
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(f->db, "SELECT n FROM rec WHERE n>?1 ORDER BY n LIMIT 1", -1, &s, nullptr) != SQLITE_OK)
        return failAddress(ISAM_ERR_READ);
    sqlite3_bind_int64(s, 1, after);
    int rc = sqlite3_step(s);
    long found = rc == SQLITE_ROW ? addressOf(*f, sqlite3_column_int64(s, 0)) : 0;
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return failAddress(ISAM_ERR_READ);
    ok();
    return found;
}

int isam_walkRecords(int fileNumber, const IsamRecordVisitor& visit) {
    KitFile* f = dataFile(fileNumber);
    if (!f)
        return fail(ISAM_ERR_NOT_OPEN);
    sqlite3_stmt* s = prepared(*f, S_WALK);
    if (!s)
        return fail(ISAM_ERR_READ);
    constexpr int kBatch = 4096;
    long long after = 0;
    for (;;) {
        sqlite3_bind_int64(s, 1, after);
        sqlite3_bind_int(s, 2, kBatch);
        int rows = 0, rc, error = 0;
        bool stopped = false;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            ++rows;
            after = sqlite3_column_int64(s, 0);
            const int bytes = sqlite3_column_bytes(s, 1);
            if (bytes > ISAM_MAX_RECORD) {
                error = ISAM_ERR_BAD_FILE;
                break;
            }
            const void* blob = sqlite3_column_blob(s, 1);
            const size_t size = f->variable ? static_cast<size_t>(bytes)
                                            : std::min(static_cast<size_t>(bytes), static_cast<size_t>(f->recordLength));
            if (!visit(addressOf(*f, after), blob ? static_cast<const char*>(blob) : "", size)) {
                stopped = true;
                break;
            }
        }
        // The batch's end ends SQLite's read transaction: no lock is held between batches.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (error)
            return fail(error);
        if (stopped)
            return ok();
        if (rc != SQLITE_DONE)
            return fail(ISAM_ERR_READ);
        if (rows < kBatch)
            return ok();
    }
}

unsigned long long isam_fileVersion(int fileNumber) {
    KitFile* f = fileOf(fileNumber);
    if (!f || !f->header || f->inGroup)
        return 0;
    return (static_cast<unsigned long long>(f->ino & 0xFFFFFFFFu) << 32) | f->changeCounter();
}

const char* isam_keyLayout(int keyNumber) {
    KitFile* f = indexFile(keyNumber);
    std::string& out = inst().layout;
    out = f ? f->keyLayout : std::string();
    return out.c_str();
}

int CREDAT(int fileNumber, const char* name, int recordLength, int, int mode) {
    if (!name || !numberFree(fileNumber))
        return fail(ISAM_ERR_IN_USE);
    if (!dataLimitsHold(recordLength, (mode & ISAM_VARIABLE) != 0))
        return fail(ISAM_ERR_BAD_MODE);
    std::string contents = "INSERT INTO kit_meta VALUES('data'," + std::to_string(recordLength) + "," +
                           ((mode & ISAM_VARIABLE) ? "1" : "0") +
                           ",0,0);"
                           "CREATE TABLE rec(n INTEGER PRIMARY KEY AUTOINCREMENT, img BLOB NOT NULL);";
    int error = 0;
    auto f = createKitFile(name, contents, error);
    return keepFile(fileNumber, std::move(f), error, mode);
}

int CREIDX(int keyNumber, const char* name, int keyLength, int, int duplicates, int, int, int mode) {
    if (!name || !numberFree(keyNumber))
        return fail(ISAM_ERR_IN_USE);
    if (!keyLimitsHold(keyLength, duplicates != 0))
        return fail(ISAM_ERR_BAD_MODE);
    std::string contents = "INSERT INTO kit_meta VALUES('index',0,0," + std::to_string(keyLength) + "," +
                           (duplicates ? "1" : "0") +
                           ");"
                           "CREATE TABLE idx(k BLOB PRIMARY KEY, addr INTEGER NOT NULL) WITHOUT ROWID;";
    int error = 0;
    auto f = createKitFile(name, contents, error);
    return keepFile(keyNumber, std::move(f), error, mode);
}

int OPNFIL(int fileNumber, const char* name, int mode) {
    if (!name)
        return fail(ISAM_ERR_NOT_FOUND);
    if (!numberFree(fileNumber))
        return fail(ISAM_ERR_IN_USE);
    int error = 0;
    auto f = openKitFile(name, error);
    return keepFile(fileNumber, std::move(f), error, mode);
}

int CLSFIL(int fileNumber, int) {
    auto& files = inst().files;
    auto it = files.find(fileNumber);
    if (it == files.end())
        return fail(ISAM_ERR_NOT_OPEN);
    // A file the running group wrote stays open, unnumbered, until the group ends.
    if (it->second->inGroup)
        inst().group.closed.push_back(std::move(it->second));
    else
        freeHeldLocks(inst().group, it->second.get());
    files.erase(it);
    setNumbered(fileNumber, nullptr);
    return ok();
}

long GETFIL(int fileNumber, int mode) {
    KitFile* f = fileOf(fileNumber);
    if (!f) {
        fail(ISAM_ERR_NOT_OPEN);
        return -1;
    }
    ok();
    if (mode == 0)
        return f->isIndex ? f->keyLength : f->recordLength;
    if (mode == 1)
        return f->isIndex ? (f->duplicates ? 2 : 1) : 0;
    if (mode == 3)
        return f->openMode | (!f->isIndex && f->variable ? ISAM_VARIABLE : 0);
    fail(ISAM_ERR_BAD_MODE);
    return -1;
}

bool isam_isVariable(int fileNumber) {
    KitFile* f = dataFile(fileNumber);
    return f && f->variable;
}

long DATENT(int fileNumber) {
    KitFile* f = dataFile(fileNumber);
    if (!f)
        return failAddress(ISAM_ERR_NOT_OPEN);
    sqlite3_stmt* s = prepared(*f, S_COUNT);
    if (!s)
        return failAddress(ISAM_ERR_READ);
    long count = 0;
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        count = static_cast<long>(sqlite3_column_int64(s, 0));
    sqlite3_reset(s);
    if (rc != SQLITE_ROW)
        return failAddress(ISAM_ERR_READ);
    ok();
    return count;
}

long NEWREC(int fileNumber) {
    return newRecord(fileNumber, 0, false);
}
long NEWVREC(int fileNumber, unsigned length) {
    return newRecord(fileNumber, length, true);
}

int READREC(int fileNumber, long address, void* buffer) {
    KitFile* f = dataFile(fileNumber);
    if (!f)
        return fail(ISAM_ERR_NOT_OPEN);
    size_t length = static_cast<size_t>(f->recordLength);
    size_t size = 0;
    const long long n = recordNumber(*f, address);
    const char* ahead = f->variable ? nullptr : aheadImage(*f, n, size);
    // Reads of consecutive records (a file read in its own order) read ahead as a walk does.
    if (!ahead && !f->variable && n != 0 && n == f->lastRead + 1 && !f->inGroup && f->header &&
        fetchRecords(*f, n - 1))
        ahead = aheadImage(*f, n, size);
    f->lastRead = n;
    if (!ahead && !f->variable)
        ahead = blockImage(*f, n, size);
    if (ahead) {
        if (buffer) {
            std::memcpy(buffer, ahead, std::min(length, size));
            if (size < length)
                std::memset(static_cast<char*>(buffer) + size, 0, length - size);
        }
        return ok();
    }
    std::string image;
    if (f->variable || !fetchImage(*f, address, image)) {
        int error = f->variable ? ISAM_ERR_BAD_MODE : isam_error();
        markDeleted(buffer, length);
        return fail(error);
    }
    if (buffer) {
        std::memset(buffer, 0, length);
        std::memcpy(buffer, image.data(), std::min(length, image.size()));
    }
    return 0;
}

long GTVLEN(int fileNumber, long address) {
    KitFile* f = dataFile(fileNumber);
    if (!f)
        return failAddress(ISAM_ERR_NOT_OPEN);
    std::string image;
    if (!fetchImage(*f, address, image))
        return 0;
    return static_cast<long>(image.size());
}

int REDVREC(int fileNumber, long address, void* buffer, unsigned bufferSize) {
    KitFile* f = dataFile(fileNumber);
    if (!f)
        return fail(ISAM_ERR_NOT_OPEN);
    std::string image;
    if (!fetchImage(*f, address, image)) {
        int error = isam_error();
        if (bufferSize > 0)
            markDeleted(buffer, bufferSize);
        return fail(error);
    }
    if (image.size() > bufferSize) {
        if (bufferSize > 0)
            markDeleted(buffer, bufferSize);
        return fail(ISAM_ERR_BUFFER);
    }
    if (buffer)
        std::memcpy(buffer, image.data(), image.size());
    return 0;
}

int WRTREC(int fileNumber, long address, const void* buffer) {
    return writeImage(fileNumber, address, buffer, 0, false);
}

int WRTVREC(int fileNumber, long address, const void* buffer, unsigned length) {
    return writeImage(fileNumber, address, buffer, length, true);
}

int RETREC(int fileNumber, long address) {
    return returnRecord(fileNumber, address, false);
}
int RETVREC(int fileNumber, long address) {
    return returnRecord(fileNumber, address, true);
}

int ADDKEY(int keyNumber, const void* key, long address, int) {
    KitFile* f = indexFile(keyNumber);
    if (!f)
        return fail(ISAM_ERR_NOT_OPEN);
    if (!key || address <= 0)
        return fail(ISAM_ERR_BAD_ADDRESS);
    return changeKeyEntry(*f, S_ADD, key, address);
}

int DELCHK(int keyNumber, const void* key, long address) {
    KitFile* f = indexFile(keyNumber);
    if (!f)
        return fail(ISAM_ERR_NOT_OPEN);
    if (!key)
        return fail(ISAM_ERR_KEY_DELETE);
    return changeKeyEntry(*f, S_DEL, key, address);
}

long EQLKEY(int keyNumber, const void* target) {
    KitFile* f = indexFile(keyNumber);
    if (!f)
        return failAddress(ISAM_ERR_NOT_OPEN);
    if (!target)
        return failAddress(ISAM_ERR_BAD_MODE);
    // In a duplicates index the key text alone is matched: the first duplicate answers.
    size_t textLength = static_cast<size_t>(f->keyLength) - (f->duplicates ? 4 : 0);
    std::string t(static_cast<const char*>(target), textLength);
    t.resize(static_cast<size_t>(f->keyLength), '\0');
    long address = search(*f, S_GE, &t, nullptr);
    if (address != 0 && f->position.compare(0, textLength, t, 0, textLength) != 0) {
        f->hasPosition = false;
        return 0;
    }
    return address;
}

long GTEKEY(int keyNumber, const void* target, void* foundKey) {
    return targetSearch(keyNumber, target, foundKey, S_GE);
}
long GTKEY(int keyNumber, const void* target, void* foundKey) {
    return targetSearch(keyNumber, target, foundKey, S_GT);
}
long LTKEY(int keyNumber, const void* target, void* foundKey) {
    return targetSearch(keyNumber, target, foundKey, S_LT);
}
long LTEKEY(int keyNumber, const void* target, void* foundKey) {
    return targetSearch(keyNumber, target, foundKey, S_LE);
}

long FRSKEY(int keyNumber, void* foundKey) {
    KitFile* f = indexFile(keyNumber);
    if (!f)
        return failAddress(ISAM_ERR_NOT_OPEN);
    return search(*f, S_FIRST, nullptr, foundKey);
}

long LSTKEY(int keyNumber, void* foundKey) {
    KitFile* f = indexFile(keyNumber);
    if (!f)
        return failAddress(ISAM_ERR_NOT_OPEN);
    return search(*f, S_LAST, nullptr, foundKey);
}

// Next and previous continue from the entry last found, even when it has been deleted since.
long NXTKEY(int keyNumber, void* foundKey) {
    return step(keyNumber, foundKey, 1);
}
long PRVKEY(int keyNumber, void* foundKey) {
    return step(keyNumber, foundKey, -1);
}

// A fixed-length file's record locks take one byte per record number, so the locks one program
// holds on consecutive records are a single range to the kernel, which walks a file's whole lock
// list at every lock of ours and of SQLite's; an address between records has a byte of its own
// further out.
static off_t lockByteOf(const KitFile& f, long address) {
    if (!f.variable && f.recordLength > 0 && address % f.recordLength == 0)
        return kLockBase + address / f.recordLength;
    return f.variable ? kLockBase + address : 2 * kLockBase + address;
}

int LOKREC(int fileNumber, int mode, long address) {
    KitFile* f = dataFile(fileNumber);
    if (!f)
        return fail(ISAM_ERR_NOT_OPEN);
    if (mode != ISAM_LOCK_FREE && mode != ISAM_LOCK_NOWAIT)
        return fail(ISAM_ERR_BAD_MODE);
    if (f->fd < 0 || address < 0)
        return fail(ISAM_ERR_LOCKED);
    const off_t byte = lockByteOf(*f, address);
    Group& g = inst().group;
    auto pending = std::find(g.unlocks.begin(), g.unlocks.end(), std::make_pair(f, byte));
    if (mode == ISAM_LOCK_FREE && g.depth > 0) {
        if (pending == g.unlocks.end())
            g.unlocks.emplace_back(f, byte);
        return ok();
    }
    if (pending != g.unlocks.end())
        g.unlocks.erase(pending); // still held: taken again, it stays held past the group
    if (!setRecordLock(*f, byte, mode == ISAM_LOCK_FREE ? F_UNLCK : F_WRLCK))
        return fail(ISAM_ERR_LOCKED);
    return ok();
}
