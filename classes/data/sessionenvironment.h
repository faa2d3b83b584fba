#pragma once
// The process-wide session record: who runs the program, for which company, against which
// data folders and servers, and how it was started. Filled by the session start-up, read
// everywhere else.

#include <string>

struct SessionEnvironment {
    int payAlone = 0;   // 1 on the payroll-alone road
    int startFlags = 0; // as adjusted at the beginning of the start

    std::string user; // QORUSER, or the login name on the payroll-alone road
    int userId = -1;  // QORUSERID
    std::string group;
    int groupId = 0;
    std::string email;
    std::string password; // QORPASS; never logged or shown

    // Client numbers per module, two digits each.
    std::string invClient, arClient, apClient, glClient, payClient;
    std::string currentClient; // the client of the calling module
    int moduleNumber = 0;      // 1 GL, 2 AR, 3 AP, 4 INV, 5 PAY

    std::string lineCode; // QORLINENO
    std::string childKey; // QORCE
    int backupFlag = 0;   // QORBACKUPDATA

    std::string unixBasePath; // QORUNIXPATH
    std::string remoteQueue;  // QORREMOTEQ, empty when unset
    double ccVersion = 0.0;   // QORCCVERSION
    int sessionState = 0;     // QORSESSIONSTATE; bit 0x2 marks a remote-desktop session
    int remoteIsMac = 0;      // QORREMOTEISMAC

    // From the control file (the pay folder from QORPAYPATH on the payroll-alone road).
    std::string invPath, arPath, apPath, afPath, glPath, payPath;
    std::string afDbFiles;
    std::string server;
    int serverPort = 6543;
    std::string version;
    std::string winBasePath;
    std::string profileName;
    std::string userTempFolder;   // "tmpdata/" followed by the user name
    std::string sharedTempFolder; // the Windows base path followed by "/tmpData"

    // Installation facts.
    int flooringEdition = 0;
    int optometryEdition = 0;
    int demoClient = 0;

    std::string clientName; // first line of the module's company file, or "File not found"
    std::string today;      // decade-letter form MMDDYY
    std::string todayLong;  // long form

    long long menuWindow = 0; // QORMENUHWND, a window handle number (0 when none)
    int notifyMenu = 0;       // post the module-ended message at exit
    int foreground = 0;       // the window was brought forward at start
    int helpPane = 1;         // 1 unless start flag 0x20
    int statusBarPresent = 0;

    // Filled on demand.
    std::string windowsUser;
    std::string computerName;
};

// Owned by the session start-up: the one session record of this process (or of the shared
// library, which keeps its own copy of the class library).
extern SessionEnvironment g_session;

// Who and where, filled on demand into the record: below the start-up, because the data-file
// error report and the change history stamp them too.
void session_getWindowsUser();  // the login name, "nouser" when the system cannot tell
void session_getComputerName(); // "unknown" when the system cannot tell
