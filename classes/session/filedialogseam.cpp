#include "filedialogseam.h"

#include <utility>

namespace {

// Owned here: the handler in force, empty while the desktop's dialogs are used.
FileDialogHandler& handlerSlot() {
    static FileDialogHandler handler;
    return handler;
}

} // namespace

FileDialogHandler filedlg_setHandler(FileDialogHandler handler) {
    return std::exchange(handlerSlot(), std::move(handler));
}

const FileDialogHandler& filedlg_handler() {
    return handlerSlot();
}
