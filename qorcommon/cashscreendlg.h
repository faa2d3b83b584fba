#pragma once
// The cash screen, "Payment Options": the clerk applies amounts to the sale's tenders (cash,
// cheque, on account, cards through the payment terminal), sees what is owing and the change,
// and accepts or goes back. What it decides lives in CCashScreenModel.

#include "cashscreen.h"
#include "qordialog.h"

#include <vector>

class CLookupEdit;
class CQOR_ComboBox;
class CQOR_Input;
class CReportCtrl;
class CStyledButton;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QTimer;

struct CashScreenTimings {
    int statusMs = 4000;   // timer 5039: the status message goes
    int acceptMs = 180000; // timer 5040: a fully tendered sale accepts by itself
};

class CCashScreenDlg : public CQOR_Dialog {
    Q_OBJECT
public:
    enum TimerId { TimerStatus = 5039, TimerAccept = 5040 };
    enum Button { ButtonFirst = 5012, ButtonSecond = 5013 };

    CCashScreenDlg(CashScreenRecord* record, const InvMopTable& methods, QWidget* parent = nullptr);

    static CashScreenTimings& timings();
    // The library's result value: 1 accepted, 2 cancelled or back; 2 when the library loads.
    static int& resultValue();

    CCashScreenModel& model() { return m_model; }
    CStyledButton* tenderButton(int p) const { return m_buttons[p]; }
    CLookupEdit* amountEdit(int p) const { return m_edits[p]; }
    CReportCtrl* paymentsList() const { return m_payments; }
    CReportCtrl* totalsList() const { return m_totals; }
    QPushButton* closingButton(int id) const { return id == ButtonFirst ? m_first : m_second; }
    QMenu* moreMenu() const { return m_moreMenu; }
    QString statusText() const;
    bool terminalMode() const { return m_terminalMode; }

    void OnTender(int p);
    // Removes payment line n (a click on its cancel icon); a terminal line is voided first.
    void RemoveLine(int line);
    void OnClosingButton(int id);
    void fireTimer(int id);

    void Recalculate();

    void accept() override {}
    void reject() override {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowStatus(int p);
    void ShowNoTenderStatus();
    void PayByTerminal();

    CCashScreenModel m_model;
    CashScreenRecord* m_record;
    bool m_terminalMode = false;
    int m_shownButtons = 0;
    CStyledButton* m_buttons[16] = {};
    CLookupEdit* m_edits[16] = {};
    CQOR_Input* m_date = nullptr;
    CQOR_ComboBox* m_changeType = nullptr;
    QLabel* m_changeLabel = nullptr;
    QGroupBox* m_group = nullptr;
    CReportCtrl* m_invoice = nullptr;
    CReportCtrl* m_payments = nullptr;
    CReportCtrl* m_totals = nullptr;
    QPushButton* m_more = nullptr;
    QMenu* m_moreMenu = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_second = nullptr;
    QStatusBar* m_status = nullptr;
    QTimer* m_statusTimer = nullptr;
    QTimer* m_acceptTimer = nullptr;
};

// The window for the record, modal, with the methods of payment loaded; the library's result.
int cashscreen_run(CashScreenRecord* record, QWidget* parent);
