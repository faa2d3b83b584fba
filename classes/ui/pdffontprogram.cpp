/*
 * Loads a font's TrueType tables once per thread, numbers its glyphs as documents draw them, and
 * builds the reduced font that a PDF embeds. A caller gets a program from of, turns text into
 * glyphs, asks code for each glyph's number, and finally passes the highest number to embedding.
 * That call produces the widths, the subset font and the character map, and keeps them for the
 * next document. The const methods change the numbering and the kept subsets without a lock, so a
 * program must stay on the thread that got it.
 */
#include "pdffontprogram.h"

#include <QHash>
#include <charconv>
#include <memory>
#include <vector>
#include <zlib.h>

namespace {

// TrueType numbers are big-endian. A read past the end gives 0, so a short table yields zeros.
unsigned read16(const std::string& t, std::size_t at) {
    if (at + 2 > t.size())
        return 0;
    return (static_cast<unsigned char>(t[at]) << 8) | static_cast<unsigned char>(t[at + 1]);
}

int readSigned16(const std::string& t, std::size_t at) {
    return static_cast<int16_t>(read16(t, at));
}

std::uint32_t read32(const std::string& t, std::size_t at) {
    return (static_cast<std::uint32_t>(read16(t, at)) << 16) | read16(t, at + 2);
}

void put16(std::string& t, unsigned v) {
    t.push_back(static_cast<char>((v >> 8) & 0xFF));
    t.push_back(static_cast<char>(v & 0xFF));
}

void put32(std::string& t, std::uint32_t v) {
    put16(t, v >> 16);
    put16(t, v & 0xFFFF);
}

void set32(std::string& t, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        t[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// Adds big-endian 32-bit words modulo 2^32, filling a short last word with zeros: the bytes 01 02
// 03 04 05 give 0x01020304 + 0x05000000 = 0x06020304.
std::uint32_t checksum(const std::string& t, std::size_t from, std::size_t length) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < length; i += 4) {
        std::uint32_t word = 0;
        for (std::size_t j = 0; j < 4; ++j)
            word = (word << 8) |
                   (from + i + j < t.size() && i + j < length ? static_cast<unsigned char>(t[from + i + j])
                                                              : 0u);
        sum += word;
    }
    return sum;
}

// The PostScript name (name 6) of the font's naming table, Macintosh Roman or Windows UTF-16.
std::string postscriptNameOf(const std::string& names) {
    unsigned count = read16(names, 2);
    unsigned strings = read16(names, 4);
    for (unsigned i = 0; i < count; ++i) {
        std::size_t record = 6 + 12 * i;
        unsigned platform = read16(names, record), nameId = read16(names, record + 6);
        unsigned length = read16(names, record + 8), offset = read16(names, record + 10);
        if (nameId != 6 || strings + offset + length > names.size())
            continue;
        std::string out;
        if (platform == 1) {
            out = names.substr(strings + offset, length);
        } else if (platform == 3) {
            for (unsigned j = 0; j + 1 < length; j += 2)
                out.push_back(static_cast<char>(read16(names, strings + offset + j) & 0x7F));
        } else {
            continue;
        }
        std::string plain;
        // The name is written after a slash in the PDF, where a space or a delimiter would end it
        // early, so such characters are dropped.
        for (char c : out)
            if (c > ' ' && c < 0x7F && c != '/' && c != '(' && c != ')' && c != '[' && c != ']' && c != '<' &&
                c != '>' && c != '{' && c != '}' && c != '%')
                plain.push_back(c);
        if (!plain.empty())
            return plain;
    }
    return {};
}

} // namespace

std::string pdf_deflated(const std::string& bytes, int level) {
    // compressBound is the worst case, so one call is enough; compress2 then sets size to the
    // length really used.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), level) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

const PdfFontProgram* PdfFontProgram::of(const QFont& font) {
    // Reading a font's tables and setting up its glyphs is the cost every document paid again;
    // each thread keeps its own, as it keeps its raw fonts.
    static thread_local auto* cache = new QHash<QString, std::shared_ptr<PdfFontProgram>>;
    // One fixed size gives all sizes of a style the same key. The cache is not deleted and holds
    // each program by pointer, so the address returned stays valid when the hash grows, and
    // documents can use it as a key.
    QFont style(font);
    style.setPointSizeF(12);
    const QString key = style.key();
    auto it = cache->find(key);
    if (it == cache->end()) {
        auto program = std::shared_ptr<PdfFontProgram>(new PdfFontProgram);
        // A failed load is kept as null, so the font is not tried again on every call.
        if (!program->load(style))
            program.reset();
        it = cache->insert(key, program);
    }
    return it->get();
}

bool PdfFontProgram::load(const QFont& font) {
    QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return false;
    for (const char* tag :
         {"head", "hhea", "hmtx", "maxp", "loca", "glyf", "cvt ", "fpgm", "prep", "name", "OS/2", "post"}) {
        QByteArray bytes = raw.fontTable(tag);
        if (!bytes.isEmpty())
            tables_[tag] = bytes.toStdString();
    }
    // Fonts with other outlines, such as CFF, lack glyf and loca and are refused here. The
    // remaining tables are optional.
    for (const char* needed : {"head", "hhea", "hmtx", "maxp", "loca", "glyf"})
        if (!tables_.count(needed))
            return false;
    const std::string& head = tables_["head"];
    const std::string& hhea = tables_["hhea"];
    // These sizes cover the fixed positions read below and also those subset overwrites without a
    // check, such as bytes 34 and 35 of hhea.
    if (head.size() < 54 || hhea.size() < 36 || tables_["maxp"].size() < 6)
        return false;
    unitsPerEm_ = static_cast<int>(read16(head, 18));
    for (int i = 0; i < 4; ++i)
        bbox_[i] = readSigned16(head, 36 + 2 * i);
    longOffsets_ = readSigned16(head, 50) == 1;
    glyphCount_ = static_cast<int>(read16(tables_["maxp"], 4));
    horizontalMetrics_ = static_cast<int>(read16(hhea, 34));
    ascent_ = readSigned16(hhea, 4);
    descent_ = readSigned16(hhea, 6);
    capHeight_ = ascent_;
    // The capital height exists only from version 2 of the OS/2 table; otherwise the ascent stands
    // in.
    if (auto os2 = tables_.find("OS/2");
        os2 != tables_.end() && read16(os2->second, 0) >= 2 && os2->second.size() >= 90)
        capHeight_ = readSigned16(os2->second, 88);
    if (auto post = tables_.find("post"); post != tables_.end() && post->second.size() >= 16) {
        // The angle is a 16.16 fixed-point number, and only its upper half, the whole degrees, is
        // read.
        italicAngle_ = readSigned16(post->second, 4);
        fixedPitch_ = read32(post->second, 12) != 0;
    }
    // loca holds one entry more than there are glyphs, because a glyph ends where the next one
    // starts.
    const std::size_t locaEntries = tables_["loca"].size() / (longOffsets_ ? 4 : 2);
    if (unitsPerEm_ <= 0 || glyphCount_ <= 0 || horizontalMetrics_ <= 0 ||
        locaEntries < static_cast<std::size_t>(glyphCount_) + 1 ||
        tables_["hmtx"].size() < static_cast<std::size_t>(horizontalMetrics_) * 4)
        return false;
    for (int i = 0; i < horizontalMetrics_; ++i)
        advances_.push_back(static_cast<int>(read16(tables_["hmtx"], 4 * static_cast<std::size_t>(i))));
    if (auto names = tables_.find("name"); names != tables_.end())
        postscriptName_ = postscriptNameOf(names->second);
    if (postscriptName_.empty())
        postscriptName_ = font.family().remove(' ').toStdString();
    raw_ = raw;
    return true;
}

QList<quint32> PdfFontProgram::glyphs(const QString& text) const {
    return raw_.glyphIndexesForString(text);
}

int PdfFontProgram::advance(quint32 glyph) const {
    // Glyphs past the last full metric share its advance, as fixed-pitch fonts often store it:
    // with 3 metrics, glyph 500 uses advances_[2]. load makes sure the list is not empty.
    return advances_[std::min<std::size_t>(glyph, advances_.size() - 1)];
}

std::string PdfFontProgram::glyphBytes(quint32 glyph) const {
    if (glyph >= static_cast<quint32>(glyphCount_))
        return {};
    const std::string& loca = tables_.at("loca");
    const std::string& glyf = tables_.at("glyf");
    // Short offsets are stored halved, so an entry of 150 means byte 300. Equal offsets mean a
    // glyph without an outline, such as a space, and give empty bytes.
    std::size_t from = longOffsets_ ? read32(loca, 4 * glyph) : 2u * read16(loca, 2 * glyph);
    std::size_t to = longOffsets_ ? read32(loca, 4 * (glyph + 1)) : 2u * read16(loca, 2 * (glyph + 1));
    if (to <= from || to > glyf.size())
        return {};
    return glyf.substr(from, to - from);
}

// A composite glyph's parts get the numbers they have in the subset, added after the glyphs
// drawn when they are not among them.
std::string PdfFontProgram::subset(std::vector<quint32> order) const {
    std::map<quint32, unsigned> number;
    for (std::size_t i = 0; i < order.size(); ++i)
        number.emplace(order[i], static_cast<unsigned>(i));
    std::vector<std::string> glyphs;
    // order may grow inside the loop, so added parts are visited too, including parts that are
    // composites themselves. They come after the glyphs passed in, whose codes therefore stay as
    // documents wrote them.
    for (std::size_t i = 0; i < order.size(); ++i) {
        std::string bytes = glyphBytes(order[i]);
        // A negative contour count marks a composite, whose parts follow the 10-byte header. The
        // starting flags only let the loop in; after that, bit 0x20 says whether another part
        // follows.
        if (bytes.size() >= 10 && readSigned16(bytes, 0) < 0) {
            std::size_t at = 10;
            for (unsigned flags = 0x20; (flags & 0x20) && at + 4 <= bytes.size();) {
                flags = read16(bytes, at);
                const quint32 part = read16(bytes, at + 2);
                auto [it, added] = number.emplace(part, static_cast<unsigned>(order.size()));
                if (added)
                    order.push_back(part);
                bytes[at + 2] = static_cast<char>((it->second >> 8) & 0xFF);
                bytes[at + 3] = static_cast<char>(it->second & 0xFF);
                // A part's length depends on its flags: 0x0023 means word arguments and no scale,
                // so the next part begins 4 + 4 = 8 bytes further on.
                at += 4 + ((flags & 0x0001) ? 4 : 2);
                if (flags & 0x0008)
                    at += 2;
                else if (flags & 0x0040)
                    at += 4;
                else if (flags & 0x0080)
                    at += 8;
            }
        }
        glyphs.push_back(std::move(bytes));
    }
    const std::string& hmtxIn = tables_.at("hmtx");
    std::string glyf, loca, hmtx;
    for (std::size_t i = 0; i < order.size(); ++i) {
        put32(loca, static_cast<std::uint32_t>(glyf.size()));
        glyf += glyphs[i];
        // Padding each glyph to four bytes keeps the offsets aligned: 13 bytes become 16.
        glyf.resize((glyf.size() + 3) & ~std::size_t(3), '\0');
        // A glyph past the font's metrics has the last advance and its own side bearing after them.
        const quint32 g = order[i];
        const std::size_t bearing = g < static_cast<quint32>(horizontalMetrics_)
                                        ? 4 * std::size_t(g) + 2
                                        : 4 * std::size_t(horizontalMetrics_) + 2 * (g - horizontalMetrics_);
        put16(hmtx, static_cast<unsigned>(advance(g)));
        put16(hmtx, read16(hmtxIn, bearing));
    }
    put32(loca, static_cast<std::uint32_t>(glyf.size()));
    std::string hhea = tables_.at("hhea");
    // Each glyph in the subset gets a full metric, so the metric count here and the glyph count in
    // maxp are the same.
    hhea[34] = static_cast<char>((order.size() >> 8) & 0xFF);
    hhea[35] = static_cast<char>(order.size() & 0xFF);
    std::string maxp = tables_.at("maxp");
    maxp[4] = static_cast<char>((order.size() >> 8) & 0xFF);
    maxp[5] = static_cast<char>(order.size() & 0xFF);
    std::string head = tables_.at("head");
    // The adjustment field must be zero while the checksums are taken; the last step fills it in.
    set32(head, 8, 0);
    head[50] = 0;
    head[51] = 1; // long offsets
    // The map sorts by tag, as the table directory requires. The character table is left out,
    // since the PDF picks glyphs by index.
    std::map<std::string, const std::string*> out;
    for (const char* tag : {"cvt ", "fpgm", "prep"})
        if (auto it = tables_.find(tag); it != tables_.end())
            out[tag] = &it->second;
    out["head"] = &head;
    out["hhea"] = &hhea;
    out["hmtx"] = &hmtx;
    out["maxp"] = &maxp;
    out["glyf"] = &glyf;
    out["loca"] = &loca;

    const unsigned count = static_cast<unsigned>(out.size());
    unsigned power = 1, selector = 0;
    // The directory header wants the largest power of two within the count: 9 tables give 8 and 3,
    // so the fields are 128, 3 and 16.
    while (power * 2 <= count)
        power *= 2, ++selector;
    std::string font;
    put32(font, 0x00010000);
    put16(font, count);
    put16(font, power * 16);
    put16(font, selector);
    put16(font, count * 16 - power * 16);
    std::size_t offset = 12 + 16 * count;
    std::size_t headAt = 0;
    for (const auto& [tag, bytes] : out) {
        font += tag;
        put32(font, checksum(*bytes, 0, bytes->size()));
        put32(font, static_cast<std::uint32_t>(offset));
        put32(font, static_cast<std::uint32_t>(bytes->size()));
        if (tag == "head")
            headAt = offset;
        // The directory gives the unpadded length, but offsets advance by the padded one, exactly
        // as the next loop pads the data.
        offset += (bytes->size() + 3) & ~std::size_t(3);
    }
    for (const auto& [tag, bytes] : out) {
        font += *bytes;
        font.resize((font.size() + 3) & ~std::size_t(3), '\0');
    }
    set32(font, headAt + 8, 0xB1B0AFBAu - checksum(font, 0, font.size()));
    return font;
}

// Glyph 0 keeps code 0, which order_ holds from the start. A new glyph takes the next free code,
// and a known one keeps its code and the character it was first drawn for. order_ and characters_
// must grow together, because embedding indexes both by code.
unsigned PdfFontProgram::code(quint32 glyph, char16_t character) const {
    if (glyph == 0)
        return 0;
    auto [it, added] = codes_.try_emplace(glyph, static_cast<unsigned>(order_.size()));
    if (added) {
        order_.push_back(glyph);
        characters_.push_back(character);
    }
    return it->second;
}

const PdfFontProgram::Embedding& PdfFontProgram::embedding(unsigned highest) const {
    highest = std::min<unsigned>(highest, static_cast<unsigned>(order_.size()) - 1);
    auto it = embeddings_.find(highest);
    if (it != embeddings_.end())
        return it->second;
    // Clearing limits the memory used but ends the life of every reference returned before, so a
    // caller must finish with one before asking for another.
    if (embeddings_.size() >= 64)
        embeddings_.clear();
    const std::vector<quint32> glyphs(order_.begin(), order_.begin() + highest + 1);
    Embedding e;
    // Six capitals naming the subset, the same for the same glyphs.
    std::uint32_t hash = 2166136261u;
    for (quint32 g : glyphs)
        hash = (hash ^ g) * 16777619u;
    for (int i = 0; i < 6; ++i, hash /= 26)
        e.name.push_back(static_cast<char>('A' + hash % 26));
    e.name += "+" + postscriptName_;

    // The leading 0 is the first code and the widths follow in order: 1229 of 2048 units becomes
    // 600.098. Parts added by subset need no width, as no text draws them by code.
    e.widths = "[0 [";
    for (quint32 g : glyphs) {
        char buffer[32];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, advance(g) * 1000.0 / unitsPerEm_,
                                       std::chars_format::fixed, 3);
        e.widths.append(buffer, ec == std::errc() ? end : buffer);
        e.widths.push_back(' ');
    }
    e.widths += "]]";

    const std::string font = subset(glyphs);
    e.programLength = font.size();
    e.program = pdf_deflated(font, Z_DEFAULT_COMPRESSION);

    static const char digits[] = "0123456789ABCDEF";
    auto hex4 = [](unsigned v) {
        return std::string{digits[(v >> 12) & 15], digits[(v >> 8) & 15], digits[(v >> 4) & 15],
                           digits[v & 15]};
    };
    std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A block may hold at most 100 entries, so highest = 250 gives blocks of 100, 100 and 50. Code
    // 0 stands for no character and is skipped.
    for (unsigned from = 1; from <= highest; from += 100) {
        const unsigned to = std::min(highest, from + 99);
        cmap += std::to_string(to - from + 1) + " beginbfchar\n";
        for (unsigned c = from; c <= to; ++c)
            cmap += "<" + hex4(c) + "> <" + hex4(characters_[c]) + ">\n";
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    e.toUnicode = pdf_deflated(cmap, Z_DEFAULT_COMPRESSION);
    return embeddings_.emplace(highest, std::move(e)).first->second;
}
