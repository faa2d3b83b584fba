#pragma once
// A PDF document written by the suite itself, for the documents made many at a time (a stub copy
// per payment): pages of lines, rectangles and level text in embedded TrueType fonts whose
// programs are made once per thread (PdfFontProgram), not once per document. The page's origin is
// its top left, in points. The file is written whole under a temporary name in its folder and
// renamed into place, so a copy is never seen half written.

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <map>
#include <string>
#include <vector>

class PdfFontProgram;

class CPdfDirectDocument {
public:
    CPdfDirectDocument() = default;
    ~CPdfDirectDocument();
    CPdfDirectDocument(const CPdfDirectDocument&) = delete;
    CPdfDirectDocument& operator=(const CPdfDirectDocument&) = delete;

    // False when the file's folder cannot take it.
    bool Open(const std::string& path, const std::string& title);
    void NewPage();
    int PageCount() const { return static_cast<int>(pages_.size()); }
    // Applies to what is drawn after it, on this page and the following ones.
    void SetScale(double scale);
    void Stroke(const QPainterPath& path, double width, const QColor& colour);
    void Fill(const QRectF& rect, const QColor& colour);
    // The glyphs of the text from its baseline at (x, y), each at the font's design advance.
    void Text(const PdfFontProgram& font, double size, double x, double y, const QString& text,
              const QColor& colour);
    // Until EndClip, nothing is drawn outside the rectangle.
    void Clip(const QRectF& rect);
    void EndClip();
    // Writes the file; false when it could not be written (nothing is left at its name then).
    bool Close();

private:
    struct UsedFont {
        int number = 0;       // the font's resource name, /F<number>
        unsigned highest = 0; // the highest code drawn
    };
    std::string& page();
    void discard();
    void fontObjects(const PdfFontProgram& font, const UsedFont& used, int firstObject,
                     std::vector<std::size_t>& offsets, std::string& out) const;

    std::string path_, temp_, title_;
    int fd_ = -1;
    double scale_ = 1;
    std::vector<std::string> pages_;
    std::map<const PdfFontProgram*, UsedFont> fonts_;
};
