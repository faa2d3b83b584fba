/*
 * Fills the user and computer names of the process-wide session record from the system, with a
 * fixed word when it gives none.
 */
#include "sessionenvironment.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

SessionEnvironment g_session;

void session_getWindowsUser() {
    std::string name;
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        name = pw->pw_name;
    g_session.windowsUser = name.empty() ? "nouser" : name.substr(0, 255);
}

void session_getComputerName() {
    char host[256] = {};
    g_session.computerName = gethostname(host, sizeof host - 1) == 0 && host[0] ? host : "unknown";
    // A remote-desktop session names the computer the user sits at.
    const char* client = std::getenv("CLIENTNAME");
    // The session state must be filled in before this call, or the client's name is not used.
    if ((g_session.sessionState & 0x2) && client && *client)
        g_session.computerName = client;
}
