/*
 * Fills a table of payment methods from the client's invmop file by walking its first key in
 * order. A record is read at the address the key gives, and its fields go into the slot its ID
 * names. The table is reset first, so a file that does not open leaves it at its defaults.
 */
#include "invmop.h"

#include "glrecords.h"
#include "isam.h"
#include "subledgerframe.h"
#include "subledgerlayouts.h"

#include <cstdlib>

namespace {

enum { INVMOP_FILE = 262 }; // invmop_idName 263

} // namespace

void invmop_checkHeaderSize(int fileNumber) {
    closeout_checkSize(fileNumber, kInvMopLength, kInvMopSizeMessage);
}

bool invmop_loadTable(const std::string& folder, const std::string& client, InvMopTable& table) {
    table = InvMopTable{};
    CSubledgerTable t(INVMOP_FILE, "invmop", kInvMopRecord, {"INVMOP ID+Name Key"}, "INVMOP Header");
    if (!t.Open(folder, client, true, kInvMopSizeMessage))
        return false;
    char found[CQOR_CtreeDB::kKeyPart + 8];
    for (long a = FRSKEY(t.KeyNumber(1), found); a != 0; a = NXTKEY(t.KeyNumber(1), found)) {
        t.SetRecordAddress(a);
        t.ReadRecord();
        const int id = std::atoi(t.GetField(MOP_ID));
        // The ID is the array index, so 0, 16 or text that atoi reads as 0 must not reach the
        // table. A repeated ID overwrites the earlier slot.
        if (id < 1 || id > kInvMopMethods)
            continue;
        InvMopMethod& m = table.methods[id];
        m.present = true;
        m.name = subledger_field(t, MOP_NAME);
        m.glAccount = subledger_field(t, MOP_GL_ACCOUNT);
        m.usAccount = subledger_field(t, MOP_US_ACCOUNT);
        m.terminal = subledger_field(t, MOP_TERMINAL);
        m.bankDeposit = t.GetField(MOP_BANK_DEPOSIT)[0] ? t.GetField(MOP_BANK_DEPOSIT)[0] : ' ';
        m.system = t.GetField(MOP_SYSTEM)[0] ? t.GetField(MOP_SYSTEM)[0] : ' ';
        m.paymentType = t.GetField(MOP_PAYMENT_TYPE)[0] ? t.GetField(MOP_PAYMENT_TYPE)[0] : ' ';
        if (id > table.highest)
            table.highest = id;
        if (!m.terminal.empty())
            table.anyTerminal = true;
    }
    t.CloseFiles();
    return true;
}
