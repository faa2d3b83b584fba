/*
 * Builds a complete throwaway client on disk and puts the process into the state a started module
 * expects. The constructor makes the payroll files, adds bank accounts, GL accounts and settings,
 * lets a separate posting program create the deposits, and then pins their amounts. A test next
 * calls environment() to set the clock and the variables of one road before it starts the program.
 * The working directory, environment, clock and session are shared by the whole process, so only
 * one client may live at a time; its destructor puts them back.
 */
#include "banklinkfixture.h"

#include "ctreedb.h"
#include "datapath.h"
#include "datetext.h"
#include "isam.h"
#include "paydepos.h"
#include "payadepb.h"
#include "payrollfixture.h"
#include "process.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "settingsstore.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

namespace banklinktest {

namespace {

// The year counts from 1900 and the month from 0, so 126, 0 and 15 mean 15 January 2026. It is
// local time, and -1 lets mktime settle daylight saving itself.
time_t fixedNow() {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 0;
    t.tm_mday = 15;
    t.tm_hour = 10;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Must contain each variable that environment() sets, because this list is what gets cleared
// between roads and at the end. One left out would leak into the next test.
const char* const kVariables[] = {"QORPAYALONE", "QORPAYCL", "QORPAYPATH", "QORUSER",         "QORCTLFILE",
                                  "QORGLCL",     "QORFOCUSMENU", "QORUNIXPATH", "QORSESSIONSTATE", "QORREMOTEQ"};

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

} // namespace

// A file that cannot be opened gives an empty string, so a caller that needs the file to exist
// must check for that.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Removed and changed files come first, then new ones, both in name order. An empty result means
// nothing was touched.
std::vector<std::string> changedFiles(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after) {
    std::vector<std::string> out;
    for (const auto& [name, bytes] : before) {
        auto it = after.find(name);
        if (it == after.end() || it->second != bytes)
            out.push_back(name);
    }
    for (const auto& [name, bytes] : after)
        if (!before.count(name))
            out.push_back(name);
    return out;
}

// The order matters: the posting program needs the data files and settings complete and closed,
// and the amounts can be pinned only once it has finished.
BankLinkClient::BankLinkClient(const ClientOptions& options) {
    // Kept so that the destructor can leave the temporary folder again.
    m_old = fs::current_path();
    fs::current_path(tmp.path());
    pay = tmp.path() / "pay";
    gl = tmp.path() / "gl";
    exportFolder = tmp.path() / "export";
    fs::create_directories(pay);
    fs::create_directories(gl);
    fs::create_directories(exportFolder);
    PayrollFixtureOptions o;
    o.pendingPayments = 3;
    payrollFixture_createClient(pay, "01", o);
    INTISAM(8, 16, 4);
    MKN_SETUP((pay.string() + "/").c_str(), "01");
    {
        CQOR_CtreeDB accounts;
        accounts.SetFile(PAYDEPOS_FILE, "paydepos");
        accounts.SetFieldTable(&kEmployeeDepositRecord);
        accounts.AddKey(PAYDEPOS_KEY, &kEmployeeDepositRecord.keys[1], "paydepoi");
        accounts.OpenFiles((pay.string() + "/").c_str(), "01");
        // Only employees 00002 and 00003 get an account here. Each row holds employee, transit,
        // institution and account number.
        const char* rows[][4] = {{"00002", "23456", "003", "22334455"}, {"00003", "34567", "002", "99887766"}};
        for (auto& row : rows) {
            accounts.ClearFields();
            accounts.SetField(DEP_EMPLOYEE, row[0]);
            accounts.SetField(DEP_BANK_NAME, "Second Bank");
            accounts.SetField(DEP_TRANSIT, row[1]);
            accounts.SetField(DEP_INSTITUTION, row[2]);
            accounts.SetField(DEP_ACCOUNT, row[3]);
            accounts.SetField(DEP_STATUS, "A");
            accounts.WriteRecord(true);
        }
        accounts.CloseFiles();
    }
    {
        CSettingsStore store;
        store.OpenOrCreate(5);
        const std::vector<std::pair<const char*, const char*>> glAccounts = {
            {"BANK", "1010000"}, {"FEDTAX", "2100000"}, {"CPP", "2110000"}, {"EI", "2120000"},
            {"TB", "5100000"},   {"EMPL", "5200000"},   {"ADV", "1200000"}};
        for (auto [key, account] : glAccounts)
            store.SetValue(5, "GLACCOUNTS", "ACCOUNT", key, "", account);
        store.Close();
    }
    // Closes the ISAM layer opened above, before the posting program works on the same files.
    CLISAM();
    db_forgetSetUp();
    // Slot 0 is a filler, so that index n is line n of paydepinfo: 1 is the format, 7 the export
    // folder, 13 to 15 the bank account and 16 the testing flag.
    m_settings = {"",
                  options.headOffice ? "Head Office" : options.format,
                  "1234567890",
                  "Sample Payroll Co.",
                  "00310",
                  "200",
                  "",
                  exportFolder.string(),
                  "",
                  "",
                  "",
                  "",
                  "N",
                  "12345",
                  "004",
                  "7654321",
                  options.testMode ? "Y" : "N",
                  "",
                  "N"};
    // The value is unchanged; the call is made because it writes the whole settings file for the
    // first time.
    setSetting(1, m_settings[1]);
    std::string reconcileFlags = options.reconcile ? "01" : "00";
    writeText(gl / "glsetup.inf", "GLRECONCILE " + reconcileFlags + "\n");
    writeText(pay / "pysetup.inf", std::string("HEADOFFICEADP ") + (options.headOffice ? "01" : "00") + "\n");
    // Read on the Suite road, where QORCTLFILE names this file; the other road is given the pay
    // folder directly.
    writeText(tmp.path() / "qor.ctl", "winbasepath=" + tmp.path().string() + "\npay=" + pay.string() +
                                          "\ngl=" + gl.string() + "\nserver=127.0.0.1\n");

    // The pay run's deposits of 15 January 2026.
    std::vector<std::string> env = {"HOME=" + tmp.dir(), "PATH=/usr/bin:/bin"};
    SpawnOptions spawn;
    spawn.environment = &env;
    SpawnResult r = proc_spawn(QOR_POSTRUN, {"qor-postrun", pay.string() + "/", "01", "0115C6"}, spawn);
    int status = -1;
    EXPECT_EQ(r.error, 0);
    EXPECT_TRUE(proc_waitWithin(r.pid, 120000, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The driver's records with their net pay pinned, so that the bank file's golden copy
    // follows the deposit program and not every change of the tax tables.
    MKN_SETUP((pay.string() + "/").c_str(), "01");
    ScriptedMessages quiet;
    EXPECT_TRUE(payadepb_open(false));
    EXPECT_EQ(payadepb_count(), 3);
    const double amounts[] = {1573.92, 1967.40, 1455.88};
    // The second bound keeps the loop within the batch when the count check above has failed,
    // since EXPECT does not stop the constructor.
    for (int n = 1; n <= 3 && n <= payadepb_count(); ++n) {
        // The record is read before the amount is changed, so that writing it back leaves its
        // other fields as posted.
        EXPECT_TRUE(payadepb_record(n, false));
        payadepb_current().amount = amounts[n - 1];
        EXPECT_TRUE(payadepb_record(n, true));
    }
    payadepb_close();
    // The set-up made for the pinning is dropped, so the program under test starts by making its
    // own.
    db_forgetSetUp();
}

// Runs before the members are destroyed, so the process has left the temporary folder by the time
// that folder's own destructor runs.
BankLinkClient::~BankLinkClient() {
    for (const char* name : kVariables)
        unsetenv(name);
    CLISAM();
    db_forgetSetUp();
    g_session = SessionEnvironment{};
    date_setNow(0);
    fs::current_path(m_old);
}

// Clears the variables and the session before setting those of one road, so a test may switch
// roads on the same client. PayAlone passes the client and pay folder directly; the other road
// passes a user and the control file.
void BankLinkClient::environment(Road road) {
    date_setNow(fixedNow());
    date_setToday();
    for (const char* name : kVariables)
        unsetenv(name);
    g_session = SessionEnvironment{};
    if (road == Road::PayAlone) {
        setenv("QORPAYALONE", "YES", 1);
        setenv("QORPAYCL", "01", 1);
        setenv("QORPAYPATH", (pay.string() + "/").c_str(), 1);
        return;
    }
    setenv("QORUSER", test_loginName().c_str(), 1);
    setenv("QORCTLFILE", tmp.file("qor.ctl").c_str(), 1);
    setenv("QORPAYCL", "01", 1);
    setenv("QORGLCL", "01", 1);
    setenv("QORFOCUSMENU", "NO", 1);
    setenv("QORUNIXPATH", "/usr/data", 1);
}

// Changes one line in memory and rewrites the whole file from slot 1, so earlier changes are kept.
// The line number n must be from 1 to 18.
void BankLinkClient::setSetting(int n, const std::string& text) {
    m_settings[static_cast<size_t>(n)] = text;
    std::string bytes;
    for (size_t i = 1; i < m_settings.size(); ++i)
        bytes += m_settings[i] + "\n";
    writeText(pay / "paydepinfo.01", bytes);
}

// Opens and closes the ISAM layer itself, so call it before the program under test has its files
// open. An employee without a bank record is passed over without a failure.
void BankLinkClient::setBankField(const std::string& employee, int field, const std::string& text) {
    INTISAM(8, 16, 4);
    CQOR_CtreeDB accounts;
    accounts.SetFile(PAYDEPOS_FILE, "paydepos");
    accounts.SetFieldTable(&kEmployeeDepositRecord);
    accounts.AddKey(PAYDEPOS_KEY, &kEmployeeDepositRecord.keys[1], "paydepoi");
    accounts.OpenFiles((pay.string() + "/").c_str(), "01");
    if (accounts.FindKey(PAYDEPOS_KEY, employee.c_str()) != 0) {
        accounts.ReadRecord(1);
        accounts.SetField(field, text.c_str());
        accounts.WriteRecord(false);
    }
    accounts.CloseFiles();
    CLISAM();
}

// Names are relative to the temporary folder, so files of the same name under pay and gl stay
// apart. Files directly in the temporary folder, such as qor.ctl, are not included.
std::map<std::string, std::string> BankLinkClient::snapshot() const {
    std::map<std::string, std::string> out;
    for (const fs::path& root : {pay, gl, exportFolder})
        for (const auto& e : fs::recursive_directory_iterator(root))
            // The client lock every program's session makes, and the notes of who holds it, are no
            // files of the client's.
            if (e.is_regular_file() && e.path().filename().string().rfind("qorclient.", 0) != 0 &&
                e.path().parent_path().filename().string().rfind("qorclient.", 0) != 0)
                out[fs::relative(e.path(), tmp.path()).string()] = readFile(e.path());
    return out;
}

// Reads the file's bytes directly, so the tests do not depend on the batch code they check.
// Records are 36 bytes and slot 0 is skipped: slot 1 starts at byte 36, slot 3 at 108, and a file
// of 144 bytes gives three records. An incomplete record at the end is ignored.
std::vector<BatchImage> batchRecords(const fs::path& file) {
    const std::string bytes = readFile(file);
    std::vector<BatchImage> out;
    for (size_t at = 36; at + 36 <= bytes.size(); at += 36) {
        const char* r = bytes.data() + at;
        BatchImage b;
        // The length is bounded by the field, because a text that fills it completely has no
        // terminating zero.
        b.employee = std::string(r, strnlen(r, 6));
        b.payDate = std::string(r + 6, strnlen(r + 6, 7));
        b.submissionDate = std::string(r + 13, strnlen(r + 13, 7));
        int32_t deposit = 0, submission = 0;
        // Copied rather than cast, since the numbers need not be aligned: the amount of slot 1
        // starts at byte 60, which is no multiple of 8.
        std::memcpy(&deposit, r + 20, 4);
        std::memcpy(&b.amount, r + 24, 8);
        std::memcpy(&submission, r + 32, 4);
        b.depositNumber = deposit;
        b.submissionNumber = submission;
        out.push_back(b);
    }
    return out;
}

} // namespace banklinktest
