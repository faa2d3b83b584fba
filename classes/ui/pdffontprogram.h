#pragma once
// A TrueType font's own tables, read once per thread, and the subsets of it that PDF documents
// embed. The thread numbers a font's glyphs once, in the order they are first drawn (glyph 0
// first), and a document embeds the glyphs numbered up to the highest it draws: once a run's
// glyphs are all numbered, every document embeds the same subset, made once.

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

    // The number a document draws the glyph under; character is what the glyph stands for.
    unsigned code(quint32 glyph, char16_t character) const;
    // What a document embeds for the codes from 0 to highest.
    struct Embedding {
        std::string name;    // "ABCDEF+LiberationMono"
        std::string widths;  // the W array, in thousandths
        std::string program; // the font file, deflated
        std::size_t programLength = 0;
        std::string toUnicode; // the character map, deflated
    };
    const Embedding& embedding(unsigned highest) const;

private:
    PdfFontProgram() = default;
    bool load(const QFont& font);
    std::string glyphBytes(quint32 glyph) const;
    std::string subset(std::vector<quint32> glyphs) const;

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
    mutable std::vector<quint32> order_{0};       // by code
    mutable std::vector<char16_t> characters_{0}; // by code
    mutable std::map<quint32, unsigned> codes_;   // by glyph
    mutable std::map<unsigned, Embedding> embeddings_;
};
