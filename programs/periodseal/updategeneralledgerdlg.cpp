/*
 * Runs the dialog that posts a module's waiting entries to the general ledger, as a main window or
 * as a step of the close procedure. Start loads the session, files and server data into
 * g_closeout, and Init fills the fields from there. Choosing a module sets its audit number,
 * substitute account, description and entry count. Processing takes the locks, checks the fields,
 * reads the entries and starts a worker, which posts here or hands the job to the server. The
 * worker's done signal releases files and locks and refreshes the count.
 */
#include "updategeneralledgerdlg.h"

#include "closecnf.h"
#include "closeoutchannel.h"
#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "closeoutsteps.h"
#include "companyfiles.h"
#include "datapath.h"
#include "datetext.h"
#include "fixyearlydlg.h"
#include "glcloselog.h"
#include "gldate.h"
#include "glupdate.h"
#include "hostconnection.h"
#include "input.h"
#include "isam.h"
#include "loginlocks.h"
#include "msgseam.h"
#include "numtext.h"
#include "payname.h"
#include "qorcommon.h"
#include "security.h"
#include "session.h"
#include "sessionenvironment.h"

#include <QComboBox>
#include <QPushButton>

#include <cstdlib>

namespace {

// The close-out log beside gllive, whose numbers it would take.
constexpr int kLogFile = 70;
// Both numbers stay in force from Start until CloseProgramFiles puts the usual pair back.
constexpr int kLogKey = 71;

// This program's own control ids, order and font; the period close program's dialog has others.
const GlUpdateLayout kLayout{
    "updateGeneralLedger129",
    "Tahoma",
    10,
    {{GlUpdateLayout::Module, "Module", "module1011"},
     {GlUpdateLayout::Audit, "Audit Number", "audit1001"},
     {GlUpdateLayout::EntryDate, "GL Entry Date", "entryDate1005"},
     {GlUpdateLayout::Description, "Description", "description1012"},
     {GlUpdateLayout::Range, "Transaction Dates", "from1014", "to1015"}},
    "count1027",
    "Update GL",
    "update1010",
    "runFix1046",
    440,
    300,
    {"glAccounts103", "list1017", "substitute1020", nullptr, "Not Found", "Not Postable"}};

} // namespace

CUpdateGeneralLedgerDlg::CUpdateGeneralLedgerDlg(bool payrollOnly, int module, bool mainWindow,
                                                 QWidget* parent)
    : CGlUpdateBodyDlg(kLayout, parent), payrollOnly_(payrollOnly), givenModule_(module),
      mainWindow_(mainWindow) {
    // The activated signal comes from a choice by the user and not from setCurrentIndex, which is
    // why Init calls OnModuleChanged itself after a preset.
    connect(module_, qOverload<int>(&QComboBox::activated), this, [this] { OnModuleChanged(); });
    connect(update_, &QPushButton::clicked, this, &CUpdateGeneralLedgerDlg::OnUpdateGl);
    connect(cancel_, &QPushButton::clicked, this, &CUpdateGeneralLedgerDlg::reject);
    connect(runFix_, &QPushButton::clicked, this, [this] {
        CFixYearlyDlg fix(this);
        fix.exec();
    });
    // The channel is a child of the dialog and is freed with it. Its done signal brings the end of
    // the worker's run back to OnUpdateDone.
    channel_ = new CloseoutChannel(this);
    connect(channel_, &CloseoutChannel::done, this, &CUpdateGeneralLedgerDlg::OnUpdateDone);
}

// Covers a dialog destroyed without passing through reject: an open run is closed, and a main
// window gives back its login locks.
CUpdateGeneralLedgerDlg::~CUpdateGeneralLedgerDlg() {
    ReleaseRun();
}

bool CUpdateGeneralLedgerDlg::Start() {
    session_start(payrollOnly_ ? "PAY" : "INV", this, 17);
    session_setHelpTopic("Update General Ledger");
    INTISAM(60, 120, 4);
    g_closeout = CloseoutState{};
    closeout_loadModuleTables();
    // Payroll on its own has no general ledger to read, so the GL period, company name and
    // close-out log are skipped and the period keeps the value of the fresh state.
    const bool payAlone = payrollOnly_ && g_session.payAlone;
    if (!payAlone) {
        gldate_read(g_closeout.folder[MODULE_GL], g_closeout.client[MODULE_GL]);
        // MKN_SETUP goes before each company load, because the load calls are given no folder or
        // client themselves. The same pairing is repeated for each module below.
        MKN_SETUP(g_closeout.folder[MODULE_GL].c_str(), g_closeout.client[MODULE_GL].c_str());
        glname_load(g_closeout.glCompany);
        // The numbers must be set before the log is opened, or it would open under the usual ones.
        glcloselog_setFileNumbers(kLogFile, kLogKey);
        glcloselog_openOrCreate(g_closeout.folder[MODULE_GL].c_str(), g_closeout.client[MODULE_GL].c_str());
    }
    closecnf_readAll(true);
    if (!payrollOnly_) {
        MKN_SETUP(g_closeout.folder[MODULE_INV].c_str(), g_closeout.client[MODULE_INV].c_str());
        invname_load(g_closeout.invCompany);
        MKN_SETUP(g_closeout.folder[MODULE_AR].c_str(), g_closeout.client[MODULE_AR].c_str());
        arname_load(g_closeout.arCompany);
        MKN_SETUP(g_closeout.folder[MODULE_AP].c_str(), g_closeout.client[MODULE_AP].c_str());
        apname_load(g_closeout.apCompany);
    }
    MKN_SETUP(g_closeout.folder[MODULE_PAY].c_str(), g_closeout.client[MODULE_PAY].c_str());
    payname_loadHeader();
    CHostConnection host;
    // The handoff needs an answering server, a base path, version 2.099 or later and a qorClose
    // program that passes the date test. atof reads the leading number only: "2.10" passes,
    // "2.098.7" counts as 2.098 and fails, and text without a number gives 0. If the request
    // fails, the flag stays as the reset left it.
    if (!payrollOnly_ && host.RequestServerInfo() == 0) {
        const ServerInfo& info = host.serverInfo();
        const double version = std::atof(info.ServerVersion);
        const std::string program = g_session.winBasePath + "/qorClose/qorClose";
        g_closeout.handoffFlag =
            info.BasePath[0] && version >= 2.099 && closeout_fileAgeDays(program.c_str(), "20160102") > 0;
    }
    // A failed Init means the dialog is not shown and reject will not run, so the files opened
    // above are closed here.
    if (!Init()) {
        CloseProgramFiles();
        return false;
    }
    return true;
}

// Works from what g_closeout already holds. A caller that skips Start must have loaded the module
// tables and the GL period first.
bool CUpdateGeneralLedgerDlg::Init() {
    // Payroll-only mode posts locally whatever the server offers.
    handoff_ = !payrollOnly_ && g_closeout.handoffFlag != 0;
    setWindowTitle(QString::fromStdString(session_windowTitle(payrollOnly_ ? "PAY" : "INV", "Update General Ledger")));
    if (!*date_today())
        date_setToday();
    // A close date set by the close procedure wins over today's date.
    entryDate_->SetValue(g_closeout.closeDate.empty() ? std::string(date_today()) : g_closeout.closeDate);
    module_->clear();
    if (payrollOnly_) {
        module_->addItem("Payroll", MODULE_PAY);
    } else {
        // Each item carries its module number as data, which findData below and OnModuleChanged
        // rely on. A module the user has no right to is left out.
        if (security_arAllowed(5))
            module_->addItem("Accounts Receivable", MODULE_AR);
        if (security_apAllowed(5))
            module_->addItem("Accounts Payable", MODULE_AP);
        if (security_invAllowed(6))
            module_->addItem("Inventory", MODULE_INV);
    }
    // A combo box selects the first item added to it. Clearing that makes the user choose, and
    // until then currentModule_ stays 0 and OnUpdateGl does nothing.
    module_->setCurrentIndex(-1);
    if (payrollOnly_ || !mainWindow_) {
        const int wanted = payrollOnly_ ? MODULE_PAY : givenModule_;
        int index = module_->findData(wanted);
        // The close procedure may pass a module that the security checks left out of the list. It
        // is added then, so that the locked box still shows the module being closed.
        if (index < 0) {
            module_->addItem(closeout_moduleName(wanted), wanted);
            index = module_->count() - 1;
        }
        module_->setCurrentIndex(index);
        module_->setEnabled(false);
    }
    // Tested before OnModuleChanged, so no presets or entry count are worked out when the dialog
    // is refused.
    if (g_closeout.glPeriod.period == 13) {
        msg_box("A GL Month End was performed in period 12, however GL Year End not complete.\nA GL Year End is "
                "required before updating to GL",
                "GL Period");
        return false;
    }
    if (module_->currentIndex() >= 0)
        OnModuleChanged();
    return true;
}

void CUpdateGeneralLedgerDlg::OnModuleChanged() {
    if (module_->currentIndex() < 0)
        return;
    const int m = module_->currentData().toInt();
    currentModule_ = m;
    const GlPeriod& p = g_closeout.glPeriod;
    // The preset audit number joins module and calendar month: module number 5 in March gives 3 +
    // 500 = 503.
    audit_->SetValueInt(p.calendarMonth + 100 * m);
    // Must come before the default account and the entry count are asked for, so that they work on
    // this module's client.
    MKN_SETUP(g_closeout.folder[static_cast<size_t>(m)].c_str(), g_closeout.client[static_cast<size_t>(m)].c_str());
    substitute_ = glupdate_defaultAccount(m);
    const GlInterfaceFiles files = glupdate_interfaceFiles(m);
    description_->SetValue(
        num_printf("%s ME %s %d", files.tag, date_monthName(p.calendarMonth), p.calendarYear));
    ShowCount();
}

void CUpdateGeneralLedgerDlg::ShowCount() {
    ShowEntryCount(currentModule_ ? glupdate_entryCount(currentModule_) : 0);
}

// Files are closed before the locks go, so another login cannot take the client while they are
// open. The locks of a dialog opened by the close procedure belong to that procedure and are left
// alone. A second call finds no run and does no harm to the first.
void CUpdateGeneralLedgerDlg::ReleaseRun() {
    if (update_run_)
        update_run_->Close();
    update_run_.reset();
    if (mainWindow_)
        loginlock_release();
}

void CUpdateGeneralLedgerDlg::OnUpdateGl() {
    const int m = currentModule_;
    if (m < MODULE_AR || m > MODULE_PAY || channel_->running())
        return;
    // Opened by the close procedure, the close-out holds the client's lock files already.
    if (mainWindow_) {
        // Locks kept from an earlier attempt are dropped first. Receivables and inventory are
        // taken as a pair whichever is chosen, while payables and payroll take just their own. If
        // the second lock of a pair fails, the first is released too.
        loginlock_release();
        const std::string& client = g_closeout.client[static_cast<size_t>(m)];
        bool locked = loginlock_takeModule(g_session.winBasePath, m, client);
        if (locked && m == MODULE_AR)
            locked = loginlock_takeModule(g_session.winBasePath, MODULE_INV, g_closeout.client[MODULE_INV]);
        if (locked && m == MODULE_INV)
            locked = loginlock_takeModule(g_session.winBasePath, MODULE_AR, g_closeout.client[MODULE_AR]);
        if (!locked) {
            loginlock_release();
            return;
        }
    }
    const std::string start = from_->GetValueStr();
    const std::string end = to_->GetValueStr();
    // Both dates or neither: the test is true when exactly one is blank.
    if (start.empty() != end.empty()) {
        msg_box("Please enter both Start and End Dates", "Dates");
        ReleaseRun();
        return;
    }
    if (!entryDate_->CheckValid("GL Date", 1, 1)) {
        ReleaseRun();
        return;
    }
    if (audit_->IsEmpty(1)) {
        msg_box("Please enter an Audit Number", "Audit Number");
        ReleaseRun();
        return;
    }
    if (!audit_->CheckValid("Audit Number", 1, 1)) {
        ReleaseRun();
        return;
    }
    update_run_ = std::make_unique<CGlUpdate>(m);
    if (update_run_->Open() != CGlUpdate::Opened) {
        ReleaseRun();
        return;
    }
    _messagewindow_setParent(this);
    _messagewindow_setsize(60, 380);
    _messagewindow_settext("Reading Entries...");
    update_run_->ReadEntries();
    // ChooseSubstitute gets a copy, so a different account chosen for this run does not replace
    // the module's default.
    std::string substitute = substitute_;
    if (!ChooseSubstitute(*update_run_, substitute)) {
        ReleaseRun();
        return;
    }
    // The fields are read here because widgets may be used only on the GUI thread. The worker gets
    // its own copy of the values.
    const GlUpdateRun run = RunOfFields(substitute);
    setEnabled(false);
    cancel_->setEnabled(false);
    update_->setText("Processing...");
    // The worker borrows this pointer. update_run_ keeps the object until OnUpdateDone, and reject
    // refuses to close the dialog while the channel is running.
    CGlUpdate* update = update_run_.get();
    const bool handoff = handoff_;
    channel_->startWorker([update, run, handoff, m] {
        closeout_postStatus(1, "Starting Update...", 4, 0);
        if (!handoff)
            return glupdate_postEntries(*update, run);
        // This process lets go of the files before the server is asked to work on them. ReleaseRun
        // will call Close on the same run once more.
        update->Close();
        CloseoutState& s = g_closeout;
        // The handoff takes its orders from g_closeout, which the close procedure uses as well.
        // Mode and module are therefore borrowed and put back, while the GL fields keep the values
        // of this run.
        const int savedMode = s.closeMode, savedModule = s.currentModule;
        s.closeMode = CLOSE_HANDOFF;
        s.currentModule = m;
        s.glAudit = run.audit;
        s.glEntryDate = run.entryDate;
        s.glSubstitute = run.substitute;
        s.glDescription = run.description;
        s.glRangeStart = run.rangeStart;
        s.glRangeEnd = run.rangeEnd;
        const int result = closeout_serverHandoff();
        s.closeMode = savedMode;
        s.currentModule = savedModule;
        return result;
    });
}

// The result is not looked at. The new count shows what is still waiting, after success and
// failure alike.
void CUpdateGeneralLedgerDlg::OnUpdateDone(int) {
    _messagewindow_settext("");
    ReleaseRun();
    setEnabled(true);
    update_->setText("Process");
    cancel_->setEnabled(true);
    cancel_->setText("Close");
    ShowCount();
    // Under the close procedure the dialog ends after one run. It ends through reject, since
    // accept is empty, so exec returns Rejected even after a posting.
    if (!mainWindow_)
        reject();
}

// Does nothing under the close procedure, which did not get these files from Start. The log is
// closed before its file numbers change back, while the numbers it was opened with still apply.
void CUpdateGeneralLedgerDlg::CloseProgramFiles() {
    if (!mainWindow_)
        return;
    glcloselog_close();
    glcloselog_setFileNumbers(GLCLOSELOG_FILE, GLCLOSELOG_MOD_DATE_KEY);
    CLISAM();
}

// Escape and the window's close box arrive here too, so this check is what keeps the dialog open
// during a run.
void CUpdateGeneralLedgerDlg::reject() {
    if (channel_->running())
        return;
    ReleaseRun();
    CloseProgramFiles();
    QDialog::reject();
}
