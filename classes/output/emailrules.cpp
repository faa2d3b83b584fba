/*
 * Checks a text byte by byte, first against the rules shared by the fields, then against the
 * stricter ones; a null or empty text passes.
 */
#include "emailrules.h"

bool email_textAllowed(const char* text, EmailField field) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p) {
        const unsigned char c = *p;
        if (c < 32 || c >= 128 || c == '"' || c == '\'' || c == ';')
            return false;
        if (field == EmailSubjectField)
            continue;
        // Must come before the next test, whose range 32 to 44 includes the space.
        if (c == ' ' && field == EmailAttachmentField)
            continue;
        if ((c >= 32 && c <= 44) || c == '/' || (c >= ':' && c <= '?') || c == '\\' || c == '|')
            return false;
    }
    return true;
}
