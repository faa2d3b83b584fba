/*
 * Builds a payroll client in a temporary folder, captures the reports run on it, and reads or
 * rewrites its flat files. The constructor fixes the clock, creates the files, posts payments
 * through a separate process, and only then copies in pending lines, so those stay unposted. It
 * also fills g_session, from which open() takes its mode; run() then needs the opened files. The
 * clock and g_session are shared by the whole process and reset in the destructor, so keep one
 * ReportClient alive at a time.
 */
#include "reportfixture.h"

#include "datapath.h"
#include "datetext.h"
#include "deductionfile.h"
#include "isam.h"
#include "payrollfixture.h"
#include "payrunlines.h"
#include "payytd.h"
#include "process.h"
#include "report.h"
#include "sessionenvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps carriage returns and form feeds as written. A missing file reads as an empty
// string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void addDeductions(const fs::path& pay) {
    INTISAM(8, 40, 4);
    CDeductionFile deductions(30, 33);
    deductions.OpenFiles((pay.string() + "/").c_str(), "01");
    for (int n = 5; n <= 24; ++n) {
        deductions.ClearFields();
        char id[8], name[32];
        std::snprintf(id, sizeof id, "%02d", n);
        std::snprintf(name, sizeof name, "Deduction %02d", n);
        deductions.SetField(DED_ID, id);
        deductions.SetField(DED_NAME, name);
        deductions.SetField(DED_GL_ACCOUNT, "2200100");
        deductions.SetField(DED_DEFAULT_RULE, "U");
        deductions.SetField(DED_ACTIVE_FLAG, "Y");
        deductions.WriteRecord(true);
    }
    deductions.CloseFiles();
    MKN_SETUP((pay.string() + "/").c_str(), "01");
    db_openFile("payytd", PAYYTD_FILE, 3);
    db_openFile("payydx", PAYYTD_KEY, 3);
    payytd_record().address = EQLKEY(PAYYTD_KEY, "00001");
    payytd_unpackFields(1);
    // Each slot gets its own amount, 1025 for the first up to 24025 for the last, so a value shown
    // under the wrong deduction changes the text.
    for (int n = 1; n <= 24; ++n)
        std::snprintf(payytd_field(YTD_DEDUCTION_1 + n - 1), 20, "%d", n * 1000 + 25);
    payytd_saveRecord(0);
    CLSFIL(PAYYTD_FILE, 0);
    CLSFIL(PAYYTD_KEY, 0);
    CLISAM();
    db_forgetSetUp();
}

} // namespace

ReportClient::ReportClient(const ReportClientOptions& o) : m_pay(m_tmp.path() / "pay") {
    // 20 January 2026 at noon: the run date of every golden text.
    std::tm noon{};
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 0 mean January 2026.
    noon.tm_year = 126;
    noon.tm_mon = 0;
    noon.tm_mday = 20;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    date_setNow(std::mktime(&noon));
    fs::create_directories(m_pay);
    PayrollFixtureOptions f;
    f.employees = o.employees;
    f.pendingPayments = o.posted;
    payrollFixture_createClient(m_pay, "01", f);
    if (o.manyDeductions)
        addDeductions(m_pay);
    if (o.posted > 0) {
        // EXPECT is used because the ASSERT macros cannot return from a constructor; a failed
        // posting is recorded and construction goes on.
        SpawnResult r = proc_spawn(QOR_POSTRUN, {"qor-postrun", m_pay.string() + "/", "01", "0116C6"});
        EXPECT_EQ(r.error, 0);
        int status = 0;
        EXPECT_TRUE(proc_waitWithin(r.pid, 120000, &status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    if (o.pending > 0) {
        // A second client's pending lines, copied in: the posted client's time sheets are empty.
        const fs::path other = m_tmp.path() / "other";
        fs::create_directories(other);
        // Starting from f keeps the employee count equal in both clients, so the copied lines
        // refer to employees the first one has.
        PayrollFixtureOptions p = f;
        p.pendingPayments = o.pending;
        p.overtime = true;
        payrollFixture_createClient(other, "01", p);
        fs::copy_file(other / "paytp.01", m_pay / "paytp.01", fs::copy_options::overwrite_existing);
    }
    g_session = SessionEnvironment{};
    g_session.payAlone = o.payAlone;
    g_session.payPath = m_pay.string() + "/";
    g_session.payClient = "01";
    g_session.user = "tester";
}

// The files are closed here, before the members are destroyed and the temporary folder with them.
ReportClient::~ReportClient() {
    m_files.Close();
    db_forgetSetUp();
    g_session = SessionEnvironment{};
    date_setNow(0);
}

CPayReportFiles& ReportClient::open() {
    EXPECT_EQ(m_files.Open(g_session.payAlone), CPayReportFiles::Opened) << m_files.Message();
    return m_files;
}

std::string ReportClient::run(const std::function<void()>& generate) {
    const std::string path = (m_tmp.path() / "print.txt").string();
    // Mode "wb" empties print.txt on each run, so the returned text belongs to this generator
    // alone. The report is closed before reading because buffered bytes might not be on disk yet.
    FILE* stream = std::fopen(path.c_str(), "wb");
    report_attachFile(stream);
    generate();
    report_closeFile();
    return readAll(path);
}

void ReportClient::addCheque(const std::string& number, const std::string& employee, double cents,
                             const std::string& date, char status) {
    std::vector<std::string> all = records("paychl", kChequeListRecordSize);
    ChequeListRecord c;
    c.chequeNumber = number;
    c.employee = employee;
    c.amount = cents;
    c.date = date;
    c.status = status;
    std::string image(kChequeListRecordSize, '\0');
    chequelist_pack(c, reinterpret_cast<unsigned char*>(image.data()));
    all.push_back(image);
    writeFlat("paychl", kChequeListRecordSize, std::to_string(all.size()) + "\n", all);
}

void ReportClient::writeFlat(const std::string& base, int size, const std::string& header,
                             const std::vector<std::string>& records) {
    // The header fills one whole record slot, so two 40-byte records make a 120-byte file. The
    // header text must fit in size bytes, or it would push the records out of place.
    std::string bytes(static_cast<size_t>(size), '\0');
    bytes.replace(0, header.size(), header);
    // Long records are cut and short ones padded with zero bytes, which keeps every record at a
    // multiple of size.
    for (const std::string& r : records)
        bytes += r.substr(0, static_cast<size_t>(size)) + std::string(static_cast<size_t>(size) - std::min<size_t>(r.size(), static_cast<size_t>(size)), '\0');
    std::ofstream(file(base + ".01"), std::ios::binary) << bytes;
}

std::vector<std::string> ReportClient::records(const std::string& base, int size) const {
    const std::string bytes = readAll(file(base + ".01"));
    std::vector<std::string> out;
    // Reading starts after the header slot and drops a partial tail: with size 40, a 127-byte file
    // gives records at 40 and 80.
    for (size_t at = static_cast<size_t>(size); at + static_cast<size_t>(size) <= bytes.size(); at += static_cast<size_t>(size))
        out.push_back(bytes.substr(at, static_cast<size_t>(size)));
    std::istringstream header(bytes.substr(0, static_cast<size_t>(size)));
    long count = 0;
    header >> count;
    // The header count can only shorten the list. A negative or unreadable count leaves it empty.
    if (static_cast<long>(out.size()) > count)
        out.resize(static_cast<size_t>(std::max(0L, count)));
    return out;
}

std::string golden(const std::string& name, const std::string& text) {
    const std::string path = std::string(QOR_PAYREPORTS_GOLDEN) + "/" + name;
    // In update mode the temporary stream closes at the end of the statement, so the read below
    // sees the new bytes and the comparison passes.
    if (std::getenv("QOR_UPDATE_GOLDEN"))
        std::ofstream(path, std::ios::binary) << text;
    return readAll(path);
}
