/*
 * Tests how a program session starts, by two routes. The table-driven route gives a temporary
 * folder its control, profile and security files, starts the probe program there in a child
 * process with a hand-made environment, and compares its exit code and printed lines with what the
 * case lists. The other tests call the profile, security and session functions inside the test
 * process. Those share the global g_session, so a test that changes it saves a copy first and puts
 * it back at the end. Security files are built with the same ISAM kit that the sign-on reads them
 * with, so the helper has to shut the kit down before a sign-on starts it again.
 */
#include "clientlock.h"
#include "controlfile.h"
#include "datapath.h"
#include "isam.h"
#include "localeswitch.h"
#include "profiles.h"
#include "scriptedmessages.h"
#include "security.h"
#include "session.h"
#include "sessionenvironment.h"
#include "sessionwindowsteps.h"
#include "tempfolder.h"
#include "textcase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Goes by the effective user id, not by a variable such as USER, so the tests' own environment
// can't change the answer. An id without an account entry gives an empty name.
std::string login() {
    const passwd* pw = getpwuid(geteuid());
    return pw ? pw->pw_name : "";
}

std::string upper(std::string s) {
    s = text_upperAsciiCopy(s);
    return s;
}

// "@" stands for the case's folder, "%LOGIN%" for the account running the tests.
std::string expand(std::string text, const std::string& folder) {
    // The search starts from the beginning after each replacement, so the folder's path must not
    // contain '@' itself, or the loop would find it again and never end. The same holds for the
    // login name and its marker below.
    for (size_t at; (at = text.find('@')) != std::string::npos;)
        text.replace(at, 1, folder);
    for (size_t at; (at = text.find("%LOGIN%")) != std::string::npos;)
        text.replace(at, 7, login());
    return text;
}

// Makes the parent folders first, so a case can name a file such as "pay/payname.03" without
// preparing anything. The binary mode keeps "\r\n" and zero bytes as given. A failed open ends
// this helper alone; the calling test goes on with the failure recorded.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The exit code stays -1 when no pipe could be made and is also -1 when a signal ended the probe,
// so neither can pass for a normal exit. Lines are kept without their '\n', but a '\r' or a
// trailing blank stays and counts in comparisons.
struct Run {
    int exitCode = -1;
    std::vector<std::string> lines;
};

// Runs the probe in the folder with exactly the given environment.
Run runProbe(const std::string& folder, const std::vector<std::string>& env, const std::string& module,
             const std::string& flags) {
    int out[2];
    Run run;
    if (pipe(out) != 0)
        return run;
    // The child needs its own process because the probe gets another working folder and a complete
    // replacement environment, neither of which may leak into the tests that follow.
    const pid_t pid = fork();
    if (pid == 0) {
        // Standard output alone goes into the pipe; standard error still reaches the test's own.
        // Both original descriptors are closed once the copy exists, so nothing but descriptor 1
        // keeps the pipe open in the probe.
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        // The pointers refer to the strings in env, which live until execve replaces the process
        // image. The closing null pointer is what tells execve where the list ends.
        std::vector<char*> envp;
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(SESSION_PROBE), const_cast<char*>(module.c_str()),
                        const_cast<char*>(flags.c_str()), nullptr};
        // execve returns only on failure and does not search PATH. As the working folder has
        // already changed, a relative probe path would be looked up from the case's folder.
        execve(SESSION_PROBE, argv, envp.data());
        _exit(127);
    }
    // The parent has to give up its write end, or the read below would never see the end of the
    // output and would wait for ever.
    close(out[1]);
    std::string text;
    char buf[4096];
    // The output is drained before waitpid. In the other order a probe that prints more than the
    // pipe holds would block on its write while the parent waits for it to end.
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, n);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    size_t start = 0;
    // Text after the last newline is dropped: "a\nb\nc" gives the lines "a" and "b". A line has to
    // be finished to count.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        run.lines.push_back(text.substr(start, end - start));
    return run;
}

// Builds a record as it is stored on disk. Clearing all of it first gives the padding and the
// unused fields fixed zero bytes, and snprintf cuts a text that is too long while still ending it
// with a zero.
ProfileRecord profile(const char* name, int local, const char* server, const char* base) {
    ProfileRecord r;
    std::memset(&r, 0, sizeof r);
    r.local = local;
    std::snprintf(r.name, sizeof r.name, "%s", name);
    std::snprintf(r.server, sizeof r.server, "%s", server);
    std::snprintf(r.basePath, sizeof r.basePath, "%s", base);
    std::snprintf(r.serverPort, sizeof r.serverPort, "%s", "6600");
    // The fields decay to plain pointers here, so sizeof can't supply their sizes and the loop
    // uses 256 for all of them. A field added to this list must be at least that large.
    const std::pair<char*, const char*> folders[] = {
        {r.winBasePath, "win"}, {r.inv, "inv"}, {r.ar, "ar"}, {r.ap, "ap"},
        {r.gl, "gl"},           {r.pay, "pay"}, {r.af, "af"}, {r.afDbFiles, "afdb"}};
    for (const auto& [field, text] : folders)
        std::snprintf(field, 256, "%s", text);
    return r;
}

// A profile file: a title line, the count line, then record i at byte 2908 * i.
std::string profileFile(const std::vector<ProfileRecord>& records) {
    std::string bytes = "QOR Profiles\n" + std::to_string(records.size()) + "\n";
    // The two text lines fill the first record's space, padded with zeros, which is why the file
    // is one record longer than the count. Two profiles give 3 * 2908 = 8724 bytes, and records[0]
    // lands at byte 2908.
    bytes.resize(sizeof(ProfileRecord) * (records.size() + 1), '\0');
    for (size_t i = 0; i < records.size(); ++i)
        std::memcpy(bytes.data() + sizeof(ProfileRecord) * (i + 1), &records[i], sizeof(ProfileRecord));
    return bytes;
}

// Numbers from 1, so the name shows the place in the file: prefix "G" and count 15 give G1 to G15.
std::vector<ProfileRecord> numberedProfiles(const char* prefix, int count) {
    std::vector<ProfileRecord> records;
    for (int i = 1; i <= count; ++i)
        records.push_back(profile((prefix + std::to_string(i)).c_str(), 1, "", "p"));
    return records;
}

// Has no serverport line, so the "suite road" case sees the built-in port 6543 rather than one
// read from here. The '@' marks are filled in when the file is written.
const std::string standardControl = "winbasepath=@/win\ninv=@/inv\nar=@/ar\nap=@/ap\ngl=@/gl\npay=@/pay\n"
                                    "server=10.0.0.5\n";

// The base for cases that are not alone. A case changes one of these by listing the same variable
// again, and "QORUNIXPATH=" with nothing after it stands for a variable that is not set.
const std::vector<std::string> suiteEnv = {"QORUSER=%LOGIN%", "QORCTLFILE=@/qor.ctl", "QORUNIXPATH=/usr/data",
                                           "QORPAYCL=01", "QORINVCL=01"};

// One start of the probe with its inputs and expected results. The table fills the members by
// position, so a new member in the middle would shift all the entries; build comes last with a
// default so that most entries can leave it out.
struct Case {
    const char* name;
    const char* module;
    // Hex text, passed as the probe's second argument. 0x19 is 25, which the developer start
    // reports as startFlags, while the suite road reports 9, with the bit worth 16 gone. A
    // developer start with 0x09, where that bit is absent, is refused.
    const char* flags;
    std::vector<std::string> env; // added to suiteEnv unless alone
    bool alone;                   // start from an empty environment instead of suiteEnv
    std::string control;          // written to @/qor.ctl
    // Paths are relative to the case's folder. The '@' and "%LOGIN%" marks in the bytes are filled
    // in unless the name contains ".ctl".
    std::vector<std::pair<std::string, std::string>> files;
    int exitCode;
    // Compared as whole lines, trailing blanks included, so "F profileName=" demands an empty
    // value and does not match a line with a name.
    std::vector<std::string> expect; // lines that must be there
    std::vector<std::string> reject; // prefixes of lines that must not
    // Runs after the folders and files exist and before the probe starts, for content that needs
    // code to make it, here the security files.
    void (*build)(const std::string& folder) = nullptr;
};

// Flag texts go into the record from the start of their block, one character per right. A text
// left empty, or shorter than its block, leaves blanks, and a blank is not the same as '0'.
struct SecurityUser {
    SecurityUser(std::string user, std::string pay, std::string inv = "", std::string ap = "",
                 std::string gl = "")
        : name(std::move(user)), payFlags(std::move(pay)), invFlags(std::move(inv)), apFlags(std::move(ap)),
          glFlags(std::move(gl)) {}
    std::string name;
    std::string payFlags, invFlags, apFlags, glFlags;
};

// A security file made with the kit in the Windows base folder "<folder>/win".
void writeSecurityFile(const std::string& folder, const std::vector<SecurityUser>& users,
                       int recordLength = SecurityRecordLength) {
    INTISAM(8, 8, 4);
    const std::string data = folder + "/win/qorsecurity", index = folder + "/win/qorsecurity_user";
    // Number 0 is the data file and number 1 its index; the calls below use these numbers, not the
    // names. The folder "win" must exist already.
    ASSERT_EQ(CREDAT(0, data.c_str(), recordLength, 8192, 3), 0);
    ASSERT_EQ(CREIDX(1, index.c_str(), SecurityKeyLength, 0, 0, 0, 8192, 3), 0);
    for (const SecurityUser& u : users) {
        // Starts as blanks at the full record length. The offsets used below reach past 1226, so a
        // call with a short record length, such as the 100 of the wrong-size case, has to pass an
        // empty user list.
        std::string image(recordLength, ' ');
        // Overwrites as many characters as the text has, so the image keeps its length. The pay
        // text " 0" leaves a blank at 1226 and puts '0' at 1227, which is position 1 of that
        // block.
        auto put = [&](size_t offset, const std::string& text) { image.replace(offset, text.size(), text); };
        put(0, u.name);
        // A recognizable password, so that SignOnCopiesTheRightsBlock can search the rights block
        // for it.
        put(60, "secret");
        put(692, u.glFlags);
        put(948, u.apFlags);
        put(1076, u.invFlags);
        put(1226, u.payFlags);
        std::string key = u.name;
        // Keys have a fixed length, so the name is padded with blanks to fill the key as it fills
        // the record.
        key.resize(SecurityKeyLength, ' ');
        // The order matters: the new record's address is needed both for writing the image and for
        // the key that points to it.
        const long address = NEWREC(0);
        ASSERT_NE(address, 0);
        ASSERT_EQ(WRTREC(0, address, image.data()), 0);
        ASSERT_EQ(ADDKEY(1, key.data(), address, 0), 0);
    }
    // Closes the files and stops the kit, so the records can be opened by the probe or by a
    // sign-on in this process, which starts the kit for itself.
    CLISAM();
}

// Queries are separated by ';' and the probe answers each with a line "Q <query>=<answer>", which
// the cases list among their expected lines.
const char* const payQueries = "PROBE_QUERY=pay:0;pay:1;pay:2;pay:14;pay:15";
const char* const invQueries =
    "PROBE_QUERY=inv:15;inv:19;inv:20;inv:132;inv:133;inv:136;inv:137;inv:138;inv:143;inv:140;inv:141;"
    "inv:142;inv:144;inv:145;inv:146;ap:11;ap:12;ap:16;ap:17;gl:4;gl:5;ar:9;pay:1";

// Builds the table anew on each call, since some entries need the login name or profile bytes made
// at run time. Neighbouring cases often differ in one input, so that a changed result can be put
// down to that input; keep this when adding cases.
std::vector<Case> startCases() {
    const std::string notStarted = "MSG Configure Error - Program started incorrectly";
    // Each profile gets its own base folder: "s" for the personal Shop and "g" for the global one.
    // The expected "F winBasePath=g/win" therefore shows which of two records with the same name
    // was used.
    const std::string shopFile = profileFile({profile("Office", 1, "", "o"), profile("Shop", 1, "", "s")});
    const std::string globalFile = profileFile({profile("Shop", 1, "", "g")});
    // Put after the 20 personal profiles P1 to P20, these make 35 records. G9 is then number 20 +
    // 9 = 29, the last one read, and G10 is number 30, the first one left out.
    std::vector<ProfileRecord> many = numberedProfiles("G", 15);
    return {
        {"payroll alone",
         "PAY",
         "0x19",
         {"QORPAYALONE=YES", "QORPAYCL=03", "QORPAYPATH=@/pay", "QORLINENO=A", "QORFOCUSMENU=YES",
          "QORMENUHWND=77", "PROBE_QUERY=pay:2;pay:14"},
         true,
         "",
         {{"pay/payname.03", "Beta Inc\r\nline 2\n"}},
         0,
         {"F payAlone=1", "F user=%LOGIN%", "F currentClient=03", "F moduleNumber=0", "F lineCode=A",
          "F clientName=Beta Inc", "STEP setAppUserModelId QOR.Payroll", "STEP setWindowIcon",
          "STEP createStatusBar", "F notifyMenu=1", "F menuWindow=77", "F dataPath=@/pay/|03", "Q pay:2=1",
          "Q pay:14=1", "STEP postModuleEnded 77"},
         {"MSG", "STEP forceForeground"}},
        {"payroll alone, YES in lower case",
         "PAY",
         "0x01",
         {"QORPAYALONE=1", "QORFOCUSMENU=yes", "QORMENUHWND=77"},
         true,
         "",
         {},
         0,
         {"F payAlone=1", "F notifyMenu=0", "F clientName=File not found", "STEP setWindowIcon"},
         {"STEP postModuleEnded", "STEP createStatusBar", "MSG"}},
        {"QORPAYALONE ignored for inventory",
         "INV",
         "0x19",
         {"QORPAYALONE=YES"},
         true,
         "",
         {},
         1,
         {notStarted},
         {"F "}},
        {"suite road without QORUSER",
         "PAY",
         "0x09",
         {"QORCTLFILE=@/qor.ctl"},
         true,
         standardControl,
         {},
         1,
         {notStarted},
         {"F "}},
        {"QORUSER of another account",
         "PAY",
         "0x19",
         {"QORUSER=someone_else"},
         false,
         standardControl,
         {},
         1,
         {notStarted},
         {"F "}},
        {"QORUSER in another case",
         "PAY",
         "0x19",
         {"QORUSER=" + upper(login())},
         false,
         standardControl,
         {},
         0,
         {"F moduleNumber=5"},
         {"MSG"}},
        {"suite road",
         "PAY",
         "0x19",
         {"QORMENUHWND=55", "QORUSERID=12", "QORGROUP=staff", "QORLINENO=0", "PROBE_QUERY=title:Calculate",
          "PROBE_NOW=1773576000"},
         false,
         standardControl,
         {{"pay/payname.01", "Acme Ltd.\r\n"}},
         0,
         {"F payAlone=0",
          "F startFlags=9",
          "F moduleNumber=5",
          "F currentClient=01",
          "F userId=12",
          "F group=staff",
          "F lineCode=0",
          "F notifyMenu=1",
          "F menuWindow=55",
          "F serverPort=6543",
          "F server=10.0.0.5",
          "F clientName=Acme Ltd.",
          "F dataPath=@/pay/|01",
          "F userTempFolder=tmpdata/%LOGIN%",
          "F foreground=0",
          "F helpPane=1",
          "STEP setAppUserModelId QOR.Software",
          "STEP setWindowIcon",
          "STEP createStatusBar",
          "STEP setStatusTitle wagedesk ",
          "Q title:Calculate=01 - Calculate (Acme Ltd.)",
          "STEP postModuleEnded 55"},
         {"MSG", "STEP forceForeground", "STEP dock", "STEP markTestServer"}},
        {"missing Unix base path",
         "PAY",
         "0x19",
         {"QORUNIXPATH="},
         false,
         standardControl,
         {},
         1,
         {"MSG Configure Error - Missing Unix Base Path, Contact QOR"},
         {"F ", "MSG Configure Error - Missing W"}},
        {"missing Windows base path",
         "PAY",
         "0x19",
         {},
         false,
         "pay=@/pay\n",
         {},
         1,
         {"MSG Configure Error - Missing Windows Base Path, Contact QOR"},
         {"F ", "MSG Configure Error - Missing U"}},
        {"control file not defined",
         "PAY",
         "0x19",
         {"QORCTLFILE="},
         false,
         "",
         {},
         0,
         {"MSG Control file not defined", "F moduleNumber=5"},
         {"MSG Configure"}},
        {"control file missing",
         "PAY",
         "0x19",
         {"QORCTLFILE=@/none.ctl"},
         false,
         "",
         {},
         0,
         {"MSG Cannot find Control File"},
         {"MSG Configure"}},
        {"developer start",
         "PAY",
         "0x19",
         {"QORMENUHWND=55", "PROBE_DEV_USER=devuser", "PROBE_DEV_CTLFILE=@/qor.ctl", "PROBE_DEV_CLIENT=02",
          "PROBE_DEV_UNIXPATH=/usr/dev", "PROBE_DEV_USERID=7", "PROBE_DEV_PASS=secret"},
         true,
         standardControl,
         {},
         0,
         {"STEP debugEnvSetup", "F user=devuser", "F userId=7", "F group=devuser", "F currentClient=02",
          "F unixBasePath=/usr/dev", "F startFlags=25", "STEP setWindowIcon", "STEP forceForeground",
          "F foreground=1", "F notifyMenu=0", "F menuWindow=0", "E QORUSER=devuser", "E QORPAYCL=02"},
         {"STEP postModuleEnded", "MSG"}},
        {"developer start not allowed",
         "PAY",
         "0x09",
         {"PROBE_DEV_USER=devuser"},
         true,
         standardControl,
         {},
         1,
         {notStarted},
         {"STEP debugEnvSetup"}},
        {"line code brings the window forward",
         "PAY",
         "0x04",
         {"QORLINENO=B", "QORDOCKMENUHWND=99"},
         false,
         standardControl,
         {},
         0,
         {"STEP forceForeground", "F foreground=1", "E QORDOCKMENUHWND=99", "STEP setWindowIcon"},
         {"STEP dock", "STEP createStatusBar"}},
        {"no line code gives the icon only",
         "PAY",
         "0x04",
         {},
         false,
         standardControl,
         {},
         0,
         {"F foreground=0", "STEP setWindowIcon"},
         {"STEP forceForeground"}},
        {"QORFOCUSMENU NO",
         "PAY",
         "0x19",
         {"QORFOCUSMENU=NO", "QORMENUHWND=55"},
         false,
         standardControl,
         {},
         0,
         {"F notifyMenu=0", "F menuWindow=55"},
         {"STEP postModuleEnded"}},
        {"QORFOCUSMENU no in lower case",
         "PAY",
         "0x19",
         {"QORFOCUSMENU=no", "QORMENUHWND=55"},
         false,
         standardControl,
         {},
         0,
         {"F notifyMenu=1", "STEP postModuleEnded 55"},
         {}},
        {"session number 02",
         "PAY",
         "0x19",
         {"QORSESSIONNUM=02"},
         false,
         standardControl,
         {},
         0,
         {"STEP setAppUserModelId QOR.SoftwareS2"},
         {}},
        {"session number 3",
         "PAY",
         "0x19",
         {"QORSESSIONNUM=3"},
         false,
         standardControl,
         {},
         0,
         {"STEP setAppUserModelId QOR.Software"},
         {}},
        {"docked into the menu",
         "PAY",
         "0x09",
         {"QORDOCKMENUHWND=99", "QORMENUHWND=55"},
         false,
         standardControl,
         {},
         0,
         {"STEP dock 99 55", "E QORDOCKMENUHWND=", "F foreground=0"},
         {"STEP createStatusBar"}},
        {"control file lines",
         "INV",
         "0x19",
         {"QORINVCL=07"},
         false,
         "winbasepath=@/win\r\nserver =bad\nserver=host \n#inv=@/comment\n inv=@/blank\ninv=@/first\n"
         "inv=@/inv\nserverport=7000\nnoequals\nafdbfiles=@/af/%%/x%%\nprofilename=Last",
         {{"inv/invname.07", "Floor Co\n"}, {"inv/invch", ""}},
         0,
         {"F server=host ", "F invPath=@/inv", "F serverPort=7000", "F afDbFiles=@/af/07/x07",
          "F profileName=", "F winBasePath=@/win", "F currentClient=07", "F moduleNumber=4",
          "F clientName=Floor Co", "F flooringEdition=1", "F dataPath=@/inv/|07"},
         {"MSG"}},
        {"setup flags",
         "PAY",
         "0x19",
         {"PROBE_QUERY=setup:PAY:CHQ_ON_TOP:1;setup:PAY:CHQ_ON_TOP:2;setup:PAY:CHQ_ON_TOP:3;"
          "setup:PAY:CHQ_ON_TOP:4;setup:PAY:CHQ_ON_TOP:0;setup:PAY:MISSING:1;setup:XX:CHQ_ON_TOP:1;"
          "setup:PAY:CHQ_ON_TOP;setup:ALL:ME_FORCEBAK:2;setupvalue:PAY:CHQ_ON_TOP;setupvalue:PAY:NONE;"
          "setup:PAY:ONEWORD:1"},
         false,
         standardControl,
         {{"pay/pysetup.inf", "OTHER 1111\nCHQ_ON_TOP 0101\nCHQ_ON_TOP 1111\nONEWORD\n"},
          {"win/qorsetup.inf", "ME_FORCEBAK 001\n"},
          {"inv/invsetup.inf", "OPTOMETRYSYS 01\nDEMOCLIENT 00\n"}},
         0,
         {"Q setup:PAY:CHQ_ON_TOP:1=1", "Q setup:PAY:CHQ_ON_TOP:2=0", "Q setup:PAY:CHQ_ON_TOP:3=1",
          "Q setup:PAY:CHQ_ON_TOP:4=0", "Q setup:PAY:CHQ_ON_TOP:0=0", "Q setup:PAY:MISSING:1=0",
          "Q setup:XX:CHQ_ON_TOP:1=0", "Q setup:PAY:CHQ_ON_TOP=1", "Q setup:ALL:ME_FORCEBAK:2=1",
          "Q setupvalue:PAY:CHQ_ON_TOP=0101", "Q setupvalue:PAY:NONE=", "Q setup:PAY:ONEWORD:1=0",
          "F optometryEdition=1", "F demoClient=0", "F flooringEdition=0"},
         {}},
        {"global profile beats a personal one",
         "PAY",
         "0x19",
         {"QORSTANDALONE=Shop", "QORCLNO=04", "QORUSER=%LOGIN%"},
         true,
         "",
         {{"qorprofiles.ctl", shopFile}, {"qorglobal.ctl", globalFile}},
         0,
         {"E QORCTLFILE=tmpdata/qorinfo.standalone", "F currentClient=04", "E QORPAYCL=04",
          "F profileName=- Shop", "F winBasePath=g/win", "F payPath=g/pay", "F serverPort=6600",
          "F unixBasePath=/usr/qor", "F notifyMenu=0", "F foreground=1"},
         {"MSG", "STEP postModuleEnded"}},
        {"one profile writes no profilename",
         "PAY",
         "0x19",
         {"QORSTANDALONE=TessalyOne", "QORUSER=%LOGIN%"},
         true,
         "",
         {{"qorprofiles.ctl", profileFile({profile("TessalyOne", 0, "srv", "share")})}},
         0,
         {"F profileName=", "F winBasePath=//srv/share/win", "F currentClient=01",
          "E QORUNIXPATH=/usr/tessaly"},
         {"STEP postModuleEnded"}},
        {"profile not found",
         "PAY",
         "0x19",
         {"QORSTANDALONE=Nope"},
         true,
         "",
         {{"qorprofiles.ctl", shopFile}},
         1,
         {"MSG Profile Nope not found", notStarted},
         {"F "}},
        {"profile 29 is read",
         "PAY",
         "0x19",
         {"QORSTANDALONE=G9", "QORUSER=%LOGIN%"},
         true,
         "",
         {{"qorprofiles.ctl", profileFile(numberedProfiles("P", 20))}, {"qorglobal.ctl", profileFile(many)}},
         0,
         {"F profileName=- G9"},
         {"MSG"}},
        {"profiles past 29 are ignored",
         "PAY",
         "0x19",
         {"QORSTANDALONE=G10", "QORUSER=%LOGIN%"},
         true,
         "",
         {{"qorprofiles.ctl", profileFile(numberedProfiles("P", 20))}, {"qorglobal.ctl", profileFile(many)}},
         0,
         {"MSG Profile G10 not found", "MSG Control file not defined"},
         {"F profileName=- G10"}},
        {"payroll defaults",
         "PAY",
         "0x19",
         {payQueries},
         false,
         standardControl,
         {},
         0,
         {"F securityFile=1", "F rightsValid=1", "Q pay:0=1", "Q pay:1=1", "Q pay:2=0", "Q pay:14=0",
          "Q pay:15=1"},
         {"MSG"},
         [](const std::string& at) {
             // The account's own flags are blank, while the other record holds '0' at position 1.
             // The expected "pay:1=1" can therefore come only from the account's own record.
             writeSecurityFile(at, {{"someone", "0000"}, {login(), ""}});
         }},
        {"payroll '0' at position 1",
         "PAY",
         "0x19",
         {payQueries},
         false,
         standardControl,
         {},
         0,
         {"Q pay:1=0", "Q pay:2=1", "Q pay:14=1", "Q pay:15=1"},
         {},
         [](const std::string& at) {
             // One '0' at position 1 turns three answers round compared with blank flags: right 1
             // goes to 0, while 2 and 14 go to 1 although their own positions are still blank.
             // Right 15 stays at 1.
             writeSecurityFile(at, {{login(), " 0"}});
         }},
        {"payroll '1' at position 1",
         "PAY",
         "0x19",
         {payQueries},
         false,
         standardControl,
         {},
         0,
         {"Q pay:1=1", "Q pay:2=0", "Q pay:14=0"},
         {},
         [](const std::string& at) {
             // A written '1' gives the same answers as the blank in "payroll defaults": 1 is
             // granted, 2 and 14 are not.
             writeSecurityFile(at, {{login(), " 1"}});
         }},
        {"inventory mappings on empty rights",
         "INV",
         "0x19",
         {invQueries},
         false,
         standardControl,
         {},
         0,
         {"Q inv:15=0",  "Q inv:19=0",  "Q inv:20=1",  "Q inv:132=1", "Q inv:133=0", "Q inv:136=0",
          "Q inv:137=1", "Q inv:138=0", "Q inv:143=0", "Q inv:140=1", "Q inv:141=1", "Q inv:142=1",
          "Q inv:144=1", "Q inv:145=1", "Q inv:146=1", "Q ap:11=1",   "Q ap:12=0",   "Q ap:16=0",
          "Q ap:17=1",   "Q gl:4=1",    "Q gl:5=1",    "Q ar:9=1"},
         {},
         [](const std::string& at) {
             // With nothing but blanks most rights are granted, yet the case expects 0 for some,
             // such as inv:15, inv:133 and ap:12. A blank therefore does not mean the same for all
             // codes.
             writeSecurityFile(at, {{login(), ""}});
         }},
        {"inventory codes that follow others",
         "INV",
         "0x19",
         {invQueries},
         false,
         standardControl,
         {},
         0,
         {"Q inv:132=0", "Q inv:140=0", "Q inv:141=0", "Q inv:142=0", "Q inv:144=0", "Q inv:145=0",
          "Q inv:146=0", "Q ap:11=0", "Q gl:4=0", "Q gl:5=1"},
         {},
         [](const std::string& at) {
             // Long enough to index the highest code asked, 146, and blank so that positions not
             // set below keep their default.
             std::string inv(150, ' ');
             // None of the codes expected to turn to 0 is in this list. inv:132 and inv:140 to
             // 142, for instance, are blank here and were 1 on empty rights, so their answers must
             // follow from these other positions.
             for (int code : {11, 12, 119, 123, 125, 131})
                 inv[code] = '0';
             // The AP text has its '0' at position 1, yet ap:11 is expected to be 0. The GL text
             // covers positions 0 to 4, so gl:4 is 0 while gl:5 lies behind the text, is blank and
             // stays 1.
             writeSecurityFile(at, {{login(), "", inv, " 0", "00000"}});
         }},
        {"user not in the security file",
         "INV",
         "0x19",
         {invQueries},
         false,
         standardControl,
         {},
         0,
         {"F securityFile=1", "F rightsValid=0", "Q pay:1=0", "Q inv:20=0", "Q inv:132=0", "Q gl:5=0",
          "Q ap:17=0"},
         {},
         [](const std::string& at) {
             // The file exists but has no record for the account, and all the rights asked for are
             // refused. The next case has no file at all and gets the default answers, so the two
             // situations must be kept apart.
             writeSecurityFile(at, {{"someone", "1111"}});
         }},
        {"no security file",
         "INV",
         "0x19",
         {invQueries},
         false,
         standardControl,
         {},
         0,
         {"F securityFile=0", "F rightsValid=0", "Q pay:1=1", "Q inv:20=1", "Q inv:132=1", "Q inv:133=0",
          "Q gl:5=1"},
         {"MSG"}},
        {"security record of the wrong size",
         "PAY",
         "0x19",
         {},
         false,
         standardControl,
         {},
         1,
         {"MSG Security record Size is Incorrect (100)(2214)\\n\\nCall Tessaly Data"},
         {"F "},
         [](const std::string& at) { writeSecurityFile(at, {}, 100); }},
    };
}

// Plays one case in a folder of its own, so nothing a probe writes can reach the next case. The
// checks are EXPECTs, so one run reports all the lines that differ, each with the complete output.
void checkCase(const Case& c) {
    TempFolder folder;
    const std::string at = folder.path().string();
    for (const char* sub : {"win", "inv", "ar", "ap", "gl", "pay", "home"})
        std::filesystem::create_directories(folder.path() / sub);
    // An empty text means that no control file is written, which is what the cases with a missing
    // or undefined control file need.
    if (!c.control.empty())
        writeFile(folder.path() / "qor.ctl", expand(c.control, at));
    // Profile files are copied byte for byte. Putting a longer path in place of an '@' would move
    // the records behind it away from their multiples of 2908.
    for (const auto& [name, bytes] : c.files)
        writeFile(folder.path() / name, name.find(".ctl") != std::string::npos ? bytes : expand(bytes, at));
    // Both home settings point into the case's folder, so files looked up through them come from
    // there and not from the account that runs the tests.
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + at + "/home",
                                    "XDG_CONFIG_HOME=" + at + "/home/.config"};
    if (!c.alone)
        env.insert(env.end(), suiteEnv.begin(), suiteEnv.end());
    for (const std::string& e : c.env)
        env.push_back(e);
    for (std::string& e : env)
        e = expand(e, at);
    // A later assignment of the same variable replaces the earlier one.
    std::vector<std::string> unique;
    // Goes from the end, so the first entry met for a name is the last one assigned. With
    // QORUSER=%LOGIN% from the suite and QORUSER=someone_else from the case, the second is kept.
    for (auto it = env.rbegin(); it != env.rend(); ++it) {
        // The '=' belongs to the compared name, otherwise QORUSER would also match QORUSERID. An
        // entry therefore has to contain one.
        const std::string name = it->substr(0, it->find('=') + 1);
        if (std::none_of(unique.begin(), unique.end(),
                         [&](const std::string& u) { return u.rfind(name, 0) == 0; }))
            unique.push_back(*it);
    }
    if (c.build)
        c.build(at);
    const Run run = runProbe(at, unique, c.module, c.flags);
    std::string output;
    for (const std::string& l : run.lines)
        output += "  " + l + "\n";
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << output;
    for (const std::string& e : c.expect) {
        const std::string want = expand(e, at);
        EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), want), run.lines.end())
            << c.name << ": missing \"" << want << "\"\n"
            << output;
    }
    // Matches the start of a line, so a short text rules out a whole group: "F " forbids field
    // lines altogether, and "MSG Configure Error - Missing W" forbids one of the two missing-path
    // messages while the other may appear.
    for (const std::string& r : c.reject)
        for (const std::string& l : run.lines)
            EXPECT_NE(l.rfind(expand(r, at), 0), 0u) << c.name << ": unexpected \"" << l << "\"";
}

} // namespace

TEST(SessionStart, Environments) {
    for (const Case& c : startCases())
        checkCase(c);
}

// Reads one personal and one global list, then writes slots out as control files. Slots count from
// 1, and global profiles follow the personal ones with "- " before their names.
TEST(SessionStart, WrittenProfileControlFile) {
    TempFolder folder;
    const std::string at = folder.path().string();
    writeFile(folder.path() / "mine.ctl", profileFile({profile("Office", 0, "srv", "share")}));
    writeFile(folder.path() / "global.ctl", profileFile({profile("Head", 1, "", "/data")}));
    profile_readProfiles((at + "/mine.ctl").c_str());
    profile_readGlobal((at + "/global.ctl").c_str());
    ASSERT_EQ(profile_count(), 2);
    EXPECT_STREQ(profile_slot(2).name, "- Head");
    // Office has local 0, so its paths start with "//srv/share/". Head has local 1 and its paths
    // start directly at its base, "/data/". The comparison is exact, so the order of the lines
    // counts too.
    ASSERT_EQ(profile_writeControlFile(1, (at + "/one").c_str()), 1);
    EXPECT_EQ(folder.read("one"), "# QOR Windows Configuration\nversion=2.0902\n"
                                  "winbasepath=//srv/share/win\ninv=//srv/share/inv\nar=//srv/share/ar\n"
                                  "ap=//srv/share/ap\ngl=//srv/share/gl\npay=//srv/share/pay\n"
                                  "af=//srv/share/af\nafdbfiles=//srv/share/afdb\nserver=srv\n"
                                  "serverport=6600\nprofilename=Office\n");
    ASSERT_EQ(profile_writeControlFile(2, (at + "/two").c_str()), 1);
    EXPECT_NE(folder.read("two").find("\nwinbasepath=/data/win\n"), std::string::npos);
    EXPECT_NE(folder.read("two").find("\nprofilename=- Head\n"), std::string::npos);
    // Two profiles are loaded, so slot 3 does not exist. The call must return 0 before it creates
    // anything.
    EXPECT_EQ(profile_writeControlFile(3, (at + "/three").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(at + "/three"));
    // A link or another user's file planted at the control file's name is left alone.
    ScriptedMessages messages;
    // The text is compared at the end. Merely opening the link for writing could already have
    // emptied this file, so the 0 returned would not be enough to show that it was left alone.
    writeFile(folder.path() / "victim", "untouched");
    std::filesystem::create_symlink(at + "/victim", at + "/linked");
    writeFile(folder.path() / "theirs", "planted");
    // Giving a file to another user takes root, so without it the "theirs" round is skipped and
    // the link is still tested.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown((at + "/theirs").c_str(), 65534, 65534), 0);
    }
    for (const char* name : {"linked", "theirs"}) {
        if (std::string(name) == "theirs" && !root)
            continue;
        EXPECT_EQ(profile_writeControlFile(1, (at + "/" + name).c_str()), 0) << name;
        // A refusal is also told to the user. The message object has to exist before the calls, as
        // it collects the messages shown while it lives.
        EXPECT_EQ(messages.texts().back(),
                  "QOR Internal Error - Cannot write qorinfo file\n\nContact Tessaly Data");
    }
    EXPECT_EQ(folder.read("victim"), "untouched");
    EXPECT_EQ(folder.read("theirs"), "planted");
}

TEST(SessionStart, WindowTitles) {
    struct Case {
        const char* module;
        int flooring, optometry;
        const char* profileName;
        const char* product; // "" when the status bar is told nothing
    };
    const Case cases[] = {
        {"INV", 0, 0, "", "QOR Inventory "},
        {"INV", 1, 0, "", "QOR Flooring "},
        {"AR", 0, 1, "", "QOR Optometry "},
        {"AR", 0, 0, "", "QOR Accounts Receivable "},
        {"AP", 0, 0, "", "QOR Accounts Payable "},
        {"GL", 0, 0, "", "QOR General Ledger "},
        {"PAY", 0, 0, "", "wagedesk "},
        {"PAY", 0, 0, "Branch", "Branch"},
    };
    // Keeps the last title it was given and is not cleared between rows. Neighbouring rows expect
    // different titles, so a row in which no title was set fails on the one left by the row
    // before; keep that when adding rows.
    struct Steps : SessionWindowSteps {
        std::string title;
        void setStatusTitle(const std::string& t) override { title = t; }
    } steps;
    session_setWindowSteps(&steps);
    const SessionEnvironment saved = g_session;
    g_session.statusBarPresent = 1;
    g_session.currentClient = "01";
    g_session.clientName = "Acme Ltd.";
    for (const Case& c : cases) {
        g_session.flooringEdition = c.flooring;
        g_session.optometryEdition = c.optometry;
        // The last row has a profile name, which takes the place of the product name. An empty one
        // leaves the choice to the module and the edition flags, as with INV, which is Inventory
        // or Flooring.
        g_session.profileName = c.profileName;
        EXPECT_EQ(session_windowTitle(c.module, "Calculate Payroll"), "01 - Calculate Payroll (Acme Ltd.)")
            << c.module;
        EXPECT_EQ(steps.title, c.product) << c.module << " " << c.profileName;
        // Takes no arguments, so it depends on the session_windowTitle call just before it: module
        // "PAY" and text "Calculate Payroll" become "PAY_Calculate_Payroll".
        EXPECT_EQ(session_helpTopic(), std::string(c.module) + "_Calculate_Payroll");
    }
    // steps is a local object, so the session must let go of its address before the test returns.
    session_setWindowSteps(nullptr);
    g_session = saved;
}

TEST(SessionStart, EnvironmentHelpers) {
    const std::string longValue(300, 'x');
    setenv("QORTEST_LONG", longValue.c_str(), 1);
    // An ASSERT, because the next line compares the result with a string, which must not be done
    // with a null pointer.
    ASSERT_NE(session_getEnv("QORTEST_LONG"), nullptr);
    EXPECT_EQ(session_getEnv("QORTEST_LONG"), longValue) << "no length limit";
    setenv("QORTEST_LONG", "", 1);
    EXPECT_EQ(session_getEnv("QORTEST_LONG"), nullptr) << "empty counts as unset";
    unsetenv("QORTEST_LONG");

    setenv("QORPASS", "secret", 1);
    const std::vector<std::string> outside = session_outsideEnvironment();
    EXPECT_TRUE(std::none_of(outside.begin(), outside.end(),
                             [](const std::string& e) { return e.rfind("QORPASS=", 0) == 0; }));
    // Without this check an empty list would pass the one above, as none_of is true when there is
    // nothing to look at.
    EXPECT_FALSE(outside.empty());
    unsetenv("QORPASS");

    // Letters, digits, '.', '-' and '_' are kept. A leading dot, a slash, an apostrophe or an
    // empty name makes the function fall back to the login name, so the result stays a single
    // folder name.
    const struct {
        const char* user;
        bool kept;
    } names[] = {{"jsmith", true}, {"j.smith-2_b", true}, {".hidden", false}, {"../etc", false},
                 {"a/b", false},   {"", false},           {"o'brien", false}};
    for (const auto& n : names)
        EXPECT_EQ(session_userFolderName(n.user), n.kept ? std::string(n.user) : login()) << n.user;
    EXPECT_GT(sys_stackFreeKb(), 0u);
}

// The GL path has no closing slash and the inventory path has one, yet both results contain
// exactly one. The module name may be in either case, and an empty client is filled with the "01"
// given to MKN_SETUP.
TEST(SessionStart, OtherModulesFileNames) {
    const SessionEnvironment saved = g_session;
    g_session.glPath = "/data/gl";
    g_session.invPath = "/data/inv/";
    MKN_SETUP("/data/pay", "01");
    EXPECT_STREQ(db_makeModuleFileName("GL", "glname.", "05"), "/data/gl/glname.05");
    EXPECT_STREQ(db_makeModuleFileName("inv", "invmast", ""), "/data/inv/invmast.01");
    EXPECT_EQ(db_dataDirectory(), "/data/pay/");
    EXPECT_EQ(db_client(), "01");
    g_session = saved;
}

TEST(Security, SignOnCopiesTheRightsBlock) {
    TempFolder folder;
    const std::string at = folder.path().string();
    std::filesystem::create_directories(folder.path() / "win");
    // The inventory text starts at 1076 and its 150 characters end right before 1226, where the
    // pay text begins. With '2' in one and '1' in the other, a copy that takes one character too
    // many would show.
    writeSecurityFile(at, {{"joe", std::string(128, '1'), std::string(150, '2')}});
    const SessionEnvironment saved = g_session;
    g_session.winBasePath = at + "/win";
    ASSERT_EQ(security_signOn("joe", 1), 1);
    const UserRights& r = security_rights();
    EXPECT_EQ(r.valid, 1);
    EXPECT_STREQ(r.username, "joe");
    EXPECT_EQ(std::string(r.payFlags), std::string(128, '1'));
    EXPECT_EQ(std::string(r.invFlags), std::string(150, '2'));
    // The helper writes no text for these two, yet they must come back as 33 and 68 characters and
    // not as empty strings.
    EXPECT_EQ(std::strlen(r.invItemFields), 33u);
    EXPECT_EQ(std::strlen(r.invExtraFields), 68u);
    // Looks at the raw bytes of the whole structure, because a string comparison would stop at the
    // first zero and miss anything left behind it or between the fields.
    const char* bytes = reinterpret_cast<const char*>(&r);
    EXPECT_EQ(std::search(bytes, bytes + sizeof r, "secret", "secret" + 6), bytes + sizeof r)
        << "the stored password stays out of the rights block";
    // A failed sign-on must also withdraw the rights of the one before. Joe's valid flag was 1 and
    // has to be 0 now.
    EXPECT_EQ(security_signOn("nobody", 1), 0);
    EXPECT_EQ(security_rights().valid, 0);
    EXPECT_EQ(security_payAllowed(1), 0) << "listed file, unknown user";
    EXPECT_EQ(isam_error(), -1) << "the sign-on stops the kit it started";
    g_session = saved;
}

TEST(Security, CreationAskedOnlyOnAnInternalAccount) {
    TempFolder folder;
    const std::string base = folder.path().string() + "/win";
    std::filesystem::create_directories(base);
    const SessionEnvironment saved = g_session;
    const SessionSettings savedSettings = session_settings();
    SessionSettings internal;
    internal.internalAccountPrefix = "qa_x";
    session_setSettings(internal);
    g_session.winBasePath = base;
    struct Case {
        const char* user;
        int answer;
        bool asked, created;
    };
    // The order of the rows matters: the last one creates the file, and a row after it would no
    // longer find it absent. The first row has a Yes ready that must stay unused, as joe lacks the
    // prefix "qa_x".
    const Case cases[] = {{"joe", AnswerYes, false, false},
                          {"qa_xjoe", AnswerNo, true, false},
                          {"qa_xjoe", AnswerYes, true, true}};
    for (const Case& c : cases) {
        ScriptedMessages messages;
        messages.answer(c.answer);
        g_session.user = c.user;
        // The result is 0 even in the row that creates the file, since signing on with a new file
        // still finds no such user.
        EXPECT_EQ(security_signOn(c.user, 1), 0) << c.user;
        const std::vector<std::string> asked = {"qorsecurity master file not found, attempt to create ?"};
        EXPECT_EQ(messages.texts(), c.asked ? asked : std::vector<std::string>{}) << c.user;
        EXPECT_EQ(std::filesystem::exists(base + "/qorsecurity"), c.created) << c.user;
        EXPECT_EQ(security_filePresent(), c.created ? 1 : 0) << c.user;
    }
    session_setSettings(savedSettings);
    g_session = saved;
}

TEST(Security, FlagSet) {
    const struct {
        int position;
        const char* flags;
        int set;
    } cases[] = {{0, "10", 1}, {1, "10", 0}, {2, "10", 1}, {0, " ", 1}, {5, "00000", 1}, {4, "00000", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(security_flagSet(c.position, c.flags), c.set) << c.position << " in \"" << c.flags << "\"";
}

TEST(SessionStart, ServerVersionReadsTheSameOnAFrenchDesktop) {
    const SessionEnvironment saved = g_session;
    // French writes decimals with a comma, so a conversion that follows the locale would stop at
    // the point and read "1.08" as 1. The switch has to be in force before the environment is
    // read.
    LocaleSwitch french(kFrenchCanadianLocale);
    // Without the locale on the machine the test would prove nothing, so it is skipped. Nothing
    // has been changed in g_session by then, so there is nothing to put back.
    if (!french.active())
        GTEST_SKIP() << localeMissingReason();
    setenv("QORCCVERSION", "1.08", 1);
    session_readEnvironment();
    EXPECT_DOUBLE_EQ(g_session.ccVersion, 1.08) << "the version that offers the local queue";
    unsetenv("QORCCVERSION");
    g_session = saved;
}

namespace {

// A payroll program holds its client shared for its life; it does not start while a whole-client
// operation holds the client, and the menus take no hold of their own.
TEST(SessionStart, ClientLockKeepsProgramsAndWholeClientWorkApart) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "pay");
    const std::string pay = folder.dir() + "pay";
    const std::vector<std::string> env = {"QORPAYALONE=YES", "QORPAYCL=03", "QORPAYPATH=" + pay};
    CClientLock operation;
    // The test process holds the same client, 03, that the environment names for the probe. The
    // hold must therefore work between processes, not just inside one.
    ASSERT_TRUE(operation.acquire(pay, "03", CClientLock::Exclusive));
    auto refused = runProbe(folder.dir(), env, "PAY", "0x19");
    EXPECT_EQ(refused.exitCode, 1);
    bool said = false;
    // Compares the start of the line only, as the message may go on after these words.
    for (const std::string& line : refused.lines)
        said = said ||
               line.find(
                   "MSG Client 03 is being backed up, restored, upgraded or closed in another window") == 0;
    EXPECT_TRUE(said);
    EXPECT_EQ(runProbe(folder.dir(), env, "PAY", "0x49").exitCode, 0) << "a menu takes no hold";
    // The last run repeats the refused one with the hold gone. Its success shows that the refusal
    // came from the hold and not from the folder or the environment.
    operation.release();
    EXPECT_EQ(runProbe(folder.dir(), env, "PAY", "0x19").exitCode, 0);
}

} // namespace
