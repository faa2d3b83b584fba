/*
 * Runs one close-out from pre-close script to post-close script and handles what follows it. The
 * worker takes module and mode from the shared state and stops at the first failed step, so the
 * close starts only after the script and backup steps have both answered well. The engine and its
 * log entry then stand or fall together in one kit group, except on a hand-off to the server,
 * where no group is opened. Call closeout_afterRun only when the worker returned 1, because it
 * does not look at completed itself.
 */
#include "closeoutprocedure.h"

#include "apengine.h"
#include "arengine.h"
#include "closecnf.h"
#include "closelog.h"
#include "closeoutprogress.h"
#include "closeoutstate.h"
#include "closeoutsteps.h"
#include "datetext.h"
#include "glengine.h"
#include "gldate.h"
#include "invengine.h"
#include "isam.h"
#include "msgseam.h"
#include "payengine.h"
#include "selectmodule.h"
#include "sessionenvironment.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

// Owned here: the engine of each module and the GL update that may follow a month end.
std::array<CloseoutEngine, 6>& engines() {
    // The slot number is the module number, so slot 0 stays empty. The table is built on first
    // use, so an engine can be bound at any time.
    static std::array<CloseoutEngine, 6> table = {CloseoutEngine(),
                                                  CloseoutEngine(closeout_runGL),
                                                  CloseoutEngine(closeout_runAR),
                                                  CloseoutEngine(closeout_runAP),
                                                  CloseoutEngine(closeout_runINV),
                                                  CloseoutEngine(closeout_runPAY)};
    return table;
}

GlUpdateHook& glUpdateHook() {
    static GlUpdateHook hook;
    return hook;
}

int runEngine(int module) {
    const CloseoutEngine& engine = closeout_engine(module);
    // An unbound engine counts as a failed close: the 0 makes closeAndLog abort the group.
    if (!engine) {
        msg_box(std::string("The ") + closeout_moduleName(module) + " close out is not available in this version",
                "Close Outs");
        return 0;
    }
    return engine();
}

// The close itself and its log entry, all or nothing.
bool closeAndLog(int module, bool payAlone) {
    // On a hand-off the log entry is written outside a group, after the server has reported
    // success.
    const bool handoff = g_closeout.handoffFlag != 0;
    if (!handoff)
        isam_beginGroup();
    const int result = handoff ? closeout_serverHandoff() : runEngine(module);
    bool logged = result == 1;
    // Payroll-alone skips the entry but leaves logged true, so its group is still committed.
    if (logged && !payAlone)
        logged = closeout_writeLogEntry(g_closeout.closeMode == CLOSE_YEAR ? 'Y' : 'M', 0, "", "");
    if (handoff)
        return logged;
    // A failed engine and a failed log entry both end here, so the engine's records are not kept
    // without their entry.
    if (!logged) {
        isam_abortGroup();
        return false;
    }
    if (isam_commitGroup() != 0) {
        msg_box("Could not write the close out", "Close Outs");
        return false;
    }
    return true;
}

} // namespace

CloseoutEngine closeout_setEngine(int module, CloseoutEngine engine) {
    // For a module outside 1 to 5 nothing is bound and the engine passed in is dropped; the caller
    // gets an empty one back, just as when an empty slot is replaced.
    if (module < 1 || module > 5)
        return CloseoutEngine();
    CloseoutEngine old = std::move(engines()[static_cast<size_t>(module)]);
    engines()[static_cast<size_t>(module)] = std::move(engine);
    return old;
}

const CloseoutEngine& closeout_engine(int module) {
    // Lives as long as the program, so the reference returned for a wrong number stays valid.
    static const CloseoutEngine none;
    return module >= 1 && module <= 5 ? engines()[static_cast<size_t>(module)] : none;
}

GlUpdateHook closeout_setGlUpdateHook(GlUpdateHook hook) {
    GlUpdateHook old = std::move(glUpdateHook());
    glUpdateHook() = std::move(hook);
    return old;
}

int closeout_workerRun() {
    CloseoutState& s = g_closeout;
    // Cleared first, so a run that fails early cannot leave the 1 of an earlier run behind.
    s.completed = 0;
    const int module = s.currentModule;
    if (module < 1 || module > 5)
        return -1;
    if (!closeout_runScript(1)) {
        msg_box("Pre-CloseOut script failed - CloseOut Aborted\n\nContact System Administrator", "Close Outs");
        return -1;
    }
    const CloseConfig& c = s.config[static_cast<size_t>(module)];
    const bool year = s.closeMode == CLOSE_YEAR;
    // The backup has to come before the close, while the data is still as it was.
    if (!closeout_autoBackup(module, s.client[static_cast<size_t>(module)], year ? c.yeClient : c.meClient,
                             year ? c.yePath : c.mePath, year ? c.yeStyle : c.meStyle))
        return -1;
    closeout_postProgress(2, 20, 0);
    const bool payAlone = module == MODULE_PAY && g_session.payAlone != 0;
    if (!closeAndLog(module, payAlone))
        return -1;
    closeout_postProgress(1, 100, 100);
    closeout_postStatus(1, "Close Out Complete", 4, 1);
    closeout_postStatus(1, "", 4, 0);
    // Set ahead of the post-close script: the close stands by now, so a script failure brings a
    // message but not a -1.
    s.completed = 1;
    if (!closeout_runScript(2))
        msg_box("Post-CloseOut script failed - Contact System Administrator", "Close Outs");
    return 1;
}

bool closeout_afterRun(bool updateGl, bool payrollMode) {
    CloseoutState& s = g_closeout;
    const int module = s.currentModule;
    if (module < 1 || module > 5)
        return false;
    if (s.closeMode == CLOSE_YEAR && s.config[static_cast<size_t>(module)].yeIncrement)
        closecnf_raiseYearEndClient(module);
    // GL has no update of its own to pass on, and while no hook is bound the request is passed
    // over silently.
    if (s.closeMode == CLOSE_MONTH && module != MODULE_GL && updateGl && glUpdateHook())
        glUpdateHook()(module, payrollMode);
    msg_box(std::string(closeout_moduleName(module)) + " - Close Out Complete", "Complete");
    if (s.closeMode != CLOSE_MONTH)
        return false;
    // The checks below look at glPeriod, so this read comes before them; payroll-alone in payroll
    // mode goes without it.
    if (!(payrollMode && g_session.payAlone))
        gldate_read(s.folder[MODULE_GL], s.client[MODULE_GL]);
    const GlPeriod& p = s.glPeriod;
    if (module == MODULE_GL)
        return p.period == 13 &&
               msg_box("General Ledger closed last fiscal period\n\nIt is required that a GL Year End is "
                       "performed\n\nProceed to Year End?",
                       "Last Month Detected", MsgYesNo) == AnswerYes;
    if (module == MODULE_AR || module == MODULE_AP || module == MODULE_INV) {
        const std::string date = s.closeDate.empty() ? std::string(date_today()) : s.closeDate;
        int closed = std::atoi(date.substr(0, 2).c_str());
        if (closed < 1)
            closed = 12;
        // With a fiscal year starting in July, closing June gives next = 7 and the year-end advice
        // appears; December wraps to 1. This is advice only, and the function still answers false.
        const int next = closed == 12 ? 1 : closed + 1;
        if (next == p.firstMonth) {
            char text[300];
            std::snprintf(text, sizeof text,
                          "General Ledger fiscal year starts in %s\nthe system detected that %s was just closed\n\n"
                          "It is recommended that a Year End is performed",
                          closeout_fullMonthName(p.firstMonth), closeout_fullMonthName(closed));
            msg_box(text, "Last Month Detected");
        }
    }
    return false;
}
