#pragma once
// "Consolidate Payee Accounts": whether payments to one payee account are merged into one, and
// the accounts the limited mode merges. Stored at "Apply"; closing without it drops the changes.

#include "depositsettings.h"

#include <QDialog>

#include <string>
#include <vector>

class CReportCtrl;
class QComboBox;
class QPushButton;

// The question box of one account ("Description", "Transit", "Institution", "Account"),
// filled with the account given; false when cancelled.
bool bankAccount_ask(const char* title, BankAccountLine& account);

class CConsolidateAccountsDlg : public QDialog {
    Q_OBJECT
public:
    CConsolidateAccountsDlg(CDepositSettings& settings, QWidget* parent = nullptr);

    void OnTypeChanged();
    void OnAdd();
    void OnEdit(int row);
    void OnRemove();
    void OnApply();

    QComboBox* typeBox() const { return m_type; }
    CReportCtrl* list() const { return m_list; }
    const std::vector<BankAccountLine>& working() const { return m_accounts; }
    // Closing without "Apply" takes the stored rules back.
    void reject() override;

private:
    void ShowRow(int row, const BankAccountLine& account);
    CDepositSettings& m_settings;
    std::vector<BankAccountLine> m_accounts;
    QComboBox* m_type;
    CReportCtrl* m_list;
    QPushButton* m_add;
    QPushButton* m_remove;
};
