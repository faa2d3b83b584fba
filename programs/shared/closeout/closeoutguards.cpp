/*
 * Decides whether a close may go on, answering true when nothing stands in the way. There are two
 * ways past a guard that has been hit: typing OVERRIDE at the question box, and the staff check,
 * which logs each use. The guards read their arguments and the shared state and do not rely on
 * being called in a certain order.
 */
#include "closeoutguards.h"

#include "closeoutstate.h"
#include "datetext.h"
#include "glengine.h"
#include "glmast.h"
#include "isam.h"
#include "msgseam.h"
#include "payrollclose.h"
#include "qorservices.h"
#include "session.h"
#include "sessionenvironment.h"
#include "setupinf.h"
#include "systemlog.h"

#include <cstdlib>
#include <cstring>

namespace {

// Without a question box the answer is empty, which counts as a refusal.
bool askOverride(const char* prompt) {
    const QorServices& s = qor_services();
    const char* answer = s.questionBox ? svc_text(s.questionBox(prompt, "Warning", 64, 10, 0, 0)) : "";
    return std::strcmp(answer, "OVERRIDE") == 0;
}

} // namespace

// A true answer also writes the log line, so call this only once a guard has really been hit.
bool closeout_staffRelaxed(const char* guard) {
    if (!session_onInternalTestServer() && !session_isInternalAccount())
        return false;
    debuglog_writeLine(13, "Close out guard relaxed for %s: %s", g_session.user.c_str(), guard);
    return true;
}

bool closeout_checkDistance(int mode, const char* lastClose, const char* today) {
    if (!lastClose || !*lastClose)
        return true;
    // The distance has no sign: a last close dated 5 days after today counts as 5 days too.
    const int days = std::abs(date_daysBetween(lastClose, today));
    if (mode != CLOSE_YEAR)
        return days >= 10 || askOverride("Last month end was less than 10 days ago.  Enter OVERRIDE to continue");
    // Staff who get past this stop still face the 200-day question: at 12 days they see both
    // messages and must then type OVERRIDE.
    if (days < 30) {
        msg_box("Last Year End was less than 30 days ago.  Please Contact your Administrator", "Error");
        if (!closeout_staffRelaxed("year end under 30 days"))
            return false;
        msg_box("Allowing User", "Error");
    }
    return days >= 200 || askOverride("Last Year End was less than 200 days ago.  Enter OVERRIDE to continue");
}

bool closeout_checkMonthlyTransactions(int module) {
    if (!closeout_monthlyTransactionsExist(module))
        return true;
    msg_box("Monthly transactions exist, cannot perform Year End", "Active");
    if (!closeout_staffRelaxed("monthly transactions at a year end"))
        return false;
    return msg_box("Ignore and Continue ?", "Override", MsgYesNo) == AnswerYes;
}

bool closeout_checkRetainedEarnings(const std::string& account) {
    if (closeout_openModuleFiles(MODULE_GL) == 0)
        return false;
    char key[8] = "       ";
    // The key has 7 characters: shorter accounts are padded with blanks on the right, longer ones
    // are cut.
    std::memcpy(key, account.data(), std::min<size_t>(account.size(), 7));
    const bool found = EQLKEY(CLOSE_GLIDX_KEY, key) != 0;
    const bool postable = found && glmast_isPostableAccount(CLOSE_GLMAST_FILE, CLOSE_GLIDX_KEY, key);
    // Both answers are taken by now, so the files can be closed before a message waits for the
    // user.
    closeout_closeModuleFiles(MODULE_GL);
    if (postable)
        return true;
    msg_box(found ? "GL Account is not Post-able" : "Invalid GL Account", "Retained Earnings");
    return false;
}

bool closeout_checkBackupSafety(int mode, int module) {
    if (module < 1 || module > 5)
        return false;
    const CloseConfig& c = g_closeout.config[static_cast<size_t>(module)];
    const bool year = mode == CLOSE_YEAR;
    const char style = year ? c.yeStyle : c.meStyle;
    const std::string& backupClient = year ? c.yeClient : c.meClient;
    const std::string& client = g_closeout.client[static_cast<size_t>(module)];
    const char* problem = nullptr;
    // Style B must keep the client and style L must change it. The setup switch then refuses
    // whatever else is not B, even an L whose backup client does differ.
    if (style == 'B' && backupClient != client)
        problem = "When using Backup Directory, client number must match backup Client\n\n"
                  "Please contact your System Administrator";
    else if (style == 'L' && backupClient == client)
        problem = "Destination Client is same as source Client\n\nPlease contact your System Administrator";
    else if (style != 'B' &&
             setupinf_isEnabledFor("ALL", year ? "YE_FORCEBAK" : "ME_FORCEBAK", client.c_str()))
        problem = "Backup client path enforced but not configured\n\nPlease contact your System Administrator";
    if (!problem)
        return true;
    msg_box(problem, "Backup Safety");
    return false;
}
