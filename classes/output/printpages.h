#pragma once
// How a finished print file is shown on screen: cut into pages at form feeds and after 101
// lines, the heading above a page's first dashed rule in bold, each dashed rule drawn as a line.

#include <string>
#include <vector>

constexpr int kPreviewPageLines = 101;
constexpr int kPreviewZoomMin = 1;
constexpr int kPreviewZoomMax = 20;
constexpr int kPreviewZoomStart = 7;

// The pages of the print file's bytes. Carriage returns are dropped; a form feed ends a page;
// the 101st line feed of a page ends it instead of being kept. Trailing blanks and line ends
// are trimmed and a page left empty is not counted. Lines end in '\n'.
std::vector<std::string> printfile_splitPages(const std::string& bytes);
// The same from a file; false when it cannot be opened.
bool printfile_loadPages(const std::string& path, std::vector<std::string>& pages);

struct PreviewPageFormat {
    // Characters from the page's start that are bold: up to the first line that begins with
    // "----" (0 when there is none).
    int boldEnd = 0;
    // Start and length of each line that begins with "----"; drawn as a rule.
    struct Rule {
        int start;
        int length;
    };
    std::vector<Rule> rules;
    // The page with the dashes of those lines turned into blanks.
    std::string text;
};
PreviewPageFormat printfile_formatPage(const std::string& page);

// The pane's width for the window width offered: a negative width is taken as it is (its
// absolute value); otherwise the cap (945 when the width is at least 950, else 590) once the
// width reaches it, and width - 20 below it.
int preview_paneWidth(int width);
// The zoom after a step, within kPreviewZoomMin and kPreviewZoomMax.
int preview_zoomStep(int zoom, int step);
