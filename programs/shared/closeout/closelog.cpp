/*
 * Fills one close-log record from the shared close-out state and hands it to the GL close log. The
 * run's date and time are taken as a pair, both from the application server or both from this
 * machine, so one record does not mix two clocks. The source and destination clients follow from
 * the module and the entry type.
 */
#include "closelog.h"

#include "closeoutstate.h"
#include "datetext.h"
#include "glcloselog.h"
#include "hostconnection.h"
#include "sessionenvironment.h"
#include "textcase.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// The server's MMDDYY as YYMMDD with plain digits; empty when it is not a date.
std::string yearFirst(const char* serverDate) {
    if (!serverDate || std::strlen(serverDate) < 6)
        return {};
    char text[8];
    // Moves the year to the front: 0131C5 becomes C50131, and the letter then turns into a digit,
    // giving 250131.
    std::snprintf(text, sizeof text, "%2.2s%4.4s", serverDate + 4, serverDate);
    if (std::isalpha(static_cast<unsigned char>(text[0])))
        text[0] = static_cast<char>('0' + (text_upperAscii(text[0]) - 'A'));
    // Letters past J land beyond '9' in the step above and are refused here with the other
    // non-digits.
    for (int i = 0; i < 6; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return {};
    return text;
}

} // namespace

bool closeout_writeLogEntry(char type, int audit, const char* rangeStart, const char* rangeEnd) {
    const CloseoutState& s = g_closeout;
    const int module = s.currentModule;
    GlCloseLogEntry e;
    // The field holds one digit, so a module outside 0 to 9 is logged as 0.
    e.module = static_cast<char>('0' + (module >= 0 && module <= 9 ? module : 0));
    e.type = type;
    e.closeDate = s.closeDate.empty() ? std::string(date_today()) : s.closeDate;
    CHostConnection host;
    if (host.RequestServerInfo() == 0)
        e.systemDate = yearFirst(host.serverInfo().ServerDate);
    if (!e.systemDate.empty())
        e.systemTime = std::string(host.serverInfo().ServerTime).substr(0, 5);
    else {
        e.systemDate = date_todayYYMMDD();
        e.systemTime = std::string(date_nowTime(0)).substr(0, 5);
    }
    e.userName = g_session.user;
    if (module >= 1 && module <= 5)
        e.client = s.client[static_cast<size_t>(module)];
    // A GL update goes from the module's client to the GL client; a close names the backup client
    // of its mode instead.
    if (type == 'G') {
        e.destinationClient = s.client[MODULE_GL];
        e.userAudit = std::to_string(audit);
        e.rangeStart = rangeStart ? rangeStart : "";
        e.rangeEnd = rangeEnd ? rangeEnd : "";
    } else if (module >= 1 && module <= 5) {
        const CloseConfig& c = s.config[static_cast<size_t>(module)];
        e.destinationClient = type == 'Y' ? c.yeClient : c.meClient;
    }
    return glcloselog_write(e, true);
}
