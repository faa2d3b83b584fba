#include "isam.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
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
    // index files
    S_ADD,
    S_DEL,
    S_GE,
    S_GT,
    S_LE,
    S_LT,
    S_FIRST,
    S_LAST,
    S_NEXT_BATCH,
    S_PREV_BATCH,
    S_COUNT_ALL
};

const char* const kStmtText[S_COUNT_ALL] = {
    "INSERT INTO rec(img) VALUES(zeroblob(?1))",
    "SELECT img FROM rec WHERE n=?1",
    "UPDATE rec SET img=?2 WHERE n=?1",
    "DELETE FROM rec WHERE n=?1",
    "SELECT count(*) FROM rec",
    "INSERT INTO idx(k,addr) VALUES(?1,?2)",
    "DELETE FROM idx WHERE k=?1 AND addr=?2",
    "SELECT k,addr FROM idx WHERE k>=?1 ORDER BY k LIMIT 1",
    "SELECT k,addr FROM idx WHERE k>?1 ORDER BY k LIMIT 1",
    "SELECT k,addr FROM idx WHERE k<=?1 ORDER BY k DESC LIMIT 1",
    "SELECT k,addr FROM idx WHERE k<?1 ORDER BY k DESC LIMIT 1",
    "SELECT k,addr FROM idx ORDER BY k LIMIT 1",
    "SELECT k,addr FROM idx ORDER BY k DESC LIMIT 1",
    "SELECT k,addr FROM idx WHERE k>?1 ORDER BY k LIMIT ?2",
    "SELECT k,addr FROM idx WHERE k<?1 ORDER BY k DESC LIMIT ?2",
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

constexpr size_t kHeaderSize = 100;

struct KitFile {
    std::string name;
    sqlite3* db = nullptr;
    bool isIndex = false;
    int recordLength = 0; // data files
    bool variable = false;
    int keyLength = 0; // index files
    bool duplicates = false;
    int openMode = ISAM_SHARED;
    int lockFd = -1;
    sqlite3_stmt* stmt[S_COUNT_ALL] = {};
    bool hasPosition = false;
    std::string position;                  // stored key bytes of the current entry
    const unsigned char* header = nullptr; // first page of an index file, mapped for its change counter
    ReadAhead ahead;

    uint32_t changeCounter() const {
        if (!header)
            return 0;
        return (uint32_t(header[24]) << 24) | (uint32_t(header[25]) << 16) | (uint32_t(header[26]) << 8) |
               uint32_t(header[27]);
    }

    ~KitFile() {
        if (header)
            munmap(const_cast<unsigned char*>(header), kHeaderSize);
        for (sqlite3_stmt* s : stmt)
            sqlite3_finalize(s);
        if (db)
            sqlite3_close(db);
        if (lockFd >= 0)
            close(lockFd); // frees every lock taken through this file
    }
};

struct Instance {
    std::map<int, std::unique_ptr<KitFile>> files;
    int error = 0;
};

// Owned by the kit: the one instance of this copy of the kit (the shared library keeps its own).
std::unique_ptr<Instance> g_instance;
IsamChangeHook g_changeHook = nullptr;
int g_busyTimeoutMs = 5000;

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

KitFile* fileOf(int number) {
    auto& files = inst().files;
    auto it = files.find(number);
    return it == files.end() ? nullptr : it->second.get();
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
    return exec(db, "PRAGMA journal_mode=DELETE") && exec(db, "PRAGMA synchronous=FULL");
}

int openLockFile(const std::string& dataName) {
    std::string lockName = dataName + ".lck";
    return open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
}

// Without the mapping every step of a walk asks SQLite again.
void mapHeader(KitFile& f) {
    int fd = open(f.name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    void* p = mmap(nullptr, kHeaderSize, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (p != MAP_FAILED)
        f.header = static_cast<const unsigned char*>(p);
}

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
        f.recordLength = sqlite3_column_int(s, 1);
        f.variable = sqlite3_column_int(s, 2) != 0;
        f.keyLength = sqlite3_column_int(s, 3);
        f.duplicates = sqlite3_column_int(s, 4) != 0;
        found = true;
    }
    sqlite3_finalize(s);
    return found && (f.isIndex ? f.keyLength > 0 : f.recordLength >= 0);
}

std::unique_ptr<KitFile> openKitFile(const char* name, int& error) {
    auto f = std::make_unique<KitFile>();
    f->name = name;
    struct stat st {};
    if (stat(name, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = ISAM_ERR_NOT_FOUND;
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
    if (!f->isIndex)
        f->lockFd = openLockFile(f->name);
    else
        mapHeader(*f);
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
    int fd = open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = ISAM_ERR_CREATE;
        return nullptr;
    }
    close(fd);
    auto f = std::make_unique<KitFile>();
    f->name = name;
    bool made =
        sqlite3_open_v2(name, &f->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
        configure(f->db) && exec(f->db, schema.c_str()) && readMeta(*f);
    if (!made) {
        f.reset();
        unlink(name);
        error = ISAM_ERR_CREATE;
        return nullptr;
    }
    if (!f->isIndex)
        f->lockFd = openLockFile(f->name);
    else
        mapHeader(*f);
    error = 0;
    return f;
}

// Keeps an opened or created file as file number `number`, or reports why there is none.
int keepFile(int number, std::unique_ptr<KitFile> f, int error, int mode) {
    if (!f)
        return fail(error);
    f->openMode = mode;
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

long newRecord(int fileNumber, unsigned length, bool variable) {
    KitFile* f = dataFile(fileNumber);
    if (!f)
        return failAddress(ISAM_ERR_NOT_OPEN);
    if (f->variable != variable)
        return failAddress(ISAM_ERR_BAD_MODE);
    sqlite3_stmt* s = prepared(*f, S_NEW);
    if (!s)
        return failAddress(ISAM_ERR_WRITE);
    sqlite3_bind_int64(s, 1, variable ? length : static_cast<unsigned>(f->recordLength));
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE)
        return failAddress(ISAM_ERR_WRITE);
    inst().error = 0;
    return addressOf(*f, sqlite3_last_insert_rowid(f->db));
}

// Reads the stored image; false with the error set when there is none.
bool fetchImage(KitFile& f, long address, std::string& image) {
    long long n = recordNumber(f, address);
    if (n == 0) {
        fail(ISAM_ERR_BAD_ADDRESS);
        return false;
    }
    sqlite3_stmt* s = prepared(f, S_READ);
    if (!s) {
        fail(ISAM_ERR_READ);
        return false;
    }
    sqlite3_bind_int64(s, 1, n);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        const void* blob = sqlite3_column_blob(s, 0);
        int size = sqlite3_column_bytes(s, 0);
        image.assign(blob ? static_cast<const char*>(blob) : "", static_cast<size_t>(size));
        sqlite3_reset(s);
        ok();
        return true;
    }
    sqlite3_reset(s);
    fail(rc == SQLITE_DONE ? ISAM_ERR_BAD_ADDRESS : ISAM_ERR_READ);
    return false;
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
    sqlite3_stmt* s = prepared(*f, S_WRITE);
    if (!s)
        return fail(ISAM_ERR_WRITE);
    sqlite3_bind_int64(s, 1, n);
    sqlite3_bind_blob(s, 2, buffer, static_cast<int>(variable ? length : f->recordLength), SQLITE_STATIC);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE)
        return fail(ISAM_ERR_WRITE);
    if (sqlite3_changes(f->db) != 1)
        return fail(ISAM_ERR_BAD_ADDRESS);
    ok();
    if (g_changeHook)
        g_changeHook(f->name.c_str(), address, variable ? "WRTVREC" : "WRTREC");
    return 0;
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
    sqlite3_stmt* s = prepared(*f, S_DELETE);
    if (!s)
        return fail(ISAM_ERR_WRITE);
    sqlite3_bind_int64(s, 1, n);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE)
        return fail(ISAM_ERR_WRITE);
    if (sqlite3_changes(f->db) != 1)
        return fail(ISAM_ERR_BAD_ADDRESS);
    ok();
    if (g_changeHook)
        g_changeHook(f->name.c_str(), address, variable ? "RETVREC" : "RETREC");
    return 0;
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

// Adds or deletes one entry of an index file: SQLite's result, SQLITE_ERROR when the
// statement could not be prepared.
int changeKeyEntry(KitFile& f, Stmt which, const void* key, long address) {
    std::string k = storedKey(f, key, address);
    f.ahead.direction = 0;
    sqlite3_stmt* s = prepared(f, which);
    if (!s)
        return SQLITE_ERROR;
    sqlite3_bind_blob(s, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
    sqlite3_bind_int64(s, 2, address);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc;
}

// Runs one search statement; sets the position and copies the key out when an entry is found.
long search(KitFile& f, Stmt which, const std::string* target, void* foundKey) {
    f.ahead.direction = 0;
    sqlite3_stmt* s = prepared(f, which);
    if (!s)
        return failAddress(ISAM_ERR_READ);
    if (target)
        sqlite3_bind_blob(s, 1, target->data(), static_cast<int>(target->size()), SQLITE_STATIC);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        const void* blob = sqlite3_column_blob(s, 0);
        int size = sqlite3_column_bytes(s, 0);
        f.position.assign(blob ? static_cast<const char*>(blob) : "", static_cast<size_t>(size));
        f.hasPosition = true;
        long address = static_cast<long>(sqlite3_column_int64(s, 1));
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (foundKey)
            std::memcpy(foundKey, f.position.data(),
                        std::min(f.position.size(), static_cast<size_t>(f.keyLength)));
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

int startInstance() {
    if (g_instance)
        return fail(ISAM_ERR_RUNNING);
    g_instance = std::make_unique<Instance>();
    return 0;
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

int CREDAT(int fileNumber, const char* name, int recordLength, int, int mode) {
    if (!name || !numberFree(fileNumber))
        return fail(ISAM_ERR_IN_USE);
    if (recordLength < 0 || (recordLength == 0 && !(mode & ISAM_VARIABLE)))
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
    if (keyLength <= 0 || (duplicates && keyLength <= 4))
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
    files.erase(it);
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
    int rc = changeKeyEntry(*f, S_ADD, key, address);
    if (rc == SQLITE_CONSTRAINT)
        return fail(ISAM_ERR_DUPLICATE);
    if (rc != SQLITE_DONE)
        return fail(ISAM_ERR_WRITE);
    return ok();
}

int DELCHK(int keyNumber, const void* key, long address) {
    KitFile* f = indexFile(keyNumber);
    if (!f)
        return fail(ISAM_ERR_NOT_OPEN);
    if (!key)
        return fail(ISAM_ERR_KEY_DELETE);
    int rc = changeKeyEntry(*f, S_DEL, key, address);
    if (rc != SQLITE_DONE)
        return fail(ISAM_ERR_WRITE);
    if (sqlite3_changes(f->db) != 1)
        return fail(ISAM_ERR_KEY_DELETE);
    return ok();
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

int LOKREC(int fileNumber, int mode, long address) {
    KitFile* f = dataFile(fileNumber);
    if (!f)
        return fail(ISAM_ERR_NOT_OPEN);
    if (mode != ISAM_LOCK_FREE && mode != ISAM_LOCK_NOWAIT)
        return fail(ISAM_ERR_BAD_MODE);
    if (f->lockFd < 0 || address < 0)
        return fail(ISAM_ERR_LOCKED);
    struct flock lk {};
    lk.l_type = mode == ISAM_LOCK_FREE ? F_UNLCK : F_WRLCK;
    lk.l_whence = SEEK_SET;
    lk.l_start = address;
    lk.l_len = 1;
    lk.l_pid = 0;
    if (fcntl(f->lockFd, F_OFD_SETLK, &lk) != 0)
        return fail(ISAM_ERR_LOCKED);
    return ok();
}
