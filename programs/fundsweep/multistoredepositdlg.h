#pragma once
// "Multi-Client Auto Deposit": the head office's window over one deposit process at a time, a
// tab per stage, and the process list it comes back to.

#include "depositrun.h"

#include <QDialog>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class CReportCtrl;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
class QGroupBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class CMultiStoreDepositDlg;
class CStoreWithdrawalPage;
class CPaymentReleasePage;
class CPaymentReturnPage;

// Tab 1: which member stores handed in their entry, and the sign-off.
class CStoreProcessingPage : public QWidget {
    Q_OBJECT
public:
    CStoreProcessingPage(CDepositRun& run, CMultiStoreDepositDlg* owner);
    void Refresh();
    void FillList();
    void OnRefresh();
    void OnSignOff();
    // One look at the store file's change time (the poll's timer tick).
    void OnPoll();

    CReportCtrl* list() const { return m_list; }
    QPushButton* refreshButton() const { return m_refresh; }
    QPushButton* signOffButton() const { return m_signOff; }
    QTimer* pollTimer() const { return m_poll; }
    const SignOffView& view() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void StartPoll();
    void AddRow(const StoreRow& row);
    CDepositRun& m_run;
    CMultiStoreDepositDlg* m_owner;
    CReportCtrl* m_list;
    QPushButton* m_refresh;
    QPushButton* m_signOff;
    QTimer* m_poll;
    SignOffView m_view;
    long long m_storeFileTime = 0;
};

// Tab 3: each store's result of the withdrawal return, and its override.
class CStoreReturnPage : public QWidget {
    Q_OBJECT
public:
    CStoreReturnPage(CDepositRun& run, CMultiStoreDepositDlg* owner);
    void Refresh();
    void FillList();
    // A double click on a row; the override dialog is shown through the callback in tests.
    void OnRowActivated(int row);

    CReportCtrl* list() const { return m_list; }
    QLabel* text() const { return m_text; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    CDepositRun& m_run;
    CMultiStoreDepositDlg* m_owner;
    QGroupBox* m_group;
    QLabel* m_text;
    CReportCtrl* m_list;
};

// "Override": a store's result set by hand.
class CStoreOverrideDlg : public QDialog {
    Q_OBJECT
public:
    CStoreOverrideDlg(CDepositProcessStoreFile& entry, QWidget* parent = nullptr);
    void OnStatusChanged();
    void OnSave();
    QComboBox* statusBox() const { return m_box; }
    QLineEdit* userInput() const { return m_user; }
    QPlainTextEdit* reasonInput() const { return m_reason; }

private:
    CDepositProcessStoreFile& m_entry;
    long m_address;
    QComboBox* m_box = nullptr;
    QLineEdit* m_user;
    QPlainTextEdit* m_reason;
};

// The process list: New, Load, Bank Returns, Settings, Close.
class CDepositProcessListDlg : public QDialog {
    Q_OBJECT
public:
    CDepositProcessListDlg(CDepositRun& run, QWidget* parent = nullptr);
    void FillList();
    void OnNew();
    void OnLoad();
    void OnClose();
    void OnSettings();
    // A double click: the record editor in test mode, else Load.
    void OnActivated();
    void OnEditRecord();
    CReportCtrl* list() const { return m_list; }
    QPushButton* newButton() const { return m_new; }
    QPushButton* loadButton() const { return m_load; }
    QPushButton* returnsButton() const { return m_returns; }

private:
    // The selected row's header address, -1 without one.
    int SelectedKey() const;
    CDepositRun& m_run;
    CReportCtrl* m_list;
    QPushButton* m_new;
    QPushButton* m_load;
    QPushButton* m_returns;
    QPushButton* m_close;
    QPushButton* m_settings;
};

class CMultiStoreDepositDlg : public QDialog {
    Q_OBJECT
public:
    explicit CMultiStoreDepositDlg(char mode, QWidget* parent = nullptr);
    ~CMultiStoreDepositDlg() override;

    // The files could not be opened or another copy works on the folder: the program ends.
    bool ended() const { return m_ended; }
    CDepositRun& run() { return *m_run; }

    // Pages refreshed; a wparam other than -1 rebuilds the tabs too (message 0x8064).
    void PostProcessChanged(int wparam) { emit processChanged(wparam); }
    void OnProcessChanged(int wparam);
    void RefreshPages(bool rebuildTabs);
    // The list (timer 5000); false when it ended with Close, which closes the window.
    bool ShowProcessList();
    // "Close" of the window: back to the list.
    void OnClose();

    QTabWidget* tabs() const { return m_tabs; }
    CStoreProcessingPage* storePage() const { return m_storePage; }
    CStoreReturnPage* returnPage() const { return m_returnPage; }
    CStoreWithdrawalPage* withdrawalPage() const { return m_withdrawalPage; }
    CPaymentReleasePage* releasePage() const { return m_releasePage; }
    CPaymentReturnPage* paymentReturnPage() const { return m_paymentReturnPage; }
    QTimer* listTimer() const { return m_listTimer; }
    std::vector<std::string> TabTitles() const;

signals:
    void processChanged(int wparam);

protected:
    void resizeEvent(QResizeEvent*) override;
    void reject() override;

private:
    void RebuildTabs();
    void LayoutControls();
    std::unique_ptr<CDepositRun> m_run;
    QTabWidget* m_tabs = nullptr;
    std::vector<QWidget*> m_pages;
    CStoreProcessingPage* m_storePage = nullptr;
    CStoreReturnPage* m_returnPage = nullptr;
    CStoreWithdrawalPage* m_withdrawalPage = nullptr;
    CPaymentReleasePage* m_releasePage = nullptr;
    CPaymentReturnPage* m_paymentReturnPage = nullptr;
    QPushButton* m_close = nullptr;
    QTimer* m_listTimer = nullptr;
    bool m_ended = false;
    bool m_rebuilding = false;
};
