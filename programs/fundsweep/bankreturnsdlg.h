#pragma once
// "Banking Return Files": the bank's answers to the withdrawal and payment files, fetched from
// the bank or imported from disk into the pending folder, viewed, and processed into the
// store entries, payee lines and process headers.

#include "depositrun.h"

#include <QDialog>

class CReportCtrl;
class QPushButton;

// Pending file as a download or an import leaves it: 0600.
bool returnFile_import(const std::string& source, const std::string& pendingFolder);

class CBankReturnsDlg : public QDialog {
    Q_OBJECT
public:
    CBankReturnsDlg(CDepositRun& run, QWidget* parent = nullptr);
    void FillPending();
    void FillHistory();
    void OnCheckBank();
    void OnImport();
    void OnViewPending();
    void OnViewHistory();
    void OnProcess();
    void OnClose();

    CReportCtrl* pendingList() const { return m_pending; }
    CReportCtrl* historyList() const { return m_history; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* checkButton() const { return m_check; }
    QPushButton* processButton() const { return m_process; }
    bool processed() const { return m_processed; }
    // The name of a list's selected row (the current one when none is marked); empty when none.
    static std::string SelectedName(const CReportCtrl* list);

protected:
    void reject() override;

private:
    CDepositRun& m_run;
    CReportCtrl* m_pending;
    CReportCtrl* m_history;
    QPushButton* m_import;
    QPushButton* m_viewPending;
    QPushButton* m_process;
    QPushButton* m_viewHistory;
    QPushButton* m_check;
    QPushButton* m_close;
    bool m_processed = false;
};
