/*
 * Checks the conversion between single-byte Windows text and QString in both directions, and the
 * question mark for a character without a byte.
 */
#include "ansitext.h"

#include <gtest/gtest.h>

TEST(AnsiText, WindowsCodePageAtTheWidgetEdge) {
    struct Case {
        std::string ansi;
        QString text;
    };
    const Case cases[] = {
        {"Acme Ltd.", "Acme Ltd."},
        {"Caf\xE9", QString::fromUtf8("Caf\xC3\xA9")},
        {"\x80 10", QString::fromUtf8("\xE2\x82\xAC 10")},
        {"\x93Paie\x94", QString::fromUtf8("\xE2\x80\x9CPaie\xE2\x80\x9D")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui_fromAnsi(c.ansi), c.text) << c.ansi;
        EXPECT_EQ(ui_toAnsi(c.text), c.ansi) << c.ansi;
    }
    std::string every;
    // Zero is left out; bytes without a printable character must survive the round trip too.
    for (int b = 1; b < 256; ++b)
        every.push_back(static_cast<char>(b));
    EXPECT_EQ(ui_toAnsi(ui_fromAnsi(every)), every) << "every byte comes back";
    EXPECT_EQ(ui_toAnsi(QString::fromUtf8("\xE6\x97\xA5")), "?") << "outside the code page";
}
