#pragma once
// The "Service Work" page of the time clock: a technician who clocked in today picks himself
// and a service order, and starts or ends his work on it after the countdown; ending posts the
// labour line onto the order.

#include "clockfile.h"
#include "clockpage.h"
#include "servicefiles.h"

#include <QWidget>

#include <functional>
#include <string>

class CQOR_ComboBox;
class CQOR_Input;
class CReportCtrl;
class QLabel;
class QPushButton;
class QTimer;

class CServiceTimePage : public QWidget {
public:
    explicit CServiceTimePage(QWidget* parent = nullptr);

    void Init(const ClockSettings& settings);
    void SetSettings(const ClockSettings& settings) { m_settings = settings; }
    // Enter in the employee combo: 0 when the order may be typed.
    int OnEmployeeEnter(const std::string& typed);
    // Enter in "Service Order": 0 when the countdown started.
    int OnOrderEnter(const std::string& typed);
    void OnCountdownTick();
    void OnStartTime();
    void OnEndTime();
    void OnCancel();
    void OnSpin(int steps);
    // A double click on a row while the order may be typed.
    void OnRowChosen(int row);

    std::function<void(bool busy)> onBusy;

    CQOR_ComboBox* employeeCombo() const { return m_employee; }
    CQOR_Input* orderField() const { return m_order; }
    CQOR_Input* timeField() const { return m_time; }
    CTimeSpin* spin() const { return m_spin; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* endButton() const { return m_end; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* detailText() const { return m_detail; }
    CReportCtrl* list() const { return m_list; }
    QTimer* countdownTimer() const { return m_tick; }
    const ClockNow& now() const { return m_now; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillEmployees();
    void FillList();
    void Reset();

    ClockSettings m_settings;
    CQOR_ComboBox* m_employee = nullptr;
    CQOR_Input* m_order = nullptr;
    CQOR_Input* m_time = nullptr;
    CTimeSpin* m_spin = nullptr;
    QPushButton *m_start = nullptr, *m_end = nullptr, *m_cancel = nullptr;
    QLabel* m_detail = nullptr;
    CReportCtrl* m_list = nullptr;
    QTimer* m_tick = nullptr;
    CClockCountdown m_countdown;
    std::string m_current;
    std::string m_orderNumber;
    ClockNow m_now;
};
