/*
 * Builds the time clock's window, holds its database session open and lets the administration in
 * only after a check of rights or password. The constructor starts the session, opens the files,
 * reads the settings and then hands them to the pages, in that order, because each step uses the
 * one before. The pages report back through callbacks, chiefly to lock the window during a
 * countdown. Settings changed by the administration live in m_settings and are passed to the pages
 * again once it closes.
 */
#include "timecardsdlg.h"

#include "clockadmindlg.h"
#include "clockemployees.h"
#include "clockpage.h"
#include "datapath.h"
#include "isam.h"
#include "msgseam.h"
#include "payname.h"
#include "qorcommon.h"
#include "qorservices.h"
#include "security.h"
#include "servicefiles.h"
#include "servicetimepage.h"
#include "session.h"
#include "sessionenvironment.h"
#include "setupinf.h"
#include "windowhelpers.h"

#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabBar>
#include <QTabWidget>

namespace {

constexpr int kAdministrationRight = 135;

} // namespace

CTimeCardsDlg::CTimeCardsDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Time Cards");
    setFont(QFont("Tahoma", 10));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    qor_setResolutionExact(this, 900, 700, 28);
    // Must run before g_session is read below: the road taken, the data paths and the service page
    // all depend on it.
    session_start("PAY", this, StartIcon | StartStatusBar | StartDeveloperAllowed);
    setWindowTitle(QString::fromStdString(session_windowTitle("PAY", "Time Cards")));
    m_payAlone = g_session.payAlone != 0;
    m_serviceOrders = !m_payAlone && setupinf_isEnabled("INV", "TIMECARDS_SVCORDERS") != 0;
    m_askPassword = [] {
        const QorServices& s = qor_services();
        if (!s.questionBox)
            return std::string();
        return std::string(svc_text(s.questionBox("Please enter password", "Password", '@', 12, 0x10, 0)));
    };
    m_runAdmin = [](CTimeCardsDlg& owner) {
        CClockAdminDlg admin(owner.settings(), &owner);
        admin.exec();
    };

    INTISAM(12, 12, 4);
    MKN_SETUP(g_session.payPath.c_str(), g_session.payClient.c_str());
    clockemployees_open();
    clock_open();
    m_settings = clock_readSettings();
    // The service files are opened only when their page will exist; the closing code tests the
    // same flag, so the two stay in step.
    if (m_serviceOrders)
        svc_open();

    m_menu = new QMenuBar(this);
    QMenu* file = m_menu->addMenu("File");
    file->addAction("Administration", this, [this] { OnAdministration(); });
    file->addAction("Exit", this, [this] { reject(); });

    m_tabs = new QTabWidget(this);
    m_clock = new CClockPage(m_payAlone, m_tabs);
    m_tabs->addTab(m_clock, "Employees");
    m_clock->onBusy = [this](bool busy) { SetBusy(busy); };
    if (m_serviceOrders) {
        m_service = new CServiceTimePage(m_tabs);
        m_tabs->addTab(m_service, "Service Work");
        m_service->onBusy = [this](bool busy) { SetBusy(busy); };
        // Lets the employee page ask about open service work without knowing the service files. It
        // is set only when those files are open.
        m_clock->hasActiveServiceWork = [this](const std::string& employee) {
            return svc_findOpen(employee, "", m_clock->now().date) != 0;
        };
    }
    m_close = new QPushButton("Close", this);
    // Qt makes buttons in a dialog react to Enter by default; without this, Enter in an entry
    // field could close the window.
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, [this] { reject(); });
    Layout();
    m_clock->Init(m_settings);
    if (m_service)
        m_service->Init(m_settings);
}

// Closes the files only if reject() has not done so already, for a dialog destroyed without being
// dismissed.
CTimeCardsDlg::~CTimeCardsDlg() {
    if (!m_closed) {
        if (m_serviceOrders)
            svc_close();
        clock_close();
        clockemployees_close();
        CLISAM();
    }
}

// Close and Exit both end here. The flag is set before the files are closed, so a second call or
// the destructor does not close them again.
void CTimeCardsDlg::reject() {
    if (!m_closed) {
        m_closed = true;
        if (m_serviceOrders)
            svc_close();
        clock_close();
        clockemployees_close();
        CLISAM();
    }
    QDialog::reject();
}

void CTimeCardsDlg::SetBusy(bool busy) {
    m_tabs->tabBar()->setEnabled(!busy);
    m_close->setEnabled(!busy);
}

void CTimeCardsDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Layout();
}

void CTimeCardsDlg::Layout() {
    const int top = m_menu->sizeHint().height();
    m_menu->setGeometry(0, 0, width(), top);
    // The 100 keeps the page area from shrinking to nothing or going negative in a very small
    // window. At a width of 900 the tabs get 870.
    m_tabs->setGeometry(15, top + 15, std::max(100, width() - 30), std::max(100, height() - top - 15 - 60));
    dlg_layoutButtonRow(this, 0, 0, width(), height() - 18, 120, 24, {m_close});
}

bool CTimeCardsDlg::AdministrationAllowed() {
    if (!m_payAlone) {
        if (security_invAllowed(kAdministrationRight))
            return true;
        msg_box("You do not have Administration permission", "Permission");
        return false;
    }
    // Anyone stands at a shared clock: the client's password guards the corrections.
    payname_loadHeader();
    if (!*g_companyHeader.password)
        return true;
    const std::string typed = m_askPassword ? m_askPassword() : std::string();
    // An empty answer counts as a cancel and is refused silently; only a wrong password beeps and
    // shows a message.
    if (typed.empty())
        return false;
    if (payname_checkPassword(typed.c_str(), g_companyHeader.password))
        return true;
    QApplication::beep();
    msg_box("Invalid password", "Password");
    return false;
}

void CTimeCardsDlg::OnAdministration() {
    if (!AdministrationAllowed())
        return;
    // The list's refresh is stopped while the administration is open. Afterwards the pages take
    // the possibly changed settings first, so that the time and the list are renewed under the new
    // rounding.
    m_clock->StopRefresh();
    if (m_runAdmin)
        m_runAdmin(*this);
    m_clock->SetSettings(m_settings);
    if (m_service)
        m_service->SetSettings(m_settings);
    m_clock->TakeNow();
    m_clock->RefreshList();
}
