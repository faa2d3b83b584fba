/*
 * Leads the user through the month-end or year-end close of one module at a time. Start opens the
 * session and the shared files, then a short timer enters RunStartSequence, which settles the
 * module, the other users, the login lock and the reports. OnCloseOut makes the last checks and
 * gives the run to a worker thread; OnCloseOutDone takes over when it ends and either starts the
 * sequence again or, for payroll, ends the program. Module, mode and configuration travel between
 * these steps in the global g_closeout, not as arguments. EndProgram is the common exit that
 * releases the locks and closes the files.
 */
#include "moduleclosedlg.h"

#include "activeusersdlg.h"
#include "apdeferred.h"
#include "closecnf.h"
#include "closeoutchannel.h"
#include "closeoutguards.h"
#include "closeoutprocedure.h"
#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "closeoutsteps.h"
#include "closereportsdlg.h"
#include "companyfiles.h"
#include "datapath.h"
#include "datetext.h"
#include "glcloselog.h"
#include "gldate.h"
#include "glengine.h"
#include "glmast.h"
#include "hostconnection.h"
#include "isam.h"
#include "loginlocks.h"
#include "msgseam.h"
#include "payname.h"
#include "payrollclose.h"
#include "qorcommon.h"
#include "qorlogins.h"
#include "security.h"
#include "selectmoduledlg.h"
#include "session.h"
#include "sessionenvironment.h"
#include "taxyeardlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

namespace {

// The close-out log beside gllive and the GL file set, whose numbers it would take.
constexpr int kLogFile = 70;
constexpr int kLogKey = 71;

// Null counts as empty, and only blanks at the end are cut: "1200  " becomes "1200", while leading
// blanks stay.
std::string trimmedField(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

} // namespace

CModuleCloseDlg::CModuleCloseDlg(bool payrollMode, bool yearMode, QWidget* parent)
    : QDialog(parent), payrollMode_(payrollMode) {
    setObjectName("closeOuts");
    // The reset comes first because it would wipe the mode set on the next line.
    g_closeout = CloseoutState{};
    g_closeout.closeMode = yearMode ? CLOSE_YEAR : CLOSE_MONTH;
    setFont(QFont("Arial", 11));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    module_ = new QComboBox(this);
    module_->setObjectName("module1000");
    top->addRow("Current Module", module_);
    layout->addLayout(top);
    fields_ = new QWidget(this);
    auto* form = new QFormLayout(fields_);
    form->setContentsMargins(0, 0, 0, 0);
    lastClose_ = new QLineEdit(fields_);
    lastClose_->setObjectName("lastClose1023");
    backupClient_ = new QLineEdit(fields_);
    backupClient_->setObjectName("backupClient1016");
    backupPath_ = new QLineEdit(fields_);
    backupPath_->setObjectName("backupPath1018");
    for (QLineEdit* e : {lastClose_, backupClient_, backupPath_})
        e->setReadOnly(true);
    updateGl_ = new QComboBox(fields_);
    updateGl_->setObjectName("updateGl1007");
    // The item data "Y" or "N", not the visible text, is what OnCloseOutDone asks for.
    updateGl_->addItem("Yes", "Y");
    updateGl_->addItem("No", "N");
    updateGlLabel_ = new QLabel("Update General Ledger", fields_);
    retained_ = new QLineEdit(fields_);
    retained_->setObjectName("retained1026");
    // Seven characters is also the length of the account key that ShowModuleState builds.
    retained_->setMaxLength(7);
    retainedLabel_ = new QLabel("Retained Earnings", fields_);
    retainedTitle_ = new QLabel(fields_);
    retainedTitle_->setObjectName("retainedTitle1030");
    form->addRow("Last Close Out", lastClose_);
    form->addRow("Backup to Client", backupClient_);
    form->addRow("Backup to Path", backupPath_);
    form->addRow(updateGlLabel_, updateGl_);
    auto* retainedRow = new QHBoxLayout;
    retainedRow->addWidget(retained_);
    retainedRow->addWidget(retainedTitle_, 1);
    form->addRow(retainedLabel_, retainedRow);
    layout->addWidget(fields_);
    auto* group = new QGroupBox("GL", this);
    auto* groupLayout = new QVBoxLayout(group);
    period_ = new QLabel(group);
    period_->setObjectName("period1041");
    period_->setAlignment(Qt::AlignCenter);
    period_->setFont(QFont("Courier New", 12));
    groupLayout->addWidget(period_);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    close_ = new QPushButton(yearMode ? "Close Year" : "Close Month", this);
    close_->setObjectName("close1004");
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancel");
    buttons->addStretch();
    buttons->addWidget(close_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    handoff_ = new QLabel(this);
    handoff_->setObjectName("handoffPane");
    layout->addWidget(handoff_);
    // activated fires only when the user picks an entry. Code that calls setCurrentIndex therefore
    // has to call OnModuleChanged or ShowModuleState itself.
    connect(module_, qOverload<int>(&QComboBox::activated), this, [this] { OnModuleChanged(); });
    connect(close_, &QPushButton::clicked, this, &CModuleCloseDlg::OnCloseOut);
    connect(cancel, &QPushButton::clicked, this, &CModuleCloseDlg::reject);
    channel_ = new CloseoutChannel(this);
    connect(channel_, &CloseoutChannel::done, this, &CModuleCloseDlg::OnCloseOutDone);
    resize(520, 430);
}

CModuleCloseDlg::~CModuleCloseDlg() {
    // Covers a dialog that is destroyed without having passed through EndProgram.
    loginlock_release();
}

// Mode, window title and button text change together here, also when a finished month end leads on
// to the year end.
void CModuleCloseDlg::setYearMode(bool year) {
    g_closeout.closeMode = year ? CLOSE_YEAR : CLOSE_MONTH;
    setWindowTitle(QString::fromStdString(
        session_windowTitle(payrollMode_ ? "PAY" : "INV", year ? "Year End Close Outs" : "Month End Close Outs")));
    close_->setText(year ? "Close Year" : "Close Month");
}

// Returns false only after EndProgram has run, so the caller must not go on to exec.
bool CModuleCloseDlg::Start() {
    session_start(payrollMode_ ? "PAY" : "INV", this, 0x19);
    setYearMode(g_closeout.closeMode == CLOSE_YEAR);
    session_setHelpTopic("Close Out Procedures");
    INTISAM(60, 120, 4);
    closeout_loadModuleTables();
    // Payroll on its own has no GL beside it: the GL dates, the company name and the close-out log
    // are left out, and later steps make the same test before using them.
    const bool payAlone = payrollMode_ && g_session.payAlone;
    if (!payAlone) {
        gldate_read(g_closeout.folder[MODULE_GL], g_closeout.client[MODULE_GL]);
        MKN_SETUP(g_closeout.folder[MODULE_GL].c_str(), g_closeout.client[MODULE_GL].c_str());
        glname_load(g_closeout.glCompany);
        // The numbers have to be in place before the log is opened; EndProgram puts the usual ones
        // back once it is closed.
        glcloselog_setFileNumbers(kLogFile, kLogKey);
        glcloselog_openOrCreate(g_closeout.folder[MODULE_GL].c_str(), g_closeout.client[MODULE_GL].c_str());
    }
    closecnf_readAll(true);
    if (!payrollMode_) {
        // The name loads are given no folder, so each depends on the MKN_SETUP just before it.
        MKN_SETUP(g_closeout.folder[MODULE_INV].c_str(), g_closeout.client[MODULE_INV].c_str());
        invname_load(g_closeout.invCompany);
        MKN_SETUP(g_closeout.folder[MODULE_AR].c_str(), g_closeout.client[MODULE_AR].c_str());
        arname_load(g_closeout.arCompany);
        MKN_SETUP(g_closeout.folder[MODULE_AP].c_str(), g_closeout.client[MODULE_AP].c_str());
        apname_load(g_closeout.apCompany);
    }
    MKN_SETUP(g_closeout.folder[MODULE_PAY].c_str(), g_closeout.client[MODULE_PAY].c_str());
    payname_loadHeader();
    qorlogins_open(g_session.winBasePath);
    if (payrollMode_) {
        module_->addItem("Payroll", MODULE_PAY);
    } else {
        // A module the user has no right to is never added to the list, so looking it up later
        // finds nothing.
        if (security_glAllowed(5))
            module_->addItem("General Ledger", MODULE_GL);
        if (security_arAllowed(5))
            module_->addItem("Accounts Receivable", MODULE_AR);
        if (security_apAllowed(5))
            module_->addItem("Accounts Payable", MODULE_AP);
        if (security_invAllowed(6))
            module_->addItem("Inventory", MODULE_INV);
    }
    // A combo box selects its first entry by itself; this clears it until the start sequence has
    // settled on a module.
    module_->setCurrentIndex(-1);
    CHostConnection host;
    // When the server gives no answer, both flags keep the values of the fresh CloseoutState.
    if (host.RequestServerInfo() == 0) {
        const ServerInfo& info = host.serverInfo();
        const double version = std::atof(info.ServerVersion);
        // The two limits differ: version 2.095 is still too low for the script, while 2.099 is
        // enough for the handoff. Text that is not a number reads as 0 and turns both off.
        g_closeout.scriptFlag = info.ScriptPath[0] && version > 2.095;
        const std::string program = g_session.winBasePath + "/qorClose/qorClose";
        g_closeout.handoffFlag = !payrollMode_ && info.BasePath[0] && version >= 2.099 &&
                                 closeout_fileAgeDays(program.c_str(), "20160102") > 0;
    }
    handoff_->setText(QString("Server Handoff: %1").arg(g_closeout.handoffFlag ? "Enabled" : "Disabled"));
    // One client is counted and locked whichever module is closed: outside payroll it is the
    // inventory's, even for a GL close.
    lockClient_ = payrollMode_ ? g_closeout.client[MODULE_PAY] : g_closeout.client[MODULE_INV];
    ShowModuleState();
    if (payrollMode_) {
        // Period 13 means the GL year is still open after its last month, so payroll could not
        // update the GL and is turned away before any close begins.
        if (!payAlone && g_closeout.glPeriod.period == 13) {
            msg_box("A GL Month End was performed in period 12, however GL Year End not complete.\nA GL Year End is "
                    "required before updating to GL",
                    "GL Period");
            EndProgram();
            return false;
        }
        // Payroll's list has one entry, so it is selected here without asking.
        module_->setCurrentIndex(0);
        OnModuleChanged();
    }
    startTimer100();
    return true;
}

// The sequence starts from the event loop, after Start has returned and exec is running, so that
// EndProgram has a running dialog to end. A timer that fires after the end does nothing.
void CModuleCloseDlg::startTimer100() {
    QTimer::singleShot(100, this, [this] {
        if (!ended_)
            RunStartSequence();
    });
}

// Each pass settles one module. Going back from a step starts the loop again at the module
// selection; payroll has no selection, so there the same answer ends the program. The lock is
// dropped at the top of each pass, so none is left over from a choice that was given up.
void CModuleCloseDlg::RunStartSequence() {
    for (;;) {
        loginlock_release();
        int module = MODULE_PAY;
        const bool payAlone = payrollMode_ && g_session.payAlone;
        if (!payrollMode_) {
            CSelectModuleDlg select(g_closeout.closeMode, this);
            if (select.exec() != QDialog::Accepted) {
                EndProgram();
                return;
            }
            module = select.module();
            g_closeout.closeDate = select.closeDate();
            g_closeout.currentModule = module;
            if (module == MODULE_AP && !apdeferred_checkOutstanding())
                continue;
        }
        if (!payAlone) {
            // The size of maximum plus one lets the client number be the index.
            std::array<int, kQorLoginsMaxClient + 1> counts{};
            const bool known = qorlogins_countByClient(counts);
            const int client = std::atoi(lockClient_.c_str());
            // A client number that is not numeric or out of range counts as nobody signed on,
            // which avoids reading outside the array.
            const int signedOn = client >= 1 && client <= kQorLoginsMaxClient ? counts[static_cast<size_t>(client)] : 0;
            // One sign-on passes. Two or more, or counts that could not be read, bring up the list
            // of active users, which has to be accepted to go on.
            if (!known || signedOn > 1) {
                CActiveUsersDlg users(module, lockClient_, this);
                if (users.exec() != QDialog::Accepted) {
                    if (payrollMode_) {
                        EndProgram();
                        return;
                    }
                    continue;
                }
            }
            // The lock is taken only after the users have been dealt with, and is then held
            // through the reports and the close.
            if (!loginlock_take(g_session.winBasePath, lockClient_)) {
                if (payrollMode_) {
                    EndProgram();
                    return;
                }
                continue;
            }
        }
        CCloseReportsDlg reports(module, g_closeout.closeMode, this);
        if (reports.exec() == QDialog::Accepted) {
            // A module missing from the list gives index -1; OnModuleChanged then sets MODULE_NONE
            // and the close button stays disabled.
            const int index = module_->findData(module);
            module_->setCurrentIndex(index);
            OnModuleChanged();
            show();
            return;
        }
        if (payrollMode_) {
            EndProgram();
            return;
        }
    }
}

// Takes the module from the combo box into g_closeout and shows its settings for the current mode.
// A module without a style for that mode is dropped again, so it cannot be closed.
void CModuleCloseDlg::OnModuleChanged() {
    CloseoutState& s = g_closeout;
    s.currentModule = module_->currentIndex() >= 0 ? module_->currentData().toInt() : MODULE_NONE;
    const int m = s.currentModule;
    if (m >= 1 && m <= 5) {
        const CloseConfig& c = s.config[static_cast<size_t>(m)];
        const bool year = s.closeMode == CLOSE_YEAR;
        const char style = year ? c.yeStyle : c.meStyle;
        if (!style) {
            msg_box("Month Ends not configured, Please contact your Administrator", "Configuration");
            s.currentModule = MODULE_NONE;
            module_->setCurrentIndex(-1);
        } else {
            // Styles B and L show a fixed word; any other style shows the configured path.
            backupPath_->setText(style == 'B' ? "<Backup>" : style == 'L' ? "<Local>" : QString::fromStdString(year ? c.yePath : c.mePath));
            backupClient_->setText(QString::fromStdString(year ? c.yeClient : c.meClient));
            char shown[16] = "";
            date_toDisplay(glcloselog_lastClose(year ? 'Y' : 'M', m, s.client[static_cast<size_t>(m)].c_str()), shown,
                           sizeof shown);
            lastClose_->setText(shown);
            closecnf_readAll(true);
        }
    }
    ShowModuleState();
}

// Derives what is visible and enabled from g_closeout alone, so it has to be called after each
// change of module or mode.
void CModuleCloseDlg::ShowModuleState() {
    const CloseoutState& s = g_closeout;
    const int m = s.currentModule;
    const bool chosen = m >= 1 && m <= 5;
    close_->setEnabled(chosen);
    fields_->setVisible(chosen);
    const bool month = s.closeMode == CLOSE_MONTH;
    // Offered only at the month end of a module other than the GL; a year end or a GL close hides
    // it.
    updateGl_->setVisible(chosen && m != MODULE_GL && month);
    // isVisibleTo tells whether the box would show within its parent; isVisible would be false as
    // long as the window itself is not on screen.
    updateGlLabel_->setVisible(updateGl_->isVisibleTo(fields_));
    const bool glYear = m == MODULE_GL && !month;
    retained_->setVisible(glYear);
    retainedLabel_->setVisible(glYear);
    retainedTitle_->setVisible(glYear);
    if (glYear) {
        const std::string& account = s.config[MODULE_GL].glRetained;
        retained_->setText(QString::fromStdString(account));
        std::string title;
        // The GL files are opened just for this lookup. If they cannot be opened the title stays
        // empty, which shows as "Invalid Account" just like an unknown account.
        if (closeout_openModuleFiles(MODULE_GL)) {
            // The key is padded with blanks to seven characters: "1200" becomes "1200   ", and a
            // longer account is cut.
            char key[8] = "       ";
            std::memcpy(key, account.data(), std::min<size_t>(account.size(), 7));
            title = glmast_accountTitle(CLOSE_GLMAST_FILE, CLOSE_GLIDX_KEY, key);
            closeout_closeModuleFiles(MODULE_GL);
        }
        retainedTitle_->setText(title.empty() ? "Invalid Account" : QString::fromStdString(title));
    }
    char text[120];
    const GlPeriod& p = s.glPeriod;
    std::snprintf(text, sizeof text, "Fiscal Period  : %4d\nFiscal Year End: %4d\n", p.period, p.yearEndYear);
    std::string shown = text;
    if (m == MODULE_GL && month && p.period == 12)
        shown += "\n* Year End Required *";
    period_->setText(QString::fromStdString(shown));
}

// The checks run from those that only look to those that take something. Once the payroll client
// is taken, each early return has to release it again.
void CModuleCloseDlg::OnCloseOut() {
    CloseoutState& s = g_closeout;
    if (module_->currentIndex() < 0)
        return;
    const int m = module_->currentData().toInt();
    s.currentModule = m;
    if (m < 1 || m > 5)
        return;
    const bool year = s.closeMode == CLOSE_YEAR;
    const bool payAlone = m == MODULE_PAY && g_session.payAlone;
    // Payroll on its own has no close-out log open, so there is no last close to measure the
    // distance from.
    if (!payAlone) {
        const std::string last = glcloselog_lastClose(year ? 'Y' : 'M', m, s.client[static_cast<size_t>(m)].c_str());
        if (!closeout_checkDistance(s.closeMode, last.c_str(), date_today()))
            return;
    }
    if (year && !closeout_checkMonthlyTransactions(m))
        return;
    if (year && m == MODULE_GL) {
        // The account as typed replaces the configured one in g_closeout before it is checked, so
        // the run sees the same value as the check.
        s.config[MODULE_GL].glRetained = trimmedField(retained_->text().toLatin1().constData());
        if (!closeout_checkRetainedEarnings(s.config[MODULE_GL].glRetained))
            return;
    }
    // The payroll closes with no other program of the suite in the client.
    if (m == MODULE_PAY) {
        if (!payrollclose_takeClient(year ? "Year End" : "Month End"))
            return;
        payrollHeld_ = true;
    }
    if (year && m == MODULE_PAY) {
        MKN_SETUP(s.folder[MODULE_PAY].c_str(), s.client[MODULE_PAY].c_str());
        if (!closeout_prepareTaxYear(this)) {
            releasePayroll();
            return;
        }
    }
    close_->setEnabled(false);
    if (!closeout_checkBackupSafety(s.closeMode, m)) {
        releasePayroll();
        return;
    }
    // The window stays disabled until OnCloseOutDone, which keeps the user from changing the
    // module or starting a second run meanwhile.
    setEnabled(false);
    _messagewindow_setParent(this);
    _messagewindow_setsize(120, 380);
    _messagewindow_setProgressText(2, "Overall Progress");
    _messagewindow_setProgressRange(2, 0, 100);
    _messagewindow_setProgress(2, 0);
    // The worker is passed nothing and works from g_closeout, so the GUI side must leave that
    // state alone until done arrives.
    channel_->startWorker([] { return closeout_workerRun(); });
}

// Does nothing unless the client is held, so any exit path may call it, more than once and for any
// module.
void CModuleCloseDlg::releasePayroll() {
    if (payrollHeld_)
        payrollclose_releaseClient();
    payrollHeld_ = false;
}

void CModuleCloseDlg::OnCloseOutDone() {
    CloseoutState& s = g_closeout;
    releasePayroll();
    setEnabled(true);
    setFocus();
    // Success is read from g_closeout, not from the worker's result. An incomplete run keeps
    // module and mode as they are, and its notice is cleared by a timer so that the window is not
    // held up.
    if (!s.completed) {
        _messagewindow_setProgressText(1, "Close Out InComplete");
        QTimer::singleShot(closeout_holdMilliseconds(2), this, [] { _messagewindow_setProgressText(1, ""); });
        return;
    }
    _messagewindow_settext("");
    // The answer on the GL update is read before the module is cleared below. A true result
    // switches the window to the year end for the next pass.
    const bool toYear = closeout_afterRun(updateGl_->currentData().toString() == "Y", payrollMode_);
    if (toYear)
        setYearMode(true);
    module_->setCurrentIndex(-1);
    s.currentModule = MODULE_NONE;
    ShowModuleState();
    // Payroll ends after one completed close; the other modules go back to the selection.
    if (payrollMode_) {
        EndProgram();
        return;
    }
    startTimer100();
}

void CModuleCloseDlg::reject() {
    // Leaving during a run would destroy the channel the worker still reports to. Escape and the
    // window's close button also arrive here.
    if (channel_->running())
        return;
    // Cancel goes back to the start sequence; the program ends from Select Module.
    startTimer100();
}

void CModuleCloseDlg::EndProgram() {
    if (ended_)
        return;
    // Set first, so that a pending timer or a second call finds the program already ended.
    ended_ = true;
    releasePayroll();
    loginlock_release();
    // The files are closed before CLISAM, and the log's usual numbers return only after it is
    // closed.
    glcloselog_close();
    glcloselog_setFileNumbers(GLCLOSELOG_FILE, GLCLOSELOG_MOD_DATE_KEY);
    qorlogins_close();
    CLISAM();
    // done is called directly because reject is overridden here and would start the sequence
    // again.
    QDialog::done(QDialog::Rejected);
}
