/*
 * Treats employee IDs as text of up to five letters and digits: counting up, checking, filling
 * with zeros for storage and stripping them for display.
 */
#include "employeeid.h"

#include "text.h"

#include <cctype>

bool employeeId_increment(std::string& id) {
    // Carries from the right: 00019 gives 00020 and A9 gives B0. When every position overflows, as
    // in 99999, the ID is emptied and false returned.
    for (size_t i = id.size(); i-- > 0;) {
        if (id[i] == '9' || id[i] == 'Z') {
            id[i] = '0';
            continue;
        }
        ++id[i];
        return true;
    }
    id.clear();
    return false;
}

bool employeeId_isValid(const std::string& id) {
    if (id.empty() || id.size() > 5)
        return false;
    for (unsigned char c : id)
        if (!std::isalnum(c))
            return false;
    return true;
}

std::string employeeId_normalise(const std::string& typed) {
    std::string s = typed;
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    while (!s.empty() && s.front() == ' ')
        s.erase(s.begin());
    // Too long an entry is returned uncut, so that employeeId_isValid can refuse it.
    if (s.empty() || s.size() > 5)
        return s;
    char buffer[8] = {};
    s.copy(buffer, 5);
    text_zeroPadUpper(buffer, 5);
    return buffer;
}

std::string employeeId_shown(const std::string& stored) {
    std::string s = stored;
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    const size_t first = s.find_first_not_of('0');
    return first == std::string::npos ? std::string() : s.substr(first);
}
