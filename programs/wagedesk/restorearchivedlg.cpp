#include "restorearchivedlg.h"

#include "ansitext.h"
#include "clientarchive.h"
#include "deskhooks.h"
#include "deskstate.h"
#include "launcherask.h"
#include "payname.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <unistd.h>

CRestoreArchiveDlg::CRestoreArchiveDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("RestoreArchive");
    setWindowTitle("Restore from Backup Archive");
    auto* layout = new QVBoxLayout(this);
    selectButton = new QPushButton("1. Select Archive", this);
    selectButton->setObjectName("selectArchive");
    connect(selectButton, &QPushButton::clicked, this, &CRestoreArchiveDlg::OnSelectArchive);
    layout->addWidget(selectButton);
    auto* group = new QGroupBox("Archive Detail", this);
    auto* groupLayout = new QVBoxLayout(group);
    detail = new QLabel(group);
    detail->setObjectName("detail");
    QFont courier("Courier New");
    courier.setPixelSize(12);
    detail->setFont(courier);
    detail->setMinimumSize(360, 60);
    groupLayout->addWidget(detail);
    layout->addWidget(group);
    auto* second = new QGroupBox("2. Select Destination", this);
    auto* secondLayout = new QVBoxLayout(second);
    destination = new QComboBox(second);
    destination->setObjectName("destination");
    destination->addItem("Create New Client...", QString("00"));
    const std::string& folder = desk_state().dataFolder;
    for (int n = 1; n <= 99; ++n) {
        char code[4];
        std::snprintf(code, sizeof code, "%02d", n);
        const std::string path = folder + "payname." + code;
        if (::access(path.c_str(), F_OK) != 0 || payname_readLines(path.c_str()) == 0)
            continue;
        destination->addItem(QString::fromStdString(std::string(code) + " - ") + ui_fromAnsi(payname_line(1)), QString(code));
    }
    destination->setCurrentIndex(0);
    destination->setEnabled(false);
    secondLayout->addWidget(destination);
    layout->addWidget(second);
    auto* buttons = new QDialogButtonBox(this);
    restoreButton = buttons->addButton("Restore", QDialogButtonBox::AcceptRole);
    restoreButton->setObjectName("restore");
    restoreButton->setEnabled(false);
    buttons->addButton(QDialogButtonBox::Cancel);
    disconnect(buttons, &QDialogButtonBox::accepted, nullptr, nullptr);
    connect(restoreButton, &QPushButton::clicked, this, &CRestoreArchiveDlg::OnRestore);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CRestoreArchiveDlg::OnSelectArchive() {
    const std::string path = desk_chooseArchive(this);
    if (!path.empty())
        chooseArchive(path);
}

void CRestoreArchiveDlg::chooseArchive(const std::string& path) {
    restoreButton->setEnabled(false);
    detail->clear();
    m_archive = path;
    const ArchiveInfo info = archive_inspect(path);
    if (!info.valid)
        return;
    detail->setText(ui_fromAnsi(info.detail));
    restoreButton->setEnabled(true);
    destination->setEnabled(true);
    destination->setFocus();
}

void CRestoreArchiveDlg::OnRestore() {
    std::string target = destination->currentData().toString().toStdString();
    if (target == "00") {
        const auto typed = launcher_ask("Enter destination client number", "Restore", 'A', 2, false);
        if (!typed)
            return;
        target = *typed;
    }
    if (archive_restore(m_archive, target))
        accept();
}
