/*
 * Shows what the chosen close will do, runs it on request and offers the GL update after a month
 * end. Start opens the session and the isam layer before Load reads the file set, because the
 * caption and description come from the state Load fills. While the dialog is open the close's
 * status texts go to the message window through a progress sink, which reject removes again.
 */
#include "periodclosedlg.h"

#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "glupdatedlg.h"
#include "isam.h"
#include "msgseam.h"
#include "qorcommon.h"
#include "session.h"
#include "sessionenvironment.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CPeriodCloseDlg::CPeriodCloseDlg(int closeType, QWidget* parent) : QDialog(parent) {
    setObjectName("procedures102");
    state_.closeType = closeType;
    setFont(QFont("MS Sans Serif", 8));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Description", this);
    auto* groupLayout = new QVBoxLayout(group);
    description_ = new QPlainTextEdit(group);
    description_->setObjectName("description1000");
    description_->setReadOnly(true);
    groupLayout->addWidget(description_);
    layout->addWidget(group);
    auto* row = new QHBoxLayout;
    updateGlLabel_ = new QLabel("Update GL", this);
    updateGl_ = new QComboBox(this);
    updateGl_->setObjectName("updateGl1013");
    updateGl_->addItem("Yes", "Y");
    updateGl_->addItem("No", "N");
    // "Yes" stays selected even when Load hides the box, so OnProceedCloseout repeats the month
    // and payroll-alone tests instead of relying on the selection.
    updateGl_->setCurrentIndex(0);
    row->addWidget(updateGlLabel_);
    row->addWidget(updateGl_);
    row->addStretch();
    proceed_ = new QPushButton("Proceed", this);
    proceed_->setObjectName("proceed1001");
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("cancel");
    row->addWidget(proceed_);
    row->addWidget(cancel_);
    layout->addLayout(row);
    connect(proceed_, &QPushButton::clicked, this, &CPeriodCloseDlg::OnProceedCloseout);
    connect(cancel_, &QPushButton::clicked, this, &CPeriodCloseDlg::reject);
    resize(640, 420);
}

bool CPeriodCloseDlg::Start() {
    session_start("PAY", this, 1);
    INTISAM(60, 120, 4);
    Load();
    return true;
}

void CPeriodCloseDlg::Load() {
    periodclose_openFiles(state_);
    setWindowTitle(QString::fromStdString(session_windowTitle("PAY", periodclose_caption(state_).c_str())));
    description_->setPlainText(QString::fromLatin1(periodclose_description(state_).c_str()));
    const bool showGl = state_.closeType == PERIOD_MONTH && !state_.payAlone;
    updateGl_->setVisible(showGl);
    updateGlLabel_->setVisible(showGl);
    // The message window shows the close's status lines.
    closeout_setProgressSink({[](int line, const std::string& text, int) {
                                  if (line == 1)
                                      _messagewindow_settext(text.c_str());
                              },
                              {}, {}, {}});
}

void CPeriodCloseDlg::OnProceedCloseout() {
    _messagewindow_setParent(this);
    // After a stop the Proceed button stays enabled, so the user can correct the cause and try
    // again.
    if (!periodclose_proceed(state_)) {
        _messagewindow_settext("");
        return;
    }
    _messagewindow_settext("");
    if (state_.closeType == PERIOD_MONTH && !state_.payAlone && updateGl_->currentData().toString() == "Y") {
        CGLUpdateDlg update(this);
        if (update.Start())
            update.exec();
    }
    msg_box("Close out is Complete", "Complete");
    // Keeps the same dialog from closing the period a second time; the renamed button still leads
    // to reject.
    proceed_->setEnabled(false);
    cancel_->setText("Close");
}

// Also reached by Escape and the window's close button, so the sink and the isam files are
// released on those ways out too.
void CPeriodCloseDlg::reject() {
    closeout_setProgressSink({});
    CLISAM();
    QDialog::reject();
}
