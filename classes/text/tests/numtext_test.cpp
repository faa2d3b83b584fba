#include "numtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

TEST(NumRoundCents, SystemRule) {
    struct Case {
        double in, out;
    };
    const Case cases[] = {
        {12.345, 12.35}, {-12.345, -12.35}, {2.5049, 2.50},   {0.004, 0.0},
        {0.005, 0.01},   {-0.005, -0.01},   {1.994999, 2.00}, {1.994998, 1.99},
        {0.0004, 0.0},   {-0.0004, 0.0},    {0.0, 0.0},       {1000000.125, 1000000.13},
    };
    for (const auto& c : cases) {
        double v = c.in;
        double r = num_roundCents(&v);
        EXPECT_NEAR(r, c.out, 1e-9) << "in " << c.in;
        EXPECT_EQ(r, v) << "stored value of " << c.in;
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
    const Case cases[] = {
        {1.5, "1.5"},    {2.0, "2"},         {0.0, "0"},      {1.23456, "1.2346"},
        {-1.5, "-1.5"},  {10.0, "10"},       {0.000009, "0"}, {-0.000009, "0"},
        {-0.00004, "0"}, {100.25, "100.25"}, {-3.0, "-3"},    {0.00006, "0.0001"},
    };
    for (const auto& c : cases) {
        char buffer[32];
        EXPECT_STREQ(num_formatTrimmed(buffer, c.in), c.out) << c.in;
    }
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
    EXPECT_NEAR(num_feetInchesToFeet("3.11"), 3 + 11 * 0.0833333333, 1e-9);
    EXPECT_NEAR(num_feetInchesToFeet("7"), 7.0, 1e-12);
    EXPECT_NEAR(num_feetInchesToFeet(""), 0.0, 1e-12);
    EXPECT_NEAR(num_feetInchesToFeet(".6"), 0.5, 1e-6);
}
