#pragma once
// The ISAM kit: fixed- and variable-length record files with separate index files, bound to
// caller-chosen file numbers. Every call returns 0 for success (or a record address, 0 for
// none) and leaves the instance's error number for isam_error().
//
// Each kit file, data or index, is one self-contained SQLite database at exactly the name the
// caller gives, so that files can be copied, moved and backed up one by one. Record locks live
// in a sidecar "<data file>.lck" and vanish with the process that holds them.

#include <cstddef>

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
    ISAM_ERR_WRITE = 37,        // write failed (also a busy file)
    ISAM_ERR_LOCKED = 42,       // record lock refused
    ISAM_ERR_IN_USE = 46,       // file number already open
    ISAM_ERR_BAD_MODE = 48,     // mode not supported
    ISAM_ERR_NO_POSITION = 100, // NXTKEY/PRVKEY without a current key
    ISAM_ERR_RUNNING = 125,     // the instance is already running
    ISAM_ERR_BUFFER = 153,      // variable record longer than the buffer
};

// Open modes: 3 shared, 7 shared variable-length.
enum IsamMode { ISAM_SHARED = 3, ISAM_VARIABLE = 4 };

// Instance. 0 when this call starts it, ISAM_ERR_RUNNING when it already runs. Any other call
// made while no instance runs starts one first.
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

// Called after every successful fixed or variable write and delete, with the name the data
// file was opened under, the record address and "WRTREC", "WRTVREC", "RETREC" or "RETVREC".
using IsamChangeHook = void (*)(const char* fileName, long address, const char* type);
IsamChangeHook isam_setChangeHook(IsamChangeHook hook);

// How long a call waits for a file another program is writing before it reports a read or
// write error (milliseconds).
void isam_setBusyTimeout(int milliseconds);
