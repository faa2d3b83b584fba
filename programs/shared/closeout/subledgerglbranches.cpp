/*
 * Supplies the parts of the GL update that differ between receivables, payables and inventory,
 * each as a GlUpdateBranch of callbacks. The callbacks of one branch share their open tables
 * through a shared pointer, so open has to succeed before any stamping, and close releases the
 * tables again. Receivables and payables mark the source records that each batch line names, while
 * inventory has no batch lines here and marks live records by date. The mark is the update's audit
 * number with its fiscal period and year. With reconciling on, the receivables branch also stamps
 * deposit entries and refreshes the totals of cash not yet deposited.
 */
#include "subledgerglbranches.h"

#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "gllive.h"
#include "glmast.h"
#include "glrecords.h"
#include "invmop.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "privatefile.h"
#include "session.h"
#include "sessionenvironment.h"
#include "subledgerframe.h"
#include "subledgerlayouts.h"
#include "text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Kit numbers of the update's receivables, payables and inventory files.
enum {
    // Each block is a data file number followed by its key numbers, formed by CSubledgerTable as
    // the first number plus the key's index. A new key must not run into the next block: the six
    // keys of the inventory live file end at 326, below 330.
    UPD_ARLIVE_FILE = 300,  // 301, 302
    UPD_ARCASH_FILE = 303,  // 304 to 307
    UPD_APLIVE_FILE = 310,  // 311 to 314
    UPD_INVLIVE_FILE = 320, // 321 to 326
    UPD_INVSTMAS_FILE = 330, // 331 to 333
    UPD_GLMAST_FILE = 340,   // 341, 342
};

// Byte offsets into a binary batch line. The account fills the first 8 bytes, a 4-byte record
// number of the live record stands at 32, and for receivables the record number of the live cash
// at 36.
constexpr int kLineRecordAt = 32;
constexpr int kLineCashAt = 36;
constexpr int kLineAccountWidth = 8;
// Bounds both the sums kept per group and the number of group names read.
constexpr int kRecGroups = 9;

void status(const char* text, int hold = 0) {
    closeout_postStatus(1, text, 4, hold);
}

// Copied byte by byte because the number need not be aligned within the line. It is read in the
// machine's own byte order.
std::int32_t intAt(const unsigned char* line, int at) {
    std::int32_t v = 0;
    std::memcpy(&v, line + at, sizeof v);
    return v;
}

std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

// Fields are numbered from 1, so 0 means that the layout has no field of that name.
int fieldNamed(const FieldTable& table, const char* name) {
    for (int f = 1; f <= table.fieldCount; ++f)
        if (std::strcmp(table.fields[f].name, name) == 0)
            return f;
    return 0;
}

// The record the line names (its record number), read into the table; false when the line
// names none or the record is not there.
bool readNamed(CSubledgerTable& t, std::int32_t number, int length) {
    if (number <= 0)
        return false;
    // The line holds a record number and the kit wants a byte address: with records of 200 bytes,
    // record 3 is at 600. The length passed must therefore be that of the table's own layout.
    t.SetRecordAddress(static_cast<long>(number) * length);
    t.ReadRecord();
    return t.IsValidRecord(false);
}

// Saves the whole current record, including fields the caller set just before, so those need no
// write of their own. A refused write is reported to the update through Fail.
void stampAudit(CSubledgerTable& t, CGlUpdate& u, int audit, int period, int year) {
    t.SetField(audit, u.AuditText().c_str());
    t.SetField(period, u.FiscalPeriodText().c_str());
    t.SetField(year, u.FiscalYearText().c_str());
    if (!t.WriteRecord(false))
        u.Fail();
}

// The company file's account the substitute dialog offers (line 3).
std::string companyAccount(const CompanyLines& lines) {
    return trimmed(lines.line(3).c_str());
}

// Shared by the callbacks of the receivables branch. The headers and groups are filled only when
// reconciling is on, so code that uses the headers must run only then.
struct ArFiles {
    std::unique_ptr<CSubledgerTable> live, cash;
    InvMopTable methods;
    std::vector<std::string> groups;
    std::unique_ptr<CGlReconHeaderFile> headers;
};

// Stamps the reconcile entries of the receivables' deposits whose live cash has been posted.
void stampDeposits(CGlUpdate& u, ArFiles& f) {
    // Works in three passes: index the live cash by deposit audit number, look through the
    // unstamped reconcile entries for those whose deposit is in that index, then stamp the ones
    // found.
    status("Creating temporary deposit index...");
    char name[64];
    // The user id in the name keeps the files of different users apart.
    std::snprintf(name, sizeof name, "qortmpidx.%d", g_session.userId);
    const std::string folder = session_privateFolder();
    std::vector<std::pair<std::string, long>> entries;
    CSubledgerTable& cash = *f.cash;
    char found[CQOR_CtreeDB::kKeyPart + 8];
    for (long a = FRSKEY(cash.KeyNumber(1), found); a != 0; a = NXTKEY(cash.KeyNumber(1), found)) {
        cash.SetRecordAddress(a);
        cash.ReadRecord();
        if (std::atoi(cash.GetField(ARC_METHOD)) == 2)
            continue;
        // Keyed as the reconcile entries name them ("%-6ld"), so "000044" and "44" meet.
        const std::string audit = trimmed(cash.GetField(ARC_DEPOSIT_AUDIT));
        // Cash without a deposit audit number belongs to no deposit an entry could name.
        if (audit.empty())
            continue;
        char key[16];
        std::snprintf(key, sizeof key, "%-6ld", std::atol(audit.c_str()));
        // Entries are added in the order of the cash file's first key, and that order decides
        // which record stands for a deposit made up of several receipts.
        entries.push_back({key, a});
    }
    CTempDepositIndex index;
    if (folder.empty() || !index.Create(folder + "/" + name, std::move(entries))) {
        msg_box("Temporary Index");
        std::exit(1);
    }
    status("Scanning GL Reconcile...");
    CProceduralRecord& r = glreconcile_record();
    const char source = static_cast<char>('0' + MODULE_AR);
    char key[64] = {};
    // The blank audit number, then the lowest address of a duplicates key.
    char target[16] = {};
    std::memset(target, ' ', 4);
    std::vector<long> stamp;
    long n = 0;
    for (long address = GTEKEY(GLRECONCILE_AUDIT_KEY, target, key); address != 0;
         address = NXTKEY(GLRECONCILE_AUDIT_KEY, key)) {
        // Entries with a blank audit number lie together in the key, so the first other value ends
        // the search.
        if (std::string(key, 4) != "    ")
            break;
        r.address = address;
        r.unpack(1);
        closeout_postStatus(1, num_printf("Scanning GL Reconcile... %ld", ++n).c_str(), 4, 0);
        // The reconcile file is shared, so entries of other clients and other modules are passed
        // over.
        if (trimmed(r.slot(GLR_SOURCE_CLIENT)) != u.Client() || r.slot(GLR_SOURCE_MODULE)[0] != source)
            continue;
        char depositKey[16];
        // Formatted just like the index keys: a reference of "000044" becomes "44" and four
        // blanks, and finds the deposit stored under 44.
        std::snprintf(depositKey, sizeof depositKey, "%-6ld", std::atol(r.slot(GLR_REFERENCE)));
        const long cashAddress = index.Find(depositKey);
        if (cashAddress == 0)
            continue;
        cash.SetRecordAddress(cashAddress);
        cash.ReadRecord();
        if (trimmed(cash.GetField(ARC_GL_AUDIT)).empty())
            continue;
        // Only noted here. Stamping changes the audit number, which is the key being walked, and
        // would move the entry out from under the walk.
        stamp.push_back(address);
    }
    for (long address : stamp) {
        // The entry is read again because the record buffer still holds the last one scanned.
        r.address = address;
        r.unpack(1);
        text_copyBounded(r.slot(GLR_AUDIT), u.AuditText().c_str(), 41);
        text_copyBounded(r.slot(GLR_FISCAL_PERIOD), u.FiscalPeriodText().c_str(), 41);
        text_copyBounded(r.slot(GLR_FISCAL_YEAR), u.FiscalYearText().c_str(), 41);
        glreconcile_saveRecord(0);
    }
    status("Updated GL Reconcile", 1);
}

// The live cash not yet deposited, negated per reconciliation group and method of payment,
// into each group's active header.
void outstandingDeposits(CGlUpdate& u, ArFiles& f) {
    // Adds up the amounts in memory first, then writes them to the headers, so each header is
    // saved once however many receipts it covers.
    status("Scanning Outstanding Deposits...");
    CQOR_CtreeDB master;
    master.SetFile(UPD_GLMAST_FILE, "glmast");
    master.SetFieldTable(&kGlMasterRecord);
    master.AddKey(UPD_GLMAST_FILE + 1, &kGlMasterRecord.keys[1], "GL Account Key");
    const std::string& glFolder = g_closeout.folder[MODULE_GL];
    const std::string& glClient = g_closeout.client[MODULE_GL];
    if (!master.OpenFiles((glFolder + "/").c_str(), glClient.c_str())) {
        u.Fail();
        return;
    }
    // Looked up once by name, before the loop that needs it for each receipt.
    const int groupField = fieldNamed(kGlMasterRecord, "Account Group");
    // The account's group; -1 when the account is not in the chart.
    auto groupOf = [&](const std::string& account) -> int {
        char key[8];
        // The account is cut or filled to the key's seven characters: "1000" is searched as "1000"
        // and three blanks.
        std::snprintf(key, sizeof key, "%-7.7s", account.c_str());
        if (account.empty() || master.FindKey(UPD_GLMAST_FILE + 1, key) == 0)
            return -1;
        master.ReadRecord();
        return std::atoi(master.GetField(groupField));
    };
    // Limited to the size of the sums array, whatever the method table reports as its highest.
    const int methods = std::min(f.methods.highest, kInvMopMethods);
    // One larger in each direction, so group and method numbers, which start at 1, index it
    // directly. All sums begin at zero.
    std::array<std::array<double, kInvMopMethods + 1>, kRecGroups + 1> sums{};
    CSubledgerTable& cash = *f.cash;
    char found[CQOR_CtreeDB::kKeyPart + 8];
    for (long a = FRSKEY(cash.KeyNumber(3), found); a != 0; a = NXTKEY(cash.KeyNumber(3), found)) {
        cash.SetRecordAddress(a);
        cash.ReadRecord();
        // Either a deposit date or a deposit audit number shows that the cash has been deposited.
        if (!trimmed(cash.GetField(ARC_DEPOSIT_DATE)).empty() || !trimmed(cash.GetField(ARC_DEPOSIT_AUDIT)).empty())
            continue;
        // Cash without a GL audit number is not yet in the ledger and is left out; stampLine is
        // what gives a receipt that number.
        if (trimmed(cash.GetField(ARC_GL_AUDIT)).empty())
            continue;
        int group = groupOf(trimmed(cash.GetField(ARC_BANK_ACCOUNT)));
        // A bank account that is not in the chart counts under the group of the substitute account
        // chosen for this run.
        if (group < 0)
            group = groupOf(u.RunValues().substitute);
        const int method = std::atoi(cash.GetField(ARC_METHOD));
        // Keeps both indexes inside the array. Cash in an account without a group from 1 to 9, or
        // with an unknown method, is not counted.
        if (group < 1 || group > kRecGroups || method < 1 || method > methods)
            continue;
        sums[static_cast<size_t>(group)][static_cast<size_t>(method)] += cash.GetFieldDouble(ARC_AMOUNT);
    }
    master.CloseFiles();
    CGlReconHeaderFile& headers = *f.headers;
    // Groups count from 1 and their names from 0, so group 3 has the name at index 2. A blank name
    // means the group is not in use.
    for (int g = 1; g <= kRecGroups && g <= static_cast<int>(f.groups.size()); ++g) {
        if (trimmed(f.groups[static_cast<size_t>(g - 1)].c_str()).empty())
            continue;
        glreconheader_getActive(headers, g);
        char key[16];
        // Group 3 is looked up as "03ACTIVE". A group whose header is still not found after
        // glreconheader_getActive is skipped.
        std::snprintf(key, sizeof key, "%02dACTIVE", g);
        if (headers.FindKey(GLRECONHEADER_ID_KEY, key) == 0)
            continue;
        headers.ReadRecord();
        for (int k = 1; k <= methods; ++k) {
            char text[40];
            // The sums are in cents and are stored negated in whole units: 12550 and 2450 add up
            // to 15000 and are written as -150. Methods without cash are written too, so a figure
            // from an earlier run does not remain.
            num_formatTrimmed(text, num_roundCents(-sums[static_cast<size_t>(g)][static_cast<size_t>(k)] * 0.01));
            headers.SetField(GRH_NONDEPOSITED_1 + k - 1, text);
        }
        if (!headers.WriteRecord(false))
            u.Fail();
    }
    status("Updated Outstanding Deposits", 1);
}

} // namespace

// A line's position is its group number, so blank lines are kept. A missing file stands for the
// single group "Bank", while an empty one gives no groups.
std::vector<std::string> glrecgroups_read(const std::string& glFolder, const std::string& glClient) {
    std::ifstream in(glFolder + "/glrecgroups." + glClient, std::ios::binary);
    if (!in)
        return {"Bank"};
    std::vector<std::string> groups;
    std::string line;
    // The count is tested before the read, so nothing after the ninth line is taken.
    while (groups.size() < kRecGroups && std::getline(in, line)) {
        // Removes the carriage return that getline leaves on lines ending in CR LF.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        groups.push_back(line.substr(0, 40));
    }
    return groups;
}

CTempDepositIndex::~CTempDepositIndex() {
    // The path is set only once the file has been created, so this object removes no file it did
    // not make.
    if (!m_path.empty())
        ::unlink(m_path.c_str());
}

// Builds the index twice, as a sorted list in memory that Find searches and as a file of 10-byte
// records, six for the key and four for the address.
bool CTempDepositIndex::Create(const std::string& path, std::vector<std::pair<std::string, long>> entries) {
    // The user's own folder: a file left by an earlier run of this user goes first.
    const int fd = private_createFile(path, 0600);
    if (fd < 0)
        return false;
    // Set before anything is written, so the file is removed later even when the write fails.
    m_path = path;
    // A stable sort keeps equal keys in the order they were added, which makes the duplicate test
    // below keep the first record of each deposit.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_entries.clear();
    std::string bytes;
    for (auto& e : entries) {
        if (!m_entries.empty() && m_entries.back().first == e.first)
            continue; // a unique key: the first record of a deposit audit number
        m_entries.push_back(e);
        bytes += e.first.substr(0, 6);
        const std::int32_t address = static_cast<std::int32_t>(e.second);
        bytes.append(reinterpret_cast<const char*>(&address), sizeof address);
    }
    // A partial write counts as a failure, and the descriptor is closed either way.
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    return written;
}

long CTempDepositIndex::Find(const std::string& key) const {
    // The binary search depends on the order Create left. A result of 0 means not found, as with
    // the kit's own record addresses.
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                               [](const auto& e, const std::string& k) { return e.first < k; });
    return it != m_entries.end() && it->first == key ? it->second : 0;
}

// The lambdas outlive this function, so each holds its own share of the file set, which goes when
// the last of them does.
GlUpdateBranch closeout_arGlBranch() {
    auto files = std::make_shared<ArFiles>();
    GlUpdateBranch b;
    b.batchStems = {"artr"};
    b.open = [files](CGlUpdate& u) {
        files->live = std::make_unique<CSubledgerTable>(UPD_ARLIVE_FILE, "arlivmas", kArLiveRecord,
                                                        std::initializer_list<const char*>{"AR Live Key", "AR Live Cust+Invoice Key"},
                                                        "AR Live");
        files->cash = std::make_unique<CSubledgerTable>(
            UPD_ARCASH_FILE, "arlicash", kArCashRecord,
            std::initializer_list<const char*>{"AR Live Cash Key", "AR Live Cash Cust+Invoice Key",
                                               "AR Live Cash Date+Audit Key", "AR Live Cash Date+Invoice Key"},
            "AR Live Cash");
        // The cash file is opened only after the live file was. When either fails, the tables
        // opened so far stay in the set for close to release.
        if (!files->live->Open(u.Folder(), u.Client(), true,
                               "AR Live record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data") ||
            !files->cash->Open(u.Folder(), u.Client(), true,
                               "AR Live Cash record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data"))
            return false;
        // The methods of payment come from the inventory client and limit the columns
        // outstandingDeposits fills.
        invmop_loadTable(g_closeout.folder[MODULE_INV], g_closeout.client[MODULE_INV], files->methods);
        // Without reconciling, the headers pointer stays null, and close allows for that.
        if (u.ReconcileOn()) {
            const std::string& glFolder = g_closeout.folder[MODULE_GL];
            const std::string& glClient = g_closeout.client[MODULE_GL];
            files->groups = glrecgroups_read(glFolder, glClient);
            files->headers = std::make_unique<CGlReconHeaderFile>();
            if (!files->headers->Open(glFolder, glClient))
                return false;
        }
        return true;
    };
    b.close = [files](CGlUpdate&) {
        // Each pointer is tested because open may have stopped partway. Resetting them lets the
        // branch be opened again with fresh tables.
        for (auto* t : {files->live.get(), files->cash.get()})
            if (t)
                t->CloseFiles();
        if (files->headers)
            files->headers->CloseFiles();
        files->live.reset();
        files->cash.reset();
        files->headers.reset();
    };
    // A line can name a live record, a cash record, both or neither. A number of 0 or less leaves
    // that table alone.
    b.stampLine = [files](CGlUpdate& u, const unsigned char* line) {
        if (readNamed(*files->live, intAt(line, kLineRecordAt), kArLiveLength))
            stampAudit(*files->live, u, ARL_GL_AUDIT, ARL_GL_PERIOD, ARL_GL_YEAR);
        if (readNamed(*files->cash, intAt(line, kLineCashAt), kArCashLength))
            stampAudit(*files->cash, u, ARC_GL_AUDIT, ARC_GL_PERIOD, ARC_GL_YEAR);
    };
    // The deposit entries are stamped first, then the totals are taken. Both use the tables and
    // headers from open, so this callback needs reconciling to have been on at that point.
    b.stampReconcile = [files](CGlUpdate& u) {
        stampDeposits(u, *files);
        outstandingDeposits(u, *files);
    };
    b.defaultAccount = [] { return companyAccount(g_closeout.arCompany.text); };
    return b;
}

GlUpdateBranch closeout_apGlBranch() {
    // A shared pointer to an empty unique pointer: the table is made only in open, yet the
    // callbacks captured earlier must all see it.
    auto live = std::make_shared<std::unique_ptr<CSubledgerTable>>();
    GlUpdateBranch b;
    b.batchStems = {"aptr"};
    b.open = [live](CGlUpdate& u) {
        *live = std::make_unique<CSubledgerTable>(
            UPD_APLIVE_FILE, "aplive", kApLiveRecord,
            std::initializer_list<const char*>{"APLive Date+ID Key", "APLive Vend+Invoice Key", "APLive Vendor+Date Key",
                                               "APLive Vend+Cheque Key"},
            "AP Live Transacations");
        return (*live)->Open(u.Folder(), u.Client(), true, "AP Live record Size is Incorrect (%d)(%d)- Call QOR");
    };
    b.close = [live](CGlUpdate&) {
        if (*live)
            (*live)->CloseFiles();
        live->reset();
    };
    // Only the live record is stamped here, as payables keep no separate cash file in this branch.
    // A line that names no valid record changes nothing.
    b.stampLine = [live](CGlUpdate& u, const unsigned char* line) {
        CSubledgerTable& t = **live;
        if (!readNamed(t, intAt(line, kLineRecordAt), kApLiveLength))
            return;
        // The line's own account, not the last one posted.
        std::string account(reinterpret_cast<const char*>(line), kLineAccountWidth);
        // Cuts the text at its first zero byte: "1000" followed by four zero bytes becomes "1000",
        // and an account that fills all eight bytes is kept whole.
        account.resize(std::strlen(account.c_str()));
        // Set before stampAudit, whose one write saves the account together with the stamp.
        t.SetField(APL_GL_ACCOUNT, trimmed(account.c_str()).c_str());
        stampAudit(t, u, APL_GL_AUDIT, APL_GL_PERIOD, APL_GL_YEAR);
    };
    b.stampReconcile = [](CGlUpdate& u) { u.StampReconcileByDate(); };
    b.defaultAccount = [] { return companyAccount(g_closeout.apCompany.text); };
    return b;
}

// Sets no batch stems and no line callback. Instead stampLive finds the records by itself: those
// with a blank audit number and a date within the update's range.
GlUpdateBranch closeout_invGlBranch() {
    struct InvFiles {
        std::unique_ptr<CSubledgerTable> live, counts;
    };
    auto files = std::make_shared<InvFiles>();
    GlUpdateBranch b;
    b.open = [files](CGlUpdate& u) {
        files->live = std::make_unique<CSubledgerTable>(
            UPD_INVLIVE_FILE, "invlive", kInvLiveRecord,
            std::initializer_list<const char*>{"INVLive SysDate+ID Key", "INVLive Invoice Key", "INVLive Invoice Cust Key",
                                               "INVLive Order Cust Key", "INVLive Cust+Date Key", "INVLive GL Audit"},
            "INVLive Master");
        files->counts = std::make_unique<CSubledgerTable>(
            UPD_INVSTMAS_FILE, "invstmas", kStockCountRecord,
            std::initializer_list<const char*>{"SC Transaction Part+Date Key", "SC Transaction ID Key",
                                               "SC Transaction GL Audit"},
            "SC Transaction Master");
        // The live file is opened without a length check, as no message is given for it. The stock
        // counts are opened only when the live file was.
        return files->live->Open(u.Folder(), u.Client(), true, nullptr) &&
               files->counts->Open(u.Folder(), u.Client(), true,
                                   "Stock Count record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data");
    };
    b.close = [files](CGlUpdate&) {
        for (auto* t : {files->live.get(), files->counts.get()})
            if (t)
                t->CloseFiles();
        files->live.reset();
        files->counts.reset();
    };
    b.stampLive = [files](CGlUpdate& u) {
        // The records without an audit number come first in the audit key; the walk stops at
        // the first that has one.
        auto walk = [&](CSubledgerTable& t, int key, int width, int audit, int period, int year, int date,
                        int account) {
            // Addresses are gathered first, because a stamped record leaves the blank part of the
            // audit key and would upset the walk over it.
            std::vector<long> chosen;
            char found[CQOR_CtreeDB::kKeyPart + 8];
            const std::string blank(static_cast<size_t>(width), ' ');
            // The whole key's length: the blank audit number, then the lowest address.
            std::string target = blank + std::string(4, '\0');
            for (long a = GTEKEY(t.KeyNumber(key), target.data(), found); a != 0; a = NXTKEY(t.KeyNumber(key), found)) {
                if (std::string(found, static_cast<size_t>(width)) != blank)
                    break;
                t.SetRecordAddress(a);
                t.ReadRecord();
                // Records outside the range keep their blank audit number, so a later update whose
                // range covers them can still pick them up.
                if (u.InRange(trimmed(t.GetField(date))))
                    chosen.push_back(a);
            }
            for (long a : chosen) {
                t.SetRecordAddress(a);
                t.ReadRecord();
                // Field 0 means there is no account to clear. The emptied account is saved by the
                // write in stampAudit.
                if (account)
                    t.SetField(account, "");
                stampAudit(t, u, audit, period, year);
            }
        };
        status("Updating INV Live...");
        // The sixth key is the live file's audit key, with 4 characters of audit number. The stock
        // counts below use their third key, where it takes 5, so the width must match the key for
        // the blank comparison to work.
        walk(*files->live, 6, 4, IVL_GL_AUDIT, IVL_GL_PERIOD, IVL_GL_YEAR, IVL_DATE, IVL_GL_ACCOUNT);
        status("Updated INV Live", 1);
        status("Updating Stock Counts...");
        walk(*files->counts, 3, 5, STC_AUDIT, STC_GL_PERIOD, STC_GL_YEAR, STC_DATE, 0);
        status("Updated Stock Counts", 1);
    };
    b.defaultAccount = [] { return companyAccount(g_closeout.invCompany.text); };
    return b;
}
