/*
 * The main window: it brings the program up, then turns clicks into dialogs, links or separately
 * started modules. Widgets are built from tables and kept in maps by number, and buttons and menu
 * items share those numbers, so OnButton serves both. startUp must run before exec, since it finds
 * the client, asks for the password and fills the labels. The current client and folder live in
 * desk_state(), which the handlers read when they need them. An update check may run on a worker
 * thread that reports back through this window, so the window waits for it before it goes away.
 */
#include "maindlg.h"

#include "ansitext.h"
#include "clientarchive.h"
#include "datapath.h"
#include "dataversion.h"
#include "datetext.h"
#include "deskhooks.h"
#include "desklinks.h"
#include "deskpath.h"
#include "deskstate.h"
#include "deskupdate.h"
#include "helpdlgs.h"
#include "help.h"
#include "launcherask.h"
#include "modulelaunch.h"
#include "msgseam.h"
#include "newtaxtabledlg.h"
#include "payname.h"
#include "qorcommon.h"
#include "resources.h"
#include "restorearchivedlg.h"
#include "selectclientdlg.h"
#include "sessionenvironment.h"
#include "taxline.h"
#include "timesheetresetdlg.h"
#include "updateanswer.h"
#include "welcomedlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <ctime>
#include <fstream>

namespace {

// One heading button with the box it opens. The numbers serve as keys of m_buttons and m_boxes and
// as part of the object names.
struct GroupDef {
    int id;
    const char* caption;
    int box;
    std::vector<int> buttons;
};

// The order here is the order on screen, three to a row: entry 4, "&Reports", lands in row 4 / 3 =
// 1 and column 4 % 3 = 1.
const std::vector<GroupDef> kGroups = {
    {1000, "&Time Sheets", 1009, {1014, 1015}},
    {1003, "&Employees", 1006, {1007, 1008}},
    {1005, "Close &Outs", 1013, {1022, 1050}},
    {1001, "&Cheques", 1010, {1016, 1024, 1025, 1026, 1057}},
    {1002, "&Reports", 1012, {1018, 1032, 1034}},
    {1004, "Co&nfiguration", 1011, {1021, 1020, 1036, 1042, 1044}},
};

// The cases name buttons that this window handles itself, by a menu or a handler. Other captions
// come from the module table, and a number unknown there gives an empty caption.
const char* buttonCaption(int id) {
    switch (id) {
    case 1015:
        return "Reset Time Sheet";
    case 1022:
        return "Period Close Outs";
    case 1050:
        return "Backup Data";
    case 1034:
        return "Custom Report Setup";
    case 1020:
        return "Select a Client";
    case 1044:
        return "Change Path";
    default:
        break;
    }
    const DeskModule* module = desk_module(id);
    return module ? module->caption : "";
}

// The number is passed to OnButton just as a button's is, so it must not be the same as a button's
// number.
struct MenuItem {
    int id;
    const char* caption;
};

// Pop-ups by the button that opens them.
const std::map<int, std::vector<MenuItem>> kMenus = {
    {1034, {{32775, "Monthly Summary"}, {32776, "Yearly Summary"}, {32777, "Employee Report"}, {32778, "YTD Report"}}},
    {1050, {{32785, "Backup Client"}, {32786, "Restore Client"}, {32787, "Duplicate Client"}}},
    {1022, {{32792, "Close EI Pay Period"}, {32793, "Month / Year End"}}},
    {1055,
     {{32779, "Manual"},
      {32783, "Support"},
      {32791, "Purchase Support"},
      {32788, "Get Acrobat"},
      {32790, "Check for Updates"},
      {32789, "Order Updates"}}},
};

std::string clientLabelText(const std::string& client) {
    char text[40];
    // %13.13s sets the number at the right of 13 places and cuts longer text: "01" gets eleven
    // blanks before it. The result is 22 characters and fits the buffer.
    std::snprintf(text, sizeof text, "Client : %13.13s", client.c_str());
    return text;
}

// Stops the calling thread completely, so it is given to the worker; on the window's thread it
// would freeze the window.
void pauseSeconds(int seconds) {
    QThread::sleep(static_cast<unsigned long>(seconds));
}

} // namespace

std::string desk_windowTitle(const std::string& client, const std::string& companyName) {
    return "QOR - Payroll - Client " + client + " - " + companyName;
}

CPayrollMainDlg::CPayrollMainDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("PayrollMain");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    buildWindow();
}

CPayrollMainDlg::~CPayrollMainDlg() {
    // The worker's hooks hold a pointer to this window, so the thread must have ended before the
    // members are destroyed.
    waitForUpdateCheck();
}

void CPayrollMainDlg::buildWindow() {
    QFont font("Arial");
    font.setPixelSize(12);
    setFont(font);
    resize(720, 560);
    auto* layout = new QVBoxLayout(this);
    // The top margin keeps the widgets clear of the heading that paintEvent draws: 84 pixels of
    // band and 12 of space.
    layout->setContentsMargins(12, 96, 12, 0);

    auto* lines = new QHBoxLayout;
    dateLabel = new QLabel(this);
    dateLabel->setObjectName("date");
    clientLabel = new QLabel(this);
    clientLabel->setObjectName("client");
    clientLabel->setCursor(Qt::PointingHandCursor);
    // A label sends no click signal; eventFilter turns a click on it into the client choice.
    clientLabel->installEventFilter(this);
    taxTableLine = new QLabel(this);
    taxTableLine->setObjectName("taxTables");
    lines->addWidget(dateLabel);
    lines->addStretch(1);
    lines->addWidget(clientLabel);
    lines->addStretch(1);
    lines->addWidget(taxTableLine);
    layout->addLayout(lines);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    for (std::size_t g = 0; g < kGroups.size(); ++g) {
        const GroupDef& def = kGroups[g];
        auto* cell = new QVBoxLayout;
        auto* groupButton = new QPushButton(def.caption, this);
        groupButton->setObjectName(QString("group%1").arg(def.id));
        groupButton->setMinimumHeight(34);
        QFont bold = groupButton->font();
        bold.setBold(true);
        groupButton->setFont(bold);
        m_buttons[def.id] = groupButton;
        m_groupOpen[def.id] = false;
        // The number is copied into the lambda, as def is a reference local to this pass of the
        // loop.
        connect(groupButton, &QPushButton::clicked, this, [this, id = def.id] { OnGroup(id); });
        cell->addWidget(groupButton);
        auto* box = new QGroupBox(this);
        box->setObjectName(QString("box%1").arg(def.box));
        QSizePolicy keep = box->sizePolicy();
        // A hidden box keeps its space, so opening or closing one group does not move the others.
        keep.setRetainSizeWhenHidden(true);
        box->setSizePolicy(keep);
        auto* inner = new QVBoxLayout(box);
        inner->setSpacing(2);
        for (int id : def.buttons) {
            auto* sub = new QPushButton(buttonCaption(id), box);
            sub->setObjectName(QString("button%1").arg(id));
            sub->setFlat(true);
            m_buttons[id] = sub;
            connect(sub, &QPushButton::clicked, this, [this, id] { OnButton(id); });
            inner->addWidget(sub);
        }
        inner->addStretch(1);
        // Room for five buttons, the most a group has: 5 * 28 + 16 = 156 pixels. The smaller
        // groups get the same height, so the rows line up.
        box->setMinimumHeight(5 * 28 + 16);
        // Hidden to agree with the false stored in m_groupOpen; OnGroup relies on the two
        // matching.
        box->hide();
        m_boxes[def.box] = box;
        cell->addWidget(box);
        grid->addLayout(cell, static_cast<int>(g / 3), static_cast<int>(g % 3));
    }
    layout->addLayout(grid, 1);

    auto* bottom = new QHBoxLayout;
    for (auto [id, caption] : {std::pair{1048, "About"}, std::pair{1055, "&Help"}, std::pair{2, "E&xit"}}) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString("button%1").arg(id));
        m_buttons[id] = b;
        connect(b, &QPushButton::clicked, this, [this, id] { OnButton(id); });
        // The stretch goes in once, before the first of the three, and pushes them together to the
        // right edge.
        if (id == 1048)
            bottom->addStretch(1);
        bottom->addWidget(b);
    }
    layout->addLayout(bottom);

    for (const auto& [buttonId, items] : kMenus) {
        auto* menu = new QMenu(this);
        for (const MenuItem& item : items) {
            QAction* action = menu->addAction(item.caption, this, [this, id = item.id] { OnButton(id); });
            // updateLinkItems recognises an item by this number, not by its caption.
            action->setData(item.id);
            action->setObjectName(QString("command%1").arg(item.id));
        }
        m_menus[buttonId] = menu;
    }

    // The status bar along the bottom edge (0xE801): help, the update line, the version.
    auto* bar = new QWidget(this);
    bar->setObjectName("statusBar");
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 2, 0, 2);
    barLayout->setSpacing(2);
    for (int i = 0; i < 3; ++i) {
        statusPane[i] = new QLabel(bar);
        statusPane[i]->setObjectName(QString("pane%1").arg(i));
        statusPane[i]->setFrameShape(QFrame::StyledPanel);
        statusPane[i]->setFrameShadow(QFrame::Sunken);
        // The panes are labels too, so their clicks also arrive through eventFilter.
        statusPane[i]->installEventFilter(this);
    }
    statusPane[0]->setFixedWidth(50);
    statusPane[2]->setFixedWidth(70);
    barLayout->addWidget(statusPane[0]);
    // The middle pane takes the remaining width because the update line is the longest text; the
    // outer two have fixed widths.
    barLayout->addWidget(statusPane[1], 1);
    barLayout->addWidget(statusPane[2]);
    layout->addWidget(bar);
}

QPushButton* CPayrollMainDlg::button(int id) const {
    // Looks without inserting: operator[] would add a null entry for an unknown number. The caller
    // gets nullptr and has to test it.
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

QGroupBox* CPayrollMainDlg::groupBox(int id) const {
    const auto it = m_boxes.find(id);
    return it == m_boxes.end() ? nullptr : it->second;
}

QMenu* CPayrollMainDlg::popupMenu(int buttonId) const {
    const auto it = m_menus.find(buttonId);
    return it == m_menus.end() ? nullptr : it->second;
}

void CPayrollMainDlg::setStatusText(int part, const QString& text) {
    if (part >= 0 && part < 3)
        statusPane[part]->setText(text);
}

void CPayrollMainDlg::setClientLines(const std::string& title) {
    // The title carries the company name as ANSI bytes from the client's file, so it is converted
    // as such; the client number is plain digits.
    setWindowTitle(ui_fromAnsi(title));
    clientLabel->setText(QString::fromStdString(clientLabelText(desk_state().client)));
}

void CPayrollMainDlg::endProgram(int code) {
    // Stored before done ends exec, because main takes the program's exit code from exitCode() and
    // not from the dialog result.
    m_exitCode = code;
    done(code == 0 ? QDialog::Accepted : QDialog::Rejected);
}

// Returns -1 when the window is to go on into exec, and otherwise the exit code with which main
// ends at once. The order matters: the folder comes before the client, the client before its file,
// and the password before the stamp check.
int CPayrollMainDlg::startUp(bool updateCheck) {
    DeskState& state = desk_state();
    // 1: the icons and the manual.
    res_setWindowIcon(this);
    // 2: the data folder.
    desk_loadDataPath();
    // 3: today.
    date_setToday();
    const std::time_t now = date_now();
    std::tm local{};
    localtime_r(&now, &local);
    dateLabel->setText(QString("Date : %1").arg(QString::fromStdString(date_formatC("%d-%b-%y", local))));
    // 4: the status bar.
    statusPane[0]->setText("Help");
    const QIcon help = res_loadIcon("help.ico", 16);
    // When the icon cannot be loaded the pane keeps the word "Help" set above.
    if (!help.isNull()) {
        statusPane[0]->setPixmap(help.pixmap(16, 16));
        statusPane[0]->setToolTip("Help");
    }
    statusPane[2]->setText(QString("V%1 \u00a9").arg(kProgramVersion));
    // 5 and 6: the first client, else the Welcome dialog.
    std::string client = desk_firstClient(state.dataFolder);
    if (!client.empty()) {
        desk_setClient(state.dataFolder, client);
    } else {
        CWelcomeDlg welcome(this);
        // Exit ends the program with code 0. After the other answers the folder is searched again,
        // since a client may be there by now.
        const int answer = welcome.exec();
        if (answer == CWelcomeDlg::Exit)
            return 0;
        if (answer == CWelcomeDlg::CreateNew) {
            // A new client starts as number 01 and is made current first, so the module finds its
            // folder and number set.
            desk_setClient(state.dataFolder, "01");
            launch_module("clientwright.qor", this, "X", true);
        }
        client = desk_firstClient(state.dataFolder);
        if (!client.empty())
            desk_setClient(state.dataFolder, client);
    }
    // 7: the client's lines, and the window.
    payname_loadHeader();
    setClientLines(desk_windowTitle(state.client, g_companyHeader.companyName));
    // Moved before show, so the window does not appear in one place and jump to another.
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    // 9: the company file must be readable; its password line decides the prompt.
    const std::string companyFile = state.client.empty() ? std::string() : db_makeFileName("payname.");
    // With no client found no file name is built, and the same message ends the start with code 1.
    if (companyFile.empty() || payname_readLines(companyFile.c_str()) == 0) {
        msg_box("Could not open payname - call QOR");
        return 1;
    }
    const std::string password = payname_line(9);
    // 10, before the stamp check: no file changes until the password was given.
    bool prompted = false;
    if (!password.empty()) {
        state.stateLetter = "P";
        // The dialog gets the stamp check as a callback and runs it for the client chosen in it,
        // which may differ from the one found first.
        CSelectClientDlg select([this] { return runStampCheck(); }, this);
        // An end code of 0 or more comes from the stamp check and is passed on; a plain cancel has
        // none and ends the program with 0.
        if (select.exec() != QDialog::Accepted)
            return select.endCode() >= 0 ? select.endCode() : 0;
        setClientLines(select.title());
        state.stateLetter = "0";
        prompted = true;
    }
    // 8: the chosen client's stamp was checked by its switch.
    if (!prompted) {
        // Without a password nothing has checked the stamp yet, so it is done here, before modules
        // or the update check start.
        const int code = runStampCheck();
        if (code >= 0)
            return code;
    }
    // 11.
    if (state.stateLetter == "X")
        launch_module("toolbench.qor", this, "0", false);
    // 12 and 13.
    refresh_tax_table_line();
    if (updateCheck)
        startUpdateCheck();
    return -1;
}

// Checks the current client's data version and runs the converter through the callback when
// check_data_version asks for it. -1 lets the caller go on; another value is the exit code the
// program should end with.
int CPayrollMainDlg::runStampCheck() {
    const DataVersionOutcome outcome = check_data_version([this] {
        // Stays -1 when launch_module reports no exit code.
        int code = -1;
        launch_module("dataconvert.qor", this, "", true, &code);
        return code;
    });
    if (outcome.endProgram)
        return outcome.exitCode;
    if (outcome.converterLeftExit)
        desk_state().stateLetter = "X";
    return -1;
}

void CPayrollMainDlg::refresh_tax_table_line() {
    TaxLineChoice choice = taxline_read();
    // The dialog is offered once. The choice is then read again and shown, even if it is still not
    // for the current year.
    if (!taxline_isCurrentYear(choice)) {
        CNewTaxTableDlg dialog(this);
        dialog.exec();
        choice = taxline_read();
    }
    taxTableLine->setText(QString::fromStdString(taxline_text(choice)));
}

void CPayrollMainDlg::showGroup(int groupId, bool open) {
    for (const GroupDef& def : kGroups) {
        if (def.id != groupId)
            continue;
        // State and visibility change together here, so the toggle in OnGroup cannot drift from
        // what is shown.
        m_groupOpen[groupId] = open;
        m_boxes[def.box]->setVisible(open);
        if (open && groupId == 1001) {
            // Enabled first and then tested at each opening, so bank settings added or removed
            // since the last time take effect without a restart.
            m_buttons[1057]->setEnabled(true);
            if (!desk_hasBankSettings())
                m_buttons[1057]->setEnabled(false);
        }
    }
}

void CPayrollMainDlg::OnGroup(int id) {
    // A heading pressed for the first time finds false in m_groupOpen and opens its box; the next
    // press closes it.
    showGroup(id, !m_groupOpen[id]);
}

void CPayrollMainDlg::updateLinkItems() {
    // Runs each time the Help menu is about to open, so the items follow the settings as they are
    // then. Items that need no address are left alone.
    for (QAction* action : m_menus[1055]->actions()) {
        switch (action->data().toInt()) {
        case 32790:
            action->setEnabled(!desk_updateServer().empty());
            break;
        case 32791:
        case 32789:
            action->setEnabled(!desk_webSite().empty());
            break;
        case 32788:
            action->setEnabled(!desk_pdfReaderPage().empty());
            break;
        default:
            break;
        }
    }
}

void CPayrollMainDlg::OnButton(int id) {
    // A button with a menu does nothing but open it. popup returns at once, and the item picked
    // later comes back here under its own number.
    if (m_menus.count(id)) {
        if (id == 1055)
            updateLinkItems();
        QPushButton* b = m_buttons[id];
        // The point is the button's lower left corner in screen coordinates, so the menu hangs
        // below it.
        m_menus[id]->popup(b->mapToGlobal(QPoint(0, b->height())));
        return;
    }
    switch (id) {
    case 1015:
        OnTimeSheetReset();
        return;
    case 1020:
        OnSelectClient();
        return;
    case 1044:
        OnChangePath();
        return;
    case 1048: {
        CAboutDlg about(this);
        about.exec();
        return;
    }
    case 2:
        // The Exit button always ends with code 0, while the close box goes through reject and
        // keeps the code stored so far.
        endProgram(0);
        return;
    case 32785:
        OnBackupClient();
        return;
    case 32786:
        OnRestoreClient();
        return;
    case 32787:
        OnDuplicateClient();
        return;
    case 32779:
        help_show();
        return;
    case 32783: {
        CSupportDlg support(this);
        support.exec();
        return;
    }
    case 32791:
        desk_openUrl(desk_webUrl("purchaseSupport.php"));
        return;
    case 32788:
        desk_openUrl(QUrl(QString::fromStdString(desk_pdfReaderPage())));
        return;
    case 32790:
        OnCheckForUpdates();
        return;
    case 32789:
        desk_openUrl(desk_webUrl());
        return;
    case 1057:
        // The button's own click repeats the test of the group.
        if (!desk_hasBankSettings())
            return;
        // With bank settings present the number goes on to the module table below like an ordinary
        // module button.
        break;
    default:
        break;
    }
    // A number the table does not know starts nothing. The window does not wait for the module and
    // stays usable beside it.
    if (const DeskModule* module = desk_module(id))
        launch_module(module->program, this, module->mode, false);
}

void CPayrollMainDlg::OnSelectClient() {
    CSelectClientDlg select([this] { return runStampCheck(); }, this);
    // A plain cancel changes nothing here. If the stamp check inside the dialog demanded an end,
    // its code closes the whole program.
    if (select.exec() != QDialog::Accepted) {
        if (select.endCode() >= 0)
            endProgram(select.endCode());
        return;
    }
    setClientLines(select.title());
    // Read again because the client has just changed; this may also bring up the new tax table
    // dialog.
    refresh_tax_table_line();
}

void CPayrollMainDlg::OnChangePath() {
    DeskState& state = desk_state();
    // Only a folder without client files asks again; a cancel, an unreadable company file, a
    // failed password and success each leave the loop.
    for (;;) {
        const auto chosen =
            desk_chooseFolder(this, "Choose folder where files are stored\nCurrently : " + state.dataFolder);
        if (!chosen)
            return;
        // The root keeps its one separator.
        const std::string folder = *chosen == "/" ? *chosen : desk_withSeparator(*chosen);
        g_session.payPath = folder;
        const std::string client = desk_firstClient(folder);
        if (client.empty()) {
            msg_box("No wagedesk files - Choose another folder", "No data files");
            continue;
        }
        if (payname_readLines((folder + "payname." + client).c_str()) == 0)
            return;
        const std::string stored = payname_line(9);
        // Asked before the setting and the current client are changed, so a refused password
        // leaves both as they were. The file name goes along so that an older clear-text line can
        // be replaced.
        if (!stored.empty() && !desk_passwordPassed(this, stored, folder + "payname." + client))
            return;
        desk_saveDataPath(folder);
        desk_setClient(folder, client);
        // Must follow desk_setClient, so that the header and the title built from it belong to the
        // new client.
        payname_loadHeader();
        setWindowTitle(ui_fromAnsi("Tessaly Data Corporation - Payroll - Client " + client + " - " +
                                   g_companyHeader.companyName));
        return;
    }
}

void CPayrollMainDlg::OnBackupClient() {
    const std::string client = desk_state().client;
    // The archive is made in its temporary place first and the user is asked for a destination
    // afterwards. A cancel there skips just the copy.
    if (!archive_create(client, false))
        return;
    const std::string chosen = desk_chooseSaveFile(this, "payroll-" + client + ".qorarchive");
    if (chosen.empty())
        return;
    archive_saveCopy(archive_tempPath(client), chosen);
}

void CPayrollMainDlg::OnRestoreClient() {
    CRestoreArchiveDlg restore(this);
    restore.exec();
}

void CPayrollMainDlg::OnDuplicateClient() {
    const auto typed = launcher_ask("Enter destination client number", "Duplicate Client", 'A', 2, false);
    // A cancel and an empty answer are treated alike, so client_duplicate is not called without a
    // destination.
    if (!typed || typed->empty())
        return;
    client_duplicate(desk_state().client, *typed, false, "Active client duplicated into client ");
}

void CPayrollMainDlg::OnTimeSheetReset() {
    CTimeSheetResetDlg reset(this);
    reset.exec();
}

void CPayrollMainDlg::startUpdateCheck() {
    // Without a server there is nothing to ask, and a second worker would write the same
    // updates.chk.
    if (desk_updateServer().empty() || updateCheckRunning())
        return;
    // Copied on the window's thread, because the user may switch clients while the worker runs.
    // The worker then touches just the atomic flag of the shared state.
    const std::string folder = desk_state().dataFolder;
    const std::string client = desk_state().client;
    DeskUpdateHooks hooks;
    hooks.setStatus = [this](const std::string& text) {
        // Widgets may be changed on the window's thread only, so the text is queued there. The
        // worker does not wait, and the text is copied into the call.
        QMetaObject::invokeMethod(this, [this, text] { setStatusText(1, QString::fromStdString(text)); },
                                  Qt::QueuedConnection);
    };
    hooks.message = [this](const std::string& text) {
        // Here the worker waits until the box is closed, so its next step does not run while the
        // message is still showing.
        QMetaObject::invokeMethod(this, [text] { msg_box(text); }, Qt::BlockingQueuedConnection);
    };
    hooks.pause = pauseSeconds;
    // create returns a thread not yet started, and this window owns it; waitForUpdateCheck deletes
    // it. The values are captured by copy, as this function returns long before the worker ends.
    m_updateThread = QThread::create([folder, client, hooks] { check_for_updates(folder, client, hooks); });
    m_updateThread->start(QThread::NormalPriority);
}

bool CPayrollMainDlg::updateCheckRunning() const {
    return m_updateThread && !m_updateThread->isFinished();
}

void CPayrollMainDlg::waitForUpdateCheck() {
    if (!m_updateThread)
        return;
    // The worker may be showing its message through this window's thread.
    while (!m_updateThread->isFinished()) {
        // A bare wait would deadlock with the blocking message: the worker waits for this thread,
        // and this thread for the worker. Handling events between waits of at most 50 ms lets the
        // message through.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        m_updateThread->wait(50);
    }
    delete m_updateThread;
    // Reset so that a later call returns at once; closeEvent and the destructor both come here.
    m_updateThread = nullptr;
}

void CPayrollMainDlg::OnCheckForUpdates() {
    if (desk_updateServer().empty())
        return;
    // One writer of "updates.chk": the start-up check ends first.
    waitForUpdateCheck();
    DeskUpdateHooks hooks;
    // This check runs on the window's own thread, so the hooks act directly; a blocking queued
    // call from here would wait for itself.
    hooks.setStatus = [this](const std::string& text) { setStatusText(1, QString::fromStdString(text)); };
    hooks.message = [](const std::string& text) { msg_box(text); };
    hooks.pause = [](int seconds) {
        QEventLoop loop;
        // A local event loop keeps the window painting and answering during the pause: 3 seconds
        // are 3000 ms until the timer quits it.
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
    };
    // A check that stopped early has no verdict, so neither of the two boxes below appears.
    if (!check_for_updates(desk_state().dataFolder, desk_state().client, hooks))
        return;
    if (desk_state().updateAvailable)
        msg_box("Update available\n\nVisit " + desk_webSite() + " to order it", "Update");
    else
        msg_box("Program is up to date", "Update");
}

// The middle pane reacts only while an update is known, the moment at which its text invites a
// click.
void CPayrollMainDlg::OnStatusClick(int part) {
    if (part == 0)
        help_show();
    else if (part == 1 && desk_state().updateAvailable)
        desk_openUrl(desk_webUrl());
    else if (part == 2)
        msg_box(std::string(kMakerName) + "\n" + kMakerNotice + "\n\n" + kMakerAddress, kMakerName);
}

bool CPayrollMainDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == clientLabel) {
            OnSelectClient();
            // true ends the handling here; the label does not get this release any more.
            return true;
        }
        for (int i = 0; i < 3; ++i)
            if (watched == statusPane[i]) {
                OnStatusClick(i);
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

void CPayrollMainDlg::keyPressEvent(QKeyEvent* event) {
    // Escape never closes the main window.
    if (event->key() == Qt::Key_Escape) {
        // QDialog would answer Escape with reject and so end the program. Accepting the key also
        // keeps it from being passed on to a parent.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Overridden so that closing also passes through endProgram and main still finds an exit code, 0
// or one stored earlier.
void CPayrollMainDlg::reject() {
    // Reached by the close box only (Escape is kept away above).
    endProgram(m_exitCode);
}

void CPayrollMainDlg::closeEvent(QCloseEvent* event) {
    // Waits first, because QDialog::closeEvent leads to reject and so to the end of exec. The wait
    // handles events, so the worker's message can still be shown and answered.
    waitForUpdateCheck();
    QDialog::closeEvent(event);
}

void CPayrollMainDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    // Follows the window's width and ends above the first row of widgets, so nothing is painted
    // under them.
    const QRect band(0, 0, width(), 84);
    painter.fillRect(band, QColor(0, 51, 102));
    painter.setPen(Qt::white);
    QFont heading("Arial");
    heading.setPixelSize(26);
    heading.setBold(true);
    painter.setFont(heading);
    painter.drawText(band.adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, "QOR Payroll");
    QFont small("Arial");
    small.setPixelSize(13);
    painter.setFont(small);
    // Drawn in the same band as the heading but aligned right, 20 pixels from the edge, so the two
    // texts share a line without measuring either.
    painter.drawText(band.adjusted(0, 0, -20, 0), Qt::AlignVCenter | Qt::AlignRight,
                     QString("Payroll System -- Version %1").arg(kProgramVersion));
}
