/*
 * Posts the payroll entries to the general ledger, either as a dialog of its own or inside a
 * program that has already prepared the close-out state. Start must run before the dialog is used:
 * it prepares that state when standalone and fills in the default fields. Update then checks the
 * fields, reads the entries, settles a substitute account and posts. The module folders, clients
 * and ledger period are shared through g_closeout.
 */
#include "glupdatedlg.h"

#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "datapath.h"
#include "datetext.h"
#include "gldate.h"
#include "glupdate.h"
#include "input.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "payname.h"
#include "qorcommon.h"
#include "session.h"
#include "sessionenvironment.h"

#include <QCoreApplication>
#include <QPushButton>

namespace {

// This program's own control ids, order and font; the close-out program's dialog has others.
const GlUpdateLayout kLayout{"glUpdate130",
                             "Arial",
                             8,
                             {{GlUpdateLayout::Description, "Description", "description1006"},
                              {GlUpdateLayout::Audit, "Audit Number", "audit1007"},
                              {GlUpdateLayout::EntryDate, "GL Entry Date", "entryDate1010"},
                              {GlUpdateLayout::Range, "Transaction Dates", "from1004", "to1005"}},
                             "count1009",
                             "Update",
                             "update1008",
                             nullptr,
                             380,
                             230,
                             {"glAccounts131", "list1011", "substitute1012",
                              "The following accounts are not post-able", "Not found", "Not Post-able"}};

} // namespace

CGLUpdateDlg::CGLUpdateDlg(QWidget* parent) : CGlUpdateBodyDlg(kLayout, parent) {
    connect(update_, &QPushButton::clicked, this, &CGLUpdateDlg::OnUpdate);
    connect(cancel_, &QPushButton::clicked, this, &CGLUpdateDlg::reject);
}

bool CGLUpdateDlg::Start(bool standalone) {
    standalone_ = standalone;
    // Only a standalone start opens ISAM and resets the close-out state; otherwise both are the
    // caller's and are left alone. The reset comes before the module tables are loaded, so that it
    // can't wipe them.
    if (standalone) {
        session_start("PAY", this, 1);
        INTISAM(60, 120, 4);
        g_closeout = CloseoutState{};
        closeout_loadModuleTables();
    }
    setWindowTitle(QString::fromStdString(session_windowTitle("PAY", "GL Update")));
    if (!*date_today())
        date_setToday();
    entryDate_->SetValue(date_today());
    // When payroll runs alone the ledger period isn't read, and this method sets neither
    // description nor audit number.
    if (!g_session.payAlone) {
        gldate_read(g_closeout.folder[MODULE_GL], g_closeout.client[MODULE_GL]);
        const GlPeriod& p = g_closeout.glPeriod;
        description_->SetValue(num_printf("Pay ME %s %d", date_monthName(p.calendarMonth), p.calendarYear));
        // The suggested audit number is the month plus 500, so March gives 503.
        audit_->SetValueInt(p.calendarMonth + 500);
    }
    ShowCount();
    return true;
}

void CGLUpdateDlg::ShowCount() {
    ShowEntryCount(glupdate_entryCount(MODULE_PAY));
}

void CGLUpdateDlg::OnUpdate() {
    // The audit number is checked only once the date has passed, so one press complains about one
    // field at a time.
    if (!entryDate_->CheckValid("GL Date", 1, 1) || !audit_->CheckValid("Batch Number", 1, 1))
        return;
    // The ledger dates are read again at each update, as the ones from Start may be old by now or
    // were never read.
    gldate_read(g_closeout.folder[MODULE_GL], g_closeout.client[MODULE_GL]);
    MKN_SETUP(g_closeout.folder[MODULE_PAY].c_str(), g_closeout.client[MODULE_PAY].c_str());
    payname_loadHeader();
    CGlUpdate update(MODULE_PAY, true);
    if (update.Open() != CGlUpdate::Opened)
        return;
    _messagewindow_setParent(this);
    const CloseoutProgressSink before = closeout_setProgressSink({[](int line, const std::string& text, int hold) {
                                                                      if (line == 1)
                                                                          _messagewindow_settext(text.c_str());
                                                                      QCoreApplication::processEvents();
                                                                      closeout_hold(hold);
                                                                  },
                                                                  {}, {}, {}});
    update.ReadEntries();
    std::string substitute = glupdate_defaultAccount(MODULE_PAY);
    // A false result leaves before anything is posted.
    if (!ChooseSubstitute(update, substitute)) {
        closeout_setProgressSink(before);
        return;
    }
    // The run is put together after the substitute is settled because it takes that account along.
    const GlUpdateRun run = RunOfFields(substitute);
    // The progress sink processes events, so without this a click could start a second update in
    // the middle of the posting.
    setEnabled(false);
    glupdate_postEntries(update, run);
    update.Close();
    closeout_setProgressSink(before);
    _messagewindow_settext("");
    setEnabled(true);
    cancel_->setText("Close");
    // The entries are counted again, so the dialog shows what is left after the posting.
    ShowCount();
}

void CGLUpdateDlg::reject() {
    // Matches the INTISAM in Start. Inside another program the ISAM session is still that
    // program's and stays open.
    if (standalone_)
        CLISAM();
    QDialog::reject();
}
