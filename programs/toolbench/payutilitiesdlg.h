#pragma once
// "Payroll Utilities": the tree of setting pages on the left, the chosen page in the "Settings"
// box on the right. Every page is created once at start; closing runs the pages' save steps
// in their order, all in one kit group (every page's changes are written or none), and closes
// the client files.

#include "utilityfiles.h"

#include "companypages.h"

#include <QDialog>
#include <QFont>

#include <functional>
#include <string>
#include <vector>

class CAutoDepositPage;
class CBenefitsDeductionsPage;
class CDepartmentTitlesPage;
class CGlAccountsPage;
class CJobTitlesPage;
class CPayCodeTitlesPage;
class CMicrSetupPage;
class CProvincialTaxPage;
class CT4EFilePage;
class QGroupBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CPayUtilitiesDlg : public QDialog {
    Q_OBJECT
public:
    // Starts the session, opens the client files, builds the tree and creates the pages.
    explicit CPayUtilitiesDlg(QWidget* parent = nullptr);
    ~CPayUtilitiesDlg() override;

    QTreeWidget* tree() const { return m_tree; }
    QGroupBox* settingsBox() const { return m_box; }
    QPushButton* closeButton() const { return m_close; }
    // The page of the title, null when it is not created.
    QWidget* page(const std::string& title) const;
    QTreeWidgetItem* treeItem(const std::string& title) const;
    CAutoDepositPage* autoDepositPage() const { return m_autoDeposit; }
    CMicrSetupPage* micrSetupPage() const { return m_micrSetup; }
    CT4EFilePage* t4EFilePage() const { return m_t4EFile; }
    CProvincialTaxPage* provincialTaxPage() const { return m_provincialTax; }
    CBenefitsDeductionsPage* deductionsPage() const { return m_deductions; }
    CPayCodeTitlesPage* payCodesPage() const { return m_payCodes; }
    CDepartmentTitlesPage* departmentsPage() const { return m_departments; }
    CJobTitlesPage* jobsPage() const { return m_jobs; }
    CGlAccountsPage* glAccountsPage() const { return m_glAccounts; }
    CPayUtilitiesFiles& files() { return m_files; }

public slots:
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct PageSlot {
        std::string title;
        QWidget* window = nullptr;
        // False when the page told the user its file could not be written.
        std::function<bool(CCompanyRecordEdit&)> save;
    };

    void BuildTree();
    void CreatePages();
    void LayoutWindow();
    void OnSelectionChanged();
    void PlacePage(QWidget* window);
    void CloseSequence();
    void SavePages();

    CPayUtilitiesFiles m_files;
    QTreeWidget* m_tree = nullptr;
    QGroupBox* m_box = nullptr;
    QPushButton* m_close = nullptr;
    QFont m_arial;
    QFont m_courier;
    std::vector<PageSlot> m_pages;
    CAutoDepositPage* m_autoDeposit = nullptr;
    CMicrSetupPage* m_micrSetup = nullptr;
    CT4EFilePage* m_t4EFile = nullptr;
    CProvincialTaxPage* m_provincialTax = nullptr;
    CBenefitsDeductionsPage* m_deductions = nullptr;
    CPayCodeTitlesPage* m_payCodes = nullptr;
    CDepartmentTitlesPage* m_departments = nullptr;
    CJobTitlesPage* m_jobs = nullptr;
    CGlAccountsPage* m_glAccounts = nullptr;
    bool m_closed = false;
};
