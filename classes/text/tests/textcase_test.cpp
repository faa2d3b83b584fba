/*
 * Checks case folding and caseless comparison while a Turkish locale is active, for byte strings
 * and for QString. The fixture switches the locale before each test and skips the test where that
 * locale is not installed. The tables set a fold for all letters of the code page beside one for
 * ASCII only, and then check that compare, equal, starts-with and ends-with agree with such
 * folding.
 */
#include "textcase.h"

#include "localeswitch.h"

#include <QString>
#include <gtest/gtest.h>

#include <string>

// Every case under a Turkish locale, where the C library's toupper leaves 'i' alone.
class TextCase : public ::testing::Test {
protected:
    // Without the locale the tests would prove nothing about it, so they are skipped and not
    // passed. A skip in SetUp also keeps the test body from running.
    void SetUp() override {
        if (!turkish.active())
            GTEST_SKIP() << "the locale tr_TR.UTF-8 is not generated here (scripts/install-deps generates it)";
    }
    // Being a member, it is constructed before SetUp asks for its state and lives until the test
    // is over.
    LocaleSwitch turkish{kTurkishLocale};
};

TEST_F(TextCase, CodePageLettersFoldByTheirOwnTableUnderATurkishLocale) {
    struct Case {
        const char* name;
        // The first pair folds every letter of the code page, the second pair A to Z only, which
        // shows in the rows where the two differ.
        std::string text, upper, lower, upperAscii, lowerAscii;
    };
    // Most capitals lie 0x20 below their small letter, but \xff pairs with \x9f, and \xd7 and \xf7
    // are signs though 0x20 apart. In the last row the code page fold turns the lead byte \xc4
    // into \xe4 and so breaks the UTF-8, which the ASCII fold leaves whole.
    const Case cases[] = {
        {"the i's", "iI", "II", "ii", "II", "ii"},
        {"a name", "Prince Edward Island", "PRINCE EDWARD ISLAND", "prince edward island",
         "PRINCE EDWARD ISLAND", "prince edward island"},
        {"ASCII with digits and signs", "qor-inv_cl 09@[`{~", "QOR-INV_CL 09@[`{~", "qor-inv_cl 09@[`{~",
         "QOR-INV_CL 09@[`{~", "qor-inv_cl 09@[`{~"},
        {"accented letters", "\xe9\xe8\xe7\xe0\xee\xef\xf4\xfb\xfe\xc9\xc8\xc7\xc0\xce\xcf\xd4\xdb\xde",
         "\xc9\xc8\xc7\xc0\xce\xcf\xd4\xdb\xde\xc9\xc8\xc7\xc0\xce\xcf\xd4\xdb\xde",
         "\xe9\xe8\xe7\xe0\xee\xef\xf4\xfb\xfe\xe9\xe8\xe7\xe0\xee\xef\xf4\xfb\xfe",
         "\xe9\xe8\xe7\xe0\xee\xef\xf4\xfb\xfe\xc9\xc8\xc7\xc0\xce\xcf\xd4\xdb\xde",
         "\xe9\xe8\xe7\xe0\xee\xef\xf4\xfb\xfe\xc9\xc8\xc7\xc0\xce\xcf\xd4\xdb\xde"},
        {"the letters of 0x80-0x9F", "\x8a\x9a\x8c\x9c\x8e\x9e\x9f\xff", "\x8a\x8a\x8c\x8c\x8e\x8e\x9f\x9f",
         "\x9a\x9a\x9c\x9c\x9e\x9e\xff\xff", "\x8a\x9a\x8c\x9c\x8e\x9e\x9f\xff",
         "\x8a\x9a\x8c\x9c\x8e\x9e\x9f\xff"},
        {"signs and letters without a partner", "\xd7\xf7\xdf\xb5\xaa\xba\x80\x81",
         "\xd7\xf7\xdf\xb5\xaa\xba\x80\x81", "\xd7\xf7\xdf\xb5\xaa\xba\x80\x81",
         "\xd7\xf7\xdf\xb5\xaa\xba\x80\x81", "\xd7\xf7\xdf\xb5\xaa\xba\x80\x81"},
        {"a UTF-8 text keeps its bytes under the ASCII fold", "\xc4\xb0i \xc3\xa9", "\xc4\xb0I \xc3\xa9",
         "\xe4\xb0i \xe3\xa9", "\xc4\xb0I \xc3\xa9", "\xc4\xb0i \xc3\xa9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_upperCopy(c.text), c.upper) << c.name;
        EXPECT_EQ(text_lowerCopy(c.text), c.lower) << c.name;
        EXPECT_EQ(text_upperAsciiCopy(c.text), c.upperAscii) << c.name;
        EXPECT_EQ(text_lowerAsciiCopy(c.text), c.lowerAscii) << c.name;
        // Holds in the UTF-8 row too, as both sides are folded byte by byte in the same way.
        EXPECT_TRUE(text_equalNoCase(c.upper, c.lower)) << c.name;
    }
}

TEST_F(TextCase, CompareNoCaseUnderATurkishLocale) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Letters above ASCII sort after 'z', which needs bytes compared as unsigned, and a text sorts
    // before a longer one that begins with it.
    const Case cases[] = {
        {"smith", "SMITH", 0},
        {"link_in.pdf", "LINK_IN.PDF", 0},
        {"Fran\xe7ois", "FRAN\xc7OIS", 0},
        {"\x9c", "\x8c", 0},
        {"abc", "abd", -1},
        {"ABD", "abc", 1},
        {"ab", "ABC", -1},
        {"", "", 0},
        {"z", "\xe9", -1},
        {"i", "\xfd", -1}, // ý is no i
    };
    for (const Case& c : cases) {
        const int got = text_compareNoCase(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since only its sign is expected and not its size.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ(text_equalNoCase(c.a, c.b), c.sign == 0) << c.a << " / " << c.b;
    }
    EXPECT_TRUE(text_startsWithNoCase("<E-MAIL>", "<e-mail"));
    // A text shorter than the prefix can't start with it; the suffix check below has the same
    // edge.
    EXPECT_FALSE(text_startsWithNoCase("<E-MAI", "<e-mail"));
    EXPECT_TRUE(text_endsWithNoCase("link_in.PDF", ".pdf"));
    EXPECT_FALSE(text_endsWithNoCase("pdf", ".pdf"));
}

// The Qt folds must change only letters whose partner is in the code page too. Greek, Cyrillic and
// the two Turkish i's therefore stay, although Unicode has partners for them.
TEST_F(TextCase, QtTextsFoldTheCodePagesLettersOnlyUnderATurkishLocale) {
    struct Case {
        const char* name;
        QString text, upper, lower;
    };
    // Sharp s stays one character where a full Unicode upper case would give "SS", so the length
    // does not change.
    const Case cases[] = {
        {"i and I", u"iI"_qs, u"II"_qs, u"ii"_qs},
        {"dotted capital and dotless small i stay", u"\u0130\u0131"_qs, u"\u0130\u0131"_qs, u"\u0130\u0131"_qs},
        {"accented letters", u"\u00e9\u00c9\u00e7\u00ff\u0178\u0161\u0160\u0153\u0152\u017e\u017d"_qs,
         u"\u00c9\u00c9\u00c7\u0178\u0178\u0160\u0160\u0152\u0152\u017d\u017d"_qs,
         u"\u00e9\u00e9\u00e7\u00ff\u00ff\u0161\u0161\u0153\u0153\u017e\u017e"_qs},
        {"letters without a partner keep the length", u"\u00df\u00b5\u00d7\u00f7"_qs, u"\u00df\u00b5\u00d7\u00f7"_qs,
         u"\u00df\u00b5\u00d7\u00f7"_qs},
        {"ASCII", u"Kin 9-z"_qs, u"KIN 9-Z"_qs, u"kin 9-z"_qs},
        {"other scripts stay", u"\u03bc\u0434"_qs, u"\u03bc\u0434"_qs, u"\u03bc\u0434"_qs},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_upperQt(c.text), c.upper) << c.name;
        EXPECT_EQ(text_lowerQt(c.text), c.lower) << c.name;
        EXPECT_EQ(text_compareNoCaseQt(c.upper, c.lower), 0) << c.name;
    }
    // Both signs would be reversed without folding, as every ASCII capital comes before the small
    // letters.
    EXPECT_LT(text_compareNoCaseQt(u"app"_qs, u"APQ"_qs), 0);
    EXPECT_GT(text_compareNoCaseQt(u"WINDOWS"_qs, u"fusion"_qs), 0);
}
