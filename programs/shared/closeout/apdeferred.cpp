/*
 * Counts the deferred AP payments and invoices up to the current GL period and, if there are some,
 * asks whether to close anyway. Each kind is a data file with a date index, opened as a pair whose
 * state is kept in a flag; the counts read only the index. Call apdeferred_open before counting,
 * since a pair that is not open counts as zero.
 */
#include "apdeferred.h"

#include "closeoutstate.h"
#include "isam.h"
#include "msgseam.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// Owned here: which of the two pairs are open.
bool g_payOpen = false;
bool g_invOpen = false;

std::string name(const char* stem) {
    return g_closeout.folder[MODULE_AP] + "/" + stem + "." + g_closeout.client[MODULE_AP];
}

// True only with both files open: when the index fails, the data file is closed again, so a false
// flag means there is nothing to close. The message must hold two %d, filled with the actual and
// the expected record length.
bool openPair(const char* data, const char* index, int file, int key, int expected, const char* message) {
    const std::string dataName = name(data);
    struct stat st {};
    if (stat(dataName.c_str(), &st) != 0 && errno == ENOENT)
        return false;
    if (OPNFIL(file, dataName.c_str(), ISAM_SHARED) != 0)
        return false;
    long actual = GETFIL(file, 0);
    if (actual != expected) {
        char text[200];
        std::snprintf(text, sizeof text, message, static_cast<int>(actual), expected);
        msg_box(text);
        std::exit(1);
    }
    if (OPNFIL(key, name(index).c_str(), ISAM_SHARED) != 0) {
        CLSFIL(file, 0);
        return false;
    }
    return true;
}

// Stops at the first key past the bound, which relies on keys coming in ascending order. Only the
// bound's own length is compared, so later bytes of a key have no effect, and a key equal to the
// bound counts.
long countUpTo(int key, const char* bound) {
    char found[ISAM_MAX_KEY + 8];
    const size_t length = std::strlen(bound);
    long n = 0;
    for (long address = FRSKEY(key, found); address != 0; address = NXTKEY(key, found)) {
        if (std::memcmp(found, bound, length) > 0)
            break;
        ++n;
    }
    return n;
}

} // namespace

void apdeferred_open() {
    apdeferred_close();
    g_payOpen = openPair("apdeferpay", "apdeferpay_date", APDEFERPAY_FILE, APDEFERPAY_KEY, kApDeferPayLength,
                         "AP Deferred Payment record Size is Incorrect (%d)(%d)- Call QOR");
    g_invOpen = openPair("apdeferinv", "apdeferinv_date", APDEFERINV_FILE, APDEFERINV_KEY, kApDeferInvLength,
                         "AP Deferred Invoice record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data");
}

void apdeferred_close() {
    if (g_payOpen) {
        CLSFIL(APDEFERPAY_KEY, 0);
        CLSFIL(APDEFERPAY_FILE, 0);
    }
    if (g_invOpen) {
        CLSFIL(APDEFERINV_KEY, 0);
        CLSFIL(APDEFERINV_FILE, 0);
    }
    g_payOpen = g_invOpen = false;
}

long apdeferred_countPayments(const char* bound) {
    return g_payOpen ? countUpTo(APDEFERPAY_KEY, bound) : 0;
}

long apdeferred_countInvoices(const char* bound) {
    return g_invOpen ? countUpTo(APDEFERINV_KEY, bound) : 0;
}

const char* apdeferred_bound() {
    // Owned here: the bound of the last call.
    static char bound[8];
    const GlPeriod& p = g_closeout.glPeriod;
    // Day 99 sorts after every real day, so the whole month falls within the bound. March 2024
    // gives "240399", then 24 / 10 = 2 turns the first character into 'C': "C40399". December 1999
    // stays "991299" and sorts lower, as ASCII digits come before letters.
    std::snprintf(bound, sizeof bound, "%02d%02d99", p.calendarYear % 100, p.calendarMonth % 100);
    if (p.calendarYear >= 2000 && p.calendarYear < 2080)
        bound[0] = static_cast<char>('A' + (p.calendarYear - 2000) / 10);
    return bound;
}

int apdeferred_checkOutstanding() {
    apdeferred_open();
    const char* bound = apdeferred_bound();
    const long payments = apdeferred_countPayments(bound);
    const long invoices = apdeferred_countInvoices(bound);
    // Closed before the message box, so the pairs are not held open while the user decides.
    apdeferred_close();
    if (payments + invoices == 0)
        return 1;
    std::string text = "Warning\n\n";
    char part[128];
    if (payments > 0) {
        std::snprintf(part, sizeof part, "%ld Deferred Payment%s", payments, payments == 1 ? "" : "s");
        text += part;
        std::snprintf(part, sizeof part, " %s\n", invoices > 0 ? "and" : "");
        text += part;
    }
    if (invoices > 0) {
        std::snprintf(part, sizeof part, "%ld Deferred Invoice%s\n", invoices, invoices == 1 ? "" : "s");
        text += part;
    }
    std::snprintf(part, sizeof part, "\n%s outstanding\n\n", payments + invoices == 1 ? "is" : "are");
    text += part;
    text += "Ignore and Continue Closing ?";
    return msg_box(text, "Warning", MsgYesNo) == AnswerYes ? 1 : 0;
}
