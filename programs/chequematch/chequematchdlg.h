#pragma once
// "Cheque Reconcile": the cheque list of the client, newest first, with its status commands,
// the search for a cheque, the hand-written cheques and the quick set. The list and its file
// are CChequeList's; this window holds the controls and wiring.

#include "chequelist.h"

#include <QDialog>

#include <functional>
#include <string>

class CReportCtrl;
class QMenu;
class QPushButton;

class CChequeMatchDlg : public QDialog {
    Q_OBJECT
public:
    explicit CChequeMatchDlg(QWidget* parent = nullptr);
    ~CChequeMatchDlg() override;

    // The cheque list is held by another program: the window closes at once.
    bool ended() const { return m_ended; }

    // "&Set Selected" with the status menu's choice ('0', '1' or '2').
    void OnSetSelected(char status);
    // "&Find Cheque": asks the number, then FindCheque.
    void OnFindCheque();
    void FindCheque(const std::string& number);
    // "&Add Cheque": the Add Cheque dialog, then AddCheque with its record.
    void OnAddCheque();
    void AddCheque(const ChequeListRecord& cheque);
    void OnQuickSet();
    void OnClose();

    // How the program asks the cheque number and runs its dialogs (tests replace them).
    void setAsker(std::function<std::string(const std::string& prompt, const std::string& caption)> ask) {
        m_ask = std::move(ask);
    }
    void setDialogRunner(std::function<int(QDialog&)> run) { m_run = std::move(run); }

    CChequeList& cheques() { return m_cheques; }
    CReportCtrl* list() const { return m_list; }
    QPushButton* button(const QString& text) const;
    // The record shown in a row.
    int RowRecord(int row) const;
    // The row that shows a record, -1 for none.
    int RecordRow(int record) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    void Fill();
    void Refresh(int row);
    void LayoutControls();

    CChequeList m_cheques;
    CReportCtrl* m_list = nullptr;
    QMenu* m_statusMenu = nullptr;
    std::vector<QPushButton*> m_buttons;
    std::function<std::string(const std::string&, const std::string&)> m_ask;
    std::function<int(QDialog&)> m_run;
    bool m_ended = false;
};
