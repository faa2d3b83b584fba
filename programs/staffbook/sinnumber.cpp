/*
 * Keeps the digits of the text and takes their Luhn sum from the left.
 */
#include "sinnumber.h"

#include <string>

bool sin_isValid(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    if (digits.size() != 9)
        return false;
    int sum = 0;
    for (int i = 0; i < 9; ++i) {
        int d = digits[static_cast<size_t>(i)] - '0';
        // Positions 2, 4, 6 and 8 counted from 1.
        if (i % 2 == 1) {
            d *= 2;
            // A doubled 8 is 16 and counts as 1 + 6 = 7.
            if (d >= 10)
                d -= 9;
        }
        sum += d;
    }
    return sum % 10 == 0;
}
