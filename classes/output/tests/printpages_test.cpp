/*
 * Checks the text side of a print preview: raw print bytes are split into pages, a page is marked
 * up with its bold heading and its rules, and pane width and zoom stay within limits. Splitting is
 * tried on strings first and then through a file on disk. The markup is checked on input of its
 * own, without going through the splitter.
 */
#include "printpages.h"

#include "tempfolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

std::string numberedLines(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

// A page keeps no line feed after its last line, so there is one line more than there are line
// feeds. The empty page needs its own answer, or it would count as one line.
int lineCount(const std::string& page) {
    return page.empty() ? 0 : static_cast<int>(std::count(page.begin(), page.end(), '\n')) + 1;
}

TEST(PrintPages, LongFileIsCutEvery101Lines) {
    auto pages = printfile_splitPages(numberedLines(1, 250));
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(lineCount(pages[0]), 101);
    EXPECT_EQ(lineCount(pages[1]), 101);
    EXPECT_EQ(lineCount(pages[2]), 48);
    // The line feed that ends a full page is not kept.
    EXPECT_EQ(pages[0].substr(pages[0].size() - 8), "line 101");
    EXPECT_EQ(pages[1].substr(0, 9), "line 102\n");
    EXPECT_EQ(pages[2].substr(pages[2].size() - 8), "line 250");
}

TEST(PrintPages, FormFeedsCarriageReturnsAndBlankPages) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> pages;
    };
    // In the line count case, the 101 lines after the form feed still fit on one page; a count
    // carried over from "a" would cut that page early.
    const Case cases[] = {
        {"form feed ends a page", "a\r\nb\r\n\fc\r\n", {"a\nb", "c"}},
        {"two form feeds give no empty page", "a\n\f\fb\n", {"a", "b"}},
        {"blank page between form feeds", "a\f  \n \n\fb", {"a", "b"}},
        {"trailing blanks trimmed, leading kept", "\n  x  \n\n", {"\n  x"}},
        {"form feed resets the line count",
         "a\f" + numberedLines(1, 101),
         {"a", numberedLines(1, 100) + "line 101"}},
        {"nothing", "", {}},
        {"only form feeds", "\f\f\f", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printfile_splitPages(c.bytes), c.pages) << c.name;
}

TEST(PrintPages, ManyPagesAreAllKept) {
    std::string bytes;
    for (int i = 0; i < 2500; ++i)
        bytes += "page " + std::to_string(i + 1) + "\f";
    auto pages = printfile_splitPages(bytes);
    ASSERT_EQ(pages.size(), 2500u);
    EXPECT_EQ(pages.back(), "page 2500");
}

TEST(PrintPages, LoadsFromAFileAndReportsOneThatCannotBeOpened) {
    TempFolder tmp;
    std::string path = tmp.dir() + "/print.txt";
    std::ofstream(path, std::ios::binary) << "one\r\n\ftwo\r\n";
    std::vector<std::string> pages;
    ASSERT_TRUE(printfile_loadPages(path, pages));
    EXPECT_EQ(pages, (std::vector<std::string>{"one", "two"}));
    // The vector still holds two pages here, so the check that follows shows that a failed load
    // empties it.
    EXPECT_FALSE(printfile_loadPages(tmp.dir() + "/missing.txt", pages));
    EXPECT_TRUE(pages.empty());
}

TEST(PrintPages, HeadingIsBoldUpToTheFirstRuleAndRulesLoseTheirDashes) {
    // Offsets start at zero and include line feeds: 17 characters for the first line and 10 for
    // the second put the first rule at 27, and 27 + 13 + 11 puts the second at 51. Each dash
    // becomes one blank, so the offsets stay valid in the returned text.
    auto f = printfile_formatPage("Payroll Register\nEmp  Name\n---- -------\n0001 Smith\n----------");
    EXPECT_EQ(f.boldEnd, 27);
    ASSERT_EQ(f.rules.size(), 2u);
    EXPECT_EQ(f.rules[0].start, 27);
    EXPECT_EQ(f.rules[0].length, 12);
    EXPECT_EQ(f.rules[1].start, 51);
    EXPECT_EQ(f.rules[1].length, 10);
    EXPECT_EQ(f.text, "Payroll Register\nEmp  Name\n            \n0001 Smith\n          ");

    // Three dashes, or dashes after a blank, make no rule, and without a rule nothing is bold.
    auto none = printfile_formatPage("no rule\n--- three dashes\n -----");
    EXPECT_EQ(none.boldEnd, 0);
    EXPECT_TRUE(none.rules.empty());
    EXPECT_EQ(none.text, "no rule\n--- three dashes\n -----");
}

TEST(PrintPages, PaneWidthAndZoomLimits) {
    struct Case {
        int width;
        int pane;
    };
    // The step to the wide pane lies between 949 and 950. The widths 500 and 589 give the width
    // less 20, and -700 gives its size without the sign.
    const Case cases[] = {{1000, 945}, {950, 945}, {949, 590}, {500, 480},
                          {600, 590},  {800, 590}, {589, 569}, {-700, 700}};
    for (const Case& c : cases)
        EXPECT_EQ(preview_paneWidth(c.width), c.pane) << "width " << c.width;

    int zoom = kPreviewZoomStart;
    for (int i = 0; i < 13; ++i)
        zoom = preview_zoomStep(zoom, 1);
    EXPECT_EQ(zoom, 20);
    EXPECT_EQ(preview_zoomStep(zoom, 1), 20);
    EXPECT_EQ(preview_zoomStep(1, -1), 1);
    EXPECT_EQ(preview_zoomStep(7, 0), 7);
}

} // namespace
