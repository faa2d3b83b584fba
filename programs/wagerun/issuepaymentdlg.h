#pragma once
// "Issue %s Payment": one vacation payment, bonus or lump sum for one employee, outside the
// regular pay run, calculated, printed and posted at once with the Calculate dialog's numbers,
// destination and pay periods.

#include "payrundriver.h"
#include "workrecord.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class CChequeDetailsDlg;
class CPrinterCombo;
class CQOR_ComboBox;
class CQOR_Input;
class QLabel;
class QPushButton;

enum ExtraPaymentKind { ExtraVacation = 1, ExtraBonus = 2, ExtraLumpSum = 3 };

// What the dialog takes from the Calculate dialog.
struct IssuePaymentContext {
    CPayRunClient* client = nullptr;
    CQOR_Input* nextCheque = nullptr;
    CQOR_Input* nextDeposit = nullptr;
    CPrinterCombo* destination = nullptr;
    class CEiPeriodFile* eiPeriods = nullptr; // the Calculate dialog's open one
    std::string stubMessage;
    std::function<int(const std::string& printFile)> deliver; // the Calculate dialog's delivery
    std::function<int(int payments)> chooseMode;               // empty runs the process dialog
};

class CIssuePaymentDlg : public QDialog {
    Q_OBJECT
public:
    CIssuePaymentDlg(int kind, IssuePaymentContext context, QWidget* parent = nullptr);

    using DetailRunner = std::function<void(CChequeDetailsDlg&)>;
    void SetDetailRunner(DetailRunner run) { m_runDetail = std::move(run); }

    void OnEmployeeChosen(const std::string& employee);
    void OnOptionChosen();
    // Change (editing) and Apply (the checks and the calculation), by the button's state.
    void OnChange();
    void OnDetails();
    void OnProcess();
    // Enter does nothing.
    void accept() override {}

    std::string SummaryText() const;
    WorkRecord& Payment() { return m_payment; }
    bool Applied() const { return !m_editing; }

    CQOR_ComboBox* employeeCombo() const { return m_employee; }
    CQOR_ComboBox* optionCombo() const { return m_option; }
    CQOR_ComboBox* finalCombo() const { return m_final; }
    CQOR_Input* amountInput() const { return m_amount; }
    CQOR_Input* periodInput() const { return m_period; }
    CQOR_Input* paymentDateInput() const { return m_date; }
    CQOR_Input* hoursInput() const { return m_hours; }
    CQOR_Input* stubInput() const { return m_stub; }
    QPushButton* changeButton() const { return m_change; }
    QPushButton* processButton() const { return m_process; }
    QPushButton* detailsButton() const { return m_details; }
    QLabel* summary() const { return m_summary; }

private:
    void Reset();
    void LoadEmployee();
    std::string Option() const;

    int m_kind;
    IssuePaymentContext m_context;
    WorkRecord m_payment{};
    bool m_editing = false;
    double m_vacationPending = 0;
    int m_pending = 0; // the employee's pending pay transaction, 1-based; 0 when none
    bool m_included = false;
    CQOR_ComboBox* m_employee = nullptr;
    CQOR_ComboBox* m_option = nullptr;
    CQOR_ComboBox* m_final = nullptr;
    CQOR_Input* m_amount = nullptr;
    CQOR_Input* m_period = nullptr;
    CQOR_Input* m_date = nullptr;
    CQOR_Input* m_hours = nullptr;
    CQOR_Input* m_stub = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_details = nullptr;
    QPushButton* m_process = nullptr;
    QLabel* m_summary = nullptr;
    DetailRunner m_runDetail;
};
