/*
 * Lists an employee's posted payments and undoes a chosen one by writing its opposite beside it,
 * while running totals are corrected in place. Open must succeed first; ListPayments then gives
 * rows whose record number is what Reverse expects. Reverse makes its checks under a lock on the
 * employee's master record and then does its writing inside one isam group, committed or aborted
 * as a whole. The steps share a Payment, and they also share the global record slots of the
 * payroll files, so a step reads a record again before changing it.
 */
#include "paymentreversal.h"

#include "datetext.h"
#include "dberror.h"
#include "deductiondefinition.h"
#include "gllive.h"
#include "isam.h"
#include "lockadvisefile.h"
#include "msgseam.h"
#include "numtext.h"
#include "payadepb.h"
#include "paygl.h"
#include "payjobm.h"
#include "paymast.h"
#include "payname.h"
#include "payytd.h"
#include "session.h"
#include "sessionenvironment.h"
#include "taxtable.h"
#include "text.h"
#include "workrecord.h"
#include "textcase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <tuple>

// Above zero, this step number is armed through isam_setCrashAt just before the group starts and
// disarmed after it. s_steps takes the group's step count after a commit, and also after a failure
// when a crash step was armed.
long CPaymentReversal::s_crashStep = 0;
long CPaymentReversal::s_steps = 0;

namespace {

constexpr int kPayrollModule = 5;
// The byte at 628 tells the kinds of summary record apart: 'D' is a reversal, 'Y' an automatic
// deposit, and the rest are handled as cheques. The amounts are doubles from byte 20 up to it,
// (628 - 20) / 8 = 76 of them.
constexpr int kSummaryKindAt = 628;
constexpr int kSummaryAmountsFrom = 20;
constexpr int kCostAccountField = 20;
constexpr int kLiveChequeType = 19;
constexpr int kLiveCppEarnings = 23;
constexpr int kLiveInsurableHours = 27;
constexpr int kLiveInsurableEarnings = 28;
constexpr int kLiveCurrentMonth = 9, kLiveCurrentYear = 10, kLiveAudit = 11, kLivePeriod = 12, kLiveYear = 13,
              kLiveComputer = 14, kLiveUser = 15;
// The values index g_payrollGlAccounts.byNumber, starting at 1 for the bank and ending at 8 for
// the vacation accrual. A new name put in the middle would shift the accounts after it.
enum { kBank = 1, kFedTax, kCpp, kEi, kTb, kEmployer, kAdvances, kVacationAccrual };

const char* account(int n) {
    return g_payrollGlAccounts.byNumber[n];
}

// Amounts are sums of doubles, so a tiny remainder of arithmetic has to count as nothing.
bool isZero(double v) {
    return std::fabs(v) < 0.000001;
}

// Up to 128 bytes go into the slot, so the target must be at least that large.
void setSlot(char* slot, const std::string& text) {
    text_copyBounded(slot, text.c_str(), 128);
}

// A zero stays as it was: a reversal holds the same bytes as the payment where nothing was paid.
double negated(double v) {
    // Plain negation would turn 0.0 into -0.0, which compares equal but has another sign bit.
    return v == 0 ? v : -v;
}

// A number text negated with the decimals it had; an empty text stays empty.
std::string negatedText(const char* text) {
    // Trailing blanks go first because the decimals are counted from the point to the end of the
    // text. "125.50" has its point at 3 and a length of 6, hence 2 decimals and "-125.50"; "7"
    // gives "-7". A zero such as "  0.00" comes back as "0.00", without a sign.
    std::string t = text_trimmedRight(text);
    size_t first = t.find_first_not_of(' ');
    if (first == std::string::npos)
        return t;
    double v = num_parse(t.c_str());
    if (v == 0)
        return t.substr(first);
    size_t point = t.find('.');
    int decimals = point == std::string::npos ? 0 : static_cast<int>(t.size() - point - 1);
    return num_fixed(-v, decimals);
}

std::string longDate(const std::string& date) {
    char text[16];
    text_copyBounded(text, date.c_str(), sizeof text);
    date_toLongForm(text, 0);
    return text;
}

double imageDouble(const unsigned char* image, int at) {
    // The doubles start at byte 20, which is not a multiple of 8, so they are copied out rather
    // than read through a pointer.
    double v;
    std::memcpy(&v, image + at, sizeof v);
    return v;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

} // namespace

// What one reversal knows of its payment, handed from step to step. Reverse fills the identity and
// the summary image, the cheque history step the live fields, and the last two sums grow while the
// ledger and costing lines are written.
struct CPaymentReversal::Payment {
    std::string employee;
    long record = 0; // in "paysumty"
    unsigned char image[kPaySummaryRecordSize] = {};
    PaySummaryRecord s;
    long master = 0;
    std::string costAccount;
    // From the cheque history, when it holds the payment.
    bool hasLive = false;
    // Both addresses are needed later, to leave the payment and its own reversal out of the year's
    // sum of CPP earnings.
    long liveAddress = 0, newLiveAddress = 0;
    std::string transactionDate, payPeriodDate, chequeType, newLiveId;
    double insurableHours = 0, insurableEarnings = 0;
    // Taken out of the cost account's batch line: the job-costed pay and the allowances.
    double jobTotal = 0, takenBack = 0;
};

CPaymentReversal::CPaymentReversal(ReversalOptions options) : m_options(std::move(options)) {
    // File names are appended straight to the folder, so it must end in a slash. An empty folder
    // stays empty.
    if (!m_options.dataFolder.empty() && m_options.dataFolder.back() != '/')
        m_options.dataFolder += '/';
}

CPaymentReversal::~CPaymentReversal() {
    Close();
}

void CPaymentReversal::Status(const std::string& text) {
    if (m_options.status)
        m_options.status(text);
}

// Closing first lets Open be called again on an object that is already open. m_problem holds the
// reason after a failure, and m_problemShown is set when it was the client's own opening that
// failed.
bool CPaymentReversal::Open() {
    Close();
    m_problem.clear();
    m_problemShown = false;
    if (!m_client.Open(m_options.dataFolder, m_options.client, &m_problem)) {
        m_problemShown = true;
        return false;
    }
    const char* folder = m_options.dataFolder.c_str();
    const char* client = m_options.client.c_str();
    m_live = std::make_unique<CPayrollLiveFile>();
    m_liveDetail = std::make_unique<CPayrollLiveDetailFile>();
    m_liveDetail->SetCreateWhenMissing(true);
    m_eiPeriods = std::make_unique<CEiPeriodFile>();
    if (!m_live->OpenFiles(folder, client) || !m_liveDetail->OpenFiles(folder, client) ||
        !m_eiPeriods->OpenFiles(folder, client)) {
        m_problem = "Could not open the cheque history files, Contact Tessaly Data";
        Close();
        return false;
    }
    m_glLive = false;
    m_reconcile = false;
    if (!m_options.payAlone) {
        std::string glFolder = m_options.glFolder;
        // A ledger folder of "/data/gl//" becomes "/data/gl", while "/" alone is kept. Without a
        // live ledger file for the client, m_glLive stays false and the reversal leaves out the
        // live entries.
        while (glFolder.size() > 1 && glFolder.back() == '/')
            glFolder.pop_back();
        if (!glFolder.empty() && fileExists(glFolder + "/gllive." + m_options.glClient)) {
            gllive_open(glFolder.c_str(), m_options.glClient.c_str());
            gllive_checkRecordSize();
            m_glLive = true;
        }
        if (m_options.glReconcile) {
            glreconcile_open(m_options.dataFolder.c_str(), client);
            glreconcile_checkRecordSize();
            m_reconcile = true;
        }
    }
    m_open = true;
    return true;
}

// The two flags tell which of the global ledger files this object opened. Pointers and flags are
// cleared here, so a repeated call, such as the destructor's after an explicit Close, does not
// close them twice.
void CPaymentReversal::Close() {
    m_files.Abandon();
    if (m_live)
        m_live->CloseFiles();
    if (m_liveDetail)
        m_liveDetail->CloseFiles();
    if (m_eiPeriods)
        m_eiPeriods->CloseFiles();
    m_live.reset();
    m_liveDetail.reset();
    m_eiPeriods.reset();
    if (m_glLive)
        gllive_close();
    if (m_reconcile)
        glreconcile_close();
    m_glLive = m_reconcile = false;
    if (m_open)
        m_client.Close();
    m_open = false;
}

// The employee found stays unpacked in the global paymast slots, replacing what was there. No lock
// is taken, and shown may be null when just the existence matters.
bool CPaymentReversal::LookUpEmployee(const std::string& employee, std::string* shown) {
    long address = EQLKEY(PAYMAST_ACCOUNT_KEY, employee.c_str());
    if (address == 0)
        return false;
    paymast_record().address = address;
    paymast_unpackFields(1);
    if (shown) {
        char text[640];
        std::snprintf(text, sizeof text, "%s\n%s\n%s   %s\n%s", paymast_field(1), paymast_field(2), paymast_field(3),
                      paymast_field(4), paymast_field(5));
        *shown = text;
    }
    return true;
}

// Leaves the reason in m_problem and shows nothing itself, so that Reverse can give back its lock
// before a message box waits for the user.
bool CPaymentReversal::OpenSummaryFiles() {
    // The pay run makes these; without one a reversal would be written in part.
    for (CPayRunFiles::File f : {CPayRunFiles::SummaryMonth, CPayRunFiles::SummaryYear, CPayRunFiles::Costing,
                                 CPayRunFiles::GlBatch}) {
        std::string path = m_options.dataFolder + CPayRunFiles::FileName(f, m_options.client);
        if (!fileExists(path)) {
            m_problem = "Could not open " + path;
            return false;
        }
    }
    if (m_files.Open(m_options.dataFolder, m_options.client) != CPayRunFiles::Opened) {
        m_problem = m_files.Problem();
        return false;
    }
    return true;
}

// A reversal is a copy of its payment with the amounts negated and the kind changed, so employee,
// cheque number and cheque date still match the payment. The number alone would not do, as it can
// be used again.
bool CPaymentReversal::isAlreadyReversed(const std::string& employee, long cheque, const std::string& payDate) {
    unsigned char image[kPaySummaryRecordSize];
    for (long n = 1; n <= m_files.Count(CPayRunFiles::SummaryYear); ++n) {
        if (!m_files.Read(CPayRunFiles::SummaryYear, n, image) || image[kSummaryKindAt] != 'D')
            continue;
        PaySummaryRecord s = paysummary_unpack(image);
        if (s.employee == employee && s.chequeNumber == cheque && s.chequeDate == payDate)
            return true;
    }
    return false;
}

std::vector<ReversalRow> CPaymentReversal::ListPayments(const std::string& employee) {
    std::vector<ReversalRow> rows;
    Status("Scanning...");
    if (!OpenSummaryFiles()) {
        Status("");
        msg_box(m_problem);
        return rows;
    }
    std::vector<std::pair<ReversalRow, std::string>> payments;
    // A reversal is appended after its payment, so whether a payment is still open is known only
    // when the whole file has been read. Both kinds are collected in one pass and compared
    // afterwards.
    std::set<std::tuple<std::string, long, std::string>> reversed;
    unsigned char image[kPaySummaryRecordSize];
    for (long n = 1; n <= m_files.Count(CPayRunFiles::SummaryYear); ++n) {
        if (!m_files.Read(CPayRunFiles::SummaryYear, n, image))
            continue;
        PaySummaryRecord s = paysummary_unpack(image);
        if (s.employee != employee)
            continue;
        if (image[kSummaryKindAt] == 'D') {
            reversed.emplace(s.employee, s.chequeNumber, s.chequeDate);
            continue;
        }
        ReversalRow row;
        row.record = n;
        row.employee = s.employee;
        row.cheque = s.chequeNumber;
        row.payDate = s.chequeDate;
        row.department = s.department;
        row.gross = s.gross;
        row.net = s.net;
        row.cpp = s.cpp;
        row.ei = s.ei;
        row.deposit = image[kSummaryKindAt] == 'Y';
        payments.emplace_back(row, longDate(s.chequeDate));
    }
    m_files.Abandon();
    for (auto& [row, date] : payments) {
        if (reversed.count({row.employee, row.cheque, row.payDate}))
            continue;
        rows.push_back(row);
    }
    // The rows are ordered by the long form of the date, not the stored one. The stable sort keeps
    // payments of the same day in file order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ReversalRow& a, const ReversalRow& b) { return longDate(a.payDate) < longDate(b.payDate); });
    // A reversal that committed before its stub was renamed: the rename is finished now.
    for (const auto& [employeeNumber, cheque, date] : reversed)
        renameStubPdf(employeeNumber, date, cheque);
    Status("");
    return rows;
}

bool CPaymentReversal::isChequeCleared(const std::string& employee, long cheque) {
    char target[64] = {};
    // The key is the payroll module's 5 followed by the number left-aligned in seven places:
    // cheque 1234 gives "51234   ", eight characters. The search starts at the first key not below
    // it and goes on while those eight still match.
    std::snprintf(target, sizeof target, "5%-7ld", cheque);
    char key[64] = {};
    std::memcpy(key, target, 8);
    std::memset(key + 8, 0, 8);
    char found[64] = {};
    for (long a = GTEKEY(GLRECONCILE_REFERENCE_KEY, key, found); a != 0 && std::memcmp(found, target, 8) == 0;
         a = NXTKEY(GLRECONCILE_REFERENCE_KEY, found)) {
        CProceduralRecord& r = glreconcile_record();
        r.address = a;
        r.unpack(1);
        // Several entries can share the number, so the method, the employee and the year must
        // agree as well. A status other than "U" then counts as cleared.
        if (std::strcmp(r.slot(GLR_METHOD), "C") == 0 && employee == r.slot(GLR_VENDOR) &&
            std::strcmp(r.slot(GLR_CURRENT_YEAR), "N") != 0 && std::strcmp(r.slot(GLR_STATUS), "U") != 0)
            return true;
    }
    return false;
}

// Returns the record number, or 0 without touching *status, so the caller must give status a
// starting value.
long CPaymentReversal::chequeListEntry(const std::string& employee, long cheque, const std::string& payDate,
                                       char* status) {
    unsigned char image[kChequeListRecordSize];
    const std::string number = std::to_string(cheque);
    // The newest entry of the payment: a cheque number used again later is another cheque.
    for (long n = m_files.Count(CPayRunFiles::ChequeList); n >= 1; --n) {
        if (!m_files.Read(CPayRunFiles::ChequeList, n, image))
            continue;
        const ChequeListRecord c = chequelist_unpack(image);
        // The first six characters of the dates decide, so whatever follows them in either text
        // does not matter.
        if (c.chequeNumber == number && c.employee == employee && c.date.compare(0, 6, payDate, 0, 6) == 0) {
            *status = c.status;
            return n;
        }
    }
    return 0;
}

bool CPaymentReversal::cancelChequeListEntry(long record) {
    // Record 0 means the payment has no entry in the cheque list; that is no failure and must not
    // stop the reversal.
    if (record == 0)
        return true;
    unsigned char image[kChequeListRecordSize];
    if (!m_files.Read(CPayRunFiles::ChequeList, record, image))
        return false;
    // Just the status byte changes, to '2' for canceled; Reverse refuses a cheque whose byte is
    // '1', cashed.
    image[kChequeListStatusAt] = '2';
    return m_files.Rewrite(CPayRunFiles::ChequeList, record, image);
}

CPaymentReversal::Result CPaymentReversal::Reverse(const std::string& employee, long record) {
    m_done.clear();
    if (!m_open)
        return Refused;
    // The year-to-date record is required before anything else is done, because a later step
    // inside the group fails without it.
    if (EQLKEY(PAYYTD_KEY, employee.c_str()) == 0) {
        msg_box("Internal error 233 - Contact QOR", "Internal");
        return Refused;
    }
    const long master = EQLKEY(PAYMAST_ACCOUNT_KEY, employee.c_str());
    if (master == 0) {
        msg_box("Employee not found");
        return Refused;
    }
    // The lock is asked for without waiting, so a busy employee gives a message at once. From here
    // on, each return has to go through giveBack, or the employee would stay locked.
    if (LOKREC(PAYMAST_FILE, ISAM_LOCK_NOWAIT, master) != 0) {
        CLockAdviseFile advice;
        std::string user = advice.GetLockUser(m_options.client.c_str(), "paymast", master);
        char text[256];
        std::snprintf(text, sizeof text, "Employee Record is locked by another user (%s)", user.c_str());
        msg_box(text, "Locked");
        return Refused;
    }
    bool depositOpen = false;
    // Captures by reference, so it sees depositOpen as it is at the time of the call and abandons
    // the deposit batch only if it was opened. The refusals call it before their message, so no
    // other user waits on an open message box.
    auto giveBack = [&] {
        m_files.Abandon();
        if (depositOpen)
            payadepb_abandon();
        LOKREC(PAYMAST_FILE, ISAM_LOCK_FREE, master);
    };

    auto p = std::make_unique<Payment>();
    p->employee = employee;
    p->record = record;
    p->master = master;
    if (!OpenSummaryFiles()) {
        giveBack();
        msg_box(m_problem);
        return Refused;
    }
    // The record number comes from a list that may be out of date, so the record is read and
    // checked again under the lock. The order matters: the image must be read before it is
    // unpacked into p->s, and p->s must be filled before the reversal search uses it.
    if (!m_files.Read(CPayRunFiles::SummaryYear, record, p->image) ||
        (p->s = paysummary_unpack(p->image)).employee != employee || p->image[kSummaryKindAt] == 'D' ||
        isAlreadyReversed(employee, p->s.chequeNumber, p->s.chequeDate)) {
        giveBack();
        msg_box("Internal error 234 - Contact QOR", "Internal");
        return Refused;
    }
    const PaySummaryRecord& s = p->s;
    const bool autoDeposit = p->image[kSummaryKindAt] == 'Y';
    if (m_reconcile && !autoDeposit && isChequeCleared(employee, s.chequeNumber)) {
        giveBack();
        msg_box("Payment has already been cleared in the GL, cannot reverse", "Already Cleared");
        return Refused;
    }
    char listStatus = '0';
    // The status starts as '0' and keeps that value when the list does not hold the payment.
    const long listRecord = chequeListEntry(employee, s.chequeNumber, s.chequeDate, &listStatus);
    if (!autoDeposit && listRecord != 0 && listStatus == '1') {
        giveBack();
        msg_box("Cheque " + std::to_string(s.chequeNumber) +
                    " is marked Cashed in the cheque list, cannot reverse",
                "Already Cleared");
        return Refused;
    }
    long depositRecord = 0;
    if (m_client.DirectDeposit() && autoDeposit) {
        if (!payadepb_open(m_options.depositRetry)) {
            giveBack();
            msg_box("Another user is in Pay Employees or Auto Deposits");
            return Refused;
        }
        depositOpen = true;
        for (long n = 1; n <= payadepb_count(); ++n) {
            if (!payadepb_record(static_cast<int>(n), false))
                continue;
            const DepositBatchRecord& d = payadepb_current();
            // The fields are fixed arrays that may be full without a closing zero, so their length
            // is limited to the array.
            std::string who(d.employee, strnlen(d.employee, sizeof d.employee));
            if (who == employee && d.depositNumber == s.chequeNumber) {
                depositRecord = n;
                break;
            }
        }
        if (depositRecord != 0) {
            const DepositBatchRecord& d = payadepb_current();
            std::string submitted(d.submissionDate, strnlen(d.submissionDate, sizeof d.submissionDate));
            // An empty date or one of zeros converts to 0 and means not yet submitted. A submitted
            // deposit stops ordinary accounts; an internal one may go on after answering Yes,
            // which is choice 0, and that is logged.
            if (std::atol(submitted.c_str()) > 0) {
                if (!session_isInternalAccount()) {
                    giveBack();
                    msg_box("Auto deposit has been submitted, cannot reverse", "Auto Deposit");
                    return Refused;
                }
                if (msg_choose("Auto deposit has been submitted, reverse anyway ? (Warranty Void)", "Auto Deposit",
                               {"Yes", "No"}, 1) != 0) {
                    giveBack();
                    return Refused;
                }
                char note[160];
                std::snprintf(note, sizeof note, "Submitted auto deposit %d of %s reversed by %s (Warranty Void)",
                              d.depositNumber, employee.c_str(), g_session.user.c_str());
                debuglog_writeError(note, "", "", depositRecord, nullptr, 0);
                depositRecord = -depositRecord; // reversed, but a submitted deposit stays in the batch
            }
        }
    }

    Status("Updating...");
    m_deductionKinds.clear();
    // Taken once, so that the batch and detail lines of one reversal carry the same date even if
    // midnight passes meanwhile. The deduction rules are emptied above because they belong to the
    // payment reversed before.
    m_today = date_today();
    paymast_record().address = master;
    paymast_unpackFields(1);
    p->costAccount = paymast_field(kCostAccountField);

    if (s_crashStep > 0)
        isam_setCrashAt(s_crashStep);
    // From here to the commit the writes belong together. The steps are chained through good, so
    // the first one that fails skips the rest and leads to the abort.
    isam_beginGroup();
    bool good = true;
    // A submitted deposit has a negative number here and is passed over. Otherwise the employee
    // field is zeroed and marked "]]DEL", so a later search for employee and deposit number no
    // longer finds the entry.
    if (depositRecord > 0) {
        payadepb_record(static_cast<int>(depositRecord), false);
        DepositBatchRecord& d = payadepb_current();
        std::memset(d.employee, 0, sizeof d.employee);
        std::memcpy(d.employee, "]]DEL", 5);
        good = payadepb_record(static_cast<int>(depositRecord), true);
    }
    // The order is needed. The cheque history step finds the deduction rules and the cheque type;
    // the ledger step uses the rules and sums up takenBack; the year to date uses the cheque type;
    // and the costing step subtracts takenBack from the gross.
    good = good && reverseLiveTransaction(*p) && reverseGlDistribution(*p) && reverseYearToDate(*p) &&
           reverseSummaryAndCosting(*p);
    if (good && !autoDeposit && m_reconcile)
        glreconcile_addChequeReversal(*p);
    good = good && cancelChequeListEntry(listRecord);
    // The counters follow the last append to the pay run files, so they include the new records.
    good = good && m_files.WriteCounters();
    // The insurable hours, the earnings and the pay period date come from the cheque history; a
    // payment not found there has no week to correct.
    if (good && p->hasLive && !p->payPeriodDate.empty())
        reverseEiPeriod(*p);
    int rc = good ? isam_commitGroup() : (isam_abortGroup(), -1);
    if (s_crashStep > 0) {
        s_steps = isam_stepCount();
        isam_setCrashAt(0);
    }
    if (rc == 0) {
        s_steps = isam_stepCount();
    }
    // Success needs this too: the employee's lock outlives the commit and is freed here, before
    // the closing text is put together.
    giveBack();
    Status("");
    if (rc != 0) {
        msg_box("The payment could not be reversed, nothing of it was written", "Reverse");
        return Refused;
    }
    std::string reversedCopy;
    // A file's name is not part of the isam group, so the stub is renamed only once the commit has
    // held. An aborted reversal leaves it under its old name.
    if (p->hasLive && !p->transactionDate.empty())
        reversedCopy = renameStubPdf(employee, p->transactionDate, s.chequeNumber);
    m_done = std::string(autoDeposit ? "Deposit " : "Cheque ") + std::to_string(s.chequeNumber) +
             " of employee " + text_skipLeadingZeros(employee.c_str()) +
             " is reversed: the year to date, the job totals and the EI week no longer hold it";
    if (listRecord != 0)
        m_done += ", and the cheque list shows it Canceled";
    m_done += ".";
    if (!reversedCopy.empty())
        m_done += "\n\nIts pay stub copy is now " + reversedCopy;
    return Reversed;
}

bool CPaymentReversal::reverseLiveTransaction(Payment& p) {
    CPayrollLiveFile& live = *m_live;
    char key[32];
    // The key is the employee in five places and the cheque number left-aligned in seven: "00012"
    // and 345 give "00012345    ".
    std::snprintf(key, sizeof key, "%5.5s%-7ld", p.employee.c_str(), static_cast<long>(p.s.chequeNumber));
    for (long a = live.FindKey(CPayrollLiveFile::kEmpChqKey, key); a != 0;
         a = live.FindNextKey(CPayrollLiveFile::kEmpChqKey, key)) {
        live.ReadRecord(1);
        // The same number can occur on another date, or on a reversal written earlier, which has
        // "D" in field 6. Both are passed over.
        if (p.s.chequeDate == live.GetField(PL_DATE) && std::strcmp(live.GetField(6), "D") != 0) {
            p.hasLive = true;
            p.liveAddress = a;
            break;
        }
    }
    // A payment missing from the history is no error; the later steps then work from the summary
    // record alone.
    if (!p.hasLive)
        return true;
    live.SetRecordAddress(p.liveAddress);
    live.ReadRecord(1);
    const int fields = live.FieldCount();
    // The new entry is built in the same record the old one was read into, so the old values are
    // saved before ClearFields. Fields count from 1 and element 0 is unused.
    std::vector<std::string> old(static_cast<size_t>(fields) + 1);
    for (int f = 1; f <= fields; ++f)
        old[static_cast<size_t>(f)] = live.GetField(f);
    p.transactionDate = old[PL_DATE];
    p.payPeriodDate = old[PL_PAY_PERIOD_DATE];
    p.chequeType = text_trimmedRight(old[kLiveChequeType].c_str());
    p.insurableHours = num_parse(old[kLiveInsurableHours]);
    p.insurableEarnings = num_parse(old[kLiveInsurableEarnings]);
    const std::string oldId = old[PL_SYSTEM_DATE] + old[PL_ID_NUMBER];

    live.ClearFields();
    for (int f = 1; f <= fields; ++f) {
        std::string v = old[static_cast<size_t>(f)];
        // Fields of type 'C' carry the amounts and change sign; the others are copied as they are.
        if (kPayrollLiveRecord.fields[f].type == 'C')
            v = negatedText(v.c_str());
        live.SetField(f, v.c_str());
    }
    live.SetField(PL_DATE, m_today.c_str());
    // The audit, period, year and id belong to the old entry and are emptied. The reversal counts
    // in the current month and year, whatever the date of the payment.
    for (int f : {kLiveAudit, kLivePeriod, kLiveYear, int(PL_ID_NUMBER)})
        live.SetField(f, "");
    live.SetField(kLiveCurrentMonth, "Y");
    live.SetField(kLiveCurrentYear, "Y");
    live.SetField(PL_SYSTEM_TIME, date_nowTime(0));
    live.SetField(PL_SYSTEM_DATE, date_todayYYMMDD());
    live.SetField(kLiveUser, g_session.user.c_str());
    live.SetField(kLiveComputer, g_session.computerName.c_str());
    live.SetField(6, "D");
    if (!live.WriteRecord(true))
        return false;
    p.newLiveAddress = live.GetRecordAddress();
    // The id is put together after the write, from the record as it then stands; the number was
    // emptied before it. The detail lines below are tied to the new entry by this id.
    p.newLiveId = std::string(live.GetField(PL_SYSTEM_DATE)) + live.GetField(PL_ID_NUMBER);

    CPayrollLiveDetailFile& detail = *m_liveDetail;
    // The lines are gathered before the first is written, because writing uses the same record and
    // adds to the file being walked.
    std::vector<std::vector<std::string>> lines;
    for (long d = detail.FindKey(CPayrollLiveDetailFile::kKey, oldId.c_str()); d != 0;
         d = detail.FindNextKey(CPayrollLiveDetailFile::kKey, oldId.c_str())) {
        detail.ReadRecord(1);
        if (oldId != detail.GetField(PLD_LIVE_ID))
            continue;
        std::vector<std::string> line(13);
        for (int f = 1; f <= 12; ++f)
            line[static_cast<size_t>(f)] = detail.GetField(f);
        lines.push_back(line);
    }
    for (const std::vector<std::string>& line : lines) {
        detail.ClearFields();
        for (int f = 1; f <= 12; ++f)
            detail.SetField(f, line[static_cast<size_t>(f)].c_str());
        detail.SetField(PLD_HOURS, negatedText(line[PLD_HOURS].c_str()).c_str());
        detail.SetField(PLD_TOTAL, negatedText(line[PLD_TOTAL].c_str()).c_str());
        detail.SetField(PLD_LIVE_ID, p.newLiveId.c_str());
        if (!detail.WriteRecord(true))
            return false;
        if (line[PLD_TYPE] == "D") {
            int code = std::atoi(line[PLD_CODE].c_str());
            // The rule's letters start at position 9 of the text: "123456789tv" gives "TV". A text
            // of nine characters or fewer has no letters, and the first line of a deduction code
            // decides for that code.
            std::string rule = line[PLD_RULE].size() > 9 ? line[PLD_RULE].substr(9) : std::string();
            for (char& c : rule)
                c = text_upperAscii(c);
            m_deductionKinds.emplace(code, rule);
        }
    }
    return true;
}

bool CPaymentReversal::glBatch_addLine(const std::string& accountName, double amount, int kind) {
    // Nothing to post counts as success, so callers need not test for a missing account or an
    // amount of zero. The batch holds cents: 12.34 is written as 1234.
    if (accountName.empty() || std::fabs(amount) < 0.001)
        return true;
    GlBatchRecord r{accountName, amount * 100, m_today, kind, 0};
    unsigned char image[kGlBatchRecordSize];
    glbatch_pack(r, image);
    return m_files.Append(CPayRunFiles::GlBatch, image);
}

bool CPaymentReversal::glDetail_addLine(const std::string& debit, const std::string& credit, double amount,
                                        long cheque, const std::string& name) {
    // Both accounts must be known, since the line names the two sides of one posting; a line
    // without one of them is left out and counts as success.
    if (debit.empty() || credit.empty() || isZero(amount))
        return true;
    GlDetailLine line;
    line.party = name;
    char number[24];
    std::snprintf(number, sizeof number, "%-ld", cheque);
    line.reference = number;
    line.date = m_today;
    line.debitAccount = debit;
    line.creditAccount = credit;
    line.amountCents = amount * 100;
    line.subType = 1;
    line.lineType = 9;
    unsigned char image[kGlDetailLineSize];
    gldetail_pack(line, image);
    if (!m_files.Append(CPayRunFiles::GlDetail, image))
        return false;
    if (!m_glLive || m_options.payAlone)
        return true;
    // The live ledger gets one entry per side, with opposite signs, so the pair adds up to zero.
    // An amount of -50.00 gives "-5000.00" on the debit account and "5000.00" on the credit
    // account, in cents. The slots are filled anew on each pass before the side's own values go
    // in.
    for (int side = 0; side < 2; ++side) {
        gllive_fillFromPosting(line, kPayrollModule, date_todayYYMMDD(), date_nowTime(0));
        setSlot(gllive_field(GLL_SOURCE_TYPE_NAME), "Reversal");
        setSlot(gllive_field(GLL_USER), g_session.user);
        setSlot(gllive_field(GLL_ACCOUNT), side == 0 ? debit : credit);
        setSlot(gllive_field(GLL_TYPE), side == 0 ? "D" : "C");
        setSlot(gllive_field(GLL_AMOUNT), num_fixed(side == 0 ? line.amountCents : -line.amountCents, 2));
        gllive_saveRecord(1);
    }
    return true;
}

bool CPaymentReversal::reverseGlDistribution(Payment& p) {
    const PaySummaryRecord& s = p.s;
    const std::string& cost = p.costAccount;
    const long cheque = s.chequeNumber;
    const std::string& e = p.employee;
    bool good = true;
    // 1.
    if (isZero(s.gross) && isZero(s.advance) && !isZero(s.net)) {
        good = glBatch_addLine(account(kBank), s.net, 1) && glDetail_addLine(cost, account(kBank), -s.net, cheque, e);
    } else if (!isZero(s.gross)) {
        good = glBatch_addLine(account(kBank), s.net + s.advance, 1) &&
               glDetail_addLine(cost, account(kBank), -(s.net + s.advance), cheque, e);
    }
    // 2.
    if (good && !isZero(s.advance)) {
        paymast_record().address = p.master;
        paymast_unpackFields(1);
        double advance = num_parse(paymast_field(EmpAdvance));
        // With a gross, the payment had recovered an advance, so the employee owes it again: a
        // balance of 300 and an advance of 100 give 400. Without a gross, the payment had handed
        // the advance out, so the balance falls to 200.
        advance += isZero(s.gross) ? -s.advance : s.advance;
        setSlot(paymast_field(EmpAdvance), num_fixed(advance, 2));
        paymast_saveRecord(0);
        // Saving gives the lock back; the reversal keeps it to its end.
        LOKREC(PAYMAST_FILE, ISAM_LOCK_NOWAIT, p.master);
        if (!isZero(s.gross))
            good = glBatch_addLine(account(kAdvances), s.advance, 2) && glBatch_addLine(account(kBank), -s.advance, 2) &&
                   glDetail_addLine(account(kAdvances), account(kBank), s.advance, cheque, e);
        else
            good = glBatch_addLine(account(kAdvances), -s.advance, 2) && glBatch_addLine(account(kBank), s.advance, 2) &&
                   glDetail_addLine(account(kAdvances), account(kBank), -s.advance, cheque, e);
    }
    // 3.
    good = good && glBatch_addLine(account(kFedTax), s.incomeTax, 1) && glBatch_addLine(account(kCpp), s.cpp, 1) &&
           glBatch_addLine(account(kEi), s.ei, 1) &&
           glDetail_addLine(cost, account(kFedTax), -s.incomeTax, cheque, e) &&
           glDetail_addLine(cost, account(kCpp), -s.cpp, cheque, e) &&
           glDetail_addLine(cost, account(kEi), -s.ei, cheque, e);
    // 4, 5.
    auto kindHas = [this](int d, char letter) {
        // A deduction code that had no detail line in the cheque history is not in the map and has
        // none of the letters.
        auto it = m_deductionKinds.find(d);
        return it != m_deductionKinds.end() && it->second.find(letter) != std::string::npos;
    };
    const int deductions = std::min(g_deductionTable.count, kMaxDeductions);
    // Deductions with the letter T or C are summed and posted to the kTb account with the sign
    // turned. They are not left out of the loop below, which posts them to their own accounts as
    // well.
    double tb = 0;
    for (int d = 1; d <= deductions; ++d)
        if (kindHas(d, 'T') || kindHas(d, 'C'))
            tb += s.deductions[static_cast<size_t>(d - 1)];
    good = good && glBatch_addLine(account(kTb), -tb, 1) && glDetail_addLine(cost, account(kTb), tb, cheque, e);
    for (int d = 1; good && d <= deductions; ++d) {
        if (kindHas(d, 'V'))
            continue;
        double amount = s.deductions[static_cast<size_t>(d - 1)];
        double value = amount;
        // The letter A marks an allowance, which was paid rather than withheld. An amount of 40 is
        // posted as -40 and added to takenBack, where a plain deduction would be posted as +40.
        if (kindHas(d, 'A')) {
            p.takenBack += amount;
            value = -amount;
        }
        const std::string deductionAccount = g_deductionTable.entry[d].glAccount;
        good = glBatch_addLine(deductionAccount, value, 1) && glDetail_addLine(cost, deductionAccount, -value, cheque, e);
    }
    // 6.
    const double employerEi = num_roundCents(s.ei * num_parse(g_companyHeader.line10));
    // The employer's CPP equals the employee's, and its EI is the employee's times the factor in
    // the company header. With CPP 50, EI 20 and a factor of 1.4, the employer account gets -78,
    // CPP 50 and EI 28, which add up to zero. The detail lines carry cheque 0 and "EMPLR" instead
    // of the employee.
    if (good && !isZero(s.cpp + employerEi))
        good = glBatch_addLine(account(kEmployer), -(s.cpp + employerEi), 2);
    if (good && !isZero(s.cpp))
        good = glBatch_addLine(account(kCpp), s.cpp, 2) &&
               glDetail_addLine(account(kEmployer), account(kCpp), -s.cpp, 0, "EMPLR");
    if (good && !isZero(s.ei))
        good = glBatch_addLine(account(kEi), employerEi, 2) &&
               glDetail_addLine(account(kEmployer), account(kEi), -employerEi, 0, "EMPLR");
    // 7.
    good = good && glDetail_addLine(cost, account(kVacationAccrual), -s.vacationWithheld, cheque, e) &&
           glDetail_addLine(cost, account(kVacationAccrual), s.vacationPaid, cheque, e) &&
           glBatch_addLine(account(kVacationAccrual), -(s.vacationPaid - s.vacationWithheld), 1);
    return good;
}

// Adds up the CPP earnings of the employee's other entries of the current year. It moves the live
// file to other records, so nothing may count on the record read there before the call.
double CPaymentReversal::YearCppEarnings(const Payment& p) {
    CPayrollLiveFile& live = *m_live;
    double sum = 0;
    for (long a = live.FindKey(CPayrollLiveFile::kEmpChqKey, p.employee.c_str()); a != 0;
         a = live.FindNextKey(CPayrollLiveFile::kEmpChqKey, p.employee.c_str())) {
        if (a == p.liveAddress || a == p.newLiveAddress)
            continue;
        live.ReadRecord(1);
        if (p.employee != live.GetField(PL_EMPLOYEE) || std::strcmp(live.GetField(kLiveCurrentYear), "N") == 0)
            continue;
        sum += live.GetFieldDouble(kLiveCppEarnings);
    }
    return sum;
}

bool CPaymentReversal::reverseYearToDate(Payment& p) {
    const PaySummaryRecord& s = p.s;
    paymast_record().address = p.master;
    paymast_unpackFields(1);
    const bool commissions = paymast_field(EmpPayCategory)[0] == 'C';
    const bool vacationPayment = p.chequeType == "H" || p.chequeType == "HN" || p.chequeType == "HY";
    std::array<double, kYtdFieldCount + 1> taken{};
    // The array is indexed by year-to-date field number: the hours of pay code 3 are in field 3
    // and its wages in field 18 + 3 = 21. The deductions follow the EI field in the same way.
    for (int c = 1; c <= kMaxPayCodes; ++c) {
        taken[static_cast<size_t>(c)] = s.hours[static_cast<size_t>(c - 1)];
        taken[static_cast<size_t>(18 + c)] = s.wages[static_cast<size_t>(c - 1)];
    }
    taken[YtdVacationPaid] = s.vacationPaid;
    // A vacation payment had lowered the accrual by what it paid. With 0 withheld and 500 paid
    // this is -500, and subtracting it below puts the 500 back.
    taken[YtdVacationAccrued] = s.vacationWithheld - (vacationPayment ? s.vacationPaid : 0);
    taken[YtdGross] = s.gross;
    taken[YtdNet] = s.net;
    if (commissions)
        taken[YtdCommissions] = s.commissions;
    taken[YtdEiEarnings] = s.insurableEarnings;
    taken[YtdIncomeTax] = s.incomeTax;
    taken[YtdCpp] = s.cpp;
    taken[YtdEi] = s.ei;
    for (int d = 1; d <= kMaxDeductions; ++d)
        taken[static_cast<size_t>(YtdEi + d)] = s.deductions[static_cast<size_t>(d - 1)];

    const long address = EQLKEY(PAYYTD_KEY, p.employee.c_str());
    if (address == 0)
        return false;
    // The cheque history is read before the year-to-date record is taken into the slots.
    double cppEarnings = 0;
    bool cppChanged = false;
    payytd_record().address = address;
    payytd_unpackFields(1);
    if (!isZero(s.cppEarnings)) {
        const double current = num_roundCents(num_parse(payytd_field(YtdCppEarnings)) * 0.01);
        // Below the cap the payment's earnings are simply subtracted. At the cap that would take
        // too much: with a cap of 1000, other cheques of 950 and a payment of 100, the total
        // stands at 1000; subtraction would give 900, while the other cheques give the right 950.
        // A cap of zero or less means no limit, and half a cent allows for rounding.
        const double cap = g_taxYear.CPP2_MAX_EARNINGS;
        if (cap <= 0 || current < cap - 0.005) {
            cppEarnings = current - s.cppEarnings;
        } else {
            // At the cap the payment's share is unknown: the year's other cheques say it.
            cppEarnings = std::min(cap, num_roundCents(YearCppEarnings(p)));
            payytd_record().address = address;
            payytd_unpackFields(1);
        }
        cppChanged = true;
    }
    // Fields the payment did not touch are skipped and keep their text as it is. The record holds
    // cents and the payment dollars: 125050 less 250.50 is 1250.50 - 250.50 = 1000.00, stored as
    // 100000.
    for (int f = 1; f <= kYtdFieldCount; ++f) {
        if (f == YtdCppEarnings || taken[static_cast<size_t>(f)] == 0)
            continue;
        double value = num_roundCents(num_parse(payytd_field(f)) * 0.01) - taken[static_cast<size_t>(f)];
        char text[32];
        num_formatTrimmed(text, num_roundCents(value) * 100);
        setSlot(payytd_field(f), text);
    }
    if (cppChanged) {
        char text[32];
        num_formatTrimmed(text, num_roundCents(cppEarnings) * 100);
        setSlot(payytd_field(YtdCppEarnings), text);
    }
    payytd_saveRecord(0);
    return true;
}

bool CPaymentReversal::reverseSummaryAndCosting(Payment& p) {
    const PaySummaryRecord& s = p.s;
    // The payment's record in "paysumtx" names its costing lines; after a month end it is gone
    // and the employee and date decide.
    long monthRecord = 0;
    {
        unsigned char image[kPaySummaryRecordSize];
        for (long n = 1; n <= m_files.Count(CPayRunFiles::SummaryMonth) && monthRecord == 0; ++n) {
            if (!m_files.Read(CPayRunFiles::SummaryMonth, n, image) || image[kSummaryKindAt] == 'D')
                continue;
            PaySummaryRecord m = paysummary_unpack(image);
            if (m.employee == s.employee && m.chequeNumber == s.chequeNumber && m.chequeDate == s.chequeDate)
                monthRecord = n;
        }
    }
    // 1.
    unsigned char reversal[kPaySummaryRecordSize];
    // The reversal starts as a byte copy of the payment, so whatever lies outside the amounts
    // stays the same, including the employee, cheque number and date by which it is matched later.
    std::memcpy(reversal, p.image, sizeof reversal);
    for (int at = kSummaryAmountsFrom; at + 8 <= kSummaryKindAt; at += 8) {
        double v = negated(imageDouble(reversal, at));
        std::memcpy(reversal + at, &v, sizeof v);
    }
    reversal[kSummaryKindAt] = 'D';
    if (!m_files.Append(CPayRunFiles::SummaryMonth, reversal) || !m_files.Append(CPayRunFiles::SummaryYear, reversal))
        return false;
    // Records count from 1, so the count after the append is the new record's own number. The
    // reversed costing lines point to it.
    const long reversalRecord = m_files.Count(CPayRunFiles::SummaryMonth);
    // 2.
    const long costLines = m_files.Count(CPayRunFiles::Costing);
    unsigned char image[kCostLineRecordSize];
    for (long n = 1; n <= costLines; ++n) {
        if (!m_files.Read(CPayRunFiles::Costing, n, image))
            return false;
        CostLineRecord c = costline_unpack(image);
        if (c.employee != s.employee || c.chequeDate != s.chequeDate)
            continue;
        if (monthRecord != 0 && c.summaryRecord != monthRecord)
            continue;
        char key[16];
        std::snprintf(key, sizeof key, "%-7.7s", std::to_string(c.job).c_str());
        // Just lines of kind 0 belong to a job, whose key is the number left-aligned in seven
        // places, such as "42     ". Other lines, and those whose job is not on file, skip the job
        // totals but still get a reversed line.
        long job = c.kind == 0 ? EQLKEY(PAYJOBM_KEY, key) : 0;
        if (job != 0) {
            payjobm_record().address = job;
            payjobm_unpackFields(1);
            for (int f : {int(JOB_MONTH_CENTS), int(JOB_YEAR_CENTS)}) {
                char text[32];
                // The job's month and year totals are in cents, so a line of 150.00 takes off
                // 15000. This uses the amount as it was paid and so must come before the sign is
                // turned below.
                num_formatTrimmed(text, num_parse(payjobm_field(f)) - c.amount * 100);
                setSlot(payjobm_field(f), text);
            }
            payjobm_saveRecord(0);
            const std::string jobAccount = payjobm_field(JOB_ACCOUNT);
            if (!glBatch_addLine(jobAccount, -c.amount, 9) ||
                !glDetail_addLine(jobAccount, p.costAccount, -c.amount, s.chequeNumber, p.employee))
                return false;
            p.jobTotal += c.amount;
        }
        c.hours = negated(c.hours);
        c.amount = negated(c.amount);
        c.summaryRecord = static_cast<int>(reversalRecord);
        costline_pack(c, image);
        if (!m_files.Append(CPayRunFiles::Costing, image))
            return false;
    }
    // 3. The holiday terms only where the pay run posts them: with a holiday accrual account.
    double rest = s.gross - p.jobTotal - p.takenBack;
    if (account(kVacationAccrual)[0] != '\0')
        rest -= s.vacationPaid - s.vacationWithheld;
    // What is left of the gross goes back to the cost account. A gross of 1000 with 300 on jobs,
    // 50 in allowances and 40 of vacation withheld leaves 1000 - 300 - 50 + 40 = 690, posted as
    // -690.
    return glBatch_addLine(p.costAccount, -rest, 9);
}

void CPaymentReversal::glreconcile_addChequeReversal(const Payment& p) {
    CProceduralRecord& r = glreconcile_record();
    // The record is shared and may still hold the entry isChequeCleared read last, so it is
    // emptied before it is filled. The new entry has the cheque's own number and date with the net
    // turned, and the status "U", which isChequeCleared does not take as cleared.
    r.clearSlots();
    auto set = [&r](int field, const std::string& text) { text_copyBounded(r.slot(field), text.c_str(), 101); };
    set(GLR_ACCOUNT, account(kBank));
    set(GLR_AMOUNT, num_fixed(-p.s.net, 2));
    set(GLR_ENTRY_DATE, p.s.chequeDate);
    set(GLR_METHOD, "C");
    set(GLR_STATUS, "U");
    set(GLR_SOURCE_MODULE, "5");
    set(GLR_SOURCE_MODULE_NAME, "Payroll");
    set(GLR_SOURCE_TYPE, "C");
    set(GLR_SOURCE_TYPE_NAME, "Cheque");
    set(GLR_SOURCE_CLIENT, m_options.client);
    set(GLR_CURRENT_MONTH, "Y");
    set(GLR_CURRENT_YEAR, "Y");
    set(GLR_REFERENCE, std::to_string(p.s.chequeNumber));
    set(GLR_VENDOR, p.employee);
    set(GLR_USER, g_session.user);
    set(GLR_SYSTEM_TIME, date_nowTime(0));
    set(GLR_SYSTEM_DATE, date_todayYYMMDD());
    glreconcile_saveRecord(1);
}

void CPaymentReversal::reverseEiPeriod(const Payment& p) {
    // A week that is not on file is left alone. For one that is, the hours and earnings are added
    // with a minus sign, which takes the payment out of it.
    if (m_eiPeriods->FindWeek(p.employee.c_str(), p.payPeriodDate.c_str(), false) == 0)
        return;
    m_eiPeriods->AddWeek(p.employee.c_str(), p.payPeriodDate.c_str(), p.transactionDate.c_str(), -p.insurableHours,
                         -p.insurableEarnings);
}

std::string CPaymentReversal::renameStubPdf(const std::string& employee, const std::string& payDate,
                                            long cheque) {
    const std::string date = longDate(payDate);
    char name[512];
    std::snprintf(name, sizeof name, "%sPAYSTUBS.%s/%s/%s-%ld", m_options.dataFolder.c_str(), m_options.client.c_str(),
                  employee.c_str(), date.c_str(), cheque);
    const std::string from = std::string(name) + ".pdf";
    const std::string to = std::string(name) + "-reverse.pdf";
    // The name ends in date and cheque number, so "-345.pdf" becomes "-345-reverse.pdf". A stub
    // renamed earlier is reported through its existing file, so repeated calls, as ListPayments
    // makes for the reversals it meets, do no harm. The result is empty when neither file exists.
    if (fileExists(from) && std::rename(from.c_str(), to.c_str()) == 0)
        return to;
    return fileExists(to) ? to : std::string();
}
