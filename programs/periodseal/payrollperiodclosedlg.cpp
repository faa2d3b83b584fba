/*
 * Runs the payroll's own month end or year end from a dialog that offers the two kinds. Start
 * opens the session, resets the shared g_closeout and may ask about a year end already done.
 * Continue lands in accept, which takes the payroll client, lets runClose ask its questions, make
 * the copies and run the close, and then releases the client. The dialog closes on a result of 1;
 * after a refusal or a failure it stays open.
 */
#include "payrollperiodclosedlg.h"

#include "closeoutchannel.h"
#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "datapath.h"
#include "isam.h"
#include "msgseam.h"
#include "payname.h"
#include "payrollclose.h"
#include "qorcommon.h"
#include "session.h"
#include "sessionenvironment.h"
#include "taxyearcopy.h"
#include "taxyeardlg.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CPayrollPeriodCloseDlg::CPayrollPeriodCloseDlg(int mode, QWidget* parent) : QDialog(parent), mode_(mode) {
    setObjectName("payrollPeriodClose");
    auto* layout = new QVBoxLayout(this);
    month_ = new QRadioButton("Month End", this);
    month_->setObjectName("month1048");
    auto* monthText = new QLabel("At the end each month a closeout should be performed.\n\nThis resets the monthly "
                                 "data files which are used to create the monthly reports within the system.\n",
                                 this);
    year_ = new QRadioButton("Year End", this);
    year_->setObjectName("year1049");
    auto* yearText = new QLabel(
        "At the end of each calendar year, a Year End closeout needs to be performed.\nThis closeout will\n - store "
        "current T4 data for generating later\n - reset the year to date numbers for each employee.\n\nIf not "
        "performed, tax calculations will NOT be correct for the new year.\nIt is recommended you create a backup of "
        "your data before you run the Year End.\n",
        this);
    for (QLabel* l : {monthText, yearText})
        l->setWordWrap(true);
    layout->addWidget(month_);
    layout->addWidget(monthText);
    layout->addWidget(year_);
    layout->addWidget(yearText);
    auto* buttons = new QHBoxLayout;
    continue_ = new QPushButton("Continue", this);
    continue_->setObjectName("continue");
    auto* close = new QPushButton("Close", this);
    buttons->addStretch();
    buttons->addWidget(continue_);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    if (mode == 2)
        year_->setChecked(true);
    else
        month_->setChecked(true);
    // accept looks at the year button alone, so locking the other choice is what holds a mode of 1
    // or 2 to its kind.
    month_->setEnabled(mode != 2);
    year_->setEnabled(mode != 1);
    connect(continue_, &QPushButton::clicked, this, &CPayrollPeriodCloseDlg::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    channel_ = new CloseoutChannel(this);
    resize(560, 420);
}

bool CPayrollPeriodCloseDlg::Start() {
    session_start("PAY", this, 0x11);
    setWindowTitle(QString::fromStdString(session_windowTitle("PAY", "Month / Year Closeout")));
    // The reset comes before the tables are loaded: runClose later takes the payroll's folder and
    // client from g_closeout, and a reset after the load would empty them.
    g_closeout = CloseoutState{};
    closeout_loadModuleTables();
    INTISAM(20, 20, 4);
    if (mode_ == 2 && g_session.payAlone) {
        const int year = taxyear_preset();
        QFileInfo done(QString::fromStdString(payytd_taxYearPath(year)));
        if (done.exists()) {
            const std::string text = "Year End data for " + std::to_string(year) + " was already created " +
                                     done.lastModified().toString("dd-MMM-yy").toStdString() +
                                     "\n\nAre you sure you want to Continue ?";
            // msg_choose answers with the index of the label, so 0 is "Yes"; another answer makes
            // Start return false.
            if (msg_choose(text, "Year End already done", {"Yes", "No"}, 1) != 0)
                return false;
        }
    }
    return true;
}

void CPayrollPeriodCloseDlg::accept() {
    const int mode = year_->isChecked() ? CLOSE_YEAR : CLOSE_MONTH;
    const bool yearEnd = mode == CLOSE_YEAR;
    // The client is held before the first question and given back right after runClose, so none of
    // the early returns in there has to release it.
    if (!payrollclose_takeClient(yearEnd ? "Year End" : "Month End"))
        return;
    const int result = runClose(mode);
    payrollclose_releaseClient();
    if (result != 1)
        return;
    msg_box("Payroll - Close Out Complete", "Complete");
    continue_->setText("Closeout Complete");
    continue_->setEnabled(false);
    QDialog::accept();
}

// Returns 0 when a question, a guard or a copy stops it before the close starts, otherwise the
// result of payrollclose_run.
int CPayrollPeriodCloseDlg::runClose(int mode) {
    int year = 0;
    bool monthFirst = false;
    if (mode == CLOSE_YEAR) {
        const int guard = payrollclose_monthGuard();
        if (guard == 0)
            return 0;
        // A guard of 0 stops the year end, and 2 asks for a month-end copy ahead of the year-end
        // one.
        monthFirst = guard == 2;
        if (msg_choose("Continue with Year End?", "Confirm", {"Yes", "No"}, 1) != 0)
            return 0;
        // A year of 0 means none was settled and ends the run. For a month end the year stays 0.
        year = closeout_prepareTaxYear(this);
        if (year == 0)
            return 0;
    } else if (msg_box("Continue with Month End?", "Confirm", MsgYesNo) != AnswerYes) {
        return 0;
    }
    // The copies come before the close, and a failed one returns with payrollclose_run not yet
    // called. A year end with guard 2 makes two, 'M' and then 'Y'; a month end makes a single 'M'.
    if (monthFirst && !payrollclose_safetyCopy('M'))
        return 0;
    if (!payrollclose_safetyCopy(mode == CLOSE_YEAR ? 'Y' : 'M', year))
        return 0;
    g_closeout.closeMode = mode;
    MKN_SETUP(g_closeout.folder[MODULE_PAY].c_str(), g_closeout.client[MODULE_PAY].c_str());
    payname_loadHeader();
    // The dialog is disabled so that Continue cannot start a second close during the run. No
    // return may be added between here and setEnabled(true), or the dialog would stay locked.
    setEnabled(false);
    _messagewindow_setParent(this);
    _messagewindow_setsize(120, 380);
    _messagewindow_setProgressText(2, "Overall Progress");
    _messagewindow_setProgressRange(2, 0, 100);
    _messagewindow_setProgress(2, 0);
    const int result = payrollclose_run(mode);
    if (result == 1) {
        closeout_postProgress(1, 100, 100);
        closeout_postStatus(1, "Close Out Complete", 4, 3);
    }
    closeout_postStatus(1, "", 4, 0);
    _messagewindow_settext("");
    setEnabled(true);
    // Only a completed close is logged; the flag is true for a month end and false for a year end.
    if (result == 1)
        payrollclose_writeCloseLog(mode == CLOSE_MONTH);
    return result;
}
