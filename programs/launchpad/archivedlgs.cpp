#include "archivedlgs.h"

#include "ansitext.h"
#include "clientarchive.h"
#include "combobox.h"
#include "datapath.h"
#include "launcherask.h"
#include "msgseam.h"
#include "payname.h"
#include "qorcommon.h"
#include "windowhelpers.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <unistd.h>

CArchiveOptionsDlg::CArchiveOptionsDlg(char mode, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Options");
    setObjectName("ArchiveOptions");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString("Select data to include in %1").arg(mode == 'B' ? "Backup" : "Duplicate"),
                                 this));
    auto* all = new QCheckBox("All payroll records", this);
    all->setChecked(true);
    all->setEnabled(false);
    documents = new QCheckBox("Documents ( Stubs / T4s etc. )", this);
    documents->setObjectName("documents");
    layout->addWidget(all);
    layout->addWidget(documents);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        m_documents = documents->isChecked();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

CBackupRestoreDlg::CBackupRestoreDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Restore from Backup Archive");
    setObjectName("BackupRestore");
    auto* layout = new QVBoxLayout(this);
    auto* select = new QPushButton("1. Select Archive File", this);
    connect(select, &QPushButton::clicked, this, &CBackupRestoreDlg::OnSelectArchive);
    layout->addWidget(select);
    auto* group = new QGroupBox("Archive Detail", this);
    auto* groupLayout = new QVBoxLayout(group);
    detail = new QLabel(group);
    QFont courier("Courier New");
    courier.setPixelSize(12);
    detail->setFont(courier);
    groupLayout->addWidget(detail);
    layout->addWidget(group);
    layout->addWidget(new QLabel("2. Select Destination", this));
    destination = new CQOR_ComboBox(this);
    destination->SetFormat('A', 2, 0);
    destination->AddItem("00", "Create New Client...");
    for (int n = 1; n <= 99; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "payname.%02d", n);
        if (payname_readLines((db_dataDirectory() + name).c_str()) == 0)
            continue;
        char code[4];
        std::snprintf(code, sizeof code, "%02d", n);
        destination->AddItem(code, std::string(code) + " - " + payname_line(1));
    }
    destination->SetValue("00");
    destination->setEnabled(false);
    layout->addWidget(destination);
    auto* buttons = new QDialogButtonBox(this);
    restore = buttons->addButton("Restore", QDialogButtonBox::AcceptRole);
    restore->setEnabled(false);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(restore, &QPushButton::clicked, this, &CBackupRestoreDlg::OnRestore);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CBackupRestoreDlg::OnSelectArchive() {
    std::string name;
    const std::string path = file_openDialog(name, "qorarchive", "Select QOR Archive",
                                             "QOR Archive files (*.qorarchive)|*.qorarchive||", this);
    if (!path.empty())
        chooseArchive(path);
}

void CBackupRestoreDlg::chooseArchive(const std::string& path) {
    restore->setEnabled(false);
    detail->clear();
    m_archive = path;
    const ArchiveInfo info = archive_inspect(path);
    if (!info.valid)
        return;
    detail->setText(ui_fromAnsi(info.detail));
    restore->setEnabled(true);
    destination->setEnabled(true);
    destination->setFocus();
}

void CBackupRestoreDlg::OnRestore() {
    std::string target = destination->GetValue();
    if (target == "00") {
        const auto typed = launcher_ask("Enter destination client number", "Restore", 'A', 2, false);
        if (!typed)
            return;
        target = *typed;
    }
    if (archive_restore(m_archive, target))
        accept();
}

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
    if (!archive_create(client, options.includeDocuments()))
        return false;
    const std::string proposed = "payroll-" + client + ".qorarchive";
    const char* chosen = file_saveDialog(proposed.c_str(), "qorarchive", "Save QOR Archive",
                                         "QOR Archive files (*.qorarchive)|*.qorarchive||", parent);
    if (!chosen || !*chosen)
        return false;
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
