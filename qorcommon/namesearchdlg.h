#pragma once
// The "Name Search" dialog: customers (patients in the optometry edition) by name, phone or
// health card number as the user types, today's appointments, and the caller of an active
// phone call. The search and the call check run on threads of their own; rows and texts reach
// the dialog as queued calls tagged with the search's number, so a row of an older search is
// dropped. The file work is namesearch_run's.

#include "namesearch.h"

#include <QDialog>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class AsteriskManagerClient;
class CQOR_Input;
class CReportCtrl;
class QLabel;
class QPushButton;
class QStatusBar;
class QTimer;

class CNameSearchDlg : public QDialog {
    Q_OBJECT
public:
    CNameSearchDlg(const std::string& start, const std::string& lastCustomer, const std::string& doctorId,
                   bool optometry, QWidget* owner);
    ~CNameSearchDlg() override;

    CQOR_Input* input() const { return input_; }
    CReportCtrl* list() const { return list_; }
    CReportCtrl* appointments() const { return appointments_; }
    QPushButton* selectButton() const { return select_; }
    QPushButton* advancedButton() const { return advanced_; }
    QPushButton* appointmentButton() const { return appointmentButton_; }
    QString statusText() const;
    bool callIconShown() const;
    // The chosen key after OK: a customer number, or "]]ADV".
    const std::string& chosen() const { return chosen_; }
    // The caller's number the call check found, for F4; empty when none.
    const std::string& callerNumber() const { return callerNumber_; }
    // Searches started and ended (a test waits for them).
    int searchesStarted() const { return searchNumber_; }
    bool searching() const { return searchRunning_; }

    void OnSearchTimer();
    void OnSelect();
    void OnAdvanced();
    void OnEnter();
    void OnF3();
    void OnF4();
    void OnAppointments();
    void takeAppointment(int row);
    void accept() override {} // Enter does not close
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void textChanged();
    void startSearch(const std::string& text);
    void stopSearch();
    void stopCallCheck();
    void addRow(int search, const NameSearchRow& row);
    void setStatus(const QString& text);
    void choose(const std::string& key);
    void startCallCheck();

    CQOR_Input* input_ = nullptr;
    CReportCtrl* list_ = nullptr;
    CReportCtrl* appointments_ = nullptr;
    QPushButton* select_ = nullptr;
    QPushButton* advanced_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* appointmentButton_ = nullptr;
    QStatusBar* status_ = nullptr;
    QLabel* statusIcon_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QTimer* timer_ = nullptr;

    std::unique_ptr<AsteriskManagerClient> phone_;
    std::thread searchThread_;
    std::thread callThread_;
    std::atomic<bool> cancelSearch_{false};
    std::atomic<bool> cancelCall_{false};
    std::atomic<bool> searchRunning_{false};
    std::atomic<bool> callRunning_{false};
    int searchNumber_ = 0;
    bool typing_ = false;
    bool smallFile_ = false;
    bool optometry_ = false;
    bool touch_ = false;
    bool appointmentsSetUp_ = false;
    std::string lastText_;
    std::string lastCustomer_;
    std::string doctorId_;
    std::string callerNumber_;
    std::string chosen_;
};

// The export's work: the files opened, the dialog run, LAST_CUST stored, the files closed.
const char* namesearch_runExport(const char* dataPath, const char* client, const char* startText, int mode);
