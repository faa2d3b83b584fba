/*
 * Keeps the log of closeouts, one record for each, in a data file with one index. An open function
 * binds the shared table object to the current file numbers, opens both files and sets g_open; the
 * lookups and writes give an empty or false result while it is not set. Lookups start at the last
 * key of a module and type and step backwards. glcloselog_openIfPresent hands its problems back to
 * the caller, while glcloselog_open and glcloselog_openOrCreate treat them as fatal.
 */
#include "glcloselog.h"

#include "dberror.h"
#include "fieldlayout.h"
#include "isam.h"
#include "msgseam.h"
#include "text.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The order must follow the GCL_ numbers, which the key segments and every GetField and SetField
// call use.
constexpr auto kFields = [] {
    layout::Fields<12> f;
    f.add(1, '@', "Module");
    f.add(1, '@', "Closeout Type");
    f.add(6, 'G', "Closeout Date");
    f.add(6, '@', "System Date");
    f.add(5, '@', "System Time");
    f.add(8, '@', "User Name");
    f.add(3, '@', "Client Number");
    f.add(3, '@', "Destination Client");
    f.add(4, '@', "User Audit");
    f.add(6, 'G', "Date Range Start");
    f.add(6, 'G', "Date Range End");
    f.add(18, '@', "Reserved");
    return f;
}();
static_assert(layout::widthOf(kFields.defs.data(), 12) == kGlCloseLogLength);
constexpr const FieldDef* F = kFields.defs.data();

// The year goes ahead of month and day, so that within a module and type the last key has the
// latest closeout date. Duplicates are allowed because the same closeout can be logged more than
// once for a date.
constexpr KeyDef kKeys[] = {
    layout::unusedKeyZero(),
    layout::key(12, KeyDuplicates, "glcloselog_modDate",
                {layout::segment(F, GCL_MODULE), layout::segment(F, GCL_TYPE),
                 layout::dateYear(F, GCL_CLOSE_DATE), layout::dateMonthDay(F, GCL_CLOSE_DATE)}),
};

constexpr const char* kSizeMessage = "GL CloseOut Log Size is Incorrect (%d)(%d)\n\nCall Tessaly Data";
// The lookups count from step 0 to this value inclusive, so they examine at most 14 records.
constexpr int kMoreSteps = 13;

// Errors of the lookups come back to the caller; opening is checked by hand.
int reportBack(const char*, int, const char*) {
    return 1;
}

CQOR_CtreeDB& table() {
    // Owned here: the log's one table object, bound to the kit numbers while open.
    static CQOR_CtreeDB t;
    return t;
}

// Owned here: whether the two files are open, and under which kit numbers.
bool g_open = false;
int g_dataNumber = GLCLOSELOG_FILE;
int g_keyNumber = GLCLOSELOG_MOD_DATE_KEY;

std::string fileName(const char* folder, const char* stem, const char* client) {
    return std::string(folder ? folder : "") + "/" + stem + "." + (client ? client : "");
}

// The actual length comes first in the message, the expected one second.
std::string sizeMessage(long actual) {
    char text[200];
    std::snprintf(text, sizeof text, kSizeMessage, static_cast<int>(actual), kGlCloseLogLength);
    return text;
}

// Does nothing when the table is already set up under the current data number. Otherwise the table
// is reset first, so that fields and keys are not added to an earlier setup.
void bind() {
    CQOR_CtreeDB& t = table();
    if (t.FieldCount() != 0 && t.GetFileNumber() == g_dataNumber)
        return;
    t.Reset();
    t.SetFile(g_dataNumber, "glcloselog");
    t.SetFieldTable(&kGlCloseLogRecord);
    t.AddKey(g_keyNumber, &kKeys[1], "GL CloseOut Log Key");
    t.SetErrorCallback(reportBack);
}

// Removes blanks at both ends; null or all-blank text gives an empty string. Stored fields and the
// caller's client both pass through it, so padding does not affect the comparison.
std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

} // namespace

const FieldTable kGlCloseLogRecord = {12, 1, kGlCloseLogLength, F, kKeys};

// Ignored while the files are open, because glcloselog_close must close the same numbers that were
// opened.
void glcloselog_setFileNumbers(int dataFile, int keyFile) {
    if (g_open)
        return;
    g_dataNumber = dataFile;
    g_keyNumber = keyFile;
}

// Returns 1 when open, 0 when there is no data file, and -1 when it exists but cannot be used;
// problem may be null.
int glcloselog_openIfPresent(const char* folder, const char* client, std::string* problem) {
    bind();
    std::string data = fileName(folder, "glcloselog", client);
    std::string index = fileName(folder, "glcloselog_modDate", client);
    struct stat st {};
    // Only "no such file" counts as absent. Any other failure goes on to OPNFIL, so that it is
    // reported as a problem.
    if (stat(data.c_str(), &st) != 0 && errno == ENOENT)
        return 0;
    if (OPNFIL(g_dataNumber, data.c_str(), 3) != 0) {
        if (problem)
            *problem = "Could not open " + data;
        return -1;
    }
    long actual = GETFIL(g_dataNumber, 0);
    if (actual != kGlCloseLogLength) {
        // The index is not open yet, so the data file is the only one to close.
        CLSFIL(g_dataNumber, 3);
        if (problem)
            *problem = sizeMessage(actual);
        return -1;
    }
    if (OPNFIL(g_keyNumber, index.c_str(), 3) != 0) {
        // Without this the data file would stay open while g_open is false, and glcloselog_close
        // would skip it.
        CLSFIL(g_dataNumber, 3);
        if (problem)
            *problem = "Could not open " + index;
        return -1;
    }
    g_open = true;
    return 1;
}

int glcloselog_open(const char* folder, const char* client) {
    bind();
    std::string data = fileName(folder, "glcloselog", client);
    std::string index = fileName(folder, "glcloselog_modDate", client);
    if (OPNFIL(g_dataNumber, data.c_str(), 3) != 0)
        db_fatalError(data.c_str(), 2);
    if (OPNFIL(g_keyNumber, index.c_str(), 3) != 0)
        db_fatalError(index.c_str(), 2);
    g_open = true;
    // The length can only be asked of an open file, so this check comes last.
    return glcloselog_checkRecordSize();
}

// Returns 1 or not at all: a wrong length is shown to the user and ends the program.
int glcloselog_checkRecordSize() {
    long actual = GETFIL(g_dataNumber, 0);
    if (actual == kGlCloseLogLength)
        return 1;
    msg_box(sizeMessage(actual));
    std::exit(1);
}

// Creates the data file and its index together, only when the data file is not there, and then
// takes the normal opening path.
int glcloselog_openOrCreate(const char* folder, const char* client) {
    bind();
    std::string data = fileName(folder, "glcloselog", client);
    struct stat st {};
    if (stat(data.c_str(), &st) != 0) {
        std::string index = fileName(folder, "glcloselog_modDate", client);
        if (CREDAT(g_dataNumber, data.c_str(), kGlCloseLogLength, 0, 3) != 0)
            db_fatalError(data.c_str(), 2);
        // Closed again because glcloselog_open opens both files under the same numbers.
        CLSFIL(g_dataNumber, 3);
        // The key length comes from the key definition, so that index and table agree.
        if (CREIDX(g_keyNumber, index.c_str(), kKeys[1].keyLength, 0, 1, 0, 0, 3) != 0)
            db_fatalError(index.c_str(), 2);
        CLSFIL(g_keyNumber, 3);
    }
    return glcloselog_open(folder, client);
}

// Gives the system date of the newest matching entry, not its closeout date. The text is empty
// when nothing matches and is overwritten by the next call.
const char* glcloselog_lastClose(char type, int module, const char* client) {
    // Owned here: the date of the last lookup.
    static char found[8];
    found[0] = '\0';
    if (!g_open)
        return found;
    CQOR_CtreeDB& t = table();
    char prefix[8];
    // Module 6 and type 'M' give "6M", the first two characters of the key. The length 2 passed to
    // the searches therefore needs a one-digit module.
    std::snprintf(prefix, sizeof prefix, "%d%c", module, type);
    const std::string wanted = trimmed(client);
    long address = t.FindLastKey(g_keyNumber, prefix, 2);
    for (int step = 0; address != 0 && step <= kMoreSteps; ++step) {
        t.ReadRecord();
        std::string entryClient = trimmed(t.GetField(GCL_CLIENT));
        // An entry with a blank client applies to every client. A blank wanted client matches only
        // such entries.
        if (entryClient.empty() || entryClient == wanted) {
            std::string date = trimmed(t.GetField(GCL_SYSTEM_DATE));
            // Moves the first two characters to the end: "240315" becomes "031524". A date of
            // another length leaves the result empty, and the search still stops here.
            if (date.size() == 6)
                std::snprintf(found, sizeof found, "%.4s%.2s", date.c_str() + 2, date.c_str());
            return found;
        }
        address = t.FindPrevKey(g_keyNumber, prefix, 2);
    }
    return found;
}

namespace {

// Copies the values out of the table's current record, so the entry stays valid after the next
// ReadRecord.
GlCloseLogEntry currentEntry(CQOR_CtreeDB& t) {
    GlCloseLogEntry e;
    e.module = t.GetField(GCL_MODULE)[0];
    e.type = t.GetField(GCL_TYPE)[0];
    e.closeDate = trimmed(t.GetField(GCL_CLOSE_DATE));
    e.systemDate = trimmed(t.GetField(GCL_SYSTEM_DATE));
    e.systemTime = trimmed(t.GetField(GCL_SYSTEM_TIME));
    e.userName = trimmed(t.GetField(GCL_USER));
    e.client = trimmed(t.GetField(GCL_CLIENT));
    e.destinationClient = trimmed(t.GetField(GCL_DESTINATION_CLIENT));
    e.userAudit = trimmed(t.GetField(GCL_USER_AUDIT));
    e.rangeStart = trimmed(t.GetField(GCL_RANGE_START));
    e.rangeEnd = trimmed(t.GetField(GCL_RANGE_END));
    return e;
}

} // namespace

// Walks as glcloselog_lastClose does but hands over the whole entry. A null entry pointer just
// asks whether there is one, and on false the caller's entry is untouched.
bool glcloselog_lastEntry(char type, int module, const char* client, GlCloseLogEntry* entry) {
    if (!g_open)
        return false;
    CQOR_CtreeDB& t = table();
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%d%c", module, type);
    const std::string wanted = trimmed(client);
    long address = t.FindLastKey(g_keyNumber, prefix, 2);
    for (int step = 0; address != 0 && step <= kMoreSteps; ++step) {
        t.ReadRecord();
        GlCloseLogEntry e = currentEntry(t);
        if (e.client.empty() || e.client == wanted) {
            if (entry)
                *entry = e;
            return true;
        }
        address = t.FindPrevKey(g_keyNumber, prefix, 2);
    }
    return false;
}

// Newest first, for all clients and without the step limit of the other lookups. A limit of 0 or
// less gives no rows.
std::vector<GlCloseLogRow> glcloselog_newest(char type, int module, int limit) {
    std::vector<GlCloseLogRow> rows;
    if (!g_open)
        return rows;
    CQOR_CtreeDB& t = table();
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%d%c", module, type);
    for (long address = t.FindLastKey(g_keyNumber, prefix, 2);
         address != 0 && static_cast<int>(rows.size()) < limit; address = t.FindPrevKey(g_keyNumber, prefix, 2)) {
        t.ReadRecord();
        // The record address is kept with the entry, so a row can be traced back to its record.
        rows.push_back({address, currentEntry(t)});
    }
    return rows;
}

bool glcloselog_append(const GlCloseLogEntry& e) {
    return glcloselog_write(e, true);
}

// With isNew false the table's current record is rewritten, so the caller must have positioned the
// table on the right one first.
bool glcloselog_write(const GlCloseLogEntry& e, bool isNew) {
    if (!g_open)
        return false;
    CQOR_CtreeDB& t = table();
    if (!isNew && t.GetRecordAddress() == 0)
        return false;
    // Clears what the last record read left behind, including the reserved field, which is not set
    // below.
    t.ClearFields();
    // The temporary string gives the single character a terminator and lives until the call
    // returns.
    t.SetField(GCL_MODULE, std::string(1, e.module).c_str());
    t.SetField(GCL_TYPE, std::string(1, e.type).c_str());
    t.SetField(GCL_CLOSE_DATE, e.closeDate.c_str());
    t.SetField(GCL_SYSTEM_DATE, e.systemDate.c_str());
    t.SetField(GCL_SYSTEM_TIME, e.systemTime.c_str());
    t.SetField(GCL_USER, e.userName.c_str());
    t.SetField(GCL_CLIENT, e.client.c_str());
    t.SetField(GCL_DESTINATION_CLIENT, e.destinationClient.c_str());
    t.SetField(GCL_USER_AUDIT, e.userAudit.c_str());
    t.SetField(GCL_RANGE_START, e.rangeStart.c_str());
    t.SetField(GCL_RANGE_END, e.rangeEnd.c_str());
    return t.WriteRecord(isNew);
}

// A second call does nothing. Once g_open is false, glcloselog_setFileNumbers accepts new numbers
// again.
void glcloselog_close() {
    if (!g_open)
        return;
    CLSFIL(g_dataNumber, 3);
    CLSFIL(g_keyNumber, 3);
    g_open = false;
}
