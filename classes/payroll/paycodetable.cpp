/*
 * Walks the pay code file along its key and copies each record's name and one-character flags into
 * the shared g_payCodeTable, replacing the result of an earlier load.
 */
#include "paycodetable.h"

#include "msgseam.h"
#include "paycodefile.h"
#include "text.h"

#include <cstring>

int paycode_loadTable(CPayCodeFile& file) {
    g_payCodeTable.count = 0;
    if (!file.IsOpen()) {
        msg_box("Payroll - PayCode files not opened yet", "Contact QOR", MsgOk);
        return 0;
    }
    int key = file.KeyNumber();
    for (long a = file.FindKey(key, ""); a != 0 && g_payCodeTable.count < kPayCodeTableSize;
         a = file.FindNextKey(key, "")) {
        file.ReadRecord(1);
        // Entries count from 1, so the first code lands in entry[1]; once the table is full, the
        // remaining codes are left out.
        PayCodeEntry& e = g_payCodeTable.entry[++g_payCodeTable.count];
        text_copyBounded(e.name, file.GetField(PC_NAME), sizeof e.name);
        e.hoursFlag = file.GetField(PC_HOURS_FLAG)[0];
        e.wagesFlag = file.GetField(PC_WAGES_FLAG)[0];
        e.activeFlag = file.GetField(PC_ACTIVE_FLAG)[0];
        e.type = file.GetField(PC_TYPE)[0];
    }
    return g_payCodeTable.count;
}
