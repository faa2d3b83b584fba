// Update General Ledger for receivables, payables and inventory: the live and cash records a
// posted line names stamped, the payables line's own account kept, the inventory live invoices
// and stock counts of the range; the receivables gllive records of a shared ledger; and with
// the bank reconciliation the entries of posted deposits and the outstanding deposits.

#include "closeoutfixture.h"
#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "companyfiles.h"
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
#include "otherlayouts.h"
#include "payrollfixture.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "subledgerglbranches.h"
#include "subledgerlayouts.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

using Fields = std::vector<std::pair<int, std::string>>;
// The close log is opened under these two numbers for the length of a test; TearDown closes it
// before GLCLOSELOG_FILE and GLCLOSELOG_MOD_DATE_KEY are put back.
constexpr int kLogFile = 70, kLogKey = 71;

// One posted line as writeLines lays it out. The amount is in cents, so 12500 is 125.00, and the
// date is month, day and year with C5 for 2025, so "0815C5" is August 15, 2025. The record and
// cash members are positions counted from 1 in the live and cash files; 0 names no record.
struct Line {
    std::string account;
    double cents;
    std::string date;
    std::int32_t record, cash;
};

std::string trim(std::string s) {
    // Cuts the text at its first NUL, since a field may come back padded to its full width. Only
    // trailing blanks go after that; leading ones stay and would show in a comparison.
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

// Gives each test its own installation in a temporary folder, with a small chart of accounts,
// c-tree started and the close log open. A test then writes its posted lines and records, calls
// update() and reads the files back through records() or glLiveAudits().
class SubledgerGlUpdateTest : public ::testing::Test {
protected:
    // The order matters. The session is saved before anything changes it, c-tree is started before
    // the chart and the close log are opened, and the module tables are loaded before gldate_read,
    // which takes its folder from the g_closeout that was just emptied.
    void SetUp() override {
        saved = g_session;
        g_closeout = CloseoutState{};
        closeout_setHoldMilliseconds(0);
        HostSettings host;
        // No server answers in these tests, yet the close log asks one for its date; the short
        // timeout limits that wait, and ours() drops the message it leaves.
        host.timeoutSeconds = 2;
        host.infoPassword = "info";
        host_setSettings(host);
        CloseoutFixtureOptions o;
        o.payrollClient = false;
        in = closeoutFixture_createInstallation(folder.path(), o);
        closeoutFixture_applyToSession(in, g_session);
        g_session.userId = 7;
        g_session.userTempFolder = folder.file("tmpdata.clerk");
        INTISAM(60, 120, 4);
        closeout_loadModuleTables();
        gldate_read(g_closeout.folder[MODULE_GL], "01");
        arname_read((in.folder[2] / "arname.01").c_str(), g_closeout.arCompany);
        // The installation's own chart files make way for the four accounts below; removing a file
        // that isn't there is no error.
        for (const char* name : {"glmast.01", "glidx.01", "glidxf.01"})
            fs::remove(in.folder[1] / name);
        glFixture_createChart(in.folder[1], "01",
                              {{"1000000", "900", "Bank"}, {"1010000", "900", "US Bank"},
                               {"4000000", "900", "Sales"}, {"5000000", "900", "Suspense"}});
        // Accounts 1000000 and 5000000 share reconciliation group 1 and 1010000 is alone in group
        // 2, while 4000000 gets none. With the substitute account in group 1, cash on an account
        // outside the chart is counted there too.
        setGroup("1000000", "1");
        setGroup("1010000", "2");
        setGroup("5000000", "1");
        folder.write("gl/gltr.01", "0\nKEEP\n");
        folder.write("gl/glyltx.01", "0\n0\n");
        glcloselog_setFileNumbers(kLogFile, kLogKey);
        glcloselog_openOrCreate(in.folder[1].c_str(), "01");
    }
    // The log has to be closed while its test numbers are still set and before CLISAM ends c-tree.
    // The session goes back to its saved value; g_closeout was not saved and is simply emptied.
    void TearDown() override {
        glcloselog_close();
        glcloselog_setFileNumbers(GLCLOSELOG_FILE, GLCLOSELOG_MOD_DATE_KEY);
        CLISAM();
        closeout_setHoldMilliseconds(1000);
        host_setSettings(HostSettings{});
        g_session = saved;
        g_closeout = CloseoutState{};
    }
    // Rewrites one chart record in place, found by its account key. A failed ASSERT here leaves
    // only this helper, not the SetUp that called it.
    void setGroup(const std::string& account, const char* group) {
        CQOR_CtreeDB t;
        t.SetFile(CLOSE_GLMAST_FILE, "glmast");
        t.SetFieldTable(&kGlMasterRecord);
        t.AddKey(CLOSE_GLIDX_KEY, &kGlMasterRecord.keys[1], "GL Account Key");
        t.AddKey(CLOSE_GLIDXF_KEY, &kGlMasterRecord.keys[2], "GL Suffix Key");
        ASSERT_TRUE(t.OpenFiles(folder.dir().append("gl/").c_str(), "01"));
        ASSERT_NE(t.FindKey(CLOSE_GLIDX_KEY, account.c_str()), 0);
        t.ReadRecord();
        int field = 0;
        // The field is looked up by name, so no position is fixed here. The field table counts
        // from 1, which leaves 0 to mean not found.
        for (int f = 1; f <= kGlMasterRecord.fieldCount; ++f)
            if (std::strcmp(kGlMasterRecord.fields[f].name, "Account Group") == 0)
                field = f;
        t.SetField(field, group);
        ASSERT_TRUE(t.WriteRecord(false));
        t.CloseFiles();
    }
    // Builds the module's file of posted lines byte by byte. The first block is a header as long
    // as a line record, holding the number of lines as text and padded with NULs; the lines
    // follow. Three receivables lines therefore take 4 x 44 = 176 bytes, with the first line at
    // offset 44. Payables records are 40 bytes long.
    void writeLines(int module, const std::vector<Line>& lines) {
        const size_t size = module == MODULE_AP ? 40 : 44;
        std::string bytes = std::to_string(lines.size()) + "\n0\n";
        bytes.resize(size, '\0');
        for (const Line& l : lines) {
            // The record starts as all NULs, so a seven-character account is terminated inside its
            // eight bytes and the unused bytes are defined. The numbers are copied in the
            // machine's own byte order.
            std::string r(size, '\0');
            std::memcpy(r.data(), l.account.data(), l.account.size());
            std::memcpy(r.data() + 8, &l.cents, sizeof l.cents);
            std::memcpy(r.data() + 16, l.date.data(), l.date.size());
            std::memcpy(r.data() + 32, &l.record, 4);
            // Only receivables lines carry a cash record. A payables record ends at byte 40, so a
            // write at offset 36 would be its last four bytes, and inventory leaves them zero.
            if (module == MODULE_AR)
                std::memcpy(r.data() + 36, &l.cash, 4);
            bytes += r;
        }
        const char* stem = module == MODULE_AR ? "ar/argl" : module == MODULE_AP ? "ap/apgl" : "inv/invgl";
        folder.write(std::string(stem) + "fl.01", bytes);
        // The detail file gets a header of 68 bytes and no detail records.
        std::string detail = "0\n0\n";
        detail.resize(68, '\0');
        folder.write(std::string(stem) + "fld.01", detail);
        folder.write("ar/artr.01", "0\n0\n");
        folder.write("ap/aptr.01", "0\n0\n");
    }
    // The order of the calls counts: Line's record and cash members number a file's records in the
    // order they were added here.
    void add(int module, const char* stem, const Fields& fields) {
        otherFixture_addRecord(in.folder[module], "01", stem, fields);
    }
    // Reads a whole file in the order of the given key, counted from 1, and returns one row per
    // record with the chosen fields joined by bars. A stamped record reads "000001|208|5|26" and
    // one with empty stamps "000002|||". The file and its keys are opened under 950 and up, and
    // closed again before returning.
    std::vector<std::string> records(int module, const char* stem, int key, const std::vector<int>& fields) {
        const FieldTable* layout = otherLayout_find(stem);
        CQOR_CtreeDB t;
        t.SetFile(950, stem);
        t.SetFieldTable(layout);
        for (int k = 1; k <= layout->keyCount; ++k)
            t.AddKey(950 + k, &layout->keys[k], layout->keys[k].indexName);
        std::vector<std::string> out;
        EXPECT_TRUE(t.OpenFiles((in.folder[module].string() + "/").c_str(), "01"));
        char found[200];
        for (long a = FRSKEY(950 + key, found); a != 0; a = NXTKEY(950 + key, found)) {
            // The key walk yields only an address, which has to be set on the record before
            // ReadRecord can load its fields.
            t.SetRecordAddress(a);
            t.ReadRecord();
            std::string row;
            for (size_t i = 0; i < fields.size(); ++i)
                row += (i ? "|" : "") + trim(t.GetField(fields[i]));
            out.push_back(row);
        }
        t.CloseFiles();
        return out;
    }
    // The options shared by the tests: audit number 208 and the range of August 2025. The records
    // stamped by this run are expected to show period 5 of year 26, which is the ledger's own
    // calendar and not month 8 of 2025.
    GlUpdateRun run() {
        GlUpdateRun r;
        r.audit = 208;
        r.substitute = "5000000";
        r.description = "AR ME Aug 2025";
        r.entryDate = "0831C5";
        r.rangeStart = "0801C5";
        r.rangeEnd = "0831C5";
        return r;
    }
    // Runs one update through its steps in order: open, read the entries, scan, run. The tests
    // expect 1 from a completed run; a failed open gives -1, so their ASSERT stops them. The
    // CGlUpdate is gone by the time a test opens the files to look.
    int update(int module) {
        CGlUpdate u(module);
        if (u.Open() != CGlUpdate::Opened) {
            ADD_FAILURE() << "not opened";
            return -1;
        }
        u.ReadEntries();
        u.Scan();
        return u.Run(run());
    }
    // Adds one ledger live record and closes the file again, so it isn't left open when the update
    // starts. The source is the module's digit as a character, '2' for receivables. The system
    // date is the same for all these records; what sets them apart is the client and the date.
    void addGlLive(char source, const char* client, const char* date) {
        gllive_open(in.folder[1].c_str(), "01");
        CProceduralRecord& r = gllive_record();
        r.clearSlots();
        std::strcpy(r.slot(GLL_ACCOUNT), "4000000");
        std::strcpy(r.slot(GLL_AMOUNT), "-100");
        std::strcpy(r.slot(GLL_DATE), date);
        std::strcpy(r.slot(GLL_TYPE), "C");
        r.slot(GLL_SOURCE_MODULE)[0] = source;
        // The source is a single character, so the end of the text is set by hand.
        r.slot(GLL_SOURCE_MODULE)[1] = 0;
        std::strcpy(r.slot(GLL_SOURCE_CLIENT), client);
        std::strcpy(r.slot(GLL_SYSTEM_DATE), "250830");
        gllive_saveRecord(1);
        gllive_close();
    }
    // "client:audit" of every gllive record, oldest first.
    std::string glLiveAudits() {
        gllive_open(in.folder[1].c_str(), "01");
        std::string out;
        CProceduralRecord& r = gllive_record();
        char key[64];
        for (long a = FRSKEY(GLLIVE_DATE_ID_KEY, key); a != 0; a = NXTKEY(GLLIVE_DATE_ID_KEY, key)) {
            r.address = a;
            r.unpack(1);
            // A record without a stamp ends at its colon, so an unstamped one of client 02 reads
            // "02:".
            out += std::string(out.empty() ? "" : " ") + r.slot(GLL_SOURCE_CLIENT) + ":" + r.slot(GLL_AUDIT);
        }
        gllive_close();
        return out;
    }
    // The session as it stood before SetUp, put back by TearDown so that later tests don't inherit
    // this user id or these folders.
    SessionEnvironment saved;
    TempFolder folder;
    CloseoutInstallation in;
};

// Runs the same update twice from the same files, changing only which modules are shared. The live
// and cash stamps must come out alike; the ledger live records must not.
TEST_F(SubledgerGlUpdateTest, ReceivablesStampTheRecordsTheLinesName) {
    for (int i = 1; i <= 3; ++i) {
        const std::string id = "00000" + std::to_string(i);
        add(2, "arlivmas", {{ARL_CUSTOMER, "00001"}, {ARL_SYSTEM_DATE, "C50815"}, {ARL_ID, id}});
        add(2, "arlicash", {{ARC_CUSTOMER, "00001"}, {ARC_SYSTEM_DATE, "C50815"}, {ARC_ID, id}});
    }
    // Records 1 and 3 of the live file, record 2 of the cash file; a line out of the range.
    writeLines(MODULE_AR, {{"1000000", 12500, "0815C5", 1, 0}, {"4000000", -12500, "0815C5", 3, 2},
                           {"4000000", 700, "0915C5", 2, 3}});
    struct Case {
        const char* name;
        const char* glSetup;
        const char* arSetup;
        const char* audits; // of the gllive records after the update
    };
    // Three ledger live records are added per case: client 01 in August, client 02 in August,
    // client 01 in September. With only the ledger shared, client 02's record stays blank; with
    // receivables shared as well it is stamped too. The September one is out of range both times.
    const Case cases[] = {
        {"ledger shared, receivables not", "SHAREDGL 01\n", "", "01:208 02: 01:"},
        {"both shared", "SHAREDGL 01\n", "SHAREDAR 01\n", "01:208 02:208 01:"},
    };
    // The first case leaves stamps behind, so the second needs the files as they were. They are
    // copied with c-tree ended, when nothing written is still held in its buffers, and c-tree is
    // started again afterwards.
    const fs::path pristine = folder.path() / "pristine";
    fs::create_directories(pristine);
    CLISAM();
    fs::copy(in.folder[1], pristine / "gl", fs::copy_options::recursive);
    fs::copy(in.folder[2], pristine / "ar", fs::copy_options::recursive);
    INTISAM(60, 120, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glcloselog_close();
        CLISAM();
        for (int m : {1, 2}) {
            fs::remove_all(in.folder[m]);
            fs::copy(pristine / (m == 1 ? "gl" : "ar"), in.folder[m], fs::copy_options::recursive);
        }
        INTISAM(60, 120, 4);
        glcloselog_openOrCreate(in.folder[1].c_str(), "01");
        // The setup files and the ledger live records come after the restore, which replaces both
        // folders and would wipe them out.
        folder.write("gl/glsetup.inf", c.glSetup);
        folder.write("ar/arsetup.inf", c.arSetup);
        addGlLive('2', "01", "0815C5");
        addGlLive('2', "02", "0816C5");
        addGlLive('2', "01", "0915C5");
        ScriptedMessages messages;
        ASSERT_EQ(update(MODULE_AR), 1);
        EXPECT_EQ(records(2, "arlivmas", 1, {ARL_ID, ARL_GL_AUDIT, ARL_GL_PERIOD, ARL_GL_YEAR}),
                  (std::vector<std::string>{"000001|208|5|26", "000002|||", "000003|208|5|26"}));
        EXPECT_EQ(records(2, "arlicash", 1, {ARC_ID, ARC_GL_AUDIT, ARC_GL_PERIOD, ARC_GL_YEAR}),
                  (std::vector<std::string>{"000001|||", "000002|208|5|26", "000003|||"}));
        EXPECT_EQ(glLiveAudits(), c.audits);
    }
}

// Covers both halves of the reconciliation: the entries of deposits whose cash was posted get the
// audit number, and cash posted but not yet deposited is totalled by payment method in the header
// of its group.
TEST_F(SubledgerGlUpdateTest, ReceivablesReconcileTheirDepositsAndCountWhatIsNotDeposited) {
    folder.write("gl/glsetup.inf", "GLRECONCILE 01\n");
    add(4, "invmop", {{MOP_ID, "01"}, {MOP_NAME, "Cash"}});
    add(4, "invmop", {{MOP_ID, "02"}, {MOP_NAME, "Cheque"}});
    add(2, "arlivmas", {{ARL_CUSTOMER, "00001"}, {ARL_SYSTEM_DATE, "C50815"}, {ARL_ID, "000001"}});
    // Cash: 1 deposited under audit 000044, posted by this update; 2 deposited under 000045, not
    // posted; 3 to 5 not deposited: two of them posted before, one without an audit number.
    add(2, "arlicash", {{ARC_SYSTEM_DATE, "C50815"}, {ARC_ID, "000001"}, {ARC_METHOD, "1"}, {ARC_DEPOSIT_DATE, "0820C5"}, {ARC_DEPOSIT_AUDIT, "000044"}, {ARC_AMOUNT, "5000"}, {ARC_BANK_ACCOUNT, "1000000"}});
    add(2, "arlicash", {{ARC_SYSTEM_DATE, "C50815"}, {ARC_ID, "000002"}, {ARC_METHOD, "1"}, {ARC_DEPOSIT_DATE, "0820C5"}, {ARC_DEPOSIT_AUDIT, "000045"}, {ARC_AMOUNT, "7000"}, {ARC_BANK_ACCOUNT, "1000000"}});
    // Posted under 207 and not deposited: 1250 cents make the -12.5 expected for method 1.
    add(2, "arlicash", {{ARC_SYSTEM_DATE, "C50815"}, {ARC_ID, "000003"}, {ARC_METHOD, "1"}, {ARC_AMOUNT, "1250"}, {ARC_GL_AUDIT, "207"}, {ARC_BANK_ACCOUNT, "1000000"}});
    // Account 7777777 is not in the chart, so the substitute 5000000 stands in, and its group 1
    // takes the 300 cents as -3 under method 2.
    add(2, "arlicash", {{ARC_SYSTEM_DATE, "C50815"}, {ARC_ID, "000004"}, {ARC_METHOD, "2"}, {ARC_AMOUNT, "300"}, {ARC_GL_AUDIT, "207"}, {ARC_BANK_ACCOUNT, "7777777"}});
    // Without an audit number this cash isn't posted and must not count; otherwise method 1 would
    // come to -22.49.
    add(2, "arlicash", {{ARC_SYSTEM_DATE, "C50815"}, {ARC_ID, "000005"}, {ARC_METHOD, "1"}, {ARC_AMOUNT, "999"}, {ARC_BANK_ACCOUNT, "1000000"}});
    // The only line names cash record 1, deposited under 000044, so only that deposit's entry may
    // be stamped.
    writeLines(MODULE_AR, {{"1000000", 5000, "0815C5", 1, 1}});
    glreconcile_open(in.folder[1].c_str(), "01");
    // The references have no leading zeros while the cash records hold 000044 and 000045, so the
    // two must be matched as numbers and not as text.
    for (const char* reference : {"44", "45"}) {
        CProceduralRecord& r = glreconcile_record();
        r.clearSlots();
        std::strcpy(r.slot(GLR_ACCOUNT), "1000000");
        std::strcpy(r.slot(GLR_ENTRY_DATE), "0820C5");
        std::strcpy(r.slot(GLR_SOURCE_MODULE), "2");
        std::strcpy(r.slot(GLR_SOURCE_CLIENT), "01");
        std::strcpy(r.slot(GLR_REFERENCE), reference);
        std::strcpy(r.slot(GLR_SYSTEM_DATE), "250820");
        glreconcile_saveRecord(1);
    }
    glreconcile_close();
    ScriptedMessages messages;
    ASSERT_EQ(update(MODULE_AR), 1);
    EXPECT_EQ(ours(messages), std::vector<std::string>{});
    glreconcile_open(in.folder[1].c_str(), "01");
    std::vector<std::string> stamps;
    char key[64];
    for (long a = FRSKEY(GLRECONCILE_DATE_ID_KEY, key); a != 0; a = NXTKEY(GLRECONCILE_DATE_ID_KEY, key)) {
        glreconcile_record().address = a;
        glreconcile_record().unpack(1);
        stamps.push_back(std::string(glreconcile_field(GLR_REFERENCE)) + ":" + glreconcile_field(GLR_AUDIT));
    }
    glreconcile_close();
    EXPECT_EQ(stamps, (std::vector<std::string>{"44:208", "45:"}));
    // Group 1 ("Bank", there being no groups file): the posted undeposited cash of method 1 and,
    // through the substitute account, of method 2.
    CGlReconHeaderFile headers;
    ASSERT_TRUE(headers.Open(in.folder[1].string(), "01"));
    // The header key is the group number in two digits followed by ACTIVE.
    ASSERT_NE(headers.FindKey(GLRECONHEADER_ID_KEY, "01ACTIVE"), 0);
    headers.ReadRecord();
    EXPECT_EQ(trim(headers.GetField(GRH_NONDEPOSITED_1)), "-12.5");
    EXPECT_EQ(trim(headers.GetField(GRH_NONDEPOSITED_1 + 1)), "-3");
    EXPECT_EQ(trim(headers.GetField(GRH_NONDEPOSITED_1 + 2)), "");
    // No undeposited cash belongs to group 2, so no header may have been made for it.
    EXPECT_EQ(headers.FindKey(GLRECONHEADER_ID_KEY, "02ACTIVE"), 0);
    headers.CloseFiles();
    // The temporary index, whose name ends in the user id given in SetUp, must be gone after the
    // update.
    EXPECT_FALSE(fs::exists(folder.file("tmpdata.clerk/qortmpidx.7")));
    EXPECT_EQ(glrecgroups_read(in.folder[1].string(), "01"), (std::vector<std::string>{"Bank"}));
    // An empty line keeps its place in the list, so Trust remains the third group and does not
    // move up to second.
    folder.write("gl/glrecgroups.01", "Operating\n\nTrust\n");
    EXPECT_EQ(glrecgroups_read(in.folder[1].string(), "01"), (std::vector<std::string>{"Operating", "", "Trust"}));
}

// The live records start with account 9999999 and the lines name them in reverse, record 2 first.
// Record 1 must end with 1000000 and record 2 with 4000000, which shows that the record number
// decides and not the order of the lines.
TEST_F(SubledgerGlUpdateTest, PayablesStampTheirLiveRecordsWithEachLinesAccount) {
    for (const char* id : {"000001", "000002"})
        add(3, "aplive", {{APL_VENDOR, "00010"}, {APL_SYSTEM_DATE, "C50815"}, {APL_ID, id}, {APL_GL_ACCOUNT, "9999999"}});
    writeLines(MODULE_AP, {{"4000000", 12500, "0815C5", 2, 0}, {"1000000", -12500, "0815C5", 1, 0}});
    // The reconcile entries of the payables by their entry date.
    folder.write("gl/glsetup.inf", "GLRECONCILE 01\n");
    glreconcile_open(in.folder[1].c_str(), "01");
    // One entry falls within August and one after it. Neither has a reference, so the date alone
    // decides: the first gets 208 and the second stays blank.
    for (const char* date : {"0820C5", "0920C5"}) {
        CProceduralRecord& r = glreconcile_record();
        r.clearSlots();
        std::strcpy(r.slot(GLR_ACCOUNT), "1000000");
        std::strcpy(r.slot(GLR_ENTRY_DATE), date);
        std::strcpy(r.slot(GLR_SOURCE_MODULE), "3");
        std::strcpy(r.slot(GLR_SOURCE_CLIENT), "01");
        std::strcpy(r.slot(GLR_SYSTEM_DATE), "250820");
        glreconcile_saveRecord(1);
    }
    glreconcile_close();
    ScriptedMessages messages;
    ASSERT_EQ(update(MODULE_AP), 1);
    glreconcile_open(in.folder[1].c_str(), "01");
    std::vector<std::string> stamps;
    char key[64];
    for (long a = FRSKEY(GLRECONCILE_DATE_ID_KEY, key); a != 0; a = NXTKEY(GLRECONCILE_DATE_ID_KEY, key)) {
        glreconcile_record().address = a;
        glreconcile_record().unpack(1);
        stamps.push_back(std::string(glreconcile_field(GLR_ENTRY_DATE)) + ":" + glreconcile_field(GLR_AUDIT));
    }
    glreconcile_close();
    EXPECT_EQ(stamps, (std::vector<std::string>{"0820C5:208", "0920C5:"}));
    EXPECT_EQ(records(3, "aplive", 1, {APL_ID, APL_GL_ACCOUNT, APL_GL_AUDIT, APL_GL_PERIOD, APL_GL_YEAR}),
              (std::vector<std::string>{"000001|1000000|208|5|26", "000002|4000000|208|5|26"}));
}

// Inventory lines name no records, so their record and cash members are 0 and the stamps go by
// date. The August invoice is stamped and loses its own account; the September one keeps its
// account and stays blank; the July one keeps its earlier audit number 107 and gains no period or
// year.
TEST_F(SubledgerGlUpdateTest, InventoryStampsTheLiveInvoicesAndStockCountsOfTheRange) {
    add(4, "invlive", {{IVL_INVOICE, "I000001"}, {IVL_DATE, "0815C5"}, {IVL_GL_ACCOUNT, "4000000"}, {IVL_SYSTEM_DATE, "C50815"}, {IVL_ID, "000001"}});
    add(4, "invlive", {{IVL_INVOICE, "I000002"}, {IVL_DATE, "0915C5"}, {IVL_GL_ACCOUNT, "4000000"}, {IVL_SYSTEM_DATE, "C50915"}, {IVL_ID, "000001"}});
    add(4, "invlive", {{IVL_INVOICE, "I000003"}, {IVL_DATE, "0716C5"}, {IVL_GL_AUDIT, "107"}, {IVL_SYSTEM_DATE, "C50716"}, {IVL_ID, "000001"}});
    // Of the two counts of the same part, the one of August 20 is in the range and the one of
    // October 1 is not.
    add(4, "invstmas", {{STC_PART, "000000000001234"}, {STC_DATE, "0820C5"}, {STC_SYSTEM_ID, "0000001"}});
    add(4, "invstmas", {{STC_PART, "000000000001234"}, {STC_DATE, "1001C5"}, {STC_SYSTEM_ID, "0000002"}});
    writeLines(MODULE_INV, {{"1000000", 100, "0815C5", 0, 0}, {"4000000", -100, "0815C5", 0, 0}});
    ScriptedMessages messages;
    ASSERT_EQ(update(MODULE_INV), 1);
    EXPECT_EQ(records(4, "invlive", 2, {IVL_INVOICE, IVL_GL_ACCOUNT, IVL_GL_AUDIT, IVL_GL_PERIOD, IVL_GL_YEAR}),
              (std::vector<std::string>{"I000001||208|5|26", "I000002|4000000|||", "I000003||107||"}));
    EXPECT_EQ(records(4, "invstmas", 2, {STC_SYSTEM_ID, STC_AUDIT, STC_GL_PERIOD, STC_GL_YEAR}),
              (std::vector<std::string>{"0000001|208|5|26", "0000002|||"}));
}

} // namespace
