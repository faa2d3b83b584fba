/*
 * Guides a restore from picking an archive to writing it into a client. The constructor builds the
 * widgets and fills the destination list once, with destination and Restore disabled. Choosing an
 * archive inspects it, and only a valid one unlocks them; m_archive carries its path from there to
 * OnRestore. The destination's two-character code then decides whether the user is asked for a new
 * number or the listed client is used.
 */
#include "archiverestoredlg.h"

#include "ansitext.h"
#include "clientarchive.h"
#include "combobox.h"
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

CArchiveRestoreDlg::CArchiveRestoreDlg(const ArchiveRestoreLook& look, const std::string& dataFolder,
                                       ChooseFile chooseFile, QWidget* parent)
    : QDialog(parent), m_chooseFile(std::move(chooseFile)) {
    setObjectName(look.dialogName);
    setWindowTitle("Restore from Backup Archive");
    auto* layout = new QVBoxLayout(this);
    selectButton = new QPushButton(look.selectCaption, this);
    selectButton->setObjectName(look.selectName);
    connect(selectButton, &QPushButton::clicked, this, &CArchiveRestoreDlg::OnSelectArchive);
    layout->addWidget(selectButton);
    auto* group = new QGroupBox("Archive Detail", this);
    auto* groupLayout = new QVBoxLayout(group);
    detail = new QLabel(group);
    detail->setObjectName(look.detailName);
    QFont courier("Courier New");
    courier.setPixelSize(12);
    detail->setFont(courier);
    detail->setMinimumSize(360, 60);
    groupLayout->addWidget(detail);
    layout->addWidget(group);
    auto* second = new QGroupBox("2. Select Destination", this);
    auto* secondLayout = new QVBoxLayout(second);
    if (look.codedDestination) {
        // m_coded and destination point to the same widget here. In the other branch m_coded stays
        // null, and that null is how the rest of the class tells the two kinds apart.
        m_coded = new CQOR_ComboBox(second);
        m_coded->SetFormat('A', 2, 0);
        destination = m_coded;
    } else {
        destination = new QComboBox(second);
    }
    destination->setObjectName(look.destinationName);
    // The plain list keeps the code as item data beside the shown text, where destinationCode
    // reads it back.
    const auto add = [this](const std::string& code, const std::string& text) {
        if (m_coded)
            m_coded->AddItem(code, text);
        else
            destination->addItem(ui_fromAnsi(text), QString::fromStdString(code));
    };
    add("00", "Create New Client...");
    // The folder and file name are joined without a separator, so dataFolder must end in one: with
    // "/data/" and n = 7 the file is "/data/payname.07". Numbers whose file yields no lines are
    // left out.
    for (int n = 1; n <= 99; ++n) {
        char code[4];
        std::snprintf(code, sizeof code, "%02d", n);
        if (payname_readLines((dataFolder + "payname." + code).c_str()) == 0)
            continue;
        // payname_line takes no file name, so it has to follow the read of this client's file
        // before the next one is read.
        add(code, std::string(code) + " - " + payname_line(1));
    }
    if (m_coded)
        m_coded->SetValue("00");
    else
        destination->setCurrentIndex(0);
    destination->setEnabled(false);
    secondLayout->addWidget(destination);
    layout->addWidget(second);
    auto* buttons = new QDialogButtonBox(this);
    // The box's accepted signal is not connected; the click goes to OnRestore, which closes the
    // dialog only after a successful restore.
    restoreButton = buttons->addButton("Restore", QDialogButtonBox::AcceptRole);
    restoreButton->setObjectName("restore");
    restoreButton->setEnabled(false);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(restoreButton, &QPushButton::clicked, this, &CArchiveRestoreDlg::OnRestore);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// A cancelled file dialog leaves the earlier archive and its detail as they were.
void CArchiveRestoreDlg::OnSelectArchive() {
    const std::string path = m_chooseFile(this);
    if (!path.empty())
        chooseArchive(path);
}

void CArchiveRestoreDlg::chooseArchive(const std::string& path) {
    // Restore is disabled before the inspection, so after an invalid pick the button cannot be
    // clicked for it, although m_archive already holds the new path.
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

std::string CArchiveRestoreDlg::destinationCode() const {
    if (m_coded)
        return m_coded->GetValue();
    return destination->currentData().toString().toStdString();
}

void CArchiveRestoreDlg::OnRestore() {
    std::string target = destinationCode();
    if (target == "00") {
        // Cancelling the question returns to the open dialog with the archive still chosen.
        const auto typed = launcher_ask("Enter destination client number", "Restore", 'A', 2, false);
        if (!typed)
            return;
        target = *typed;
    }
    // On failure the dialog stays open, so another destination or archive can be tried.
    if (archive_restore(m_archive, target))
        accept();
}
