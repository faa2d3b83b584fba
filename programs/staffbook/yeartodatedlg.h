#pragma once
// The Year to Date dialog of the Utilities menu: the employee's year-to-date figures (with the
// prior year's beside them when that year's file holds the employee), pay codes, deductions and
// insurable weeks, corrected value by value with an audit entry each; and its two small dialogs,
// Modify (one or two values) and Modify EI Period (one EI-period record).

#include "yeartodatefile.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CEiPeriodFile;
class CQOR_Input;
class CReportCtrl;
class QLabel;
class QPushButton;
class QTabWidget;

class CModifyValueDlg : public QDialog {
public:
    CModifyValueDlg(const std::string& label1, double value1, const std::string& label2, double value2,
                    QWidget* parent = nullptr);
    void accept() override;
    double value1() const { return m_value1; }
    double value2() const { return m_value2; }
    CQOR_Input* input1() const { return m_input1; }
    CQOR_Input* input2() const { return m_input2; }
    QLabel* label2() const { return m_label2; }

private:
    CQOR_Input* m_input1;
    CQOR_Input* m_input2;
    QLabel* m_label2;
    double m_value1, m_value2;
};

class CModifyEiPeriodDlg : public QDialog {
public:
    // lock takes the record's lock (after its message when refused).
    using Lock = std::function<bool(long address)>;
    CModifyEiPeriodDlg(CEiPeriodFile& file, long address, const std::string& employee, Lock lock,
                       QWidget* parent = nullptr);
    // False when there is no record to change.
    bool ready() const { return m_ready; }
    void OnOK();
    void accept() override { OnOK(); }

    CQOR_Input* periodDate() const { return m_ppDate; }
    CQOR_Input* chequeDate() const { return m_chequeDate; }
    CQOR_Input* hours() const { return m_hours; }
    CQOR_Input* wages() const { return m_wages; }

private:
    CEiPeriodFile& m_file;
    long m_address;
    std::string m_employee;
    Lock m_lock;
    bool m_ready = false;
    CQOR_Input *m_ppDate, *m_chequeDate, *m_hours, *m_wages;
};

class CYearToDateDlg : public QDialog {
public:
    // What a row of one of the four lists stands for.
    enum class RowKind { Field, PayCode, Week, EiRecord };
    struct Row {
        RowKind kind;
        int value; // the YTD field, pay code, week number or EI-period record address
        std::string title;
        double current = 0, prior = 0, hours = 0, wages = 0;
    };
    struct Host {
        std::function<void(int field, const std::string& oldText, const std::string& newText)> recordChange;
        // Takes the lock of a record of a kit file (after its message when refused).
        std::function<bool(int dataFile, long address, const char* name)> lock;
        std::function<int(QDialog&)> runDialog;
        CEiPeriodFile* eiPeriods = nullptr;
    };
    static constexpr int kPriorDataFile = 36, kPriorKey = 37;

    CYearToDateDlg(const std::string& employee, int priorYear, Host host, QWidget* parent = nullptr);
    ~CYearToDateDlg() override;

    // False when the year-to-date record is missing (after its message): the dialog is not shown.
    bool OnInitDialog();
    void OnChange();
    // True when written; a refused lock keeps the dialog open.
    bool OnSave();
    void reject() override;

    bool hasPrior() const { return m_priorRead; }
    QTabWidget* tabs() const { return m_tabs; }
    CReportCtrl* list(int page) const { return m_lists[static_cast<size_t>(page)]; }
    const std::vector<Row>& rows(int page) const { return m_rows[static_cast<size_t>(page)]; }
    bool changed() const { return m_changed; }

private:
    void FillLists();
    void FillEiPeriods();
    void ShowRow(int page, int row);
    void ClosePrior();

    std::string m_employee;
    int m_priorYear;
    Host m_host;
    long m_ytdAddress = 0;
    std::unique_ptr<CYearToDateFile> m_prior;
    bool m_priorRead = false;
    bool m_changed = false;
    QTabWidget* m_tabs;
    std::vector<CReportCtrl*> m_lists;
    std::vector<std::vector<Row>> m_rows;
};
