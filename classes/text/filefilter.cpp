/*
 * Splits a filter text at its bars and pairs the parts up as description and pattern.
 */
#include "filefilter.h"

std::vector<FileFilter> file_parseFilter(const std::string& filter, const std::string& extension) {
    std::string text =
        filter.empty() ? extension + " Files (*." + extension + ")|*." + extension + "||" : filter;
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t bar = text.find('|', start);
        std::string part = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        // "||" (an empty part) ends the list.
        if (part.empty())
            break;
        parts.push_back(part);
        // A text without the closing "||" is accepted; its last part runs to the end.
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    std::vector<FileFilter> filters;
    // A description left without a pattern is dropped.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        filters.push_back({parts[i], parts[i + 1]});
    return filters;
}
