// Starts a session as a program would and prints what it found, one fact a line:
//   session_probe <module code> <start flags>
// "MSG text" for each message, "STEP name ..." for each window step, "F field=value" for the
// session record, "E NAME=value" for variables left in the environment and "Q query=answer"
// for each query of PROBE_QUERY (';'-separated: "setup:<module>:<option>[:<client>]",
// "<gl|ar|ap|inv|pay>:<code>", "title:<subtitle>", "setupvalue:<module>:<option>").
// A developer start takes its answers from PROBE_DEV_* variables; PROBE_NOW fixes the clock.

#include "datapath.h"
#include "datetext.h"
#include "msgseam.h"
#include "profiles.h"
#include "security.h"
#include "session.h"
#include "sessionenvironment.h"
#include "sessionwindowsteps.h"
#include "setupinf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {

// Keeps a text with line feeds on one output line, so that one fact stays one line for whoever
// reads the output.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// Flushed at once, so that what was already printed is not lost if the session ends the process
// early.
void line(const std::string& text) {
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Stands in for the real window steps: each call prints its name and the values worth comparing,
// and leaves the widget alone. The order of the STEP lines is thus the order in which the session
// asked for them.
class RecordingSteps : public SessionWindowSteps {
public:
    void loadLogo() override { line("STEP loadLogo"); }
    void setWindowIcon(QWidget*) override { line("STEP setWindowIcon"); }
    void createStatusBar(QWidget*) override {
        line("STEP createStatusBar");
        // The one step here that also changes the session record, so that code looking at the flag
        // finds a status bar present.
        g_session.statusBarPresent = 1;
    }
    void setDefaultThemeColors() override { line("STEP setDefaultThemeColors"); }
    void placeWindow(QWidget*) override { line("STEP placeWindow"); }
    void setAppUserModelId(const std::string& id) override { line("STEP setAppUserModelId " + id); }
    void markTestServer(QWidget*) override { line("STEP markTestServer"); }
    void forceForeground(QWidget*) override { line("STEP forceForeground"); }
    void dock(QWidget*, long long parent, long long menu) override {
        line("STEP dock " + std::to_string(parent) + " " + std::to_string(menu));
    }
    void setStatusTitle(const std::string& title) override { line("STEP setStatusTitle " + title); }
    void postModuleEnded(long long menu, long long) override {
        line("STEP postModuleEnded " + std::to_string(menu));
    }
};

// An unset variable and an empty one look the same to the callers. Where the difference counts,
// main asks getenv itself.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Cuts the text to size - 1 characters and always ends it with a zero: a field of 5 bytes keeps at
// most 4 characters.
void copyText(char* to, size_t size, const std::string& from) {
    std::snprintf(to, size, "%s", from.c_str());
}

// Plays the developer's dialog by filling the record from the environment. Variables that are not
// set give empty texts and a user id of 0.
void developerAnswers(DebugEnvironmentRecord* r) {
    line("STEP debugEnvSetup");
    copyText(r->controlFile, sizeof r->controlFile, env("PROBE_DEV_CTLFILE"));
    copyText(r->user, sizeof r->user, env("PROBE_DEV_USER"));
    copyText(r->password, sizeof r->password, env("PROBE_DEV_PASS"));
    r->userId = std::atoi(env("PROBE_DEV_USERID").c_str());
    // All five modules get the same client. The size is written out because client is a pointer in
    // this loop, and sizeof would measure the pointer instead of the field.
    for (char* client : {r->glClient, r->arClient, r->apClient, r->invClient, r->payClient})
        copyText(client, 5, env("PROBE_DEV_CLIENT"));
    copyText(r->lineCode, sizeof r->lineCode, env("PROBE_DEV_LINENO"));
    copyText(r->unixBasePath, sizeof r->unixBasePath, env("PROBE_DEV_UNIXPATH"));
}

// Splits the query at its colons and picks the answer by the first part and the number of parts. A
// last part that is empty is not counted, so "title:" has one part and is answered with "?".
std::string answer(const std::string& query) {
    std::vector<std::string> part;
    std::stringstream in(query);
    for (std::string p; std::getline(in, p, ':');)
        part.push_back(p);
    // A fourth part names the client, as in "setup:AR:X:03"; with three parts the module's current
    // client is used.
    if (part.size() >= 3 && part[0] == "setup")
        return std::to_string(part.size() > 3
                                  ? setupinf_isEnabledFor(part[1].c_str(), part[2].c_str(), part[3].c_str())
                                  : setupinf_isEnabled(part[1].c_str(), part[2].c_str()));
    if (part.size() == 3 && part[0] == "setupvalue")
        return setupinf_readValue(part[1].c_str(), part[2].c_str());
    // Relies on main having put the module code into PROBE_MODULE before the queries run.
    if (part.size() == 2 && part[0] == "title")
        return session_windowTitle(std::getenv("PROBE_MODULE"), part[1].c_str());
    // The position in the list is the module number handed to security_moduleAllowed, from 1 for
    // gl to 5 for pay; the empty entry only fills place 0.
    const char* modules[] = {"", "gl", "ar", "ap", "inv", "pay"};
    for (int m = 1; m <= 5; ++m)
        if (part.size() == 2 && part[0] == modules[m])
            return std::to_string(security_moduleAllowed(m, std::atoi(part[1].c_str())));
    return "?";
}

} // namespace

// Handlers, steps, hook and clock must all be in place before session_start, as the start itself
// uses them. Only afterwards are the record, the environment and the queries printed.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: session_probe <module code> <start flags>\n");
        return 2;
    }
    // Each message is answered with OK straight away, so a run does not wait for a person.
    msg_setHandler([](const std::string& text, const std::string&, int) {
        line("MSG " + escaped(text));
        return static_cast<int>(AnswerOk);
    });
    // Handed over by address, so it is static and does not end with main's own frame.
    static RecordingSteps steps;
    session_setWindowSteps(&steps);
    // Without PROBE_DEV_USER no hook is set, and the developer answers stay out of the run.
    if (!env("PROBE_DEV_USER").empty())
        session_setDebugEnvHook(developerAnswers);
    setenv("PROBE_MODULE", argv[1], 1);
    if (!env("PROBE_NOW").empty())
        date_setNow(static_cast<time_t>(std::atoll(env("PROBE_NOW").c_str())));

    // Base 0 lets the flags be given in decimal, in hex with 0x or in octal with a leading 0:
    // "0x10" is 16 and "010" is 8.
    session_start(argv[1], nullptr, static_cast<int>(std::strtol(argv[2], nullptr, 0)));

    const SessionEnvironment& s = g_session;
    // The values are copied into strings here, after the start and before the queries, so a query
    // cannot alter what the F lines show.
    const std::pair<const char*, std::string> fields[] = {
        {"payAlone", std::to_string(s.payAlone)},
        {"startFlags", std::to_string(s.startFlags)},
        {"user", s.user},
        {"userId", std::to_string(s.userId)},
        {"group", s.group},
        {"currentClient", s.currentClient},
        {"moduleNumber", std::to_string(s.moduleNumber)},
        {"lineCode", s.lineCode},
        {"payPath", s.payPath},
        {"invPath", s.invPath},
        {"server", s.server},
        {"serverPort", std::to_string(s.serverPort)},
        {"winBasePath", s.winBasePath},
        {"unixBasePath", s.unixBasePath},
        {"afDbFiles", s.afDbFiles},
        {"profileName", s.profileName},
        {"userTempFolder", s.userTempFolder},
        {"clientName", s.clientName},
        {"today", s.today},
        {"todayLong", s.todayLong},
        {"flooringEdition", std::to_string(s.flooringEdition)},
        {"optometryEdition", std::to_string(s.optometryEdition)},
        {"demoClient", std::to_string(s.demoClient)},
        {"menuWindow", std::to_string(s.menuWindow)},
        {"notifyMenu", std::to_string(s.notifyMenu)},
        {"foreground", std::to_string(s.foreground)},
        {"helpPane", std::to_string(s.helpPane)},
        {"securityFile", std::to_string(security_filePresent())},
        {"rightsValid", std::to_string(security_rights().valid)},
        {"dataPath", db_isSetUp() ? db_dataDirectory() + "|" + db_client() : "(none)"},
    };
    for (const auto& [name, value] : fields)
        line(std::string("F ") + name + "=" + escaped(value));
    for (const char* name : {"QORDOCKMENUHWND", "QORCTLFILE", "QORUSER", "QORPAYCL", "QORUNIXPATH"}) {
        // Asked directly, so that "unset" and an empty value, printed as "NAME=", can be told
        // apart.
        const char* v = std::getenv(name);
        line(std::string("E ") + name + (v ? "=" + std::string(v) : std::string(" unset")));
    }
    // Queries run in the order given, and empty ones, such as between two semicolons, are skipped.
    std::stringstream queries(env("PROBE_QUERY"));
    for (std::string q; std::getline(queries, q, ';');)
        if (!q.empty())
            line("Q " + q + "=" + answer(q));
    return 0;
}
