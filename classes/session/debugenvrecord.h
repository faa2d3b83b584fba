#pragma once
// The record the debugging environment dialog of the shared library fills for a developer
// start; also stored whole as tmpdata/debug.env. Texts are NUL-terminated.

#include <cstdint>

#pragma pack(push, 1)
struct DebugEnvironmentRecord {
    std::int32_t profile;  // index of the chosen entry in the profile list
    char controlFile[256]; // "tmpdata/qorinfo.debug" after Continue
    char user[21];
    char password[21]; // not kept in the file
    char reserved1[2];
    std::int32_t userId;
    char reserved2[5];
    char glClient[5];
    char arClient[5];
    char apClient[5];
    char invClient[5];
    char payClient[5];
    char lineCode[5];
    char unixBasePath[81];
    std::int32_t monitor; // index of the chosen monitor, -1 none
};
#pragma pack(pop)
static_assert(sizeof(DebugEnvironmentRecord) == 428);
