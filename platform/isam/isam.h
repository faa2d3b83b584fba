#pragma once
// The ISAM kit: fixed- and variable-length record files with separate index files, bound to
// caller-chosen file numbers. Every call returns 0 for success (or a record address, 0 for
// none) and leaves the instance's error number for isam_error().
//
// Each kit file, data or index, is one self-contained SQLite database at exactly the name the
// caller gives, so that files can be copied, moved and backed up one by one. Record locks are
// open-file-description locks on the data file itself, far beyond any byte SQLite locks, so every
// name of a file (a symbolic or a hard link) reaches the same lock, and they vanish with the
// process that holds them.
//
// Groups. Every write belongs to a group: isam_beginGroup .. isam_commitGroup around any number of
// kit writes (of any files, of several data folders) and of flat-file writes and whole-file
// replacements made through isam_fileWrite and isam_replaceFile; a write made outside a group is
// a group of its own. After isam_commitGroup returns 0 every write of the group is on disk; after
// a crash at any instant the next program that opens any of the files sees all of them or none.
// An inner begin and commit inside an outer group only count; an inner abort takes back what was
// written since its begin, and the outer group goes on.
//
// How: each kit file touched by a group holds an open SQLite transaction (BEGIN IMMEDIATE), so
// reads of the group see its writes and other programs see none of them; the file's user_version
// is set to the group's number inside that transaction. Every write also keeps, in memory, how to
// take it back (the record image or key entry it replaced or removed). Flat-file writes are held
// in memory and read back through isam_fileRead; replacements wait for the commit. A group of one
// kit file and nothing else commits as that file's SQLite transaction, nothing more. A larger group
// commits so:
//   1. it locks each of its data folders (flock on the folder, in name order);
//   2. it writes "qorkit.grp" in every folder but the first, a note naming the first folder's
//      journal, then "qorkit.grp" in the first folder: the undo journal, with everything needed to
//      take the group back (each kit file's group number and undo steps, the flat files' bytes
//      and lengths before the group, each replaced file's saved old version), each file synced;
//   3. it commits each kit file, writes the flat files (synced) and makes the replacements;
//   4. it removes the journal (the commit point), then the notes, syncs the folders and unlocks.
// A failure in step 3 (a full disk) takes back what step 3 did from the journal, in process.
// Recovery: the first OPNFIL, CREDAT, CREIDX or isam_recoverFolderOf of a data folder, and the
// first write of a group to a folder, find a "qorkit.grp" left by a program that died (its folder
// lock is free) and take that group back under the folders' locks: a kit file whose user_version
// still is the group's number is undone from the journal in one transaction that also resets the
// number (so a crash during recovery recovers again), the flat files get their old bytes and
// lengths, the replaced files their old versions. A kit file whose number differs was never
// committed: SQLite's own rollback journal has put it back. A folder's note whose journal is gone
// belongs to a group that committed. The change hook fires once a group has committed, never for
// one taken back.
// The journal and the notes name every folder and file by its way from the journal's folder
// ("paychq.01", "gl/gldetail.01", "../other/paytp.01"), so that a folder moved, copied or reached
// by another path (a symbolic link, another mount) means its own files: a copy recovers itself and
// leaves the original alone. A recovery takes back only a group whose every folder is there and
// holds its note leading back to the journal; otherwise it changes nothing and the files of the
// folder do not open (isam_unrecoverableGroup tells why). Journals of older programs, which named
// files by absolute path, are read with their own folder's files taken where they are found now.

#include <cstddef>
#include <functional>
#include <string>

// Error numbers the callers rely on, and the others this kit reports.
enum IsamError {
    ISAM_OK = 0,
    ISAM_ERR_DUPLICATE = 2,     // key already in a unique index
    ISAM_ERR_KEY_DELETE = 4,    // no such key entry at that address
    ISAM_ERR_NOT_FOUND = 12,    // file missing
    ISAM_ERR_CORRUPT = 14,      // not a kit file
    ISAM_ERR_CREATE = 17,       // file could not be created (or exists)
    ISAM_ERR_NOT_OPEN = 26,     // file number not open
    ISAM_ERR_BAD_ADDRESS = 29,  // no record at that address
    ISAM_ERR_READ = 36,         // read failed (also a busy file)
    ISAM_ERR_WRITE = 37,        // write refused: the file is busy
    ISAM_ERR_DISK_FULL = 38,    // write failed for lack of space (a full disk, a file-size limit)
    ISAM_ERR_IO = 39,           // write failed for another reason (an I/O error, a read-only file)
    ISAM_ERR_BAD_FILE = 40,     // stored record length, key length or duplicates flag out of bounds
    ISAM_ERR_LOCKED = 42,       // record lock refused
    ISAM_ERR_IN_USE = 46,       // file number already open
    ISAM_ERR_BAD_MODE = 48,     // mode not supported
    ISAM_ERR_NO_POSITION = 100, // NXTKEY/PRVKEY without a current key
    ISAM_ERR_RUNNING = 125,     // the instance is already running
    ISAM_ERR_BUFFER = 153,      // variable record longer than the buffer
};

// What a kit file can hold: records (fixed length, or a variable record's length) and keys.
constexpr int ISAM_MAX_RECORD = 65535;
constexpr int ISAM_MAX_KEY = 256;

// Open modes: 3 shared, 7 shared variable-length.
enum IsamMode { ISAM_SHARED = 3, ISAM_VARIABLE = 4 };

// Instance. 0 when this call starts it, ISAM_ERR_RUNNING when an earlier INTISAM started it. Any
// other call made while no instance runs starts one first, which the next INTISAM takes over
// (answering 0, its open files kept).
int INTISAM(int buffers, int files, int sectors);
int INTREE(int buffers, int files, int sectors);
// Closes every file and frees every lock of the instance.
int CLISAM();

// Files. The created file stays open under its number.
int CREDAT(int fileNumber, const char* name, int recordLength, int extentSize, int mode);
int CREIDX(int keyNumber, const char* name, int keyLength, int keyType, int duplicates, int members,
           int extentSize, int mode);
int OPNFIL(int fileNumber, const char* name, int mode);
int CLSFIL(int fileNumber, int mode);
// Mode 0: record length (key length of an index); mode 1: 0 for a data file, 1 for an index of
// unique keys, 2 for one that takes duplicates; mode 3: -1 when not open, else the open mode,
// with ISAM_VARIABLE for a variable-length file however it was opened.
long GETFIL(int fileNumber, int mode);
// Whether an open data file holds variable-length records.
bool isam_isVariable(int fileNumber);
// Active records of a data file.
long DATENT(int fileNumber);

// Records. Addresses are record number times record length for fixed files.
long NEWREC(int fileNumber);
long NEWVREC(int fileNumber, unsigned length);
int READREC(int fileNumber, long address, void* buffer);
long GTVLEN(int fileNumber, long address);
int REDVREC(int fileNumber, long address, void* buffer, unsigned bufferSize);
int WRTREC(int fileNumber, long address, const void* buffer);
int WRTVREC(int fileNumber, long address, const void* buffer, unsigned length);
int RETREC(int fileNumber, long address);
int RETVREC(int fileNumber, long address);

// Keys. A key buffer holds the index's key length in bytes; in a duplicates index the last four
// of them are replaced by the record address (big-endian), so duplicates order by address.
int ADDKEY(int keyNumber, const void* key, long address, int addMode);
int DELCHK(int keyNumber, const void* key, long address);
// Searches return the record address, 0 when none; the key found is copied into foundKey
// (key length bytes, may be null) and becomes the index's current position.
long EQLKEY(int keyNumber, const void* target);
long GTEKEY(int keyNumber, const void* target, void* foundKey);
long GTKEY(int keyNumber, const void* target, void* foundKey);
long LTKEY(int keyNumber, const void* target, void* foundKey);
long LTEKEY(int keyNumber, const void* target, void* foundKey);
long FRSKEY(int keyNumber, void* foundKey);
long LSTKEY(int keyNumber, void* foundKey);
long NXTKEY(int keyNumber, void* foundKey);
long PRVKEY(int keyNumber, void* foundKey);

// Record locks on any address of an open data file: mode 2 locks without waiting (0 granted,
// ISAM_ERR_LOCKED refused), mode 0 frees.
enum IsamLockMode { ISAM_LOCK_FREE = 0, ISAM_LOCK_NOWAIT = 2 };
int LOKREC(int fileNumber, int mode, long address);

// The error number of the last call of the current instance; -1 when no instance runs.
int isam_error();

// Groups (see the top of this header). Each returns 0 or the kit's error; isam_commitGroup of the
// outermost group reports the first failure of the group, which is then taken back whole.
int isam_beginGroup();
int isam_commitGroup();
int isam_abortGroup();
// isam_abortGroup leaves the kit's error number as it was, for the report of what failed.
// Depth of the current group, 0 outside one.
int isam_groupDepth();

// Flat files under groups: reads see the group's own writes, which reach the file at commit.
// isam_fileRead returns the bytes read (-1 on error), isam_fileWrite 0 or an error.
long isam_fileRead(int fd, void* buffer, unsigned long length, long long offset);
int isam_fileWrite(int fd, const void* data, unsigned long length, long long offset);
// Puts a whole file written under a new name (`written`) in place of `target`; in a group at its
// commit. The written file is synced first.
int isam_replaceFile(const char* written, const char* target);
// Recovers the data folder of `path` (a file in it) when a group was left unfinished there.
int isam_recoverFolderOf(const char* path);
// When the data folder of `path` holds an unfinished group that cannot be taken back because its
// journal names folders or files that cannot be found as the group's, what it names and what is
// missing, one line each; empty otherwise. Reads only.
std::string isam_unrecoverableGroup(const char* path);
// Copies one kit file to another name (an existing copy is replaced): the source's folder is
// recovered first, then the file is read as one consistent state (SQLite's online backup,
// while other programs may write it) into a new file that is synced and renamed into place.
// The copy gets the data-folder mode. 0 or the kit's error.
int isam_copyFile(const char* source, const char* target);

// Key layout an index file keeps for checks and rebuilds: text of "offset+length" segments
// separated by ",", "n:" in front for a numeric-text key. Empty when none was stored.
int isam_setKeyLayout(int keyNumber, const char* layout);
const char* isam_keyLayout(int keyNumber);

// The address of the first record after `address` (0 starts at the beginning), 0 when none: the
// checks of a whole file walk it so. Such a walk reads ahead: the records after the address are
// fetched with their images in one statement, and the reads of those records are served from
// them while no change of the file has been committed since (and this program has not written
// it), so that a walk of the whole file in address order costs about what one SQLite scan costs.
// READREC of consecutive records reads ahead the same way.
long isam_nextRecord(int fileNumber, long address);
// Every record of a data file in address order, each image (as READREC would copy it) handed to
// `visit` with its address straight from SQLite, without a copy: valid only during the call, in
// which the visitor only reads. A batch of records is one statement, and SQLite's read lock is
// held only while a batch is visited. `visit` answers false to stop. 0, or the kit's error.
using IsamRecordVisitor = std::function<bool(long address, const char* image, size_t size)>;
int isam_walkRecords(int fileNumber, const IsamRecordVisitor& visit);

// What a cache of an open kit file's contents is checked against: a value that changes whenever
// a change of the file is committed, by this program or another. 0 (nothing can be told) while
// the current group has written the file, or when it is not open.
unsigned long long isam_fileVersion(int fileNumber);

// Test hook: with QOR_ISAM_CRASH_AT=N in the environment the process kills itself (SIGKILL) at its
// N-th write step (every statement of a write, every step of a commit); QOR_ISAM_STEPS names a
// file that gets the count of steps taken so far at each step. isam_setCrashAt does the same
// from code (0 never) and starts the count again; isam_stepCount tells the steps taken.
void isam_setCrashAt(long step);
long isam_stepCount();

// Called after every successful fixed or variable write and delete, with the name the data
// file was opened under, the record address and "WRTREC", "WRTVREC", "RETREC" or "RETVREC"; for a
// write of a group, once the group has committed.
using IsamChangeHook = void (*)(const char* fileName, long address, const char* type);
IsamChangeHook isam_setChangeHook(IsamChangeHook hook);

// How long a call waits for a file another program is writing before it reports a read or
// write error (milliseconds).
void isam_setBusyTimeout(int milliseconds);
