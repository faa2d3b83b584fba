/*
 * Checks rounding to cents, the number formats and number parsing, mostly through tables of value
 * and expected text. The last test repeats the main helpers under a French Canadian locale, where
 * the C library uses a decimal comma, to show that their output and input keep the point.
 */
#include "numtext.h"

#include "localeswitch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

TEST(NumRoundCents, SystemRule) {
    struct Case {
        double in, out;
    };
    // Halves round away from zero, and a value a millionth short of the half still counts as one:
    // 1.994999 becomes 2.00, but 1.994998 becomes 1.99.
    const Case cases[] = {
        {12.345, 12.35}, {-12.345, -12.35}, {2.5049, 2.50},   {0.004, 0.0},
        {0.005, 0.01},   {-0.005, -0.01},   {1.994999, 2.00}, {1.994998, 1.99},
        {0.0004, 0.0},   {-0.0004, 0.0},    {0.0, 0.0},       {1000000.125, 1000000.13},
    };
    for (const auto& c : cases) {
        double v = c.in;
        double r = num_roundCents(&v);
        EXPECT_NEAR(r, c.out, 1e-9) << "in " << c.in;
        // The helper rounds the variable in place and returns the same value.
        EXPECT_EQ(r, v) << "stored value of " << c.in;
        // -0.0 compares equal to 0.0, so the sign needs its own test; it would otherwise surface
        // as "-0.00" in print.
        if (c.out == 0.0) {
            EXPECT_FALSE(std::signbit(r)) << "negative zero from " << c.in;
        }
    }
}

TEST(NumFormat, Trimmed) {
    struct Case {
        double in;
        const char* out;
    };
    // Rounded to four decimals, then stripped of trailing zeros and a bare point. The zero of 10
    // has to survive, and a small negative that rounds to nothing loses its minus.
    const Case cases[] = {
        {1.5, "1.5"},    {2.0, "2"},         {0.0, "0"},      {1.23456, "1.2346"},
        {-1.5, "-1.5"},  {10.0, "10"},       {0.000009, "0"}, {-0.000009, "0"},
        {-0.00004, "0"}, {100.25, "100.25"}, {-3.0, "-3"},    {0.00006, "0.0001"},
    };
    for (const auto& c : cases) {
        char buffer[32];
        EXPECT_STREQ(num_formatTrimmed(buffer, c.in), c.out) << c.in;
    }
    // Four bytes hold three characters and the terminator, so the text is cut to "123".
    char tiny[4];
    EXPECT_STREQ(num_formatTrimmed(tiny, 12345.5), "123");
    char huge[400];
    EXPECT_EQ(std::string(num_formatTrimmed(huge, 1e300)).size(), 301u);
}

TEST(NumFormat, Picture) {
    struct Case {
        const char* picture;
        double value;
        const char* out;
    };
    // The picture sets the width. A number too wide for it first gives up the commas: 1234567.50
    // fills the ten places exactly. If that is still too wide, the decimals go as well, so
    // 12345.678 in "##.##" becomes 12346. Leading stars fill the unused places: 12.50 in eight
    // places gets three.
    const Case cases[] = {
        {"###,###.##", 1234.5, "  1,234.50"},
        {"###,###.##", -1234.5, " -1,234.50"},
        {"###,###.##", 1234567.5, "1234567.50"},
        {"###,###.##", 234.5, "    234.50"},
        {"###,###.##", -234.5, "   -234.50"},
        {"###,###.##", 0.0, "      0.00"},
        {"###,###.##", 0.0000005, "      0.00"},
        {"###,###.##", -0.004, "      0.00"},
        {"###,###.##", 123456.789, "123,456.79"},
        {"###,###.##", -123456.5, "-123456.50"},
        {"**###.##", 12.5, "***12.50"},
        {"**###.##", 123.4, "**123.40"},
        {"$###.##", 12.5, "$ 12.50"},
        {"#,###,###.##", 1234567.891, "1,234,567.89"},
        {"####", 12.0, "  12"},
        {"###.#", 12345.0, "12345"},
        {"##.##", 12345.678, "12346"},
        {"##", 123.0, "123"},
        {"", 42.25, "42"},
        {"######################################.##", 1.0, "                                     1.00"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(num_formatPicture(c.picture, c.value), c.out) << c.picture << " with " << c.value;

    // A number that fits no picture still gives a text, whatever its size.
    EXPECT_EQ(num_formatPicture("#.##", 1e200), num_fixed(1e200, 0));
    EXPECT_STREQ(num_formatPicture(nullptr, 5.0), "5");
}

TEST(NumFormat, FeetAndInches) {
    EXPECT_NEAR(num_feetInchesToFeet("12.6"), 12.5, 1e-6);
    // The digits behind the point are whole inches, not a fraction: 3.11 is 3 feet 11 inches,
    // about 3.917 feet.
    EXPECT_NEAR(num_feetInchesToFeet("3.11"), 3 + 11 * 0.0833333333, 1e-9);
    EXPECT_NEAR(num_feetInchesToFeet("7"), 7.0, 1e-12);
    EXPECT_NEAR(num_feetInchesToFeet(""), 0.0, 1e-12);
    EXPECT_NEAR(num_feetInchesToFeet(".6"), 0.5, 1e-6);
}

TEST(NumLocaleFree, FrenchCanadianDesktop) {
    LocaleSwitch french(kFrenchCanadianLocale);
    if (!french.active())
        GTEST_SKIP() << localeMissingReason();
    // The C library itself now writes and reads a decimal comma.
    char plain[32];
    // Proves that the comma is really in force; without it the checks below would pass under a
    // plain locale and show nothing.
    std::snprintf(plain, sizeof plain, "%.2f", 1234.5);
    ASSERT_STREQ(plain, "1234,50");

    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {{12.5, 2, "12.50"}, {1234.56, 2, "1234.56"}, {0.5, 2, "0.50"},
                          {-16452.9, 2, "-16452.90"}, {668.5, 1, "668.5"}, {8.5, 2, "8.50"},
                          {1.08, 2, "1.08"}, {50.75, 4, "50.7500"}};
    for (const Case& c : cases) {
        EXPECT_EQ(num_fixed(c.value, c.decimals), c.text) << c.text;
        EXPECT_DOUBLE_EQ(num_parse(c.text), c.value) << c.text;
        EXPECT_EQ(num_printf("%.*f", c.decimals, c.value), c.text) << c.text;
    }
    const char* end = nullptr;
    // Leading blanks and a plus sign are accepted, and end is left at the first character not
    // used. With no number at all it stays at the start of the text.
    EXPECT_DOUBLE_EQ(num_parse("  +12.5abc", &end), 12.5);
    EXPECT_STREQ(end, "abc");
    EXPECT_DOUBLE_EQ(num_parse("1234,56"), 1234) << "a comma is no decimal point in a record";
    EXPECT_DOUBLE_EQ(num_parse("x", &end), 0);
    EXPECT_STREQ(end, "x");

    EXPECT_STREQ(num_formatPicture("###,###.##", 1234.5), "  1,234.50");
    EXPECT_STREQ(num_formatPicture("**###.##", 12.5), "***12.50");
    char trimmed[32];
    EXPECT_STREQ(num_formatTrimmed(trimmed, 1.2345), "1.2345");
    EXPECT_NEAR(num_feetInchesToFeet("12.6"), 12.5, 1e-6);
    // A printer escape sequence needs the point inside its number as well.
    EXPECT_EQ(num_printf("\033(s%.2fV", 12.0), "\033(s12.00V");

    // The helper of the start-up puts the C library's own formats back on the "C" rules.
    num_useCNumericLocale();
    // The French switch is still in scope, so the point comes from the call above.
    std::snprintf(plain, sizeof plain, "%.2f", 1234.5);
    EXPECT_STREQ(plain, "1234.50");
}
