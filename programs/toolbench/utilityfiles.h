#pragma once
// The client files the settings program opens for all its pages, in the order it opens them,
// and their closing.

#include "deductionfile.h"
#include "paycodefile.h"
#include "settingsstore.h"

class CPayUtilitiesFiles {
public:
    // The general ledger's accounts, under kit numbers no record family of the payroll uses.
    static constexpr int kGlMasterFile = 40;
    static constexpr int kGlAccountKey = 41;

    CPayUtilitiesFiles();
    // Starts the kit session and opens the files of the session's client; a wrong employee or
    // job record length ends the program with its record-size message.
    void Open();
    void Close();

    CSettingsStore& store() { return m_store; }
    CSettingsStore& mailStore() { return m_mailStore; }
    CSettingsStore& accountStore() { return m_accountStore; }
    CPayCodeFile& payCodes() { return m_payCodes; }
    CDeductionFile& deductions() { return m_deductions; }
    bool generalLedgerOpen() const { return m_glOpen; }

private:
    CSettingsStore m_store;
    CSettingsStore m_mailStore;
    CSettingsStore m_accountStore;
    CPayCodeFile m_payCodes;
    CDeductionFile m_deductions;
    bool m_open = false;
    bool m_glOpen = false;
};
