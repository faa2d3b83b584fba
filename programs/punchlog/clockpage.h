#pragma once
// The "Employees" page of the time clock: the employee picks himself, the rounded time is
// offered, and after a five-second countdown the clock-in or clock-out is taken.

#include "clockfile.h"

#include <QAbstractSpinBox>
#include <QWidget>

#include <functional>
#include <string>

class CQOR_ComboBox;
class CQOR_Input;
class CReportCtrl;
class QLabel;
class QPushButton;
class QTimer;

// The spin button beside a time field: each step is handed to the owner.
class CTimeSpin : public QAbstractSpinBox {
public:
    explicit CTimeSpin(QWidget* parent) : QAbstractSpinBox(parent) {}
    std::function<void(int)> onStep;
    void stepBy(int steps) override {
        if (onStep)
            onStep(steps);
    }

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

// The countdown of both pages: five seconds on the enabled button, then the button is pressed.
class CClockCountdown {
public:
    static constexpr int kSeconds = 5;
    // captionFormat takes the verb and the seconds left ("Clock %s (%d)", "%s Time (%d)").
    void Start(QPushButton* button, const char* verb, const char* captionFormat, const char* caption);
    // One second gone; true when it reached 0 and the button was pressed.
    bool Tick();
    void Stop();
    bool running() const { return m_button != nullptr; }
    int left() const { return m_left; }
    QTimer* timer() const { return m_timer; }
    void SetTimer(QTimer* timer) { m_timer = timer; }

private:
    QPushButton* m_button = nullptr;
    std::string m_verb, m_format, m_caption;
    int m_left = 0;
    QTimer* m_timer = nullptr;
};

class CClockPage : public QWidget {
public:
    explicit CClockPage(bool payAlone, QWidget* parent = nullptr);

    void Init(const ClockSettings& settings);
    void SetSettings(const ClockSettings& settings) { m_settings = settings; }
    // Enter in the combo (or a double click on a row): 0 when the employee may punch now.
    int OnEmployeeEnter(const std::string& typed);
    void OnCountdownTick();
    void OnClockIn();
    void OnClockOut();
    void OnCancel();
    void OnSpin(int steps);
    void RefreshList();
    void StopRefresh();
    void StartRefresh();
    // Takes now again (after the administration); false when it cannot be read.
    bool TakeNow();

    // Told when the page starts or ends a punch (the clock window's tab and Close follow).
    std::function<void(bool busy)> onBusy;
    // With service orders in use: whether the employee has service work open from today on.
    std::function<bool(const std::string& employee)> hasActiveServiceWork;

    CQOR_ComboBox* employeeCombo() const { return m_employee; }
    CQOR_Input* timeField() const { return m_time; }
    CTimeSpin* spin() const { return m_spin; }
    QPushButton* clockInButton() const { return m_in; }
    QPushButton* clockOutButton() const { return m_out; }
    QPushButton* cancelButton() const { return m_cancel; }
    CReportCtrl* list() const { return m_list; }
    QLabel* nameLabel() const { return m_name; }
    QTimer* countdownTimer() const { return m_tick; }
    QTimer* refreshTimer() const { return m_refresh; }
    const std::string& currentEmployee() const { return m_current; }
    const ClockNow& now() const { return m_now; }
    const ClockSettings& settings() const { return m_settings; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillEmployees();
    void Reset();

    bool m_payAlone;
    ClockSettings m_settings;
    CQOR_ComboBox* m_employee = nullptr;
    QLabel* m_name = nullptr;
    CQOR_Input* m_time = nullptr;
    CTimeSpin* m_spin = nullptr;
    QPushButton *m_in = nullptr, *m_out = nullptr, *m_cancel = nullptr;
    CReportCtrl* m_list = nullptr;
    QTimer* m_tick = nullptr;
    QTimer* m_refresh = nullptr;
    CClockCountdown m_countdown;
    std::string m_current;
    ClockNow m_now;
};
