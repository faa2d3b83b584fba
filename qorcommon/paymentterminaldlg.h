#pragma once
// The "Payment Terminal" window: the user picks one of the shop's terminals and confirms the
// amount; the exchange with the terminal runs on a worker thread that reaches the window only
// through queued signals, and the window joins it before it closes.

#include "paymentterminal.h"
#include "qordialog.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class CQOR_ComboBox;
class CQOR_Input;
class CStyledButton;
class QLabel;
class QPushButton;
class QTimer;

// The window's waits; tests shorten them or fire the timers themselves.
struct PayTermWindowTimings {
    int firstTickMs = 100;   // timers 5032 and 5033 after the exchange
    int countdownMs = 1000;  // the steps of the close-down after an approval
    int timeoutMs = 240000;  // timer 5034: no answer
    int cancelWaitMs = 5000; // the waits for the exchange after a cancel
    int cancelWaits = 6;
};

// Carries the worker's reports to the window's thread.
class CPayTermRelay : public QObject {
    Q_OBJECT
signals:
    void started();
    void finished(bool approved, QString transactionText);
};

class CPaymentTerminalDlg : public CQOR_Dialog {
    Q_OBJECT
public:
    enum TimerId { TimerApproved = 5032, TimerDeclined = 5033, TimerTimeout = 5034, TimerCancelWait = 5035 };

    CPaymentTerminalDlg(PaymentTerminalRequest* request, QWidget* parent = nullptr);
    ~CPaymentTerminalDlg() override;

    static PayTermWindowTimings& timings();

    // Runs a timer's work now, as its expiry would.
    void fireTimer(int id);
    bool busy() const { return m_busy; }
    bool workerJoinable() const { return m_worker.joinable(); }
    const std::vector<PayTerminalEntry>& terminals() const { return m_terminals; }

    void accept() override;
    void reject() override;

public slots:
    void OnRequest();
    void OnCancelButton();

private slots:
    void OnWorkerStarted();
    void OnWorkerFinished(bool approved, QString transactionText);

private:
    void OnTimer(int id);
    void StartTimer(int id, int ms);
    void StopTimer(int id);
    QTimer* Timer(int id);
    void JoinWorker();
    void RunExchange(double amount, PayTerminalEntry terminal);

    PaymentTerminalRequest* m_request;
    std::vector<PayTerminalEntry> m_terminals;
    PayTerminalEntry m_chosen;
    std::atomic<bool> m_busy{false};
    bool m_approved = false;
    int m_closeDown = 4;
    int m_cancelWaitCount = 0;
    std::thread m_worker;
    CPayTermRelay m_relay;

    CQOR_ComboBox* m_terminal = nullptr;
    CQOR_Input* m_amount = nullptr;
    CStyledButton* m_requestButton = nullptr;
    std::vector<CStyledButton*> m_logos;
    QLabel* m_declined = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_timers[4] = {};
};

// The window for the record, modal; 1 when it closed with OK (after an approval).
int paymentTerminal_show(PaymentTerminalRequest* record, QWidget* parent);
