#pragma once
// The lock-advice file qorLockAdvise.qor in the Windows base path: one note per record in use
// (client, file, record address, user, time), so that a program refused a record lock can tell
// the user who holds the record. Advice only: the record lock itself is the kit's.

#include "ctreedb.h"

#include <string>

class CLockAdviseFile : public CQOR_CtreeDB {
public:
    CLockAdviseFile();

    // Address of the note for the record, 0 when none or when the file is not open.
    long FindLock(const char* client, const char* fileStem, long address);
    // The user holding the record, or "Unknown". Opens the file for the lookup when it is not
    // open and exists, and closes it again; never creates it.
    const char* GetLockUser(const char* client, const char* fileStem, long address);
    const char* LookupLockUser(const char* client, const char* fileStem, long address) {
        return GetLockUser(client, fileStem, address);
    }
    // Writes the note of a record taken by the user (only while the file is open).
    void SetLock(const char* client, const char* fileStem, long address, const char* user);
    // Removes the record's note when it names that user.
    void ClearLock(const char* client, const char* fileStem, long address, const char* user);

    static std::string SearchText(const char* client, const char* fileStem, long address);

private:
    std::string m_user;
};
