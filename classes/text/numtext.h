#pragma once
// Money and number helpers.

#include <cstddef>

// Rounds a money amount to cents by the system's one rule (0.005001 toward the sign, then
// truncation) in place and returns it. No other rounding of money anywhere.
double num_roundCents(double* value);
// The same for a value held in no variable.
inline double num_roundCents(double value) {
    return num_roundCents(&value);
}

// "%.4f" without trailing zeros and without a trailing point, into the buffer of size bytes
// (cut to fit); values strictly between -0.00001 and 0.00001 give "0". Returns the buffer.
char* num_formatTrimmed(char* buffer, std::size_t size, double value);
template <std::size_t N> char* num_formatTrimmed(char (&buffer)[N], double value) {
    return num_formatTrimmed(buffer, N, value);
}

// The value formatted through a picture such as "###,###.##" or "**###.##": '#' places take the
// digits from the right, the decimals follow the picture, a ',' stays only where digits continue
// to its left, the sign takes the place before the digits; free places on the left are blanks,
// or the picture's first character when its first two are equal and not '#'. A value that does
// not fit first loses the separators, then decimals, then the picture. The text lives in a
// shared buffer until the next call.
const char* num_formatPicture(const char* picture, double value);

// A length written as feet, a point and inches ("12.6" is 12 feet 6 inches) in feet; a text
// without a point is a plain number.
double num_feetInchesToFeet(const char* text);
