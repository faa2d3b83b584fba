/*
 * Holds the decisions behind several settings pages as plain functions without windows. The TD1
 * update is the one that works on the employee master: it locks all the records first and then
 * changes them as a group. The two e-mail conversions are a pair, one turning a stored body into
 * editable lines and the other turning those lines back.
 */
#include "companysettings.h"

#include "isam.h"
#include "payname.h"
#include "paymast.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int companysettings_dateFormatShown(int stored) {
    return stored >= 2 && stored <= 5 ? stored : 0;
}

// Null texts are treated as empty. The old password is judged first, so a wrong one gives
// OldIncorrect even when the new texts also differ.
PasswordCheck companysettings_checkPasswordChange(const char* storedLine, const char* oldText,
                                                  const char* newText, const char* confirmText) {
    const std::string stored = storedLine ? storedLine : "";
    const std::string old = oldText ? oldText : "";
    const bool oldAccepted = stored.empty() ? old.empty() : payname_checkPassword(old.c_str(), stored.c_str());
    if (!oldAccepted)
        return PasswordCheck::OldIncorrect;
    if (std::string(newText ? newText : "") != std::string(confirmText ? confirmText : ""))
        return PasswordCheck::NoMatch;
    return PasswordCheck::Accepted;
}

int td1_updateActiveEmployees(long federal, long provincial, const std::function<bool(const char*)>& retry) {
    // Every employee is held first, then all are written in one group: the amounts change for
    // all active employees or, stopped or ended part way, for none.
    std::vector<long> held;
    char key[16] = {};
    // Walks the account key until an address of 0 marks the end, collecting terminated employees
    // too; they are left out later, in the save.
    for (long address = FRSKEY(PAYMAST_ACCOUNT_KEY, key); address != 0; address = NXTKEY(PAYMAST_ACCOUNT_KEY, key)) {
        char employee[8] = {};
        // Takes the first five key characters; the zeroed buffer supplies the terminator retry
        // needs.
        std::memcpy(employee, key, 5);
        while (LOKREC(PAYMAST_FILE, ISAM_LOCK_NOWAIT, address) != 0) {
            if (!retry(employee)) {
                // The record that could not be locked is not in held yet, so this frees exactly
                // the locks taken so far.
                for (long at : held)
                    LOKREC(PAYMAST_FILE, ISAM_LOCK_FREE, at);
                return 0;
            }
        }
        held.push_back(address);
    }
    int count = 0;
    const bool committed = paymast_saveHeld(held, [&] {
        // A non-zero term date skips the employee; a blank one reads as 0 and counts as active.
        if (std::atol(paymast_field(EMP_TERM_DATE)) != 0)
            return false;
        std::snprintf(paymast_field(EMP_TD1_FEDERAL), 128, "%ld", federal);
        std::snprintf(paymast_field(EMP_TD1_PROVINCIAL), 128, "%ld", provincial);
        ++count;
        return true;
    });
    // count has already grown while the group was being built, so it is valid only if the group
    // was committed.
    return committed ? count : 0;
}

std::string td1_countMessage(int count) {
    char text[64];
    std::snprintf(text, sizeof text, "%d Employee%s modified", count, count == 1 ? "" : "s");
    return text;
}

std::string emailtemplate_defaultBody(const std::string& kindText) {
    return "Dear %employeeName%<br>Please see attached " + kindText + "<br><br><b>Thank You</b>";
}

namespace {

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // Steps past the inserted text; otherwise replacing "\n" by "<br>\n" would find its own line
    // end again and never finish. For the same reason from must not be empty.
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

} // namespace

std::string emailtemplate_toPlain(const std::string& body) {
    std::string text = body;
    // The longer form goes first: "a<br>\nb" becomes "a\nb", where replacing "<br>" alone would
    // leave two line ends.
    replaceAll(text, "<br>\n", "\n");
    replaceAll(text, "<br>", "\n");
    std::erase(text, '\r');
    return text;
}

std::string emailtemplate_fromPlain(const std::string& text) {
    std::string body = text;
    // Reduces Windows line ends to "\n" first, so no carriage return is left in front of the
    // "<br>".
    replaceAll(body, "\r\n", "\n");
    replaceAll(body, "\n", "<br>\n");
    return body;
}
