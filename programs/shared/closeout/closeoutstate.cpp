/*
 * Holds the one shared close-out state and the lookups by module number. Load the module tables
 * before a close, since its steps take folders and clients from them.
 */
#include "closeoutstate.h"

#include "sessionenvironment.h"

CloseoutState g_closeout;

const char* closeout_moduleCode(int module) {
    static const char* const codes[] = {"", "gl", "ar", "ap", "inv", "pay"};
    // The blank first entry lets the module number index the table directly.
    return module >= 1 && module <= 5 ? codes[module] : "";
}

const char* closeout_moduleName(int module) {
    static const char* const names[] = {"Unknown",          "General Ledger", "Accounts Receivable",
                                        "Accounts Payable", "Inventory",      "Payroll"};
    return module >= 1 && module <= 5 ? names[module] : names[0];
}

void closeout_loadModuleTables() {
    CloseoutState& s = g_closeout;
    s.folder = {"", g_session.glPath, g_session.arPath, g_session.apPath, g_session.invPath, g_session.payPath};
    s.client = {"", g_session.glClient, g_session.arClient, g_session.apClient, g_session.invClient,
                g_session.payClient};
    // Trailing slashes are cut but a lone / is kept: /data/gl// becomes /data/gl.
    for (std::string& f : s.folder)
        while (f.size() > 1 && f.back() == '/')
            f.pop_back();
}
