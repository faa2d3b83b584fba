/*
 * Turns an errno value into the end of a sentence and builds the message for a program that failed
 * to start around it.
 */
#include "errorreason.h"

#include <cerrno>

std::string text_errorReason(int error) {
    switch (error) {
    case ENOENT:
        return "it does not exist";
    case EACCES:
    case EPERM:
        return "permission is denied";
    case ENOEXEC:
        return "it is not a program this computer can run";
    case ENOTDIR:
        return "a folder on its path is a file";
    case EISDIR:
        return "it is a folder";
    case ENOMEM:
    case EAGAIN:
        return "the computer has no room for another program now";
    case ETXTBSY:
        return "it is being written";
    default:
        return "system error " + std::to_string(error);
    }
}

std::string text_startFailure(const std::string& program, const std::string& lookedFor, int error) {
    std::string text = "Could not start " + program;
    // The place is left out when it would only repeat the name. "calc" looked for at "/opt/calc"
    // gives, for ENOENT, "Could not start calc (looked for /opt/calc): it does not exist".
    if (!lookedFor.empty() && lookedFor != program)
        text += " (looked for " + lookedFor + ")";
    return text + ": " + text_errorReason(error);
}
