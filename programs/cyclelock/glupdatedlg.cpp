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
#include "nonpostableaccountsdlg.h"
#include "numtext.h"
#include "payname.h"
#include "qorcommon.h"
#include "session.h"
#include "sessionenvironment.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace {
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}
} // namespace

CGLUpdateDlg::CGLUpdateDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("glUpdate130");
    setFont(QFont("Arial", 8));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    description_ = new CQOR_Input(this);
    description_->setObjectName("description1006");
    description_->SetFormat('@', 20, 0);
    form->addRow("Description", description_);
    audit_ = new CQOR_Input(this);
    audit_->setObjectName("audit1007");
    audit_->SetFormat('B', 3, 0);
    form->addRow("Audit Number", audit_);
    entryDate_ = new CQOR_Input(this);
    entryDate_->setObjectName("entryDate1010");
    entryDate_->SetFormat('G', 8, CQOR_Input::FlagCalendar);
    form->addRow("GL Entry Date", entryDate_);
    auto* range = new QHBoxLayout;
    from_ = new CQOR_Input(this);
    from_->setObjectName("from1004");
    from_->SetFormat('G', 8, CQOR_Input::FlagCalendar);
    from_->SetCueText("Start");
    to_ = new CQOR_Input(this);
    to_->setObjectName("to1005");
    to_->SetFormat('G', 8, CQOR_Input::FlagCalendar);
    to_->SetCueText("End");
    range->addWidget(from_);
    range->addWidget(to_);
    form->addRow("Transaction Dates", range);
    layout->addLayout(form);
    count_ = new QLabel(this);
    count_->setObjectName("count1009");
    count_->setAlignment(Qt::AlignCenter);
    layout->addWidget(count_);
    auto* buttons = new QHBoxLayout;
    update_ = new QPushButton("Update", this);
    update_->setObjectName("update1008");
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("cancel");
    buttons->addStretch();
    buttons->addWidget(update_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(update_, &QPushButton::clicked, this, &CGLUpdateDlg::OnUpdate);
    connect(cancel_, &QPushButton::clicked, this, &CGLUpdateDlg::reject);
    resize(380, 230);
}

bool CGLUpdateDlg::Start(bool standalone) {
    standalone_ = standalone;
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
    if (!g_session.payAlone) {
        gldate_read(g_closeout.folder[MODULE_GL], g_closeout.client[MODULE_GL]);
        const GlPeriod& p = g_closeout.glPeriod;
        description_->SetValue(num_printf("Pay ME %s %d", date_monthName(p.calendarMonth), p.calendarYear));
        audit_->SetValueInt(p.calendarMonth + 500);
    }
    ShowCount();
    return true;
}

void CGLUpdateDlg::ShowCount() {
    const long count = glupdate_entryCount(MODULE_PAY);
    count_->setText(QString::fromStdString(num_printf("* Number of entries to process : %ld *", count)));
    update_->setEnabled(count != 0);
}

void CGLUpdateDlg::OnUpdate() {
    if (!entryDate_->CheckValid("GL Date", 1, 1) || !audit_->CheckValid("Batch Number", 1, 1))
        return;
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
    if (!glupdate_chooseSubstitute(update, substitute, this)) {
        closeout_setProgressSink(before);
        return;
    }
    GlUpdateRun run;
    run.audit = std::atoi(audit_->GetValueStr().c_str());
    run.substitute = substitute;
    run.description = trimmed(description_->GetValueStr());
    run.entryDate = entryDate_->GetValueStr();
    run.rangeStart = from_->GetValueStr();
    run.rangeEnd = to_->GetValueStr();
    setEnabled(false);
    glupdate_postEntries(update, run);
    update.Close();
    closeout_setProgressSink(before);
    _messagewindow_settext("");
    setEnabled(true);
    cancel_->setText("Close");
    ShowCount();
}

void CGLUpdateDlg::reject() {
    if (standalone_)
        CLISAM();
    QDialog::reject();
}
