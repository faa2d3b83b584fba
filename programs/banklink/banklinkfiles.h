#pragma once
// What the deposit program of one client holds open from its start to its close: the deposit
// batch (locked), the employee master for names, the employees' bank accounts and the bank
// settings, the deposit history, the bank reconciliation when it is on, and the head office's
// store entries and payee lines when the client deposits through a head office.

#include "depositprocess.h"
#include "paydepos.h"

#include <memory>
#include <string>

// Kit numbers of the files the program opens beside the procedural paths (master 1-3, bank
// accounts 10-11, history 14-16, reconciliation 18-22).
enum BankLinkFiles { BANKLINK_STORE_FILE = 23, BANKLINK_STORE_KEYS = 24, BANKLINK_PAYEE_FILE = 27, BANKLINK_PAYEE_KEYS = 28 };

class CBankLinkFiles {
public:
    CBankLinkFiles() = default;
    ~CBankLinkFiles();
    CBankLinkFiles(const CBankLinkFiles&) = delete;
    CBankLinkFiles& operator=(const CBankLinkFiles&) = delete;

    // The start, after the session: false (its message shown) when the deposit settings are
    // not configured or the batch is held by another program; nothing is then left open.
    bool Open();
    void Close();
    bool IsOpen() const { return m_open; }

    const BankSettingsLines& Settings() const { return m_settings; }
    const std::string& Setting(int line) const { return m_settings[static_cast<size_t>(line)]; }
    bool TestMode() const { return m_test; }
    bool Reconcile() const { return m_reconcile; }
    bool HeadOffice() const { return m_headOffice; }
    const std::string& BankAccount() const { return m_bankAccount; }
    const std::string& Client() const { return m_client; }
    // Head-office mode only.
    CDepositProcessStoreFile& Store() { return *m_store; }
    CDepositProcessPayeeFile& Payees() { return *m_payees; }

private:
    bool m_open = false;
    BankSettingsLines m_settings;
    bool m_test = false, m_reconcile = false, m_headOffice = false;
    std::string m_bankAccount, m_client;
    std::unique_ptr<CDepositProcessStoreFile> m_store;
    std::unique_ptr<CDepositProcessPayeeFile> m_payees;
};
