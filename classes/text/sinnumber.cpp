/*
 * Strips blanks and dashes, then runs the Luhn check over the nine digits left. sin_check sorts
 * the text into a state, which sin_isValid and sin_problemText turn into a yes or no and a
 * wording.
 */
#include "sinnumber.h"

std::string sin_digits(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (c != ' ' && c != '-')
            digits += c;
    return digits;
}

SinState sin_check(std::string_view text) {
    const std::string digits = sin_digits(text);
    if (digits.size() != 9)
        return SinState::NotNineDigits;
    int sum = 0;
    for (size_t i = 0; i < 9; ++i) {
        if (digits[i] < '0' || digits[i] > '9')
            return SinState::NotNineDigits;
        int d = digits[i] - '0';
        // Positions 2, 4, 6 and 8 counted from 1.
        if (i % 2 == 1) {
            // Taking 9 off adds the two digits of the product: 8 doubles to 16, which counts as 7.
            d *= 2;
            if (d >= 10)
                d -= 9;
        }
        sum += d;
    }
    // Must come before the sum test, which nine zeros would pass as Valid.
    if (digits == "000000000")
        return SinState::None;
    // "123456782" sums to 1+4+3+8+5+3+7+7+2 = 40, so it is valid.
    return sum % 10 == 0 ? SinState::Valid : SinState::BadCheckDigit;
}

bool sin_isValid(std::string_view text) {
    const SinState state = sin_check(text);
    return state == SinState::Valid || state == SinState::None;
}

const char* sin_problemText(SinState state) {
    switch (state) {
    case SinState::NotNineDigits:
        return "is not 9 digits";
    case SinState::BadCheckDigit:
        return "fails its check digit";
    case SinState::Valid:
    case SinState::None:
        break;
    }
    return "";
}
