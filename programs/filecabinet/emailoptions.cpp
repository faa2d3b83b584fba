/*
 * Derives the dialog's state purely from its arguments, starting from the defaults and overriding
 * texts and flags case by case.
 */
#include "emailoptions.h"

#include "cabinetmail.h"

EmailOptionState emailoptions_state(int count, const std::string& recipient, bool payAlone, bool remoteDesktop,
                                    const std::string& mailProgram) {
    EmailOptionState s;
    const bool multiple = recipient == "MULTIPLE";
    s.combineText = "One Email - Combine selected attachments into one email and send to one Employee";
    s.combineEnabled = count >= 2 && !multiple;
    // A single document is shown ticked but disabled, since combining needs two. With payAlone the
    // limit does not apply, so 13 documents still combine; otherwise 13 falls to the branch below.
    if (!multiple && (count <= kMaxCombinedDocuments || payAlone)) {
        s.combineChecked = true;
        s.combineText = "One Email - Combine selected attachments into one email and send to " + recipient;
    } else if (!multiple && count > kMaxCombinedDocuments) {
        s.combineText = "One Email - Combine selected attachments into one email (too many selected)";
        s.combineEnabled = false;
    }
    if (!mailProgram.empty())
        s.sendUsingText = "Send using " + mailProgram;
    // payAlone takes precedence: "Send using" then stays visible even on a remote desktop.
    if (payAlone) {
        s.showSend = false;
    } else if (remoteDesktop) {
        s.showSendUsing = false;
    }
    return s;
}
