/*
 * Converts between Windows-1252 bytes and QString one character at a time, both ways through the
 * kHigh table, so every byte text survives the trip to QString and back.
 */
#include "ansitext.h"

namespace {

// 0x80 to 0x9F of Windows-1252; 0 marks the five unassigned bytes, kept as C1 controls.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

QString ui_fromAnsi(const std::string& text) {
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (unsigned char c : text) {
        char16_t u = c;
        if (c >= 0x80 && c <= 0x9F && kHigh[c - 0x80])
            u = kHigh[c - 0x80];
        out.append(QChar(u));
    }
    return out;
}

std::string ui_toAnsi(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar ch : text) {
        char16_t u = ch.unicode();
        // This test has to come before the table search: a NUL character would otherwise match the
        // zero entries there.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        char mapped = '?';
        // U+0081 finds its zero entry and gives 0x81, but U+0080 gives '?', as does any character
        // outside the code page.
        for (int i = 0; i < 32; ++i)
            if (kHigh[i] == u || (kHigh[i] == 0 && u == 0x80 + i))
                mapped = static_cast<char>(0x80 + i);
        out.push_back(mapped);
    }
    return out;
}
