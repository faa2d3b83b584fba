/*
 * Turns data-file failures into a text, a log entry or a message box. The log entry and the box
 * both ask the kit for its error number at the moment they are made, and both take their wording
 * from the same text function. The fatal report is the plain report followed by the end of the
 * program.
 */
#include "dberror.h"

#include "datetext.h"

#include "isam.h"
#include "msgseam.h"
#include "sessionenvironment.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// The record images of these files carry passwords, personal data or bank accounts.
const char* const kPrivateStems[] = {"qorsecurity", "paymast", "paydepos"};

} // namespace

const char* db_errorText(int kind) {
    // A later call can move or overwrite this text, so callers copy or print the result before
    // asking for another.
    static std::string text; // owned here: the result of the last call
    switch (kind) {
    case 1:
        text = "Setup Failed";
        break;
    case 2:
    case 12:
        text = "Could not open file";
        break;
    case 3:
        text = "Could not Add Record";
        break;
    case 4:
        text = "Could not Add Key";
        break;
    case 5:
        text = "Could not Delete Key";
        break;
    case 6:
        text = "Could not Delete Record";
        break;
    case 7:
        text = "Could not Write Record";
        break;
    case 8:
        text = "Could not Read Record";
        break;
    case 17:
        text = "Could not create file";
        break;
    default:
        text = "Unknown";
        break;
    }
    return text.c_str();
}

bool debuglog_isPrivateFile(const char* name) {
    if (!name)
        return false;
    std::string n = name;
    // "/data/paymast.012" first loses its folder, leaving "paymast.012", then everything from the
    // first dot, leaving "paymast". A name without slash or dot is compared whole.
    size_t slash = n.find_last_of("/\\");
    std::string stem = n.substr(slash == std::string::npos ? 0 : slash + 1);
    stem = stem.substr(0, stem.find('.'));
    for (const char* p : kPrivateStems) {
        if (stem == p)
            return true;
    }
    return false;
}

void debuglog_writeError(const char* description, const char* oldKey, const char* newKey, long address,
                         const char* image, int hasCustomHandler) {
    // Without a base path there is no shared folder to log into (never the filesystem root).
    if (g_session.winBasePath.empty())
        return;
    std::string name = g_session.winBasePath + "/qordebug.log";
    // Shared by every user of the data folder: created 0666 less the umask.
    int fd = open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    // O_NOFOLLOW also makes the open fail when the log's name is a symbolic link; the entry is
    // then dropped like after any other failure.
    if (fd < 0)
        return;
    FILE* log = fdopen(fd, "ab");
    if (!log) {
        // A failed fdopen leaves the descriptor open, so it is closed by hand here; after success
        // fclose closes it together with the stream.
        close(fd);
        return;
    }
    // Filled on demand, as the session start-up does.
    if (g_session.windowsUser.empty())
        session_getWindowsUser();
    if (g_session.computerName.empty())
        session_getComputerName();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string when = date_formatC("%a %b %d %H:%M:%S %Y", local);
    int error = isam_error();
    const std::string dashes(40, '-');
    const char* shownImage = image ? image : "";
    // The description doubles as the file name for this test, so a caller has to pass the file's
    // name or path there for the image to be masked.
    if (debuglog_isPrivateFile(description))
        shownImage = "(masked)";
    std::fprintf(log, "%s\n", dashes.c_str());
    std::fprintf(log, "%-24.24s UnixUser:%s WinUser:%s Computer:%s HasCustomHandler:%s\n", when.c_str(),
                 g_session.user.c_str(), g_session.windowsUser.c_str(), g_session.computerName.c_str(),
                 hasCustomHandler ? "Yes" : "No");
    std::fprintf(log, "Error   : %d (%s)\n", error, db_errorText(error));
    std::fprintf(log, "Desc    : %s\n", description ? description : "");
    std::fprintf(log, "Orig Key: *%s*\n", oldKey ? oldKey : "");
    std::fprintf(log, "New  Key: *%s*\n", newKey ? newKey : "");
    std::fprintf(log, "DRN     : %ld\n", address);
    std::fprintf(log, "Buffer  : *%s*\n", shownImage);
    std::fprintf(log, "%s\n", dashes.c_str());
    std::fclose(log);
}

void db_reportError(const char* name, int kind) {
    char code[64];
    std::snprintf(code, sizeof code, "Error Code : %d\r\n", isam_error());
    // The kind says which operation failed and the code is the kit's own number, so the two may
    // differ: kind 2 with kit error 12 shows "Could not open file" and "Error Code : 12".
    std::string text = std::string("Error : ") + db_errorText(kind) + "\r\n\n" + code +
                       "Error File : " + (name ? name : "") + "\r\n";
    msg_box(text, "", MsgOk);
}

void db_fatalError(const char* name, int kind) {
    db_reportError(name, kind);
    // exit runs the clean-up of static objects but not the destructors of the callers' local
    // objects.
    std::exit(1);
}
