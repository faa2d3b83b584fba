#pragma once
// The main program's choosers that tests answer in place of the desktop's dialogs: the folder
// browser, the archive's save and open dialogs and the Password dialog. Unset members use the
// real dialogs.

#include <functional>
#include <optional>
#include <string>

class QWidget;

struct DeskDialogHooks {
    // The folder browser; nothing when cancelled.
    std::function<std::optional<std::string>(const std::string& title)> chooseFolder;
    // The save dialog for an archive, proposing the name; empty when cancelled.
    std::function<std::string(const std::string& proposed)> chooseSaveFile;
    // The open dialog for an archive; empty when cancelled.
    std::function<std::string()> chooseArchive;
    // The Password dialog for a stored password: true when it was passed.
    std::function<bool(const std::string& stored)> passwordPassed;
    // The password a library question asks for, as typed; nothing when cancelled.
    std::function<std::optional<std::string>()> typedPassword;
};
DeskDialogHooks desk_setDialogHooks(DeskDialogHooks hooks);

std::optional<std::string> desk_chooseFolder(QWidget* owner, const std::string& title);
std::string desk_chooseSaveFile(QWidget* owner, const std::string& proposed);
std::string desk_chooseArchive(QWidget* owner);
// Asks until the password opens the stored line; after a right one, an older clear-text line of
// the company file (when named) is stored as its hash.
bool desk_passwordPassed(QWidget* owner, const std::string& stored, const std::string& companyFile = {});
std::optional<std::string> desk_typedPassword(QWidget* owner);
