/*
 * Opens the payroll data files for a report run, checks that their record lengths fit the layouts,
 * and fills the context that the reports read from. The order matters: kit, master files, length
 * checks, cheque history, company header, code tables, then the GL master; Close releases them
 * again. The flat file class reads counted records of fixed size from files outside the kit, but
 * builds their names with the kit's current folder and client. The employee lookups all move one
 * shared employee record, so its fields hold only until the next lookup.
 */
#include "payreportfiles.h"

#include "datapath.h"
#include "datetext.h"
#include "deductionfile.h"
#include "deductiontable.h"
#include "glmast.h"
#include "isam.h"
#include "numtext.h"
#include "paycodefile.h"
#include "paycodetable.h"
#include "payjobm.h"
#include "paymast.h"
#include "payname.h"
#include "payytd.h"
#include "sessionenvironment.h"
#include "text.h"
#include "textcase.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr int kPayCodeFile = 31, kPayCodeKey = 32;
constexpr int kDeductionFile = 30, kDeductionKey = 33;

// The formats use %d, so the long length is narrowed to int before it is passed.
std::string sizeMessage(const char* format, long actual, int expected) {
    char text[200];
    std::snprintf(text, sizeof text, format, static_cast<int>(actual), expected);
    return text;
}

} // namespace

CPayReportFiles::CPayReportFiles() = default;

CPayReportFiles::~CPayReportFiles() {
    Close();
}

// Closes an earlier session first, so it can be called again. The message is written only when a
// length check fails, so it has a meaning only after a result other than Opened.
CPayReportFiles::OpenResult CPayReportFiles::Open(bool payAlone) {
    Close();
    INTISAM(12, 40, 4);
    MKN_SETUP(g_session.payPath.c_str(), g_session.payClient.c_str());
    db_openFile("paymast", PAYMAST_FILE, 3);
    db_openFile("payidx", PAYMAST_ACCOUNT_KEY, 3);
    db_openFile("paynidx", PAYMAST_NAME_KEY, 3);
    db_openFile("payytd", PAYYTD_FILE, 3);
    db_openFile("payydx", PAYYTD_KEY, 3);
    db_openFile("payjobm", PAYJOBM_FILE, 3);
    db_openFile("payjobi", PAYJOBM_KEY, 3);
    // Set before the length checks, because Close does nothing while this is false and a failed
    // check relies on it to release the files.
    m_open = true;
    OpenResult result = Opened;
    // The checks form one chain, so the first wrong length is the one reported. Fields are
    // unpacked by layout, and a different length would put them at the wrong places.
    if (long actual = GETFIL(PAYMAST_FILE, 0); actual != kEmployeeMasterLength) {
        m_message = sizeMessage("Employee record Size is Incorrect (Actual:%d)(Expected:%d)\n\nCall Tessaly Data", actual,
                                kEmployeeMasterLength);
        result = EmployeeSize;
    } else if (long ytd = GETFIL(PAYYTD_FILE, 0); ytd != kYearToDateLength) {
        m_message = sizeMessage("YTD record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data", ytd, kYearToDateLength);
        result = YtdSize;
    } else if (long job = GETFIL(PAYJOBM_FILE, 0); job != kJobLength) {
        m_message = sizeMessage("Job File Record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data", job, kJobLength);
        result = JobSize;
    }
    if (result != Opened) {
        Close();
        return result;
    }
    m_live = std::make_unique<CPayrollLiveFile>(true);
    m_live->OpenFiles(g_session.payPath.c_str(), g_session.payClient.c_str());
    m_detail = std::make_unique<CPayrollLiveDetailFile>();
    m_detail->OpenFiles(g_session.payPath.c_str(), g_session.payClient.c_str());
    payname_loadHeader();
    {
        // Both code files are needed just long enough to fill the global tables, so they are
        // closed again before any report runs.
        CPayCodeFile payCodes(kPayCodeFile, kPayCodeKey);
        payCodes.OpenFiles(g_session.payPath.c_str(), g_session.payClient.c_str());
        paycode_loadTable(payCodes);
        payCodes.CloseFiles();
        CDeductionFile deductions(kDeductionFile, kDeductionKey);
        deductions.OpenFiles(g_session.payPath.c_str(), g_session.payClient.c_str());
        deduct_loadTable(deductions);
        deductions.CloseFiles();
    }
    m_context = PayReportContext{};
    m_context.company = g_companyHeader.companyName;
    m_context.client = g_session.payClient;
    char today[12] = {};
    date_setToday();
    date_toDisplay(date_today(), today, sizeof today);
    m_context.runDate = today;
    m_context.payAlone = payAlone;
    // Needs the company header loaded above; the reports use this factor to work out the
    // employer's part of EI.
    m_context.eiFactor = num_parse(g_companyHeader.line10);
    m_context.live = m_live.get();
    m_context.detail = m_detail.get();
    // The GL names must be built while the kit points at the GL folder and client. The payroll
    // setting is put back afterwards, since the flat files opened later take their names from it.
    // glOpen is true only when both the master and its index opened.
    if (!payAlone && !g_session.glPath.empty()) {
        MKN_SETUP(g_session.glPath.c_str(), g_session.glClient.c_str());
        const std::string glmast = db_makeFileName("glmast");
        const std::string glidx = db_makeFileName("glidx");
        m_context.glOpen = OPNFIL(REPORT_GLMAST_FILE, glmast.c_str(), 3) == 0 &&
                           OPNFIL(REPORT_GLIDX_FILE, glidx.c_str(), 3) == 0;
        MKN_SETUP(g_session.payPath.c_str(), g_session.payClient.c_str());
    }
    return Opened;
}

// Harmless when nothing is open. The message is kept, so it can still be read after a failed Open
// has closed everything.
void CPayReportFiles::Close() {
    if (!m_open)
        return;
    m_open = false;
    for (int file = 1; file <= 7; ++file)
        CLSFIL(file, 0);
    if (m_live)
        m_live->CloseFiles();
    if (m_detail)
        m_detail->CloseFiles();
    m_live.reset();
    m_detail.reset();
    // Has to be tested before the context is reset below, which clears the flag along with the
    // pointers to the history files.
    if (m_context.glOpen) {
        CLSFIL(REPORT_GLMAST_FILE, 0);
        CLSFIL(REPORT_GLIDX_FILE, 0);
    }
    m_context = PayReportContext{};
    CLISAM();
}

CReportFlatFile::~CReportFlatFile() {
    Close();
}

// The first record-sized slot holds the header as text lines with one number each; data starts in
// the second slot. With no header lines the count is 0 and Read returns nothing.
bool CReportFlatFile::Open(const char* baseName, int recordSize, int headerLines) {
    Close();
    m_size = recordSize;
    m_file = std::fopen(db_makeFileName(baseName), "rb");
    if (!m_file)
        return false;
    // One byte more than a record, so that the text parsing stops at a terminator even when the
    // slot is full.
    std::vector<char> slot(static_cast<size_t>(recordSize) + 1, '\0');
    const size_t got = std::fread(slot.data(), 1, static_cast<size_t>(recordSize), m_file);
    slot[got] = '\0';
    const char* at = slot.data();
    for (int i = 0; i < headerLines; ++i) {
        const char* end = nullptr;
        m_header.push_back(static_cast<long>(num_parse(at, &end)));
        const char* line = std::strchr(end, '\n');
        at = line ? line + 1 : end + std::strlen(end);
    }
    struct stat st {};
    long whole = 0;
    if (fstat(fileno(m_file), &st) == 0 && st.st_size > recordSize)
        whole = static_cast<long>(st.st_size / recordSize) - 1;
    // Takes the smaller of the promised and the real count. A file of 7000 bytes with records of
    // 1260 has 5 whole slots, so 4 records; a header saying 10 is cut to 4, and a negative one to
    // 0.
    m_count = m_header.empty() ? 0 : std::max(0L, std::min(m_header[0], whole));
    return true;
}

void CReportFlatFile::Close() {
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_header.clear();
    m_count = 0;
}

long CReportFlatFile::HeaderValue(int line) const {
    return line >= 1 && line <= static_cast<int>(m_header.size()) ? m_header[static_cast<size_t>(line - 1)] : 0;
}

bool CReportFlatFile::Read(long n, unsigned char* record) {
    if (!m_file || n < 1 || n > m_count)
        return false;
    // Record n starts at n * size without subtracting 1, because slot 0 is the header.
    if (std::fseek(m_file, n * m_size, SEEK_SET) != 0)
        return false;
    return std::fread(record, 1, static_cast<size_t>(m_size), m_file) == static_cast<size_t>(m_size);
}

std::string payreport_rule(int width, char c) {
    return std::string(static_cast<size_t>(width > 0 ? width : 0), c);
}

std::string payreport_date(const char* date) {
    char shown[16] = {};
    if (date && *date && date_toDisplay(date, shown, sizeof shown))
        return shown;
    return date ? date : "";
}

// Brings the number to the form of the key: " a12 " becomes "00A12". The record found stays
// current for paymast_field until the next call.
bool payreport_findEmployee(const char* number) {
    std::string key = number ? number : "";
    while (!key.empty() && key.back() == ' ')
        key.pop_back();
    while (!key.empty() && key.front() == ' ')
        key.erase(0, 1);
    if (key.size() < 5)
        key.insert(0, 5 - key.size(), '0');
    for (char& c : key)
        c = text_upperAscii(c);
    paymast_record().address = key.empty() ? 0 : EQLKEY(PAYMAST_ACCOUNT_KEY, key.c_str());
    if (paymast_record().address == 0) {
        // Empties the slots so that the previous employee's name cannot show up for a number that
        // is not on file.
        paymast_record().clearSlots();
        return false;
    }
    paymast_unpackFields(1);
    return true;
}

std::string payreport_employeeName(const char* number) {
    return payreport_findEmployee(number) ? std::string(paymast_field(EMP_NAME)) : std::string();
}

std::string payreport_glAccountName(const PayReportContext& context, const char* account) {
    if (context.payAlone || !context.glOpen)
        return "";
    return glmast_accountTitle(REPORT_GLMAST_FILE, REPORT_GLIDX_FILE, account);
}
