#pragma once
// Tabs 2, 4 and 5 of the multi-store window: the withdrawal file of the stores, the payment file
// of their payees, and the result of the payment file's return.

#include "depositrun.h"

#include <QWidget>

class CMultiStoreDepositDlg;
class CQOR_Input;
class QGroupBox;
class QLabel;
class QPushButton;

// In a remote session without a local queue: the message, and false.
bool localResources_check();
// "Save Submission File...": the header's file copied where the user chooses; without a bank
// connection the process moves on to 3 or 6. True when the status moved.
bool submission_save(CDepositRun& run, bool deposit, QWidget* owner);

// What the two submission pages share; deposit selects the payment file's statuses and texts.
class CSubmissionPage : public QWidget {
    Q_OBJECT
public:
    CSubmissionPage(CDepositRun& run, CMultiStoreDepositDlg* owner, bool deposit);
    void Refresh();
    void OnCreate();
    void OnSave();
    void OnSubmit();

    QLabel* text() const { return m_text; }
    CQOR_Input* cycleDate() const { return m_cycle; }
    CQOR_Input* paymentDate() const { return m_payment; }
    CQOR_Input* submissionDate() const { return m_submission; }
    CQOR_Input* approvedCount() const { return m_approved; }
    CQOR_Input* rejectedCount() const { return m_rejected; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* submitButton() const { return m_submit; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    CQOR_Input* AddDate(const char* label, int identifier);
    CQOR_Input* AddCount(const char* label, int identifier);
    void PlaceButtons();
    CDepositRun& m_run;
    CMultiStoreDepositDlg* m_owner;
    bool m_deposit;
    QGroupBox* m_group;
    QLabel* m_text;
    std::vector<std::pair<QLabel*, CQOR_Input*>> m_rows;
    CQOR_Input* m_cycle = nullptr;
    CQOR_Input* m_payment = nullptr;
    CQOR_Input* m_submission = nullptr;
    CQOR_Input* m_approved = nullptr;
    CQOR_Input* m_rejected = nullptr;
    QPushButton* m_create;
    QPushButton* m_save;
    QPushButton* m_submit;
};

// Tab 2 (dialog 130): each store's total withdrawn from the store's account.
class CStoreWithdrawalPage : public CSubmissionPage {
    Q_OBJECT
public:
    CStoreWithdrawalPage(CDepositRun& run, CMultiStoreDepositDlg* owner) : CSubmissionPage(run, owner, false) {}
};

// Tab 4 (dialog 133): the payees of the approved stores paid.
class CPaymentReleasePage : public CSubmissionPage {
    Q_OBJECT
public:
    CPaymentReleasePage(CDepositRun& run, CMultiStoreDepositDlg* owner) : CSubmissionPage(run, owner, true) {}
};

// Tab 5 (dialog 137): the payment file's return counts and its report.
class CPaymentReturnPage : public QWidget {
    Q_OBJECT
public:
    CPaymentReturnPage(CDepositRun& run, CMultiStoreDepositDlg* owner);
    void Refresh();
    void OnViewReport();

    QLabel* text() const { return m_text; }
    CQOR_Input* approvedCount() const { return m_approved; }
    CQOR_Input* rejectedCount() const { return m_rejected; }
    QPushButton* reportButton() const { return m_report; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    CDepositRun& m_run;
    QGroupBox* m_group;
    QLabel* m_text;
    QLabel* m_approvedLabel;
    QLabel* m_rejectedLabel;
    CQOR_Input* m_approved;
    CQOR_Input* m_rejected;
    QPushButton* m_report;
};
