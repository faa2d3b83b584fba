/*
 * Shows the clients of the data folder and runs the commands on the selected one. A scan fills
 * m_entries, and each list row carries as its key the index of its entry, which is how a command
 * gets from the selection to a client. Commands that may change the set of clients scan again,
 * while a deletion takes out just its row. The data folder is shared through launcher_dataFolder()
 * and must be loaded before the first scan. Opening and deleting both pass through the password
 * question first.
 */
#include "clientselectdlg.h"

#include "ansitext.h"
#include "archivedlgs.h"
#include "clientarchive.h"
#include "datapath.h"
#include "datapathregistry.h"
#include "datetext.h"
#include "help.h"
#include "isam.h"
#include "launcherask.h"
#include "msgseam.h"
#include "newcompanywizard.h"
#include "paymenudlg.h"
#include "payname.h"
#include "reportctrl.h"
#include "resources.h"
#include "updatecheck.h"
#include "windowhelpers.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr int kStatusHeight = 25;
constexpr ColorRef kAlternateRow = rgbColor(246, 249, 255);

} // namespace

CClientSelectDlg::CClientSelectDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("ClientSelect");
    setWindowTitle("wagedesk - Client Select");
    setSizeGripEnabled(true);
    res_setWindowIcon(this);
    // The window is still hidden, so Qt holds the resize event back until it is shown. By then the
    // controls that layout() moves exist.
    resize(620, 460);

    m_logo = new QPixmap(launcher_loadPicture("qorlogo-payroll.bmp"));

    m_statusBar = new QWidget(this);
    m_statusBar->setObjectName("statusBar");
    auto* bar = new QHBoxLayout(m_statusBar);
    bar->setContentsMargins(2, 0, 2, 0);
    for (int i = 0; i < 3; ++i) {
        m_panes[i] = new QLabel(m_statusBar);
        m_panes[i]->setFrameShape(QFrame::StyledPanel);
        m_panes[i]->setObjectName(QString("pane%1").arg(i));
    }
    m_panes[0]->setFixedWidth(25);
    m_panes[0]->setPixmap(res_loadIcon("help.ico", 16).pixmap(16, 16));
    // Stands between the help pane and the text pane, hidden until the update check asks for it
    // together with its text.
    m_warnIcon = new QLabel(m_statusBar);
    m_warnIcon->setPixmap(res_loadIcon("warn.ico", 16).pixmap(16, 16));
    m_warnIcon->hide();
    m_panes[2]->setFixedWidth(90);
    m_panes[2]->setText(QString("V%1.1 \u00a9").arg(kProgramVersion));
    bar->addWidget(m_panes[0]);
    bar->addWidget(m_warnIcon);
    // The stretch of 1 gives the text pane all the width that the two fixed panes leave.
    bar->addWidget(m_panes[1], 1);
    bar->addWidget(m_panes[2]);
    // Labels have no click signal, so eventFilter() watches the panes for mouse releases.
    for (QLabel* pane : m_panes)
        pane->installEventFilter(this);

    // The kit serves the client files the list and the wizard read.
    INTISAM(12, 25, 4);
    // Has to come before the pane text, the list and the update check, which all read the folder
    // it sets.
    registry_loadDataPath();
    setPaneText(1, QString("Data Path: %1").arg(QString::fromStdString(launcher_dataFolder())));

    m_list = new CReportCtrl(this);
    m_list->setObjectName("clientList");
    m_list->InsertColumn(0, "", 0, 60, 0);
    m_list->InsertColumn(1, "", 0, 300, 1);
    m_list->InsertColumn(2, "", 0, 100, 2);
    m_list->SetRowHeight(35);
    m_list->GetHeader()->hide();
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_setExplorerStyle(m_list);
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { OnOpenClient(); });

    m_open = new QPushButton("&Open", this);
    m_newCompany = new QPushButton("&New Company", this);
    m_changePath = new QPushButton("Change &Path", this);
    m_backup = new QPushButton("Backup / Restore", this);
    m_open->setObjectName("open");
    m_newCompany->setObjectName("newCompany");
    m_changePath->setObjectName("changePath");
    m_backup->setObjectName("backupRestore");
    m_open->setDefault(true);
    connect(m_open, &QPushButton::clicked, this, [this] { OnOpenClient(); });
    connect(m_newCompany, &QPushButton::clicked, this, [this] { OnNewCompany(); });
    connect(m_changePath, &QPushButton::clicked, this, [this] { OnChangePath(); });

    m_backupMenu = new QMenu("Backup", this);
    m_backupMenu->addAction("Create Backup", this, [this] { OnBackup(); });
    m_backupMenu->addAction("Create Duplicate", this, [this] { OnDuplicate(); });
    m_backupMenu->addAction("Restore from Backup", this, [this] { OnRestore(); });
    connect(m_backup, &QPushButton::clicked, this,
            [this] { m_backupMenu->popup(m_backup->mapToGlobal(QPoint(0, m_backup->height()))); });

    m_clientMenu = new QMenu("Client", this);
    m_clientMenu->addAction("Open", this, [this] { OnOpenClient(); });
    m_clientMenu->addAction("Create New", this, [this] { OnNewCompany(); });
    m_clientMenu->addSeparator();
    m_clientMenu->addAction("Backup", this, [this] { OnBackup(); });
    m_clientMenu->addAction("Delete Company", this, [this] { client_delete(); });

    // The order matters: the scan fills m_entries, from which startUpdateCheck() takes its first
    // client, and layout() needs all the controls to exist.
    clientList_refresh();
    layout();
    startUpdateCheck();
}

CClientSelectDlg::~CClientSelectDlg() {
    // A QPixmap is not a QObject, so the window does not delete it as it does its child widgets.
    delete m_logo;
}

// Finds a button by its numeric id; an id not listed here gives nullptr, which the caller has to
// expect.
QPushButton* CClientSelectDlg::button(int id) const {
    switch (id) {
    case 1000:
        return m_open;
    case 1003:
        return m_newCompany;
    case 1002:
        return m_changePath;
    case 1005:
        return m_backup;
    default:
        return nullptr;
    }
}

QString CClientSelectDlg::paneText(int pane) const {
    return pane >= 0 && pane < 3 ? m_panes[pane]->text() : QString();
}

void CClientSelectDlg::setPaneText(int pane, const QString& text) {
    if (pane >= 0 && pane < 3)
        m_panes[pane]->setText(text);
}

bool CClientSelectDlg::updateAvailable() const {
    return m_update && m_update->updateAvailable();
}

// Starts the check at most once: without a server setting, or when m_update is already set, it
// returns at once. The province text is derived from the first listed client, or from an empty
// client number when the list is empty.
void CClientSelectDlg::startUpdateCheck() {
    const std::string server = update_serverSetting();
    if (server.empty() || m_update)
        return;
    const std::string province = update_provinceText(
        launcher_dataFolder(), m_entries.empty() ? std::string() : std::string(m_entries.front().header.client));
    CUpdateCheck::Hooks hooks;
    // One call sets both the text and the icon, so a later message without the icon also hides an
    // earlier warning. The text takes the place of the data path in pane 1.
    hooks.setPane = [this](const std::string& text, bool icon) {
        setPaneText(1, QString::fromStdString(text));
        m_warnIcon->setVisible(icon);
    };
    hooks.openWebSite = update_openWebSite;
    m_update = new CUpdateCheck(server, launcher_dataFolder(), province, hooks, this);
    const QSize screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->size() : QSize(0, 0);
    // Sets the current date before date_today() is read for the check on the next line.
    date_setToday();
    m_update->start(date_today(), screen.width(), screen.height());
}

// Scans the folder anew and rebuilds every row, so indexes and keys taken before the call no
// longer hold. Copy an entry first if it is needed afterwards.
void CClientSelectDlg::clientList_refresh() {
    m_entries = clientList_scan(launcher_dataFolder());
    while (m_list->GetRowCount() > 0)
        m_list->DeleteRow(0, false);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const CompanyHeader& h = m_entries[i].header;
        const int row = m_list->InsertRow(static_cast<int>(i), h.client);
        m_list->SetCellText(row, 1, h.companyName);
        m_list->SetCellText(row, 2, clientList_taxText(launcher_dataFolder(), h.client).c_str());
        // The key ties the row to m_entries[i]. selectedEntry() and client_delete() depend on it.
        m_list->SetRowKey(row, static_cast<int>(i));
        // Rows 0, 2, 4 and so on get the tint, the odd ones keep the normal background.
        if (i % 2 == 0)
            for (int c = 0; c < 3; ++c)
                m_list->SetCellBackColor(row, c, kAlternateRow, false);
    }
    // Preselects the first client so that Open has something to act on straight away; with an
    // empty list there is no selection and the commands show their message.
    if (!m_entries.empty())
        m_list->QTableView::selectRow(0);
}

// Returns an index into m_entries, or -1 without a usable selection. It goes by the row key and
// not the row number, because the two part after a deletion: with rows keyed 0, 1, 2, 3, deleting
// row 1 leaves key 2 in row 1.
int CClientSelectDlg::selectedEntry() const {
    const QModelIndexList rows =
        m_list->selectionModel() ? m_list->selectionModel()->selectedRows() : QModelIndexList();
    if (rows.isEmpty())
        return -1;
    const int key = m_list->GetRowKey(rows.front().row());
    return key >= 0 && key < static_cast<int>(m_entries.size()) ? key : -1;
}

// True when the client has no password or the right one is typed. A wrong one beeps and asks again
// without limit; cancelling is the way out and gives false.
bool CClientSelectDlg::askPassword(const ClientListEntry& entry) {
    if (!*entry.header.password)
        return true;
    for (;;) {
        const auto typed = launcher_ask("Please enter password", "Password", '@', 12, true);
        if (!typed)
            return false;
        if (payname_checkPassword(typed->c_str(), entry.header.password)) {
            // Done after a match, while the typed text is at hand. The file is the client's own in
            // the data folder: for client "07" in "/data/" the path is "/data/payname.07".
            payname_hashOldPassword((std::filesystem::path(launcher_dataFolder()) /
                                     (std::string("payname.") + entry.header.client))
                                        .string()
                                        .c_str(),
                                    typed->c_str());
            return true;
        }
        QApplication::beep();
    }
}

void CClientSelectDlg::OnOpenClient() {
    const int index = selectedEntry();
    if (index < 0) {
        msg_box("Please select a client to load", "Load");
        return;
    }
    // A copy, because the refresh at the end replaces m_entries while this method is still
    // running.
    const ClientListEntry entry = m_entries[static_cast<std::size_t>(index)];
    if (!askPassword(entry))
        return;
    const std::string client = entry.header.client;
    // The client and folder are put into the environment, which child processes inherit by
    // default, and so must be set before the menu can start any. A line number left from before is
    // removed.
    setenv("QORPAYCL", client.c_str(), 1);
    unsetenv("QORLINENO");
    setenv("QORPAYPATH", launcher_dataFolder().c_str(), 1);
    setenv("QORPAYALONE", "YES", 1);
    MKN_SETUP(launcher_dataFolder().c_str(), client.c_str());

    hide();
    {
        // The block destroys the menu before this window is shown and the list read again, so
        // changes made while the client was open appear in its row.
        CPayMenuDlg menu;
        menu.exec();
    }
    show();
    clientList_refresh();
}

void CClientSelectDlg::OnNewCompany() {
    if (newcompany_run(this, launcher_dataFolder()))
        clientList_refresh();
}

// Without a usable recent folder there is nothing to choose from, so the folder dialog opens
// directly instead of a menu.
void CClientSelectDlg::OnChangePath() {
    std::vector<std::string> recent;
    registry_loadRecentPaths(recent);
    if (recent.empty()) {
        OnBrowse();
        return;
    }
    // The menu is built afresh each time, since the recent folders change with every switch. On
    // the first call the pointer is null, which delete accepts.
    delete m_pathMenu;
    m_pathMenu = new QMenu("ChangePath", this);
    m_pathMenu->addAction("Browse...", this, [this] { OnBrowse(); });
    QMenu* sub = m_pathMenu->addMenu("Recent");
    // The folder is captured by value: the action runs after this method has returned and its list
    // is gone.
    for (const std::string& folder : recent)
        sub->addAction(QString::fromStdString(folder), this, [this, folder] { switchToFolder(folder); });
    m_pathMenu->popup(m_changePath->mapToGlobal(QPoint(0, m_changePath->height())));
}

void CClientSelectDlg::OnBrowse() {
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QString("Choose folder where files are stored\nCurrently : %1")
                  .arg(QString::fromStdString(launcher_dataFolder())));
    // A cancelled dialog gives an empty string. The test also passes over a single character, so
    // choosing "/" changes nothing.
    if (chosen.size() > 1)
        switchToFolder(chosen.toStdString());
}

// Saves the choice, then makes it current. The folder must be set before the last two steps, which
// read it back through launcher_dataFolder(). If the settings cannot be written, a message appears
// and the switch still holds for this run.
void CClientSelectDlg::switchToFolder(const std::string& folder) {
    registry_saveDataPath(folder);
    launcher_setDataFolder(folder);
    setPaneText(1, QString("Data Path: %1").arg(QString::fromStdString(launcher_dataFolder())));
    clientList_refresh();
}

void CClientSelectDlg::OnBackup() {
    const int index = selectedEntry();
    if (index < 0) {
        msg_box("Please select a client to Backup", "Backup");
        return;
    }
    if (archivedlg_backup(this, m_entries[static_cast<std::size_t>(index)].header.client))
        clientList_refresh();
}

void CClientSelectDlg::OnDuplicate() {
    const int index = selectedEntry();
    if (index < 0) {
        msg_box("Please select a client to Duplicate", "Duplicate");
        return;
    }
    if (archivedlg_duplicate(this, m_entries[static_cast<std::size_t>(index)].header.client))
        clientList_refresh();
}

void CClientSelectDlg::OnRestore() {
    if (archivedlg_restore(this))
        clientList_refresh();
}

// Asks three times before deleting: the password if there is one, an OK, and the word CONFIRM,
// compared exactly, so "confirm" stops it. Any cancel leaves the client alone.
void CClientSelectDlg::client_delete() {
    const int index = selectedEntry();
    if (index < 0) {
        msg_box("Please select a client to Delete", "Delete");
        return;
    }
    const ClientListEntry entry = m_entries[static_cast<std::size_t>(index)];
    if (!askPassword(entry))
        return;
    const std::string client = entry.header.client;
    const std::string about =
        "About to Delete\n\n" + client + " - " + entry.header.companyName + "\n\nThis action cannot be undone\n\n";
    if (msg_box(about, "Confirm Delete", MsgOkCancel) != AnswerOk)
        return;
    const auto typed = launcher_ask(std::string("Type CONFIRM to Delete ") + entry.header.companyName,
                                    "Confirm Delete", '@', 10, false);
    if (!typed || *typed != "CONFIRM")
        return;
    // The setup is pointed at this client's files before the deletion works on them.
    MKN_SETUP(launcher_dataFolder().c_str(), client.c_str());
    // The leading :: picks the global function; without it the name would mean this method, which
    // takes no argument.
    if (!::client_delete(client))
        return;
    for (int row = 0; row < m_list->GetRowCount(); ++row)
        if (m_list->GetRowKey(row) == index) {
            // The row alone goes and m_entries keeps the deleted client's entry. Erasing it would
            // shift the later entries and make the keys of the remaining rows point at the wrong
            // clients.
            m_list->DeleteRow(row, false);
            break;
        }
}

void CClientSelectDlg::layout() {
    const int logoHeight = m_logo->isNull() ? 60 : m_logo->height();
    const QRect r = rect();
    // The list starts 10 below the logo and leaves 70 at the bottom for the buttons and status
    // bar. Without a logo in a window 460 high, it starts at 70 and is 320 high. It is kept at
    // least 40 high.
    m_list->setGeometry(0, logoHeight + 10, r.width(), std::max(40, r.height() - 70 - logoHeight - 10));
    // The name column takes what the two fixed columns leave: 440 of a width of 600, and at least
    // 100.
    const int nameWidth = std::max(100, m_list->contentsRect().width() - 60 - 100);
    m_list->setColumnWidth(0, 60);
    m_list->setColumnWidth(1, nameWidth);
    m_list->setColumnWidth(2, 100);
    m_statusBar->setGeometry(0, r.height() - kStatusHeight, r.width(), kStatusHeight);
    dlg_layoutButtonRow(this, 0, 0, r.width(), r.height() - 30, 110, 23,
                        {m_open, m_newCompany, m_changePath, m_backup});
}

void CClientSelectDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layout();
}

void CClientSelectDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (m_logo->isNull())
        return;
    QPainter painter(this);
    // Centred, with 5 above it; since the list starts at the logo's height plus 10, 5 remain
    // below. White is passed as the transparent colour.
    res_drawTransparent(painter, m_logo->toImage(), (width() - m_logo->width()) / 2, 5, rgbColor(255, 255, 255));
}

// Return and Enter that reach the window open the selected client. Other keys go to QDialog, where
// Escape rejects the dialog.
void CClientSelectDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOpenClient();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CClientSelectDlg::eventFilter(QObject* watched, QEvent* event) {
    // The menu's commands act on the selected row, not on the mouse position. Returning true ends
    // the handling of the event here.
    if (watched == m_list->viewport() && event->type() == QEvent::ContextMenu) {
        m_clientMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    // Pane 0 opens the help, pane 2 the program notice. Pane 1 reacts only when an update was
    // found, as it otherwise just shows text.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == m_panes[0])
            help_show();
        else if (watched == m_panes[1] && updateAvailable())
            update_openWebSite();
        else if (watched == m_panes[2])
            msg_box(
                                     "QOR Payroll 2026\nCopyright Tessaly Data. All rights reserved.\n\n"
                                     "Tessaly Data\nPayroll Software\nwww.tessalydata.example",
                    "Tessaly Data");
    }
    return QDialog::eventFilter(watched, event);
}
