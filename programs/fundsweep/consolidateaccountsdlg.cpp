/*
 * Lets the user choose how payments to one payee are merged and edit the accounts of the limited
 * mode. The dialog edits its own copy of the settings' account list, and each grid row carries as
 * its key the index of its entry in that copy. Adding and editing go through a question box that
 * changes an account only when it is confirmed. Apply hands the type and the whole copy to the
 * settings, which check and store them; leaving by Cancel makes the settings read the stored rules
 * again.
 */
#include "consolidateaccountsdlg.h"

#include "msgseam.h"
#include "qorservices.h"
#include "questionrecord.h"
#include "reportctrl.h"
#include "text.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

void addColumn(CReportCtrl* list, const char* title, int width) {
    CReportColumnDef c;
    c.title = title;
    c.width = width;
    list->AddColumn(c);
}

// Strips blanks from both ends and nothing else, so tabs and inner blanks stay: "  12 3 " becomes
// "12 3". Null or an answer of blanks gives an empty string.
std::string trimmedAnswer(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    size_t start = s.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : s.substr(start);
}

} // namespace

// The account is written only after the box returned 1, so a caller may pass a live entry and find
// it unchanged after a cancel. Without an installed question box the answer is false as well.
bool bankAccount_ask(const char* title, BankAccountLine& account) {
    const QorServices& services = qor_services();
    if (!services.questionBoxEx)
        return false;
    QuestionRecord box;
    QuestionRecord transit, institution, number;
    box.type = '@';
    box.length = 20;
    text_copyBounded(box.prompt, "Description", sizeof box.prompt);
    text_copyBounded(box.title, title, sizeof box.title);
    text_copyBounded(box.defaultAnswer, account.description.c_str(), sizeof box.defaultAnswer);
    // The value is a reference into the caller's account, which stays valid because the account is
    // not assigned until the box has closed.
    struct Added {
        QuestionRecord* record;
        const char* prompt;
        int type;
        int length;
        const std::string& value;
    };
    const Added added[] = {{&transit, "Transit", 'B', 5, account.transit},
                           {&institution, "Institution", 'B', 4, account.institution},
                           {&number, "Account", '@', 12, account.account}};
    for (const Added& a : added) {
        // Without the service that adds questions, the same type, length, prompt and default are
        // filled in by hand and the record is hooked into the box. Either way the added records
        // are locals of this function, so the box must be finished with them before it returns.
        if (services.questionBoxAddQuestionQ) {
            services.questionBoxAddQuestionQ(&box, a.record, a.prompt, a.type, a.length, 0, 0, a.value.c_str());
        } else {
            a.record->type = a.type;
            a.record->length = a.length;
            text_copyBounded(a.record->prompt, a.prompt, sizeof a.record->prompt);
            text_copyBounded(a.record->defaultAnswer, a.value.c_str(), sizeof a.record->defaultAnswer);
            box.added[box.count++].question = a.record;
        }
    }
    if (services.questionBoxEx(&box) != 1)
        return false;
    account.description = trimmedAnswer(box.answer);
    account.transit = trimmedAnswer(transit.answer);
    account.institution = trimmedAnswer(institution.answer);
    account.account = trimmedAnswer(number.answer);
    // A confirmed account counts as kept, whatever the flag said before.
    account.removed = false;
    return true;
}

CConsolidateAccountsDlg::CConsolidateAccountsDlg(CDepositSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_accounts(settings.accounts) {
    setWindowTitle("Consolidate Payee Accounts");
    resize(560, 400);
    auto* text = new QLabel("Combine Multiple Payments to a Payee into a Single Payment", this);
    text->setGeometry(15, 12, 530, 22);
    m_type = new QComboBox(this);
    m_type->setObjectName("consolidateType");
    m_type->addItem("Disabled", "N");
    m_type->addItem("Enabled - All", "A");
    m_type->addItem("Enabled - Limited", "L");
    // The numbers are the positions of the three items added above, so a change in their order
    // must be made here too. A stored type other than A or L shows as Disabled.
    m_type->setCurrentIndex(settings.consolidateType == 'A' ? 1 : settings.consolidateType == 'L' ? 2 : 0);
    m_type->setGeometry(15, 42, 220, 24);
    m_list = new CReportCtrl(this);
    m_list->setObjectName("accounts");
    m_list->SetRowHeight(22);
    m_list->SetGridLines(true);
    addColumn(m_list, "Description", 20);
    addColumn(m_list, "Transit", 7);
    addColumn(m_list, "Institution", 9);
    addColumn(m_list, "Account", 14);
    m_list->setGeometry(15, 76, 490, 270);
    m_add = new QPushButton("+", this);
    m_add->setObjectName("add");
    m_add->setGeometry(515, 76, 30, 26);
    m_remove = new QPushButton("-", this);
    m_remove->setObjectName("remove");
    m_remove->setGeometry(515, 108, 30, 26);
    auto* apply = new QPushButton("Apply", this);
    apply->setObjectName("apply");
    apply->setGeometry(330, 360, 100, 26);
    auto* close = new QPushButton("Cancel", this);
    close->setGeometry(440, 360, 100, 26);
    // Rows and entries can drift apart because removed entries get no row: with entry 1 of 0, 1, 2
    // removed, rows 0 and 1 carry the keys 0 and 2.
    for (size_t i = 0; i < m_accounts.size(); ++i) {
        if (m_accounts[i].removed)
            continue;
        const int r = m_list->InsertRow(m_list->GetRowCount(), "");
        m_list->SetRowKey(r, static_cast<int>(i));
        ShowRow(r, m_accounts[i]);
    }
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { OnTypeChanged(); });
    connect(m_add, &QPushButton::clicked, this, &CConsolidateAccountsDlg::OnAdd);
    connect(m_remove, &QPushButton::clicked, this, &CConsolidateAccountsDlg::OnRemove);
    connect(apply, &QPushButton::clicked, this, &CConsolidateAccountsDlg::OnApply);
    connect(close, &QPushButton::clicked, this, &CConsolidateAccountsDlg::reject);
    connect(m_list, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { OnEdit(index.row()); });
    // The current index was set before the signal was connected, so the first enabling of the list
    // and buttons has to be done by hand.
    OnTypeChanged();
}

void CConsolidateAccountsDlg::ShowRow(int row, const BankAccountLine& account) {
    m_list->SetCellText(row, 0, account.description.c_str());
    m_list->SetCellText(row, 1, account.transit.c_str());
    m_list->SetCellText(row, 2, account.institution.c_str());
    m_list->SetCellText(row, 3, account.account.c_str());
}

// Outside the limited mode the accounts are only locked, not dropped: they stay in the working
// copy and are stored with it at Apply.
void CConsolidateAccountsDlg::OnTypeChanged() {
    const bool limited = m_type->currentData().toString() == "L";
    m_list->setEnabled(limited);
    m_add->setEnabled(limited);
    m_remove->setEnabled(limited);
}

void CConsolidateAccountsDlg::OnAdd() {
    // The limit counts the rows shown, so an entry marked as removed frees its place although it
    // is still in the working copy.
    if (m_list->GetRowCount() >= kMaxConsolidationAccounts) {
        msg_box(kTooManyAccounts, "Payee Account");
        return;
    }
    BankAccountLine account;
    if (!bankAccount_ask("Payee Account", account))
        return;
    m_accounts.push_back(account);
    const int r = m_list->InsertRow(m_list->GetRowCount(), "");
    m_list->SetRowKey(r, static_cast<int>(m_accounts.size() - 1));
    ShowRow(r, account);
}

void CConsolidateAccountsDlg::OnEdit(int row) {
    if (!m_list->IsValidRow(row))
        return;
    // The key, not the row number, finds the entry.
    const size_t at = static_cast<size_t>(m_list->GetRowKey(row));
    if (at >= m_accounts.size())
        return;
    BankAccountLine account = m_accounts[at];
    if (!bankAccount_ask("Payee Account", account))
        return;
    m_accounts[at] = account;
    ShowRow(row, account);
}

void CConsolidateAccountsDlg::OnRemove() {
    const int row = m_list->FindNextRow(RPT_SELECTED, -1);
    if (row < 0) {
        msg_box("Please select account to remove", "Remove Account");
        return;
    }
    const size_t at = static_cast<size_t>(m_list->GetRowKey(row));
    // The entry is marked rather than erased, because erasing it would shift the later entries and
    // make the keys of their rows point at the wrong accounts.
    if (at < m_accounts.size())
        m_accounts[at].removed = true;
    m_list->DeleteRow(row, false);
}

void CConsolidateAccountsDlg::OnApply() {
    const char type = m_type->currentData().toString().toStdString()[0];
    std::string message;
    // A refusal keeps the dialog open with the working copy intact, so the user can correct it.
    // The message can be empty, and then no box is shown.
    if (!m_settings.consolidate_apply(type, m_accounts, &message)) {
        if (!message.empty())
            msg_box(message, "Limited");
        return;
    }
    accept();
}

void CConsolidateAccountsDlg::reject() {
    m_settings.consolidate_reload();
    QDialog::reject();
}
