#pragma once
// A TrueType font's own tables, read once per thread, and the subsets of it that PDF documents
// embed: the glyphs a document draws, numbered in the order it drew them (glyph 0 first), then
// the glyphs they are built from. A subset once made is kept, so documents that draw the same
// glyphs embed the same bytes without making them again.

#include <QFont>
#include <QList>
#include <QRawFont>
#include <QString>
#include <map>
#include <string>
#include <vector>

// The bytes as a PDF stream's FlateDecode filter reads them; empty when zlib fails.
std::string pdf_deflated(const std::string& bytes, int level);

class PdfFontProgram {
public:
    // The program of the font as it is drawn (family, weight, slant; the size does not count);
    // null when the font has no TrueType outlines to embed. Lives to the end of the thread.
    static const PdfFontProgram* of(const QFont& font);

    QList<quint32> glyphs(const QString& text) const;
    // The design advance in the font's units.
    int advance(quint32 glyph) const;
    int unitsPerEm() const { return unitsPerEm_; }
    // "LiberationMono-Bold": the name the document gives the font.
    const std::string& postscriptName() const { return postscriptName_; }
    bool fixedPitch() const { return fixedPitch_; }
    // In the font's units.
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int capHeight() const { return capHeight_; }
    int italicAngle() const { return italicAngle_; }
    const int* boundingBox() const { return bbox_; }

    // The font file whose glyph i is glyphs[i] of this font (glyphs[0] being 0), deflated; raw its
    // length before.
    const std::string& deflatedSubset(const std::vector<quint32>& glyphs, std::size_t* raw) const;

private:
    PdfFontProgram() = default;
    bool load(const QFont& font);
    std::string glyphBytes(quint32 glyph) const;
    std::string subset(const std::vector<quint32>& glyphs) const;

    QRawFont raw_;
    std::map<std::string, std::string> tables_;
    std::string postscriptName_;
    int unitsPerEm_ = 1000;
    int glyphCount_ = 0;
    int horizontalMetrics_ = 0;
    std::vector<int> advances_;
    bool longOffsets_ = false;
    bool fixedPitch_ = false;
    int ascent_ = 0, descent_ = 0, capHeight_ = 0, italicAngle_ = 0;
    int bbox_[4] = {0, 0, 0, 0};
    struct Subset {
        std::string deflated;
        std::size_t raw = 0;
    };
    mutable std::map<std::vector<quint32>, Subset> subsets_;
};
