/*
 * Folds letter case by fixed ranges and four extra letter pairs, so a result depends on nothing
 * but the text. Byte texts go through folded and QString texts through foldedQt; each runs a
 * one-character fold over its own copy, so length and positions are kept. The byte compares are
 * built on the lower-case fold, and the equality, prefix and suffix tests all end in
 * text_compareNoCase. No state is kept and calls may come in any order.
 */
#include "textcase.h"

#include <QString>

#include <algorithm>

namespace {

// Š, Œ, Ž and Ÿ: the upper-case letters of 0x80-0x9F, and their lower-case partners.
constexpr unsigned char kHighUpper[] = {0x8A, 0x8C, 0x8E, 0x9F};
// Index i here is the partner of index i in kHighUpper, so both must keep the same order. The last
// pair joins 0x9F to 0xFF, which the plain 0x20 distance can't reach.
constexpr unsigned char kHighLower[] = {0x9A, 0x9C, 0x9E, 0xFF};
// The same four pairs in Unicode.
constexpr char16_t kHighUpperQt[] = {0x0160, 0x0152, 0x017D, 0x0178};
constexpr char16_t kHighLowerQt[] = {0x0161, 0x0153, 0x017E, 0x00FF};

bool latinUpper(unsigned b) {
    return b >= 0xC0 && b <= 0xDE && b != 0xD7;
}
// 0xFF is left out: minus 0x20 it would become 0xDF, the sharp s. The pair table handles it
// instead.
bool latinLower(unsigned b) {
    return b >= 0xE0 && b <= 0xFE && b != 0xF7;
}

template <typename Fold> std::string folded(std::string_view text, Fold fold) {
    std::string out(text);
    for (char& c : out)
        c = fold(c);
    return out;
}

template <typename Fold> QString foldedQt(const QString& text, Fold fold) {
    QString out = text;
    for (QChar& ch : out)
        ch = QChar(fold(ch.unicode()));
    return out;
}

// Works on single UTF-16 units; surrogates match no branch and pass unchanged.
char16_t upperUnicode(char16_t u) {
    if (u < 0x80)
        return static_cast<unsigned char>(text_upperAscii(static_cast<char>(u)));
    if (latinLower(u))
        return static_cast<char16_t>(u - 0x20);
    for (int i = 0; i < 4; ++i)
        if (u == kHighLowerQt[i])
            return kHighUpperQt[i];
    return u;
}

char16_t lowerUnicode(char16_t u) {
    if (u < 0x80)
        return static_cast<unsigned char>(text_lowerAscii(static_cast<char>(u)));
    if (latinUpper(u))
        return static_cast<char16_t>(u + 0x20);
    for (int i = 0; i < 4; ++i)
        if (u == kHighUpperQt[i])
            return kHighLowerQt[i];
    return u;
}

} // namespace

char text_upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char text_lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string text_upperAsciiCopy(std::string_view text) {
    return folded(text, text_upperAscii);
}

std::string text_lowerAsciiCopy(std::string_view text) {
    return folded(text, text_lowerAscii);
}

char text_upperLetter(char c) {
    // The unsigned step matters where char is signed: 0xE9 would otherwise be negative and miss
    // the ranges below.
    const unsigned b = static_cast<unsigned char>(c);
    if (b < 0x80)
        return text_upperAscii(c);
    if (latinLower(b))
        return static_cast<char>(b - 0x20);
    for (int i = 0; i < 4; ++i)
        if (b == kHighLower[i])
            return static_cast<char>(kHighUpper[i]);
    return c;
}

char text_lowerLetter(char c) {
    const unsigned b = static_cast<unsigned char>(c);
    if (b < 0x80)
        return text_lowerAscii(c);
    if (latinUpper(b))
        return static_cast<char>(b + 0x20);
    for (int i = 0; i < 4; ++i)
        if (b == kHighUpper[i])
            return static_cast<char>(kHighLower[i]);
    return c;
}

std::string text_upperCopy(std::string_view text) {
    return folded(text, text_upperLetter);
}

std::string text_lowerCopy(std::string_view text) {
    return folded(text, text_lowerLetter);
}

int text_compareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = static_cast<unsigned char>(text_lowerLetter(a[i]));
        const int y = static_cast<unsigned char>(text_lowerLetter(b[i]));
        if (x != y)
            return x - y;
    }
    // When the common part is equal the shorter text comes first: "Ab" against "abc" gives -1.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool text_equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && text_compareNoCase(a, b) == 0;
}

bool text_startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text_equalNoCase(text.substr(0, prefix.size()), prefix);
}

bool text_endsWithNoCase(std::string_view text, std::string_view end) {
    // The size test must come first: for an end longer than the text the subtraction would wrap
    // and substr would throw.
    return text.size() >= end.size() && text_equalNoCase(text.substr(text.size() - end.size()), end);
}

QString text_upperQt(const QString& text) {
    return foldedQt(text, upperUnicode);
}

QString text_lowerQt(const QString& text) {
    return foldedQt(text, lowerUnicode);
}

int text_compareNoCaseQt(const QString& a, const QString& b) {
    return QString::compare(text_lowerQt(a), text_lowerQt(b), Qt::CaseSensitive);
}
