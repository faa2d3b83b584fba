/*
 * Takes a client's payroll from pending transactions to posted payments. Open readies the files
 * and tables, which the later steps reach through free functions and globals rather than through
 * the client object, so it has to succeed before anything else is called. BuildPayments turns the
 * transactions into calculated work records, and payrun_postPayments hands pointers to such
 * records to payrun_postSelection. That function drives a CPayRunUpdate through opening, locking,
 * numbering, beginning, posting and finishing, in that order, and after a stop reports what was
 * posted and which numbers are free. Close releases what Open took.
 */
#include "payrundriver.h"

#include "calcframe.h"
#include "datapath.h"
#include "deductionfile.h"
#include "deductiontable.h"
#include "gllive.h"
#include "isam.h"
#include "msgseam.h"
#include "paycodefile.h"
#include "paycodetable.h"
#include "paydepos.h"
#include "paygl.h"
#include "payjobm.h"
#include "paymast.h"
#include "payname.h"
#include "paytp.h"
#include "payytd.h"
#include "sessionenvironment.h"
#include "settingsstore.h"
#include "setupinf.h"
#include "taxchoice.h"
#include "text.h"
#include "workfields.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// The loop in Close ends at 7, so files opened under these numbers have to be closed where they
// are used, inside Open.
constexpr int kPayCodeFile = 31, kPayCodeKey = 32;
constexpr int kDeductionFile = 30, kDeductionKey = 33;
constexpr int kPayrollModule = 5;

} // namespace

CPayRunClient::~CPayRunClient() {
    Close();
}

// The problem pointer must not be null: it is written without a check when the transaction file is
// refused. An earlier client is closed first, so the same object can be opened again.
bool CPayRunClient::Open(const std::string& dataFolder, const std::string& client, std::string* problem) {
    Close();
    m_folder = dataFolder;
    if (!m_folder.empty() && m_folder.back() != '/')
        m_folder += '/';
    m_client = client;
    INTISAM(20, 30, 4);
    MKN_SETUP(m_folder.c_str(), m_client.c_str());
    m_deposits = paydepinfo_isEnabled() != 0;
    // Taken before the other files, so a refusal has little to undo. m_open is still false here
    // and Close would do nothing, which is why CLISAM is called directly.
    if (paytp_open() != 1) {
        *problem = "Another user is in Pay Employees or Timesheets";
        CLISAM();
        return false;
    }
    paytp_readAll();
    db_openFile("paymast", PAYMAST_FILE, 3);
    db_openFile("payidx", PAYMAST_ACCOUNT_KEY, 3);
    db_openFile("paynidx", PAYMAST_NAME_KEY, 3);
    paymast_checkRecordSize(1);
    db_openFile("payytd", PAYYTD_FILE, 3);
    db_openFile("payydx", PAYYTD_KEY, 3);
    payytd_checkRecordSize();
    db_openFile("payjobm", PAYJOBM_FILE, 3);
    db_openFile("payjobi", PAYJOBM_KEY, 3);
    payjobm_checkRecordSize();
    {
        // Pay codes and deductions are needed as tables, not as files: both files are closed again
        // as soon as their tables are loaded.
        CPayCodeFile payCodes(kPayCodeFile, kPayCodeKey);
        payCodes.OpenFiles("", "");
        paycode_loadTable(payCodes);
        payCodes.CloseFiles();
        CDeductionFile deductions(kDeductionFile, kDeductionKey);
        deductions.OpenFiles("", "");
        deduct_loadTable(deductions);
        deductions.CloseFiles();
    }
    {
        CSettingsStore store;
        store.OpenOrCreate(kPayrollModule);
        paygl_readAccounts(store);
        store.Close();
    }
    payname_loadHeader();
    payprov_load();
    // The arguments come from g_provincialTaxTable as it stands after payprov_load, so the two
    // calls must keep this order.
    taxtable_load(g_provincialTaxTable.provinceIndex, static_cast<unsigned>(g_provincialTaxTable.taxYear),
                  g_provincialTaxTable.editionMonth);
    if (m_deposits)
        paydepos_open();
    // The GL live pairs and reconciliation cheques are written only in the suite.
    if (!g_session.payAlone && !g_session.glPath.empty() && !g_session.glClient.empty()) {
        std::string gl = g_session.glPath;
        // Trailing slashes go because one is added when the file name is built: "/data/gl//"
        // becomes "/data/gl". The size test keeps a bare "/" from becoming empty.
        while (gl.size() > 1 && gl.back() == '/')
            gl.pop_back();
        const std::string& glClient = g_session.glClient;
        if (access((gl + "/gllive." + glClient).c_str(), F_OK) == 0) {
            gllive_open(gl.c_str(), glClient.c_str());
            // The second flag records that Open did the opening. Close goes by it, so files a
            // caller opened and announced through SetGlPosting stay open.
            m_glLive = m_ownGlLive = true;
        }
        if (setupinf_isEnabled("GL", "GLRECONCILE")) {
            glreconcile_open(gl.c_str(), glClient.c_str());
            m_glReconcile = m_ownGlReconcile = true;
        }
    }
    m_open = true;
    return true;
}

void CPayRunClient::Close() {
    // Makes a second call harmless, such as the destructor's after an explicit Close.
    if (!m_open)
        return;
    paytp_close();
    if (m_deposits)
        paydepos_close();
    if (m_ownGlLive)
        gllive_close();
    if (m_ownGlReconcile)
        glreconcile_close();
    // When Open opened neither file, the flags set through SetGlPosting outlive the Close. When it
    // opened either one, both flags are cleared.
    if (m_ownGlLive || m_ownGlReconcile)
        m_glLive = m_glReconcile = false;
    m_ownGlLive = m_ownGlReconcile = false;
    for (int file = 1; file <= 7; ++file)
        CLSFIL(file, 0);
    CLISAM();
    m_open = false;
}

std::vector<WorkRecord> CPayRunClient::BuildPayments(const std::string& chequeDate, const std::string& payPeriodDate) {
    std::vector<WorkRecord> out;
    std::vector<PayTransaction>& table = paytp_table();
    // The transaction table counts from 1, and the index is handed on to the work record as the
    // transaction's position. The size test keeps the loop inside the vector should the count be
    // larger.
    for (int i = 1; i <= paytp_count() && static_cast<size_t>(i) < table.size(); ++i) {
        const PayTransaction& t = table[static_cast<size_t>(i)];
        if (paytp_isDeleted(t))
            continue;
        out.emplace_back();
        WorkRecord& w = out.back();
        // The order matters: the record is cleared before anything is set, the employee number is
        // there before payrun_loadEmployee gets the record, and the calculation comes last, when
        // dates, master fields and pay frequency are filled in.
        work_clear(&w);
        work_setEmployeeNumber(&w, t.employee);
        work_setPayTransaction(&w, t, i);
        work_setDates(&w, chequeDate.c_str(), payPeriodDate.empty() ? t.periodDate : payPeriodDate.c_str());
        payrun_loadEmployee(&w);
        work_setPayFrequencyFromEmployee(&w);
        calc_computePayment(&w);
        // The deposit files are open only when m_deposits is set, so that test must come first. A
        // result of 0 from the read marks the payment as a deposit.
        w.paidByDeposit = m_deposits && paydepos_readEmployee(w.employee) == 0 ? 1 : 0;
    }
    return out;
}

PayRunDriverResult payrun_postSelection(CPayRunClient& client, const std::vector<WorkRecord*>& selection,
                                        const PayRunPostSettings& settings) {
    PayRunDriverResult result;
    payrun_finishStoppedRun(client.DataFolder(), client.Client(), &result.finishMessage);
    PayRunOptions options;
    options.dataFolder = client.DataFolder();
    options.client = client.Client();
    options.directDeposit = client.DirectDeposit();
    options.glLive = client.GlLive();
    options.glReconcile = client.GlReconcile();
    // Outside payroll-alone a run with neither GL output switched on is also posted as
    // payroll-alone.
    options.payAlone = g_session.payAlone != 0 || (!options.glLive && !options.glReconcile);
    options.status = settings.status;
    options.eiPeriods = settings.eiPeriods;
    CPayRunUpdate update(options);
    // Caller-numbered payments carry their numbers from the start; otherwise the numbers count
    // only after the numbering loop below has run. Until then stopAt must not look at them.
    bool numbered = !settings.number;
    // After a stop the payments from the one that stopped keep their numbers free.
    auto stopAt = [&](size_t from, bool opened = true) {
        result.posted = update.Posted();
        result.leftOut = update.LeftOut();
        // Without an opened update there are no counters to ask, so the caller's numbers are
        // returned, with -1 turned into 0.
        result.nextCheque = opened ? update.NextCheque() : std::max(0L, settings.nextCheque);
        result.nextDeposit =
            opened && client.DirectDeposit() ? update.NextDeposit() : std::max(0L, settings.nextDeposit);
        for (size_t i = from; numbered && i < selection.size(); ++i) {
            const WorkRecord& w = *selection[i];
            if (work_isDeleted(w))
                continue;
            long& next = w.paidByDeposit ? result.nextDeposit : result.nextCheque;
            // Takes the lowest number among the payments left. With cheques 101, 102 and 103
            // numbered and a stop at 102, the counter stands at 104 and comes back as 102.
            // Deposits lower their own counter in the same way.
            next = std::min(next, static_cast<long>(w.chequeNumber));
        }
        // The lambda returns a copy, so result.problem must be set before stopAt is called.
        return result;
    };
    if (!update.Open()) {
        result.problem = update.Problem();
        return stopAt(0, false);
    }
    // nextCheque alone decides for both numbers, so a caller that sets it must set nextDeposit
    // too.
    if (settings.nextCheque >= 0)
        update.SetNextNumbers(settings.nextCheque, settings.nextDeposit);
    if (!update.LockSelection(selection)) {
        result.problem = "The update was stopped, nothing was written";
        return stopAt(0);
    }
    if (settings.number) {
        for (WorkRecord* w : selection)
            update.Number(*w);
        numbered = true;
    }
    if (!update.Begin(selection, settings.chequeDate)) {
        result.problem = update.Problem();
        return stopAt(0);
    }
    size_t count = 0;
    for (const WorkRecord* w : selection)
        count += work_isDeleted(*w) ? 0 : 1;
    for (size_t i = 0; i < selection.size(); ++i) {
        const size_t before = update.Posted().size();
        const bool good = payrun_postPayment(update, *selection[i]);
        // Growth of the posted list, not the return value, decides whether this position is
        // reported as posted.
        if (update.Posted().size() > before)
            result.postedPayments.push_back(i);
        if (!good) {
            result.problem = std::to_string(result.postedPayments.size()) + " of " + std::to_string(count) +
                             " payments were posted before the pay run stopped\n\n" + update.Problem() +
                             "\n\nThe posted payments are in the books; process the others again";
            return stopAt(i);
        }
    }
    // The return value is dropped because the call fills result itself. Starting past the last
    // payment skips the lowering of the numbers, so the update's own counters stand, also when
    // Finish then fails.
    stopAt(selection.size());
    if (!update.Finish()) {
        result.problem = update.Problem();
        return result;
    }
    result.updated = true;
    return result;
}

PayRunDriverResult payrun_postPayments(CPayRunClient& client, std::vector<WorkRecord>& payments,
                                       const std::string& chequeDate, bool number) {
    // The pointers lead into the caller's vector, which must not grow or shrink until the posting
    // returns.
    std::vector<WorkRecord*> selection;
    for (WorkRecord& w : payments)
        selection.push_back(&w);
    PayRunPostSettings settings;
    settings.chequeDate = chequeDate;
    settings.number = number;
    return payrun_postSelection(client, selection, settings);
}
