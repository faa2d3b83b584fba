/*
 * Asks for one substitute account when a GL update finds accounts it cannot post to.
 * glupdate_chooseSubstitute scans the update, feeds the findings to the dialog through AddAccount
 * and runs it. exec fills the list from the collected accounts, and accept lets the dialog close
 * only once the typed account passes the check given to the constructor. The caller's substitute
 * is written only after that acceptance.
 */
#include "nonpostableaccountsdlg.h"

#include "glupdate.h"
#include "input.h"
#include "msgseam.h"
#include "qorcommon.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Upper bound for the rows of the list; accounts past it are dropped without a message.
constexpr size_t kMaxAccounts = 500;
}

// look is held by reference and read again in exec, so it must live as long as the dialog. The
// substitute is copied and serves first as the preset, later as the result.
CNonPostableAccountsDlg::CNonPostableAccountsDlg(const NonPostableLook& look, const std::string& substitute,
                                                 Check check, QWidget* parent)
    : QDialog(parent), look_(look), substitute_(substitute), check_(std::move(check)) {
    setObjectName(look.dialogName);
    setWindowTitle("GL Accounts");
    auto* layout = new QVBoxLayout(this);
    if (look.heading)
        layout->addWidget(new QLabel(look.heading, this));
    list_ = new QTreeWidget(this);
    list_->setObjectName(look.listName);
    list_->setHeaderLabels({"Account", "Reason"});
    list_->setRootIsDecorated(false);
    layout->addWidget(list_);
    auto* form = new QFormLayout;
    input_ = new CQOR_Input(this);
    input_->setObjectName(look.inputName);
    input_->SetFormat('E', 8, 0);
    form->addRow("Substitute Account", input_);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("ok");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancel");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CNonPostableAccountsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CNonPostableAccountsDlg::reject);
    resize(320, 320);
}

// The first reason given for an account stays: adding the same account with code 1 and then 2
// leaves one row with the text for 1. Nothing is shown until exec.
void CNonPostableAccountsDlg::AddAccount(const std::string& account, int reasonCode) {
    if (accounts_.size() >= kMaxAccounts ||
        std::any_of(accounts_.begin(), accounts_.end(), [&](const auto& a) { return a.first == account; }))
        return;
    accounts_.emplace_back(account, reasonCode);
}

int CNonPostableAccountsDlg::exec() {
    // Cleared first so that a second exec does not list the accounts twice.
    list_->clear();
    for (const auto& [account, reason] : accounts_)
        list_->addTopLevelItem(new QTreeWidgetItem(
            {QString::fromLatin1(account.c_str()), reason == 1 ? look_.notFound : look_.notPostable}));
    list_->resizeColumnToContents(0);
    input_->SetValue(substitute_);
    return QDialog::exec();
}

// Each failed test returns without calling QDialog::accept, so the dialog stays open for another
// try and substitute_ keeps its former value.
void CNonPostableAccountsDlg::accept() {
    if (!input_->CheckRequired("Account", 1, 1))
        return;
    std::string account = input_->GetValueStr();
    // Trailing blanks go before the check, so the account checked is exactly the one returned.
    while (!account.empty() && account.back() == ' ')
        account.pop_back();
    // An empty check function accepts whatever was typed, while calling it would throw.
    const std::string problem = check_ ? check_(account) : std::string();
    if (!problem.empty()) {
        msg_box(problem, "Account");
        input_->setFocus();
        return;
    }
    substitute_ = account;
    QDialog::accept();
}

bool glupdate_chooseSubstitute(CGlUpdate& update, std::string& substitute, const NonPostableLook& look,
                               QWidget* parent) {
    _messagewindow_settext("Scanning Entries...");
    const std::vector<GlUnpostable> unpostable = update.Scan();
    _messagewindow_settext("");
    if (unpostable.empty())
        return true;
    // The lambda refers to update, which outlives the dialog because both the dialog and its exec
    // end within this function.
    CNonPostableAccountsDlg accounts(
        look, substitute, [&update](const std::string& a) { return update.CheckSubstitute(a); }, parent);
    for (const GlUnpostable& u : unpostable)
        accounts.AddAccount(u.account, u.reason);
    // On cancel the caller's substitute is left as it was.
    if (accounts.exec() != QDialog::Accepted)
        return false;
    substitute = accounts.substitute();
    return true;
}
