/*
 * Closes the receivables module for a month or a year, on the same course as the payables engine
 * but with no cheque step. After opening four tables, closeout_runAR clears one customer figure,
 * resets the counter and GL detail files, and rolls the product codes, then the flags of the live
 * transactions, the live cash and the GL live lines. It returns 1 when done, or 0 when a table
 * would not open, before a figure is cleared.
 */
#include "arengine.h"

#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "datapath.h"
#include "gllive.h"
#include "glengine.h"
#include "isam.h"
#include "otherlayouts.h"
#include "subledgerframe.h"
#include "subledgerlayouts.h"

#include <cstdio>
#include <string>

namespace {

enum { AR_CURRENT_CREDITS = 17, AR_YTD_VOLUME = 19 };

void status(const char* text, int hold = 0) {
    closeout_postStatus(1, text, 4, hold);
}

// The callback is handed a running count and posts only at multiples of 100, which keeps screen
// updates few on a large table. Both texts must hold one %ld: running is filled with that count,
// done with the total that subledger_rollFlags returns.
long rollLive(CSubledgerTable& t, int flag, const char* running, const char* done) {
    closeout_postProgress(1, 0, 100);
    char text[80];
    long n = subledger_rollFlags(t, 1, flag, FLAGS_BLANK_IS_OPEN, [&](long count) {
        if (count % 100 == 0) {
            std::snprintf(text, sizeof text, running, count);
            status(text);
            closeout_postProgress(1, -1, 0);
        }
    });
    std::snprintf(text, sizeof text, done, n);
    status(text, 1);
    return n;
}

} // namespace

int closeout_runAR() {
    const bool year = g_closeout.closeMode == CLOSE_YEAR;
    const std::string& folder = g_closeout.folder[MODULE_AR];
    const std::string& client = g_closeout.client[MODULE_AR];
    MKN_SETUP(folder.c_str(), client.c_str());
    CSubledgerTable customers(CLOSE_ARMAST_FILE, "armast", kArMastRecord,
                              {"ARCustomer Key", "ARCustomer Name Key", "ARCustomer Phone Key",
                               "ARCustomer FullName Key"},
                              "AR Customer Master");
    CSubledgerTable codes(CLOSE_ARPCMAST_FILE, "arpcmast", kArPcMastRecord, {"AR PCode Key"}, "AR PCode Master");
    CSubledgerTable live(CLOSE_ARLIVE_FILE, "arlivmas", kArLiveRecord, {"AR Live Key", "AR Live Cust+Invoice Key"},
                         "AR Live");
    CSubledgerTable cash(CLOSE_ARCASH_FILE, "arlicash", kArCashRecord,
                         {"AR Live Cash Key", "AR Live Cash Cust+Invoice Key", "AR Live Cash Date+Audit Key",
                          "AR Live Cash Date+Invoice Key"},
                         "AR Live Cash");
    auto closeAll = [&] {
        customers.CloseFiles();
        codes.CloseFiles();
        live.CloseFiles();
        cash.CloseFiles();
    };
    // The chain stops at the first table that fails, so the later ones are never opened; closeAll
    // still goes over all four.
    if (!customers.Open(folder, client, false, "AR Customer record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data") ||
        !codes.Open(folder, client, false, nullptr) || !live.Open(folder, client, true, kArLiveSizeMessage) ||
        !cash.Open(folder, client, true, kArCashSizeMessage)) {
        closeAll();
        return 0;
    }
    std::string glFolder = g_closeout.arCompany.glFolder();
    std::string glClient = g_closeout.arCompany.glClient();
    // One empty value is enough to take both from the GL module, so a company's folder is never
    // combined with another source's client.
    if (glFolder.empty() || glClient.empty()) {
        glFolder = g_closeout.folder[MODULE_GL];
        glClient = g_closeout.client[MODULE_GL];
    }
    gllive_open(glFolder.c_str(), glClient.c_str());

    closeout_postProgress(1, 0, static_cast<int>(std::max<long>(DATENT(CLOSE_ARMAST_FILE), 1)));
    status("Scanning Customers");
    char key[CQOR_CtreeDB::kKeyPart + 8];
    long n = 0;
    // The close mode picks the single figure to clear: field 19 at a year end, field 17 at a month
    // end. The other one is left as it is.
    const int field = year ? AR_YTD_VOLUME : AR_CURRENT_CREDITS;
    for (long address = FRSKEY(customers.KeyNumber(1), key); address != 0;
         address = NXTKEY(customers.KeyNumber(1), key)) {
        customers.SetRecordAddress(address);
        customers.ReadRecord();
        if (customers.IsNonZero(field)) {
            customers.SetField(field, " ");
            customers.Rewrite();
        }
        // n counts customers read, not rewritten, so progress moves even when the figures are
        // already zero. With 35 customers it is posted three times, at 10, 20 and 30.
        if (++n % 10 == 0)
            closeout_postProgress(1, static_cast<int>(n), 0);
    }
    closeout_postProgress(2, 40, 0);
    status("Scanned Customers", 1);
    subledger_resetFlat(folder, "ardist", client, "0\n0\n0\n");
    subledger_resetFlat(folder, "artr", client, "0\n0\n");

    closeout_rollProductCodes(codes, year, false);
    closeout_postProgress(2, 70, 0);
    status("Scanned Product Codes", 1);

    subledger_resetGlDetail(folder + "/arglfld." + client, year);

    rollLive(live, year ? ARL_CURRENT_YEAR : ARL_CURRENT_MONTH, "Updating Live Transactions [ %ld ] ",
             "Updated Live Transactions [ %ld ] ");
    rollLive(cash, year ? ARC_CURRENT_YEAR : ARC_CURRENT_MONTH, "Updating Live Cash [ %ld ] ",
             "Updated Live Cash [ %ld ] ");

    closeout_rollGlLiveFlags();
    gllive_close();
    closeout_postProgress(2, 100, 0);
    closeAll();
    return 1;
}
