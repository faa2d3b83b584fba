#pragma once
// Stand-alone profiles ("qorprofiles.ctl", "qorglobal.ctl"), the control file written for
// one of them, and the two developer starts.

#include "debugenvrecord.h"

#include <cstdint>

#pragma pack(push, 1)
struct ProfileRecord {
    std::int32_t local; // non-zero: the base folder is basePath itself, else "//server/basePath"
    char name[88];
    char server[256];
    char basePath[256];
    char serverPort[256];
    char winBasePath[256]; // the sub-folders below the base
    char inv[256];
    char ar[256];
    char ap[256];
    char gl[256];
    char pay[256];
    char af[256];
    char afDbFiles[256];
};
#pragma pack(pop)
static_assert(sizeof(ProfileRecord) == 2908);

constexpr int ProfileSlots = 30; // slot 0 is never used

void profile_readProfiles(const char* path);
void profile_readGlobal(const char* path);
int profile_count();
// Slot 1 to profile_count(); fields always NUL-terminated.
const ProfileRecord& profile_slot(int slot);

// Writes the control file of one profile; 1 on success, 0 after a message.
int profile_writeControlFile(int slot, const char* path);

// The profile start for QORSTANDALONE.
void session_startStandalone(const char* profileName);

// The developer start: the shared library's debugging environment dialog fills the record,
// the start-up puts it into the environment. Without a hook the environment stays as it is.
using DebugEnvSetupHook = void (*)(DebugEnvironmentRecord* record);
void session_setDebugEnvHook(DebugEnvSetupHook hook);
void session_writeStandaloneEnv();
