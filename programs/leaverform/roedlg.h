#pragma once
// "Record of Employment": the user picks an employee, the form is filled from the master, the
// year to date and the EI periods, the user completes it, and "Issue ROE" prints or exports it
// and may terminate the employee.

#include "eiperiodfile.h"
#include "roeoutput.h"
#include "roerecord.h"

#include <QDialog>

#include <functional>
#include <string>

class CQOR_ComboBox;
class CQOR_Input;
class CReportCtrl;
class CPrintExportDlg;
class QLabel;
class QPushButton;
class QTabWidget;

class CRoeDlg : public QDialog {
public:
    explicit CRoeDlg(QWidget* parent = nullptr);
    ~CRoeDlg() override;

    // Enter in the employee input: true when the employee was loaded.
    bool OnEmployeeEnter(const std::string& typed);
    void OnIssueRoe();
    // Button 2: unloads the employee, or without one closes the data and the dialog.
    void OnCancel();
    bool loaded() const { return m_loaded; }

    // How "Print / Export" runs (the dialog's exec unless replaced): its result code.
    using RunPrintExport = std::function<int(CPrintExportDlg& dialog)>;
    void setPrintExportRunner(RunPrintExport run) { m_runPrintExport = std::move(run); }

    const RoeRecord& record() const { return m_record; }
    const RoeEmployee& employee() const { return m_employee; }
    const RoeContact& contact() const { return m_contact; }
    CQOR_Input* employeeInput() const { return m_employeeInput; }
    CQOR_ComboBox* employeeCombo() const { return m_employeeCombo; }
    CQOR_Input* input(int control) const;
    CQOR_ComboBox* combo(int control) const;
    CReportCtrl* list() const { return m_list; }
    QLabel* statusText() const { return m_status; }
    QTabWidget* tabs() const { return m_tabs; }
    QPushButton* issueButton() const { return m_issue; }
    QPushButton* closeButton() const { return m_close; }

    // Control numbers of the form's inputs.
    enum Control {
        IdFirstName = 1020,
        IdLastName = 1019,
        IdOccupation = 1003,
        IdPayPeriodType = 1015,
        IdReason = 1005,
        IdReturning = 1006,
        IdVacationPay = 1007,
        IdIssueDate = 1000,
        IdFirstDayWorked = 1017,
        IdLastDayPaid = 1001,
        IdFinalPayPeriod = 1002,
        IdRecallDate = 1004,
    };

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    bool OpenData();
    void CloseData();
    void CreateControls();
    void FillEmployeeList();
    void ClearForm();
    void EnableForm(bool loaded);
    void FillList();
    bool HasPendingTimeSheet(const std::string& number);
    void StoreRecord();
    void Terminate();
    RoeOutputJob Job();

    CQOR_Input* m_employeeInput = nullptr;
    CQOR_ComboBox* m_employeeCombo = nullptr;
    QLabel* m_status = nullptr;
    QTabWidget* m_tabs = nullptr;
    CQOR_Input *m_firstName = nullptr, *m_lastName = nullptr, *m_occupation = nullptr,
               *m_vacationPay = nullptr, *m_issueDate = nullptr, *m_firstDayWorked = nullptr,
               *m_lastDayPaid = nullptr, *m_finalPayPeriod = nullptr, *m_recallDate = nullptr;
    CQOR_ComboBox *m_payPeriodType = nullptr, *m_reason = nullptr, *m_returning = nullptr;
    CReportCtrl* m_list = nullptr;
    QPushButton *m_issue = nullptr, *m_close = nullptr;

    CEiPeriodFile m_eiPeriods;
    bool m_open = false;
    bool m_loaded = false;
    RoeRecord m_record;
    RoeEmployee m_employee;
    RoeCompany m_company;
    RoeContact m_contact;
    RunPrintExport m_runPrintExport;
};
