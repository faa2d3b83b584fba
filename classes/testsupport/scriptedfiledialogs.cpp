/*
 * Installs a file dialog handler that captures this object, and puts the previous one back at the
 * end, so overlapping instances must end in reverse order.
 */
#include "scriptedfiledialogs.h"

#include <optional>

ScriptedFileDialogs::ScriptedFileDialogs() {
    previous_ = filedlg_setHandler([this](const FileDialogAsk& ask) -> std::optional<std::string> {
        asked_.push_back(ask);
        if (answers_.empty())
            return std::nullopt;
        std::string path = answers_.front();
        answers_.pop_front();
        if (path.empty())
            return std::nullopt;
        return path;
    });
}

ScriptedFileDialogs::~ScriptedFileDialogs() {
    filedlg_setHandler(previous_);
}
