#pragma once
// The time clock's window "Time Cards": the "Employees" page and, when the inventory's service
// orders are in use, the "Service Work" page, with the File menu's Administration and Exit.

#include "clockfile.h"

#include <QDialog>

#include <functional>
#include <string>

class CClockPage;
class CServiceTimePage;
class QMenuBar;
class QPushButton;
class QTabWidget;

class CTimeCardsDlg : public QDialog {
public:
    explicit CTimeCardsDlg(QWidget* parent = nullptr);
    ~CTimeCardsDlg() override;

    void OnAdministration();
    // Asks the client password on the payroll-alone road when the client has one; true when
    // the administration may open.
    bool AdministrationAllowed();

    // Where the administration's password is asked (the library's question box unless replaced).
    using AskPassword = std::function<std::string()>;
    void setPasswordAsker(AskPassword ask) { m_askPassword = std::move(ask); }
    // Runs the administration dialog (replaceable so that tests drive it).
    using RunAdmin = std::function<void(CTimeCardsDlg&)>;
    void setAdminRunner(RunAdmin run) { m_runAdmin = std::move(run); }

    bool serviceOrders() const { return m_serviceOrders; }
    bool payAlone() const { return m_payAlone; }
    CClockPage* clockPage() const { return m_clock; }
    CServiceTimePage* servicePage() const { return m_service; }
    QTabWidget* tabs() const { return m_tabs; }
    QPushButton* closeButton() const { return m_close; }
    ClockSettings& settings() { return m_settings; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    void SetBusy(bool busy);
    void Layout();

    bool m_payAlone = false;
    bool m_serviceOrders = false;
    bool m_closed = false;
    ClockSettings m_settings;
    QMenuBar* m_menu = nullptr;
    QTabWidget* m_tabs = nullptr;
    CClockPage* m_clock = nullptr;
    CServiceTimePage* m_service = nullptr;
    QPushButton* m_close = nullptr;
    AskPassword m_askPassword;
    RunAdmin m_runAdmin;
};
