/*
 * Checks how stored column values turn into shown text and back, by column type, and how numbers,
 * dates and moments are read. The date tests share one rule: two-digit years 80 to 99 belong to
 * the 1900s and 00 to 79 to the 2000s, the latter stored with a letter for the decade. At the end
 * stands the conversion between the ANSI and OEM code pages.
 */
#include "codepage.h"
#include "typeformat.h"

#include <gtest/gtest.h>

#include <string>

TEST(TypeFormat, DisplayAndStoredFormsByType) {
    struct Case {
        const char* name;
        int type;
        int width;
        const char* picture;
        const char* stored;
        const char* shown;
        const char* readBack;
    };
    // In a stored date the letter is the decade from 2000 on: A4 is 2004 and H9 is 2079, while 95
    // stays 1995. A date that does not exist shows as empty. Type 'E' fills up with zeros on the
    // right, so "12" becomes 1200000, whereas type 'A' pads on the left. Amounts wider than their
    // column keep all their digits.
    const Case cases[] = {
        {"text keeps its leading blanks", '@', 20, "", "  Smith   ", "  Smith", "  Smith"},
        {"zero-padded number", 'A', 6, "", "000123", "123", "000123"},
        {"all zeros show and read back empty", 'A', 6, "", "000000", "", ""},
        {"identifier with letters", 'A', 6, "", "00AB12", "AB12", "00AB12"},
        {"number keeps sign and point", 'B', 10, "", "-12.5 hrs", "-12.5", "-12.5"},
        {"empty number shows 0", 'B', 10, "", "", "0", "0"},
        {"money gets two decimals", 'C', 12, "", "1234.5", "1234.50", "1234.50"},
        {"money with three decimals stays", 'C', 12, "", "1234.567", "1234.567", "1234.567"},
        {"money without a point", 'C', 12, "", "12", "12.00", "12.00"},
        {"money zero", 'C', 12, "", "0", "0.00", "0.00"},
        {"money empty", 'C', 12, "", "", "0.00", "0.00"},
        {"money longer than the column keeps every digit", 'C', 5, "", "123456.5", "123456.50", "123456.50"},
        {"nine digits in a column 8 wide", 'C', 8, "", "123456789.00", "123456789.00", "123456789.00"},
        {"a negative amount keeps its sign and digits", 'C', 6, "", "-98765.43", "-98765.43", "-98765.43"},
        {"money through a picture", 'C', 12, "###,###.##", "1234.5", "  1,234.50", "  1,234.50"},
        {"money zero through a picture", 'C', 12, "###,###.##", "0", "      0.00", "      0.00"},
        {"decimal quantity as given", 'D', 8, "", "1.250 ", "1.250", "1.250"},
        {"account code", 'E', 8, "", "1000000", "1000-000", "1000000"},
        {"short account code is filled", 'E', 8, "", "12", "1200-000", "1200000"},
        {"leap day of 2004", 'G', 6, "", "0229A4", "29-Feb-04", "0229A4"},
        {"no leap day in 2005", 'G', 6, "", "0229A5", "", ""},
        {"month 13", 'G', 6, "", "1301A0", "", ""},
        {"1990s date keeps its digits", 'G', 6, "", "031595", "15-Mar-95", "031595"},
        {"2079 is the last letter year", 'G', 6, "", "1231H9", "31-Dec-79", "1231H9"},
        {"empty date", 'G', 6, "", "", "", ""},
    };
    for (const auto& c : cases) {
        std::string shown = type_cellDisplay(c.stored, c.type, c.width, c.picture);
        EXPECT_EQ(shown, c.shown) << c.name;
        // Reads back the shown text and not the stored one, so the table also records what a round
        // trip changes: "12" as money returns as "12.00".
        EXPECT_EQ(type_cellStored(shown, c.type, c.width), c.readBack) << c.name;
    }
}

// With -1 decimals the number keeps those it has. A setting only shortens and never fills up:
// "12.3" with 2 stays "12.3".
TEST(TypeFormat, NumbersKeepTheirDecimalsSetting) {
    struct Case {
        const char* name;
        const char* text;
        int decimals;
        bool cents;
        bool keepEmpty;
        const char* shown;
    };
    // The double nearest to 1.005 lies just below it, so plain rounding gives 1.00; the cents flag
    // asks for 1.01.
    const Case cases[] = {
        {"as typed", "1a2.345", -1, false, false, "12.345"},
        {"plain number rounds as written", "1.005", 2, false, false, "1.00"},
        {"money rounds to the cent", "1.005", 2, true, false, "1.01"},
        {"no decimals", "12.5", 0, false, false, "12"},
        {"fewer decimals stay", "12.3", 2, true, false, "12.3"},
        {"empty becomes zero", "", 2, false, false, "0"},
        {"empty kept", "abc", -1, false, true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(type_numberDisplay(c.text, c.decimals, c.cents, c.keepEmpty), c.shown) << c.name;
    // Digits without a point are cents; a text with a point is already money and stays.
    EXPECT_EQ(type_centsToMoney("1234"), "12.34");
    EXPECT_EQ(type_centsToMoney("12.3"), "12.3");
}

TEST(TypeFormat, ShownDatesReadBackWithTheDecadeLetter) {
    struct Case {
        const char* shown;
        const char* stored;
    };
    // The year may have two or four digits. A fifth digit, or a number beyond the range of a
    // 32-bit int, gives an empty result and not a wrong year.
    const Case cases[] = {
        {"29-Feb-04", "0229A4"}, {"15-Mar-95", "031595"}, {"01-Jan-80", "010180"},
        {"31-Dec-79", "1231H9"}, {"05-jan-26", "0005C6"}, {"", ""},
        {"15-Mar-2026", "0315C6"}, {"15-Mar-3000000000", ""}, {"15-Mar-20260", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(type_dateStored(c.shown), c.stored) << c.shown;
}

TEST(TypeFormat, MomentsFollowTheDecadeRule) {
    struct Case {
        const char* earlier;
        const char* later;
    };
    // 01-Jan-80 comes before 31-Dec-79 because they mean 1980 and 2079. A date alone comes before
    // the same date with a time, and 12:00 pm is noon.
    const Case cases[] = {
        {"31-Dec-99", "01-Jan-00"},   {"15-Mar-95", "01-Jan-05"},       {"01-Jan-80", "31-Dec-79"},
        {"12/31/1999", "01/01/2000"}, {"2024-02-28", "2024-02-29"},     {"9:30", "13:05"},
        {"11:59 am", "12:00 pm"},     {"05-Jan-26", "05-Jan-26 08:15"},
    };
    for (const auto& c : cases) {
        long long a = 0, b = 0;
        // Fatal on failure, since comparing a moment that was not parsed would say nothing.
        ASSERT_TRUE(type_parseMoment(c.earlier, &a)) << c.earlier;
        ASSERT_TRUE(type_parseMoment(c.later, &b)) << c.later;
        EXPECT_LT(a, b) << c.earlier << " before " << c.later;
    }
    // Plain numbers must not pass as moments. 13/01/2020 fails because the month comes first, and
    // trailing characters spoil an otherwise good date.
    const char* notMoments[] = {"", "10", "1,000", "Smith", "30-Feb-24", "13/01/2020", "05-Jan-26x", "25:00"};
    for (const char* text : notMoments) {
        long long s = 0;
        EXPECT_FALSE(type_parseMoment(text, &s)) << text;
    }
}

TEST(CodePage, AnsiAndOemRoundTrip) {
    // e acute, c cedilla, E grave, pound sign: all in both code pages.
    const std::string ansi = "Ren\xE9 Fran\xE7ois \xC8 \xA3";
    // The same letters have different bytes in the two pages, \xE9 becoming \x82, so the bytes are
    // checked as well as the way back.
    std::string oem = text_ansiToOem(ansi);
    EXPECT_EQ(oem, "Ren\x82 Fran\x87ois \xD4 \x9C");
    EXPECT_EQ(text_oemToAnsi(oem), ansi);
    // The euro sign has no place in code page 850.
    EXPECT_EQ(text_ansiToOem("\x80"), "?");
}
