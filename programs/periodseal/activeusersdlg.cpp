/*
 * Holds up a close out while others are signed on to the client. A refresh, run once at
 * construction and then by a timer, reads the users, rebuilds the list and records whether it is
 * known to be empty. That flag and the tick box together decide whether the user can go on. The
 * dialog only returns accepted or rejected and signs nobody off.
 */
#include "activeusersdlg.h"

#include "closeoutstate.h"
#include "selectmodule.h"
#include "session.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

CActiveUsersDlg::CActiveUsersDlg(int module, const std::string& client, QWidget* parent)
    : QDialog(parent), client_(client) {
    setWindowTitle("Active Users");
    setObjectName("activeUsers");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("The following user(s) are logged into the current\nclient and must logout before "
                                 "Close Out can\ntake place.",
                                 this));
    list_ = new QTreeWidget(this);
    list_->setObjectName("list1029");
    list_->setHeaderLabels({"User", "Time", "Computer"});
    list_->setRootIsDecorated(false);
    layout->addWidget(list_);
    note_ = new QLabel(this);
    note_->hide();
    layout->addWidget(note_);
    ignore_ = new QCheckBox("Ignore and Continue", this);
    ignore_->setObjectName("ignore1044");
    layout->addWidget(ignore_);
    auto* buttons = new QHBoxLayout;
    // The button rejects the dialog in either case; payroll just has no earlier step to return to,
    // so it reads Cancel.
    previous_ = new QPushButton(module == MODULE_PAY ? "Cancel" : "< Previous", this);
    next_ = new QPushButton("Next >", this);
    next_->setObjectName("next");
    next_->setEnabled(false);
    buttons->addWidget(previous_);
    buttons->addWidget(next_);
    layout->addLayout(buttons);
    // For these two modules only an internal account may pass over signed-on users. For others the
    // box stays unticked, so an empty list is the only way on.
    if ((module == MODULE_AR || module == MODULE_INV) && !session_isInternalAccount()) {
        ignore_->setEnabled(false);
        ignore_->hide();
    }
    connect(ignore_, &QCheckBox::toggled, this, [this] { updateNext(); });
    connect(next_, &QPushButton::clicked, this, &QDialog::accept);
    connect(previous_, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 320);
    // Fills the list before the dialog is shown; otherwise it would stay blank until the first
    // tick after 2 seconds.
    refresh();
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &CActiveUsersDlg::refresh);
    timer->start(2000);
}

// Rebuilds everything at each tick, so a user who signs on while the dialog is open disables Next
// again.
void CActiveUsersDlg::refresh() {
    std::vector<ActiveUserRow> rows;
    const bool known = activeusers_rows(client_, rows);
    list_->clear();
    for (const ActiveUserRow& r : rows)
        list_->addTopLevelItem(new QTreeWidgetItem(
            {QString::fromStdString(r.user), QString::fromStdString(r.time), QString::fromStdString(r.computer)}));
    // Users that cannot be counted are never taken as none.
    empty_ = known && rows.empty();
    note_->setText("Active users cannot be checked");
    note_->setVisible(!known);
    updateNext();
}

// Called after each refresh and each change of the tick box, so a ticked box survives the
// rebuilding of the list.
void CActiveUsersDlg::updateNext() {
    next_->setEnabled(empty_ || ignore_->isChecked());
}
