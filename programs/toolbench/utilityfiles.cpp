/*
 * Opens the data files the settings pages share and closes them again. Open starts the file kit,
 * points it at the payroll client and opens the employee, job, settings and code files, then adds
 * the general ledger's accounts unless payroll runs alone. Two flags remember what was opened, so
 * Close releases just that and ends the kit session last.
 */
#include "utilityfiles.h"

#include "datapath.h"
#include "isam.h"
#include "payjobm.h"
#include "paymast.h"
#include "payname.h"
#include "session.h"
#include "sessionenvironment.h"
#include "utilitypages.h"

namespace {

constexpr int kPayCodeFile = 31, kPayCodeKey = 32;
constexpr int kDeductionFile = 30, kDeductionKey = 33;

} // namespace

CPayUtilitiesFiles::CPayUtilitiesFiles()
    : m_payCodes(kPayCodeFile, kPayCodeKey), m_deductions(kDeductionFile, kDeductionKey) {}

void CPayUtilitiesFiles::Open() {
    INTISAM(20, 20, 4);
    MKN_SETUP(g_session.payPath.c_str(), g_session.payClient.c_str());
    payname_loadHeader();
    db_openFile("paymast", PAYMAST_FILE, 3);
    db_openFile("payidx", PAYMAST_ACCOUNT_KEY, 3);
    db_openFile("paynidx", PAYMAST_NAME_KEY, 3);
    paymast_checkRecordSize(1);
    db_openFile("payjobm", PAYJOBM_FILE, 3);
    db_openFile("payjobi", PAYJOBM_KEY, 3);
    payjobm_checkRecordSize();
    m_store.OpenOrCreate(ModulePAY);
    m_mailStore.SelectModule(ModulePAY);
    m_accountStore.SelectModule(ModulePAY);
    m_payCodes.OpenFiles("", "");
    m_deductions.OpenFiles("", "");
    m_open = true;
    // The kit's folder and client are switched to the ledger for these two opens only, then set
    // back so that later file names resolve to payroll again.
    if (!g_session.payAlone) {
        MKN_SETUP(g_session.glPath.c_str(), g_session.glClient.c_str());
        db_openFile("glmast", kGlMasterFile, 3);
        db_openFile("glidx", kGlAccountKey, 3);
        MKN_SETUP(g_session.payPath.c_str(), g_session.payClient.c_str());
        m_glOpen = true;
        utilities_notify("open glmast");
    }
}

void CPayUtilitiesFiles::Close() {
    // Makes a second Close, or one without an Open, do nothing.
    if (!m_open)
        return;
    for (int file : {int(PAYMAST_FILE), int(PAYMAST_ACCOUNT_KEY), int(PAYMAST_NAME_KEY), int(PAYJOBM_FILE), int(PAYJOBM_KEY)})
        CLSFIL(file, 0);
    if (m_glOpen) {
        CLSFIL(kGlMasterFile, 0);
        CLSFIL(kGlAccountKey, 0);
        m_glOpen = false;
        utilities_notify("close glmast");
    }
    m_payCodes.CloseFiles();
    m_deductions.CloseFiles();
    m_store.Close();
    m_mailStore.Close();
    m_accountStore.Close();
    CLISAM();
    m_open = false;
}
