#pragma once
// The audit trail of a module, "<module>track<suffix>" (paytrack for payroll): one record per
// recorded change with user, computer, time, key, message and the old and new values. Changes
// are gathered in a pending list (at most 1,000) and written together.

#include "ctreedb.h"
#include "proceduralrecord.h"

#include <string>

enum TrackerField {
    TRK_LOG_LEVEL = 1,
    TRK_USER,
    TRK_COMPUTER,
    TRK_DATE,
    TRK_TIME,
    TRK_KEY,
    TRK_SECONDARY_ID,
    TRK_SECONDARY_KEY,
    TRK_ACTION_KEY,
    TRK_MESSAGE,
    TRK_ORIGINAL,
    TRK_NEW,
    TRK_ENTRY_TYPE, // 13 to 19: the further texts of a change
    TRK_RESERVED = 19,
};
inline constexpr int kTrackerLength = 420;
inline constexpr int kTrackerMaxChanges = 1000;
enum TrackerFiles { TRACKER_FILE = 22, TRACKER_MAIN_KEY = 23, TRACKER_SECONDARY_KEY = 24 };

extern const FieldTable kTrackerRecord;

struct TrackerChangeEntry {
    int code = 0;
    std::string actionKey;
    bool written = false;
    std::string key, secondaryId, secondaryKey, message, oldValue, newValue;
    std::string further[7]; // fields 13 to 19
};

CProceduralRecord& tracker_record();
char* tracker_field(int field);

// Opens (creating when missing) the module's tracker file of its data folder and client:
// module "pay", "ar", "ap", "gl" or "inv".
void tracker_open(const char* module, const char* suffix);
void tracker_close();
void tracker_clearChanges();
// Appends a pending change; its number (1 to 1,000), or -1 when 1,000 are pending.
int tracker_addChange(int code, const char* key, const char* actionKey, const char* message,
                      const char* secondaryId, const char* secondaryKey, const char* oldValue,
                      const char* newValue);
int tracker_addChangeNumbers(int code, const char* key, const char* actionKey, const char* message,
                             const char* secondaryId, const char* secondaryKey, double oldValue,
                             double newValue);
// Pending change n (1-based) for its further texts; nullptr when there is none.
TrackerChangeEntry* tracker_change(int n);
int tracker_pendingCount();
// Writes the pending changes (entry -1: all, else only that one), then empties the list.
void tracker_writeChanges(const char* key, int entry);
void tracker_saveRecord(int isNew);
void tracker_updateKey(int key, int mode);
