/*
 * Keeps a note per client, file and record address in a keyed file and finds it by the leading
 * part of its index key. Setting, clearing and asking all go through FindLock, and a note found is
 * read in before its fields are used. Errors handed to the callback are ignored, so callers just
 * see no note or "Unknown".
 */
#include "lockadvisefile.h"

#include "sessionenvironment.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

namespace {

enum LockField { FieldClient = 1, FieldFileName, FieldFileDRN, FieldUser, FieldTimeStamp };

constexpr int kDataFile = 150;
constexpr int kKey = 151;
// Client 3, file name 15 and address 10 make 28; the user segment behind them is left out, so a
// note is found whoever wrote it.
constexpr int kSearchLength = 28;

const FieldDef kLockFields[] = {
    {0, '@', "dummy"}, {3, '@', "Client"},     {15, '@', "FileName"}, {10, 'B', "FileDRN"},
    {15, '@', "User"}, {14, 'G', "TimeStamp"}, {60, '@', "Reserved"},
};
const KeyDef kLockKeys[] = {
    {0, 0, 0, "dummy", {}},
    {53, KeyUnique, 4, "qorLockAdvise_idx", {{1, 0, 3}, {2, 3, 15}, {3, 18, 10}, {4, 28, 15}}},
};
// The six widths add up to the record length: 3 + 15 + 10 + 15 + 14 + 60 = 117. Entry 0 is a
// placeholder, so FieldClient = 1 meets its own entry.
const FieldTable kLockTable = {6, 1, 117, kLockFields, kLockKeys};

// A missing or broken lock file never stops a program.
int ignoreFailure(const char*, int, const char*) {
    return 0;
}

} // namespace

CLockAdviseFile::CLockAdviseFile() {
    SetFile(kDataFile, "qorLockAdvise");
    SetFieldTable(&kLockTable);
    AddKey(kKey, &kLockKeys[1], "QOR LockAdvisor Key");
    SetErrorCallback(ignoreFailure);
}

// Pads each part with blanks to its segment's width: client "01" and address 42 give "01" with one
// blank and "42" with eight.
std::string CLockAdviseFile::SearchText(const char* client, const char* fileStem, long address) {
    char text[64];
    std::snprintf(text, sizeof text, "%-3.3s%-15.15s%-10ld", client ? client : "", fileStem ? fileStem : "",
                  address);
    return text;
}

long CLockAdviseFile::FindLock(const char* client, const char* fileStem, long address) {
    if (!IsOpen(kKey))
        return 0;
    return FindKey(kKey, SearchText(client, fileStem, address).c_str(), false, kSearchLength);
}

const char* CLockAdviseFile::GetLockUser(const char* client, const char* fileStem, long address) {
    bool openedHere = false;
    if (!IsOpen()) {
        std::string name = g_session.winBasePath + "/qorLockAdvise.qor";
        struct stat st {};
        if (g_session.winBasePath.empty() || stat(name.c_str(), &st) != 0) {
            m_user = "Unknown";
            return m_user.c_str();
        }
        OpenFiles(g_session.winBasePath.c_str(), "qor");
        openedHere = true;
    }
    m_user = "Unknown";
    if (FindLock(client, fileStem, address) != 0) {
        ReadRecord(1);
        // Copied into the member before the files close; the pointer returned holds until the next
        // lookup changes m_user.
        m_user = GetField(FieldUser);
    }
    if (openedHere)
        CloseFiles();
    return m_user.c_str();
}

void CLockAdviseFile::SetLock(const char* client, const char* fileStem, long address, const char* user) {
    if (!IsOpen())
        return;
    // A note already there is rewritten even when it names another user, so the last taker is the
    // one shown.
    bool found = FindLock(client, fileStem, address) != 0;
    if (found)
        ReadRecord(0);
    else
        ClearFields();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    SetField(FieldClient, client);
    SetField(FieldFileName, fileStem);
    SetField(FieldFileDRN, std::to_string(address).c_str());
    SetField(FieldUser, user);
    SetField(FieldTimeStamp, stamp);
    WriteRecord(!found);
}

void CLockAdviseFile::ClearLock(const char* client, const char* fileStem, long address, const char* user) {
    if (FindLock(client, fileStem, address) == 0)
        return;
    ReadRecord(1);
    // A note that names someone else stays. A null user counts as empty text.
    if (std::string(GetField(FieldUser)) == (user ? user : ""))
        DeleteRecord();
}
