#pragma once
// The ".AUTO" copy of a module's company file, made before every automatic backup: the file
// copied beside itself with ".AUTO" appended, and for GL, AR, AP and inventory marked as a backup
// ("BACKUP-<MMDDYY>" at byte 510), its links to the other modules pointed at their backups and
// its first line labelled with the period closed.

#include <string>

// The copy for g_closeout's current module and close mode, under the module's folder and
// client: 1, or 0 after "Could not write %s" (or "Could not open %s" without a company file).
int autocopy_make();
