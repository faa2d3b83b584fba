/*
 * Carries out a credit check for a caller and, when the customer may not buy on account, shows why
 * and lets a supervisor lift a hold. _check_credit runs CCreditCheck, passes its status and
 * summary to the dialog, and returns whatever status the dialog ends with. OK goes through accept,
 * the one place where the dialog's status changes. The entry point and the dialog hold separate
 * copies of the password, and each wipes its own.
 */
#include "creditstatusdlg.h"

#include "ansitext.h"
#include "creditcheck.h"
#include "exportframe.h"
#include "input.h"
#include "msgseam.h"
#include "qorcommon.h"
#include "text.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

CCreditStatusDlg::CCreditStatusDlg(QWidget* owner, int status, const std::string& summary,
                                   const std::string& password)
    : QDialog(owner), status_(status), password_(password) {
    setObjectName("CCreditStatusDlg");
    setWindowTitle("Customer Credit Status");
    setFont(QFont("Tahoma", 10));
    auto* heading = new QLabel("Summary Information", this);
    summary_ = new QLabel(QString::fromLatin1(summary.c_str()), this);
    summary_->setObjectName("5023");
    QFont courier("Courier");
    courier.setStyleHint(QFont::Monospace);
    courier.setPixelSize(12);
    summary_->setFont(courier);
    summary_->setTextFormat(Qt::PlainText);
    overrideLabel_ = new QLabel("Override", this);
    overrideLabel_->setObjectName("5032");
    override_ = new CQOR_Input(this);
    override_->CreateInput('@', 20, 0, this, 5034, nullptr, 0, nullptr);
    override_->setObjectName("5034");
    override_->SetPassword(1);
    // When no override is offered the edit is hidden but still exists, so accept reads an empty
    // text from it and the status stays as the check gave it.
    const bool offered = CCreditCheck::OverrideOffered(status_, password_);
    overrideLabel_->setVisible(offered);
    override_->setVisible(offered);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("1");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CCreditStatusDlg::accept);
    auto* layout = new QGridLayout(this);
    layout->addWidget(heading, 0, 0, 1, 2);
    layout->addWidget(summary_, 1, 0, 1, 2);
    layout->addWidget(overrideLabel_, 2, 0);
    layout->addWidget(override_, 2, 1);
    layout->addWidget(ok, 3, 0, 1, 2, Qt::AlignHCenter);
    if (offered)
        override_->setFocus();
}

CCreditStatusDlg::~CCreditStatusDlg() {
    text_wipe(password_);
    override_->clear();
}

// For a hold (1) the right password stores 4 and closes; a wrong one gives -1 and returns before
// status_ is touched, so the window stays open.
void CCreditStatusDlg::accept() {
    std::string typed = ui_toAnsi(override_->text());
    const int next = CCreditCheck::ApplyOverride(status_, password_, typed);
    text_wipe(typed);
    if (next < 0) {
        msg_box("Invalid Password", "Invalid", MsgOk);
        override_->setFocus();
        return;
    }
    status_ = next;
    QDialog::accept();
}

extern "C" int _check_credit(const char* dataPath, const char* client, const char* customer,
                             double* availableCredit, const char* overridePassword) {
    if (availableCredit)
        *availableCredit = 0;
    // The library's copy of the password lives only for this call.
    std::string password = overridePassword ? overridePassword : "";
    CCreditCheck check;
    int status = check.Run(dataPath, client, customer);
    if (availableCredit)
        *availableCredit = check.availableCredit();
    // A customer who was not found gets no window, only the status.
    if (status != CreditAllowed && check.found() && common_haveApplication()) {
        CCreditStatusDlg dialog(QApplication::activeWindow(), status, check.Summary(), password);
        dialog.exec();
        // Read however the window was closed: without a successful OK it is still the status
        // passed in.
        status = dialog.status();
    }
    text_wipe(password);
    return status;
}
