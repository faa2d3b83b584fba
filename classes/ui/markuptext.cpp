/*
 * Splits a string into words and tags and draws or measures it word by word with a QPainter.
 * DrawMarkupText pulls tokens from Tokenizer until kEnd: a tag changes only the running style,
 * colour and position, and a word is then measured, wrapped and painted with them. Tag names are
 * found in kTags by matchTag, and fontColour reads a colour from the source at the position the
 * token remembers. The colour stack lives at file level, so calls must not overlap.
 */
#include "markuptext.h"

#include "ansitext.h"
#include "resources.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <array>
#include <cstring>
#include <optional>
#include <string>

namespace {

// One bit each, so any mix of styles is a number from 0 to 63 and can index the font cache in
// DrawMarkupText.
enum Style : int {
    kBold = 0x01,
    kItalic = 0x02,
    kUnderline = 0x04,
    kSuper = 0x08,
    kSub = 0x10,
    kStrike = 0x20
};

enum TagId { kTagB, kTagBr, kTagEm, kTagFont, kTagI, kTagP, kTagS, kTagStrong, kTagSub, kTagSup, kTagU };

struct Tag {
    const char* name;
    TagId id;
    bool breaksLine;
};

// In this order; names are tried from the end so that a longer name is always tried before a
// shorter one that begins it.
const Tag kTags[] = {
    {"b", kTagB, false},     {"br", kTagBr, true},    {"em", kTagEm, false}, {"font", kTagFont, false},
    {"i", kTagI, false},     {"p", kTagP, true},      {"s", kTagS, false},   {"strong", kTagStrong, false},
    {"sub", kTagSub, false}, {"sup", kTagSup, false}, {"u", kTagU, false},
};

// The colours pushed by font tags, shared by every call on the user-interface thread; the count
// starts at 0 in every call, the slots keep their values.
std::array<ColorRef, 8> g_colourStack{};
int g_colourCount = 0;

// Tests the characters itself instead of calling isspace, which depends on the locale and is
// undefined for negative chars. A no-break space (0xA0) is not listed, so it holds two words
// together.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Gives 0 for a character that is no hexadecimal digit, so a malformed colour still yields a
// value.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// Compares only as many characters as the table name has, ignoring case. Searching from the end
// makes "strong" and "sup" match before "s", and "br" before "b". An empty name matches nothing.
const Tag* matchTag(std::string_view name) {
    for (int i = static_cast<int>(std::size(kTags)) - 1; i >= 0; --i) {
        const Tag& tag = kTags[i];
        std::size_t length = std::strlen(tag.name);
        if (name.size() < length)
            continue;
        bool same = true;
        for (std::size_t k = 0; k < length && same; ++k)
            same = lower(name[k]) == tag.name[k];
        if (same)
            return &tag;
    }
    return nullptr;
}

// The text is a view into the caller's string and the tag points into kTags, so a token owns
// nothing and must not outlive the source.
struct Token {
    enum Kind { kWord, kOpen, kClose, kDropped, kEnd } kind = kEnd;
    std::string_view text;
    const Tag* tag = nullptr;
    std::size_t start = 0; // position of the '<' of a tag
};

class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : text_(text) {}

    // Blanks skipped before the token, counted.
    Token next(int* blanks) {
        while (pos_ < text_.size() && isBlank(text_[pos_])) {
            ++pos_;
            ++*blanks;
        }
        Token token;
        if (pos_ >= text_.size())
            return token;
        if (text_[pos_] == '<') {
            // When readTag refuses, it has left pos_ on the '<', and the code below takes it as
            // the first character of a word.
            if (readTag(token))
                return token;
        }
        token.kind = Token::kWord;
        // Steps over the first character untested: it may be a refused '<', which would otherwise
        // stop the loop at once and give an empty word for ever.
        std::size_t start = pos_++;
        while (pos_ < text_.size() && !isBlank(text_[pos_]) && text_[pos_] != '<')
            ++pos_;
        token.text = text_.substr(start, pos_ - start);
        return token;
    }

    void skipBlanks() {
        while (pos_ < text_.size() && isBlank(text_[pos_]))
            ++pos_;
    }

private:
    // Moves pos_ only when it returns true, so a refusal lets next read the same characters as a
    // word. "</xyz>" gives kDropped, while "<xyz>" is refused and shows as text.
    bool readTag(Token& token) {
        std::size_t start = pos_;
        std::size_t p = pos_ + 1;
        bool closing = p < text_.size() && text_[p] == '/';
        if (closing)
            ++p;
        std::size_t nameStart = p;
        while (p < text_.size() && !isBlank(text_[p]) && text_[p] != '<' && text_[p] != '>')
            ++p;
        const Tag* tag = matchTag(text_.substr(nameStart, p - nameStart));
        if (tag == nullptr) {
            if (!closing)
                return false;
            // A closing tag of a name not in the table disappears.
            if (p < text_.size() && text_[p] == '>')
                ++p;
            token.kind = Token::kDropped;
            pos_ = p;
            return true;
        }
        // Only an opening font tag may carry attributes. It runs up to '>', and a '<' or the end
        // of the text also ends it, without being consumed.
        if (tag->id == kTagFont && !closing) {
            while (p < text_.size() && text_[p] != '>' && text_[p] != '<')
                ++p;
            if (p < text_.size() && text_[p] == '>')
                ++p;
        } else {
            // The other tags need '>' straight after the name, so "<b >" is refused and stays
            // text.
            if (p >= text_.size() || text_[p] != '>')
                return false;
            ++p;
        }
        token.kind = closing ? Token::kClose : Token::kOpen;
        token.tag = tag;
        token.start = start;
        token.text = text_.substr(start, p - start);
        pos_ = p;
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// The colour of "<font color=#RRGGBB>", read as the renderer always has: "color=" exactly six
// characters after the '<', an optional quote and '#', then six hexadecimal digits.
bool fontColour(std::string_view text, std::size_t tagStart, QColor* colour) {
    // "<font " is six characters long. In "<font color=#FF0000>" at the start of the text,
    // "color=" is matched at 6 to 11, '#' is skipped at 12, and the digits at 13 to 18 give red 15
    // * 16 + 15 = 255, green 0 and blue 0.
    std::size_t at = tagStart + 6;
    const char* attribute = "color=";
    for (std::size_t k = 0; k < 6; ++k)
        if (at + k >= text.size() || lower(text[at + k]) != attribute[k])
            return false;
    at += 6;
    if (at < text.size() && (text[at] == '\'' || text[at] == '"'))
        ++at;
    if (at < text.size() && text[at] == '#')
        ++at;
    // Digits cut off by the end of the text stay 0.
    int digits[6] = {0, 0, 0, 0, 0, 0};
    for (std::size_t k = 0; k < 6 && at + k < text.size(); ++k)
        digits[k] = hexDigit(text[at + k]);
    *colour = QColor(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5]);
    return true;
}

Qt::Alignment horizontalAlignment(unsigned format) {
    // DT_RIGHT wins when both bits are set. DT_LEFT is 0 and cannot be tested, so it is what
    // remains.
    if (format & DT_RIGHT)
        return Qt::AlignRight;
    if (format & DT_CENTER)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

} // namespace

int DrawMarkupText(QPainter* painter, const char* text, int length, QRect* rect, unsigned format) {
    if (painter == nullptr || text == nullptr)
        return 0;
    // Any negative length means zero-terminated. The view copies nothing, so the text must stay in
    // place during the call.
    std::string_view source(text, length < 0 ? std::strlen(text) : static_cast<std::size_t>(length));
    format = (format & ~DT_TABSTOP) | DT_NOPREFIX;
    const bool measuring = format & DT_CALCRECT;
    const bool singleLine = format & DT_SINGLELINE;
    const bool wordBreak = format & DT_WORDBREAK;
    g_colourCount = 0;

    QPaintDevice* device = painter->device();
    int left = rect ? rect->left() : 0;
    int top = rect ? rect->top() : 0;
    // QRect::right() is the last column inside the rectangle, hence + 1: left 10 and width 100
    // give right() 109, right 110 and a line width of 100.
    int right = rect ? rect->right() + 1 : (device ? device->width() : 0);
    int lineWidth = std::max(0, right - left);

    const QFont baseFont = painter->font();
    const QPen basePen = painter->pen();
    std::array<std::optional<QFont>, 64> fonts;
    fonts[0] = baseFont;
    // Builds the font of a style mix on first use and keeps it for the rest of the call. Slot 0 is
    // the painter's own font, unchanged.
    auto fontFor = [&](int style) -> const QFont& {
        auto& slot = fonts[static_cast<std::size_t>(style)];
        if (!slot) {
            QFont font = baseFont;
            font.setBold(style & kBold);
            font.setItalic(style & kItalic);
            font.setUnderline(style & kUnderline);
            font.setStrikeOut(style & kStrike);
            // Superscript and subscript take 7/10 of the size, 14 for a 20 pixel font. pixelSize()
            // is -1 for a font set in points, so that case scales the point size.
            if (style & (kSuper | kSub)) {
                if (baseFont.pixelSize() > 0)
                    font.setPixelSize(std::max(1, baseFont.pixelSize() * 7 / 10));
                else
                    font.setPointSizeF(baseFont.pointSizeF() * 7 / 10);
            }
            slot = font;
        }
        return *slot;
    };

    // The height DrawText gives the two characters "\xC5y": the font's full line height.
    const int lineHeight = QFontMetrics(baseFont, device).height();
    QColor colour = basePen.color();
    int style = 0;
    // No style has this value, so the first word always sets the font and the blank's width.
    int lastStyle = -1;
    int blankWidth = 0;
    int x = 0, y = 0, widest = 0;
    int blanks = 0;
    bool preceded = false;
    bool first = true;

    Tokenizer tokens(source);
    for (;;) {
        int before = blanks;
        Token token = tokens.next(&blanks);
        if (token.kind == Token::kEnd)
            break;
        // Blanks may come before a tag rather than before the word itself, so the flag is carried
        // over inline tags until a word uses it.
        preceded = preceded || blanks > before;
        bool firstToken = first;
        first = false;
        if (token.kind == Token::kDropped)
            continue;
        if (token.kind == Token::kOpen || token.kind == Token::kClose) {
            bool open = token.kind == Token::kOpen;
            const Tag& tag = *token.tag;
            switch (tag.id) {
            case kTagB:
            case kTagStrong:
                // A style is a flag and not a depth: the first closing tag ends it, however many
                // opening tags came before.
                style = open ? style | kBold : style & ~kBold;
                break;
            case kTagI:
            case kTagEm:
                style = open ? style | kItalic : style & ~kItalic;
                break;
            case kTagU:
                style = open ? style | kUnderline : style & ~kUnderline;
                break;
            case kTagS:
                style = open ? style | kStrike : style & ~kStrike;
                break;
            case kTagSub:
                style = open ? style | kSub : style & ~kSub;
                break;
            case kTagSup:
                style = open ? style | kSuper : style & ~kSuper;
                break;
            case kTagBr:
                if (open && !singleLine) {
                    x = 0;
                    y += lineHeight;
                }
                break;
            case kTagP:
                if (open && !singleLine) {
                    // A paragraph moves down one and a half lines, 24 for a line height of 16,
                    // unless it is the very first token, which would leave a gap at the top.
                    if (!firstToken)
                        y += lineHeight * 3 / 2;
                    x = 0;
                }
                break;
            case kTagFont:
                if (open) {
                    QColor next;
                    if (fontColour(source, token.start, &next)) {
                        // The colour in force is saved before the new one replaces it, so the
                        // closing tag can bring it back. The test keeps the push inside the array.
                        if (g_colourCount < static_cast<int>(g_colourStack.size()))
                            g_colourStack[static_cast<std::size_t>(g_colourCount++)] =
                                rgbColor(colour.red(), colour.green(), colour.blue());
                        colour = next;
                    }
                } else if (g_colourCount > 0) {
                    colour = ui_qcolor(g_colourStack[static_cast<std::size_t>(--g_colourCount)]);
                } else {
                    colour = ui_qcolor(g_colourStack[0]);
                }
                break;
            }
            if (tag.breaksLine) {
                // Blanks around a line break give no indent on the new line.
                tokens.skipBlanks();
                preceded = false;
            } else if (preceded) {
                // A blank already came before the tag, so those after it are dropped: "a <b> c"
                // gets one blank's width and not two.
                tokens.skipBlanks();
            }
            continue;
        }

        // A word.
        if (style != lastStyle) {
            painter->setFont(fontFor(style));
            blankWidth = QFontMetrics(painter->font(), device).horizontalAdvance(QLatin1Char(' '));
            lastStyle = style;
        }
        QString word = ui_fromAnsi(std::string(token.text));
        QFontMetrics metrics(painter->font(), device);
        int wordWidth = metrics.horizontalAdvance(word);
        // A word wider than the line widens it for the rest of the call, so the word is not cut
        // off and later lines may use the new width too.
        if (wordWidth > lineWidth)
            lineWidth = wordWidth;
        if (preceded)
            x += std::max(1, blanks) * blankWidth;
        // Wraps only where a blank stood, so "a<b>b</b>" stays together. With a line width of 100,
        // x at 75 after the blank and a word of 40, 115 is too wide: the word goes to x 0 of the
        // next line and the blank vanishes.
        if (wordBreak && preceded && x + wordWidth > lineWidth) {
            x = 0;
            y += lineHeight;
        }
        if (!measuring) {
            // A negative top stacks the lines upwards: top -10 and line height 16 put the first
            // line at -26 to -11 and the next one above it. The - 1 terms are there because QRect
            // corners are inclusive.
            QRect box = top < 0 ? QRect(QPoint(left + x, top - y - lineHeight),
                                        QPoint(left + lineWidth - 1, top - y - 1))
                                : QRect(QPoint(left + x, top + y),
                                        QPoint(left + lineWidth - 1, top + y + lineHeight - 1));
            // The smaller subscript font sits at the bottom of the line, and DT_VCENTER does not
            // move it.
            Qt::Alignment vertical = (style & kSub) ? Qt::AlignBottom : Qt::AlignTop;
            if ((format & DT_VCENTER) && !(style & kSub))
                vertical = Qt::AlignVCenter;
            painter->setPen(colour);
            // The blank before an underlined word is drawn by itself so that the underline runs
            // through it. At the start of a wrapped line x is 0 and there is no gap to draw.
            if (preceded && (style & kUnderline) && x >= blankWidth) {
                QRect gap = box;
                gap.setLeft(box.left() - blankWidth);
                painter->drawText(gap, int(horizontalAlignment(format) | vertical | Qt::TextSingleLine), " ");
            }
            painter->drawText(box, int(horizontalAlignment(format) | vertical | Qt::TextSingleLine), word);
        }
        x += wordWidth;
        widest = std::max(widest, x);
        preceded = false;
        blanks = 0;
    }

    painter->setFont(baseFont);
    painter->setPen(basePen);
    // Edges are inclusive again: top 0, y 16 and line height 16 set the bottom to 31, a height of
    // 32.
    if (measuring && rect) {
        rect->setRight(rect->left() + widest - 1);
        if (rect->top() < 0)
            rect->setBottom(rect->top() - y - lineHeight - 1);
        else
            rect->setBottom(rect->top() + y + lineHeight - 1);
    }
    return y;
}
