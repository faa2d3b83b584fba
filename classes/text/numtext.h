#pragma once
// Money and number helpers.

#include <cstdarg>
#include <cstddef>
#include <string>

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

// Numbers in records, files, print streams and SQL always have '.' as the decimal point, whatever
// the user's locale: the helpers below never read the process's numeric locale.

// printf's "%.*f" of the value.
std::string num_fixed(double value, int decimals);
// The number the text starts with, as strtod reads it under the "C" locale (leading blanks, a
// sign, digits, a point, an exponent); 0 when it starts with none. *end, when given, is set past
// the number (to text when there is none).
double num_parse(const char* text, const char** end = nullptr);
inline double num_parse(const std::string& text) {
    return num_parse(text.c_str());
}
// printf into a string with the C library under the "C" numeric locale, for formats that mix
// numbers and text (printer escapes, print lines, SQL statements, log lines).
std::string num_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string num_vprintf(const char* format, va_list args);

// A Qt application object adopts the user's locale for the C library; the start-up of every
// program and tool calls this right after creating it, so the C library's own number formats
// stay on the "C" rules too.
void num_useCNumericLocale();
