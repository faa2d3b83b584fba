#pragma once
// The code-table pages: "Benefits & Deductions", "Payment Code Titles", "Department Titles",
// "Job Titles" and "GL Accounts". Each shows its table in a list with "Add", "Edit" (and
// "Delete") below; a double-click acts as "Edit". Edits of the kit tables and of the GL accounts
// are written at once, the department titles at close.

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class CPayUtilitiesFiles;
class CReportCtrl;
class QPushButton;

// The list with its row of buttons under it.
class CCodeTablePage : public QWidget {
    Q_OBJECT
public:
    CReportCtrl* list() const { return m_list; }
    // The page's buttons in their order ("Add", "Edit", "Delete").
    QPushButton* button(int n) const { return m_buttons.at(static_cast<size_t>(n)); }

protected:
    CCodeTablePage(QWidget* parent, const char* listName);
    QPushButton* AddButton(const char* caption, std::function<void()> action);
    void OnDoubleClick(std::function<void()> action);
    // The one selected row, -1 when none (or, with exactlyOne, when not exactly one).
    int SelectedRow(bool exactlyOne) const;
    void resizeEvent(QResizeEvent* event) override;

    CReportCtrl* m_list = nullptr;
    std::vector<QPushButton*> m_buttons;
};

class CBenefitsDeductionsPage : public CCodeTablePage {
    Q_OBJECT
public:
    CBenefitsDeductionsPage(QWidget* parent, CPayUtilitiesFiles& files);
    void Initialize();
    void OnAdd();
    void OnEdit();

private:
    // Reads the record at the address and shows it in the row (-1 appends one).
    void ShowRecord(long address, int row);

    CPayUtilitiesFiles& m_files;
};

class CPayCodeTitlesPage : public CCodeTablePage {
    Q_OBJECT
public:
    CPayCodeTitlesPage(QWidget* parent, CPayUtilitiesFiles& files);
    void Initialize();
    void OnAdd();
    void OnEdit();

private:
    void ShowRecord(long address, int row);

    CPayUtilitiesFiles& m_files;
};

class CDepartmentTitlesPage : public CCodeTablePage {
    Q_OBJECT
public:
    explicit CDepartmentTitlesPage(QWidget* parent);
    // Reads paydept of the client.
    void Initialize();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    // The close-time step: rewrites the file when anything changed; false after telling the
    // user it could not be written.
    bool Save();
    const std::vector<std::string>& titles() const { return m_titles; }

private:
    void Fill();

    std::vector<std::string> m_titles;
    bool m_changed = false;
};

class CJobTitlesPage : public CCodeTablePage {
    Q_OBJECT
public:
    explicit CJobTitlesPage(QWidget* parent);
    void Initialize();
    void OnAdd();
    void OnEdit();
    void OnDelete();

private:
    void ShowRecord(long address, int row);
};

class CGlAccountsPage : public CCodeTablePage {
    Q_OBJECT
public:
    CGlAccountsPage(QWidget* parent, CPayUtilitiesFiles& files);
    void Initialize();
    void OnEdit();

private:
    void ShowRow(int row);

    CPayUtilitiesFiles& m_files;
    std::vector<std::string> m_accounts; // by row, the kinds' order
};
