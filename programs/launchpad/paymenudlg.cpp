/*
 * Builds and drives the menu window: tabs and buttons come from the module tables, and a click
 * goes through OnModuleButton() and module_start() to the shared modules_list(). The constructor
 * opens the message socket and puts the menu's id into the environment before a module can be
 * started. Once shown, the window runs opening(), which does the tax-table and data checks and may
 * start the year-end module. Ends of modules arrive through receiveMessages() and onMessage(), and
 * reject() asks the same list before the window closes.
 */
#include "paymenudlg.h"

#include "clientselectdlg.h"
#include "dataupgrade.h"
#include "datapathregistry.h"
#include "datetext.h"
#include "menumessage.h"
#include "modulelauncher.h"
#include "resources.h"
#include "session.h"
#include "sessionwindow.h"
#include "styledbutton.h"
#include "taskstatusbar.h"
#include "taxtablecheck.h"
#include "taxtablechoicedlg.h"
#include "windowhelpers.h"

#include "datapath.h"

#include <QPainter>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <cstdlib>
#include <unistd.h>

namespace {

// Tries the launcher's own picture first and falls back to the resource icon. The proportions are
// kept, so a 100 x 50 picture asked for at 64 becomes 64 x 32.
QIcon menuIcon(const char* file, int size) {
    if (!file || !*file)
        return QIcon();
    const QPixmap picture = launcher_loadPicture(file);
    if (!picture.isNull())
        return QIcon(picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return res_loadIcon(file, size);
}

} // namespace

CPayMenuDlg::CPayMenuDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("PayMenu");
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    res_setWindowIcon(this);
    // The window is still hidden, so Qt holds the resize event back until it is shown; layout()
    // therefore does not run before the logo, tabs and buttons it uses exist.
    resize(760, 560);
    m_logo = new QPixmap(launcher_loadPicture("qorlogo-payroll.bmp"));

    setenv("QORFOCUSMENU", "NO", 1);
    session_setAppUserModelId("QOR.Payroll");
    session_start("PAY", this, StartIcon | StartStatusBar | StartMenu);
    setWindowTitle(QString::fromStdString(session_windowTitle("PAY", "Main Menu")));

    // The id the modules post their end to; one menu per process at a time.
    m_menuId = static_cast<long long>(getpid());
    m_listener = std::make_unique<MenuMessageListener>(m_menuId);
    // Without a socket the menu still works, but it gets no end messages; ended modules then leave
    // the list when dropEnded() finds their process gone.
    if (m_listener->isListening()) {
        m_notifier = new QSocketNotifier(m_listener->fd(), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { receiveMessages(0); });
    }
    setenv("QORMENUHWND", std::to_string(m_menuId).c_str(), 1);
    // Sets the folder that module_start() later hands to the modules through
    // launcher_dataFolder().
    registry_loadDataPath();

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName("tabs");
    m_tabs->setIconSize(QSize(34, 34));
    for (const MenuTabDef& tab : kMenuTabDefs)
        m_tabs->addTab(new QWidget, menuIcon(tab.icon, 34), tab.name);
    QFont font("Tahoma");
    font.setPixelSize(13);
    for (std::size_t i = 0; i < kModuleButtons.size(); ++i) {
        const ModuleButtonDef& def = kModuleButtons[i];
        // The parent is the dialog and not a tab page, so switching tabs does not hide the button
        // by itself; showTab() does that and layout() raises it above the tab widget.
        auto* button = new CStyledButton(def.caption, this);
        button->setObjectName(QString("module%1").arg(12000 + static_cast<int>(i)));
        button->setFont(font);
        button->setFocusPolicy(Qt::StrongFocus);
        if (*def.icon) {
            const QIcon icon = menuIcon(def.icon, 64);
            if (!icon.isNull()) {
                button->setIcon(icon);
                button->setIconSize(QSize(64, 64));
            }
        }
        const int index = static_cast<int>(i);
        connect(button, &QPushButton::clicked, this, [this, index] { OnModuleButton(index); });
        m_buttons.push_back(button);
    }
    // Connected after the tabs were added, because adding the first one already changes the
    // current tab, when the buttons do not exist yet.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        showTab(tab);
        layout();
    });

    m_close = new QPushButton("Close Client", this);
    m_close->setObjectName("closeClient");
    connect(m_close, &QPushButton::clicked, this, &CPayMenuDlg::reject);

    showTab(0);
    layout();
}

// A pixmap is no QObject, so no Qt parent frees it.
CPayMenuDlg::~CPayMenuDlg() {
    delete m_logo;
}

void CPayMenuDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        // The zero timer lets the show event finish first; the checks may open dialogs and should
        // not run inside it.
        QTimer::singleShot(0, this, &CPayMenuDlg::opening);
    }
}

void CPayMenuDlg::opening() {
    date_setToday();
    date_check(date_today());

    std::string pane;
    m_yearEnd = taxcheck_run(
        [this] {
            CTaxTableChoiceDlg dialog(this);
            return dialog.exec() == QDialog::Accepted;
        },
        &pane);
    if (CTaskStatusBar* bar = statusbar_get())
        bar->SetPaneText(pane.c_str(), 2, 0);

    // Checked before the year-end start, so no module is started on data that was refused. done()
    // does not pass through the reject() override, so the menu leaves without asking for running
    // modules.
    if (!upgrade_checkStamp()) {
        done(QDialog::Rejected);
        return;
    }
    if (m_yearEnd)
        module_start("periodseal.qor", "sy", "YearEnd");
}

void CPayMenuDlg::module_start(const std::string& program, const std::string& mode, const std::string& title) {
    ModuleContext context;
    context.client = db_client();
    context.dataFolder = launcher_dataFolder();
    const QPoint corner = frameGeometry().topLeft();
    context.top = corner.y();
    context.left = corner.x();
    modules_list().start(program, mode, title, context);
}

void CPayMenuDlg::OnModuleButton(int index) {
    if (index < 0 || index >= static_cast<int>(kModuleButtons.size()))
        return;
    const ModuleButtonDef& def = kModuleButtons[static_cast<std::size_t>(index)];
    module_start(def.program, def.mode, def.title);
}

void CPayMenuDlg::receiveMessages(int timeoutMs) {
    if (m_listener && m_listener->isListening())
        m_listener->receive([this](const MenuMessage& m) { onMessage(m); }, timeoutMs);
}

void CPayMenuDlg::onMessage(const MenuMessage& message) {
    // Only the end of a module this menu started counts.
    if (message.message == WM_MODULEENDED && modules_list().ended(message.wParam))
        ui_forceForeground(this);
}

// Escape, the close button and the window frame's close all arrive here; when a module still runs,
// the base class is not called and the menu stays open.
void CPayMenuDlg::reject() {
    if (modules_list().checkRunning() == 1)
        QDialog::reject();
}

void CPayMenuDlg::showTab(int tab) {
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setVisible(kModuleButtons[i].tab == tab);
}

// Places everything by hand from the window size. It relies on the button list and kModuleButtons
// having the same order and length.
void CPayMenuDlg::layout() {
    const int logoHeight = m_logo->isNull() ? 60 : m_logo->height();
    const QRect r = rect();
    m_tabs->setGeometry(10, logoHeight + 10, std::max(100, r.width() - 20), std::max(100, r.height() - logoHeight - 80));
    dlg_layoutButtonRow(this, 0, 0, r.width(), r.height() - 30, 120, 25, {m_close});
    if (statusbar_get())
        statusbar_layout(r);

    const QRect area = m_tabs->geometry().adjusted(0, m_tabs->tabBar()->height(), 0, 0);
    const int w = area.width();
    const int top = area.top();
    const int tab = m_tabs->currentIndex();
    int count = 0;
    for (const ModuleButtonDef& def : kModuleButtons)
        count += def.tab == tab ? 1 : 0;
    int position = 0;
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        if (kModuleButtons[i].tab != tab)
            continue;
        // Up to three buttons stand in one centred column of width 275; from four on there are two
        // columns, 315 apart, together 590 wide. With an area width of 740 the offsets are 233 for
        // one column, or 75 and 390 for two.
        const int left = area.left() + (count < 4 ? w / 2 - 137 : w / 2 - 295) + (position >= 3 ? 315 : 0);
        // The fourth button, position 3, starts again at row 0 in the right column; rows are 80
        // apart, which leaves 10 between buttons of height 70.
        const int row = position >= 3 ? position - 3 : position;
        m_buttons[i]->setGeometry(left, top + 25 + 80 * row, 275, 70);
        m_buttons[i]->raise();
        ++position;
    }
}

void CPayMenuDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layout();
}

void CPayMenuDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (m_logo->isNull())
        return;
    QPainter painter(this);
    // White counts as see-through here. The logo starts at 5 and the tabs at its height plus 10,
    // so 5 pixels stay free between them.
    res_drawTransparent(painter, m_logo->toImage(), (width() - m_logo->width()) / 2, 5, rgbColor(255, 255, 255));
}
