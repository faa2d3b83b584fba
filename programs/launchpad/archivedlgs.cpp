/*
 * Runs the backup, duplicate and restore commands as short chains of dialogs and leaves the
 * archive work to the client-archive library. A command returns false at the first cancel or
 * failure, so true means that its chain reached the end. Backup and duplicate both start with the
 * options dialog, whose answer about documents goes into the library call. The hooks have to be
 * bound before a command runs, because they give the library its message window and password
 * question.
 */
#include "archivedlgs.h"

#include "clientarchive.h"
#include "datapath.h"
#include "launcherask.h"
#include "msgseam.h"
#include "qorcommon.h"
#include "windowhelpers.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

CArchiveOptionsDlg::CArchiveOptionsDlg(char mode, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Options");
    setObjectName("ArchiveOptions");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString("Select data to include in %1").arg(mode == 'B' ? "Backup" : "Duplicate"),
                                 this));
    // Ticked and disabled: it tells the user that the payroll records are part of the archive in
    // any case.
    auto* all = new QCheckBox("All payroll records", this);
    all->setChecked(true);
    all->setEnabled(false);
    documents = new QCheckBox("Documents ( Stubs / T4s etc. )", this);
    documents->setObjectName("documents");
    layout->addWidget(all);
    layout->addWidget(documents);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The tick is copied on OK alone, so includeDocuments() stays false after Cancel.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        m_documents = documents->isChecked();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

namespace {

const ArchiveRestoreLook kRestoreLook{"BackupRestore103", "1. Select Archive File", "selectArchive1016",
                                      "detail1017",       "destination1018",        true};

std::string chooseArchiveFile(QWidget* owner) {
    std::string name;
    return file_openDialog(name, "qorarchive", "Select QOR Archive",
                           "QOR Archive files (*.qorarchive)|*.qorarchive||", owner);
}

} // namespace

CBackupRestoreDlg::CBackupRestoreDlg(QWidget* parent)
    : CArchiveRestoreDlg(kRestoreLook, db_dataDirectory(), chooseArchiveFile, parent) {}

void archivedlg_bindHooks() {
    ClientArchiveHooks hooks;
    hooks.showMessage = [](const std::string& text) { _messagewindow_settext(text.c_str()); };
    hooks.askPassword = [](const std::string&) {
        return launcher_ask("Please enter password", "Password", '@', 12, true);
    };
    archive_setHooks(hooks);
}

bool archivedlg_backup(QWidget* parent, const std::string& client) {
    CArchiveOptionsDlg options('B', parent);
    if (options.exec() != QDialog::Accepted)
        return false;
    // The archive is built at its temporary path before a name is asked for; cancelling the save
    // dialog therefore leaves no copy at a chosen place, but the building has already been done.
    if (!archive_create(client, options.includeDocuments()))
        return false;
    const std::string proposed = "payroll-" + client + ".qorarchive";
    const char* chosen = file_saveDialog(proposed.c_str(), "qorarchive", "Save QOR Archive",
                                         "QOR Archive files (*.qorarchive)|*.qorarchive||", parent);
    if (!chosen || !*chosen)
        return false;
    // Copied into a string of its own before further calls, since the pointer's storage belongs to
    // the dialog helper.
    const std::string to = chosen;
    if (!archive_saveCopy(archive_tempPath(client), to))
        return false;
    msg_box("Backup archive created", "Backup");
    return true;
}

bool archivedlg_duplicate(QWidget* parent, const std::string& client) {
    CArchiveOptionsDlg options('D', parent);
    if (options.exec() != QDialog::Accepted)
        return false;
    const auto typed = launcher_ask("Enter destination client number", "Duplicate Client " + client, 'A', 2, false);
    if (!typed)
        return false;
    return client_duplicate(client, *typed, options.includeDocuments()) == 1;
}

bool archivedlg_restore(QWidget* parent) {
    CBackupRestoreDlg dialog(parent);
    return dialog.exec() == QDialog::Accepted;
}
