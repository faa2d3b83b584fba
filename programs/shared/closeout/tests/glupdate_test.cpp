// Update General Ledger from the payroll's GL batch: which lines are summed, posted, marked and
// kept; the account master, the GL batch and the year's transactions; the audit stamps of the
// payroll's live records and of gllive with its summary entries; the refusals that change
// nothing; and a run killed at any write.

#include "closeoutfixture.h"
#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "datapath.h"
#include "flatrecordfile.h"
#include "glcloselog.h"
#include "glengine.h"
#include "glfixture.h"
#include "gldate.h"
#include "gllive.h"
#include "glmast.h"
#include "glrecords.h"
#include "glupdate.h"
#include "hostconnection.h"
#include "isam.h"
#include "numtext.h"
#include "payrolllivefile.h"
#include "payrunfiles.h"
#include "payrunposting.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

enum { CM = 6, CY = 7, ACTIVE = 8 };
constexpr int kLogFile = 70, kLogKey = 71;

struct Line {
    std::string account;
    double cents;
    std::string date;
};

std::string trim(std::string s) {
    s.resize(std::strlen(s.c_str()));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The texts shown, less the server's absence (the close log asks it for its date).
std::vector<std::string> ours(const ScriptedMessages& messages) {
    std::vector<std::string> out;
    for (const std::string& t : messages.texts())
        if (t.find("connecting to the server") == std::string::npos)
            out.push_back(t);
    return out;
}

template <class T> T numberAt(const std::string& bytes, size_t at) {
    T v{};
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

class GlUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_session;
        g_closeout = CloseoutState{};
        closeout_setHoldMilliseconds(0);
        HostSettings host;
        host.timeoutSeconds = 2;
        host.infoPassword = "info";
        host_setSettings(host);
        in = closeoutFixture_createInstallation(folder.path());
        closeoutFixture_applyToSession(in, g_session);
        INTISAM(60, 120, 4);
        closeout_loadModuleTables();
        gldate_read(g_closeout.folder[MODULE_GL], "01");
        for (const char* name : {"glmast.01", "glidx.01", "glidxf.01"})
            fs::remove(in.folder[1] / name);
        glFixture_createChart(in.folder[1], "01",
                              {{"1000000", "900", "Bank"},
                               {"1010000", "900", "Payroll Bank"},
                               {"4000000", "900", "Sales"},
                               {"5000000", "900", "Suspense"},
                               {"6000000", "100", "Heading"},
                               {"8000000", "900", "Other"}});
        gl("gltr.01", "0\nKEEP\n");
        gl("glyltx.01", "0\n0\n");
        glcloselog_setFileNumbers(kLogFile, kLogKey);
        glcloselog_openOrCreate(in.folder[1].c_str(), "01");
    }
    void TearDown() override {
        glcloselog_close();
        glcloselog_setFileNumbers(GLCLOSELOG_FILE, GLCLOSELOG_MOD_DATE_KEY);
        CLISAM();
        closeout_setHoldMilliseconds(1000);
        host_setSettings(HostSettings{});
        g_session = saved;
        g_closeout = CloseoutState{};
    }
    void gl(const std::string& name, const std::string& bytes) { folder.write("gl/" + name, bytes); }
    std::string pay(const std::string& name) { return folder.read("pay/" + name + ".01"); }

    // Lines through the pay run's own writer; an empty account or a negligible amount, which
    // that writer refuses, as raw records.
    void writeLines(const std::vector<Line>& lines) {
        std::string bytes = std::to_string(lines.size()) + "\n0\n";
        bytes.resize(44, '\0');
        for (const Line& l : lines) {
            unsigned char image[kGlBatchRecordSize];
            glbatch_pack({l.account, l.cents, l.date, 2, 1}, image);
            std::memcpy(image + 8, &l.cents, sizeof l.cents);
            bytes.append(reinterpret_cast<char*>(image), sizeof image);
        }
        folder.write("pay/payglfl.01", bytes);
    }
    void writeDetail(const std::vector<std::pair<std::string, int>>& lines) {
        std::string bytes = std::to_string(lines.size()) + "\n7\n";
        bytes.resize(68, '\0');
        for (const auto& [date, mark] : lines) {
            GlDetailLine d;
            d.party = "00001";
            d.date = date;
            d.debitAccount = "1000000";
            d.creditAccount = "1010000";
            d.amountCents = 100;
            d.auditNumber = mark;
            unsigned char image[kGlDetailLineSize];
            gldetail_pack(d, image);
            bytes.append(reinterpret_cast<char*>(image), sizeof image);
        }
        folder.write("pay/payglfld.01", bytes);
    }
    GlUpdateRun run(const std::string& substitute = "5000000") {
        GlUpdateRun r;
        r.audit = 508;
        r.substitute = substitute;
        r.description = "PAY ME Aug 2025";
        r.entryDate = "0831C5";
        r.rangeStart = "0801C5";
        r.rangeEnd = "0831C5";
        return r;
    }
    int update(const GlUpdateRun& r, std::vector<GlUnpostable>* unpostable = nullptr) {
        CGlUpdate u(MODULE_PAY);
        if (u.Open() != CGlUpdate::Opened)
            return -1;
        u.ReadEntries();
        std::vector<GlUnpostable> list = u.Scan();
        if (unpostable)
            *unpostable = list;
        return u.Run(r);
    }
    std::string master(const std::string& account, int field) {
        CQOR_CtreeDB t;
        t.SetFile(CLOSE_GLMAST_FILE, "glmast");
        t.SetFieldTable(&kGlMasterRecord);
        t.AddKey(CLOSE_GLIDX_KEY, &kGlMasterRecord.keys[1], "GL Account Key");
        t.AddKey(CLOSE_GLIDXF_KEY, &kGlMasterRecord.keys[2], "GL Suffix Key");
        EXPECT_TRUE(t.OpenFiles(folder.dir().append("gl/").c_str(), "01"));
        std::string key = account;
        key.resize(7, ' ');
        EXPECT_NE(t.FindKey(CLOSE_GLIDX_KEY, key.c_str()), 0) << account;
        t.ReadRecord();
        std::string v = trim(t.GetField(field));
        t.CloseFiles();
        return v;
    }
    std::vector<std::string> records(const std::string& bytes, size_t size) {
        std::vector<std::string> out;
        for (size_t at = size; at + size <= bytes.size(); at += size)
            out.push_back(bytes.substr(at, size));
        return out;
    }
    void addLive(const std::string& account, const std::string& amount, const std::string& date, char source) {
        gllive_open(in.folder[1].c_str(), "01");
        CProceduralRecord& r = gllive_record();
        r.clearSlots();
        std::strcpy(r.slot(GLL_ACCOUNT), account.c_str());
        std::strcpy(r.slot(GLL_AMOUNT), amount.c_str());
        std::strcpy(r.slot(GLL_DATE), date.c_str());
        std::strcpy(r.slot(GLL_TYPE), "D");
        r.slot(GLL_SOURCE_MODULE)[0] = source;
        r.slot(GLL_SOURCE_MODULE)[1] = 0;
        std::strcpy(r.slot(GLL_SOURCE_CLIENT), "01");
        std::strcpy(r.slot(GLL_SYSTEM_DATE), "250830");
        gllive_saveRecord(1);
        gllive_close();
    }
    // Every gllive record as "account amount audit sysaudit typeName".
    std::vector<std::string> live() {
        gllive_open(in.folder[1].c_str(), "01");
        std::vector<std::string> out;
        CProceduralRecord& r = gllive_record();
        char key[64];
        for (long a = FRSKEY(GLLIVE_DATE_ID_KEY, key); a != 0; a = NXTKEY(GLLIVE_DATE_ID_KEY, key)) {
            r.address = a;
            r.unpack(1);
            out.push_back(std::string(r.slot(GLL_ACCOUNT)) + " " + r.slot(GLL_AMOUNT) + " " + r.slot(GLL_AUDIT) + "/" +
                          r.slot(GLL_AUDIT_OLD) + " " + r.slot(GLL_SYSTEM_AUDIT) + " " + r.slot(GLL_SOURCE_TYPE_NAME));
        }
        gllive_close();
        return out;
    }
    // Every glsum record as "account amount description | comment sysaudit".
    std::vector<std::string> summary() {
        CGlSummaryFile s;
        s.Open(in.folder[1].string(), "01");
        std::vector<std::string> out;
        char key[64];
        for (long a = FRSKEY(GLSUM_DATE_ID_KEY, key); a != 0; a = NXTKEY(GLSUM_DATE_ID_KEY, key)) {
            s.SetRecordAddress(a);
            s.ReadRecord();
            out.push_back(trim(s.GetField(GLS_ACCOUNT)) + " " + trim(s.GetField(GLS_AMOUNT)) + " " +
                          trim(s.GetField(GLS_DESCRIPTION)) + " | " + trim(s.GetField(GLS_COMMENT)) + " " +
                          trim(s.GetField(GLS_SYSTEM_AUDIT)));
        }
        s.CloseFiles();
        return out;
    }

    SessionEnvironment saved;
    TempFolder folder;
    CloseoutInstallation in;
};

TEST_F(GlUpdateTest, PostingAsATable) {
    // Sorted: "", 0500000 (not on file), 1000000 (in and out of the range), 4000000 (a zero sum
    // at an account change), 6000000 (not post-able), 8000000 (a last sum of 0.000001).
    writeLines({{"1000000", 125000, "0815C5"},
                {"4000000", 30000, "0810C5"},
                {"1000000", 50000, "0915C5"},
                {"", 20000, "0812C5"},
                {"4000000", -30000, "0811C5"},
                {"6000000", 70000, "0812C5"},
                {"0500000", 5000, "0813C5"},
                {"1000000", -25000, "0820C5"},
                {"8000000", 0.000001, "0814C5"}});
    writeDetail({{"0815C5", 0}, {"0915C5", 0}, {"0816C5", 4}});
    ScriptedMessages messages;
    std::vector<GlUnpostable> unpostable;
    ASSERT_EQ(update(run(), &unpostable), 1);
    ASSERT_EQ(unpostable.size(), 3u);
    EXPECT_EQ(unpostable[0].account + "/" + std::to_string(unpostable[0].reason), "/1");
    EXPECT_EQ(unpostable[1].account + "/" + std::to_string(unpostable[1].reason), "0500000/1");
    EXPECT_EQ(unpostable[2].account + "/" + std::to_string(unpostable[2].reason), "6000000/2");

    struct Case {
        const char* account;
        const char* balance;
        const char* active;
    } cases[] = {
        {"1000000", "100000", "Y"}, {"4000000", "0", "Y"}, {"5000000", "95000", "Y"},
        {"6000000", "", ""},        {"8000000", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        EXPECT_EQ(master(c.account, CM), c.balance);
        EXPECT_EQ(master(c.account, CY), c.balance);
        EXPECT_EQ(master(c.account, ACTIVE), c.active);
    }

    const std::string gltr = folder.read("gl/gltr.01");
    const std::string glyltx = folder.read("gl/glyltx.01");
    EXPECT_EQ(gltr.substr(0, 7), "5\nKEEP\n");
    EXPECT_EQ(glyltx.substr(0, 4), "5\n0\n");
    EXPECT_EQ(gltr.size(), 6u * 88);
    struct Posting {
        const char* account;
        double amount;
        const char* source;
    } postings[] = {
        {"5000000", 20000, "Unpostable"},     {"5000000", 5000, "Unpostable 0500000"},
        {"1000000", 100000, "PAY 01 Update"},  {"4000000", 0, "PAY 01 Update"},
        {"5000000", 70000, "Unpostable 6000000"},
    };
    const std::vector<std::string> tr = records(gltr, 88);
    ASSERT_EQ(tr.size(), 5u);
    EXPECT_EQ(records(glyltx, 88), tr);
    for (size_t i = 0; i < tr.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(trim(tr[i].substr(0, 8)), postings[i].account);
        EXPECT_EQ(trim(tr[i].substr(8, 28)), "PAY ME Aug 2025");
        EXPECT_EQ(numberAt<int32_t>(tr[i], 36), 5089);
        EXPECT_EQ(numberAt<double>(tr[i], 40), postings[i].amount);
        EXPECT_EQ(trim(tr[i].substr(48, 7)), "0831C5");
        EXPECT_EQ(trim(tr[i].substr(55)), postings[i].source);
    }

    // Kept: the line outside the range and the tiny last sum.
    const std::string lines = pay("payglfl");
    EXPECT_EQ(lines.substr(0, 4), "2\n0\n");
    const std::vector<std::string> kept = records(lines, 44);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(trim(kept[0].substr(0, 8)), "1000000");
    EXPECT_EQ(numberAt<double>(kept[0], 8), 50000);
    EXPECT_EQ(trim(kept[1].substr(0, 8)), "8000000");

    const std::vector<std::string> detail = records(pay("payglfld"), 68);
    ASSERT_EQ(detail.size(), 3u);
    EXPECT_EQ(pay("payglfld").substr(0, 4), "3\n7\n");
    EXPECT_EQ(numberAt<int32_t>(detail[0], 64), 5089);
    EXPECT_EQ(numberAt<int32_t>(detail[1], 64), 0) << "outside the range";
    EXPECT_EQ(numberAt<int32_t>(detail[2], 64), 4) << "posted before";
    EXPECT_EQ(ours(messages), std::vector<std::string>{});
}

TEST_F(GlUpdateTest, AnAccountWithoutAValidSubstituteKeepsItsLines) {
    writeLines({{"1000000", 1000, "0815C5"}, {"6000000", 700, "0815C5"}, {"0500000", 50, "0815C5"}});
    writeDetail({});
    ScriptedMessages messages;
    ASSERT_EQ(update(run("7777777")), 1);
    EXPECT_EQ(master("1000000", CM), "1000");
    EXPECT_EQ(folder.read("gl/gltr.01").substr(0, 2), "1\n");
    const std::vector<std::string> kept = records(pay("payglfl"), 44);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(trim(kept[0].substr(0, 8)), "6000000");
    EXPECT_EQ(trim(kept[1].substr(0, 8)), "0500000");
    EXPECT_EQ(ours(messages), std::vector<std::string>{"Not posted, no valid account: 0500000, 6000000"});
}

TEST_F(GlUpdateTest, AFullyPostedFilePacksToAnEmptyHeader) {
    writeLines({{"1000000", 1000, "0815C5"}, {"4000000", -1000, "0816C5"}});
    writeDetail({{"0815C5", 0}});
    ScriptedMessages messages;
    ASSERT_EQ(update(run()), 1);
    EXPECT_EQ(pay("payglfl"), "0\n0\n");
    EXPECT_EQ(glupdate_entryCount(MODULE_PAY), 0);
}

TEST_F(GlUpdateTest, StampsPayLiveGlLiveAndTheSummary) {
    writeLines({{"1000000", 1000, "0815C5"}});
    writeDetail({});
    {
        CPayrollLiveFile f;
        ASSERT_TRUE(f.OpenFiles(folder.dir().append("pay/").c_str(), "01"));
        for (const char* date : {"0815C5", "0915C5"}) {
            f.ClearFields();
            f.SetField(PL_EMPLOYEE, "00001");
            f.SetField(PL_CHEQUE, "100");
            f.SetField(PL_DATE, date);
            f.SetField(PL_SYSTEM_DATE, "250815");
            ASSERT_TRUE(f.WriteRecord(true));
        }
        f.CloseFiles();
    }
    {
        CGlSummaryFile s;
        s.Open(in.folder[1].string(), "01");
        s.ClearFields();
        s.SetField(GLS_ACCOUNT, "1000000");
        s.SetField(GLS_SYSTEM_DATE, "250101");
        s.SetField(GLS_SYSTEM_AUDIT, "000041");
        s.AddRecord();
        s.CloseFiles();
    }
    addLive("1000000", "1000.00", "0815C5", '5');
    addLive("6000000", "700.00", "0816C5", '5');
    addLive("1000000", "50.00", "0915C5", '5');
    addLive("1000000", "9.00", "0815C5", '1');
    ScriptedMessages messages;
    std::vector<std::string> statuses;
    closeout_setProgressSink({[&](int, const std::string& t, int) { statuses.push_back(t); }, {}, {}, {}});
    ASSERT_EQ(update(run()), 1);
    closeout_setProgressSink({});

    CPayrollLiveFile f;
    ASSERT_TRUE(f.OpenFiles(folder.dir().append("pay/").c_str(), "01"));
    std::vector<std::string> stamps;
    char key[64];
    for (long a = FRSKEY(CPayrollLiveFile::kIdKey, key); a != 0; a = NXTKEY(CPayrollLiveFile::kIdKey, key)) {
        f.SetRecordAddress(a);
        f.ReadRecord();
        stamps.push_back(trim(f.GetField(11)) + "/" + trim(f.GetField(12)) + "/" + trim(f.GetField(13)));
    }
    f.CloseFiles();
    const std::string year = std::to_string(g_closeout.glPeriod.yearEndYear - 2000);
    EXPECT_EQ(stamps, (std::vector<std::string>{"508/5/" + year, "//"}));

    EXPECT_EQ(live(), (std::vector<std::string>{
                          "1000000 1000.00 508/5089 000042 ",
                          "6000000 700.00 508/5089 000042 ",
                          "1000000 50.00 /  ",
                          "1000000 9.00 /  ",
                          "6000000 -700 508/5089 000042 Substitute to 5000-000",
                          "5000000 700 508/5089 000042 Substitute for 6000-000",
                      }));
    EXPECT_EQ(summary(), (std::vector<std::string>{
                             "1000000   |  000041",
                             "1000000 1000 PAY ME Aug 2025 | PAY 01 Update 000042",
                             "6000000 700 Override to 5000-000 | PAY 01 Update 000042",
                             "6000000 -700 Override to 5000-000 | PAY 01 Update 000042",
                             "5000000 700 Substitute for 6000-000 | PAY 01 Update 000042",
                         }));
    GlCloseLogEntry entry;
    ASSERT_TRUE(glcloselog_lastEntry('G', MODULE_PAY, "01", &entry));
    EXPECT_EQ(entry.userAudit, "508");
    EXPECT_EQ(entry.rangeStart, "0801C5");
    EXPECT_EQ(entry.rangeEnd, "0831C5");
    for (const char* text : {"Updating Pay Live...", "Scanning GL Live...", "Updating GL Summary... ", "Update Complete"})
        EXPECT_NE(std::find(statuses.begin(), statuses.end(), text), statuses.end()) << text;
}

TEST_F(GlUpdateTest, RefusalsChangeNothing) {
    writeLines({{"1000000", 1000, "0815C5"}});
    writeDetail({});
    const std::string lines = pay("payglfl");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* message;
    } cases[] = {
        {"lines held", [] {}, "Another user is processing a Batch, Cannot proceed"},
        {"gltr held", [] {}, "Another user is processing a GL Batch, Cannot proceed"},
        {"no gltr", [&] { fs::remove(in.folder[1] / "gltr.01"); }, "Could not open gltr - Contact QOR"},
        {"no glyltx", [&] { fs::remove(in.folder[1] / "glyltx.01"); }, "Could not open glyltx - Contact QOR"},
        {"no detail", [&] { fs::remove(in.folder[5] / "payglfld.01"); }, "Error opening GL detail file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gl("gltr.01", "0\nKEEP\n");
        gl("glyltx.01", "0\n0\n");
        writeDetail({});
        CFlatRecordFile holder;
        if (std::string(c.name) == "lines held") {
            ASSERT_EQ(holder.open((in.folder[5] / "payglfl.01").string(), 44, ""), CFlatRecordFile::Opened);
        }
        if (std::string(c.name) == "gltr held") {
            ASSERT_EQ(holder.open((in.folder[1] / "gltr.01").string(), 88, ""), CFlatRecordFile::Opened);
        }
        c.arrange();
        ScriptedMessages messages;
        CGlUpdate u(MODULE_PAY);
        EXPECT_NE(u.Open(), CGlUpdate::Opened);
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_EQ(messages.texts()[0], c.message);
        EXPECT_EQ(pay("payglfl"), lines);
        EXPECT_EQ(master("1000000", CM), "");
    }
}

TEST_F(GlUpdateTest, AnUpdateKilledAtAnyWriteIsPostedOnceOrNotAtAll) {
    writeLines({{"1000000", 1000, "0815C5"}, {"6000000", 700, "0815C5"}, {"1000000", 5, "0915C5"}});
    writeDetail({{"0815C5", 0}});
    addLive("1000000", "1000.00", "0815C5", '5');
    addLive("6000000", "700.00", "0815C5", '5');
    const fs::path pristine = folder.path() / "pristine";
    fs::create_directories(pristine);
    auto saveTo = [&](const fs::path& to) {
        for (int m : {1, 5})
            fs::copy(in.folder[m], to / std::to_string(m), fs::copy_options::recursive);
    };
    saveTo(pristine);
    auto state = [&] {
        // What the next program to open the files sees: a group left unfinished taken back.
        for (int m : {1, 5})
            isam_recoverFolderOf((in.folder[m] / "gllive.01").c_str());
        std::string s = pay("payglfl") + "|" + pay("payglfld") + "|" + folder.read("gl/gltr.01") + "|" +
                        folder.read("gl/glyltx.01") + "|" + master("1000000", CM) + "|" + master("5000000", CM) + "|";
        for (const std::string& l : live())
            s += l + ";";
        for (const std::string& l : summary())
            s += l.substr(0, l.size() - 6) + ";";
        return s;
    };
    glcloselog_close();
    CLISAM();
    INTISAM(60, 120, 4);
    const std::string before = state();
    std::string after;
    std::vector<std::string> partial;
    int crashes = 0;
    bool finished = false;
    for (long at = 1; at < 3000 && !finished; ++at) {
        SCOPED_TRACE(at);
        CLISAM();
        pid_t pid = fork();
        if (pid == 0) {
            INTISAM(60, 120, 4);
            ScriptedMessages quiet;
            glcloselog_openOrCreate(in.folder[1].c_str(), "01");
            isam_setCrashAt(at);
            CGlUpdate u(MODULE_PAY);
            int rc = 3;
            if (u.Open() == CGlUpdate::Opened) {
                u.ReadEntries();
                rc = u.Run(run()) == 1 ? 0 : 4;
            }
            u.Close();
            glcloselog_close();
            CLISAM();
            _exit(rc);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        INTISAM(60, 120, 4);
        const std::string now = state();
        if (!killed) {
            finished = true;
            after = now;
            EXPECT_NE(now, before);
            EXPECT_EQ(pay("payglfl").substr(0, 4), "1\n0\n");
        } else {
            ++crashes;
            if (now != before) {
                partial.push_back(now);
            }
        }
        CLISAM();
        for (int m : {1, 5}) {
            fs::remove_all(in.folder[m]);
            fs::copy(pristine / std::to_string(m), in.folder[m], fs::copy_options::recursive);
        }
        INTISAM(60, 120, 4);
    }
    EXPECT_TRUE(finished);
    EXPECT_GE(crashes, 10);
    for (const std::string& p : partial)
        EXPECT_EQ(p, after) << "a killed update left a part of itself";
    CLISAM();
    INTISAM(60, 120, 4);
    glcloselog_openOrCreate(in.folder[1].c_str(), "01");
}

} // namespace
