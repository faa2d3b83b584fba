/*
 * Posts a module's GL interface lines to the account master and the GL batch files, then stamps
 * the detail, live and reconcile records with the same audit number. CGlUpdate is used in a fixed
 * order: Open takes hold of the files, ReadEntries and Scan let the caller find unpostable
 * accounts, Run posts, and Close releases everything. Differences between modules sit in a table
 * of GlUpdateBranch callbacks that Open, Run and Close consult. Run works inside one kit
 * transaction group, and failed writes set a flag that makes it abort the group at the end.
 * Folders, clients and the fiscal period come from g_closeout, which must be filled in beforehand.
 */
#include "glupdate.h"

#include "closelog.h"
#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "datapath.h"
#include "datetext.h"
#include "fieldlayout.h"
#include "glengine.h"
#include "gllive.h"
#include "glmast.h"
#include "glrecords.h"
#include "groupfile.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "payname.h"
#include "payrolllivefile.h"
#include "sessionenvironment.h"
#include "setupinf.h"
#include "subledgerglbranches.h"
#include "text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

enum GlMasterBalance { GLM_CURRENT_MONTH = 6, GLM_CURRENT_YEAR = 7, GLM_ACTIVE = 8 };
// paylive's GL stamps.
enum PayLiveStamp { PL_GL_AUDIT = 11, PL_GL_FISCAL_PERIOD = 12, PL_GL_FISCAL_YEAR = 13 };

// The lines file's fields.
constexpr int kLineAccountWidth = 8;
// Account, amount and date take the first 23 bytes of a line record; the rest of its 40 or 44
// bytes is not interpreted here.
constexpr int kLineAmountAt = 8;
constexpr int kLineDateAt = 16;
constexpr int kLineDateWidth = 7;
// The detail file's.
constexpr int kDetailDateAt = 17;
// A four-byte integer; zero means that no update has marked the slot yet.
constexpr int kDetailMarkAt = 64;
// The transaction record's.
constexpr int kTrDescriptionAt = 8;
// The description runs from 8 up to this mark, the mark takes 36 to 39, the amount 40 to 47 and
// the date 48 to 54. The source text fills the rest of the record.
constexpr int kTrMarkAt = 36;
constexpr int kTrAmountAt = 40;
constexpr int kTrDateAt = 48;
constexpr int kTrSourceAt = 55;

// Stands at the very start of a deleted line, where the account would be, so it must be tested
// before the account is read.
constexpr const char* kDeleted = "]]DEL";
constexpr double kNegligible = 0.00001;
constexpr long kLiveLimit = 5000000;
// A period close collects at most this many gllive records in one run, against 5000000 in an
// ordinary update. Records beyond the limit are not stamped by that run.
constexpr long kPeriodCloseLiveLimit = 19991;

bool present(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Stops at the first zero byte and then drops trailing blanks, so blank-padded and zero-padded
// fields compare equal.
std::string textAt(const unsigned char* bytes, int at, int width) {
    std::string s(reinterpret_cast<const char*>(bytes) + at, static_cast<size_t>(width));
    s.resize(std::strlen(s.c_str()));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Copies at most width - 1 bytes into the cleared field, so a zero byte always ends it: the 8-byte
// account holds 7 characters.
void putText(unsigned char* bytes, int at, int width, const std::string& text) {
    std::memset(bytes + at, 0, static_cast<size_t>(width));
    std::memcpy(bytes + at, text.data(), std::min(text.size(), static_cast<size_t>(width - 1)));
}

// Copies the bytes because a number inside a byte buffer need not be aligned for its type.
template <class T> T numberAt(const unsigned char* bytes, int at) {
    T v{};
    std::memcpy(&v, bytes + at, sizeof v);
    return v;
}
template <class T> void putNumber(unsigned char* bytes, int at, T v) {
    std::memcpy(bytes + at, &v, sizeof v);
}

std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

void setSlot(char* slot, const std::string& text) {
    text_copyBounded(slot, text.c_str(), 41);
}

void status(const char* text, int hold = 0) {
    closeout_postStatus(1, text, 4, hold);
}

// The first two header lines of a flat file as text, before anything of the run is written.
std::vector<std::string> headerLines(const std::string& path) {
    // Reads through a stream of its own, apart from the CFlatRecordFile on the same path. A
    // missing file gives two empty lines, which callers turn into a count of 0.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines(2);
    std::getline(in, lines[0]);
    std::getline(in, lines[1]);
    for (std::string& l : lines)
        l.resize(std::strlen(l.c_str()));
    return lines;
}

// The account index compares seven characters, so a shorter account needs its trailing blanks to
// be found.
std::string accountKey(const std::string& account) {
    std::string key = account.substr(0, 7);
    key.resize(7, ' ');
    return key;
}

// "Substitute to %4.4s-%s" and its kin: the account's first four characters, a dash, the rest.
std::string dashed(const char* format, const std::string& account) {
    // The format takes two strings: account "1234567" gives "Substitute to 1234-567". An account
    // of four characters or fewer leaves nothing after the dash.
    char text[80];
    const std::string rest = account.size() > 4 ? account.substr(4) : "";
    std::snprintf(text, sizeof text, format, account.c_str(), rest.c_str());
    return text;
}

// Owned here: each module's part of the update.
std::array<GlUpdateBranch, 6>& branches();

// The payroll branch: paylive's unstamped records of the range, and glreconcile by date.
GlUpdateBranch payrollBranch() {
    struct Live {
        std::unique_ptr<CPayrollLiveFile> file;
    };
    // The callbacks are stored as copies in the branch table, so they share one holder for the
    // open file; open fills it and close empties it.
    auto live = std::make_shared<Live>();
    GlUpdateBranch b;
    b.open = [live](CGlUpdate& u) {
        live->file = std::make_unique<CPayrollLiveFile>();
        if (!live->file->OpenFiles((u.Folder() + "/").c_str(), u.Client().c_str())) {
            // Dropping the object here keeps close, which Open still calls after this failure,
            // from closing a file that never opened.
            live->file.reset();
            msg_box("Could not open paylive - Contact QOR", "GL Update");
            return false;
        }
        return true;
    };
    b.close = [live](CGlUpdate&) {
        if (live->file)
            live->file->CloseFiles();
        live->file.reset();
    };
    // Walks the whole file by its ID key and stamps records that have no GL audit number and a
    // date in range. Records stamped by an earlier update are passed over, so repeating a range
    // does not move them to the new audit number.
    b.stampLive = [live](CGlUpdate& u) {
        if (!live->file)
            return;
        status("Updating Pay Live...");
        CPayrollLiveFile& f = *live->file;
        char key[64];
        for (long address = FRSKEY(CPayrollLiveFile::kIdKey, key); address != 0;
             address = NXTKEY(CPayrollLiveFile::kIdKey, key)) {
            f.SetRecordAddress(address);
            f.ReadRecord();
            if (!trimmed(f.GetField(PL_GL_AUDIT)).empty() || !u.InRange(trimmed(f.GetField(PL_DATE))))
                continue;
            f.SetField(PL_GL_AUDIT, u.AuditText().c_str());
            f.SetField(PL_GL_FISCAL_PERIOD, u.FiscalPeriodText().c_str());
            f.SetField(PL_GL_FISCAL_YEAR, u.FiscalYearText().c_str());
            // A refused write does not stop the walk; it is reported through Fail.
            if (!f.WriteRecord(false))
                u.Fail();
        }
        status("Updated Pay Live", 1);
    };
    b.stampReconcile = [](CGlUpdate& u) { u.StampReconcileByDate(); };
    // The account comes from line21 of the company header; an empty one or seven zeros is replaced
    // by "1000000".
    b.defaultAccount = [] {
        const std::string held = trimmed(g_companyHeader.line21);
        return held.empty() || held == "0000000" ? std::string("1000000") : held;
    };
    return b;
}

std::array<GlUpdateBranch, 6>& branches() {
    // Built on first use and then kept for the life of the program, including later changes by
    // glupdate_setBranch. Slots that are not assigned hold empty callbacks, which is why callers
    // test a callback before calling it.
    static std::array<GlUpdateBranch, 6> table = [] {
        std::array<GlUpdateBranch, 6> t;
        t[MODULE_AR] = closeout_arGlBranch();
        t[MODULE_AP] = closeout_apGlBranch();
        t[MODULE_INV] = closeout_invGlBranch();
        t[MODULE_PAY] = payrollBranch();
        return t;
    }();
    return table;
}

} // namespace

// AR with client "001" gives arglfl.001 for the lines and arglfld.001 for the detail, both in the
// module's folder. Another module number gives empty names, which Open and glupdate_entryCount
// take as nothing to do.
GlInterfaceFiles glupdate_interfaceFiles(int module) {
    GlInterfaceFiles f;
    static const char* const stems[] = {"", "", "argl", "apgl", "invgl", "paygl"};
    static const char* const tags[] = {"", "", "AR", "AP", "INV", "PAY"};
    if (module < MODULE_AR || module > MODULE_PAY)
        return f;
    const std::string& folder = g_closeout.folder[static_cast<size_t>(module)];
    const std::string& client = g_closeout.client[static_cast<size_t>(module)];
    f.lines = folder + "/" + stems[module] + "fl." + client;
    f.detail = folder + "/" + stems[module] + "fld." + client;
    f.recordSize = module == MODULE_AP ? 40 : 44;
    f.tag = tags[module];
    return f;
}

// Takes the count from the file's first line, so lines marked deleted are included. A missing file
// counts as 0.
long glupdate_entryCount(int module) {
    const GlInterfaceFiles f = glupdate_interfaceFiles(module);
    if (f.lines.empty())
        return 0;
    return std::atol(headerLines(f.lines)[0].c_str());
}

std::string glupdate_defaultAccount(int module) {
    if (module < 0 || module > 5 || !branches()[static_cast<size_t>(module)].defaultAccount)
        return "";
    return branches()[static_cast<size_t>(module)].defaultAccount();
}

// Hands back the former branch so that the caller can restore it. Swap only while no update of
// that module is open, because Close looks the branch up again and would call the new one's close.
// A module number out of range changes nothing and returns an empty branch.
GlUpdateBranch glupdate_setBranch(int module, GlUpdateBranch branch) {
    if (module < 0 || module > 5)
        return {};
    GlUpdateBranch old = std::move(branches()[static_cast<size_t>(module)]);
    branches()[static_cast<size_t>(module)] = std::move(branch);
    return old;
}

// File names are fixed here, whereas Folder and Client read g_closeout at each call. The module's
// folder and client must therefore stay the same for as long as the object is used.
CGlUpdate::CGlUpdate(int module, bool periodClose)
    : m_module(module), m_periodClose(periodClose), m_files(glupdate_interfaceFiles(module)) {}

CGlUpdate::~CGlUpdate() {
    Close();
}

const std::string& CGlUpdate::Folder() const {
    return g_closeout.folder[static_cast<size_t>(m_module)];
}
const std::string& CGlUpdate::Client() const {
    return g_closeout.client[static_cast<size_t>(m_module)];
}

// Inventory counts as source 7 when full inventory is off; otherwise the module number serves. The
// result becomes one character in the live and reconcile lookups, so it has to stay a single
// digit.
int CGlUpdate::SourceNumber() const {
    return m_module == MODULE_INV && !g_closeout.fullInventory ? 7 : m_module;
}

// Starts by closing whatever an earlier Open left. The interface lines come first, then the
// module's batch files, the GL batches, the account master and the detail. A refusal through the
// helper shows its message and closes everything opened so far, so the caller need not clean up.
CGlUpdate::OpenResult CGlUpdate::Open() {
    Close();
    const GlUpdateBranch& branch = branches()[static_cast<size_t>(m_module)];
    const std::string& glFolder = g_closeout.folder[MODULE_GL];
    const std::string& glClient = g_closeout.client[MODULE_GL];
    auto refuse = [this](OpenResult r, const char* text) {
        msg_box(text, "GL Update");
        Close();
        return r;
    };
    if (m_files.lines.empty())
        return Refused;
    if (m_lines.open(m_files.lines, m_files.recordSize, "0\n0\n") != CFlatRecordFile::Opened)
        return refuse(LinesHeld, "Another user is processing a Batch, Cannot proceed");
    // These files are only kept open until Close; the update neither reads nor writes them.
    for (const std::string& stem : branch.batchStems) {
        auto f = std::make_unique<CFlatRecordFile>();
        if (f->open(Folder() + "/" + stem + "." + Client(), kGlTransactionSize, "0\n0\n") != CFlatRecordFile::Opened)
            return refuse(BatchHeld, "Another user is processing a Batch, Cannot proceed");
        m_batches.push_back(std::move(f));
    }
    const std::string gltr = glFolder + "/gltr." + glClient;
    // Presence is tested before opening because open is handed a starting header for a new file,
    // and a missing gltr must be refused, not created.
    if (!present(gltr))
        return refuse(NoGlBatch, "Could not open gltr - Contact QOR");
    if (m_gltr.open(gltr, kGlTransactionSize, "0\n0\n") != CFlatRecordFile::Opened)
        return refuse(GlBatchHeld, "Another user is processing a GL Batch, Cannot proceed");
    const std::vector<std::string> trHeader = headerLines(gltr);
    // The count is where new transactions are appended. The second line is kept as text and
    // written back unchanged with the new count.
    m_gltrCount = std::atol(trHeader[0].c_str());
    m_gltrSecond = trHeader[1];
    const std::string glyltx = glFolder + "/glyltx." + glClient;
    if (!present(glyltx) || m_glyltx.open(glyltx, kGlTransactionSize, "0\n0\n") == CFlatRecordFile::CannotCreate)
        return refuse(NoYearly, "Could not open glyltx - Contact QOR");
    m_glyltxCount = std::atol(headerLines(glyltx)[0].c_str());
    auto master = std::make_unique<CQOR_CtreeDB>();
    master->SetFile(CLOSE_GLMAST_FILE, "glmast");
    master->SetFieldTable(&kGlMasterRecord);
    master->AddKey(CLOSE_GLIDX_KEY, &kGlMasterRecord.keys[1], "GL Account Key");
    master->AddKey(CLOSE_GLIDXF_KEY, &kGlMasterRecord.keys[2], "GL Suffix Key");
    if (!present(glFolder + "/glmast." + glClient) || !master->OpenFiles((glFolder + "/").c_str(), glClient.c_str()))
        return refuse(NoMaster, ("Could not open file " + glFolder + "/glmast." + glClient).c_str());
    glmast_checkRecordSize(CLOSE_GLMAST_FILE);
    m_master = std::move(master);
    m_count = m_lines.readHeader(1)[0];
    if (!present(m_files.detail) ||
        m_detail.open(m_files.detail, kGlDetailSlotSize, "0\n0\n") == CFlatRecordFile::CannotCreate)
        return refuse(NoDetail, "Error opening GL detail file");
    const std::vector<long> detailHeader = m_detail.readHeader(2);
    m_detailCount = detailHeader[0];
    m_detailSecond = detailHeader[1];
    // An ordinary update always opens gllive and glsum. A period close does so only when payroll
    // does not run alone and gllive already exists; m_gllive then decides whether Run stamps the
    // live file.
    if (!m_periodClose || (!g_session.payAlone && present(glFolder + "/gllive." + glClient))) {
        gllive_open(glFolder.c_str(), glClient.c_str());
        m_gllive = true;
        m_summary = std::make_unique<CGlSummaryFile>();
        m_summary->Open(glFolder, glClient);
    }
    if (!m_periodClose && m_module != MODULE_INV &&
        setupinf_isEnabledFor("GL", "GLRECONCILE", glClient.c_str())) {
        glreconcile_open(glFolder.c_str(), glClient.c_str());
        m_reconcile = true;
    }
    m_open = true;
    // The flag is set before the call so that Close also runs the branch's close when its open
    // fails halfway. A period close never opens the branch, and Run accordingly skips stampLive
    // there.
    if (branch.open && !m_periodClose) {
        m_branchOpen = true;
        if (!branch.open(*this)) {
            Close();
            return Refused;
        }
    }
    return Opened;
}

// May be called repeatedly, as Open, a refusal and the destructor do; the flags and pointers show
// what is still open. The branch goes first, while the update it is handed still has its files.
void CGlUpdate::Close() {
    if (m_branchOpen) {
        const GlUpdateBranch& branch = branches()[static_cast<size_t>(m_module)];
        if (branch.close)
            branch.close(*this);
        m_branchOpen = false;
    }
    if (m_reconcile)
        glreconcile_close();
    if (m_gllive)
        gllive_close();
    if (m_summary)
        m_summary->CloseFiles();
    if (m_master)
        m_master->CloseFiles();
    m_summary.reset();
    m_master.reset();
    m_reconcile = m_gllive = m_open = false;
    m_lines.close();
    m_detail.close();
    m_gltr.close();
    m_glyltx.close();
    m_batches.clear();
}

// Deleted lines are left out, and each entry keeps its slot number for marking later. Sorting puts
// the lines of an account next to each other, which the summing in Run depends on; the stable sort
// keeps file order within an account.
void CGlUpdate::ReadEntries() {
    status("Reading Entries...");
    m_entries.clear();
    std::vector<unsigned char> r(static_cast<size_t>(m_files.recordSize));
    for (long n = 1; n <= m_count && m_lines.readSlot(static_cast<int>(n), r.data()); ++n) {
        if (std::memcmp(r.data(), kDeleted, 5) == 0)
            continue;
        GlUpdateEntry e;
        e.account = textAt(r.data(), 0, kLineAccountWidth);
        e.amount = numberAt<double>(r.data(), kLineAmountAt);
        e.date = textAt(r.data(), kLineDateAt, kLineDateWidth);
        e.record = n;
        m_entries.push_back(e);
    }
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const GlUpdateEntry& a, const GlUpdateEntry& b) { return a.account < b.account; });
}

// An empty account is answered without a lookup. The optional result tells an account that is
// missing from one that exists but may not be posted to.
bool CGlUpdate::IsPostable(const std::string& account, bool* found) {
    const std::string key = accountKey(account);
    const bool there = !account.empty() && EQLKEY(CLOSE_GLIDX_KEY, key.c_str()) != 0;
    if (found)
        *found = there;
    return there && glmast_isPostableAccount(CLOSE_GLMAST_FILE, CLOSE_GLIDX_KEY, key.c_str());
}

// An empty answer means that the account is accepted.
std::string CGlUpdate::CheckSubstitute(const std::string& account) {
    bool found = false;
    if (IsPostable(account, &found))
        return "";
    return found ? "Account not \"Post-able\"" : "Account not found";
}

// Lists each unpostable account once, with 1 for not found and 2 for found but not postable. It
// works on the entries in memory, so ReadEntries must come first, and it ignores the date range
// because none is set before Run.
std::vector<GlUnpostable> CGlUpdate::Scan() {
    status("Scanning Entries...");
    std::vector<GlUnpostable> out;
    for (const GlUpdateEntry& e : m_entries) {
        if (std::any_of(out.begin(), out.end(), [&](const GlUnpostable& u) { return u.account == e.account; }))
            continue;
        bool found = false;
        if (!IsPostable(e.account, &found))
            out.push_back({e.account, found ? 2 : 1});
    }
    return out;
}

// Both ends are included, and an empty end leaves that side open. Day numbers are compared because
// the date text need not sort in calendar order.
bool CGlUpdate::InRange(const std::string& date) const {
    const int day = date_dayNumber(date.c_str());
    if (!m_run.rangeStart.empty() && day < date_dayNumber(m_run.rangeStart.c_str()))
        return false;
    if (!m_run.rangeEnd.empty() && day > date_dayNumber(m_run.rangeEnd.c_str()))
        return false;
    return true;
}

std::string CGlUpdate::AuditText() const {
    return std::to_string(m_run.audit);
}
std::string CGlUpdate::FiscalPeriodText() const {
    return std::to_string(g_closeout.glPeriod.period);
}
// The year counts from 2000 without a leading zero: 2025 gives "25" and 2005 gives "5".
std::string CGlUpdate::FiscalYearText() const {
    return std::to_string(g_closeout.glPeriod.yearEndYear - 2000);
}

// For client "001" an AR update reads "AR 001 Update" and a period close "Payroll 001 Update".
std::string CGlUpdate::SourceText() const {
    if (m_run.periodClose)
        return "Payroll " + Client() + " Update";
    return std::string(m_files.tag) + " " + Client() + " Update";
}

// Appends the same record to gltr and glyltx. The mark is the audit number with a 9 behind it, so
// audit 123 is stored as 1239. An ordinary update rewrites both headers after every transaction; a
// period close leaves them to the end of Run.
bool CGlUpdate::WriteTransaction(const std::string& account, double amount, const std::string& source) {
    unsigned char r[kGlTransactionSize] = {};
    putText(r, 0, 8, account);
    putText(r, kTrDescriptionAt, kTrMarkAt - kTrDescriptionAt, m_run.description);
    putNumber<int32_t>(r, kTrMarkAt, m_run.audit * 10 + 9);
    putNumber<double>(r, kTrAmountAt, amount);
    putText(r, kTrDateAt, kTrSourceAt - kTrDateAt, m_run.entryDate);
    putText(r, kTrSourceAt, kGlTransactionSize - kTrSourceAt, source);
    bool good = m_gltr.writeSlot(static_cast<int>(++m_gltrCount), r) &&
                m_glyltx.writeSlot(static_cast<int>(++m_glyltxCount), r);
    if (good && !m_run.periodClose)
        WriteBatchHeaders();
    return good;
}

// The second line of gltr is carried over as Open found it, while that of glyltx is always 0.
void CGlUpdate::WriteBatchHeaders() {
    if (!m_gltr.writeHeader(std::to_string(m_gltrCount) + "\n" + m_gltrSecond + "\n") ||
        !m_glyltx.writeHeader(std::to_string(m_glyltxCount) + "\n0\n"))
        m_failed = true;
}

// Posts one sum to the account, or to the substitute when the account is not postable. False means
// that neither could be used and nothing was changed; the lines then stay in the interface file. A
// failed write still returns true but sets m_failed, which makes Run abort the whole update.
bool CGlUpdate::PostAccount(const std::string& account, const std::string& substitute, double amount) {
    std::string source = SourceText();
    std::string target = account;
    if (!IsPostable(account)) {
        // Keeps the original account visible in the transaction, which is booked under the
        // substitute.
        if (!m_run.periodClose)
            source = "Unpostable " + account;
        if (!IsPostable(substitute))
            return false;
        target = substitute;
    }
    CQOR_CtreeDB& t = *m_master;
    const long address = EQLKEY(CLOSE_GLIDX_KEY, accountKey(target).c_str());
    t.SetRecordAddress(address);
    t.ReadRecord();
    t.SetField(GLM_ACTIVE, "Y");
    // The sum goes into both balances: with 5000 for the month and 20000 for the year, an amount
    // of 250 leaves 5250 and 20250.
    for (int field : {GLM_CURRENT_MONTH, GLM_CURRENT_YEAR})
        t.SetField(field, num_fixed(num_parse(trimmed(t.GetField(field))) + amount, 0).c_str());
    if (!t.WriteRecord(false))
        m_failed = true;
    if (!WriteTransaction(target, amount, source))
        m_failed = true;
    return true;
}

// Goes by mark and date alone. Slots that already carry a mark keep it, so an earlier update's
// audit number is not overwritten.
void CGlUpdate::MarkDetail() {
    unsigned char r[kGlDetailSlotSize];
    for (long n = 1; n <= m_detailCount; ++n) {
        if (!m_detail.readSlot(static_cast<int>(n), r))
            break;
        if (numberAt<int32_t>(r, kDetailMarkAt) != 0 || !InRange(textAt(r, kDetailDateAt, 7)))
            continue;
        putNumber<int32_t>(r, kDetailMarkAt, m_run.audit * 10 + 9);
        if (!m_detail.writeSlot(static_cast<int>(n), r))
            m_failed = true;
    }
}

// Adds to an existing entry with the same account and reversing flag, or starts a new one. An
// empty forAccount matches an entry whatever its own forAccount is; a filled one must be equal.
void CGlUpdate::AddSummary(const std::string& account, double amount, bool reversing, bool substitute,
                           const std::string& forAccount) {
    for (SummaryEntry& e : m_summaryEntries) {
        if (e.account == account && e.reversing == reversing && (forAccount.empty() || e.forAccount == forAccount)) {
            e.amount += amount;
            return;
        }
    }
    m_summaryEntries.push_back({account, amount, reversing, substitute, forAccount});
}

// Stamps the module's unstamped gllive records in range and totals them by account for glsum. It
// first collects addresses and then changes records, because the System Audit it writes is part of
// the key being walked; changing it during the walk would move records under the cursor.
void CGlUpdate::StampGlLive() {
    const bool periodClose = m_run.periodClose;
    // The new System Audit: one above the summary's highest.
    char key[64] = {};
    long highest = 0;
    // The last key starts with the highest number: "000041" makes the new one "000042". An empty
    // index gives 000001, and 999999 is not exceeded.
    if (LSTKEY(GLSUM_SYS_AUDIT_KEY, key) != 0)
        highest = std::atol(std::string(key, 6).c_str());
    const long systemAudit = std::min(highest + 1, 999999L);
    char audit[16];
    std::snprintf(audit, sizeof audit, "%06ld", systemAudit);
    m_systemAudit = audit;

    status("Scanning GL Live...", periodClose ? 1 : 0);
    const char source = static_cast<char>('0' + SourceNumber());
    // With a shared GL, gllive can hold records of several clients, so only this module's client
    // is taken. The filter is dropped when AR or AP is itself set as shared for the client.
    const bool filterClient =
        !periodClose && setupinf_isEnabledFor("GL", "SHAREDGL", g_closeout.client[MODULE_GL].c_str()) &&
        !((m_module == MODULE_AR && setupinf_isEnabledFor("AR", "SHAREDAR", Client().c_str())) ||
          (m_module == MODULE_AP && setupinf_isEnabledFor("AP", "SHAREDAP", Client().c_str())));
    const long limit = periodClose ? kPeriodCloseLiveLimit : kLiveLimit;
    CProceduralRecord& r = gllive_record();
    std::vector<long> collected;
    // Source digit, six blanks for an empty System Audit, then zero bytes: the lowest key an
    // unstamped record of this source can have. The walk ends at the first key with another source
    // or a filled audit.
    char target[16] = {};
    target[0] = source;
    std::memset(target + 1, ' ', 6);
    for (long address = GTEKEY(GLLIVE_SYS_AUDIT_KEY, target, key); address != 0;
         address = NXTKEY(GLLIVE_SYS_AUDIT_KEY, key)) {
        if (key[0] != source || std::string(key + 1, 6) != "      " ||
            static_cast<long>(collected.size()) >= limit)
            break;
        r.address = address;
        r.unpack(1);
        if (!InRange(r.slot(GLL_DATE)))
            continue;
        if (filterClient && trimmed(r.slot(GLL_SOURCE_CLIENT)) != Client())
            continue;
        collected.push_back(address);
    }

    status("Updating GL Live... ", 1);
    std::vector<long> needsSubstitute;
    const std::string oldAudit = AuditText() + "9";
    long n = 0;
    for (long address : collected) {
        r.address = address;
        r.unpack(1);
        const std::string account = trimmed(r.slot(GLL_ACCOUNT));
        const double amount = num_parse(r.slot(GLL_AMOUNT));
        // A period close totals the account as it stands, without testing it or arranging a
        // substitute.
        if (periodClose || IsPostable(account)) {
            AddSummary(account, amount, false, false, "");
        } else {
            // An unpostable account gets three entries. For 500 on account A these are A 500, A
            // -500 as the reversal, and the substitute 500 on behalf of A, so A nets to zero and
            // the substitute carries the amount.
            AddSummary(account, amount, false, true, "");
            AddSummary(account, -amount, true, true, "");
            AddSummary(m_run.substitute, amount, false, false, account);
            needsSubstitute.push_back(address);
        }
        setSlot(r.slot(GLL_SYSTEM_AUDIT), audit);
        setSlot(r.slot(GLL_AUDIT), AuditText());
        // The audit number followed by 9 as text, the same digits as the mark in the batch and
        // detail records.
        setSlot(r.slot(GLL_AUDIT_OLD), oldAudit);
        setSlot(r.slot(GLL_FISCAL_PERIOD), FiscalPeriodText());
        setSlot(r.slot(GLL_FISCAL_YEAR), FiscalYearText());
        m_lastLiveDate = r.slot(GLL_DATE);
        gllive_saveRecord(0);
        ++n;
        if (periodClose)
            closeout_postStatus(1, num_printf("Updating GL Live... [%5ld]", n).c_str(), 4, 0);
        else if (n % 1000 == 0)
            closeout_postStatus(1, num_printf("Updating GL Live... [%7ld]", n).c_str(), 4, 0);
    }

    if (!periodClose) {
        status("Updating GL Live Substitutes... ", 1);
        n = 0;
        for (long address : needsSubstitute) {
            r.address = address;
            // Unpacked again after the stamping, so the substitute pair carries the audit number
            // and fiscal period already written.
            r.unpack(1);
            const double amount = num_parse(r.slot(GLL_AMOUNT));
            if (std::fabs(amount) < kNegligible)
                continue;
            // Must be read before the slot is overwritten with the substitute, since the second
            // record's text names it.
            const std::string account = trimmed(r.slot(GLL_ACCOUNT));
            setSlot(r.slot(GLL_SOURCE_TYPE), "S");
            setSlot(r.slot(GLL_TYPE), "D");
            // An amount of 500 gives a D record of -500 on the original account and a C record of
            // 500 on the substitute, which together add nothing to the ledger.
            setSlot(r.slot(GLL_AMOUNT), num_fixed(-amount, 0));
            setSlot(r.slot(GLL_SOURCE_TYPE_NAME), dashed("Substitute to %4.4s-%s", m_run.substitute));
            gllive_saveRecord(1);
            setSlot(r.slot(GLL_TYPE), "C");
            setSlot(r.slot(GLL_ACCOUNT), m_run.substitute);
            setSlot(r.slot(GLL_AMOUNT), num_fixed(amount, 0));
            setSlot(r.slot(GLL_SOURCE_TYPE_NAME), dashed("Substitute for %4.4s-%s", account));
            gllive_saveRecord(1);
            if (++n % 1000 == 0)
                closeout_postStatus(1, num_printf("Updating GL Live Substitutes... [%7ld]", n).c_str(), 4, 0);
        }
        status("Updated GL Live", 1);
    }
    // A period close dates the summary by the last live record stamped. If none was stamped there
    // are no entries either, and the date goes unused.
    WriteSummary(periodClose ? m_lastLiveDate : m_run.entryDate);
    if (periodClose)
        closeout_hold(2);
}

// Writes one glsum record for each collected entry. Date, time and System Audit are taken once
// before the loop, so the records of a run share them; AddRecord gives each its own System ID and
// ends the program if it cannot.
void CGlUpdate::WriteSummary(const std::string& date) {
    status("Updating GL Summary... ", m_run.periodClose ? 0 : 1);
    static const char* const names[] = {"Unknown", "General Ledger", "Accounts Receivable", "Accounts Payable",
                                        "Inventory", "Payroll", "Unknown", "Inventory"};
    const int sourceNumber = SourceNumber();
    CGlSummaryFile& s = *m_summary;
    const std::string systemDate = date_todayYYMMDD();
    const std::string systemTime = std::string(date_nowTime(0)).substr(0, 5);
    long n = 0;
    for (const SummaryEntry& e : m_summaryEntries) {
        s.ClearFields();
        s.SetField(GLS_DATE, date.c_str());
        s.SetField(GLS_UPDATE_TYPE, "M");
        s.SetField(GLS_REVERSING, "N");
        s.SetField(GLS_SOURCE_MODULE, std::to_string(sourceNumber).c_str());
        s.SetField(GLS_SOURCE_MODULE_NAME, names[sourceNumber >= 0 && sourceNumber <= 7 ? sourceNumber : 0]);
        s.SetField(GLS_SOURCE_CLIENT, Client().c_str());
        s.SetField(GLS_CURRENT_MONTH, "Y");
        s.SetField(GLS_CURRENT_YEAR, "Y");
        s.SetField(GLS_AUDIT, AuditText().c_str());
        s.SetField(GLS_FISCAL_PERIOD, FiscalPeriodText().c_str());
        s.SetField(GLS_FISCAL_YEAR, FiscalYearText().c_str());
        s.SetField(GLS_USER, g_session.user.c_str());
        s.SetField(GLS_SYSTEM_TIME, systemTime.c_str());
        s.SetField(GLS_SYSTEM_DATE, systemDate.c_str());
        s.SetField(GLS_SYSTEM_AUDIT, m_systemAudit.c_str());
        // The unpostable account's entries say where the amount went, the substitute's entry says
        // where it came from, and the others carry the run's own description.
        const std::string description = e.substitute          ? dashed("Override to %4.4s-%s", m_run.substitute)
                                        : !e.forAccount.empty() ? dashed("Substitute for %4.4s-%s", e.forAccount)
                                                                : m_run.description;
        s.SetField(GLS_DESCRIPTION, description.c_str());
        s.SetField(GLS_COMMENT, SourceText().c_str());
        s.SetField(GLS_AMOUNT, num_fixed(e.amount, 0).c_str());
        s.SetField(GLS_ACCOUNT, e.account.c_str());
        s.AddRecord();
        if (!m_run.periodClose)
            closeout_postStatus(1, num_printf("Updating GL Summary... [%7ld]", ++n).c_str(), 4, 0);
    }
    if (!m_run.periodClose)
        status("Updated GL Summary", 1);
    m_summaryEntries.clear();
}

// Uses the same two passes as the live stamping, since the audit number written here is part of
// the key being walked. Records of other clients or sources are left alone.
void CGlUpdate::StampReconcileByDate() {
    if (!m_reconcile)
        return;
    status("Scanning GL Reconcile...");
    CProceduralRecord& r = glreconcile_record();
    const char source = static_cast<char>('0' + SourceNumber());
    char key[64] = {};
    // The blank audit number, then the lowest address of a duplicates key.
    char target[16] = {};
    std::memset(target, ' ', 4);
    std::vector<long> stamp;
    long n = 0;
    for (long address = GTEKEY(GLRECONCILE_AUDIT_KEY, target, key); address != 0;
         address = NXTKEY(GLRECONCILE_AUDIT_KEY, key)) {
        if (std::string(key, 4) != "    ")
            break;
        r.address = address;
        r.unpack(1);
        closeout_postStatus(1, num_printf("Scanning GL Reconcile... %ld", ++n).c_str(), 4, 0);
        if (trimmed(r.slot(GLR_SOURCE_CLIENT)) != Client() || r.slot(GLR_SOURCE_MODULE)[0] != source)
            continue;
        if (InRange(r.slot(GLR_ENTRY_DATE)))
            stamp.push_back(address);
    }
    for (long address : stamp) {
        r.address = address;
        r.unpack(1);
        setSlot(r.slot(GLR_AUDIT), AuditText());
        setSlot(r.slot(GLR_FISCAL_PERIOD), FiscalPeriodText());
        setSlot(r.slot(GLR_FISCAL_YEAR), FiscalYearText());
        glreconcile_saveRecord(0);
    }
    status("Updated GL Reconcile", 1);
}

// Rebuilds the lines file without the deleted and the posted lines, then replaces it whole.
// m_marked must be sorted for the binary search. Lines outside the date range or without a valid
// account are kept for a later update.
bool CGlUpdate::PackLines() {
    if (m_count == 0 && m_marked.empty())
        return true;
    const int size = m_files.recordSize;
    std::vector<unsigned char> r(static_cast<size_t>(size));
    std::string records;
    long kept = 0;
    for (long n = 1; n <= m_count && m_lines.readSlot(static_cast<int>(n), r.data()); ++n) {
        if (std::memcmp(r.data(), kDeleted, 5) == 0 || std::binary_search(m_marked.begin(), m_marked.end(), n))
            continue;
        records.append(reinterpret_cast<const char*>(r.data()), r.size());
        ++kept;
    }
    std::string bytes = std::to_string(kept) + "\n0\n";
    if (kept > 0) {
        // The header fills a whole record slot, so line n starts at n times the record size: two
        // kept lines of 44 bytes make a file of 132. With nothing kept, the bare header is
        // written.
        bytes.resize(static_cast<size_t>(size), '\0');
        bytes += records;
    }
    std::string error;
    if (!groupfile_replace(m_files.lines, bytes, &error)) {
        msg_box("Could not write " + m_files.lines + "\n\n" + error, "GL Update");
        return false;
    }
    m_count = kept;
    m_marked.clear();
    return true;
}

// Needs a successful Open. Posts by account, stamps the related files, writes the log and headers,
// and packs the lines file, all between beginning and committing the group. Returns 1 once
// committed, even if some accounts had no valid target, and 0 when the update was aborted or the
// commit failed.
int CGlUpdate::Run(const GlUpdateRun& run) {
    m_run = run;
    m_run.periodClose = m_periodClose;
    m_failed = false;
    m_marked.clear();
    m_notPosted.clear();
    m_summaryEntries.clear();
    const GlUpdateBranch& branch = branches()[static_cast<size_t>(m_module)];
    // Entries already read for Scan are used again; they are read here only when the caller has
    // not done so.
    if (m_entries.empty() && m_count > 0)
        ReadEntries();
    isam_beginGroup();
    closeout_postProgress(1, 0, static_cast<int>(std::max<long>(m_count, 1)));
    status("Updating...");

    // The counted lines of each account, summed; an account's lines are marked only when
    // their sum was posted.
    std::vector<long> marked;
    size_t i = 0;
    size_t lastGroupStart = m_entries.size();
    // Finds the last entry in range, which identifies the last account that has something to post.
    // With none in range the index stays past the end and matches nothing.
    for (size_t k = 0; k < m_entries.size(); ++k)
        if (InRange(m_entries[k].date))
            lastGroupStart = k;
    while (i < m_entries.size()) {
        const std::string account = m_entries[i].account;
        double sum = 0;
        std::vector<long> lines;
        size_t j = i;
        bool last = false;
        for (; j < m_entries.size() && m_entries[j].account == account; ++j) {
            closeout_postProgress(1, -1, 0);
            // Lines out of range are neither summed nor marked, so the pack leaves them in the
            // file.
            if (!InRange(m_entries[j].date))
                continue;
            sum += m_entries[j].amount;
            lines.push_back(m_entries[j].record);
            if (j == lastGroupStart)
                last = true;
        }
        i = j;
        if (lines.empty())
            continue;
        if (last && std::fabs(sum) < kNegligible)
            continue;
        // One posting covers all of an account's counted lines: 100, 250 and -50 go out as a
        // single 300.
        if (PostAccount(account, m_run.substitute, sum))
            marked.insert(marked.end(), lines.begin(), lines.end());
        else
            m_notPosted.push_back(account.empty() ? std::string("(blank)") : account);
    }

    // The marks live in memory and reach the lines file with its pack, one whole-file
    // replacement: the kit's recovery then never meets a file both patched and replaced.
    std::vector<unsigned char> r(static_cast<size_t>(m_files.recordSize));
    // The numbers were gathered in account order, but the binary search in PackLines needs them
    // ascending.
    std::sort(marked.begin(), marked.end());
    m_marked = marked;
    for (long n : marked) {
        if (branch.stampLine && m_lines.readSlot(static_cast<int>(n), r.data()))
            branch.stampLine(*this, r.data());
    }
    MarkDetail();
    if (branch.stampLive && !m_periodClose)
        branch.stampLive(*this);
    if (m_gllive)
        StampGlLive();
    if (!m_run.periodClose && m_reconcile && branch.stampReconcile)
        branch.stampReconcile(*this);
    closeout_postProgress(1, static_cast<int>(std::max<long>(m_count, 1)), 0);
    if (!m_run.periodClose) {
        status("Update Complete", 3);
        // The log call is not given a module, so the current one is switched for its duration and
        // then put back.
        const int saved = g_closeout.currentModule;
        g_closeout.currentModule = m_module;
        if (!closeout_writeLogEntry('G', m_run.audit, m_run.rangeStart.c_str(), m_run.rangeEnd.c_str()))
            m_failed = true;
        g_closeout.currentModule = saved;
    }
    // For a period close this is where the batch counts are first written, since WriteTransaction
    // held them back.
    WriteBatchHeaders();
    if (!m_detail.writeHeader(std::to_string(m_detailCount) + "\n" + std::to_string(m_detailSecond) + "\n"))
        m_failed = true;
    // Comes after stampLine has read its lines, because packing renumbers the slots.
    if (!PackLines())
        m_failed = true;
    if (m_failed) {
        isam_abortGroup();
        msg_box("The GL update could not be written; nothing was posted", "GL Update");
        return 0;
    }
    if (isam_commitGroup() != 0) {
        msg_box("The GL update could not be written; nothing was posted", "GL Update");
        return 0;
    }
    // Record numbers from before the pack no longer fit the file, so another Run has to read the
    // entries anew.
    m_entries.clear();
    if (!m_notPosted.empty()) {
        std::string names;
        for (const std::string& a : m_notPosted)
            names += (names.empty() ? "" : ", ") + a;
        msg_box(num_printf("Not posted, no valid account: %s", names.c_str()), "GL Update");
    }
    return 1;
}
