#pragma once
// "Restore from Backup Archive" (the restore window both menus show) in this program's look:
// "1. Select Archive" and a drop-down list of destinations, over the current data folder.

#include "archiverestoredlg.h"

class CRestoreArchiveDlg : public CArchiveRestoreDlg {
    Q_OBJECT
public:
    explicit CRestoreArchiveDlg(QWidget* parent = nullptr);
};
