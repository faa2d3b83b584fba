// The close-out control files: the GL period, the close configurations, the ".AUTO" copies,
// the close-out log's record write and the sign-on's log-in file.

#include "autocopy.h"
#include "closecnf.h"
#include "closeoutfixture.h"
#include "closeoutstate.h"
#include "ctreedb.h"
#include "datetext.h"
#include "glcloselog.h"
#include "gldate.h"
#include "isam.h"
#include "qorlogins.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary folder and a fresh ISAM session. The code under test works
// through the globals g_session and g_closeout, so the fixture saves the first and empties the
// second to stop one test's folders and periods reaching the next.
class ControlFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_session;
        g_closeout = CloseoutState{};
        INTISAM(20, 60, 4);
    }
    // The log-in file and the close-out log are closed while ISAM is still up, because CLISAM ends
    // the session they were opened in. date_setNow(0) drops the fixed clock some tests set.
    void TearDown() override {
        qorlogins_close();
        glcloselog_close();
        CLISAM();
        g_session = saved;
        g_closeout = CloseoutState{};
        date_setNow(0);
    }
    // The installation's folders in the session and the close-out tables.
    CloseoutInstallation install(const CloseoutFixtureOptions& options = {}) {
        // Works on a copy because the caller's options are const; the payroll client is switched
        // off whatever the caller asked for.
        CloseoutFixtureOptions o = options;
        o.payrollClient = false;
        CloseoutInstallation in = closeoutFixture_createInstallation(folder.path(), o);
        // The order matters: the module tables are loaded once the session names the
        // installation's folders, and gldate_read then takes the GL folder from g_closeout.folder,
        // which is still empty before that load.
        closeoutFixture_applyToSession(in, g_session);
        closeout_loadModuleTables();
        gldate_read(g_closeout.folder[MODULE_GL], "01");
        return in;
    }
    SessionEnvironment saved;
    TempFolder folder;
};

// Checks how the calendar month and the two years follow from first month, period and two-digit
// year. With first month 4 and period 12 the month is (4 + 12 - 2) % 12 + 1 = 3, and as that lies
// past December the calendar year is 2026 for fiscal year 2025.
TEST_F(ControlFilesTest, GlPeriodDerivedFromTheFile) {
    struct Case {
        // The first three numbers are stored in the file, the next four are derived. The two-digit
        // year turns at 80: 79 gives 2079 and 80 gives 1980. The year end falls in the next year
        // unless the fiscal year starts in January.
        int firstMonth, period, year;
        int year4, yearEnd, month, calendarYear;
    };
    const Case cases[] = {
        {4, 12, 25, 2025, 2026, 3, 2026},  {1, 5, 80, 1980, 1980, 5, 1980}, {1, 13, 79, 2079, 2079, 1, 2079},
        {4, 1, 25, 2025, 2026, 4, 2025},   {12, 2, 99, 1999, 2000, 1, 2000}, {1, 12, 26, 2026, 2026, 12, 2026},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstMonth) + "/" + std::to_string(c.period) + "/" + std::to_string(c.year));
        // The first two numbers play no part in the derivation; they only have to be there, as the
        // period data starts on the third line.
        folder.write("gldate.01", "123\n-45\n" + std::to_string(c.firstMonth) + "\n" + std::to_string(c.period) +
                                      "\n" + std::to_string(c.year) + "\n");
        ASSERT_TRUE(gldate_read(folder.path().string(), "01"));
        const GlPeriod& p = g_closeout.glPeriod;
        EXPECT_EQ(p.fiscalYear4, c.year4);
        EXPECT_EQ(p.yearEndYear, c.yearEnd);
        EXPECT_EQ(p.calendarMonth, c.month);
        EXPECT_EQ(p.calendarYear, c.calendarYear);
    }
    // Written back: the two stored numbers as read, the period moved on, nothing left behind.
    folder.write("gldate.01", "123\n-45\n4\n13\n25\n\n\n");
    ASSERT_TRUE(gldate_read(folder.path().string(), "01"));
    // Only the stored two-digit fields are changed here. The write takes period 1 and year 26 from
    // them, while first month 4 comes from the read.
    g_closeout.glPeriod.period = 1;
    g_closeout.glPeriod.fiscalYear = 26;
    ASSERT_TRUE(gldate_write());
    EXPECT_EQ(folder.read("gldate.01"), "123\n-45\n4\n1\n26\n");
    // A missing file changes nothing, and is not made.
    GlPeriod before = g_closeout.glPeriod;
    // Client 02 has no file, so the read fails and must leave the period of client 01 in place; a
    // half-filled GlPeriod would later be written to the wrong file.
    EXPECT_FALSE(gldate_read(folder.path().string(), "02"));
    EXPECT_EQ(g_closeout.glPeriod.period, before.period);
    EXPECT_EQ(g_closeout.glPeriod.folder, before.folder);
    // The write builds its file name from the folder and client kept in glPeriod, so changing the
    // client alone points it at gldate.02, which does not exist.
    g_closeout.glPeriod.client = "02";
    EXPECT_FALSE(gldate_write());
    EXPECT_FALSE(fs::exists(folder.file("gldate.02")));
}

// One configuration is written for five modules, so a difference between the texts comes from the
// module alone: GLRETAINED belongs to GL, and the three REMOVE keys to AR and AP.
TEST_F(ControlFilesTest, ConfigurationsWrittenInTheirKeyOrder) {
    install();
    CloseConfig c;
    c.meStyle = 'B';
    c.meClient = "01";
    c.yeStyle = 'C';
    c.yeClient = "07";
    c.yePath = "/bak/%Y";
    c.yeIncrement = 1;
    c.removePaidInv = 'Y';
    c.removeInvoiceFlag = 'P';
    c.removePaidPrior = 3;
    c.scriptMePost = "/srv/post.sh";
    c.glRetained = "3000000";
    // These seven keys open the file of each module tested, in this order. An empty value still
    // gets its line, as MEPATH shows.
    const char* const common = "MESTYLE=B\nMECLIENT=01\nMEPATH=\nYESTYLE=C\nYECLIENT=07\nYEPATH=/bak/%Y\n"
                               "YEINCREMENT=1\n";
    struct Case {
        int module;
        std::string text;
    };
    const Case cases[] = {
        {MODULE_GL, std::string(common) + "SCRIPT_MEPOST=/srv/post.sh\nGLRETAINED=3000000\n"},
        {MODULE_AR, std::string(common) +
                        "REMOVEPAIDINV=Y\nREMOVEINVOICEFLAG=P\nREMOVEPAIDPRIOR=3\nSCRIPT_MEPOST=/srv/post.sh\n"},
        {MODULE_AP, std::string(common) +
                        "REMOVEPAIDINV=Y\nREMOVEINVOICEFLAG=P\nREMOVEPAIDPRIOR=3\nSCRIPT_MEPOST=/srv/post.sh\n"},
        {MODULE_INV, std::string(common) + "SCRIPT_MEPOST=/srv/post.sh\n"},
        {MODULE_PAY, std::string(common) + "SCRIPT_MEPOST=/srv/post.sh\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(closeout_moduleCode(k.module));
        g_closeout.config[k.module] = c;
        ASSERT_EQ(closecnf_write(k.module, folder.path().string(), "09"), 1);
        EXPECT_EQ(folder.read(std::string(closecnf_fileStem(k.module)) + ".09"), k.text);
        // Read back without substitutions it is the same configuration.
        closecnf_read(k.module, folder.path().string(), "09", false);
        EXPECT_EQ(closecnf_text(k.module, g_closeout.config[k.module]), k.text);
    }
    // A value that would break the file is refused and nothing is written.
    ScriptedMessages messages;
    // A reader cuts a value at a second '=', so "/bak=x" would come back as "/bak". The write
    // therefore refuses it, returns 0 and reports the full path of the file.
    g_closeout.config[MODULE_GL].mePath = "/bak=x";
    EXPECT_EQ(closecnf_write(MODULE_GL, folder.path().string(), "08"), 0);
    EXPECT_FALSE(fs::exists(folder.file("glclose.cnf.08")));
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "Could not write " + folder.file("glclose.cnf.08"));
}

// Each case writes a small file and checks the parsed fields. A style whose key is absent stays 0,
// and an absent path or script stays empty.
TEST_F(ControlFilesTest, ConfigurationsReadAsTheFileSays) {
    install(); // gldate 4 / 5 / 25: fiscal year ends 2026, period 5 is August 2025
    struct Case {
        const char* name;
        int module;
        const char* text;
        // Says whether the % markers are replaced on reading. For GL %Y becomes 2026, the year the
        // fiscal year ends in, while payroll gets 2025, the fiscal year itself.
        bool substitutions;
        char meStyle, yeStyle;
        const char* mePath;
        const char* yePath;
        const char* script;
    };
    const Case cases[] = {
        {"comments and a second '='", MODULE_GL, ";MEPATH=/no\nMESTYLE=C\nMEPATH=/bak=old\nYESTYLE=L\n", true, 'C',
         'L', "/bak", "", ""},
        {"markers", MODULE_GL, "YEPATH=/bak/%Y/%PROG%CL\nSCRIPT_MEPRE=/s %FISPER %UDATE\n", true, 0, 0, "", "/bak/2026/gl01",
         "/s 5 20260131"},
        {"a marker twice is replaced once", MODULE_AR, "YEPATH=%PROG/%PROG\n", true, 0, 0, "", "ar/%PROG", ""},
        {"payroll takes the fiscal year", MODULE_PAY, "YEPATH=/p/%Y\n", true, 0, 0, "", "/p/2025", ""},
        {"MEPATH is not substituted", MODULE_GL, "MEPATH=/m/%Y\n", true, 0, 0, "/m/%Y", "", ""},
        {"without substitutions", MODULE_GL, "YEPATH=/bak/%Y\n", false, 0, 0, "", "/bak/%Y", ""},
        {"a line without a line feed at the end", MODULE_GL, "MESTYLE=B\nYESTYLE=C", true, 'B', 'C', "", "", ""},
    };
    // Set before the loop because %UDATE is filled in while the file is read: "0131C6" is 31
    // January 2026 and comes out as 20260131.
    g_closeout.closeDate = "0131C6";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(closecnf_fileStem(c.module)) + ".01";
        folder.write(name, c.text);
        closecnf_read(c.module, folder.path().string(), "01", c.substitutions);
        const CloseConfig& got = g_closeout.config[c.module];
        EXPECT_EQ(got.meStyle, c.meStyle);
        EXPECT_EQ(got.yeStyle, c.yeStyle);
        EXPECT_EQ(got.mePath, c.mePath);
        EXPECT_EQ(got.yePath, c.yePath);
        EXPECT_EQ(got.scriptMePre, c.script);
    }
    // Today's date stands in for a close-out date not chosen.
    g_closeout.closeDate.clear();
    date_setNow(1767225600 + 12 * 3600); // 1 January 2026, noon UTC
    // Compared with date_todayLong() rather than a literal, so the expectation follows the same
    // fixed clock as the substitution.
    EXPECT_EQ(closecnf_substitute(MODULE_GL, "%UDATE"), std::string(date_todayLong()));
    // A missing file leaves both styles unset and the defaults.
    closecnf_read(MODULE_AR, folder.path().string(), "05", true);
    // 0 means no style chosen, which differs from the letters a file can give. The removal
    // settings, by contrast, have usable defaults: N, A and 1.
    EXPECT_EQ(g_closeout.config[MODULE_AR].meStyle, 0);
    EXPECT_EQ(g_closeout.config[MODULE_AR].yeStyle, 0);
    EXPECT_EQ(g_closeout.config[MODULE_AR].removePaidInv, 'N');
    EXPECT_EQ(g_closeout.config[MODULE_AR].removeInvoiceFlag, 'A');
    EXPECT_EQ(g_closeout.config[MODULE_AR].removePaidPrior, 1);
}

// Raising 07 gives 8, not 08: the client is counted up as a number and written without padding.
TEST_F(ControlFilesTest, YearEndClientRaisedWithoutItsLeadingZero) {
    CloseoutFixtureOptions o;
    // The list is indexed by module number, with index 0 left empty, so the sixth entry is
    // payroll's.
    o.configurations = {"", "", "", "", "", "MESTYLE=L\nMECLIENT=05\nYESTYLE=L\nYECLIENT=07\nYEPATH=/y/%Y\nYEINCREMENT=1\n"};
    install(o);
    ASSERT_EQ(closecnf_raiseYearEndClient(MODULE_PAY), 1);
    const std::string text = folder.read("pay/payclose.cnf.01");
    // The line feeds on both sides make this a match of the whole line; "YECLIENT=08" or
    // "YECLIENT=80" would not pass.
    EXPECT_NE(text.find("\nYECLIENT=8\n"), std::string::npos) << text;
    // The markers stay in the file; the configuration in memory has them replaced.
    EXPECT_NE(text.find("\nYEPATH=/y/%Y\n"), std::string::npos) << text;
    // Payroll's %Y is the fiscal year 2025. The file must keep the marker, or the path would stay
    // at that year in later closes.
    EXPECT_EQ(g_closeout.config[MODULE_PAY].yePath, "/y/2025");
    EXPECT_EQ(g_closeout.config[MODULE_PAY].yeClient, "8");
}

// The file's bytes with the text put at the offset.
std::string placed(std::string bytes, size_t at, const std::string& text) {
    if (bytes.size() < at + text.size())
        bytes.resize(at + text.size(), '\0');
    // Replaces exactly as many bytes as the text has, so what follows keeps its offset.
    bytes.replace(at, text.size(), text);
    return bytes;
}

// Builds a text of count lines, blank except for those given by line number. Numbers start at 1
// and must not exceed count, since the index is not checked: lines(3, {{2, "x"}}) is "\nx\n\n".
std::string lines(int count, const std::vector<std::pair<int, std::string>>& set) {
    std::vector<std::string> v(static_cast<size_t>(count));
    for (const auto& [n, text] : set)
        v[static_cast<size_t>(n - 1)] = text;
    std::string out;
    for (const std::string& s : v)
        out += s + "\n";
    return out;
}

// An expected copy is the original file with the backup mark at byte 510 and the rewritten lines
// laid over it from byte 0. Bytes that neither of them reaches stay as they were in the original.
TEST_F(ControlFilesTest, AutoCopiesPerModule) {
    CloseoutFixtureOptions o;
    // GL backs up to its backup folder, AR to a path of its own, AP to another client.
    o.configurations = {"",
                        "MESTYLE=B\nMECLIENT=01\nYESTYLE=B\nYECLIENT=01\n",
                        "MESTYLE=C\nMECLIENT=21\nMEPATH=/bak/ar\nYESTYLE=C\nYECLIENT=31\nYEPATH=/bak/ar%Y\n",
                        "MESTYLE=L\nMECLIENT=22\nYESTYLE=L\nYECLIENT=32\n",
                        "",
                        "MESTYLE=L\nMECLIENT=25\nYESTYLE=L\nYECLIENT=35\n"};
    CloseoutInstallation in = install(o);
    // Read with substitutions, because the copies take their links from the configurations in
    // memory: AR's year-end path "/bak/ar%Y" has to be "/bak/ar2026" by then.
    closecnf_readAll(true);
    // The fixed clock gives the mark its date, month, day and year: BACKUP-011526.
    date_setNow(1768478400); // 15 January 2026
    const std::string gl = in.folder[1].string(), ar = in.folder[2].string(), ap = in.folder[3].string();
    // The AR file's lines are long enough to reach past byte 510 and so cover the mark.
    std::vector<std::pair<int, std::string>> arLines = {{1, "Tessaly Receivables"}, {13, "01"}, {14, gl}};
    // These 28 lines of 21 bytes take 588 bytes, more than the 523 at which the 13-byte mark ends.
    for (int n = 15; n <= 42; ++n)
        arLines.push_back({n, std::string(20, 'x')});
    folder.write("ar/arname.01", lines(57, arLines));
    struct Case {
        int module;
        int mode;
        std::string expected;
    };
    // The expected texts are built on these originals, so they are read after the AR file was
    // replaced above.
    const std::string invOriginal = folder.read("inv/invname.01");
    const std::string glOriginal = folder.read("gl/glname.01");
    const std::string apOriginal = folder.read("ap/apname.01");
    const std::string arOriginal = folder.read("ar/arname.01");
    const std::string mark = "BACKUP-011526";
    auto withArLinks = [&](const std::string& client, const std::string& folderLine, const char* label) {
        std::vector<std::pair<int, std::string>> v = arLines;
        v[0].second = label;
        v[1].second = client;
        v[2].second = folderLine;
        return v;
    };
    // The company name is padded to 20 columns before the label. Period 5 of a year starting in
    // April is August, hence ME-08; a year end gives Y2026. Inventory links to several modules: at
    // month end AR is client 21 in /bak/ar, at year end client 31 in /bak/ar2026.
    const Case cases[] = {
        {MODULE_GL, CLOSE_MONTH,
         placed(placed(glOriginal, 510, mark), 0,
                lines(6, {{1, "Tessaly Test Ledger ME-08"}, {2, "1"}, {3, "1000000"}, {4, "2000000"}, {5, "3000000"},
                          {6, "4000000"}}))},
        {MODULE_GL, CLOSE_YEAR,
         placed(placed(glOriginal, 510, mark), 0,
                lines(6, {{1, "Tessaly Test Ledger Y2026"}, {2, "1"}, {3, "1000000"}, {4, "2000000"}, {5, "3000000"},
                          {6, "4000000"}}))},
        {MODULE_AR, CLOSE_MONTH,
         placed(placed(arOriginal, 510, mark), 0,
                lines(57, withArLinks("01", gl + "/BAK", "Tessaly Receivables ME-08")) + "\n")},
        {MODULE_AP, CLOSE_YEAR,
         placed(placed(apOriginal, 510, mark), 0,
                lines(27, {{1, "Tessaly Payables    Y2026"}, {8, "01"}, {9, gl + "/BAK"}}) + "\n\n\n")},
        {MODULE_INV, CLOSE_MONTH,
         placed(placed(invOriginal, 510, mark), 0,
                lines(23, {{1, "Tessaly Stores      ME-08"},
                           {10, "21"},
                           {11, "/bak/ar"},
                           {12, "22"},
                           {13, ap},
                           {14, "01"},
                           {15, gl + "/BAK"},
                           {20, "2,2,2"}}) +
                    "\n\n")},
        {MODULE_INV, CLOSE_YEAR,
         placed(placed(invOriginal, 510, mark), 0,
                lines(23, {{1, "Tessaly Stores      Y2026"},
                           {10, "31"},
                           {11, "/bak/ar2026"},
                           {12, "32"},
                           {13, ap},
                           {14, "01"},
                           {15, gl + "/BAK"},
                           {20, "2,2,2"}}) +
                    "\n\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(closeout_moduleCode(c.module)) + (c.mode == CLOSE_YEAR ? " year" : " month"));
        // autocopy_make takes no arguments; module and mode reach it through g_closeout, so both
        // are set before the call.
        g_closeout.currentModule = c.module;
        g_closeout.closeMode = c.mode;
        ASSERT_EQ(autocopy_make(), 1);
        const std::string name = std::string(closeout_moduleCode(c.module)) + "/" + closeout_moduleCode(c.module) +
                                 "name.01.AUTO";
        EXPECT_EQ(folder.read(name), c.expected);
    }
    // The AR lines reach past 510: the lines written last cover the mark.
    EXPECT_EQ(folder.read("ar/arname.01.AUTO").substr(510, 13).find("BACKUP"), std::string::npos);
    // Payroll's copy is the company file byte for byte.
    folder.write("pay/payname.01", std::string("PAYROLL\0HEADER\n", 15) + std::string(900, 'z'));
    g_closeout.currentModule = MODULE_PAY;
    ASSERT_EQ(autocopy_make(), 1);
    EXPECT_EQ(folder.read("pay/payname.01.AUTO"), folder.read("pay/payname.01"));
    // A folder that cannot be written gives the message, 0, and leaves the old copy.
    if (geteuid() != 0) {
        ScriptedMessages messages;
        chmod(in.folder[1].c_str(), 0555);
        g_closeout.currentModule = MODULE_GL;
        EXPECT_EQ(autocopy_make(), 0);
        // Write permission is restored before the assertions, since a failing ASSERT leaves the
        // test at once and would leave the folder read-only.
        chmod(in.folder[1].c_str(), 0755);
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_EQ(messages.texts()[0], "Could not write " + gl + "/glname.01.AUTO");
    }
}

// The two dates have different forms: the close date is month, day and a coded year, as in 0131C6,
// and the system date is year, month, day, as in 260201.
GlCloseLogEntry logEntry(char module, char type, const char* close, const char* system, const char* client) {
    GlCloseLogEntry e;
    e.module = module;
    e.type = type;
    e.closeDate = close;
    e.systemDate = system;
    e.systemTime = "09:30";
    e.userName = "clerk";
    e.client = client;
    return e;
}

TEST_F(ControlFilesTest, CloseLogEntriesNewAndChanged) {
    ASSERT_EQ(glcloselog_openOrCreate(folder.path().c_str(), "01"), 1);
    ASSERT_TRUE(glcloselog_write(logEntry('1', 'M', "0131C6", "260201", "01"), true));
    // The answer is the system date of the last close, not its close date, turned from 260201 into
    // 020126.
    EXPECT_STREQ(glcloselog_lastClose('M', 1, "01"), "020126");
    // The found entry changed to another type: its old key goes, the new one finds it.
    ASSERT_TRUE(glcloselog_write(logEntry('1', 'Y', "0331C6", "260402", "01"), false));
    EXPECT_STREQ(glcloselog_lastClose('M', 1, "01"), "");
    EXPECT_STREQ(glcloselog_lastClose('Y', 1, "01"), "040226");
    EXPECT_EQ(DATENT(GLCLOSELOG_FILE), 1);
    // A 'G' entry keeps its audit and range.
    GlCloseLogEntry g = logEntry('2', 'G', "0228C6", "260301", "01");
    g.userAudit = "42";
    g.rangeStart = "0201C6";
    g.rangeEnd = "0228C6";
    ASSERT_TRUE(glcloselog_write(g, true));
    EXPECT_STREQ(glcloselog_lastClose('G', 2, "01"), "030126");
    // A second table object over the file number that glcloselog_openOrCreate opened; it is given
    // the layout and key but opens no file itself.
    CQOR_CtreeDB t;
    t.SetFile(GLCLOSELOG_FILE, "glcloselog");
    t.SetFieldTable(&kGlCloseLogRecord);
    t.AddKey(GLCLOSELOG_MOD_DATE_KEY, &kGlCloseLogRecord.keys[1], "GL CloseOut Log Key");
    // The key starts with module and type, so the two characters "2G" find the last 'G' entry of
    // module 2.
    ASSERT_NE(t.FindLastKey(GLCLOSELOG_MOD_DATE_KEY, "2G", 2), 0);
    t.ReadRecord();
    // Character fields come back padded with blanks to their width, here four.
    EXPECT_STREQ(t.GetField(GCL_USER_AUDIT), "42  ");
    EXPECT_STREQ(t.GetField(GCL_RANGE_START), "0201C6");
    EXPECT_STREQ(t.GetField(GCL_RANGE_END), "0228C6");
}

// The client is stored as text and counted by its number, so "001" adds to slot 1. The array has a
// slot for each number from 0 to the highest client.
TEST_F(ControlFilesTest, SignedOnUsersCountedPerClient) {
    CloseoutFixtureOptions o;
    o.logins = {{"alice", "001"}, {"bob", "001"}, {"carol", "002"}, {"dave", "500"}, {"eve", "501"}, {"fred", "0"}};
    CloseoutInstallation in = install(o);
    ASSERT_EQ(qorlogins_open(in.base.string()), 1);
    std::array<int, kQorLoginsMaxClient + 1> counts{};
    ASSERT_TRUE(qorlogins_countByClient(counts));
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(counts[2], 1);
    EXPECT_EQ(counts[500], 1);
    // Fred is signed on with client 0, and that entry is not counted.
    EXPECT_EQ(counts[0], 0);
    qorlogins_close();
    // Made when missing.
    TempFolder other;
    ASSERT_EQ(qorlogins_open(other.path().string()), 1);
    EXPECT_TRUE(fs::exists(other.file("qorlogins_idx")));
    // The same array is passed again with 2 still in slot 1, so the 0 below shows that counting
    // starts by clearing the old figures.
    ASSERT_TRUE(qorlogins_countByClient(counts));
    EXPECT_EQ(counts[1], 0);
    qorlogins_close();
}

// An existing log-in file whose records have another length must be refused without a byte of it
// changing, neither in the data file nor in the index.
TEST_F(ControlFilesTest, ALogInFileOfAnotherRecordLengthIsLeftAlone) {
    for (int length : {126, 128}) {
        SCOPED_TRACE(length);
        TempFolder base;
        const std::string data = base.file("qorlogins"), index = base.file("qorlogins_idx");
        ASSERT_EQ(CREDAT(90, data.c_str(), length, 0, ISAM_SHARED), 0);
        std::string record(static_cast<size_t>(length), 'r');
        // A filled record gives the file contents that an attempt to remake it would destroy.
        WRTREC(90, NEWREC(90), record.data());
        CLSFIL(90, 0);
        // The index gets the proper key length, so the record length of the data file is the only
        // thing wrong.
        ASSERT_EQ(CREIDX(91, index.c_str(), kQorLoginsKeyLength, 0, 0, 0, 0, ISAM_SHARED), 0);
        CLSFIL(91, 0);
        const std::string dataBefore = base.read("qorlogins"), indexBefore = base.read("qorlogins_idx");
        EXPECT_EQ(qorlogins_open(base.path().string()), 0);
        EXPECT_FALSE(qorlogins_isOpen());
        std::array<int, kQorLoginsMaxClient + 1> counts{};
        EXPECT_FALSE(qorlogins_countByClient(counts));
        qorlogins_close();
        // Ending the ISAM session first makes sure nothing is still held open or unwritten when
        // the bytes are compared. It is started again for TearDown and the next length.
        CLISAM();
        INTISAM(20, 60, 4);
        EXPECT_EQ(base.read("qorlogins"), dataBefore);
        EXPECT_EQ(base.read("qorlogins_idx"), indexBefore);
    }
}

} // namespace
