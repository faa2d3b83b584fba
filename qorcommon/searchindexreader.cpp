/*
 * Collects the lines of a search-index reply until its end mark, diverting error lines to a
 * message window.
 */
#include "searchindexreader.h"

#include "hostconnection.h"
#include "qorcommon.h"

#include <cstring>

int common_readSearchIndex(CHostConnection& host, std::vector<std::string>& entries) {
    int count = 0;
    char line[CHostConnection::kLineSize];
    // A ReadLine result of 0 or less also ends the reply, keeping the entries so far.
    while (host.ReadLine(line, 0) > 0) {
        if (std::strncmp(line, "END[QOR]", 8) == 0)
            break;
        if (std::strncmp(line, "Error:", 6) == 0) {
            _messagewindow_showTimed(4, "%s", line);
            continue;
        }
        entries.emplace_back(line);
        ++count;
    }
    host.OpenSession(1);
    return count;
}
