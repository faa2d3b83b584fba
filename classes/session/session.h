#pragma once
// The session start-up of every program: environment, control file, installation facts,
// client name, sign-on and the window steps, all landing in g_session.

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

// Start flags passed by the callers of session_start.
enum SessionStartFlags {
    StartIcon = 0x01,         // window icon on the payroll-alone road
    StartForeground = 0x02,   // bring the window forward (it is then not docked)
    StartFromLineCode = 0x04, // 0x02 with a line code, else 0x01
    StartStatusBar = 0x08,    // status bar along the bottom, unless docked
    StartDeveloperAllowed = 0x10,
    StartNoHelpPane = 0x20,
    StartMenu = 0x40, // the two menus: they take no client lock of their own
};

// Module numbers of the module codes "GL", "AR", "AP", "INV", "PAY".
enum ModuleNumber { ModuleGL = 1, ModuleAR = 2, ModuleAP = 3, ModuleINV = 4, ModulePAY = 5 };

// Starts the session; may end the process with exit code 1 after a "Configure Error". A payroll
// program other than the menus holds its client's lock shared for its life; while a backup,
// restore, duplicate, delete or upgrade of the client runs, it does not start (exit code 1).
void session_start(const char* moduleCode, QWidget* mainWindow, int startFlags);
// That hold (not held when the program has no payroll client).
class CClientLock;
CClientLock& session_clientLock();

void session_readEnvironment();

// The variable's value, valid until the next call; null when it is unset or empty (an empty
// variable cannot exist where the menus come from, so it counts as unset).
const char* session_getEnv(const char* name);

void session_readInstallFacts();
void session_getClientNames(const char* moduleCode);

// "%s - %s (%s)": current client, subtitle, client name. Also sets the help topic.
std::string session_windowTitle(const char* moduleCode, const char* subtitle);
// "<module code>_<subtitle>" with blanks as '_', set by session_windowTitle.
const char* session_helpTopic();
// Replaces the help topic, blanks turned into '_' (a window whose topic follows its selection).
void session_setHelpTopic(const char* topic);

// The payroll data folder, when the user picks another one in a menu.
void session_setPayPath(const char* folder);

// The exit hook: tells the menu that this program ended, when it is to be told.
void session_postModuleEnded();

void sys_getStackLimits(std::uintptr_t* low, std::uintptr_t* high);
unsigned sys_stackFreeKb();

// The process environment without QORPASS, for programs outside the suite (viewer, mail
// client, files opened through the desktop).
std::vector<std::string> session_outsideEnvironment();

// The user name as a folder name: the name itself when it is a plain file name
// ([A-Za-z0-9._-]+, not starting with '.'), else the login name.
std::string session_userFolderName(const std::string& user);

// The user's private temporary folder ("tmpdata/<user>" under the work folder), made 0700 when
// missing; empty when it is a link, not a folder, another user's, or open to group or others.
std::string session_privateFolder();

// Installation settings of the start-up, read once from the registry stand-in (group
// "Session"); all empty unless an installation sets them.
struct SessionSettings {
    std::vector<std::string> internalTestServers; // addresses that mark a maker test server
    int reservedTestPort = 0;                     // 0: none
    std::string internalAccountPrefix;
    std::string profileUnixPath = "/usr/qor"; // Unix base path of a profile start
    std::string secondProfilePrefix;          // a profile name prefix with a Unix path of its own
    std::string secondProfileUnixPath;
    std::string developerFolder; // current folder after a developer start; empty keeps it
};
const SessionSettings& session_settings();
void session_setSettings(const SessionSettings& settings);

// The maker-internal marks, both false on an ordinary installation.
bool session_onInternalTestServer();
bool session_isInternalAccount();
