#pragma once
// The poppler and qpdf tools that tests read real PDF bytes with.

#include <QImage>
#include <string>
#include <vector>

// True when pdfinfo, pdftotext, pdftoppm, pdfimages and qpdf are all installed.
bool pdftools_available();
// Runs a tool with an argument vector; its exit code (-1 when it did not run) and output.
int pdftools_run(const std::string& program, const std::vector<std::string>& args, std::string* output);

struct PdfInfo {
    int pages = -1;
    double width = 0, height = 0; // of the first page, in points
};
PdfInfo pdftools_info(const std::string& path);
// qpdf --check found no fault.
bool pdftools_check(const std::string& path);
// The page's text in reading order, with the page's layout kept (pdftotext -layout).
std::string pdftools_text(const std::string& path, int page = 1);

struct PdfWord {
    std::string text;
    double xMin, yMin, xMax, yMax; // points, origin at the top left
};
std::vector<PdfWord> pdftools_words(const std::string& path, int page = 1);
// The first word with this text, or a word with an empty text when there is none.
PdfWord pdftools_word(const std::vector<PdfWord>& words, const std::string& text);

// The page drawn in grey at 72 dots per inch: one pixel per point.
QImage pdftools_raster(const std::string& path, int page = 1);
// Pixel at (x, y) darker than mid grey.
bool pdftools_dark(const QImage& raster, int x, int y);

struct PdfImage {
    int width, height; // pixels
    std::string encoding;
};
std::vector<PdfImage> pdftools_images(const std::string& path);
