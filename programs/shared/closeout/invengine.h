#pragma once
// The inventory close-out: the items' month and year figures (locally, or by the server's own
// close program "shelfseal" when the inventory folder holds a current one), the monthly counter
// files, the packing slips, the live invoices with their daily summary and sale approvals, the
// stock counts, the GL lines and the commission history.

#include <string>

// Kit numbers of the inventory files in a close (each data file, then its keys).
enum CloseoutInvFiles {
    CLOSE_INVMAST_FILE = 230,     // invidx, invpidx, invdesc, invkidx: 231 to 234
    CLOSE_INVEXTRA_FILE = 235,    // invextra_item 236
    CLOSE_INVRECVHEAD_FILE = 237, // 238 to 240
    CLOSE_INVCOMMHIST_FILE = 241, // 242, 243
    CLOSE_INVLIVE_FILE = 244,     // 245 to 250
    CLOSE_INVSTMAS_FILE = 251,    // invstidx, invstmdx, invstaud: 252 to 254
    CLOSE_INVSUMMARY_FILE = 255,  // 256, 257
    CLOSE_INVAPPROVAL_FILE = 258, // 259
};

inline constexpr const char* kStockCountSizeMessage =
    "Stock Count record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data";

// Where the internal sales and the approvals are told apart: settings of the inventory
// settings store, section COMMISSIONS (ApplyWhen "-1" when unset), empty by default.
struct InvCloseSettings {
    int applyWhen = -1;
    std::string internalPrefixes[4]; // lower case; empty ones never match
    std::string skipApprovalSalesperson;
};
// The settings of the inventory folder and client the data path names.
InvCloseSettings invclose_readSettings();
// The invoice counts as an internal sale: its lower-cased name begins with a prefix.
bool invclose_isInternalSale(const InvCloseSettings& settings, const std::string& invoiceName);

// The engine for g_closeout's close mode on the inventory folder and client: 1 done; 0 when a
// file that is not made here is missing (after its message), or the server's close program
// reported an error or ended without "OK".
int closeout_runINV();
