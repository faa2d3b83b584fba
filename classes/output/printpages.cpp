/*
 * Prepares a finished print file for the screen: the bytes are cut into trimmed pages, and each
 * page is then scanned for dashed rules to find its heading and the lines to draw. Both steps work
 * on plain strings, and the offsets returned are byte positions in the page.
 */
#include "printpages.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

void finishPage(std::string& page, std::vector<std::string>& pages) {
    // When only blanks and line ends are left, npos leads to erasing from 0, so the page is empty
    // and is not stored.
    size_t keep = page.find_last_not_of(" \t\r\n");
    page.erase(keep == std::string::npos ? 0 : keep + 1);
    if (!page.empty())
        pages.push_back(page);
    page.clear();
}

} // namespace

std::vector<std::string> printfile_splitPages(const std::string& bytes) {
    std::vector<std::string> pages;
    std::string page;
    int lineFeeds = 0;
    for (char c : bytes) {
        if (c == '\r')
            continue;
        // A form feed restarts the count as well, so the 101 lines are counted afresh on each
        // page.
        if (c == '\f' || (c == '\n' && ++lineFeeds == kPreviewPageLines)) {
            finishPage(page, pages);
            lineFeeds = 0;
            continue;
        }
        page.push_back(c);
    }
    finishPage(page, pages);
    return pages;
}

bool printfile_loadPages(const std::string& path, std::vector<std::string>& pages) {
    pages.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    pages = printfile_splitPages(bytes);
    return true;
}

PreviewPageFormat printfile_formatPage(const std::string& page) {
    PreviewPageFormat format;
    format.text = page;
    bool headingDone = false;
    size_t start = 0;
    while (start <= page.size()) {
        size_t end = page.find('\n', start);
        if (end == std::string::npos)
            end = page.size();
        if (page.compare(start, 4, "----") == 0) {
            if (!headingDone) {
                format.boldEnd = static_cast<int>(start);
                headingDone = true;
            }
            // Dashes become blanks one for one, so the text keeps its length and the recorded
            // offsets fit both versions.
            std::replace(format.text.begin() + static_cast<std::ptrdiff_t>(start),
                         format.text.begin() + static_cast<std::ptrdiff_t>(end), '-', ' ');
            format.rules.push_back({static_cast<int>(start), static_cast<int>(end - start)});
        }
        start = end + 1;
    }
    return format;
}

// Examples: -300 gives 300, 500 gives 480, 800 gives 590 and 1000 gives 945.
int preview_paneWidth(int width) {
    if (width < 0)
        return std::abs(width);
    int cap = width >= 950 ? 945 : 590;
    return width < cap ? width - 20 : cap;
}

int preview_zoomStep(int zoom, int step) {
    return std::clamp(zoom + step, kPreviewZoomMin, kPreviewZoomMax);
}
