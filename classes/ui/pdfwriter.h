#pragma once
// PDF documents of cheques, stubs, forms and layout-file reports. A page is 612 x 792 points
// with its origin at the top left; the print primitives hand their operations over in dots
// (1/300 inch), which the conversions below turn into points.

#include "pcl.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <memory>
#include <string>

class CPdfDirectDocument;
class QPainter;
class QPdfWriter;

// A position in dots on the page in points: x / 4.2 and y / 4.1, each truncated, plus the
// 20-point margin of the page.
struct PdfPoint {
    double x = 0;
    double y = 0;
};
PdfPoint print_toPdfPoints(int y, int x);
// A length in dots in points, without the margin: across (direction 0) / 4.2, down / 4.1.
double print_toPdfLength(int dots, int direction);

// Lines and rectangles lie 10 points lower than their position, texts 2 points.
constexpr double kPdfShapeDrop = 10;
constexpr double kPdfTextDrop = 2;
constexpr double kPdfPageWidth = 612;
constexpr double kPdfPageHeight = 792;
// An image's pixel on the page.
constexpr double kPdfPointsPerPixel = 0.33;

// The family a face name is drawn in: "Courier" and "Courier New" are the metric-compatible
// Liberation Mono, "Arial" Liberation Sans; other names are left to the font matching.
QString pdf_fontFamily(const std::string& face);

struct PdfTextStyle {
    std::string face = "Courier";
    double size = 10;
    bool bold = false;
    bool italic = false;
    double angle = 0;
    double advance = 0;
};

class CPdfWriter : public PrintPdfTarget {
public:
    CPdfWriter();
    ~CPdfWriter() override;
    CPdfWriter(const CPdfWriter&) = delete;
    CPdfWriter& operator=(const CPdfWriter&) = delete;

    // 0 when the document is open, 1 after "Could not write PDF %s" when its file cannot be
    // written. option is kept as the documents were always opened with it.
    int Open(const char* pdfPath, int option = 0);
    // Before Open: the document is written by the suite's own PDF code (CPdfDirectDocument),
    // which embeds each font's program made once per thread, where Qt's makes it again for every
    // document (most of the time of a one-page stub copy). It draws lines, rectangles, colours
    // and level text; a picture or a TextRun makes Close give 2, with neither a file nor a
    // message, and the caller draws the document again without it.
    void SetDirect(bool direct) { directWanted_ = direct; }
    // Begins a page of 612 x 792 points (the first call the document's first page) and applies
    // the font.
    void NewPage();
    void SetFont(const char* name, int size);
    void SetFontSize(int size);
    void ApplyFont();
    // Text with its baseline at (x, y) in points, not rotated.
    void TextOut(double x, double y, const char* text);
    // The scale in percent at which the page and the following pages are drawn (100: as given).
    void SetPageScale(int percent);
    // Fixed-pitch text in the current font, one line per line feed, lineHeight points apart,
    // inside the rectangle: the first line's top at top; what does not fit is cut off. Carriage
    // returns go back to the start of the line; printer escape sequences are left out.
    void TextBlock(double left, double top, double lineHeight, double width, double height, const char* text);
    // Draws a layout file (with its images) on the current page through the print primitives,
    // which draw on this document for the duration of the call.
    void PrintLayout(const char* layoutName, const char* extension);
    // Ends and saves the document. 0 when it was written; 1 after "Could not write PDF %s"; 2 (see
    // SetDirect) when it holds what only Qt draws.
    int Close();

    bool IsOpen() const { return open_; }
    int PageCount() const { return pageCount_; }
    const std::string& FontName() const { return fontName_; }
    int FontSize() const { return fontSize_; }

    // The print primitives' operations, positions and sizes in dots. Texts and images go to
    // the last position a primitive moved to or drew at.
    void moveTo(int y, int x) override;
    void drawLine(int y, int x, int length, int direction, int thickness) override;
    // Filled in the current colour: the page has colours, not the printer's shading patterns.
    void fillRect(int y, int x, int height, int width, int shading) override;
    // The face at 10 points; "times" is drawn as "arial".
    void setFont(double size, int bold, int italic, const char* face) override;
    // "Courier" at 10 points.
    void resetFont() override;
    // Printer escape sequences and control characters are left out.
    void text(const char* text) override;
    void setColour(int red, int green, int blue) override;
    void image(const std::string& path) override;
    // Back to black lines of 1 point and the document's own font.
    void endLayout() override;

    // The component's operations, in points.
    void SetLineWidth(double width);
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void Stroke();
    void FillRectangle(double x, double y, double width, double height);
    // Each of red, green and blue from 0 to 1; lines, fills and texts take it.
    void SetRGBColor(double red, double green, double blue);
    // A text with its baseline starting at (x, y) in the face and size (points) given, turned
    // angle degrees counter-clockwise around its start. With an advance every character takes
    // that many points (fixed-pitch text keeps its columns); 0 uses the face's own widths.
    void TextRun(double x, double y, const char* text, const PdfTextStyle& style);
    // The width in points the face draws the text at.
    double TextWidth(const char* text, const PdfTextStyle& style);
    // A picture at (x, y) for its top left corner, width by height points; its transparent
    // pixels leave the page as it is.
    void DrawImage(const QImage& picture, double x, double y, double width, double height);
    // A JPEG at (x, y) for its top left corner, kPdfPointsPerPixel per pixel. False when the
    // file cannot be read as an image (after a message).
    bool DrawJpeg(const std::string& path, double x, double y);

private:
    bool ensurePage();
    void applyScale();
    void useFont(const std::string& face, double size, bool bold = false, bool italic = false);
    bool writeEmptyDocument();
    void drawText(double x, double y, const QString& text);
    double ascent() const;
    bool unsupportedDirect();

    std::string file_;
    bool open_ = false;
    bool failed_ = false;
    int pageCount_ = 0;
    int fontSize_ = 10;
    std::string fontName_ = "Courier";
    int scalePercent_ = 100;
    double lineWidth_ = 1;
    QColor colour_ = Qt::black;
    PdfPoint position_; // the primitives' current position, in points
    QPainterPath path_; // the lines drawn since the last stroke
    QFont font_;        // the font texts are drawn in
    bool directWanted_ = false;
    bool directUnsupported_ = false;
    std::unique_ptr<CPdfDirectDocument> direct_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
};
