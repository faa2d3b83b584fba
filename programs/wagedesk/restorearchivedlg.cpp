/*
 * Sets up the shared restore window with this program's look, its archive chooser and the data
 * folder current at construction.
 */
#include "restorearchivedlg.h"

#include "deskhooks.h"
#include "deskstate.h"

namespace {

const ArchiveRestoreLook kLook{"RestoreArchive167", "1. Select Archive", "selectArchive1070",
                               "detail1071",        "destination1072",   false};

} // namespace

CRestoreArchiveDlg::CRestoreArchiveDlg(QWidget* parent)
    : CArchiveRestoreDlg(kLook, desk_state().dataFolder, desk_chooseArchive, parent) {}
