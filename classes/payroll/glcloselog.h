#pragma once
// The general ledger's close-out log glcloselog.<GL client> with its index glcloselog_modDate:
// one 67-byte record per close-out of any module, written by the close-outs and read by the
// payroll settings before a payroll-year change.

#include "ctreedb.h"

#include <string>
#include <vector>

enum GlCloseLogField {
    GCL_MODULE = 1,
    GCL_TYPE,
    GCL_CLOSE_DATE,
    GCL_SYSTEM_DATE,
    GCL_SYSTEM_TIME,
    GCL_USER,
    GCL_CLIENT,
    GCL_DESTINATION_CLIENT,
    GCL_USER_AUDIT,
    GCL_RANGE_START,
    GCL_RANGE_END,
    GCL_RESERVED,
};
inline constexpr int kGlCloseLogLength = 67;
// The kit numbers the settings program opens the log under.
enum GlCloseLogFiles { GLCLOSELOG_FILE = 12, GLCLOSELOG_MOD_DATE_KEY = 13 };

// The layout; its one key is Module, Closeout Type and the Closeout Date year first.
extern const FieldTable kGlCloseLogRecord;

struct GlCloseLogEntry {
    char module = '5';
    char type = 'Y';
    std::string closeDate;  // MMDDYY
    std::string systemDate; // YYMMDD, plain digits
    std::string systemTime;
    std::string userName;
    std::string client;
    std::string destinationClient;
    std::string userAudit;
    std::string rangeStart;
    std::string rangeEnd;
};

// Other kit numbers for a program whose files take 12 and 13 (the close-outs' gllive), set
// while the log is closed.
void glcloselog_setFileNumbers(int dataFile, int keyFile);

// Opens "<folder>/glcloselog.<client>" and its index; a file that cannot be opened is a fatal
// table error, a wrong record length ends the program with its size message.
int glcloselog_open(const char* folder, const char* client);
// Ends the program with "GL CloseOut Log Size is Incorrect (%d)(%d)..." unless the open log's
// records are 67 bytes.
int glcloselog_checkRecordSize();
// The same open for a caller that goes on: 1 opened; 0 when the folder has no log (a ledger
// that never closed); -1 when it cannot be opened or has the wrong record length, with the
// message to show in problem and nothing left open.
int glcloselog_openIfPresent(const char* folder, const char* client, std::string* problem);
// Creates the two files when the folder has none, then opens them as glcloselog_open does.
int glcloselog_openOrCreate(const char* folder, const char* client);
// The System Date (as MMDDYY, plain digits) of the newest close-out of the type and module
// for the client, an entry with an empty client counting for every client; empty when none is
// found among the newest fourteen entries of the module and type. Shared buffer.
const char* glcloselog_lastClose(char type, int module, const char* client);
// The newest close-out of the type and module for the client (as glcloselog_lastClose finds
// it) into entry; false when there is none.
bool glcloselog_lastEntry(char type, int module, const char* client, GlCloseLogEntry* entry);
// Up to limit entries of the module and type, newest first (the search backwards from the end
// of their key range), each with its record address.
struct GlCloseLogRow {
    long address = 0;
    GlCloseLogEntry entry;
};
std::vector<GlCloseLogRow> glcloselog_newest(char type, int module, int limit);
// Adds an entry to the open log.
bool glcloselog_append(const GlCloseLogEntry& entry);
// The close-outs' record write: a new entry takes a new record and its key; a changed one
// rewrites the entry last found or written (glcloselog_lastClose positions it), its old key
// replaced when the module, type or close-out date changed. Part of the kit's current group.
bool glcloselog_write(const GlCloseLogEntry& entry, bool isNew);
void glcloselog_close();
