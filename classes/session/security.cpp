/*
 * Looks up a user's fixed-length record in a keyed file at sign-on, keeps its texts as a rights
 * block and later answers yes-or-no questions from single characters of those texts. Sign-on opens
 * the files, reads the record through a blank-padded key, splits the image into slots, copies
 * these into the block, then closes the files and zeroes slots and image. The checks read the
 * block in memory and touch no file, so they come after the sign-on. These steps share one static
 * state, used without locking.
 */
#include "security.h"

#include "dberror.h"
#include "isam.h"
#include "msgseam.h"
#include "session.h"
#include "sessionenvironment.h"
#include "text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

constexpr int SecurityDataFile = 0;
constexpr int SecurityIndex = 1;
// Holds the longest field, 500 characters, plus its NUL; a longer field in the table needs a
// larger slot, since unpacking does not check the size.
constexpr int SlotSize = 512;

struct SecurityField {
    const char* name;
    int length;
};

// "Security Master": 18 blank-padded fields, "Last Login" a decade-letter date.
constexpr SecurityField securityFields[] = {
    {"Username", 30},         {"Usergroup", 30},        {"Password", 30},          {"Userlevel", 2},
    {"Client Access", 500},   {"System Flags", 100},    {"GL Flags", 128},         {"AR Flags", 128},
    {"AP Flags", 128},        {"Inventory Flags", 150}, {"Payroll Flags", 128},    {"AR Customer Fields", 60},
    {"AR Extra Fields", 120}, {"INV Item Fields", 60},  {"INV Extra Fields", 120}, {"Web Reports", 100},
    {"Last Login", 6},        {"Reserved", 394},
};
constexpr int FieldCount = static_cast<int>(std::size(securityFields));

// Fields count from 1, so this sums the lengths before the field: field 5 starts at 30 + 30 + 30 +
// 2 = 92.
constexpr int fieldOffset(int field) {
    int at = 0;
    for (int i = 0; i < field - 1; ++i)
        at += securityFields[i].length;
    return at;
}
static_assert(fieldOffset(FieldCount + 1) == SecurityRecordLength);
static_assert(fieldOffset(17) == 1814);

// Owned by the sign-on: the rights block, the file-present flag, and the field slots and
// record image while a sign-on runs.
struct SecurityState {
    UserRights rights = {};
    int filePresent = 0;
    char slots[FieldCount][SlotSize] = {};
    unsigned char image[SecurityRecordLength] = {};
    long address = 0;
};

SecurityState& state() {
    static SecurityState s;
    return s;
}

std::string dataFileName(const std::string& base) {
    return base + "/qorsecurity";
}
std::string indexFileName(const std::string& base) {
    return base + "/qorsecurity_user";
}

bool fileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// N comes from the target array, so the text is cut to fit and NUL-terminated; limit can cut it
// shorter still, as with 33 of the 60 item characters.
template <size_t N> void copySlot(char (&to)[N], int field, size_t limit = N - 1) {
    std::snprintf(to, N, "%.*s", static_cast<int>(std::min(limit, N - 1)), state().slots[field - 1]);
}

const char* rightsString(int module) {
    const UserRights& r = state().rights;
    switch (module) {
    case 1:
        return r.glFlags;
    case 2:
        return r.arFlags;
    case 3:
        return r.apFlags;
    case 4:
        return r.invFlags;
    case 5:
        return r.payFlags;
    default:
        return nullptr;
    }
}

// The answer of the rights string alone: 1 allowed, 0 denied, -1 no answer.
int stringAnswer(const char* flags, int code) {
    if (code < 0)
        return -1;
    // The code is a position counted from 0, so code 5 reads the sixth character. A blank or a
    // text that is too short leaves the decision to moduleDefault.
    const size_t length = std::strlen(flags);
    if (length < static_cast<size_t>(code))
        return -1;
    const char c = flags[code];
    if (c == ' ')
        return -1;
    return c == '0' ? 0 : 1;
}

int answer(int module, const char* flags, int code);

// Decides the codes that the rights string leaves open: some are refused, some take the answer of
// another code, the rest are allowed. No followed code has a follow-up of its own, so the
// recursion through answer ends after one step.
int moduleDefault(int module, const char* flags, int code) {
    switch (module) {
    case 3:
        if (code == 11)
            return answer(3, flags, 1);
        return code >= 12 && code <= 16 ? 0 : 1;
    case 4: {
        if ((code >= 15 && code <= 19) || (code >= 133 && code <= 136) || code == 138 || code == 143)
            return 0;
        struct Follow {
            int code, as;
        };
        // With a blank at 140 the character at 131 decides; if that is blank too, 131 is in no
        // list here and the answer is 1.
        const Follow follows[] = {{132, 11},  {140, 131}, {141, 131}, {142, 119},
                                  {144, 125}, {145, 123}, {146, 12}};
        for (const Follow& f : follows)
            if (code == f.code)
                return answer(4, flags, f.as);
        return 1;
    }
    case 5:
        // The answer of code 1 is turned round: when code 1 is allowed, a blank at code 5 means
        // denied; when the character at 1 is '0', the same blank means allowed.
        if (code >= 2 && code <= 14)
            return answer(5, flags, 1) ? 0 : 1;
        return 1;
    default:
        return 1;
    }
}

int answer(int module, const char* flags, int code) {
    const int a = stringAnswer(flags, code);
    return a >= 0 ? a : moduleDefault(module, flags, code);
}

} // namespace

const UserRights& security_rights() {
    return state().rights;
}
int security_filePresent() {
    return state().filePresent;
}

// When reading, the target must hold the field length plus one byte, 31 for the user name. When
// writing, a longer text is cut and the image gets no NUL.
void security_copyField(int field, char* text, int toRecord) {
    if (field < 1 || field > FieldCount || !text)
        return;
    SecurityState& s = state();
    const int length = securityFields[field - 1].length;
    unsigned char* at = s.image + fieldOffset(field);
    if (toRecord) {
        const size_t n = strnlen(text, length);
        std::memcpy(at, text, n);
        std::memset(at + n, ' ', length - n);
    } else {
        std::memcpy(text, at, length);
        text[length] = '\0';
    }
}

void security_unpackFields(int trim) {
    SecurityState& s = state();
    for (int field = 1; field <= FieldCount; ++field) {
        char* slot = s.slots[field - 1];
        security_copyField(field, slot, 0);
        // The flag texts keep their trailing blanks: if trimmed, the position just past the end
        // would read the terminator, which stringAnswer counts as allowed, where a blank means no
        // answer.
        if (trim && field <= 4)
            for (size_t n = std::strlen(slot); n > 0 && slot[n - 1] == ' '; --n)
                slot[n - 1] = '\0';
    }
}

void security_openFiles(const char* baseFolder) {
    const std::string base = baseFolder ? baseFolder : "";
    const std::string data = dataFileName(base), index = indexFileName(base);
    // Only the data file is looked for. Both files are created as a pair and closed again, so the
    // opening below is the same for new and existing files.
    if (!fileExists(data)) {
        if (CREDAT(SecurityDataFile, data.c_str(), SecurityRecordLength, 8192, 3) != 0)
            db_fatalError(data.c_str(), 2);
        if (CREIDX(SecurityIndex, index.c_str(), SecurityKeyLength, 0, 0, 0, 8192, 3) != 0)
            db_fatalError(index.c_str(), 2);
        CLSFIL(SecurityDataFile, 3);
        CLSFIL(SecurityIndex, 3);
    }
    if (OPNFIL(SecurityDataFile, data.c_str(), 3) != 0)
        db_fatalError(data.c_str(), 2);
    if (OPNFIL(SecurityIndex, index.c_str(), 3) != 0)
        db_fatalError(index.c_str(), 2);
    const long length = GETFIL(SecurityDataFile, 0);
    if (length != SecurityRecordLength) {
        char text[128];
        std::snprintf(text, sizeof text, "Security record Size is Incorrect (%ld)(%d)\n\nCall Tessaly Data",
                      length, SecurityRecordLength);
        msg_box(text);
        std::exit(1);
    }
}

void security_closeFiles() {
    CLSFIL(SecurityDataFile, 3);
    CLSFIL(SecurityIndex, 3);
}

int security_findUser(const char* user) {
    // Only the first 30 characters of a longer name take part in the key.
    char key[SecurityKeyLength + 1];
    std::snprintf(key, sizeof key, "%s", user ? user : "");
    // The key has a fixed width, so "anna" is searched as 4 letters and 26 blanks. An address of 0
    // is taken as no match.
    text_padRight(key, SecurityKeyLength, ' ');
    SecurityState& s = state();
    s.address = EQLKEY(SecurityIndex, key);
    if (s.address == 0)
        return 0;
    if (READREC(SecurityDataFile, s.address, s.image) != 0)
        return 0;
    security_unpackFields(1);
    return 1;
}

int security_signOn(const char* user, int kitFlag) {
    SecurityState& s = state();
    s.filePresent = 0;
    const std::string base = g_session.winBasePath;
    if (base.empty() || !fileExists(dataFileName(base))) {
        const bool internal = session_onInternalTestServer() || session_isInternalAccount();
        if (!internal || base.empty())
            return 0;
        if (msg_box("qorsecurity master file not found, attempt to create ?", "", MsgYesNo) != AnswerYes)
            return 0;
    }
    s.filePresent = 1;
    bool kitWasRunning = false;
    // A kit that was already running belongs to the caller, so this is noted and the kit is left
    // running at the end. With kitFlag 0 the sign-on neither starts nor stops it.
    if (kitFlag && INTISAM(8, 8, 4) == ISAM_ERR_RUNNING)
        kitWasRunning = true;
    s.rights = UserRights{};
    security_openFiles(base.c_str());
    const int found = security_findUser(user);
    security_closeFiles();
    // A user who is not found leaves the freshly cleared block with valid 0 while filePresent is
    // 1; security_moduleAllowed refuses on that pair.
    if (found) {
        UserRights& r = s.rights;
        r.valid = 1;
        copySlot(r.username, 1);
        copySlot(r.usergroup, 2);
        copySlot(r.userlevel, 4);
        copySlot(r.clientAccess, 5);
        copySlot(r.systemFlags, 6);
        copySlot(r.glFlags, 7);
        copySlot(r.arFlags, 8);
        copySlot(r.apFlags, 9);
        copySlot(r.invFlags, 10);
        copySlot(r.payFlags, 11);
        copySlot(r.arCustomerFields, 12);
        copySlot(r.arExtraFields, 13);
        copySlot(r.invItemFields, 14, 33);
        copySlot(r.invExtraFields, 15, 68);
        copySlot(r.webReports, 16);
    }
    // The stored password never stays in memory beyond the sign-on.
    std::memset(s.slots, 0, sizeof s.slots);
    std::memset(s.image, 0, sizeof s.image);
    if (kitFlag && !kitWasRunning)
        CLISAM();
    return found;
}

int security_moduleAllowed(int module, int code) {
    // The payroll-alone start returns before any sign-on, so there are no rights to ask and
    // payroll checks pass here.
    if (module == 5 && g_session.payAlone == 1)
        return 1;
    const char* flags = rightsString(module);
    if (!flags)
        return 0;
    // A security file that does not list the user allows nothing that is checked.
    if (state().filePresent && !state().rights.valid)
        return 0;
    return answer(module, flags, code);
}

int security_glAllowed(int code) {
    return security_moduleAllowed(1, code);
}
int security_arAllowed(int code) {
    return security_moduleAllowed(2, code);
}
int security_apAllowed(int code) {
    return security_moduleAllowed(3, code);
}
int security_invAllowed(int code) {
    return security_moduleAllowed(4, code);
}
int security_payAllowed(int code) {
    return security_moduleAllowed(5, code);
}

int security_flagSet(int position, const char* flags) {
    // Unlike in stringAnswer, a blank counts as set, and so does a position past the end; a null
    // text or a negative position counts as not set.
    if (!flags || position < 0)
        return 0;
    if (static_cast<size_t>(position) > std::strlen(flags))
        return 1;
    return flags[position] != '0' ? 1 : 0;
}
