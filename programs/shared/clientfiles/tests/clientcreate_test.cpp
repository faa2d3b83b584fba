/*
 * Tests the making of a new client in a temporary folder: the set of files it must leave, the
 * refusals, the clean-up after a failure half way, password checks and the choice of a free
 * number. The fixture points the session at client 01 of its folder and puts the session back
 * afterwards. A test calls client_create, then compares files byte by byte, reads them back
 * through the program's own readers, or runs the qorkit tool on them. Where a creation must fail,
 * the tests also check that nothing new is left.
 */
#include "clientcreate.h"
#include "datapath.h"
#include "deductionfile.h"
#include "isam.h"
#include "numtext.h"
#include "paycodefile.h"
#include "payname.h"
#include "payprov.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "settingsstore.h"
#include "taxchoice.h"
#include "taxtable.h"
#include "tempfolder.h"
#include "text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The braces zero the whole header, so the fields left out here, the password among them, are
// empty text.
CompanyHeader brandonHeader() {
    CompanyHeader h{};
    text_copyBounded(h.companyName, "Brandon Lumber Ltd.", sizeof h.companyName);
    text_copyBounded(h.address, "12 Rosser Ave", sizeof h.address);
    // The wizard puts the province's code after the city.
    text_copyBounded(h.city, "Brandon, MB", sizeof h.city);
    text_copyBounded(h.postalCode, "R7A 0K1", sizeof h.postalCode);
    text_copyBounded(h.contactName, "Pat Clerk", sizeof h.contactName);
    text_copyBounded(h.phone, "204-555-0100", sizeof h.phone);
    text_copyBounded(h.businessNumber, "123456789RP0001", sizeof h.businessNumber);
    return h;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// Gives what the command wrote to standard output; a line longer than the buffer arrives in pieces
// that are joined again. An empty result, from a failed popen or a silent command, matches none of
// the expected lines.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p))
        out += buffer;
    pclose(p);
    return out;
}

class ClientCreateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The session is global, so it is saved before payAlone and the client are changed, and
        // comes back in TearDown for the next test.
        saved = g_session;
        g_session.payAlone = 0;
        MKN_SETUP(folder.dir().c_str(), "01");
    }
    void TearDown() override {
        CLISAM();
        db_forgetSetUp();
        g_session = saved;
    }
    TempFolder folder;
    ScriptedMessages messages;
    SessionEnvironment saved;
};

TEST_F(ClientCreateTest, NewClientHasEveryFile) {
    ASSERT_EQ(client_create(brandonHeader(), ProvMAN), 1);
    EXPECT_TRUE(messages.texts().empty());

    const char* source = std::getenv("QOR_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::string golden =
        readFile(std::string(source) + "/programs/shared/clientfiles/tests/data/payname.golden");
    // 800 bytes come before the stamp and the stamp takes four, 'V' and three digits, which makes
    // 804.
    ASSERT_EQ(golden.size(), 804u);
    EXPECT_EQ(folder.read("payname.01"), golden);

    // The tax-table choice: Manitoba's 2026 rows as the loader has them.
    taxtable_load(ProvMAN, 2026, -1);
    const ProvinceSlot& slot = g_provinceTaxTables.slot[ProvMAN];
    ASSERT_GT(slot.rowCount, 0);
    // The header lines are the province code, the edition, the province index and the row count.
    // Edition 126 is read back below as month 1 of 2026.
    std::string expected = "MAN\n126\n4\n" + std::to_string(slot.rowCount) + "\n";
    for (int r = 1; r <= slot.rowCount; ++r) {
        // Each number of a row gets its own buffer because all three formatted texts are used
        // within one expression.
        char a[64], b[64], c[64];
        expected += std::string(num_formatTrimmed(a, slot.rows[r].income)) + "\n" +
                    num_formatTrimmed(b, slot.rows[r].rate) + "\n" +
                    num_formatTrimmed(c, slot.rows[r].constant) + "\n";
    }
    EXPECT_EQ(folder.read("payprov.01"), expected);
    ProvincialTaxTable table;
    payprov_read(folder.file("payprov.01").c_str(), &table);
    EXPECT_STREQ(table.name, "MAN");
    EXPECT_EQ(table.editionCode, 126);
    EXPECT_EQ(table.taxYear, 2026);
    EXPECT_EQ(table.editionMonth, 1);
    EXPECT_EQ(table.provinceIndex, 4);
    EXPECT_EQ(table.rowCount, slot.rowCount);
    // No payprov.99 exists. The table still holds the Manitoba values from the read before, so
    // empty fields here show that it was cleared.
    payprov_read(folder.file("payprov.99").c_str(), &table);
    EXPECT_STREQ(table.name, "");
    EXPECT_EQ(table.provinceIndex + table.taxYear + table.editionMonth, 0);

    CSettingsStore store;
    store.Open(5);
    ASSERT_TRUE(store.IsOpened());
    struct Setting {
        const char* category;
        const char* subcategory;
        const char* key;
        const char* value;
    };
    const Setting settings[] = {
        {"TAXTABLES", "CURRENT", "ProvID", "MAN"},    {"TAXTABLES", "CURRENT", "ProvNum", "4"},
        {"TAXTABLES", "CURRENT", "Code", "126"},      {"TAXTABLES", "CURRENT", "Year", "26"},
        {"TAXTABLES", "CURRENT", "YearFull", "2026"}, {"TAXTABLES", "CURRENT", "Month", "1"},
        {"GLACCOUNTS", "ACCOUNT", "BANK", "0000000"}, {"GLACCOUNTS", "ACCOUNT", "FEDTAX", "0000000"},
        {"GLACCOUNTS", "ACCOUNT", "CPP", "0000000"},  {"GLACCOUNTS", "ACCOUNT", "EI", "0000000"},
        {"GLACCOUNTS", "ACCOUNT", "TB", "0000000"},   {"GLACCOUNTS", "ACCOUNT", "EMPL", "0000000"},
        {"GLACCOUNTS", "ACCOUNT", "ADV", "0000000"},
    };
    // The fallback (none) tells a setting that is missing from one stored as zeros or empty.
    for (const Setting& s : settings)
        EXPECT_STREQ(store.GetValue(5, s.category, s.subcategory, s.key, "(none)"), s.value) << s.key;
    store.Close();

    std::string gl;
    for (int i = 0; i < 22; ++i)
        gl += "0000000\n";
    const std::pair<const char*, std::string> texts[] = {
        {"paydept.01", "0\n"},    {"paytp.01", "0\n"},       {"paysumtx.01", "0\n1000\n"},
        {"paysumty.01", "0\n"},   {"paysumc.01", "0\n0\n"},  {"payglfg.01", gl},
        {"payglfl.01", "0\n0\n"}, {"payglfld.01", "0\n0\n"}, {"paychl.01", "0\n"},
    };
    for (const auto& [name, content] : texts)
        EXPECT_EQ(folder.read(name), content) << name;

    const char* programs = std::getenv("QOR_PROGRAM_DIR");
    ASSERT_NE(programs, nullptr);
    const std::pair<const char*, const char*> kits[] = {
        {"paymast.01", "data 1473"},
        {"payidx.01", "index 5 unique"},
        {"paynidx.01", "index 54 dup"},
        {"payytd.01", "data 1011"},
        {"payydx.01", "index 5 unique"},
        {"payjobm.01", "data 58"},
        {"payjobi.01", "index 7 unique"},
        {"payratem.01", "data 14"},
        {"payratei.01", "index 7 unique"},
        {"paydepos.01", "data 66"},
        {"paydepoi.01", "index 5 unique"},
        {"paydephist.01", "data 32"},
        {"paydephisti.01", "index 18 unique"},
        {"paydephistx.01", "index 9 dup"},
        {"paynotm.01", "data 47"},
        {"paynoti.01", "index 11 dup"},
    };
    // The tool prints one line per file, so the expected text needs the closing newline. The line
    // gives the kind, the record or key length and, for an index, whether its keys are unique.
    for (const auto& [name, info] : kits)
        EXPECT_EQ(run(std::string(programs) + "/qorkit info " + folder.file(name)), std::string(info) + "\n")
            << name;

    CPayCodeFile codes(31, 32);
    ASSERT_TRUE(codes.OpenFiles("", ""));
    std::vector<std::string> got;
    char key[64] = {};
    // The walk follows the index on file number 32, so the records come in key order, and address
    // 0 ends it. The address has to be set before ReadRecord, which reads the record it points to.
    for (long a = FRSKEY(32, key); a != 0; a = NXTKEY(32, key)) {
        codes.SetRecordAddress(a);
        codes.ReadRecord(1);
        got.push_back(std::string(codes.GetField(PC_ID)) + "|" + codes.GetField(PC_NAME) + "|" +
                      codes.GetField(PC_HOURS_FLAG) + codes.GetField(PC_WAGES_FLAG) + "|" +
                      codes.GetField(PC_ACTIVE_FLAG) + "|" + codes.GetField(PC_TYPE));
    }
    codes.CloseFiles();
    // A new client's pay codes have an empty active flag, seen as the gap between two bars, while
    // the deductions below carry Y.
    EXPECT_EQ(got,
              (std::vector<std::string>{"01|Regular|YY||N", "02|Overtime|YY||N", "03|Commission|YY||C"}));
    CDeductionFile deductions(30, 33);
    ASSERT_TRUE(deductions.OpenFiles("", ""));
    got.clear();
    for (long a = FRSKEY(33, key); a != 0; a = NXTKEY(33, key)) {
        deductions.SetRecordAddress(a);
        deductions.ReadRecord(1);
        got.push_back(std::string(deductions.GetField(DED_ID)) + "|" + deductions.GetField(DED_NAME) + "|" +
                      deductions.GetField(DED_GL_ACCOUNT) + "|" + deductions.GetField(DED_ACTIVE_FLAG));
    }
    deductions.CloseFiles();
    EXPECT_EQ(got, (std::vector<std::string>{"01|Voluntary Tax|0000000|Y", "02|Miscellaneous|0000000|Y"}));
    for (const char* name : {"paylive.01", "paylivedet.01", "paysettings.01"})
        EXPECT_TRUE(fs::exists(folder.file(name))) << name;
    // Nothing of the work is left behind.
    for (const std::string& name : listing(folder.path()))
        EXPECT_EQ(name.find("payname.01."), std::string::npos) << name;
}

// Refused creations must leave the disk as it was: first for a client number already taken, then
// for a folder that does not exist, then for one without write permission.
TEST_F(ClientCreateTest, RefusalsLeaveNothingBehind) {
    // An existing client is never overwritten.
    ASSERT_EQ(client_create(brandonHeader(), ProvMAN), 1);
    std::string before = folder.read("payname.01");
    std::set<std::string> files = listing(folder.path());
    messages.clear();
    CompanyHeader other = brandonHeader();
    text_copyBounded(other.companyName, "Other Co.", sizeof other.companyName);
    // The second attempt uses another company name and province, so a rewritten payname.01 would
    // differ from the copy taken before.
    EXPECT_EQ(client_create(other, ProvONT), 0);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Error - Trying to overwrite existing client"});
    EXPECT_EQ(folder.read("payname.01"), before);
    EXPECT_EQ(listing(folder.path()), files);

    // A folder that cannot be written to.
    messages.clear();
    std::string missing = folder.dir() + "missing/";
    MKN_SETUP(missing.c_str(), "02");
    EXPECT_EQ(client_create(brandonHeader(), ProvMAN), 0);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Error: Could not write to file " + missing +
                                                         "payname.02\nPlease check folder permissions"});
    EXPECT_FALSE(fs::exists(missing));
    // Root passes over permission bits, so mode 0555 would not stop the write; the case is left
    // out for root.
    if (geteuid() != 0) {
        fs::create_directory(folder.path() / "locked");
        chmod(folder.file("locked").c_str(), 0555);
        messages.clear();
        MKN_SETUP((folder.dir() + "locked/").c_str(), "02");
        EXPECT_EQ(client_create(brandonHeader(), ProvMAN), 0);
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_TRUE(fs::is_empty(folder.path() / "locked"));
        chmod(folder.file("locked").c_str(), 0755);
    }
}

// Each case plants something in a new folder that makes client_create fail, then checks for
// exactly one message, no payname.01 and an unchanged listing.
TEST_F(ClientCreateTest, FailureHalfWayTakesBackWhatWasMade) {
    struct Case {
        const char* what;
        std::function<void(const TempFolder&)> prepare;
        std::string message;
    };
    const Case cases[] = {
        {"a text file that cannot be made",
         [](const TempFolder& f) { fs::create_directory(f.path() / "paysumc.01"); },
         "Could not create {dir}paysumc.01, Contact Tessaly Data"},
        {"an employee master of the old layout",
         [](const TempFolder& f) {
             MKN_SETUP(f.dir().c_str(), "01");
             // Record length 891 is the old layout and the current one is 1473, so the creation
             // meets an existing master and refuses its size.
             ASSERT_EQ(CREDAT(90, f.file("paymast.01").c_str(), 891, 8192, 3), 0);
             CLSFIL(90, 3);
         },
         "Employee record Size is Incorrect (Actual:891)(Expected:1473)\n\nCall Tessaly Data"},
    };
    for (const Case& c : cases) {
        TempFolder other;
        MKN_SETUP(other.dir().c_str(), "01");
        c.prepare(other);
        // Taken after prepare, so the planted directory or old master belongs to the listing and
        // has to survive the clean-up.
        std::set<std::string> before = listing(other.path());
        messages.clear();
        EXPECT_EQ(client_create(brandonHeader(), ProvMAN), 0) << c.what;
        std::string message = c.message;
        // The folder's name is known only at run time, so {dir} is filled in here; 5 is the length
        // of that mark.
        if (size_t at = message.find("{dir}"); at != std::string::npos)
            message.replace(at, 5, other.dir());
        EXPECT_EQ(messages.texts(), std::vector<std::string>{message}) << c.what;
        EXPECT_FALSE(fs::exists(other.file("payname.01"))) << c.what;
        EXPECT_EQ(listing(other.path()), before) << c.what;
    }
}

TEST_F(ClientCreateTest, PasswordCaseNeverCounts) {
    CompanyHeader h = brandonHeader();
    text_copyBounded(h.password, "Secret", sizeof h.password);
    ASSERT_EQ(client_create(h, ProvMAN), 1);
    CompanyHeader read{};
    payname_readHeader(folder.file("payname.01").c_str(), &read, "01");
    ASSERT_TRUE(payname_isHashedPassword(read.password));
    // newLine is the password as client_create stored it, olderHash a hash of the text as typed.
    const std::string newLine = read.password;
    const std::string olderHash = payname_hashPassword("Secret");
    struct Case {
        std::string stored;
        const char* typed;
        bool opens;
    };
    // The line from client_create and the plain-text one open in each letter case tried; the older
    // hash is tried with Secret itself and a shorter word. Secre and Secret1 show that a missing
    // or extra letter is refused.
    const Case cases[] = {
        {newLine, "secret", true},   {newLine, "SECRET", true},    {newLine, "Secret", true},
        {newLine, "Secre", false},   {newLine, "", false},         {olderHash, "Secret", true},
        {olderHash, "Secre", false}, {"Secret", "secret", true},   {"Secret", "SECRET", true},
        {"Secret", "Secret", true},  {"Secret", "Secret1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(payname_checkPassword(c.typed, c.stored.c_str()), c.opens)
            << c.stored.substr(0, 8) << " typed " << c.typed;

    // No password: the line stays empty, so no prompt asks for one.
    TempFolder other;
    MKN_SETUP(other.dir().c_str(), "01");
    ASSERT_EQ(client_create(brandonHeader(), ProvMAN), 1);
    payname_readHeader(other.file("payname.01").c_str(), &read, "01");
    EXPECT_STREQ(read.password, "");
}

// Numbers 01, 02 and 04 are taken, so the gap at 3 is given and not 5; an empty folder gives 1.
TEST(ClientNumbers, FirstFreeNumber) {
    TempFolder folder;
    EXPECT_EQ(client_firstFreeNumber(folder.dir().c_str()), 1);
    for (const char* name : {"payname.01", "payname.02", "payname.04"})
        folder.write(name, "x\n");
    EXPECT_EQ(client_firstFreeNumber(folder.path().c_str()), 3);
}

} // namespace
