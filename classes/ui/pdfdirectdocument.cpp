/*
 * Drawing calls append PDF operators to one string per page, and the file's bytes are written only
 * by Close. Open must come first, since it makes the temporary file that Close fills and renames.
 * Text also notes the highest code drawn in each font, from which Close asks PdfFontProgram for
 * the subset to embed. Object numbers follow from the page and font counts alone, so references
 * can be written before the objects they point to.
 */
#include "pdfdirectdocument.h"

#include "filetext.h"
#include "pdffontprogram.h"

#include <QDateTime>
#include <charconv>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// Numbers as PDF writes them, whatever the locale: a point, at most three decimals (six for a
// colour, to keep the grey of a shaded box).
std::string num(double value, int decimals = 3) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string out(buffer, ec == std::errc() ? end : buffer);
    // Zeros are cut only behind a point: 12.500 becomes 12.5, while 100 keeps its zeros. A tiny
    // negative such as -0.0001 ends as -0 and is written as 0.
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0')
            out.pop_back();
        if (out.back() == '.')
            out.pop_back();
    }
    return out == "-0" ? "0" : out;
}

std::string colourOf(const QColor& c, const char* op) {
    return num(c.redF(), 6) + " " + num(c.greenF(), 6) + " " + num(c.blueF(), 6) + " " + op + "\n";
}

std::string hex4(unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    return {digits[(value >> 12) & 15], digits[(value >> 8) & 15], digits[(value >> 4) & 15],
            digits[value & 15]};
}

// A number of 1/64 points, exactly: six decimals at most.
void appendSixtyFourths(std::string& out, long n) {
    if (n < 0) {
        out.push_back('-');
        n = -n;
    }
    out += std::to_string(n / 64);
    // 1/64 is 0.015625, so the remainder times 15625 counts millionths: n = -96 gives -1, then 32
    // * 15625 = 500000, written as -1.5. Filling six digits keeps leading zeros.
    if (long fraction = (n % 64) * 15625; fraction != 0) {
        char digits[8];
        for (int i = 5; i >= 0; --i, fraction /= 10)
            digits[i] = static_cast<char>('0' + fraction % 10);
        int length = 6;
        while (digits[length - 1] == '0')
            --length;
        out.push_back('.');
        out.append(digits, static_cast<std::size_t>(length));
    }
}

// A text string: plain ASCII as a literal, anything else as UTF-16 with its byte-order mark.
std::string pdfString(const QString& text) {
    bool plain = true;
    for (QChar c : text)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (plain) {
        std::string out = "(";
        for (QChar c : text) {
            if (c == '(' || c == ')' || c == '\\')
                out.push_back('\\');
            out.push_back(static_cast<char>(c.unicode()));
        }
        return out + ")";
    }
    std::string out = "<FEFF";
    for (QChar c : text)
        out += hex4(c.unicode());
    return out + ">";
}

std::string streamObject(int number, const std::string& dictionary, const std::string& data) {
    return std::to_string(number) + " 0 obj\n<< " + dictionary + " /Length " + std::to_string(data.size()) +
           " >>\nstream\n" + data + "\nendstream\nendobj\n";
}

} // namespace

CPdfDirectDocument::~CPdfDirectDocument() {
    discard();
}

// Both members go back to their empty values, so a second call does nothing and a finished file is
// not unlinked.
void CPdfDirectDocument::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool CPdfDirectDocument::Open(const std::string& path, const std::string& title) {
    discard();
    path_ = path;
    title_ = title;
    pages_.clear();
    fonts_.clear();
    scale_ = 1;
    if (path.empty())
        return false;
    std::string temp = path + ".XXXXXX";
    // mkstemp replaces the X's in place, so temp then holds the real name. temp_ is set only once
    // the file exists.
    fd_ = ::mkstemp(temp.data());
    if (fd_ < 0)
        return false;
    temp_ = temp;
    return true;
}

// Drawing before any NewPage begins the first page. The reference holds until the next NewPage,
// which may move the strings.
std::string& CPdfDirectDocument::page() {
    if (pages_.empty())
        NewPage();
    return pages_.back();
}

// The q opened here lasts for the whole page, and Close appends its Q. A point 72 from the top
// lands at 792 - 72 = 720 from the bottom.
void CPdfDirectDocument::NewPage() {
    // The page's own origin is its bottom left: turned over once, everything below is drawn
    // from the top left.
    pages_.emplace_back("q 1 0 0 -1 0 " + num(792) + " cm\n");
    if (scale_ != 1)
        pages_.back() += num(scale_) + " 0 0 " + num(scale_) + " 0 0 cm\n";
}

void CPdfDirectDocument::SetScale(double scale) {
    // A new page is already drawn at the scale it was begun with.
    if (scale == scale_ && !pages_.empty())
        return;
    std::string& content = page();
    // cm multiplies onto the current matrix, so the unscaled state comes back first: 0.5 after 0.8
    // would otherwise draw at 0.4. The Q has to meet the page's own q, so call this outside a Clip
    // and EndClip pair.
    content += "Q q 1 0 0 -1 0 792 cm\n";
    if (scale != 1)
        content += num(scale) + " 0 0 " + num(scale) + " 0 0 cm\n";
    scale_ = scale;
}

// Elements other than moves are written as straight lines, so the path must hold only moves and
// lines. Caps are flat and joins bevelled.
void CPdfDirectDocument::Stroke(const QPainterPath& path, double width, const QColor& colour) {
    std::string& content = page();
    content += num(width) + " w 0 J 2 j\n" + colourOf(colour, "RG");
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        content += num(e.x) + " " + num(e.y) + (e.isMoveTo() ? " m\n" : " l\n");
    }
    content += "S\n";
}

void CPdfDirectDocument::Fill(const QRectF& r, const QColor& colour) {
    page() += colourOf(colour, "rg") + num(r.x()) + " " + num(r.y()) + " " + num(r.width()) + " " +
              num(r.height()) + " re f\n";
}

void CPdfDirectDocument::Text(const PdfFontProgram& font, double size, double x, double y,
                              const QString& text, const QColor& colour) {
    if (text.isEmpty())
        return;
    // The font's address is the key and Close reads through it, so the program must live until
    // then. The size is taken after the insertion, so numbers start at 1.
    auto [it, added] = fonts_.try_emplace(&font);
    if (added)
        it->second.number = static_cast<int>(fonts_.size());
    UsedFont& used = it->second;
    const QList<quint32> glyphs = font.glyphs(text);
    std::string& content = page();
    // The page is turned over, so the text matrix flips the glyphs upright again, and y in text
    // space grows upwards.
    content += "BT\n" + colourOf(colour, "rg") + "/F" + std::to_string(used.number) + " " + num(size) +
               " Tf 1 0 0 -1 0 0 Tm\n";
    // Each glyph where Qt puts it, on a grid of 1/64 point (cut toward zero) from its design
    // advances, so that a page is drawn to the same pixels whichever code wrote it.
    auto grid = [](double at) { return static_cast<long>(at * 64); };
    const double scale = size / font.unitsPerEm();
    double advance = 0;
    long lastX = 0, lastY = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const unsigned code = font.code(glyphs[i], i < text.size() ? text[i].unicode() : 0);
        used.highest = std::max(used.highest, code);
        // The whole position is cut, not each advance, so the errors do not add up: 72.51 * 64 =
        // 4640.64 becomes 4640, which is 72.5.
        const long gx = grid(x + advance), gy = grid(y);
        appendSixtyFourths(content, gx - lastX);
        content.push_back(' ');
        // Td counts from the start of the previous glyph, not its end, hence the differences. The
        // vertical one is reversed for the flipped matrix: a first baseline at y = 100 gives -100.
        appendSixtyFourths(content, lastY - gy);
        content += " Td <";
        content += hex4(code);
        content += "> Tj\n";
        lastX = gx;
        lastY = gy;
        advance += font.advance(glyphs[i]) * scale;
    }
    content += "ET\n";
}

// W n sets the clip without painting the rectangle. The matching EndClip must come on the same
// page.
void CPdfDirectDocument::Clip(const QRectF& r) {
    page() +=
        "q " + num(r.x()) + " " + num(r.y()) + " " + num(r.width()) + " " + num(r.height()) + " re W n\n";
}

// Q also restores the old colour and line width, which is harmless because Stroke, Fill and Text
// each set what they use.
void CPdfDirectDocument::EndClip() {
    page() += "Q\n";
}

// Writes five objects numbered from first. Identity-H reads two bytes as one code, and the
// identity glyph map takes that code as the glyph's index in the subset, so the codes written by
// Text pick glyphs directly.
void CPdfDirectDocument::fontObjects(const PdfFontProgram& font, const UsedFont& used, int first,
                                     std::vector<std::size_t>& offsets, std::string& out) const {
    const PdfFontProgram::Embedding& embedded = font.embedding(used.highest);
    const std::string& name = embedded.name;
    // PDF wants these metrics in thousandths of the em: with 2048 units, an ascent of 1434 becomes
    // 700.195.
    const double perMille = 1000.0 / font.unitsPerEm();
    auto mark = [&](int number) { offsets[static_cast<std::size_t>(number)] = out.size(); };
    const int* box = font.boundingBox();

    mark(first);
    out += std::to_string(first) + " 0 obj\n<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
           " /Encoding /Identity-H /DescendantFonts [" + std::to_string(first + 1) + " 0 R] /ToUnicode " +
           std::to_string(first + 4) + " 0 R >>\nendobj\n";
    mark(first + 1);
    out += std::to_string(first + 1) + " 0 obj\n<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
           " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
           std::to_string(first + 2) + " 0 R /CIDToGIDMap /Identity /W " + embedded.widths + " >>\nendobj\n";
    mark(first + 2);
    out += std::to_string(first + 2) + " 0 obj\n<< /Type /FontDescriptor /FontName /" + name + " /Flags " +
           std::to_string(font.fixedPitch() ? 33 : 32) + " /FontBBox [" + num(box[0] * perMille) + " " +
           num(box[1] * perMille) + " " + num(box[2] * perMille) + " " + num(box[3] * perMille) +
           "] /ItalicAngle " + std::to_string(font.italicAngle()) + " /Ascent " +
           num(font.ascent() * perMille) + " /Descent " + num(font.descent() * perMille) + " /CapHeight " +
           num(font.capHeight() * perMille) + " /StemV 80 /FontFile2 " + std::to_string(first + 3) +
           " 0 R >>\nendobj\n";
    mark(first + 3);
    out += streamObject(first + 3, "/Filter /FlateDecode /Length1 " + std::to_string(embedded.programLength),
                        embedded.program);
    mark(first + 4);
    out += streamObject(first + 4, "/Filter /FlateDecode", embedded.toUnicode);
}

bool CPdfDirectDocument::Close() {
    if (fd_ < 0)
        return false;
    // 1 catalog, 2 page tree, 3 information, 4 resources, then a page and its content each, then
    // five objects per font.
    const int pages = static_cast<int>(pages_.size());
    // Two pages and one font give pages 5 and 7, contents 6 and 8 and font objects 9 to 13;
    // objects is then 14, as it counts object 0.
    const int firstFont = 5 + 2 * pages;
    const int objects = firstFont + 5 * static_cast<int>(fonts_.size());
    std::vector<std::size_t> offsets(static_cast<std::size_t>(objects), 0);
    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    auto mark = [&](int number) { offsets[static_cast<std::size_t>(number)] = out.size(); };
    mark(1);
    out += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    mark(2);
    out += "2 0 obj\n<< /Type /Pages /Kids [";
    for (int p = 0; p < pages; ++p)
        out += std::to_string(5 + 2 * p) + " 0 R ";
    out += "] /Count " + std::to_string(pages) + " >>\nendobj\n";
    mark(3);
    out += "3 0 obj\n<< /Title " + pdfString(QString::fromStdString(title_)) + " /Creator (Tessaly Data)" +
           " /CreationDate (D:" + QDateTime::currentDateTimeUtc().toString("yyyyMMddHHmmss").toStdString() +
           "Z) >>\nendobj\n";
    mark(4);
    out += "4 0 obj\n<< /ProcSet [/PDF /Text] /Font << ";
    int fontObject = firstFont;
    // The loop that writes the fonts walks the same map in the same order, so these references
    // meet their objects.
    for (const auto& [font, used] : fonts_) {
        out += "/F" + std::to_string(used.number) + " " + std::to_string(fontObject) + " 0 R ";
        fontObject += 5;
    }
    out += ">> >>\nendobj\n";
    for (int p = 0; p < pages; ++p) {
        const int number = 5 + 2 * p;
        mark(number);
        out += std::to_string(number) + " 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" +
               " /Resources 4 0 R /Contents " + std::to_string(number + 1) + " 0 R >>\nendobj\n";
        mark(number + 1);
        // At zlib's fastest level: the default level took most of a copy's time, for a file a few
        // per cent smaller.
        out += streamObject(number + 1, "/Filter /FlateDecode",
                            pdf_deflated(pages_[static_cast<std::size_t>(p)] + "Q\n", Z_BEST_SPEED));
    }
    fontObject = firstFont;
    for (const auto& [font, used] : fonts_) {
        fontObjects(*font, used, fontObject, offsets, out);
        fontObject += 5;
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects) + "\n0000000000 65535 f \n";
    for (int i = 1; i < objects; ++i) {
        char entry[24];
        // Readers find an entry by multiplication, so each must be exactly 20 bytes, including the
        // space before the line break.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[static_cast<std::size_t>(i)]);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(objects) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";

    // mkstemp gives access to the owner alone, so the mode is set before the file takes its final
    // name.
    bool ok = ::fchmod(fd_, file_newFileMode()) == 0 && file_writeAll(fd_, out.data(), out.size());
    // close runs even after a failed write, and its own error counts too. If anything fails,
    // discard removes the temporary file and an older file at path_ stays as it was.
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    ok = ok && std::rename(temp_.c_str(), path_.c_str()) == 0;
    if (ok)
        temp_.clear();
    discard();
    return ok;
}
