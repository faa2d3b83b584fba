#pragma once
// "Auto Deposit Menu": the client's unsubmitted deposit entries with their summary, the
// generation of the bank submission, its undo and the reports.

#include "banklinkfiles.h"

#include <QDialog>

#include <functional>
#include <string>

class CReportCtrl;
class QLabel;
class QPoint;
class QPushButton;

class CAutoDepositDlg : public QDialog {
    Q_OBJECT
public:
    // The submission's date and number, asked of the user; false when cancelled.
    using SubmissionAsker = std::function<bool(int entries, std::string& date, int& number)>;
    // The submission to undo; false when cancelled.
    using UndoAsker = std::function<bool(std::string& date, int& number)>;
    // Runs the reports dialog.
    using ReportsRunner = std::function<void()>;

    explicit CAutoDepositDlg(QWidget* parent = nullptr);
    ~CAutoDepositDlg() override;

    // True when the start ended the program (its message shown).
    bool ended() const { return m_ended; }
    void FillList();
    void OnGenerate();
    void OnUndo();
    void OnReports();
    // The support deletion of the selected rows (offered to the maker's support accounts only).
    void OnDeleteSelected();
    // A right click on the list: the "List" menu with "Delete", for support accounts only.
    // Returns whether the menu was offered.
    bool OfferListMenu(const QPoint& at);
    void CloseProgram();

    void SetSubmissionAsker(SubmissionAsker asker) { m_ask = std::move(asker); }
    void SetUndoAsker(UndoAsker asker) { m_askUndo = std::move(asker); }
    void SetReportsRunner(ReportsRunner runner) { m_reportsRunner = std::move(runner); }
    QPushButton* undoButton() const { return m_undo; }
    QPushButton* reportsButton() const { return m_reports; }
    CReportCtrl* list() const { return m_list; }
    QLabel* summary() const { return m_summary; }
    QPushButton* generateButton() const { return m_generate; }
    QPushButton* closeButton() const { return m_close; }
    CBankLinkFiles& files() { return m_files; }
    // The submission ID of the summary: the next creation number or the test text, leading
    // zeros removed.
    std::string SubmissionId();

protected:
    void reject() override;

private:
    CBankLinkFiles m_files;
    CReportCtrl* m_list = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_generate = nullptr;
    QPushButton* m_undo = nullptr;
    QPushButton* m_reports = nullptr;
    QPushButton* m_close = nullptr;
    SubmissionAsker m_ask;
    UndoAsker m_askUndo;
    ReportsRunner m_reportsRunner;
    bool m_ended = false;
};
