#pragma once
// "EI Payroll Period": the period and payment dates of every pay frequency with pending
// payments, checked against today and the tax tables in force, kept in the pay run's table
// (EiPayrollPeriods).

#include <QDialog>

#include <string>
#include <vector>

class CQOR_Input;
class QLabel;
class QPushButton;

class CEiPayrollPeriodDlg : public QDialog {
    Q_OBJECT
public:
    explicit CEiPayrollPeriodDlg(QWidget* parent = nullptr);
    // The inputs of a frequency's row, null when it has no pending payments.
    CQOR_Input* periodInput(int frequency) const;
    CQOR_Input* paymentInput(int frequency) const;
    QLabel* explanation() const { return m_text; }

    // The explanation for the count of frequencies with pending payments.
    static std::string ExplanationText(int frequencies);
    // The questions of OK for one entry (empty when none is due): the period date's distance
    // from today, a payment before its period, a period later than the tax tables.
    static std::vector<std::string> Questions(const std::string& name, const std::string& periodDate,
                                              const std::string& paymentDate, int taxYear);

    // The year of a Date text (a decade letter turned back into its digit), 0 for none.
    static int YearOf(const std::string& date);

    void accept() override;
    // DBG:Next and DBG:Prev: every row's period date one period on or back, the payment date
    // the same.
    void OnDebugStep(bool next);
    QPushButton* debugNext() const { return m_next; }
    QPushButton* debugPrev() const { return m_prev; }

private:
    QLabel* m_text = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_prev = nullptr;
    bool m_debug = false;
    CQOR_Input* m_period[6] = {};
    CQOR_Input* m_payment[6] = {};
};
