/*
 * Loads fixed-length profile records from two control files into one per-process table, and turns
 * a chosen profile into a text control file and environment variables. Slots are numbered from 1,
 * the ordinary profiles first and the global ones directly behind them, so profile_readProfiles
 * must run before profile_readGlobal. The stand-alone start runs both reads, finds the name,
 * writes the control file and then sets the variables. The developer start uses no profile: a hook
 * fills a record whose fields go straight into the environment.
 */
#include "profiles.h"

#include "msgseam.h"
#include "privatefile.h"
#include "session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

// Owned by the profile readers: the profile table of this process.
struct ProfileTable {
    // Slots 1 to fileCount hold the ordinary profiles and the next globalCount slots the global
    // ones; with slot 0 unused, at most 29 profiles fit.
    ProfileRecord slots[ProfileSlots] = {};
    int count = 0;       // profiles in the table
    int fileCount = 0;   // profiles read from "qorprofiles.ctl"
    int globalCount = 0; // profiles read from "qorglobal.ctl"
    DebugEnvSetupHook debugHook = nullptr;
};

ProfileTable& table() {
    // Built on the first call, so the table is ready whichever function is called first.
    static ProfileTable t;
    return t;
}

template <size_t N> void terminate(char (&field)[N]) {
    // Overwrites the last byte even when the field is full, so a 256-byte field keeps at most 255
    // characters.
    field[N - 1] = '\0';
}

template <size_t N> std::string text(const char (&field)[N]) {
    // The length is bounded by the field, so a field without a NUL is not read past its end.
    return std::string(field, strnlen(field, N));
}

void terminateAll(ProfileRecord& r) {
    terminate(r.name);
    terminate(r.server);
    terminate(r.basePath);
    terminate(r.serverPort);
    terminate(r.winBasePath);
    terminate(r.inv);
    terminate(r.ar);
    terminate(r.ap);
    terminate(r.gl);
    terminate(r.pay);
    terminate(r.af);
    terminate(r.afDbFiles);
}

// Reads the records of one profile file into the slots from firstSlot on; never past the
// table. Returns how many were read.
int readFile(const char* path, int firstSlot) {
    // A null path becomes an empty one, because a stream cannot be given a null file name.
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in)
        return 0;
    std::string line;
    std::getline(in, line); // title line, not used
    std::getline(in, line);
    // The second line holds the number of records; text that is no number gives 0, and nothing is
    // read.
    const int wanted = std::atoi(line.c_str());
    int read = 0;
    for (int i = 1; i <= wanted && firstSlot + read < ProfileSlots; ++i) {
        ProfileRecord r = {};
        // Reading the two text lines may have set the end-of-file or fail state, and a failed
        // stream would refuse the seek.
        in.clear();
        // Record i starts at i times 2908 bytes, so the text lines share the first 2908 bytes and
        // record 1 begins at byte 2908.
        in.seekg(static_cast<std::streamoff>(i) * sizeof(ProfileRecord));
        // A record cut short ends the reading; the complete ones before it stay in the table and
        // are counted.
        if (!in.read(reinterpret_cast<char*>(&r), sizeof r))
            break;
        // The fields come raw from disk and may lack a NUL, so they are closed before the record
        // enters the table.
        terminateAll(r);
        table().slots[firstSlot + read] = r;
        ++read;
    }
    return read;
}

void putEnv(const char* name, const std::string& value) {
    // The 1 replaces a value already set; setenv copies the text, so a temporary string may be
    // passed.
    setenv(name, value.c_str(), 1);
}

} // namespace

void profile_readProfiles(const char* path) {
    ProfileTable& t = table();
    // The count restarts here, which also drops global profiles read earlier; they have to be read
    // again afterwards.
    t.count = 0;
    t.fileCount = readFile(path, 1);
    t.count = t.fileCount;
}

void profile_readGlobal(const char* path) {
    ProfileTable& t = table();
    // Starts behind the ordinary profiles: with 3 of them the first global one takes slot 4. The
    // count is raised only after the renaming loop, which still needs the old value as its base.
    t.globalCount = readFile(path, t.count + 1);
    for (int i = 1; i <= t.globalCount; ++i) {
        ProfileRecord& r = t.slots[t.count + i];
        // The prefix marks a global profile, and session_startStandalone strips it again before
        // comparing. The name is built in a separate string because snprintf must not read from
        // the buffer it writes; a name over 85 characters loses its end.
        const std::string name = "- " + text(r.name);
        std::snprintf(r.name, sizeof r.name, "%s", name.c_str());
    }
    t.count += t.globalCount;
}

int profile_count() {
    return table().count;
}

const ProfileRecord& profile_slot(int slot) {
    static const ProfileRecord none = {};
    // A number outside the table gives an empty record instead of a read past the array. A slot
    // inside the table but above profile_count() may still hold a record from an earlier read.
    return slot >= 1 && slot < ProfileSlots ? table().slots[slot] : none;
}

int profile_writeControlFile(int slot, const char* path) {
    const ProfileTable& t = table();
    if (slot < 1 || slot > t.count) {
        msg_box("QOR Internal Error - Invalid Profile");
        return 0;
    }
    const ProfileRecord& r = t.slots[slot];
    // With server "srv" and base folder "data", a profile that is not local gets "//srv/data", and
    // its folder "inv" is written as "//srv/data/inv".
    const std::string base = r.local ? text(r.basePath) : "//" + text(r.server) + "/" + text(r.basePath);
    std::string out = "# QOR Windows Configuration\n";
    out += "version=2.0902\n";
    struct Line {
        const char* key;
        std::string folder;
    };
    const Line lines[] = {{"winbasepath", text(r.winBasePath)},
                          {"inv", text(r.inv)},
                          {"ar", text(r.ar)},
                          {"ap", text(r.ap)},
                          {"gl", text(r.gl)},
                          {"pay", text(r.pay)},
                          {"af", text(r.af)},
                          {"afdbfiles", text(r.afDbFiles)}};
    for (const Line& l : lines)
        out += std::string(l.key) + "=" + base + "/" + l.folder + "\n";
    out += "server=" + text(r.server) + "\n";
    out += "serverport=" + text(r.serverPort) + "\n";
    // The name is written only when the table holds more than one profile, ordinary and global
    // together.
    if (t.count > 1)
        out += "profilename=" + text(r.name) + "\n";
    // A new file renamed into place: never written through a link or into another user's file.
    if (!private_writeFile(path ? path : "", out, 0600)) {
        msg_box("QOR Internal Error - Cannot write qorinfo file\n\nContact Tessaly Data");
        return 0;
    }
    return 1;
}

void session_startStandalone(const char* profileName) {
    const std::string wanted = profileName ? profileName : "";
    profile_readProfiles("qorprofiles.ctl");
    profile_readGlobal("qorglobal.ctl");
    // Slot 0 is never used, so 0 can stand for not found.
    int found = 0;
    // The loop runs on after a match, so the last of several equal names wins, and a global
    // profile goes before an ordinary one.
    for (int slot = 1; slot <= profile_count(); ++slot) {
        std::string name = text(table().slots[slot].name);
        // Takes off two characters, so "- Main" is compared as "Main"; a name of only "-" or "- "
        // becomes empty.
        if (!name.empty() && name[0] == '-')
            name = name.size() > 2 ? name.substr(2) : std::string();
        if (name == wanted)
            found = slot;
    }
    if (!found) {
        msg_box("Profile " + wanted + " not found");
        return;
    }
    const char* path = "tmpdata/qorinfo.standalone";
    private_makeSharedTemp();
    // The variables are set only once the control file exists, so a failed write leaves the
    // environment as it was.
    if (!profile_writeControlFile(found, path))
        return;
    putEnv("QORCTLFILE", path);
    const char* clientNumber = session_getEnv("QORCLNO");
    // At most seven characters are used; "01" stands in only when the variable is missing, not
    // when it is empty.
    const std::string client = clientNumber ? std::string(clientNumber).substr(0, 7) : "01";
    for (const char* name : {"QORGLCL", "QORARCL", "QORAPCL", "QORINVCL", "QORPAYCL"})
        putEnv(name, client);
    const SessionSettings& settings = session_settings();
    // The built-in name prefix is tested first, then the configured one, and the general path
    // remains otherwise. The empty check matters because an empty prefix would match any name.
    std::string unixPath = settings.profileUnixPath;
    if (wanted.rfind("Tessaly", 0) == 0)
        unixPath = "/usr/tessaly";
    else if (!settings.secondProfilePrefix.empty() && wanted.rfind(settings.secondProfilePrefix, 0) == 0)
        unixPath = settings.secondProfileUnixPath;
    putEnv("QORUNIXPATH", unixPath);
}

void session_setDebugEnvHook(DebugEnvSetupHook hook) {
    table().debugHook = hook;
}

void session_writeStandaloneEnv() {
    DebugEnvSetupHook hook = table().debugHook;
    if (!hook)
        return;
    DebugEnvironmentRecord r;
    // Zeroed first, so fields the hook leaves alone reach the environment as empty texts and a
    // user id of 0.
    std::memset(&r, 0, sizeof r);
    hook(&r);
    // The hook may fill a field to its last byte, so each text is closed before it is read as a C
    // string.
    terminate(r.controlFile);
    terminate(r.user);
    terminate(r.password);
    terminate(r.glClient);
    terminate(r.arClient);
    terminate(r.apClient);
    terminate(r.invClient);
    terminate(r.payClient);
    terminate(r.lineCode);
    terminate(r.unixBasePath);
    putEnv("QORCTLFILE", r.controlFile);
    putEnv("QORGLCL", r.glClient);
    putEnv("QORARCL", r.arClient);
    putEnv("QORAPCL", r.apClient);
    putEnv("QORINVCL", r.invClient);
    putEnv("QORPAYCL", r.payClient);
    putEnv("QORUSER", r.user);
    putEnv("QORUSERID", std::to_string(r.userId));
    putEnv("QORGROUP", r.user);
    putEnv("QORGROUPID", std::to_string(r.userId));
    putEnv("QORPASS", r.password);
    putEnv("QORLINENO", r.lineCode);
    putEnv("QORUNIXPATH", r.unixBasePath);
    const std::string& folder = session_settings().developerFolder;
    // With the error code a folder that cannot be entered raises no exception, and the current
    // folder stays as it is. A successful change affects relative paths in the whole process.
    std::error_code ec;
    if (!folder.empty())
        std::filesystem::current_path(folder, ec);
}
