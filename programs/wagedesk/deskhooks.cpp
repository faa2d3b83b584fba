/*
 * Each chooser first looks for a hook and lets it answer; otherwise it opens the real dialog and
 * turns a cancel into an empty string, nullopt or false. The hooks live in one static set,
 * replaced as a whole by desk_setDialogHooks. The two archive choosers also put the working folder
 * back before they return.
 */
#include "deskhooks.h"

#include "clientpassworddlg.h"
#include "payname.h"
#include "windowhelpers.h"

#include <QDir>
#include <QFileDialog>

namespace {

DeskDialogHooks& hooks() {
    static DeskDialogHooks current;
    return current;
}

constexpr const char* kArchiveFilter = "QOR Archive files (*.qorarchive)|*.qorarchive||";

} // namespace

DeskDialogHooks desk_setDialogHooks(DeskDialogHooks next) {
    // The former set is handed back, so a test can restore it by passing it in again.
    DeskDialogHooks previous = hooks();
    hooks() = std::move(next);
    return previous;
}

std::optional<std::string> desk_chooseFolder(QWidget* owner, const std::string& title) {
    if (hooks().chooseFolder)
        return hooks().chooseFolder(title);
    const QString chosen = QFileDialog::getExistingDirectory(owner, QString::fromStdString(title));
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.toStdString();
}

std::string desk_chooseSaveFile(QWidget* owner, const std::string& proposed) {
    // Taken before either road is chosen, so the folder is restored after a hook, a real dialog or
    // a cancel alike.
    const QString current = QDir::currentPath();
    std::string chosen;
    if (hooks().chooseSaveFile) {
        chosen = hooks().chooseSaveFile(proposed);
    } else {
        const char* path = file_saveDialog(proposed.c_str(), "qorarchive", "Save QOR Archive", kArchiveFilter, owner);
        chosen = path ? path : "";
    }
    // The program's files are found from its working folder.
    QDir::setCurrent(current);
    return chosen;
}

std::string desk_chooseArchive(QWidget* owner) {
    const QString current = QDir::currentPath();
    std::string chosen;
    if (hooks().chooseArchive) {
        chosen = hooks().chooseArchive();
    } else {
        std::string name;
        chosen = file_openDialog(name, "qorarchive", "Open QOR Archive", kArchiveFilter, owner);
    }
    QDir::setCurrent(current);
    return chosen;
}

bool desk_passwordPassed(QWidget* owner, const std::string& stored, const std::string& companyFile) {
    if (hooks().passwordPassed)
        return hooks().passwordPassed(stored);
    CClientPasswordDlg dialog(stored, owner);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Reached after an accepted dialog, so the typed text has already matched the stored line. A
    // hook's answer returns earlier and leaves the company file alone.
    payname_hashOldPassword(companyFile.c_str(), dialog.typed().c_str());
    return true;
}

std::optional<std::string> desk_typedPassword(QWidget* owner) {
    if (hooks().typedPassword)
        return hooks().typedPassword();
    CClientPasswordDlg dialog(std::nullopt, owner);
    // OK on an empty field counts as a cancel here, because without a stored line the dialog
    // itself accepts it.
    if (dialog.exec() != QDialog::Accepted || dialog.typed().empty())
        return std::nullopt;
    return dialog.typed();
}
