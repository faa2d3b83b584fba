/*
 * Opens and closes the set of files and settings that the deposit program works with for one
 * client. Open takes the paths and client from g_session, loads the settings into members and sets
 * m_open as its last step. Until then Close does nothing, so the early exits in Open undo their
 * own steps. The reconciliation and head-office files are opened only when their modes are on, and
 * Close follows the same flags and pointers.
 */
#include "banklinkfiles.h"

#include "datapath.h"
#include "deposithistory.h"
#include "gllive.h"
#include "isam.h"
#include "msgseam.h"
#include "payadepb.h"
#include "paygl.h"
#include "paymast.h"
#include "payname.h"
#include "sessionenvironment.h"
#include "settingsstore.h"
#include "setupinf.h"

#include <cstring>

namespace {

constexpr int kPayrollModule = 5;

} // namespace

CBankLinkFiles::~CBankLinkFiles() {
    Close();
}

bool CBankLinkFiles::Open() {
    // Lets Open be called again on an object that is already open.
    Close();
    INTISAM(20, 40, 4);
    MKN_SETUP(g_session.payPath.c_str(), g_session.payClient.c_str());
    m_client = g_session.payClient;
    // Nothing is created for a client whose deposits were never configured.
    if (!paydepinfo_isEnabled()) {
        msg_box(std::string("Auto Deposit has not been configured\n\nTo configure please go into ") +
                    (g_session.payAlone ? "Configuration, Administration" : "Client Configuration") +
                    " and select Auto Deposit",
                "Auto Deposit");
        CLISAM();
        return false;
    }
    depositHistory_create();
    if (!payadepb_open(false)) {
        // The history is already open here and Close would skip it, as m_open is still false, so
        // it is released by hand before CLISAM.
        depositHistory_close();
        CLISAM();
        return false;
    }
    db_openFile("paymast", PAYMAST_FILE, 3);
    db_openFile("payidx", PAYMAST_ACCOUNT_KEY, 3);
    db_openFile("paynidx", PAYMAST_NAME_KEY, 3);
    paymast_checkRecordSize(1);
    paydepos_open();
    for (int n = 1; n <= kBankSettingsLines; ++n)
        m_settings[static_cast<size_t>(n)] = paydepinfo_line(n);
    m_test = !Setting(16).empty() && Setting(16)[0] == 'Y';
    payname_loadHeader();
    {
        CSettingsStore store;
        store.OpenOrCreate(kPayrollModule);
        paygl_readAccounts(store);
        store.Close();
    }
    m_bankAccount.clear();
    // Looks for the payroll account of kind "BANK". The text stays empty when there is none, and
    // the last one wins if there are several.
    for (int k = 1; k <= kPayrollGlAccounts; ++k)
        if (std::strcmp(paygl_kindCode(k), "BANK") == 0)
            m_bankAccount = g_payrollGlAccounts.entry[k].account;
    // A stand-alone payroll has neither reconciliation nor head office; the setup switches are not
    // even asked then.
    m_reconcile = !g_session.payAlone && setupinf_isEnabled("GL", "GLRECONCILE") != 0;
    m_headOffice = !g_session.payAlone && setupinf_isEnabled("PAY", "HEADOFFICEADP") != 0 && !Setting(1).empty() &&
                   Setting(1)[0] == 'H';
    if (m_reconcile)
        glreconcile_open(g_session.glPath.c_str(), g_session.glClient.c_str());
    if (m_headOffice) {
        m_store = std::make_unique<CDepositProcessStoreFile>(false, BANKLINK_STORE_FILE, BANKLINK_STORE_KEYS);
        m_payees = std::make_unique<CDepositProcessPayeeFile>(false, BANKLINK_PAYEE_FILE, BANKLINK_PAYEE_KEYS);
        m_store->Open();
        m_payees->Open();
    }
    m_open = true;
    return true;
}

void CBankLinkFiles::Close() {
    if (!m_open)
        return;
    // Cleared first, so a second call returns at once.
    m_open = false;
    payadepb_close();
    paymast_close();
    paydepos_close();
    depositHistory_close();
    if (m_reconcile)
        glreconcile_close();
    if (m_store)
        m_store->CloseFiles();
    if (m_payees)
        m_payees->CloseFiles();
    m_store.reset();
    m_payees.reset();
    CLISAM();
}
