#pragma once
// The Deductions / Benefits tab: one row per active deduction definition with the employee's
// amount, rule and maximum, and the dialogs that change one slot and explain the rule letters.

#include <QDialog>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class CDeductionRuleLists;
class CQOR_Input;
class CReportCtrl;
class QPlainTextEdit;
class QPushButton;

// One per loaded deduction definition, in the deduction table's order; slot k is the master's
// k-th triple.
struct DeductionSlot {
    std::string title;
    double amount = 0.0;
    double maximum = 0.0;
    std::string code;
};

class CModifyDeductionDlg : public QDialog {
public:
    // deduction: slot + 1, or -1 when there is none.
    CModifyDeductionDlg(DeductionSlot& slot, int deduction, double ytdAmount, QWidget* parent = nullptr);

    void AddRuleChoice(const char* code);
    void OnRuleChange();
    void OnHelp();
    void accept() override;

    CQOR_Input* amountInput() const { return m_amount; }
    CQOR_Input* maximumInput() const { return m_maximum; }
    CDeductionRuleLists* ruleLists() const { return m_rules; }
    // Where Help shows its dialog (exec unless replaced).
    std::function<int(QDialog&)> runDialog = [](QDialog& d) { return d.exec(); };

private:
    DeductionSlot& m_slot;
    CQOR_Input* m_amount;
    CDeductionRuleLists* m_rules;
    CQOR_Input* m_maximum;
};

class CDeductionHelpDlg : public QDialog {
public:
    explicit CDeductionHelpDlg(QWidget* parent = nullptr);
    static const char* HelpText();
    QPlainTextEdit* edit() const { return m_edit; }

private:
    QPlainTextEdit* m_edit;
};

class CDeductionsPage : public QWidget {
public:
    enum class Mode { Idle, New, Edit, View };
    // What the page asks of the employees window: its mode, the employee's year-to-date amount
    // of deduction n (false when the record is missing), and how it runs a dialog.
    struct Host {
        std::function<Mode()> mode;
        std::function<bool(int deduction, double* amount)> ytdAmount;
        std::function<int(QDialog&)> runDialog;
    };

    CDeductionsPage(std::vector<DeductionSlot>& deductionSlots, Host host, QWidget* parent = nullptr);

    void SetupColumns();
    void Fill(bool haveEmployee, bool editable);
    int SetRow(int slot, int row);
    void OnModify();

    CReportCtrl* list() const { return m_list; }
    QPushButton* modifyButton() const { return m_modify; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<DeductionSlot>& m_slots;
    Host m_host;
    CReportCtrl* m_list;
    QPushButton* m_modify;
};
