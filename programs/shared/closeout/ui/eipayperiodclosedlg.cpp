/*
 * Lists the pay periods that eiperiod_countPayPeriods returns, with their employee counts, and
 * closes one of them at a time. Start has to run before the dialog is of use: it sets up the
 * session and files, gives the shared g_closeout a fresh state and fills the list. closeSelected
 * passes the text of the chosen row back as the key of the period, and reject calls CLISAM on the
 * way out.
 */
#include "eipayperiodclosedlg.h"

#include "closeoutstate.h"
#include "eiperiodclose.h"
#include "isam.h"
#include "msgseam.h"
#include "qorcommon.h"
#include "session.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CEIPayPeriodCloseDlg::CEIPayPeriodCloseDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("eiPayPeriod");
    setFont(QFont("Arial", 11));
    auto* layout = new QVBoxLayout(this);
    list_ = new QTreeWidget(this);
    list_->setObjectName("list1003");
    list_->setHeaderLabels({"Pay Period", "Employee Count"});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    closePeriod_ = new QPushButton("Close Period", this);
    closePeriod_->setObjectName("close1006");
    cancel_ = new QPushButton("Cancel", this);
    buttons->addWidget(closePeriod_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(closePeriod_, &QPushButton::clicked, this, &CEIPayPeriodCloseDlg::closeSelected);
    connect(cancel_, &QPushButton::clicked, this, &CEIPayPeriodCloseDlg::reject);
    resize(420, 320);
}

bool CEIPayPeriodCloseDlg::Start() {
    session_start("PAY", this, 1);
    setWindowTitle(QString::fromStdString(session_windowTitle("PAY", "EI Pay Period Closeout")));
    g_closeout = CloseoutState{};
    closeout_loadModuleTables();
    INTISAM(20, 80, 4);
    _messagewindow_settext("Scanning Employees...");
    for (const EiPayPeriodRow& r : eiperiod_countPayPeriods())
        list_->addTopLevelItem(
            new QTreeWidgetItem({QString::fromStdString(r.payPeriod), QString::number(r.employees)}));
    _messagewindow_settext("");
    return true;
}

void CEIPayPeriodCloseDlg::closeSelected() {
    const QList<QTreeWidgetItem*> chosen = list_->selectedItems();
    // Extended selection lets the user mark no row or several; both get the message and nothing is
    // updated.
    if (chosen.size() != 1) {
        msg_box("Please select pay period to Close", "Select");
        return;
    }
    _messagewindow_settext("Updating Employees...");
    eiperiod_closePayPeriod(chosen.front()->text(0).toStdString());
    _messagewindow_settext("");
    // Deleting the item also takes it out of the tree, so a closed period cannot be chosen again.
    // Its text has been read by then.
    delete chosen.front();
    cancel_->setText("Close");
}

// Qt leads Escape and the window's close box here as well as Cancel, so CLISAM runs on each of
// these ways out.
void CEIPayPeriodCloseDlg::reject() {
    CLISAM();
    QDialog::reject();
}
