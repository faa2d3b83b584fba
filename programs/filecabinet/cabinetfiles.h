#pragma once
// The payroll files the documents program reads: the company header, the employee master (the
// employees still employed, in account order, with their e-mail addresses), the cheque history
// (the newest payment dates) and the e-mail bodies of the settings store.

#include "cabinetdocuments.h"
#include "settingsstore.h"

#include <string>
#include <vector>

class CCabinetFiles {
public:
    CCabinetFiles();
    ~CCabinetFiles();
    CCabinetFiles(const CCabinetFiles&) = delete;
    CCabinetFiles& operator=(const CCabinetFiles&) = delete;

    // Under the procedural data path and client (MKN_SETUP done by the caller).
    void Open();
    void Close();

    // Employees without a term date, in account order.
    const std::vector<CabinetEmployee>& Employees() const { return m_employees; }
    // The two newest distinct transaction dates of the cheque history (MMDDYY), newest first.
    std::vector<std::string> RecentPaymentDates();
    // The stored body of the kind ('S' or 'T'); empty when none was set.
    std::string MailBody(char kind);

private:
    std::vector<CabinetEmployee> m_employees;
    CSettingsStore m_store;
    bool m_open = false;
};
