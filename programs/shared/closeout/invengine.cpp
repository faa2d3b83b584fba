/*
 * Closes the month or the year for inventory, in fixed stages run by closeout_runINV. The items go
 * first, through the server's program or the local pass; only when that succeeds do the flat
 * files, packing slips, live invoices, stock counts, GL live flags, commission history and GL
 * detail follow. The period flags step from "Y" to "L" to "N", one step per close, so running the
 * same close twice moves them two steps. The current close mode, folders and clients come from
 * g_closeout. A month close can also total the invoices it rolls into a summary record, with an
 * approval record per invoice.
 */
#include "invengine.h"

#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "closeoutsteps.h"
#include "datapath.h"
#include "datetext.h"
#include "glengine.h"
#include "gllive.h"
#include "hostconnection.h"
#include "isam.h"
#include "otherlayouts.h"
#include "sessionenvironment.h"
#include "settingsstore.h"
#include "setupinf.h"
#include "subledgerframe.h"
#include "subledgerlayouts.h"
#include "text.h"
#include "textcase.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Field numbers in the kInvMastRecord layout; they must move together with it, since the item pass
// reads and clears fields by these numbers alone.
enum InvMastUse { ITEM_ON_HAND = 8, ITEM_COST = 16, ITEM_YEAR_COST = 18, ITEM_MONTH_SALES = 24,
                  ITEM_YEAR_SALES = 25, ITEM_PART = 33 };
// Field numbers in the kInvExtraRecord layout, under the same rule. The last-year fields are
// filled only by a year close.
enum InvExtraUse { XTRA_ITEM = 1, XTRA_LAST_YEAR_END = 4, XTRA_RECEIVED_YTD = 8, XTRA_LAST_YEAR_RECEIVED = 9,
                   XTRA_LAST_YEAR_ON_HAND = 10, XTRA_LAST_YEAR_SALES = 11, XTRA_LAST_YEAR_COST = 12 };

constexpr int kInventoryModule = 4;

void status(const char* text, int hold = 0) {
    closeout_postStatus(1, text, 4, hold);
}

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Collects every record address in key order before the caller changes anything. Rewriting a
// record can change its key and move it in the index, so a walk that rewrote as it went could skip
// records or meet them twice. An address of 0 ends the walk, and an empty file gives an empty
// list.
std::vector<long> addressesOf(CSubledgerTable& t, int key, bool newestFirst) {
    std::vector<long> out;
    char found[CQOR_CtreeDB::kKeyPart + 8];
    const int number = t.KeyNumber(key);
    for (long a = newestFirst ? LSTKEY(number, found) : FRSKEY(number, found); a != 0;
         a = newestFirst ? PRVKEY(number, found) : NXTKEY(number, found))
        out.push_back(a);
    return out;
}

// The items by the server's own close program: 1 after "OK", 0 after an "Error:" line or a reply
// that ends first.
int serverItemClose(bool year, long items) {
    closeout_postProgress(1, 0, static_cast<int>(std::max<long>(items, 1)));
    char text[64];
    std::snprintf(text, sizeof text, "Scanning %ld Items", items);
    status(text);
    CHostConnection host;
    if (host.PostSimple(g_session.user.c_str(), g_session.password.c_str(), "inv", "shelfseal", year ? "b" : "a",
                        g_closeout.client[MODULE_INV].c_str()) != 0)
        return 0;
    // Stays -1 until the server gives a verdict. If the reply ends first, the loop stops with -1,
    // which is what tells a lost connection from a reported error.
    int result = -1;
    char line[CHostConnection::kLineSize];
    while (result < 0 && host.ReadLine(line, sizeof line) > 0) {
        if (std::strncmp(line, "Windows Start", 10) == 0 || std::strncmp(line, "Windows End", 10) == 0)
            continue;
        if (startsWith(line, "OK")) {
            result = 1;
        } else if (startsWith(line, "Error:")) {
            status(line, 3);
            result = 0;
        } else {
            // Any other line is taken as a progress count; atoi gives 0 for a line that does not
            // start with a number.
            closeout_postProgress(1, std::atoi(line), 0);
        }
    }
    if (result < 0)
        status("Lost connection to the server", 3);
    host.OpenSession(1);
    return result > 0 ? 1 : 0;
}

// True for an empty string too, and for a mix of zeros and blanks such as "00 0".
bool allZeros(const std::string& s) {
    return s.find_first_not_of("0 ") == std::string::npos;
}

// Clears the period sales of each item, and for a year close first saves the year's figures to the
// item's extra record. An item without an extra record still has its sales cleared.
void localItemClose(CSubledgerTable& items, CSubledgerTable& extras, bool year, bool skipMonthSales) {
    // The total is kept at 1 or more, so an empty part file does not ask for a progress range of
    // zero.
    closeout_postProgress(1, 0, static_cast<int>(std::max<long>(DATENT(CLOSE_INVMAST_FILE), 1)));
    status("Scanning Items");
    char found[CQOR_CtreeDB::kKeyPart + 8];
    const int number = items.KeyNumber(1);
    for (long address = FRSKEY(number, found); address != 0; address = NXTKEY(number, found)) {
        closeout_postProgress(1, -1, 0);
        std::string key(found, strnlen(found, 15));
        // The key is cut to 15 characters and loses its trailing blanks. One shorter than 15 after
        // that, such as "ABC" followed by blanks, is passed over without reading its record.
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        if (key.size() != 15)
            continue;
        items.SetRecordAddress(address);
        items.ReadRecord();
        const std::string part = subledger_field(items, ITEM_PART);
        if (part.empty() || allZeros(part))
            continue;
        if (year) {
            char partKey[16];
            // The part number is cut or blank-filled to exactly 15 places before text_zeroPadUpper
            // puts it in the form the extra file's key is searched by.
            std::snprintf(partKey, sizeof partKey, "%-15.15s", part.c_str());
            text_zeroPadUpper(partKey, 15);
            if (extras.FindKey(extras.KeyNumber(1), partKey) != 0) {
                extras.ReadRecord();
                extras.SetField(XTRA_LAST_YEAR_END, date_today());
                // The received amount must be copied before the next line empties it. The sales
                // copied below likewise have to be taken before the item's year sales are set to 0
                // further down.
                extras.SetField(XTRA_LAST_YEAR_RECEIVED, extras.GetField(XTRA_RECEIVED_YTD));
                extras.SetField(XTRA_RECEIVED_YTD, "");
                extras.SetField(XTRA_LAST_YEAR_ON_HAND, items.GetField(ITEM_ON_HAND));
                extras.SetField(XTRA_LAST_YEAR_SALES, items.GetField(ITEM_YEAR_SALES));
                // The year cost is saved when it is not zero, otherwise the item's plain cost: a
                // year cost of 0 and a cost of 4.50 saves 4.50.
                extras.SetField(XTRA_LAST_YEAR_COST, items.IsNonZero(ITEM_YEAR_COST) ? items.GetField(ITEM_YEAR_COST)
                                                                                      : items.GetField(ITEM_COST));
                extras.Rewrite();
            }
        }
        // An item whose sales are already zero is not rewritten.
        bool changed = false;
        if (!skipMonthSales && items.IsNonZero(ITEM_MONTH_SALES)) {
            items.SetField(ITEM_MONTH_SALES, "0");
            changed = true;
        }
        if (year && items.IsNonZero(ITEM_YEAR_SALES)) {
            items.SetField(ITEM_YEAR_SALES, "0");
            changed = true;
        }
        if (changed)
            items.Rewrite();
    }
}

// Six running totals in the order of the invoice fields that start at IVL_MATERIAL_COST. Internal
// sales are counted in both arrays, so exempt is a part of sum and not an addition to it.
struct Totals {
    std::array<double, 6> sum{};
    std::array<double, 6> exempt{};
};

// Rolls the month or year flag of the live invoices. The summary and approvals tables are either
// both given or both null; with them, each invoice leaving the current period is totalled and gets
// an approval record.
void liveInvoices(CSubledgerTable& live, CSubledgerTable* summary, CSubledgerTable* approvals, bool year,
                  const InvCloseSettings& settings) {
    const std::string client = g_closeout.client[MODULE_INV];
    const std::string today = date_today();
    std::string summaryId;
    Totals totals;
    if (summary) {
        char key[16];
        // Three places of client, then month and year, taken from a date that starts with year and
        // month: client "ABC" in May 2031 gives "ABC052031". A second close in the same month
        // therefore finds the same summary record.
        std::snprintf(key, sizeof key, "%-3.3s%2.2s%4.4s", client.c_str(), today.substr(4, 2).c_str(),
                      today.substr(0, 4).c_str());
        if (summary->FindKey(summary->KeyNumber(2), key, false, 9) != 0) {
            summary->ReadRecord();
        } else {
            summary->ClearFields();
            summary->SetField(LVS_CLIENT, client.c_str());
            summary->SetField(LVS_DATE, today.c_str());
            if (!summary->WriteRecord(true))
                subledger_writeFailed("INV Live Summary");
            // Read back after the add because LVS_ID is not set here, and the approval keys below
            // need the stored value.
            summary->ReadRecord();
        }
        summaryId = subledger_field(*summary, LVS_ID);
    }
    closeout_postProgress(1, 0, static_cast<int>(std::max<long>(DATENT(CLOSE_INVLIVE_FILE), 1)));
    const int flagField = year ? IVL_CURRENT_YEAR : IVL_CURRENT_MONTH;
    long n = 0;
    char text[80];
    // Newest first, so that a year close can stop early at the first invoice already marked "N".
    for (long address : addressesOf(live, 1, true)) {
        std::snprintf(text, sizeof text, "Updating Live Transactions [ %ld ] ", ++n);
        status(text);
        closeout_postProgress(1, -1, 0);
        live.SetRecordAddress(address);
        live.ReadRecord();
        const std::string flag = live.GetField(flagField);
        const char f = flag.empty() ? ' ' : flag[0];
        // Only a year close may stop here. In a month close an old invoice with month flag "N" can
        // still carry a paid flag of "Y" or "L" that has to be rolled.
        if (year && f == 'N')
            break;
        bool changed = year;
        const char paid = live.GetField(IVL_PAID_CURRENT_MONTH)[0];
        if (!year) {
            const char billing = live.GetField(IVL_BILLING_TYPE)[0];
            // Tests the flags as the previous close left them, so this must stay above the code
            // that rolls them. With applyWhen 0 the paid flag must be "L", with 1 the month flag;
            // any other value, such as the default -1, marks nothing.
            const bool trigger = (settings.applyWhen == 0 && paid == 'L') ||
                                 (settings.applyWhen == 1 && live.GetField(IVL_CURRENT_MONTH)[0] == 'L');
            if (trigger && billing != 'I' && billing != 'B' && live.IsFieldEmpty(IVL_COMMISSION_APPROVED)) {
                live.SetField(IVL_COMMISSION_APPROVED, "I");
                changed = true;
            }
        }
        // A blank flag counts as "Y". Amounts are taken only on this step to "L", so an invoice
        // seen again at the next close, now "L", goes to "N" without being totalled a second time.
        if (f == ' ' || f == 'Y') {
            if (summary) {
                const bool internal = invclose_isInternalSale(settings, subledger_field(live, IVL_NAME));
                for (int k = 0; k < 6; ++k) {
                    // Relies on six consecutive field numbers from IVL_MATERIAL_COST; the approval
                    // and summary fields filled by the same index must keep the same order.
                    const double v = live.GetFieldDouble(IVL_MATERIAL_COST + k);
                    totals.sum[static_cast<size_t>(k)] += v;
                    if (internal)
                        totals.exempt[static_cast<size_t>(k)] += v;
                }
                const std::string salesperson = subledger_field(live, IVL_SALESPERSON);
                // An empty setting skips nobody. The skipped salesperson's invoices get no
                // approval record but are still in the totals above.
                if (settings.skipApprovalSalesperson.empty() || salesperson != settings.skipApprovalSalesperson) {
                    char key[24];
                    // Client in 3 places, summary ID in 5 and invoice in 7 make the 15 characters
                    // searched. A match is updated in place, its status included, so no second
                    // approval is added for the same invoice and summary.
                    std::snprintf(key, sizeof key, "%-3.3s%-5.5s%-7.7s", client.c_str(), summaryId.c_str(),
                                  subledger_field(live, IVL_INVOICE).c_str());
                    const bool found = approvals->FindKey(approvals->KeyNumber(1), key, false, 15) != 0;
                    if (found)
                        approvals->ReadRecord();
                    else
                        approvals->ClearFields();
                    approvals->SetField(SAP_CLIENT, client.c_str());
                    approvals->SetField(SAP_SUMMARY, summaryId.c_str());
                    const std::pair<int, int> copies[] = {
                        {SAP_INVOICE, IVL_INVOICE},           {SAP_DATE, IVL_DATE},
                        {SAP_SALESPERSON, IVL_SALESPERSON},   {SAP_CUSTOMER, IVL_CUSTOMER},
                        {SAP_NAME, IVL_NAME},                 {SAP_ORDER_CUSTOMER, IVL_ORDER_CUSTOMER},
                        {SAP_ORDER_NAME, IVL_ORDER_NAME},     {SAP_SHIP_CUSTOMER, IVL_SHIP_CUSTOMER},
                        {SAP_SHIP_NAME, IVL_SHIP_NAME}};
                    for (auto [to, from] : copies)
                        approvals->SetField(to, live.GetField(from));
                    for (int k = 0; k < 6; ++k)
                        approvals->SetField(SAP_TOTAL_FIRST + k, live.GetField(IVL_MATERIAL_COST + k));
                    approvals->SetField(SAP_STATUS, internal ? "1" : "0");
                    if (!approvals->WriteRecord(!found))
                        subledger_writeFailed("Sale Approval");
                }
            }
            live.SetField(flagField, "L");
            changed = true;
        } else if (f != 'N') {
            live.SetField(flagField, "N");
            changed = true;
        }
        if (!year) {
            // Uses the value read before any change, so a flag moves one step only: "Y" becomes
            // "L" now and "N" at the next close.
            if (paid == 'L') {
                live.SetField(IVL_PAID_CURRENT_MONTH, "N");
                changed = true;
            } else if (paid == 'Y') {
                live.SetField(IVL_PAID_CURRENT_MONTH, "L");
                changed = true;
            }
        }
        if (changed)
            live.Rewrite();
    }
    if (summary) {
        // Written once the walk is done; these totals replace what the summary record held and are
        // not added to it.
        for (int k = 0; k < 6; ++k) {
            summary->SetFieldDouble(LVS_TOTAL_FIRST + k, totals.sum[static_cast<size_t>(k)], 2);
            summary->SetFieldDouble(LVS_EXEMPT_FIRST + k, totals.exempt[static_cast<size_t>(k)], 2);
        }
        summary->Rewrite();
    }
}

} // namespace

// Reads the commission settings afresh for each run. The prefixes are stored in lower case because
// invclose_isInternalSale lowers the invoice name before comparing.
InvCloseSettings invclose_readSettings() {
    InvCloseSettings s;
    CSettingsStore store;
    store.Open(kInventoryModule);
    store.SetSection(kInventoryModule, "COMMISSIONS", "");
    s.applyWhen = std::atoi(store.GetText("ApplyWhen", "-1"));
    for (int k = 0; k < 4; ++k) {
        char name[24];
        std::snprintf(name, sizeof name, "InternalPrefix%d", k + 1);
        std::string prefix = store.GetText(name, "");
        for (char& c : prefix)
            c = text_lowerLetter(c);
        s.internalPrefixes[k] = prefix;
    }
    s.skipApprovalSalesperson = store.GetText("SkipApprovalSP", "");
    store.Close();
    return s;
}

// True when the name begins with one of the prefixes, whatever its case: prefix "shop" matches
// "SHOP Stock" but not "The Shop". Empty prefixes are passed over, as they would otherwise match
// every name.
bool invclose_isInternalSale(const InvCloseSettings& settings, const std::string& invoiceName) {
    std::string name = invoiceName;
    for (char& c : name)
        c = text_lowerLetter(c);
    for (const std::string& prefix : settings.internalPrefixes)
        if (!prefix.empty() && name.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

// Returns 1 when all stages ran, and 0 when a table did not open or the server's item close
// failed. On either failure the tables are closed and the later stages are not started.
int closeout_runINV() {
    const bool year = g_closeout.closeMode == CLOSE_YEAR;
    const std::string& folder = g_closeout.folder[MODULE_INV];
    const std::string& client = g_closeout.client[MODULE_INV];
    MKN_SETUP(folder.c_str(), client.c_str());
    const InvCloseSettings settings = invclose_readSettings();
    const bool skipMonthSales = setupinf_isEnabledFor("INV", "SKIPMTDINV", client.c_str()) != 0;
    // Summaries belong to the month close only; a year close never opens the two shared tables.
    const bool summaries = !year && setupinf_isEnabledFor("INV", "SUMMARIZE_INVLIVE", client.c_str()) != 0;
    CSubledgerTable items(CLOSE_INVMAST_FILE, "invmast", kInvMastRecord,
                          {"Part Number Key", "Part Product Key", "Part Description Key", "Part Sort Key"},
                          "Part Master");
    CSubledgerTable extras(CLOSE_INVEXTRA_FILE, "invextra", kInvExtraRecord, {"INVExtra Item Key"},
                           "INV Extra Master");
    CSubledgerTable receiving(CLOSE_INVRECVHEAD_FILE, "invrecvHead", kRecvHeadRecord,
                              {"Receive Header Vend+Type+ID Key", "Receive Header Vend+Type+Status+Date Key",
                               "Receive Header Type+Status+Current+Date Key"},
                              "Receive Header");
    CSubledgerTable commissions(CLOSE_INVCOMMHIST_FILE, "invcommhist", kCommHistRecord,
                                {"INV Commission Hist Order+SP", "INV Commission Hist Invoice+SP"},
                                "INV Commission History");
    CSubledgerTable live(CLOSE_INVLIVE_FILE, "invlive", kInvLiveRecord,
                         {"INVLive SysDate+ID Key", "INVLive Invoice Key", "INVLive Invoice Cust Key",
                          "INVLive Order Cust Key", "INVLive Cust+Date Key", "INVLive GL Audit"},
                         "INVLive Master");
    CSubledgerTable counts(CLOSE_INVSTMAS_FILE, "invstmas", kStockCountRecord,
                           {"SC Transaction Part+Date Key", "SC Transaction ID Key", "SC Transaction GL Audit"},
                           "SC Transaction Master");
    CSubledgerTable summary(CLOSE_INVSUMMARY_FILE, "invlivesummary", kLiveSummaryRecord,
                            {"INV Live Summary ID", "INV Live Summary ClientDate"}, "INV Live Summary");
    CSubledgerTable approvals(CLOSE_INVAPPROVAL_FILE, "invsaleApproval", kSaleApprovalRecord,
                              {"Sale Approval Invoice"}, "Sale Approval");
    // Also closes tables that were never opened, after a refusal or when summaries are off, so
    // CloseFiles has to accept that.
    auto closeAll = [&] {
        for (CSubledgerTable* t : {&items, &extras, &receiving, &commissions, &live, &counts, &summary, &approvals})
            t->CloseFiles();
    };
    // The chain stops at the first table that does not open.
    bool opened = items.Open(folder, client, false, nullptr) && extras.Open(folder, client, false, nullptr) &&
                  receiving.Open(folder, client, true, nullptr) && commissions.Open(folder, client, true, nullptr) &&
                  live.Open(folder, client, true, nullptr) &&
                  counts.Open(folder, client, true, kStockCountSizeMessage);
    if (opened && summaries) {
        const std::string shared = g_session.winBasePath + "/shared";
        std::error_code ec;
        std::filesystem::create_directories(shared, ec);
        // These tables sit in one shared folder under one fixed client name, which is why their
        // search keys begin with the real client.
        opened = summary.Open(shared, "qor", true, nullptr) && approvals.Open(shared, "qor", true, nullptr);
    }
    if (!opened) {
        closeAll();
        return 0;
    }
    std::string glFolder = g_closeout.invCompany.glFolder();
    std::string glClient = g_closeout.invCompany.glClient();
    // Folder and client are replaced as a pair when either is empty, so the GL files are never
    // opened with a folder from one source and a client from the other.
    if (glFolder.empty() || glClient.empty()) {
        glFolder = g_closeout.folder[MODULE_GL];
        glClient = g_closeout.client[MODULE_GL];
    }

    const std::string program = folder + "/shelfseal";
    // Chooses one of two ways to close the items, never both. The server's program is sent the
    // year or month mode and the client; skipMonthSales is handed only to the local pass.
    if (closeout_fileAgeDays(program.c_str(), "20100720") > 0) {
        if (!serverItemClose(year, DATENT(CLOSE_INVMAST_FILE))) {
            closeAll();
            return 0;
        }
    } else {
        localItemClose(items, extras, year, skipMonthSales);
    }

    closeout_postProgress(2, 40, 0);
    status("Resetting Monthly Data", 1);
    for (const char* stem : {"invstrl", "invstrx", "invstrs", "invrclbl"})
        subledger_resetFlat(folder, stem, client, "0\n0\n");
    for (const char* stem : {"invrctr", "invwotr"})
        subledger_resetFlat(folder, stem, client, "0\n");

    closeout_postProgress(2, 50, 0);
    if (!year) {
        status("Updating Packing Slips");
        char found[CQOR_CtreeDB::kKeyPart + 8];
        std::vector<long> slips;
        const int number = receiving.KeyNumber(3);
        // The third key starts with type, status and the current flag, so "PIY" finds the slips
        // still marked current. Setting that flag to "N" moves a slip out of this range, hence the
        // addresses are gathered before the first rewrite.
        for (long a = GTEKEY(number, "PIY", found); a != 0 && std::strncmp(found, "PIY", 3) == 0;
             a = NXTKEY(number, found))
            slips.push_back(a);
        for (long a : slips) {
            receiving.SetRecordAddress(a);
            receiving.ReadRecord();
            receiving.SetField(RCH_CURRENT, "N");
            receiving.Rewrite();
        }
        status("Updated Packing Slips", 1);
    }

    closeout_postProgress(2, 60, 0);
    liveInvoices(live, summaries ? &summary : nullptr, summaries ? &approvals : nullptr, year, settings);
    status("Updated Live Transactions", 1);

    closeout_postProgress(2, 70, 0);
    closeout_postProgress(1, 0, 100);
    status("Updating Stock Count Transactions");
    char text[80];
    subledger_rollFlags(counts, 2, year ? STC_CURRENT_YEAR : STC_CURRENT_MONTH, FLAGS_Y_ONLY, [&](long n) {
        std::snprintf(text, sizeof text, "Updating Stock Count Transactions [ %ld ] ", n);
        status(text);
        closeout_postProgress(1, -1, 0);
    });
    status("Updated Stock Count Transactions", 1);

    closeout_postProgress(2, 80, 0);
    gllive_open(glFolder.c_str(), glClient.c_str());
    closeout_rollGlLiveFlags();
    gllive_close();

    closeout_postProgress(2, 90, 0);
    status("Updating Commission History...", 1);
    const int commissionFlag = year ? CMH_CURRENT_YEAR : CMH_CURRENT_MONTH;
    for (long a : addressesOf(commissions, 1, false)) {
        commissions.SetRecordAddress(a);
        commissions.ReadRecord();
        // Here a blank flag goes straight to "N", unlike the live invoices, where blank is treated
        // as "Y". So "Y" becomes "L", "L" or blank becomes "N", and "N" is left alone.
        const char f = commissions.GetField(commissionFlag)[0];
        if (f == 'N')
            continue;
        commissions.SetField(commissionFlag, f == 'Y' ? "L" : "N");
        commissions.Rewrite();
    }

    closeout_postProgress(2, 95, 0);
    subledger_resetGlDetail(folder + "/invglfld." + client, year);
    closeAll();
    closeout_postProgress(2, 100, 0);
    return 1;
}
