/*
 * Collects changes in memory and writes them as records to a module's tracker file with its two
 * indexes. Callers open the files for a module, add changes with tracker_addChange, and then call
 * tracker_writeChanges, which fills the slots of the one current record, saves it for each chosen
 * change and empties the list. The waiting list and the current record are shared by all functions
 * here, so changes of different documents must not be mixed before a write.
 */
#include "tracker.h"

#include "datetext.h"
#include "dberror.h"
#include "fieldlayout.h"
#include "isam.h"
#include "numtext.h"
#include "sessionenvironment.h"
#include "text.h"

#include <cstring>
#include <vector>

namespace {

// Built at compile time. The order of the calls sets the field numbers and must agree with the
// TRK_ constants, which address the fields by position.
constexpr auto kFields = [] {
    layout::Fields<19> f;
    f.add(2, '@', "Log Level");
    f.add(20, '@', "User Login");
    f.add(30, '@', "Computer");
    f.add(6, 'G', "Date");
    f.add(10, '@', "Time");
    f.add(30, 'A', "Key");
    f.add(30, '@', "Secondary ID");
    f.add(30, 'A', "Secondary Key");
    f.add(2, '@', "Action Key");
    f.add(100, '@', "Message");
    f.add(30, 'A', "Original");
    f.add(30, 'A', "New");
    f.add(2, '@', "Entry Type");
    f.add(10, 'B', "Quantity");
    f.add(12, 'C', "Price");
    f.add(12, 'C', "Cost Price");
    f.add(7, 'A', "Product Code");
    f.add(2, '@', "Cost Code");
    f.add(55, '@', "Reserved");
    return f;
}();
// The widths add up to 420. Compilation stops if a change alters the record length, so a new field
// has to take its room from Reserved, for example.
static_assert(layout::widthOf(kFields.defs.data(), 19) == kTrackerLength);
constexpr const FieldDef* F = kFields.defs.data();

// Entry 0 is a placeholder, so key numbers start at 1. Both keys allow duplicates because several
// changes can belong to one key. The lengths are four more than their fields, 34 for 30 and 64 for
// 30 + 30, and are repeated in tracker_open, where they must stay the same.
constexpr KeyDef kKeys[] = {
    layout::unusedKeyZero(),
    layout::key(34, KeyDuplicates, "paytrack_main", {layout::segment(F, TRK_KEY)}),
    layout::key(64, KeyDuplicates, "paytrack_secondary",
                {layout::segment(F, TRK_SECONDARY_ID), layout::segment(F, TRK_SECONDARY_KEY)}),
};

// Owned here: the changes waiting to be written.
std::vector<TrackerChangeEntry>& pending() {
    // Constructed on first use, so it doesn't depend on the initialization order of other files.
    static std::vector<TrackerChangeEntry> list;
    return list;
}

// Opens a file or, if it is not found, creates it. A key length of 0 stands for the data file;
// other values create an index of that length. A new file is closed and then opened by the same
// call as an existing one.
void openOrCreate(int number, const std::string& name, int keyLength) {
    if (OPNFIL(number, name.c_str(), 3) == 0)
        return;
    // An error other than not found is reported before anything is created, so a file that merely
    // fails to open isn't treated as missing.
    if (isam_error() != ISAM_ERR_NOT_FOUND)
        db_fatalError(name.c_str(), 2);
    int rc = keyLength == 0 ? CREDAT(number, name.c_str(), kTrackerLength, 8192, 3)
                            : CREIDX(number, name.c_str(), keyLength, 0, 1, 0, 4096, 3);
    if (rc != 0)
        db_fatalError(name.c_str(), 2);
    CLSFIL(number, 3);
    if (OPNFIL(number, name.c_str(), 3) != 0)
        db_fatalError(name.c_str(), 2);
}

// Constructing a std::string from a null pointer is undefined, so null becomes an empty string
// here.
std::string text(const char* t) {
    return t ? t : "";
}

void put(int field, const std::string& value) {
    // The limit 101 matches the slot size given to the record's constructor: 100 characters for
    // Message, the longest field, plus the terminator.
    text_copyBounded(tracker_field(field), value.c_str(), 101);
}

} // namespace

// 19 fields and 2 keys; the placeholder at index 0 of kKeys is not counted.
const FieldTable kTrackerRecord = {19, 2, kTrackerLength, F, kKeys};

CProceduralRecord& tracker_record() {
    // Owned here: the one current tracker record of the procedural path.
    static CProceduralRecord record = [] {
        CProceduralRecord r(kTrackerRecord, TRACKER_FILE, 101, "Tracker Master");
        r.addKey(TRACKER_MAIN_KEY, &kKeys[1], "QORTracker Main Key");
        r.addKey(TRACKER_SECONDARY_KEY, &kKeys[2], "QORTracker Secondary Key");
        return r;
    }();
    return record;
}

// Returns a pointer into the shared record, so writing through it changes the record that the next
// save stores.
char* tracker_field(int field) {
    return tracker_record().slot(field);
}

// Names the files after the module but takes folder and client from the session: ar with client 01
// and a null suffix gives artrack.01, artrack_main.01 and artrack_secondary.01 in arPath. A module
// not listed here, or null, uses the payroll folder and client. The three file numbers are the
// same for all modules, so close one module's files before opening another's.
void tracker_open(const char* module, const char* suffix) {
    std::string m = text(module);
    const std::string* folder = &g_session.payPath;
    const std::string* client = &g_session.payClient;
    if (m == "ar")
        folder = &g_session.arPath, client = &g_session.arClient;
    else if (m == "ap")
        folder = &g_session.apPath, client = &g_session.apClient;
    else if (m == "gl")
        folder = &g_session.glPath, client = &g_session.glClient;
    else if (m == "inv")
        folder = &g_session.invPath, client = &g_session.invClient;
    std::string name = m + "track" + text(suffix);
    auto full = [&](const std::string& stem) { return *folder + "/" + stem + "." + *client; };
    openOrCreate(TRACKER_FILE, full(name), 0);
    openOrCreate(TRACKER_MAIN_KEY, full(name + "_main"), 34);
    openOrCreate(TRACKER_SECONDARY_KEY, full(name + "_secondary"), 64);
}

void tracker_close() {
    CLSFIL(TRACKER_FILE, 3);
    CLSFIL(TRACKER_MAIN_KEY, 3);
    CLSFIL(TRACKER_SECONDARY_KEY, 3);
}

void tracker_clearChanges() {
    pending().clear();
}

// Returns the number of the new change, counted from 1, as tracker_change and tracker_writeChanges
// expect it, or -1 when the list is full. Texts are cut to their field widths, such as 100 for the
// message and 30 for a key, and null counts as empty.
int tracker_addChange(int code, const char* key, const char* actionKey, const char* message,
                      const char* secondaryId, const char* secondaryKey, const char* oldValue,
                      const char* newValue) {
    auto& list = pending();
    if (static_cast<int>(list.size()) >= kTrackerMaxChanges)
        return -1;
    TrackerChangeEntry e;
    e.code = code;
    e.actionKey = text(actionKey).substr(0, 2);
    e.key = text(key).substr(0, 30);
    e.secondaryId = text(secondaryId).substr(0, 30);
    e.secondaryKey = text(secondaryKey).substr(0, 30);
    e.message = text(message).substr(0, 100);
    e.oldValue = text(oldValue).substr(0, 30);
    e.newValue = text(newValue).substr(0, 30);
    list.push_back(e);
    return static_cast<int>(list.size());
}

int tracker_addChangeNumbers(int code, const char* key, const char* actionKey, const char* message,
                             const char* secondaryId, const char* secondaryKey, double oldValue,
                             double newValue) {
    char oldText[64], newText[64];
    num_formatTrimmed(oldText, oldValue);
    num_formatTrimmed(newText, newValue);
    return tracker_addChange(code, key, actionKey, message, secondaryId, secondaryKey, oldText, newText);
}

// The pointer leads into the vector, so it is valid only until the next change is added or the
// list is cleared. Numbers outside 1 to the count give null.
TrackerChangeEntry* tracker_change(int n) {
    auto& list = pending();
    if (n < 1 || n > static_cast<int>(list.size()))
        return nullptr;
    return &list[static_cast<size_t>(n - 1)];
}

int tracker_pendingCount() {
    return static_cast<int>(pending().size());
}

// Writes all changes for entry -1, otherwise just the change with that number, counted from 1. The
// list is emptied at the end in both cases.
void tracker_writeChanges(const char* key, int entry) {
    auto& list = pending();
    if (list.empty())
        return;
    CProceduralRecord& r = tracker_record();
    r.clearSlots();
    // The computer name and date are refreshed before they are copied below. The copies are taken
    // once, so all records of one call carry the same date and time.
    session_getComputerName();
    date_setToday();
    std::string user = g_session.user, computer = g_session.computerName;
    std::string today = date_today(), now = date_nowTime(1);
    for (size_t i = 0; i < list.size(); ++i) {
        TrackerChangeEntry& e = list[i];
        if ((entry != -1 && static_cast<int>(i) + 1 != entry) || e.written)
            continue;
        // Cleared for each change because empty further values are skipped below and would
        // otherwise keep the text of the previous record.
        r.clearSlots();
        put(TRK_USER, user);
        put(TRK_COMPUTER, computer);
        put(TRK_DATE, today);
        put(TRK_TIME, now);
        put(TRK_LOG_LEVEL, std::to_string(e.code));
        put(TRK_ACTION_KEY, e.actionKey);
        // A change's own key takes precedence; the key argument serves changes added before the
        // key was known or given.
        put(TRK_KEY, e.key.empty() ? text(key) : e.key);
        put(TRK_SECONDARY_ID, e.secondaryId);
        put(TRK_SECONDARY_KEY, e.secondaryKey);
        put(TRK_MESSAGE, e.message);
        put(TRK_ORIGINAL, e.oldValue);
        put(TRK_NEW, e.newValue);
        // The seven further values go to consecutive fields, from Entry Type at 0 to Reserved at
        // 6, so this depends on their order in the field table.
        for (int f = 0; f < 7; ++f) {
            if (!e.further[f].empty())
                put(TRK_ENTRY_TYPE + f, e.further[f]);
        }
        tracker_saveRecord(1);
        e.written = true;
    }
    list.clear();
}

void tracker_saveRecord(int isNew) {
    tracker_record().save(isNew);
}

void tracker_updateKey(int key, int mode) {
    tracker_record().updateKey(key, mode);
}
