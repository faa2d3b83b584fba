#pragma once
// The seam of the file dialogs: a program shows the desktop's dialogs, a test installs a
// scripted handler that records what was asked and gives the answers.

#include <functional>
#include <optional>
#include <string>

struct FileDialogAsk {
    bool save = false; // a save dialog, else an open dialog
    std::string name;  // the proposed file name
    std::string extension, title, filter;
};

// The chosen path, or nothing when the user cancelled.
using FileDialogHandler = std::function<std::optional<std::string>(const FileDialogAsk& ask)>;

// Installs a handler and returns the one it replaces; an empty handler gives the desktop's
// dialogs back.
FileDialogHandler filedlg_setHandler(FileDialogHandler handler);
const FileDialogHandler& filedlg_handler();
