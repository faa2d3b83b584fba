#pragma once
// "Edit Monthly Summay": choose an employee, list the employee's posted payments and reverse
// one. The reversal itself is CPaymentReversal's; this window holds the controls and wiring.

#include "paymentreversal.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class CQOR_ComboBox;
class CQOR_Input;
class CThemedGroupBox;
class CReportCtrl;
class QLabel;
class QPushButton;

class CReversePaymentsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CReversePaymentsDlg(QWidget* parent = nullptr);
    ~CReversePaymentsDlg() override;

    // The files could not be opened: the window closes at once.
    bool ended() const { return m_ended; }

    // Enter in the employee input: 0 when the employee's payments are listed.
    int OnEmployeeEnter(const std::string& typed);
    void OnReverseEntry();
    // "&Close" / "&Cancel".
    void OnClose();

    CReportCtrl* list() const { return m_list; }
    QLabel* employeeText() const { return m_employeeText; }
    QPushButton* reverseButton() const { return m_reverse; }
    QPushButton* closeButton() const { return m_close; }
    CQOR_Input* employeeInput() const { return m_input; }
    const std::vector<ReversalRow>& rows() const { return m_rows; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    void ListPayments();
    void EmployeeMode();
    void LayoutControls();
    void FillEmployees();

    std::unique_ptr<CPaymentReversal> m_reversal;
    CThemedGroupBox* m_group = nullptr;
    CQOR_Input* m_input = nullptr;
    CQOR_ComboBox* m_combo = nullptr;
    QLabel* m_employeeText = nullptr;
    CReportCtrl* m_list = nullptr;
    QPushButton* m_reverse = nullptr;
    QPushButton* m_close = nullptr;
    std::string m_employee;
    std::vector<ReversalRow> m_rows; // by list row
    bool m_ended = false;
};
