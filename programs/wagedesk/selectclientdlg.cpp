/*
 * Offers the clients of a data folder, found by probing for payname.01 to payname.99, and switches
 * to one or deletes it. The rows come from desk_listClients, and both actions start from the
 * selected row's two-digit number and read that company file again before acting.
 * payname_readLines has to come before payname_line, which takes lines from the file just read.
 * The switch and the delete share desk_state(): the switch changes its current client, and the
 * delete refuses that same client.
 */
#include "selectclientdlg.h"

#include "ansitext.h"
#include "clientarchive.h"
#include "deskhooks.h"
#include "deskpath.h"
#include "deskstate.h"
#include "msgseam.h"
#include "payname.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool opensForUpdate(const std::string& path) {
    // Without O_CREAT a missing client number fails here instead of leaving an empty file behind.
    // O_NOFOLLOW also makes a path whose last part is a symbolic link fail.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

std::vector<DeskClientEntry> desk_listClients(const std::string& folder) {
    std::vector<DeskClientEntry> entries;
    const std::string base = desk_withSeparator(folder);
    for (int n = 1; n <= 99; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "payname.%02d", n);
        const std::string path = base + name;
        // The open test comes first, so a file that can't be updated is not read at all. A file
        // that yields no lines is left out too, and gaps in the numbering just move on to the next
        // n.
        if (!opensForUpdate(path) || payname_readLines(path.c_str()) == 0)
            continue;
        char number[8];
        // The precision pads with a zero, so 7 becomes "07" and the text can be appended to
        // "payname." unchanged.
        std::snprintf(number, sizeof number, "%-2.2d", n);
        entries.push_back({number, payname_line(1)});
    }
    return entries;
}

CSelectClientDlg::CSelectClientDlg(std::function<int()> stampCheck, QWidget* parent)
    : QDialog(parent), m_stampCheck(std::move(stampCheck)) {
    setObjectName("SelectClient");
    setWindowTitle("Select a Client");
    auto* layout = new QVBoxLayout(this);
    list = new QTreeWidget(this);
    list->setObjectName("clientList");
    list->setRootIsDecorated(false);
    list->setColumnCount(2);
    list->setHeaderLabels({"Number", "Name"});
    list->headerItem()->setTextAlignment(0, Qt::AlignRight);
    list->setColumnWidth(0, 60);
    list->setColumnWidth(1, 200);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setMinimumWidth(290);
    layout->addWidget(list);
    auto* row = new QHBoxLayout;
    okButton = new QPushButton("&OK", this);
    okButton->setObjectName("ok");
    okButton->setDefault(true);
    cancelButton = new QPushButton("Ca&ncel", this);
    cancelButton->setObjectName("cancel");
    deleteButton = new QPushButton("&Delete", this);
    deleteButton->setObjectName("delete");
    row->addWidget(okButton);
    row->addWidget(cancelButton);
    row->addWidget(deleteButton);
    layout->addLayout(row);
    connect(okButton, &QPushButton::clicked, this, &CSelectClientDlg::OnOK);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(deleteButton, &QPushButton::clicked, this, &CSelectClientDlg::OnDelete);
    // The signal's item and column are dropped, because OnOK works from the list's selection.
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { OnOK(); });
    fill();
}

void CSelectClientDlg::fill() {
    list->clear();
    for (const DeskClientEntry& entry : desk_listClients(desk_state().dataFolder)) {
        // Constructing the item with the list as parent appends it and gives the list ownership,
        // so clear() above frees the old rows.
        auto* item = new QTreeWidgetItem(list);
        item->setText(0, QString::fromStdString(entry.number));
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(1, ui_fromAnsi(entry.name));
    }
}

std::string CSelectClientDlg::selectedNumber() const {
    const QList<QTreeWidgetItem*> rows = list->selectedItems();
    return rows.isEmpty() ? std::string() : rows.front()->text(0).toStdString();
}

void CSelectClientDlg::OnOK() {
    const std::string number = selectedNumber();
    if (number.empty()) {
        msg_box("Please make a selection", "No client Selected");
        list->setFocus();
        return;
    }
    // On 0 the dialog is left as it is: still open after a failed read or password, already
    // rejected when the stamp check ended the program.
    if (switch_to_client(number))
        accept();
}

int CSelectClientDlg::switch_to_client(const std::string& number) {
    DeskState& state = desk_state();
    // The folder must already end in its separator, since the name is joined on directly.
    const std::string path = state.dataFolder + "payname." + number;
    if (!opensForUpdate(path) || payname_readLines(path.c_str()) == 0)
        return 0;
    const std::string name = payname_line(1);
    const std::string stored = payname_line(9);
    if (!stored.empty() && !desk_passwordPassed(this, stored, path))
        return 0;
    char client[8];
    std::snprintf(client, sizeof client, "%02d", std::atoi(number.c_str()));
    // The client becomes current before the stamp check, which works on the current client. A
    // check that ends the program doesn't switch back.
    desk_setClient(state.dataFolder, client);
    if (m_stampCheck) {
        const int code = m_stampCheck();
        // Zero counts as an exit code, so only a negative result goes on. Returning 0 after
        // reject() keeps OnOK from accepting the dialog.
        if (code >= 0) {
            m_endCode = code;
            reject();
            return 0;
        }
    }
    m_title = "Tessaly Data Corporation - Payroll - Client " + std::string(client) + " - " + name;
    return 1;
}

void CSelectClientDlg::OnDelete() {
    const QList<QTreeWidgetItem*> rows = list->selectedItems();
    if (rows.isEmpty()) {
        msg_box("Please make a selection", "No client Selected");
        return;
    }
    QTreeWidgetItem* row = rows.front();
    char client[8];
    std::snprintf(client, sizeof client, "%02d", std::atoi(row->text(0).toStdString().c_str()));
    DeskState& state = desk_state();
    // Both sides are in two-digit form; state.client is a string, so this compares text and not
    // addresses.
    if (client == state.client) {
        msg_box("Currently working in this client, Deletion of current client not allowed", "Current Client");
        return;
    }
    const std::string path = state.dataFolder + "payname." + client;
    if (payname_readLines(path.c_str()) == 0) {
        // Gone since the list was made: nothing is left to delete.
        delete row;
        return;
    }
    const std::string stored = payname_line(9);
    if (!stored.empty() && !desk_passwordPassed(this, stored))
        return;
    // No is the default button, so pressing Enter by habit doesn't delete anything.
    if (msg_box("All files pertaining to the selected client\nwill be deleted with NO chance of recovery\n\n"
                "Are you sure you wish to continue?",
                "Warning", MsgYesNo, AnswerNo) != AnswerYes)
        return;
    if (msg_box("Press OK to continue with the deletion of the selected client", "Deletion", MsgOkCancel) !=
        AnswerOk)
        return;
    std::vector<std::string> notRemoved;
    if (!client_delete(client, &notRemoved))
        return;
    if (notRemoved.empty())
        msg_box("Deletion complete - <OK> to continue", "Complete");
    // The row follows the company file, not the message: if payname is still there after a partial
    // deletion, the client stays in the list.
    if (::access(path.c_str(), F_OK) != 0)
        delete row;
}
