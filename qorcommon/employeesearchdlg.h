#pragma once
// The payroll programs' F3 look-up of an employee: searches the employee master by name,
// optionally only active employees, and gives back the chosen employee number.

#include <QDialog>

#include <string>

class CLookupEdit;
class CQOR_ComboBox;
class CReportCtrl;
class QPushButton;

// Kit numbers the search opens its files under.
enum EmployeeSearchFiles { EMPSEARCH_DATA = 1, EMPSEARCH_NAME_INDEX = 2 };

class CEmployeeSearchDlg : public QDialog {
    Q_OBJECT
public:
    explicit CEmployeeSearchDlg(QWidget* owner);

    CLookupEdit* nameEdit() const { return name_; }
    CQOR_ComboBox* activeOnly() const { return active_; }
    CReportCtrl* list() const { return list_; }
    QPushButton* searchButton() const { return search_; }
    QPushButton* selectButton() const { return select_; }
    const std::string& chosen() const { return chosen_; }

    void OnSearch();
    void OnSelect();
    void accept() override {} // Enter neither searches nor closes

private:
    CLookupEdit* name_;
    CQOR_ComboBox* active_;
    CReportCtrl* list_;
    QPushButton* search_;
    QPushButton* select_;
    std::string chosen_;
};
