#include "payrundriver.h"

#include "calcframe.h"
#include "datapath.h"
#include "deductionfile.h"
#include "deductiontable.h"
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
#include "settingsstore.h"
#include "taxchoice.h"
#include "text.h"
#include "workfields.h"

#include <cstring>

namespace {

constexpr int kPayCodeFile = 31, kPayCodeKey = 32;
constexpr int kDeductionFile = 30, kDeductionKey = 33;
constexpr int kPayrollModule = 5;

} // namespace

CPayRunClient::~CPayRunClient() {
    Close();
}

bool CPayRunClient::Open(const std::string& dataFolder, const std::string& client, std::string* problem) {
    Close();
    m_folder = dataFolder;
    if (!m_folder.empty() && m_folder.back() != '/')
        m_folder += '/';
    m_client = client;
    INTISAM(20, 30, 4);
    MKN_SETUP(m_folder.c_str(), m_client.c_str());
    m_deposits = paydepinfo_isEnabled() != 0;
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
    taxtable_load(g_provincialTaxTable.provinceIndex, static_cast<unsigned>(g_provincialTaxTable.taxYear),
                  g_provincialTaxTable.editionMonth);
    if (m_deposits)
        paydepos_open();
    m_open = true;
    return true;
}

void CPayRunClient::Close() {
    if (!m_open)
        return;
    paytp_close();
    if (m_deposits)
        paydepos_close();
    for (int file = 1; file <= 7; ++file)
        CLSFIL(file, 0);
    CLISAM();
    m_open = false;
}

std::vector<WorkRecord> CPayRunClient::BuildPayments(const std::string& chequeDate, const std::string& payPeriodDate) {
    std::vector<WorkRecord> out;
    std::vector<PayTransaction>& table = paytp_table();
    for (int i = 1; i <= paytp_count() && static_cast<size_t>(i) < table.size(); ++i) {
        const PayTransaction& t = table[static_cast<size_t>(i)];
        if (paytp_isDeleted(t))
            continue;
        out.emplace_back();
        WorkRecord& w = out.back();
        work_clear(&w);
        work_setEmployeeNumber(&w, t.employee);
        work_setPayTransaction(&w, t, i);
        work_setDates(&w, chequeDate.c_str(), payPeriodDate.empty() ? t.periodDate : payPeriodDate.c_str());
        payrun_loadEmployee(&w);
        work_setPayFrequencyFromEmployee(&w);
        calc_computePayment(&w);
        w.paidByDeposit = m_deposits && paydepos_readEmployee(w.employee) == 0 ? 1 : 0;
    }
    return out;
}

PayRunDriverResult payrun_postPayments(CPayRunClient& client, std::vector<WorkRecord>& payments,
                                       const std::string& chequeDate, bool number) {
    PayRunDriverResult result;
    payrun_finishStoppedRun(client.DataFolder(), client.Client(), &result.finishMessage);
    PayRunOptions options;
    options.dataFolder = client.DataFolder();
    options.client = client.Client();
    options.directDeposit = client.DirectDeposit();
    options.glLive = client.GlLive();
    options.glReconcile = client.GlReconcile();
    options.payAlone = !options.glLive && !options.glReconcile;
    CPayRunUpdate update(options);
    if (!update.Open()) {
        result.problem = update.Problem();
        return result;
    }
    std::vector<WorkRecord*> selection;
    for (WorkRecord& w : payments)
        selection.push_back(&w);
    if (!update.LockSelection(selection)) {
        result.problem = "The update was stopped, nothing was written";
        return result;
    }
    if (number)
        for (WorkRecord* w : selection)
            update.Number(*w);
    if (!update.Begin(selection, chequeDate)) {
        result.problem = update.Problem();
        return result;
    }
    for (WorkRecord* w : selection) {
        if (!payrun_postPayment(update, *w)) {
            result.problem = update.Problem();
            result.posted = update.Posted();
            result.leftOut = update.LeftOut();
            return result;
        }
    }
    result.nextCheque = update.NextCheque();
    result.nextDeposit = update.NextDeposit();
    result.posted = update.Posted();
    result.leftOut = update.LeftOut();
    if (!update.Finish()) {
        result.problem = update.Problem();
        return result;
    }
    result.updated = true;
    return result;
}
