/*
 * Brings a program from its process environment to a filled g_session, a signed-on user and a
 * prepared window. session_start drives it along one of two roads: a short one for payroll alone,
 * which skips the sign-on, and the full one, which checks the user, reads environment, control
 * file and installation facts, then signs on and runs the window steps. The order matters, because
 * each stage reads g_session fields that an earlier one has set. Window work goes through the
 * installed SessionWindowSteps object, and both roads end by taking the payroll client lock where
 * one is due.
 */
#include "session.h"

#include "clientlock.h"

#include "controlfile.h"
#include "datapath.h"
#include "datetext.h"
#include "msgseam.h"
#include "numtext.h"
#include "payname.h"
#include "privatefile.h"
#include "profiles.h"
#include "security.h"
#include "sessionenvironment.h"
#include "sessionwindowsteps.h"
#include "setupinf.h"
#include "text.h"
#include "textcase.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <pthread.h>
#include <pwd.h>
#include <strings.h>
#include <unistd.h>

extern char** environ;

namespace {

// Owned by the start-up: what it keeps besides the session record.
struct StartupState {
    // One buffer serves every lookup, so a pointer from session_getEnv must be used or copied
    // before the next variable is read.
    std::string envBuffer; // result of session_getEnv
    std::string helpTopic; // set by session_windowTitle
    bool exitHookRegistered = false;
    bool settingsRead = false;
    SessionSettings settings;
};

StartupState& state() {
    static StartupState s;
    return s;
}

// Returns a copy, so several values can be held at once, unlike the pointers from session_getEnv.
std::string envText(const char* name) {
    const char* v = session_getEnv(name);
    return v ? std::string(v) : std::string();
}

// A variable that is set but empty counts as not set. The test also overwrites the buffer behind
// an earlier session_getEnv result.
bool envSet(const char* name) {
    return session_getEnv(name) != nullptr;
}

// Decimal conversion that stops at the first non-digit; not a number counts as 0.
long long envNumber(const char* name) {
    // "12ab" gives 12 and "abc" gives 0, so a caller that must tell 0 from unset asks envSet
    // first, as the user id does.
    const char* v = session_getEnv(name);
    return v ? std::strtoll(v, nullptr, 10) : 0;
}

std::string inFolder(const std::string& folder, const std::string& name) {
    // An empty folder gives the bare name, relative to the current folder; joining it anyway would
    // give "/name" in the root folder.
    return folder.empty() ? name : folder + "/" + name;
}

void configureError(const char* text) {
    msg_box(text);
    std::exit(1);
}

void registerExitHook() {
    // A function registered twice with atexit runs twice, and the menu would then be told twice
    // that the program ended.
    if (state().exitHookRegistered)
        return;
    state().exitHookRegistered = true;
    std::atexit(session_postModuleEnded);
}

std::string loginName() {
    // Takes the effective user, not a name from the environment. The entry lies in storage that
    // later lookups may overwrite, so the name is returned as a copy.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return pw->pw_name;
    return std::string();
}

bool isPlainFileName(const std::string& s) {
    // Refusing a leading dot rules out "." and "..", and the slash is not among the allowed
    // characters, so an accepted name stays a single path component.
    if (s.empty() || s[0] == '.')
        return false;
    for (unsigned char c : s)
        if (!(std::isalnum(c) || c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

std::string moduleFolder(const std::string& code) {
    if (code == "GL")
        return g_session.glPath;
    if (code == "AR")
        return g_session.arPath;
    if (code == "AP")
        return g_session.apPath;
    if (code == "INV")
        return g_session.invPath;
    if (code == "PAY")
        return g_session.payPath;
    return std::string();
}

SessionSettings readSettings() {
    SessionSettings s;
    QSettings reg("TessalyData", "Payroll");
    reg.beginGroup("Session");
    // Blank entries are dropped because server addresses are compared as prefixes, and an empty
    // prefix would match every server.
    for (const QString& server : reg.value("InternalTestServers").toStringList())
        if (!server.trimmed().isEmpty())
            s.internalTestServers.push_back(server.trimmed().toStdString());
    s.reservedTestPort = reg.value("ReservedTestPort", 0).toInt();
    s.internalAccountPrefix = reg.value("InternalAccountPrefix").toString().toStdString();
    s.profileUnixPath =
        reg.value("ProfileUnixPath", QString::fromStdString(s.profileUnixPath)).toString().toStdString();
    s.secondProfilePrefix = reg.value("SecondProfilePrefix").toString().toStdString();
    s.secondProfileUnixPath = reg.value("SecondProfileUnixPath").toString().toStdString();
    s.developerFolder = reg.value("DeveloperFolder").toString().toStdString();
    return s;
}

} // namespace

const SessionSettings& session_settings() {
    StartupState& s = state();
    if (!s.settingsRead) {
        s.settings = readSettings();
        s.settingsRead = true;
    }
    return s.settings;
}

// Marking the settings as read keeps a later session_settings call from replacing them with the
// stored ones.
void session_setSettings(const SessionSettings& settings) {
    state().settings = settings;
    state().settingsRead = true;
}

bool session_onInternalTestServer() {
    const SessionSettings& s = session_settings();
    // The reserved port wins over the address list: a listed server reached through it does not
    // count as a test server.
    if (s.reservedTestPort != 0 && g_session.serverPort == s.reservedTestPort)
        return false;
    // An entry matches as a prefix, so "lab" covers both "lab1" and "lab2".
    for (const std::string& address : s.internalTestServers)
        if (g_session.server.compare(0, address.size(), address) == 0)
            return true;
    return false;
}

bool session_isInternalAccount() {
    const std::string& prefix = session_settings().internalAccountPrefix;
    // An empty prefix would match every user name, so it has to be ruled out before the
    // comparison.
    return !prefix.empty() && g_session.user.compare(0, prefix.size(), prefix) == 0;
}

const char* session_getEnv(const char* name) {
    const char* v = name ? std::getenv(name) : nullptr;
    if (!v || !*v)
        return nullptr;
    state().envBuffer = v;
    return state().envBuffer.c_str();
}

void session_readEnvironment() {
    SessionEnvironment& s = g_session;
    s.invClient = envText("QORINVCL");
    s.arClient = envText("QORARCL");
    s.apClient = envText("QORAPCL");
    s.glClient = envText("QORGLCL");
    s.payClient = envText("QORPAYCL");
    s.user = envText("QORUSER");
    // -1 stands for a missing id, since envNumber alone would give 0 for both a missing variable
    // and a real 0.
    s.userId = envSet("QORUSERID") ? static_cast<int>(envNumber("QORUSERID")) : -1;
    // Group, e-mail, group id and Unix path keep the value they already have when their variable
    // is missing; the plain envText fields are emptied instead.
    if (envSet("QORGROUP"))
        s.group = envText("QORGROUP");
    if (envSet("QOREMAIL"))
        s.email = envText("QOREMAIL");
    if (envSet("QORGROUPID"))
        s.groupId = static_cast<int>(envNumber("QORGROUPID"));
    s.password = envText("QORPASS");
    s.lineCode = envText("QORLINENO");
    s.childKey = envText("QORCE");
    s.backupFlag = static_cast<int>(envNumber("QORBACKUPDATA"));
    if (envSet("QORUNIXPATH"))
        s.unixBasePath = envText("QORUNIXPATH");
    s.remoteQueue = envText("QORREMOTEQ");
    s.ccVersion = envSet("QORCCVERSION") ? num_parse(envText("QORCCVERSION")) : 0.0;
    s.sessionState = static_cast<int>(envNumber("QORSESSIONSTATE"));
    s.remoteIsMac = static_cast<int>(envNumber("QORREMOTEISMAC"));
    date_setToday();
    s.today = date_today();
    s.todayLong = date_todayLong();
    // Comes after the user has been read, because the account test compares g_session.user. The
    // stack is measured only when one of the two marks holds.
    if ((session_onInternalTestServer() || session_isInternalAccount()) && sys_stackFreeKb() < 100)
        msg_box("QOR Internal Warning - Stack size is low!");
}

void session_readInstallFacts() {
    // Relies on g_session.invPath, so it belongs after the control file step. An empty path counts
    // as no such edition instead of looking in the current folder.
    g_session.flooringEdition =
        !g_session.invPath.empty() && std::ifstream(inFolder(g_session.invPath, "invch")).good() ? 1 : 0;
    g_session.optometryEdition = setupinf_isEnabled("INV", "OPTOMETRYSYS");
    if (setupinf_isEnabled("INV", "DEMOCLIENT"))
        g_session.demoClient = 1;
}

void session_getClientNames(const char* moduleCode) {
    const std::string code = moduleCode ? moduleCode : "";
    std::string stem, client;
    if (code == "INV")
        stem = "invname.", client = g_session.invClient;
    else if (code == "AR")
        stem = "arname.", client = g_session.arClient;
    else if (code == "AP")
        stem = "apname.", client = g_session.apClient;
    else if (code == "GL")
        stem = "glname.", client = g_session.glClient;
    else if (code == "PAY")
        stem = "payname.", client = g_session.payClient;
    // Stays in place when the module code is unknown or the file cannot be read. A file that opens
    // but is empty gives an empty name instead.
    g_session.clientName = "File not found";
    if (stem.empty())
        return;
    // For module AR and client 100 this is "arname.100" in the AR folder.
    std::string path = inFolder(moduleFolder(code), stem + client);
    if (code == "PAY") {
        // The payroll client's name file is its company file.
        if (payname_readLines(path.c_str()))
            g_session.clientName = payname_line(1);
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    std::string line;
    std::getline(in, line);
    // getline leaves the carriage return of a CR LF line ending in the text, where it would end up
    // in the window title.
    std::erase(line, '\r');
    g_session.clientName = line;
}

std::string session_windowTitle(const char* moduleCode, const char* subtitle) {
    const std::string code = moduleCode ? moduleCode : "";
    const std::string sub = subtitle ? subtitle : "";
    std::string product;
    if (code == "INV")
        product = g_session.flooringEdition ? "QOR Flooring " : "QOR Inventory ";
    else if (code == "AR")
        product = g_session.optometryEdition ? "QOR Optometry " : "QOR Accounts Receivable ";
    else if (code == "AP")
        product = "QOR Accounts Payable ";
    else if (code == "GL")
        product = "QOR General Ledger ";
    else if (code == "PAY")
        product = "wagedesk ";
    // A profile name replaces the product name whatever the module. The product goes to the status
    // bar only and is not part of the returned title.
    if (!g_session.profileName.empty())
        product = g_session.profileName;
    if (g_session.statusBarPresent)
        session_windowSteps().setStatusTitle(product);
    // Code "AR" with subtitle "Customer List" gives the topic "AR_Customer_List".
    state().helpTopic = text_blanksToUnderscores((code + "_" + sub).c_str());
    return g_session.currentClient + " - " + sub + " (" + g_session.clientName + ")";
}

const char* session_helpTopic() {
    // The pointer is good until the topic is set again, which each session_windowTitle call does.
    return state().helpTopic.c_str();
}

void session_setHelpTopic(const char* topic) {
    state().helpTopic = text_blanksToUnderscores(topic ? topic : "");
}

void session_setPayPath(const char* folder) {
    g_session.payPath = folder ? folder : "";
}

void session_postModuleEnded() {
    // Runs while the process is exiting, so the installed steps object must still exist at that
    // point.
    if (g_session.notifyMenu == 1)
        session_windowSteps().postModuleEnded(g_session.menuWindow, static_cast<long long>(getpid()));
}

void sys_getStackLimits(std::uintptr_t* low, std::uintptr_t* high) {
    std::uintptr_t lo = 0, hi = 0;
    pthread_attr_t attr;
    // Both limits stay 0 when the system does not give them, and sys_stackFreeKb relies on that.
    // The attribute object has to be destroyed after a successful call, since the library may have
    // allocated memory for it.
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* addr = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
            lo = reinterpret_cast<std::uintptr_t>(addr);
            hi = lo + size;
        }
        pthread_attr_destroy(&attr);
    }
    if (low)
        *low = lo;
    if (high)
        *high = hi;
}

unsigned sys_stackFreeKb() {
    std::uintptr_t low = 0, high = 0;
    sys_getStackLimits(&low, &high);
    // The address of a local marks the current depth. The stack grows downwards, so the distance
    // to the low end is what is left: low 0x10000 and here 0x14000 give 16 KB. Unknown limits give
    // 0, which the start-up check treats as low.
    volatile char here = 0;
    auto at = reinterpret_cast<std::uintptr_t>(&here);
    if (low == 0 || at < low)
        return 0;
    return static_cast<unsigned>((at - low) / 1024);
}

std::vector<std::string> session_outsideEnvironment() {
    std::vector<std::string> env;
    // The compared 8 characters include the equals sign, so a variable whose name merely begins
    // with QORPASS is kept.
    for (char** e = environ; e && *e; ++e)
        if (std::string_view(*e).substr(0, 8) != "QORPASS=")
            env.emplace_back(*e);
    return env;
}

std::string session_userFolderName(const std::string& user) {
    if (isPlainFileName(user))
        return user;
    std::string login = loginName();
    return isPlainFileName(login) ? login : "nouser";
}

std::string session_privateFolder() {
    std::string folder = g_session.userTempFolder;
    if (folder.empty())
        folder = "tmpdata/" + session_userFolderName(g_session.user);
    // An empty result means that the folder must not be used, so callers have to test for it
    // before building a path.
    return private_folderReady(folder) ? folder : std::string();
}

namespace {

// Held for the program's life; see session_start.
void holdClientLock(const std::string& code, int flags) {
    const SessionEnvironment& s = g_session;
    if (code != "PAY" || (flags & StartMenu) || s.payPath.empty() || s.payClient.empty())
        return;
    CClientLock& lock = session_clientLock();
    // The program ends only when another holder refuses the lock; if acquire fails for another
    // reason, the start goes on without the hold.
    if (!lock.acquire(s.payPath, s.payClient, CClientLock::Shared,
                      s.user + " - " + program_invocation_short_name) &&
        lock.refusedByHolder()) {
        msg_box(
            "Client " + s.payClient +
            " is being backed up, restored, upgraded or closed in another window, try again when it is done");
        std::exit(1);
    }
}

} // namespace

CClientLock& session_clientLock() {
    // Owned here: the program's shared hold on its payroll client.
    static CClientLock lock;
    return lock;
}

void session_start(const char* moduleCode, QWidget* window, int flags) {
    num_useCNumericLocale();
    SessionEnvironment& s = g_session;
    SessionWindowSteps& steps = session_windowSteps();
    const std::string code = moduleCode ? moduleCode : "";

    s.payAlone = (code == "PAY" && envSet("QORPAYALONE")) ? 1 : 0;
    // A user name in the environment or a payroll-alone start takes the developer permission away,
    // so the login check below applies to a normal menu start.
    if ((flags & StartDeveloperAllowed) && (envSet("QORUSER") || s.payAlone))
        flags &= ~StartDeveloperAllowed;
    if (envSet("QORSTANDALONE")) {
        // Copied into a string because the buffer behind session_getEnv changes with the next
        // variable read.
        const std::string profile = envText("QORSTANDALONE");
        session_startStandalone(profile.c_str());
        flags |= StartDeveloperAllowed;
    } else if (flags & StartDeveloperAllowed) {
        session_writeStandaloneEnv();
    }
    s.helpPane = (flags & StartNoHelpPane) ? 0 : 1;
    // Stored before the icon and foreground flags are worked out below, so g_session keeps the
    // flags without those later changes.
    s.startFlags = flags;

    if (s.payAlone) {
        session_getWindowsUser();
        s.user = s.windowsUser;
        // Client and folder must be set before session_getClientNames, which builds the path of
        // the name file from them.
        s.payClient = envText("QORPAYCL");
        s.currentClient = s.payClient;
        s.lineCode = envText("QORLINENO");
        s.payPath = envText("QORPAYPATH");
        session_getClientNames("PAY");
        steps.loadLogo();
        if (flags & StartIcon)
            steps.setWindowIcon(window);
        if (flags & StartStatusBar)
            steps.createStatusBar(window);
        steps.setDefaultThemeColors();
        if (envSet("QORSCR_TOP"))
            steps.placeWindow(window);
        steps.setAppUserModelId("QOR.Payroll");
        s.notifyMenu = 0;
        // On this road the menu is told of the end only on an explicit "YES"; the full road tells
        // it unless the value is "NO".
        if (envText("QORFOCUSMENU") == "YES") {
            s.menuWindow = envNumber("QORMENUHWND");
            s.notifyMenu = 1;
            registerExitHook();
        }
        MKN_SETUP(s.payPath.c_str(), s.payClient.c_str());
        holdClientLock(code, flags);
        return;
    }

    // The user is the account that runs the program; another name only in a developer start.
    const char* user = session_getEnv("QORUSER");
    if (!user)
        configureError("Configure Error - Program started incorrectly");
    if (!(flags & StartDeveloperAllowed)) {
        // The user pointer still refers to the shared buffer here. The comparison has to stay
        // ahead of session_readEnvironment, which overwrites it.
        const std::string login = loginName();
        if (login.empty() || !text_equalNoCase(user, login))
            configureError("Configure Error - Program started incorrectly");
    }

    session_readEnvironment();
    struct ModuleClient {
        const char* code;
        const std::string* client;
        int number;
    };
    // The table points at the client fields that session_readEnvironment has just filled. An
    // unknown module code matches no row and leaves current client and module number as they were.
    const ModuleClient modules[] = {{"GL", &s.glClient, ModuleGL},
                                    {"AR", &s.arClient, ModuleAR},
                                    {"AP", &s.apClient, ModuleAP},
                                    {"INV", &s.invClient, ModuleINV},
                                    {"PAY", &s.payClient, ModulePAY}};
    for (const ModuleClient& m : modules)
        if (code == m.code) {
            s.currentClient = *m.client;
            s.moduleNumber = m.number;
        }

    const long long sessionNumber = envNumber("QORSESSIONNUM");
    steps.setAppUserModelId(sessionNumber == 1   ? "QOR.SoftwareS1"
                            : sessionNumber == 2 ? "QOR.SoftwareS2"
                                                 : "QOR.Software");
    session_parseControlFile(1);
    steps.loadLogo();
    session_readInstallFacts();
    session_getClientNames(code.c_str());
    // The result is not used: a user missing from the security file does not stop the start, but
    // the later rights checks refuse.
    security_signOn(s.user.c_str(), 1);
    steps.setDefaultThemeColors();
    if (session_onInternalTestServer())
        steps.markTestServer(window);

    if (!(flags & StartDeveloperAllowed)) {
        if (envSet("QORMENUHWND"))
            s.menuWindow = envNumber("QORMENUHWND");
        s.notifyMenu = envText("QORFOCUSMENU") == "NO" ? 0 : 1;
        registerExitHook();
    }
    // With a line code the window comes to the front; without one the flag asks for the icon
    // instead.
    if (flags & StartFromLineCode)
        flags |= s.lineCode.empty() ? StartIcon : StartForeground;
    if (flags & StartDeveloperAllowed)
        flags = (flags | StartIcon) ^ StartForeground;

    steps.setWindowIcon(window);
    // Must run before the docking step below, which empties the variable tested here.
    if ((flags & StartStatusBar) && !envSet("QORDOCKMENUHWND"))
        steps.createStatusBar(window);
    s.foreground = 0;
    if (flags & StartForeground) {
        s.foreground = 1;
        steps.forceForeground(window);
    }
    if (envSet("QORDOCKMENUHWND") && !s.foreground) {
        s.menuWindow = envNumber("QORMENUHWND");
        steps.dock(window, envNumber("QORDOCKMENUHWND"), s.menuWindow);
        // Empty counts as unset for envSet, so neither a later test here nor a program started
        // from this one takes the handle for its own.
        setenv("QORDOCKMENUHWND", "", 1);
    }
    if (envSet("QORSCR_TOP"))
        steps.placeWindow(window);

    const std::string folder = moduleFolder(code);
    if (s.moduleNumber != 0)
        MKN_SETUP(folder.c_str(), s.currentClient.c_str());
    // Taken last, after the exit hook is registered, so a start refused by the lock still tells a
    // waiting menu that the program ended.
    holdClientLock(code, flags);
}
