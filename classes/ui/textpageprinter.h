#pragma once
// Plain report text printed on any printer through its page device, for printers that cannot
// take the raw PCL stream: fixed-pitch Courier New, one character at a time, pages broken at
// form feeds and when a page is full.

#include <memory>
#include <string>

class QPagedPaintDevice;

// What the text page printer draws on. Positions and sizes are in the device's own units.
class TextPageDevice {
public:
    struct FontMetrics {
        int height = 0;          // character height (ascent and descent)
        int externalLeading = 0; // space the font asks for between lines
        int averageWidth = 0;    // average character width
    };
    virtual ~TextPageDevice() = default;
    virtual int dpiY() const = 0;
    // The printable area.
    virtual int pageWidth() const = 0;
    virtual int pageHeight() const = 0;
    // Selects the font, its character height (without internal leading) given in device units.
    virtual FontMetrics selectFont(const std::string& face, int height, bool bold, bool fixedPitch) = 0;
    virtual void startDocument(const std::string& name) = 0;
    virtual void startPage() = 0;
    // One character with its cell's top left corner at (x, y).
    virtual void drawChar(int x, int y, char c) = 0;
    virtual void endPage() = 0;
    virtual void endDocument() = 0;
};

// A printer, or any other paged device, as a text page device. The device is not owned. A
// document in which no page was started prints nothing.
class PagedTextDevice : public TextPageDevice {
public:
    explicit PagedTextDevice(QPagedPaintDevice* device);
    ~PagedTextDevice() override;
    int dpiY() const override;
    int pageWidth() const override;
    int pageHeight() const override;
    FontMetrics selectFont(const std::string& face, int height, bool bold, bool fixedPitch) override;
    void startDocument(const std::string& name) override;
    void startPage() override;
    void drawChar(int x, int y, char c) override;
    void endPage() override;
    void endDocument() override;
    // The device could not be painted on (a printer that cannot be opened).
    bool failed() const { return failed_; }

private:
    struct Painting;
    QPagedPaintDevice* device_;
    std::unique_ptr<Painting> painting_;
    bool failed_ = false;
};

class CTextPagePrinter {
public:
    explicit CTextPagePrinter(TextPageDevice* device);
    // Ends the document when it is still open.
    virtual ~CTextPagePrinter();
    CTextPagePrinter(const CTextPagePrinter&) = delete;
    CTextPagePrinter& operator=(const CTextPagePrinter&) = delete;

    // Selects the Courier New font of that size; the report writer then calls Measure.
    virtual void SetFontSize(int points);

    // Always 1: pages open lazily when their first character arrives.
    int StartDocument();
    void PrintText(const char* text);
    void Measure();
    void EndDocument();

    // The report writer sets the column directly when it moves to a column.
    int column = 1;

    int FontSize() const { return fontSize_; }
    int TopMargin() const { return topMargin_; }
    int LeftOrigin() const { return leftOrigin_; }
    int PageHeight() const { return pageHeight_; }
    int PageWidth() const { return pageWidth_; }
    int Y() const { return y_; }
    int LineHeight() const { return lineHeight_; }
    int CharacterWidth() const { return characterWidth_; }
    bool PageOpen() const { return pageOpen_ != 0; }
    bool DocumentOpen() const { return documentOpen_ != 0; }
    int PageCount() const { return pageCount_; }

private:
    void endPage();

    TextPageDevice* device_;
    int fontSize_ = 0;
    int bold_ = 0;
    int topMargin_ = 0;
    int leftOrigin_ = 0;
    int pageHeight_ = 0;
    int pageWidth_ = 0;
    int y_ = 0;
    int lineHeight_ = 0;
    int characterWidth_ = 0;
    int pageOpen_ = 0;
    int documentOpen_ = 0;
    int pageCount_ = 0;
    TextPageDevice::FontMetrics metrics_;
};
