/*
 * Runs one table of numbers through sin_check and sin_isValid side by side, so that the detailed
 * state and the yes-or-no answer stay in step. All zeros count as SinState::None, which is valid.
 */
#include "sinnumber.h"

#include <gtest/gtest.h>

// The check digit fits the Luhn sum: 046454286, with every second digit doubled, gives
// 0+8+6+8+5+8+2+7+6 = 50, a multiple of ten, while a final 7 gives 51. Blanks and hyphens may
// separate the digits, dots may not.
TEST(SinNumber, NineDigitsWithTheirCheckDigit) {
    struct Case {
        const char* sin;
        SinState state;
        bool valid;
    } cases[] = {
        {"046 454 286", SinState::Valid, true},
        {"046-454-286", SinState::Valid, true},
        {"046454286", SinState::Valid, true},
        {"130 692 544", SinState::Valid, true},
        {"000000000", SinState::None, true},
        {"000-000-000", SinState::None, true},
        {"046 454 287", SinState::BadCheckDigit, false},
        {"123456789", SinState::BadCheckDigit, false},
        {"123", SinState::NotNineDigits, false},
        {"04645428", SinState::NotNineDigits, false},
        {"0464542860", SinState::NotNineDigits, false},
        {"046.454.286", SinState::NotNineDigits, false},
        {"04645428A", SinState::NotNineDigits, false},
        {"", SinState::NotNineDigits, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sin_check(c.sin), c.state) << c.sin;
        EXPECT_EQ(sin_isValid(c.sin), c.valid) << c.sin;
    }
    EXPECT_EQ(sin_digits(" 046-454 286 "), "046454286");
    EXPECT_STREQ(sin_problemText(SinState::BadCheckDigit), "fails its check digit");
    EXPECT_STREQ(sin_problemText(SinState::NotNineDigits), "is not 9 digits");
    EXPECT_STREQ(sin_problemText(SinState::None), "");
}
