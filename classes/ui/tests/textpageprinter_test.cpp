/*
 * Checks how CTextPagePrinter turns a text with line ends, tabs and form feeds into characters
 * placed on pages. Most tests print on a recording device with simple font measures, so that
 * positions can be worked out by hand and compared. A printer is used in a fixed order:
 * StartDocument, then SetFontSize with Measure if another size is wanted, PrintText, and
 * EndDocument or the destructor. The last test sends the same calls to a PDF and reads its pages
 * back.
 */
#include "textpageprinter.h"

#include "pdftools.h"
#include "tempfolder.h"

#include <QPrinter>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A device of 72 units an inch whose fonts are one unit taller than their character height
// and 0.6 of it wide, and which keeps what was drawn on each page.
class RecordingDevice : public TextPageDevice {
public:
    // The page counts from 1, since startPage raises the counter before the page's first character
    // is drawn.
    struct Glyph {
        int page, x, y;
        char c;
    };
    explicit RecordingDevice(int pageHeight) : height_(pageHeight) {}
    int dpiY() const override { return 72; }
    int pageWidth() const override { return 600; }
    int pageHeight() const override { return height_; }
    // The width is a whole number: 11 * 6 / 10 gives 6 and 7 * 6 / 10 gives 4. The face is logged
    // with its pitch and height, as in "Courier New fixed 11".
    FontMetrics selectFont(const std::string& face, int height, bool, bool fixedPitch) override {
        faces.push_back(face + (fixedPitch ? " fixed " : " ") + std::to_string(height));
        return {height + 1, 0, height * 6 / 10};
    }
    void startDocument(const std::string&) override { ++documents; }
    void startPage() override { ++pages; }
    void drawChar(int x, int y, char c) override { glyphs.push_back({pages, x, y, c}); }
    void endPage() override { ++endedPages; }
    void endDocument() override { ++endedDocuments; }

    // Gives the first drawing of c, so a character whose place is checked should occur once in its
    // text. The pointer lasts until the next drawChar, which may move the vector.
    const Glyph* find(char c) const {
        for (const Glyph& g : glyphs)
            if (g.c == c)
                return &g;
        return nullptr;
    }

    int height_;
    int documents = 0, pages = 0, endedPages = 0, endedDocuments = 0;
    std::vector<std::string> faces;
    std::vector<Glyph> glyphs;
};

} // namespace

// 11 points on the recording device: lines 12 apart, columns 6, top margin 18. A page of
// height 100 holds the lines at 18, 30, ... 78 (y above 82 is full): 6 lines. At 7 points:
// lines 8 apart, columns 4, top margin 12, lines at 12 ... 84 (full above 88): 10 lines.
TEST(TextPagePrinter, PageBreaksAndPositions) {
    struct Where {
        char c;
        int page, x, y;
    };
    struct Case {
        const char* name;
        std::string text;
        bool compressed;
        int pages;
        std::vector<Where> where;
    };
    // The sixth line end moves y from 78 to 90, past the limit of 82, so a seventh line needs a
    // new page.
    const std::string sixLines = "1\n2\n3\n4\n5\n6\n";
    const std::string tenLines = "1\n2\n3\n4\n5\n6\n7\n8\n9\nX\n";
    // In the tab case the tab stands at column 3 and moves to 3 + 9 = 12, which prints at 6 * 12 -
    // 6 = 66. In the last case ten lines split into six and four, so X is the fourth line of page
    // 2: 18 + 3 * 12 = 54.
    const Case cases[] = {
        {"column 1 prints at the left edge", "ab", false, 1, {{'a', 1, 0, 18}, {'b', 1, 6, 18}}},
        {"a form feed at the start opens no page", "\f\fA", false, 1, {{'A', 1, 0, 18}}},
        {"a form feed ends the page", "A\fB", false, 2, {{'A', 1, 0, 18}, {'B', 2, 0, 18}}},
        {"trailing form feed opens nothing", "A\f", false, 1, {{'A', 1, 0, 18}}},
        {"the line after the page's last goes to the next page",
         sixLines + "N",
         false,
         2,
         {{'6', 1, 0, 78}, {'N', 2, 0, 18}}},
        {"a tab moves 9 columns, not to a tab stop", "ab\tc", false, 1, {{'c', 1, 6 * 11, 18}}},
        {"a carriage return goes back to column 1", "abc\rd", false, 1, {{'d', 1, 0, 18}}},
        {"7-point text fits more lines",
         tenLines + "N",
         true,
         2,
         {{'X', 1, 0, 84}, {'N', 2, 0, 12}, {'1', 1, 0, 12}}},
        {"11 points puts the seventh line on page 2", tenLines, false, 2, {{'7', 2, 0, 18}, {'X', 2, 0, 54}}},
    };
    for (const Case& c : cases) {
        RecordingDevice device(100);
        CTextPagePrinter printer(&device);
        EXPECT_EQ(printer.StartDocument(), 1) << c.name;
        // A new size counts once Measure has run, so both calls come before the text.
        if (c.compressed) {
            printer.SetFontSize(7);
            printer.Measure();
        }
        printer.PrintText(c.text.c_str());
        printer.EndDocument();
        EXPECT_EQ(printer.PageCount(), c.pages) << c.name;
        EXPECT_EQ(device.pages, c.pages) << c.name;
        // A page already ended by a form feed must not be ended again by EndDocument, and an open
        // one must not be left open.
        EXPECT_EQ(device.endedPages, c.pages) << c.name;
        EXPECT_EQ(device.endedDocuments, 1) << c.name;
        for (const Where& w : c.where) {
            const RecordingDevice::Glyph* g = device.find(w.c);
            // Fatal, because g is dereferenced in the lines below.
            ASSERT_NE(g, nullptr) << c.name << ": " << w.c;
            EXPECT_EQ(g->page, w.page) << c.name << ": " << w.c;
            EXPECT_EQ(g->x, w.x) << c.name << ": " << w.c;
            EXPECT_EQ(g->y, w.y) << c.name << ": " << w.c;
        }
    }
}

TEST(TextPagePrinter, FontAndMeasure) {
    RecordingDevice device(1000);
    CTextPagePrinter printer(&device);
    printer.StartDocument();
    EXPECT_EQ(device.faces, std::vector<std::string>{"Courier New fixed 11"});
    EXPECT_EQ(printer.FontSize(), 11);
    EXPECT_EQ(printer.LineHeight(), 12);
    EXPECT_EQ(printer.CharacterWidth(), 6); // 6 x 1.1, truncated
    EXPECT_EQ(printer.TopMargin(), 18);
    // The origin is one character left of the edge, so that column 1 lands on x 0: 6 * 1 - 6.
    EXPECT_EQ(printer.LeftOrigin(), -6);
    EXPECT_EQ(printer.PageHeight(), 1000);
    EXPECT_EQ(printer.Y(), 18);
    // Starting the document selects the font and sets y, but the page waits for something to
    // print.
    EXPECT_FALSE(printer.PageOpen());
    printer.SetFontSize(7);
    printer.Measure();
    EXPECT_EQ(printer.LineHeight(), 8);
    EXPECT_EQ(printer.CharacterWidth(), 4);
    // The writer sets the column when it moves to one.
    printer.PrintText("a");
    printer.column = 20;
    printer.PrintText("b");
    ASSERT_EQ(device.glyphs.size(), 2u);
    // Column 20 at the new width: 4 * 20 - 4 = 76. The "a" before it has no influence.
    EXPECT_EQ(device.glyphs[1].x, 4 * 20 - 4);
}

TEST(TextPagePrinter, OpenDocumentEndsWithThePrinter) {
    RecordingDevice device(100);
    {
        // The inner scope destroys the printer while the device lives on, so the destructor's
        // calls can be counted afterwards.
        CTextPagePrinter printer(&device);
        printer.StartDocument();
        printer.PrintText("x");
    }
    EXPECT_EQ(device.endedPages, 1);
    EXPECT_EQ(device.endedDocuments, 1);
}

TEST(TextPagePrinter, PrintsPagesOnAPdfPrinter) {
    if (!pdftools_available())
        GTEST_SKIP() << "poppler-utils and qpdf are needed to read the PDF back";
    TempFolder tmp;
    std::string pdf = tmp.file("printed.pdf");
    QPrinter qprinter(QPrinter::HighResolution);
    qprinter.setOutputFormat(QPrinter::PdfFormat);
    qprinter.setOutputFileName(QString::fromStdString(pdf));
    PagedTextDevice device(&qprinter);
    CTextPagePrinter printer(&device);
    printer.StartDocument();
    // The first line needs no line height below the margin, hence the + 1. With the recording
    // device's numbers: (100 - 36) / 12 + 1 = 6 lines.
    int perPage = (printer.PageHeight() - 2 * printer.TopMargin()) / printer.LineHeight() + 1;
    ASSERT_GT(perPage, 20);
    // The leading form feed must add no page. One line more than fits then opens page 2, and the
    // form feed before LAST PAGE opens page 3.
    std::string text = "\f";
    for (int i = 1; i <= perPage + 1; ++i)
        text += "LINE" + std::to_string(i) + "\n";
    text += "\fLAST PAGE\n";
    printer.PrintText(text.c_str());
    // The document is ended before the file is read back.
    printer.EndDocument();
    EXPECT_FALSE(device.failed());

    EXPECT_EQ(pdftools_info(pdf).pages, 3);
    EXPECT_TRUE(pdftools_check(pdf));
    EXPECT_NE(pdftools_text(pdf, 1).find("LINE" + std::to_string(perPage)), std::string::npos);
    EXPECT_NE(pdftools_text(pdf, 2).find("LINE" + std::to_string(perPage + 1)), std::string::npos);
    EXPECT_NE(pdftools_text(pdf, 3).find("LAST PAGE"), std::string::npos);
}
